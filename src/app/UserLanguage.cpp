// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace velmora {

namespace {

// Where the build embeds the program's compiled translations (velmora_<language>.qm).
const QString kProgramTranslations = QStringLiteral(":/i18n");

} // namespace

UserLanguage::UserLanguage(const QLocale& locale)
{
    // Qt's own texts first, so that the program's translation, installed last, is asked first.
    Install(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    programTranslated_ = Install(locale, QStringLiteral("velmora"), kProgramTranslations);
}

UserLanguage::~UserLanguage()
{
    for (const std::unique_ptr<QTranslator>& translator : installed_) {
        QCoreApplication::removeTranslator(translator.get());
    }
}

bool UserLanguage::Install(const QLocale& locale, const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    // Tries the locale's languages in order of preference ("de_DE", then "de", ...).
    if (!translator->load(locale, name, QStringLiteral("_"), folder) || !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    installed_.push_back(std::move(translator));
    return true;
}

} // namespace velmora
