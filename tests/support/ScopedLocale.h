// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

namespace velmora::testsupport {

// The locale the program reads and writes numbers in, changed for one test and put back after it.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(previous_); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale previous_;
};

} // namespace velmora::testsupport
