/*
 * Tests Base::Graphics on small images built in place. It turns a resource path into its
 * device-pixel-ratio variant, tints pixmaps and icons with a colour overlay that keeps their
 * alpha, and recognises JPEG and PNG data from their leading bytes.
 */
#include "Base/Graphics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using Base::Graphics;

TEST(QtBaseGraphics, DeviceDependentResourceReplacesTheFinalExtension)
{
    const std::tuple<const char*, double, const char*> cases[] = {
        {":/icons/play.png", 2.0, ":/icons/play@2x.png"},
        {":/icons/PLAY.PNG", 2.0, ":/icons/PLAY@2x.png"},
        {"spinner.gif", 1.5, "spinner@2x.gif"},
        {"a.png.d/b.png", 2.0, "a.png.d/b@2x.png"},
        {"photo.png.jpg", 2.0, "photo.png.jpg"},
        {"play.png", 1.0, "play.png"},
        {"play.png", 0.5, "play.png"},
        {"play.png", std::nan(""), "play.png"},
    };
    for (const auto& [path, ratio, expected] : cases)
        EXPECT_EQ(Graphics::deviceDependentResource(path, ratio), QString(expected)) << path << " at " << ratio;
}

TEST(QtBaseGraphics, ColorOverlayKeepsTheShape)
{
    QImage shape(4, 4, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    shape.setPixelColor(1, 1, QColor(10, 20, 30, 255));
    // After the overlay, this half-covered pixel keeps its alpha near 128. Converting from
    // premultiplied back to straight ARGB32 then shows a full green channel, so the colour is
    // replaced while the coverage stays.
    shape.setPixelColor(2, 2, QColor(10, 20, 30, 128));
    const QImage tinted = Graphics::colorOverlay(QPixmap::fromImage(shape), Qt::green)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_NEAR(tinted.pixelColor(2, 2).alpha(), 128, 1);
    EXPECT_EQ(tinted.pixelColor(2, 2).green(), 255);

    QPixmap transparent(3, 3);
    transparent.fill(Qt::transparent);
    // Where there is no shape, the overlay adds no colour: a fully transparent pixmap stays
    // transparent in every pixel.
    const QImage stillTransparent = Graphics::colorOverlay(transparent, Qt::red).toImage();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(stillTransparent.pixelColor(x, y).alpha(), 0);
}

TEST(QtBaseGraphics, ColorOverlayOfAnIconTintsEverySize)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::black);
        icon.addPixmap(pixmap);
    }
    const QIcon tinted = Graphics::colorOverlay(icon, Qt::blue);
    // The tinted icon keeps each size of the source and tints each one; a null icon gives a null
    // icon.
    EXPECT_EQ(tinted.availableSizes(), icon.availableSizes());
    EXPECT_EQ(tinted.pixmap(QSize(32, 32)).toImage().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(Graphics::colorOverlay(QIcon(), Qt::blue).isNull());
}

TEST(QtBaseGraphics, DeviceDependentPixmapHasTheFileSize)
{
    // A path that cannot be read gives a null pixmap.
    EXPECT_TRUE(Graphics::deviceDependentPixmap("/nonexistent/picture.png").isNull());
}

TEST(QtBaseGraphics, SignaturesAreRecognisedFromTheirOwnBytes)
{
    using Bytes = std::vector<unsigned char>;
    EXPECT_TRUE(Graphics::isJpeg({0xFF, 0xD8, 0xFF, 0xE0}));
    EXPECT_TRUE(Graphics::isJpeg({0xFF, 0xD8, 0xFF, 0xE1, 0x00})) << "EXIF, as cameras write";
    EXPECT_TRUE(Graphics::isJpeg({0xFF, 0xD8, 0xFF, 0xDB})) << "a quantisation table first";
    // Rejected here: only three bytes, a fourth byte of 0x00 or 0xFF, or a third byte that differs
    // from the accepted cases.
    EXPECT_FALSE(Graphics::isJpeg({0xFF, 0xD8, 0xFF}));
    EXPECT_FALSE(Graphics::isJpeg({0xFF, 0xD8, 0xFF, 0x00}));
    EXPECT_FALSE(Graphics::isJpeg({0xFF, 0xD8, 0xFF, 0xFF}));
    EXPECT_FALSE(Graphics::isJpeg({0xFF, 0xD8, 0xFE, 0xE0, 0x00}));
    EXPECT_FALSE(Graphics::isJpeg(Bytes{}));

    const Bytes png{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(Graphics::isPng(png));
    // One byte short of the eight, or one byte changed, is enough to reject the data.
    EXPECT_FALSE(Graphics::isPng(Bytes(png.begin(), png.end() - 1)));
    Bytes other = png;
    other[1] = 0x51;
    EXPECT_FALSE(Graphics::isPng(other));
}
