// Plays a list of song files through the main frame's playback road, one after another, and prints
// the play states as the frame reports them. By default the sound goes to a null device whose clock
// runs as fast as the songs decode; --play sends it to the sound card in real time.
//
//   kt_frame_play [--play] [--single] <song> [<song> ...]
#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "engines/audio/StreamingSound.h"
#include "engines/midi/AudioManager.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "platform/MidiOut.h"
#include "platform/NullAudioDevice.h"

namespace {

const char* CodeName(int nCode)
{
    switch (nCode) {
    case PLAYSTATE_POSITION: return "position";
    case PLAYSTATE_DECODED: return "decoded";
    case PLAYSTATE_DURATION: return "duration";
    case PLAYSTATE_TITLE: return "title";
    case PLAYSTATE_STATE: return "state";
    case PLAYSTATE_GAIN: return "gain";
    default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform only when no display is announced and the caller has
    // chosen none. Qt reads the variable while QApplication is constructed, so it has to be set
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool bPlay = args.removeAll("--play") > 0;
    const bool bSingle = args.removeAll("--single") > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: kt_frame_play [--play] [--single] <song> [<song> ...]\n");
        return 2;
    }

    CMainFrame frame;
    CSongList queue(LIST_ID_QUEUE);
    queue.SetServices(&frame.ListServices());
    for (const QString& a : args) {
        const QFileInfo fi(a);
        _ITEMINFO item = itemlist::MakeItem();
        itemlist::SetText(item.szFileName, fi.fileName());
        itemlist::SetText(item.szFolder, fi.absolutePath());
        itemlist::SetText(item.szTitle, fi.completeBaseName());
        // The count is read before the append, so the first row gets "1 (000001)".
        itemlist::SetText(item.szIndex,
                          QString::asprintf("%d (%06d)", queue.GetItemCount() + 1, queue.GetItemCount() + 1));
        queue.AppendItem(item);
    }
    frame.SetPlayList(&queue);
    frame.SetQueueList(&queue);
    frame.SetSinglePlay(bSingle);

    platform::NullAudioDevice* pNull = nullptr;
    // Simulated time in milliseconds for the run without --play. The frame's clock reads it by
    // reference, and step is the one place that moves it on.
    DWORD ms = 1000;
    if (bPlay) {
        if (FAILED(frame.InitDirectSound(QString()))) {
            std::fprintf(stderr, "no sound device\n");
            return 1;
        }
        frame.InitDirectAudio();
    } else {
        frame.Clock().SetTimerActive(0);
        auto p = std::make_unique<platform::NullAudioDevice>(false);
        // The frame takes over the device below, so the plain pointer is fetched before the move;
        // step needs it to advance the sound. It stays null with --play.
        pNull = p.get();
        frame.InitDirectSound(std::move(p));
        frame.InitDirectAudio(nullptr, false);
        frame.Clock().SetNow([&ms] { return ms; });
        frame.Clock().SetStopSettle(0);
    }
    auto clock = [&]() -> double { return bPlay ? frame.Clock().Now() / 1000.0 : ms / 1000.0; };
    const double t0 = clock();
    // Set before playback is started, so that the first reports are printed too. Codes other than
    // the four tested here print nothing.
    frame.SetPlayStateHook([&](int nCode, LPARAM lParam, const QString& strText) {
        const double t = clock() - t0;
        // Position and duration arrive in hundredths of a second: 7523 prints as 1:15.23, from
        // 7523 / 6000 = 1, 75 % 60 = 15 and 7523 % 100 = 23.
        if (nCode == PLAYSTATE_STATE || nCode == PLAYSTATE_TITLE)
            std::printf("[%7.2f] %-8s %s\n", t, CodeName(nCode), qPrintable(strText));
        else if (nCode == PLAYSTATE_POSITION || nCode == PLAYSTATE_DURATION)
            std::printf("[%7.2f] %-8s %ld:%02ld.%02ld\n", t, CodeName(nCode), static_cast<long>(lParam / 6000),
                        static_cast<long>(lParam / 100 % 60), static_cast<long>(lParam % 100));
        std::fflush(stdout);
    });
    // Moves the simulated world on by 10 ms: the device first, then ten audio timer calls, then
    // the clock, and last the frame's own timer, which so sees the new time. It uses pNull and
    // must not run with --play. The wait for the decoder is bounded at 20000 sleeps of 500 us,
    // about ten seconds.
    auto step = [&] {
        // Never run ahead of the decoder (in real time it is far ahead of the sound).
        if (CMediaSource* pHead = frame.GetHead(); pHead && pHead->m_pSound)
            for (int i = 0; i < 20000 && pHead->m_pSound->GetSource()->IsDecoding(); ++i)
                QThread::usleep(500);
        pNull->AdvanceMs(10);
        for (int i = 0; i < 10; ++i)
            frame.GetAudioManager()->OnTimer();
        ms += 10;
        frame.OnVedoradavaTimer();
    };
    // While frame code waits on this clock the loop below cannot run, so time would stand still;
    // as the yield, step keeps it moving.
    if (!bPlay)
        frame.Clock().SetYield(step);

    frame.DispatchPanelCommand(3, 0);
    // The play state alone is not enough, as it can be 0 while songs are still waiting. The cursor
    // must also be on the last row, or the queue must have no next song.
    auto done = [&] {
        return frame.GetPlayState() == 0 && (queue.GetPlayCursor() == queue.GetItemCount() - 1 || !queue.HasNextSong());
    };
    if (bPlay) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done())
                app.quit();
        });
        poll.start(200);
        app.exec();
    } else {
        // A bound of two hours of song time.
        for (int i = 0; i < 720000 && !done(); ++i) {
            // Delivers posted events before each step, since no event loop is running in this
            // mode.
            QCoreApplication::processEvents();
            step();
        }
        QCoreApplication::processEvents();
    }
    std::printf("[%7.2f] finished\n", clock() - t0);
    return 0;
}
