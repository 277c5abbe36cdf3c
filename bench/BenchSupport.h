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
#include <set>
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

// A song library shaped like a real one: titles of one to eight words (three on average) drawn from a
// vocabulary of 8,000 words with Zipf's law (the commonest words are the real ones: "love" is in a
// song of every few), artists of one to three words, the songs of an artist Zipf-distributed over
// 12,000 artists, and a folder per artist as a collection copied from discs has it.
struct LibrarySong {
    QString strTitle;
    QString strArtist;
    QString strFolder;
};
inline const std::vector<LibrarySong>& RealisticLibrary(int nSongs)
{
    static std::vector<LibrarySong> s_songs;
    if (static_cast<int>(s_songs.size()) == nSongs)
        return s_songs;
    static const char* const common[] = {"love",    "you",    "the",   "me",     "my",     "i",      "night",
                                         "heart",   "baby",   "time",  "song",   "of",     "in",     "your",
                                         "a",       "to",     "dream", "blue",   "girl",   "man",    "day",
                                         "home",    "world",  "life",  "rain",   "fire",   "light",  "dance",
                                         "one",     "all",    "moon",  "sweet",  "away",   "again",  "river",
                                         "road",    "summer", "star",  "little", "good",   "never",  "forever",
                                         "tonight", "angel",  "crazy", "golden", "memory", "shadow", "yesterday",
                                         "sky"};
    static const char* const syllables[] = {"ka",  "lo",  "ve",  "ri", "an", "mo", "son", "der", "li", "ta",
                                            "ne",  "mi",  "ro",  "sa", "el", "du", "na",  "be",  "ko", "ra",
                                            "tin", "gar", "lum", "pe", "so", "vi", "ha",  "jo",  "ul", "ze"};
    std::mt19937 rng(420);
    std::vector<QString> words;
    {
        std::set<QString> seen;
        for (const char* w : common) {
            words.push_back(QString::fromLatin1(w));
            seen.insert(words.back());
        }
        while (words.size() < 8000) {
            QString w;
            for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n)
                w += QString::fromLatin1(syllables[rng() % std::size(syllables)]);
            if (seen.insert(w).second)
                words.push_back(w);
        }
    }
    // Zipf's law over ranks: weight 1/r.
    auto zipf = [&rng](size_t n, double s) {
        std::vector<double> cumulative(n);
        double sum = 0;
        for (size_t r = 0; r < n; ++r)
            cumulative[r] = sum += 1.0 / std::pow(static_cast<double>(r + 1), s);
        return [cumulative, sum, &rng] {
            const double u = std::uniform_real_distribution<double>(0, sum)(rng);
            return static_cast<size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
        };
    };
    auto word = zipf(words.size(), 1.0);
    auto artistOf = zipf(12000, 0.9);
    std::vector<QString> artists(12000);
    for (QString& a : artists) {
        for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
            QString w = words[100 + rng() % 7000];
            w[0] = w[0].toUpper();
            a += (a.isEmpty() ? QString() : QStringLiteral(" ")) + w;
        }
    }
    static const int lengths[] = {1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8};
    s_songs.clear();
    s_songs.reserve(static_cast<size_t>(nSongs));
    for (int i = 0; i < nSongs; ++i) {
        LibrarySong song;
        for (int n = lengths[rng() % std::size(lengths)]; n > 0; --n)
            song.strTitle += (song.strTitle.isEmpty() ? QString() : QStringLiteral(" ")) + words[word()];
        song.strTitle[0] = song.strTitle[0].toUpper();
        const size_t nArtist = artistOf();
        song.strArtist = artists[nArtist];
        song.strFolder = QStringLiteral("D:\\Karaoke\\") + song.strArtist;
        s_songs.push_back(std::move(song));
    }
    return s_songs;
}

// A library list file of nSongs songs of the realistic library as the list writer saves them, in the
// temporary folder; its path.
inline QString LibraryFile(int nSongs)
{
    const std::vector<LibrarySong>& songs = RealisticLibrary(nSongs);
    QStringList lines;
    lines.reserve(nSongs);
    for (int i = 0; i < nSongs; ++i) {
        SongListRecord r;
        r.strIndex = QString::asprintf("%06d", i + 1);
        r.strTitle = songs[static_cast<size_t>(i)].strTitle;
        r.strArtist = songs[static_cast<size_t>(i)].strArtist;
        r.strFileName = QString::asprintf("%06d.mp3;%06d.cdg", i + 1, i + 1);
        r.strFolder = songs[static_cast<size_t>(i)].strFolder;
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
