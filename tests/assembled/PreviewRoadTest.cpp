// The karaoke screen's preview sits in its slot of the docked control pane and shows what the
// screen shows.
#include "assembled/AssembledPlayer.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>

#include "screen/d3d/DrawScreen.h"
#include "settings/panel/NewPaneDialog.h"

using namespace assembled;

namespace {

// The mean difference of two pictures of one size, over the three colour channels (0..255).
double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return 255;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    }
    return n ? sum / n : 255;
}

// How many distinct colours a picture holds (a blank slot has one).
int Colours(const QImage& img)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            seen.insert(img.pixel(x, y) & 0xF0F0F0);
    return static_cast<int>(seen.size());
}

}  // namespace

TEST_F(PlayerFixture, ThePreviewIsInThePaneAndNoStrayWindowOpens)
{
    ASSERT_TRUE(StartPlayer());
    Pump(300);
    CNewPaneDialog* pPane = Frame()->findChild<CNewPaneDialog*>();
    ASSERT_NE(pPane, nullptr);
    QWidget* pPreview = pPane->GetPreview();
    ASSERT_NE(pPreview, nullptr);
    // The preview is a child of the pane, inside the main window, where the pane put it.
    EXPECT_FALSE(pPreview->isWindow());
    EXPECT_EQ(pPreview->window(), Frame());
    EXPECT_TRUE(pPreview->isVisible());
    EXPECT_EQ(pPreview->geometry(), QRect(1, 10, 145, 110));
    // The only windows shown are the main window and the karaoke screen.
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != Frame() && w != Frame()->GetDrawScreen())
            shown << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(u','));
}

TEST_F(PlayerFixture, ThePreviewShowsTheScreensPictureWhileASongPlays)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[0]}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 30000));
    CNewPaneDialog* pPane = Frame()->findChild<CNewPaneDialog*>();
    ASSERT_NE(pPane, nullptr);
    QWidget* pPreview = pPane->GetPreview();
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pPreview, nullptr);
    ASSERT_NE(pScreen, nullptr);
    // The preview is the screen's frame squeezed to its slot: grab both and compare them.
    double dBest = 255;
    int nColours = 0;
    const bool bSame = RunUntil(
        [&] {
            const QImage preview = pPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage screen = pScreen->grab()
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32)
                                      .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            dBest = std::min(dBest, MeanDifference(preview, screen));
            nColours = Colours(preview);
            return dBest < 20 && nColours > 3;
        },
        30000);
    EXPECT_TRUE(bSame) << "mean difference " << dBest << ", colours " << nColours;
}
