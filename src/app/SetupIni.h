// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora {

// Setup.ini in the settings folder, section "Setup". Every access opens the file anew, reads or
// writes one key, and closes it again, so two windows never see stale values.
class SetupIni {
public:
    explicit SetupIni(QString settingsFolder);

    QString Read(const QString& key, const QString& fallback) const;
    // False when the file could not be written.
    bool Write(const QString& key, const QString& value) const;

    QString FilePath() const;

private:
    QString settingsFolder_;
};

// The folder that holds Setup.ini: documents folder + "Brindlewick/Velmora/", for the user logged
// on to the desktop; created with its parents; the executable's folder when that fails. Always
// ends with "/".
QString ResolveSettingsFolder();

} // namespace velmora
