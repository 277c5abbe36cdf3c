// A fresh install with nothing in its Utility folder: the karaoke screen shows the background picture
// that ships beside the program, and the fanfare panel's Play shows a score with the shipped sprites
// while the shipped fanfare is heard.
#include <QAbstractButton>
#include <QCoreApplication>

#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/FanfarePanel.h"

using namespace assembled;

namespace {

// Averages each channel on its own over all pixels. A null image gives black: the sums stay 0 and
// the divisor is held at 1.
QRgb MeanColour(const QImage& image)
{
    // RGB32 stores one 32-bit QRgb per pixel, which the cast of the scan lines below relies on.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            r += qRed(p[x]), g += qGreen(p[x]), b += qBlue(p[x]);
    }
    const qint64 n = std::max<qint64>(1, static_cast<qint64>(img.width()) * img.height());
    return qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

// Sums the channel differences, from 0 for equal colours to 765 for black against white. (10, 20,
// 30) and (20, 15, 50) are 10 + 5 + 20 = 35 apart.
int ColourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The share of golden pixels (the shipped digits).
double ShareOfGold(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            n += qRed(p[x]) > 200 && qGreen(p[x]) > 130 && qBlue(p[x]) < 120 ? 1 : 0;
    }
    return static_cast<double>(n) / std::max<qint64>(1, static_cast<qint64>(img.width()) * img.height());
}

class FreshInstall : public PlayerFixture {};

}  // namespace

TEST_F(FreshInstall, ShowsTheShippedBackground)
{
    const QImage shipped(QCoreApplication::applicationDirPath() + "/ScreenBG.bmp");
    ASSERT_FALSE(shipped.isNull()) << "the build did not put ScreenBG.bmp beside the program";
    // With no picture in the Utility folder, a match below cannot come from a copy there.
    ASSERT_FALSE(QFile::exists(Root() + "/Utility/ScreenBG.bmp"));
    ASSERT_TRUE(StartPlayer());
    const QRgb expected = MeanColour(shipped);
    // Kept outside the lambda so that a failure can print the last mean measured.
    QRgb seen = 0;
    EXPECT_TRUE(RunUntil(
        [&] {
            // A null image means there is no picture yet. Its mean would be black, so it is polled
            // again instead of compared.
            const QImage shot = ScreenImage(Frame());
            if (shot.isNull())
                return false;
            seen = MeanColour(shot);
            return ColourDistance(seen, expected) < 45;
        },
        30000))
        << std::hex << seen << " vs " << expected;
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(FreshInstall, ShowsAScoreWithTheShippedSpritesAndFanfare)
{
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/ScoreNum.bmp"));
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/Fanfare1.wmv"));
    ASSERT_TRUE(StartPlayer());
    // The gold share of a null image is 0, so a baseline taken too early would count gold already
    // in the background as digits.
    ASSERT_TRUE(RunUntil([&] { return !ScreenImage(Frame()).isNull(); }, 30000));
    // The score must add 0.003 to this share: on a 1280x720 picture, more than 2764 further golden
    // pixels.
    const double fBefore = ShareOfGold(ScreenImage(Frame()));
    CountLoudBlocks();
    CSearchDialog* pFanfare = Frame()->GetControlPane() ? Frame()->GetControlPane()->GetFanfare() : nullptr;
    ASSERT_NE(pFanfare, nullptr);
    // The cast gives null both for a missing control and for one that is not a button, so the
    // assertion covers both.
    auto* pPlay = qobject_cast<QAbstractButton*>(pFanfare->GetDlgItem(1012));
    ASSERT_NE(pPlay, nullptr);
    pPlay->click();
    // The digits roll in gold over the screen, and the fanfare is heard.
    EXPECT_TRUE(RunUntil([&] { return ShareOfGold(ScreenImage(Frame())) > fBefore + 0.003; }, 30000))
        << ShareOfGold(ScreenImage(Frame())) << " " << fBefore;
    // EXPECT lets the test go on after a failure, so the picture is still saved and the player
    // stopped.
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 30000));
    SaveShot(Frame(), "fresh-score");
    EXPECT_EQ(StopPlayer(), 0);
}
