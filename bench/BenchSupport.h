#pragma once
// What several benchmark programs share: a headless application with a data root of its own, and a
// music-like test signal.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "lists/ItemLine.h"
#include "platform/DataRoot.h"
#include "shell/SongListTextFile.h"

namespace bench {

// The application object (offscreen unless the caller chose a platform); logs and settings of the
// run stay in a data root of its own.
inline QApplication* App()
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QTemporaryDir s_root(QDir::tempPath() + QStringLiteral("/kt420bench-XXXXXX"));
    if (!std::getenv("KT420_HOME") && s_root.isValid()) {
        setenv("KT420_HOME", s_root.path().toUtf8().constData(), 1);
        platform::ResetDataRoot();
    }
    static QApplication* s_pApp = new QApplication(argc, argv);
    return s_pApp;
}

// Interleaved 16-bit stereo: a few drifting partials with noise, so the overlap search has real work.
inline std::vector<std::int16_t> MusicLikeStereo(int nRate, int nSeconds)
{
    std::vector<std::int16_t> s(static_cast<size_t>(nRate) * nSeconds * 2);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0, 600);
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const double t = static_cast<double>(i) / nRate;
        const double f = 220 + 30 * std::sin(t * 0.7);
        const double l = 6000 * std::sin(2 * M_PI * f * t) + 3000 * std::sin(2 * M_PI * 2.5 * f * t) + noise(rng);
        const double r = 5000 * std::sin(2 * M_PI * 1.5 * f * t + 0.3) + 2500 * std::sin(2 * M_PI * 660 * t) +
                         noise(rng);
        s[2 * i] = static_cast<std::int16_t>(std::clamp(l, -32768.0, 32767.0));
        s[2 * i + 1] = static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
    }
    return s;
}

// A library list file of nSongs songs as the list writer saves them (titles and artists of common
// words, the folder shared), in the temporary folder; its path.
inline QString LibraryFile(int nSongs)
{
    static const char* const words[] = {"love",  "song", "night", "heart", "blue",  "dream", "fire",   "rain",
                                        "dance", "moon", "river", "home",  "light", "road",  "summer", "baby"};
    std::mt19937 rng(7);
    auto word = [&] { return QString::fromLatin1(words[rng() % std::size(words)]); };
    QStringList lines;
    lines.reserve(nSongs);
    for (int i = 0; i < nSongs; ++i) {
        SongListRecord r;
        r.strIndex = QString::asprintf("%06d", i + 1);
        r.strTitle = word() + u' ' + word() + u' ' + word();
        r.strArtist = word() + u' ' + word();
        r.strFileName = QString::asprintf("%06d.mp3;%06d.cdg", i + 1, i + 1);
        r.strFolder = QStringLiteral("D:\\Karaoke\\Songs");
        r.strAlbum = QStringLiteral("Album %1").arg(i % 500);
        r.nDuration = 120 + i % 200;
        r.nYear = 1960 + i % 60;
        r.strLanguage = QStringLiteral("eng");
        lines << FormatItemInfoLine(r);
    }
    const QString p = QDir::tempPath() +
                      QStringLiteral("/kt420-library-%1-%2.txt").arg(nSongs).arg(QCoreApplication::applicationPid());
    SaveListFileLines(p, TRUE, 0, lines);
    return p;
}

}  // namespace bench
