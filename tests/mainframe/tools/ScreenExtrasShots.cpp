// Starts the player headless in a data root of its own and writes the karaoke screen as PNGs for a
// person to look at: the idle background, a key-change notice, a singer call, the score after a song,
// the next-singer list and a due advert. kt_screen_extras_shots [folder]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "assembled/ScreenExtras.h"
#include "lists/FrameMessageServices.h"
#include "mainframe/PlayerInstance.h"
#include "shell/IniFile.h"
#include "shell/TunedeckApp.h"

using namespace assembled;

namespace {

// Runs the event loop until fnDone holds or msLimit has passed, and returns false on a timeout.
// The condition is tested before the time, so one that already holds succeeds at once. Event
// handling is capped at 20 ms a round to keep both tests frequent.
bool RunUntil(const std::function<bool()>& fnDone, int msLimit)
{
    QElapsedTimer t;
    t.start();
    while (!fnDone()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A condition that never holds makes RunUntil use its whole time, which gives the screen ms
// milliseconds of running events.
void Pump(int ms)
{
    RunUntil([] { return false; }, ms);
}

bool Save(const CMainFrame* pFrame, const QString& strFolder, const char* pszName)
{
    const QString strPath = strFolder + u'/' + QLatin1String(pszName) + QStringLiteral(".png");
    const bool bOk = ScreenImage(pFrame).save(strPath);
    std::printf("%s %s\n", bOk ? "wrote" : "could not write", qUtf8Printable(strPath));
    return bOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // An empty QT_QPA_PLATFORM counts as unset. This has to come before QApplication, which picks
    // the platform.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString strOut =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screen-shots")).absolutePath();
    QDir().mkpath(strOut);
    // Removed with everything in it when main returns, so the pictures go to strOut instead. The
    // variables below must be set before the player starts, so that it finds this root.
    QTemporaryDir root;
    qputenv("KT420_HOME", root.path().toUtf8());
    qputenv("KT420_LOG_SOCKET_PORT", "0");
    qputenv("KT420_NULL_AUDIO", "1");
    const QString R = root.path();
    QDir().mkpath(R + "/Utility");
    QDir().mkpath(R + "/Songs");
    // Pictures of one plain colour let the waits below recognise the screen by the share of that
    // colour in it.
    WriteSolidPicture(R + "/Utility/ScreenBG.bmp", 320, 240, kBackgroundColour);
    WriteScoreSprites(R + "/Utility/ScoreNum.bmp", kScoreColour);
    WriteSolidPicture(R + "/Songs/Advert.png", 200, 150, kAdvertColour);
    WriteToneWav(R + "/Songs/First.wav", 1);
    WriteToneWav(R + "/Songs/Second.wav", 10);
    WriteAdvertList(R + "/Songs/Adverts.txt", {"001|" + R + "/Songs/Advert.png|5|1|1,(3,0,23),(0,0~0,[],[])"});
    {
        // The block ends the ini object's life before the player starts.
        CIniFile ini(R + "/KT420Mini.ini");
        ini.WriteString("Settings", "Score.EnableScore", "1");
        ini.WriteString("Settings", "Score.WaitingScore", "1");
        ini.WriteString("MessageView", "QueueAuto", "1");
        ini.WriteString("ListLoadFile", "CAdvListView", R + "/Songs/Adverts.txt");
    }

    CPlayerInstance player;
    if (!player.Start({QCoreApplication::applicationFilePath()}, [](CTunedeckApp& a) {
            a.m_msStartPause = 0;
            a.m_nLogSocketPort = 0;
            // Messages go to stderr, since nobody could close a message box on an offscreen
            // platform.
            a.m_fnMessageBox = [](const QString& s) { std::fprintf(stderr, "message: %s\n", qUtf8Printable(s)); };
        })) {
        std::fprintf(stderr, "the player did not start\n");
        return 1;
    }
    CMainFrame* pFrame = player.Frame();
    // Only posts the command; it takes effect once events are processed, which is why a RunUntil
    // follows each call.
    auto panel = [&](int nCode, LPARAM lParam) {
        pFrame->PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(4, nCode), lParam,
                            platform::MakePayload<CListNoticeText>(CListNoticeText{QString()}));
    };
    // Counts pictures that could not be written. A wait that times out is not counted: the picture
    // is then taken of whatever the screen shows.
    int nFailed = 0;
    RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000);
    nFailed += !Save(pFrame, strOut, "idle");

    panel(34, (4 << 16) | 1);
    // The flag tells that the notice is on; the short Pump after it leaves time for drawing before
    // the picture is taken.
    RunUntil([&] { return pFrame->ScreenState().m_bNotice != 0; }, 5000);
    Pump(200);
    nFailed += !Save(pFrame, strOut, "key-notice");

    if (pFrame->GetMessageView()) {
        pFrame->GetMessageView()->Messages().InsertMessage(0, "Mary to the stage please", "5",
                                                           "Arial,40,ffffff,ff0000,1,0");
        // The message was inserted at row 0, so row 0 is the one to call.
        pFrame->GetMessageView()->Messages().CallRow(0);
        RunUntil([&] { return pFrame->ScreenState().m_arrTextBands[2].m_bActive != 0; }, 5000);
        Pump(300);
        nFailed += !Save(pFrame, strOut, "singer-call");
    }

    panel(16, 0);
    // Single play has to be on before the songs are queued and started, so the posted command is
    // waited for here.
    RunUntil([&] { return pFrame->IsSinglePlay() != 0; }, 5000);
    pFrame->QueueSongFiles({R + "/Songs/First.wav", R + "/Songs/Second.wav"});
    panel(3, 0);
    RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000);
    // The score is awaited in two stages, first the playing state and then a fanfare state of 0 or
    // more, so the picture cannot be taken before the song has begun.
    RunUntil([&] { return pFrame->ScreenExtras().GetFanfareState() >= 0; }, 30000);
    Pump(2500);
    nFailed += !Save(pFrame, strOut, "score");
    RunUntil([&] { return pFrame->ScreenState().m_bNextSingerShown != 0; }, 30000);
    Pump(300);
    nFailed += !Save(pFrame, strOut, "next-singers");

    pFrame->ShowNextSingers(QStringLiteral("tool"));
    if (pFrame->GetAdvertiseView()) {
        // The flag is switched on before OnPlay, and the picture waits until the advert's colour
        // fills more than half of the screen.
        TheApp()->m_bAdvertisement = 1;
        pFrame->GetAdvertiseView()->OnPlay();
        RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kAdvertColour) > 0.5; }, 20000);
        nFailed += !Save(pFrame, strOut, "advert");
    }
    // Stops the player while its data root still exists; the folder goes when main returns.
    player.Stop();
    return nFailed == 0 ? 0 : 1;
}
