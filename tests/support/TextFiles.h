// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small text files for the settings tests: a path as Qt names it, a file written and read whole.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::testsupport {

inline QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

inline void WriteText(const QString& file, const QString& text)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
}

inline QString ReadText(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(in.readAll());
}

} // namespace velmora::testsupport
