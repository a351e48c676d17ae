// SPDX-License-Identifier: GPL-3.0-or-later
// The address the file manager is asked to show the last picture by.
#include "app/PlatformServices.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FileManagerAddressTest, SpacesAndLettersBeyondAsciiArePercentEncoded)
{
    const struct {
        QString Path;
        QString Address;
    } cases[] = {
        {QStringLiteral("/home/ann/OutputPics/clip09.jpg"), QStringLiteral("file:///home/ann/OutputPics/clip09.jpg")},
        {QStringLiteral("/home/ann/OutputPics/my clip09.jpg"),
         QStringLiteral("file:///home/ann/OutputPics/my%20clip09.jpg")},
        {QString::fromUtf8("/home/ann/Vidéos/OutputPics/été 写真0.png"),
         QStringLiteral("file:///home/ann/Vid%C3%A9os/OutputPics/%C3%A9t%C3%A9%20%E5%86%99%E7%9C%9F0.png")},
        {QStringLiteral("/tmp/50% #1?.png"), QStringLiteral("file:///tmp/50%25%20%231%3F.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const QString address = FileManagerAddress(c.Path);
        EXPECT_EQ(address, c.Address);
        // The file manager reads it back to the same file.
        EXPECT_EQ(QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode).toLocalFile(), c.Path);
    }
}

} // namespace
} // namespace velmora
