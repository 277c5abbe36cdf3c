// The bitmap and picture wrappers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstring>
#include <utility>
#include <vector>

#include "common/TestUtil.h"
#include "screen/overlays/Dib.h"
#include "screen/overlays/Picture.h"

// Pixels are one-byte indices into a 256-entry colour table, so a written byte gets its colour
// only through SetColourTable. The picture is changed in place through Bits().
TEST(Dib, FrameBitmapIsTheCdgPicture)
{
    CDib dib;
    ASSERT_TRUE(dib.LoadFrameBitmap());
    EXPECT_EQ(dib.m_ds.dsBmih.biWidth, 300);
    EXPECT_EQ(dib.m_ds.dsBmih.biHeight, 216);
    EXPECT_EQ(dib.m_ds.dsBmih.biBitCount, 8);
    EXPECT_EQ(dib.m_ds.bmWidthBytes, 300);
    EXPECT_EQ(dib.Image().colorCount(), 256);
    ASSERT_NE(dib.Bits(), nullptr);
    // Rows run from the top and are 300 bytes apart, so offset 3020 is x 20, y 10.
    dib.Bits()[10 * 300 + 20] = 5;
    RGBQUAD entries[6] = {};
    // RGBQUAD lists blue, green, red, so these bytes read back as red 0x10, green 0x20, blue 0x30.
    entries[5] = RGBQUAD{0x30, 0x20, 0x10, 0};
    dib.SetColourTable(entries, 6);
    EXPECT_EQ(dib.Image().pixel(20, 10), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(dib.m_colours[5].rgbRed, 0x10);
}

TEST(Dib, CreateFromHeader)
{
    const struct {
        int bits;
        int depth;
    } cases[] = {{8, 8}, {24, 24}, {32, 32}, {1, 1}};
    for (const auto& c : cases) {
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = 64;
        // A negative height marks a top-down bitmap in a Windows header; Create stores it as a
        // positive 48.
        h.biHeight = -48;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(c.bits);
        h.biCompression = 3;  // forced to BI_RGB
        CDib dib;
        ASSERT_TRUE(dib.Create(h)) << c.bits;
        EXPECT_EQ(dib.Image().depth(), c.depth);
        EXPECT_EQ(dib.m_ds.dsBmih.biCompression, BI_RGB);
        EXPECT_EQ(dib.m_ds.dsBmih.biHeight, 48);
        if (c.bits == 8) {
            EXPECT_EQ(dib.Image().color(200), qRgb(200, 200, 200));  // the grey table
        }
    }
    // One field is wrong at a time: first the zero width, then, with the width mended, a depth of
    // 7 bits.
    BITMAPINFOHEADER bad{};
    bad.biWidth = 0;
    bad.biHeight = 10;
    bad.biBitCount = 32;
    CDib dib;
    EXPECT_FALSE(dib.Create(bad));
    bad.biWidth = 10;
    bad.biBitCount = 7;
    EXPECT_FALSE(dib.Create(bad));
}

TEST(Dib, DrawCopiesTheGivenSize)
{
    CDib dib;
    ASSERT_TRUE(dib.LoadFrameBitmap());
    // Every pixel gets index 1, the red entry of the table set next; the rows have no padding, so
    // 300 * 216 bytes cover the whole picture.
    std::memset(dib.Bits(), 1, 300 * 216);
    RGBQUAD red[2] = {{0, 0, 0, 0}, {0, 0, 255, 0}};
    dib.SetColourTable(red, 2);
    QImage target(400, 300, QImage::Format_ARGB32);
    target.fill(Qt::black);
    {
        // The block ends this painter before the next one starts, since an image can be painted by
        // only one painter at a time.
        QPainter painter(&target);
        const QRect rect(0, 0, 100, 50);
        EXPECT_EQ(dib.Draw(&painter, &rect), TRUE);
    }
    // A 100 x 50 rectangle at the origin covers x 0 to 99 and y 0 to 49; the pixels just right of
    // it and just below it must stay black.
    EXPECT_EQ(target.pixel(99, 49), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(100, 49), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(99, 50), qRgb(0, 0, 0));
    {
        QPainter painter(&target);
        // With no rectangle the bitmap is drawn at its own 300 x 216, so x 299 is the last red
        // column.
        EXPECT_EQ(dib.Draw(&painter), TRUE);
    }
    EXPECT_EQ(target.pixel(299, 215), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(300, 215), qRgb(0, 0, 0));
    EXPECT_EQ(dib.Draw(nullptr), FALSE);
}

TEST(Picture, LoadsFilesAndMemory)
{
    const QString strDir = kttest::MakeTempFolder(QStringLiteral("pictures"));
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(image.save(strDir + QStringLiteral("/a.jpg"), "JPEG"));
    ASSERT_TRUE(image.save(strDir + QStringLiteral("/a.bmp"), "BMP"));
    for (const char* name : {"/a.jpg", "/a.bmp"}) {
        CPicture pic;
        ASSERT_TRUE(pic.Load(strDir + QLatin1String(name))) << name;
        EXPECT_EQ(pic.m_nWidth, 640);
        EXPECT_EQ(pic.m_nHeight, 480);
        // The size is the file's length in bytes, not that of the decoded pixels.
        EXPECT_EQ(pic.m_nSize, QFileInfo(strDir + QLatin1String(name)).size());
        QImage target(64, 48, QImage::Format_ARGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        EXPECT_TRUE(pic.Render(&painter, QRect(0, 0, 64, 48)));
        painter.end();
        // JPEG is lossy, so the green of 200 may come back a few steps off.
        EXPECT_NEAR(qGreen(target.pixel(32, 24)), 200, 6);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Scaling to 20 x 10 ignores the aspect ratio, and the new width tells this picture from the
    // 640-wide ones loaded above.
    image.scaled(20, 10).save(&buffer, "PNG");
    CPicture pic;
    EXPECT_TRUE(pic.LoadFromMemory(reinterpret_cast<const unsigned char*>(png.constData()), png.size()));
    EXPECT_EQ(pic.m_nWidth, 20);
}

TEST(Picture, FailuresAreShownAndLeaveNoPicture)
{
    std::vector<std::pair<QString, QString>> shown;
    // The handler takes the place of the message box and collects each text and title, so the test
    // can count the messages.
    CPicture::SetErrorBox([&shown](const QString& t, const QString& title) { shown.emplace_back(t, title); });
    const QString strDir = kttest::MakeTempFolder(QStringLiteral("badpictures"));
    CPicture pic;
    EXPECT_FALSE(pic.Load(strDir + QStringLiteral("/missing.jpg")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, QStringLiteral("CPicture Error"));
    EXPECT_FALSE(shown[0].first.isEmpty());
    EXPECT_EQ(pic.m_nSize, 0);
    QImage target(10, 10, QImage::Format_ARGB32);
    QPainter painter(&target);
    EXPECT_FALSE(pic.Render(&painter, QRect(0, 0, 10, 10)));
    painter.end();
    EXPECT_EQ(shown.size(), 1u);  // Render fails without a message

    // Bytes no reader knows, and a truncated JPEG.
    ASSERT_TRUE(kttest::WriteAll(strDir + QStringLiteral("/noise.jpg"), QByteArray(300, '\x5A')));
    EXPECT_FALSE(pic.Load(strDir + QStringLiteral("/noise.jpg")));
    // The file was read before decoding failed, so its 300 bytes are counted while the width stays
    // 0; the missing file above left the size at 0.
    EXPECT_EQ(pic.m_nSize, 300);
    EXPECT_EQ(pic.m_nWidth, 0);
    ASSERT_EQ(shown.size(), 2u);
    // The tab at the end is part of the message and is compared too.
    EXPECT_EQ(shown[1].first, QStringLiteral("IPicture interface is not supported\t"));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(strDir + QStringLiteral("/full.jpg"), "JPEG");
    const QByteArray jpeg = kttest::ReadAll(strDir + QStringLiteral("/full.jpg"));
    // Twenty bytes keep the JPEG signature but none of the image data, so the format is
    // recognisable and decoding still has to fail.
    ASSERT_TRUE(kttest::WriteAll(strDir + QStringLiteral("/cut.jpg"), jpeg.left(20)));
    CPicture cut;
    EXPECT_FALSE(cut.Load(strDir + QStringLiteral("/cut.jpg")));
    EXPECT_FALSE(cut.HasPicture());
    // The handler holds a reference to the local list, so it is taken out before that list is
    // destroyed.
    CPicture::SetErrorBox(nullptr);
}
