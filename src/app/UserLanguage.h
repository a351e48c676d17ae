// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace velmora {

// The window's texts and Qt's own (standard buttons, the file dialog) in the user's language, for
// as long as the object lives. The language is the locale's first one that has a translation
// (on Linux the system locale follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG); a language without
// one, English included, leaves the texts as they are written in the program.
class UserLanguage {
public:
    explicit UserLanguage(const QLocale& locale = QLocale::system());
    ~UserLanguage();
    UserLanguage(const UserLanguage&) = delete;
    UserLanguage& operator=(const UserLanguage&) = delete;

    // Whether the program's own texts are translated (Qt's alone may be).
    bool ProgramTranslated() const { return programTranslated_; }

private:
    bool Install(const QLocale& locale, const QString& name, const QString& folder);

    std::vector<std::unique_ptr<QTranslator>> installed_;
    bool programTranslated_ = false;
};

} // namespace velmora
