// The playback clock as the venue meets it: a karaoke screen whose drawing hangs on a black picture
// while a song plays gets its device rebuilt and draws again, a still screen is never rebuilt for
// being drawn seldom, and the automatic gain's level shows on the equaliser.
#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "engines/eq/EqualizerDialog.h"
#include "settings/panel/NewPaneDialog.h"
#include "shell/Log.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorStatic.h"

using namespace assembled;

namespace {

constexpr char kResetLine[] = "screen device reset";
constexpr char kDeviceRebuilt[] = "CDrawScreen::OnResetDevice";

// A display that hangs: the user-interface thread is held for a little over a second at every turn
// of the event loop, so the screen gets one frame a second at most (about one in two seconds when
// still: 30 turns give it more than ten such seconds).
class CDisplayStall {
public:
    CDisplayStall()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QThread::msleep(1100);
            ++m_nStalls;
        });
    }
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    int Stalls() const { return m_nStalls; }

private:
    QTimer m_timer;
    int m_nStalls = 0;
};

QString LogText()
{
    QFile f(GetLogFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString AccName(QWidget* pWidget)
{
    QAccessibleInterface* p = pWidget ? QAccessible::queryAccessibleInterface(pWidget) : nullptr;
    return p ? p->text(QAccessible::Name) : QString();
}

// A song video: black for its first 45 s, then red, with a tone under it.
bool WriteBlackThenRedVideo(const QString& strPath)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner",
             "-loglevel",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "color=c=black:s=320x240:r=10:d=45[a];color=c=red:s=320x240:r=10:d=30[b];[a][b]concat=n=2:v=1:a=0[out0]",
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:duration=75",
             "-c:v",
             "mpeg4",
             "-q:v",
             "2",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-shortest",
             strPath});
    return p.waitForFinished(120000) && p.exitCode() == 0 && QFile::exists(strPath);
}

class PlaybackClockRoad : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The screen shows no background until the user asks for one: a song without graphics is black.
        SetIni("PanelControl", "bToggleBackG", "0");
        // Nor the reserve counter in its corner.
        SetIni("Settings", "ReserveDisplay", "0");
        ASSERT_TRUE(QDir().mkpath(Root() + "/Utility"));
        ASSERT_TRUE(WriteSolidPicture(Root() + "/Utility/ScreenBG.bmp", 320, 240, kBackgroundColour));
    }
    QString Song(const QString& strName, double dSeconds)
    {
        QDir().mkpath(Root() + "/Songs");
        const QString strPath = Root() + "/Songs/" + strName;
        return WriteToneWav(strPath, dSeconds) ? strPath : QString();
    }
    // Black all over, as far as the eye along the screen's diagonal can tell.
    static bool ScreenBlack(const CMainFrame* pFrame)
    {
        const QImage image = ScreenImage(pFrame);
        if (image.isNull())
            return false;
        for (int i = 0; i < std::min(image.width(), image.height()); ++i)
            if ((image.pixel(i, i) & 0xFFFFFFu) != 0)
                return false;
        return true;
    }
    CEqualizerDialog* Equalizer() const
    {
        auto* pPane = Frame()->findChild<CNewPaneDialog*>();
        return pPane ? qobject_cast<CEqualizerDialog*>(pPane->GetEqualizer()) : nullptr;
    }
    CDisplayStall m_stall;
};

}  // namespace

TEST_F(PlaybackClockRoad, ASongOnAHangingBlackScreenGetsItsDeviceRebuiltAndTheScreenDrawsAgain)
{
    QDir().mkpath(Root() + "/Songs");
    const QString strSong = Root() + "/Songs/Night.mp4";
    ASSERT_TRUE(WriteBlackThenRedVideo(strSong));
    ASSERT_TRUE(StartPlayer({strSong}));
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return ScreenBlack(pFrame); }, 20000));
    const qsizetype nLogBefore = LogText().size();

    m_stall.Start();
    ASSERT_TRUE(RunUntil([&] { return LogText().mid(nLogBefore).contains(QLatin1String(kResetLine)); }, 90000));
    m_stall.Stop();
    // The device is rebuilt (its own line) and the song still plays.
    ASSERT_TRUE(RunUntil([&] { return LogText().mid(nLogBefore).contains(QLatin1String(kDeviceRebuilt)); }, 20000));
    EXPECT_EQ(pFrame->GetPlayState(), 1);
    // The rebuilt screen shows the song's pictures: the video turns red.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), qRgb(255, 0, 0), 40) > 0.3; }, 90000))
        << "red " << ShareOfColour(ScreenImage(pFrame), qRgb(255, 0, 0), 40);
    SaveShot(pFrame, "after-device-reset");
}

TEST_F(PlaybackClockRoad, AStillBlackIdleScreenOnAHangingDisplayIsNotRebuilt)
{
    // A black picture behind an idle screen without texts.
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Utility/ScreenBG.bmp", 320, 240, qRgb(0, 0, 0)));
    SetIni("Settings", "bProgramMode", "0");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    Pump(3000);
    SaveShot(pFrame, "idle-black");
    ASSERT_TRUE(RunUntil([&] { return ScreenBlack(pFrame); }, 20000));
    // Drawn again only when it changes, on a display that hangs.
    const qsizetype nLogBefore = LogText().size();
    m_stall.Start();
    ASSERT_TRUE(RunUntil([&] { return m_stall.Stalls() >= 30; }, 120000));
    m_stall.Stop();
    EXPECT_TRUE(ScreenBlack(pFrame));
    EXPECT_FALSE(LogText().mid(nLogBefore).contains(QLatin1String(kResetLine)));
}

TEST_F(PlaybackClockRoad, ASongOverAPictureOnAHangingDisplayIsNotRebuilt)
{
    const QString strSong = Song("Picture.wav", 90);
    ASSERT_TRUE(StartPlayer({strSong}));
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    // One frame a second, but not a black one.
    const qsizetype nLogBefore = LogText().size();
    m_stall.Start();
    ASSERT_TRUE(RunUntil([&] { return m_stall.Stalls() >= 30; }, 120000));
    m_stall.Stop();
    EXPECT_FALSE(LogText().mid(nLogBefore).contains(QLatin1String(kResetLine)));
    EXPECT_FALSE(LogText().mid(nLogBefore).contains(QLatin1String(kDeviceRebuilt)));
    EXPECT_EQ(pFrame->GetPlayState(), 1);
}

TEST_F(PlaybackClockRoad, TheAutomaticGainShowsItsLevelOnTheEqualiser)
{
    QDir().mkpath(Root() + "/Songs");
    const QString strLoud = Root() + "/Songs/Loud.wav";
    // Nearly full scale: loud enough for the automatic gain to turn it down.
    ASSERT_TRUE(WriteToneWav(strLoud, 60, 32700));
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    // Room for the equaliser beside the panel.
    pFrame->resize(1024, 700);
    CEqualizerDialog* pEqualizer = Equalizer();
    ASSERT_NE(pEqualizer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pEqualizer->isVisible(); }, 20000));
    QWidget* pLevel = pEqualizer->LevelLabel();
    EXPECT_EQ(AccName(pLevel), QStringLiteral("+0.0"));
    // The user switches the equaliser and its preamplifier level on and plays a loud song.
    CAdvCheckBox* pEnable = nullptr;
    for (CAdvCheckBox* pBox : pEqualizer->findChildren<CAdvCheckBox*>())
        if (pBox->property("ctrlId").toInt() == 1062)
            pEnable = pBox;
    ASSERT_NE(pEnable, nullptr);
    if (pEnable->m_nState != 1)
        QTest::mouseClick(pEnable, Qt::LeftButton);
    if (pEqualizer->PreampBox()->m_nState != 1)
        QTest::mouseClick(pEqualizer->PreampBox(), Qt::LeftButton);
    ASSERT_EQ(pFrame->QueueSongFiles({strLoud}), 1);
    QTest::keyClick(pFrame, Qt::Key_F5);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The loud song is turned down: the display shows a level below 0 dB, in tenths.
    EXPECT_TRUE(RunUntil([&] { return AccName(pLevel).startsWith(u'-'); }, 30000)) << qPrintable(AccName(pLevel));
    EXPECT_TRUE(AccName(pLevel).contains(QRegularExpression(QStringLiteral("^-\\d+\\.\\d$"))))
        << qPrintable(AccName(pLevel));
    // Switched off, the level is back at 0 dB.
    QTest::mouseClick(pEqualizer->PreampBox(), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return AccName(pLevel) == QLatin1String("+0.0"); }, 30000))
        << qPrintable(AccName(pLevel));
}
