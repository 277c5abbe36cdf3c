// scoreshot: the score picture of a MIDI song at a given time, as a PNG.
//   scoreshot song.mid|song.kar seconds out.png
//   scoreshot --demo out.mid        writes the tests' demo song (notation, lyrics, chords)
//   scoreshot --demo-lyrics out.mid the same song without a notation track
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "score/ScoreCtrl.h"
#include "score/ScoreSongUtil.h"  // tests/score

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    if (argc == 3 && (QByteArray(argv[1]) == "--demo" || QByteArray(argv[1]) == "--demo-lyrics")) {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::WriteOnly) || f.write(scoretest::DemoSong(QByteArray(argv[1]) == "--demo")) <= 0) {
            std::fprintf(stderr, "scoreshot: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: scoreshot song.mid seconds out.png | scoreshot --demo out.mid\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double seconds = QByteArray(argv[2]).toDouble();
    CAudioManager manager(std::make_unique<platform::RecordingMidiOutProvider>(1));
    manager.Initialize(false);
    CAudioSong* pSong = nullptr;
    if (!manager.LoadSong(&pSong, path) || !pSong || !pSong->Score()) {
        std::fprintf(stderr, "scoreshot: %s not loaded\n", argv[1]);
        return 1;
    }
    std::unique_ptr<CAudioSong> song(pSong);
    CMelodyScore* model = song->Score();
    CScoreCtrl ctrl;
    ctrl.SetModel(model, false);
    ctrl.Initialize(true);
    ctrl.Start();
    const int target = model->TimeToPosition(int(seconds * 1000));
    // The decode-and-render thread's ticks: one call every 10 ms of song time.
    int changes = 0;
    for (int ms = 0;; ms += 10) {
        const int pos = std::min(target, model->TimeToPosition(ms));
        changes += ctrl.UpdatePosition(pos, 0);
        if (pos >= target)
            break;
    }
    std::printf("%d measures, %d note tracks, %zu lyric lines, position %d, %d repaints\n", model->m_nMeasureCount,
                model->m_nNoteTracks, ctrl.LyricLines().size(), target, changes);
    QImage img = ctrl.Display()->CopyImage();
    if (ctrl.WantsAlpha())
        img = img.convertToFormat(QImage::Format_ARGB32);
    if (!img.save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "scoreshot: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
