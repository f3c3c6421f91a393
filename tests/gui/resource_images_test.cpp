// SPDX-License-Identifier: MIT
// The banner and the icon are read from their files by our own code, not by Qt's decoders:
// each must come out pixel for pixel as Qt decodes the same file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "app/qt/application_icon.h"
#include "app/qt/banner_image.h"

namespace {

// Pixmaps need an application object; no display is needed for that.
QGuiApplication& Application() {
    static int argc = 1;
    static char name[] = "resource_images_test";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    return application;
}

void ExpectSamePixels(const QImage& ours, const QImage& decoded) {
    ASSERT_FALSE(decoded.isNull());
    ASSERT_EQ(ours.size(), decoded.size());
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb mine = a.pixel(x, y);
            const QRgb theirs = b.pixel(x, y);
            // Where both are fully transparent, the colour does not matter.
            if (qAlpha(mine) != 0 || qAlpha(theirs) != 0) {
                ASSERT_EQ(mine, theirs) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(ResourceImagesTest, BannerIsTheBitmapAtItsOwnSize) {
    Application();
    const QImage banner = krt40::BannerPixmap().toImage();
    EXPECT_EQ(banner.size(), QSize(578, 238));
    ExpectSamePixels(banner, QImage(QStringLiteral(":/krt40/banner.bmp"), "BMP"));
}

TEST(ResourceImagesTest, IconIsTheIconFileWithItsMask) {
    Application();
    const QImage icon = krt40::ApplicationIconImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    ExpectSamePixels(icon, QImage(QStringLiteral(":/krt40/krt40-ip.ico"), "ICO"));
}

}  // namespace
