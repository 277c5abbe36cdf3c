// What the karaoke screen costs when nothing on it moves, as its viewers see it: the touch list's copy
// of a still screen is not sent again until something on the screen changes, and the screen's window,
// which repaints only what a frame changed, shows the whole last frame.
#include "assembled/AssembledPlayer.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include "assembled/ScreenExtras.h"
#include "remote/companions/SharedScreenMemory.h"
#include "screen/d3d/DrawScreen.h"

using namespace assembled;

namespace {

QString AccText(QWidget* pWidget, QAccessible::Text t)
{
    QAccessibleInterface* p = pWidget ? QAccessible::queryAccessibleInterface(pWidget) : nullptr;
    return p ? p->text(t) : QString();
}

class StillScreenRoad : public PlayerFixture {
protected:
    // Waits until the value has stood still for msStill (the start's late steps may still change it).
    static bool StandsStill(const std::function<uint32_t()>& fnValue, int msStill)
    {
        uint32_t nLast = fnValue();
        QElapsedTimer still;
        still.start();
        return RunUntil(
            [&] {
                const uint32_t n = fnValue();
                if (n != nLast) {
                    nLast = n;
                    still.restart();
                }
                return still.elapsed() >= msStill;
            },
            90000);
    }
};

}  // namespace

TEST_F(StillScreenRoad, AStillScreenIsNotSentToTheTouchListAgainUntilSomethingOnItChanges)
{
    ASSERT_TRUE(StartPlayer());
    SharedScreenMemory reader;
    reader.m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
    ASSERT_TRUE(reader.Open(SharedScreenMemory::RunPrefix(), true));
    const auto counter = [&] { return reader.ReadU32(0, SharedScreenMemory::kOffCounter); };
    ASSERT_TRUE(RunUntil([&] { return reader.ReadU32(0, SharedScreenMemory::kOffByteCount) > 0; }, 30000));
    // A waiting player's screen, drawn once, is not sent again.
    ASSERT_TRUE(StandsStill(counter, 4000));
    const uint32_t nCounter = counter();
    const uint32_t nBytes = reader.ReadU32(0, SharedScreenMemory::kOffByteCount);
    const QByteArray before = reader.ReadBytes(0, SharedScreenMemory::kOffPayload, nBytes);

    // A typed number is on the screen at once, and so in the copy.
    Type(QStringLiteral("12"));
    ASSERT_TRUE(RunUntil([&] { return counter() != nCounter; }, 20000));
    ASSERT_TRUE(StandsStill(counter, 1000));
    EXPECT_NE(reader.ReadBytes(0, SharedScreenMemory::kOffPayload, nBytes), before);
}

TEST_F(StillScreenRoad, TheScreenWindowShowsTheWholeFrameItsSongStoppedAt)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[0]}));
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    if (!pScreen->isVisible())
        pScreen->show();
    QWidget* pPanel = Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
    ASSERT_NE(pPanel, nullptr);
    QWidget* pStatus = pPanel->findChild<QWidget*>(QStringLiteral("1005"));
    QWidget* pPause = pPanel->findChild<QWidget*>(QStringLiteral("1038"));
    ASSERT_NE(pStatus, nullptr);
    ASSERT_NE(pPause, nullptr);
    // The song's lyrics are drawn a few blocks at a time for a while (the status display's elapsed
    // time, "m:ss" first), then the song is paused there.
    const auto elapsed = [&] {
        const QString s = AccText(pStatus, QAccessible::Value).section(u' ', 0, 0);
        return s.section(u':', 0, 0).toInt() * 60 + s.section(u':', 1, 1).toInt();
    };
    ASSERT_TRUE(RunUntil([&] { return elapsed() >= 12; }, 60000));
    QTest::mouseClick(pPause, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return AccText(pStatus, QAccessible::Description).contains(" Pause "); }, 30000));

    // What the window shows is the last frame, drawn over the whole window.
    const auto expected = [&] {
        const QImage frame = ScreenImage(Frame());
        QImage out(pScreen->size(), QImage::Format_RGB32);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(out.rect(), frame);
        return out;
    };
    const auto shown = [&] {
        QScreen* pDisplay = pScreen->screen() ? pScreen->screen() : QGuiApplication::primaryScreen();
        return pDisplay->grabWindow(pScreen->winId()).toImage().scaled(pScreen->size());
    };
    double fShare = 1;
    EXPECT_TRUE(RunUntil(
        [&] {
            const QImage image = shown();
            fShare = image.isNull() ? 1 : ShareChanged(image, expected(), 24);
            return fShare < 0.002;
        },
        30000))
        << fShare;
}
