// Writes the player's demo songs into a folder when they are missing and prints their paths, one a
// line, in playing order: an MP3+G pair (a tune made with ffmpeg and a .cdg whose lyrics are drawn
// tile by tile and wiped in time), a MIDI karaoke .kar with its words, and a WAV.
//
//   kt_demo_songs [--force] [<folder>]      (default folder: the data root's "Demo")
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <vector>

#include "engines/midi/MidiWriter.h"
#include "platform/DataRoot.h"
#include "screen/CdgStreamBuilder.h"

namespace {

struct Note {
    int nMidi;      // MIDI note number, 0 = rest
    double fBeats;  // length in beats
};

// "Sunny Road": two phrases of eight bars at 120 bpm (half a second a beat).
const std::vector<Note> kSunnyRoad = {
    {67, 1}, {67, 1}, {69, 1}, {71, 1}, {72, 2}, {71, 2}, {69, 1}, {67, 1}, {64, 1}, {67, 1}, {69, 4},
    {67, 1}, {67, 1}, {69, 1}, {71, 1}, {72, 2}, {74, 2}, {72, 1}, {71, 1}, {69, 1}, {71, 1}, {67, 4},
    {72, 1}, {72, 1}, {71, 1}, {69, 1}, {71, 2}, {67, 2}, {69, 1}, {71, 1}, {72, 1}, {74, 1}, {71, 4},
    {67, 1}, {69, 1}, {71, 1}, {72, 1}, {74, 2}, {72, 2}, {71, 1}, {69, 1}, {71, 1}, {69, 1}, {67, 4},
};
// Four lines a phrase of the tune above; each line lasts four bars' half (8 beats = 4 s).
const char* const kSunnyLyrics[] = {
    "Down the sunny road we go,",    "singing high and singing low,",     "every step a little song,",
    "come along and sing along!",    "Stars come out and lights are on,", "we will sing until the dawn,",
    "take the microphone and play,", "sing the sunny road all day!",
};

// "Little Star" for the MIDI song.
const std::vector<Note> kLittleStar = {
    {60, 1}, {60, 1}, {67, 1}, {67, 1}, {69, 1}, {69, 1}, {67, 2}, {65, 1}, {65, 1}, {64, 1},
    {64, 1}, {62, 1}, {62, 1}, {60, 2}, {67, 1}, {67, 1}, {65, 1}, {65, 1}, {64, 1}, {64, 1},
    {62, 2}, {67, 1}, {67, 1}, {65, 1}, {65, 1}, {64, 1}, {64, 1}, {62, 2},
};
// One syllable a note; "/" starts a line and "\" a page, as karaoke files mark them.
const char* const kLittleStarWords[] = {
    "\\Lit",  "tle ", "star ", "so ",     "bright ", "and ",  "high, ", "/Shi",   "ning ", "in ",
    "the ",   "sky ", "to",    "night. ", "\\Sing ", "with ", "me ",    "a ",     "hap",   "py ",
    "tune, ", "/Un",  "der ",  "neath ",  "the ",    "sil",   "ver ",   "moon. ",
};

// "Evening Bell" for the WAV.
const std::vector<Note> kEveningBell = {
    {72, 2}, {67, 2}, {69, 2}, {64, 2}, {65, 2}, {60, 2}, {65, 2}, {67, 2}, {72, 4}, {0, 2},
};

double Frequency(int nMidi)
{
    return 440.0 * std::pow(2.0, (nMidi - 69) / 12.0);
}

double TotalSeconds(const std::vector<Note>& notes, double fSecondsPerBeat)
{
    double t = 0;
    for (const Note& n : notes)
        t += n.fBeats * fSecondsPerBeat;
    return t;
}

// The notes as soft plucked tones with a quiet fifth below, 44.1 kHz stereo 16-bit, half a second
// of silence at the end.
QByteArray SynthesizePcm(const std::vector<Note>& notes, double fSecondsPerBeat)
{
    constexpr int kRate = 44100;
    const size_t nFrames = static_cast<size_t>((TotalSeconds(notes, fSecondsPerBeat) + 0.5) * kRate);
    std::vector<float> mix(nFrames, 0.0f);
    double t0 = 0;
    for (const Note& n : notes) {
        const double fLength = n.fBeats * fSecondsPerBeat;
        if (n.nMidi > 0) {
            const double f = Frequency(n.nMidi);
            const size_t nStart = static_cast<size_t>(t0 * kRate);
            const size_t nCount = static_cast<size_t>((fLength - 0.02) * kRate);
            for (size_t i = 0; i < nCount && nStart + i < nFrames; ++i) {
                const double t = static_cast<double>(i) / kRate;
                const double fEnvelope = std::exp(-2.5 * t) * std::min(1.0, t * 200) *
                                         std::min(1.0, (static_cast<double>(nCount - i)) / 400);
                const double fPhase = 2 * M_PI * f * t;
                mix[nStart + i] += static_cast<float>(
                    fEnvelope * (0.45 * std::sin(fPhase) + 0.15 * std::sin(2 * fPhase) + 0.2 * std::sin(fPhase / 1.5)));
            }
        }
        t0 += fLength;
    }
    QByteArray pcm(static_cast<qsizetype>(nFrames * 4), Qt::Uninitialized);
    auto* p = reinterpret_cast<int16_t*>(pcm.data());
    for (size_t i = 0; i < nFrames; ++i) {
        const auto v = static_cast<int16_t>(std::clamp(mix[i], -1.0f, 1.0f) * 26000);
        p[2 * i] = v;
        p[2 * i + 1] = v;
    }
    return pcm;
}

// The tune through the ffmpeg command into the given codec; written to a temporary name and renamed.
bool RunFfmpeg(const std::vector<Note>& notes, double fSecondsPerBeat, const QString& strOut, const QStringList& codec)
{
    const QString strTemp = strOut + QStringLiteral(".part") + QFileInfo(strOut).suffix().prepend(u'.');
    QStringList args = {"-hide_banner", "-loglevel", "error", "-y", "-f", "s16le",
                        "-ar",          "44100",     "-ac",   "2",  "-i", "-"};
    args << codec << strTemp;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (p.waitForStarted(10000)) {
        p.write(SynthesizePcm(notes, fSecondsPerBeat));
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "kt_demo_songs: ffmpeg failed for %s: %s\n", qPrintable(strOut),
                     p.readAllStandardError().constData());
        QFile::remove(strTemp);
        return false;
    }
    QFile::remove(strOut);
    return QFile::rename(strTemp, strOut);
}

bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QSaveFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// ---- CD+G -------------------------------------------------------------------------------------------

// Packs placed at times: each goes in the first free slot at or after its time.
class CdgWriter {
public:
    void At(double fSecond, const cdgtest::Pack& p)
    {
        const size_t nSlot = static_cast<size_t>(fSecond * 300);
        while (m_packs.size() < nSlot)
            m_packs.push_back(cdgtest::EmptyPack());
        m_packs.push_back(p);
    }
    QByteArray Bytes(double fSeconds)
    {
        At(fSeconds, cdgtest::EmptyPack());
        while (m_packs.size() % 4)
            m_packs.push_back(cdgtest::EmptyPack());
        QByteArray out;
        for (const cdgtest::Pack& p : m_packs)
            out.append(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
        return out;
    }
    double Now() const { return static_cast<double>(m_packs.size()) / 300; }

private:
    std::vector<cdgtest::Pack> m_packs;
};

// A line of text drawn into tile rows nRow, nRow + 1 (24 pixels), centred on the 48 visible columns.
struct TextTiles {
    int nRow = 0;
    int nFirstColumn = 1;
    int nColumns = 0;
    QImage image;  // 6 * nColumns x 24, white text on black
    std::array<uint8_t, 12> Rows(int nColumn, int nHalf) const
    {
        std::array<uint8_t, 12> rows{};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 6; ++x)
                if (qGray(image.pixel(nColumn * 6 + x, nHalf * 12 + y)) > 110)
                    rows[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x20 >> x);
        return rows;
    }
};

TextTiles RenderLine(const QString& strText, int nRow, int nPixelSize, bool bBold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(nPixelSize);
    font.setBold(bBold);
    font.setStyleStrategy(QFont::NoAntialias);
    // A line wider than the 48 visible columns would lose its first and last letters under the border.
    while (nPixelSize > 8 && QFontMetrics(font).horizontalAdvance(strText) > 288 - 6)
        font.setPixelSize(--nPixelSize);
    QImage wide(288, 24, QImage::Format_RGB32);
    wide.fill(Qt::black);
    QRect bounds;
    {
        QPainter painter(&wide);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(wide.rect(), Qt::AlignCenter, strText, &bounds);
    }
    TextTiles t;
    t.nRow = nRow;
    const int nLeft = std::max(0, bounds.left() / 6);
    const int nRight = std::min(47, bounds.right() / 6);
    t.nFirstColumn = 1 + nLeft;
    t.nColumns = nRight - nLeft + 1;
    t.image = wide.copy(nLeft * 6, 0, t.nColumns * 6, 24);
    return t;
}

// Colours: 0 background, 1 sung text, 2 words to sing, 3 title, 4 border.
void DrawTiles(CdgWriter& w, double fSecond, const TextTiles& t, int nColour)
{
    for (int c = 0; c < t.nColumns; ++c)
        for (int h = 0; h < 2; ++h) {
            const auto rows = t.Rows(c, h);
            if (rows != std::array<uint8_t, 12>{})
                w.At(fSecond, cdgtest::Tile(false, 0, nColour, t.nRow + h, t.nFirstColumn + c, rows));
        }
}

void ClearScreen(CdgWriter& w, double fSecond)
{
    for (int r = 0; r < 16; ++r)
        w.At(fSecond, cdgtest::MemoryPreset(0, r));
    w.At(fSecond, cdgtest::BorderPreset(4));
}

QByteArray MakeSunnyRoadCdg(double fSecondsPerBeat, double fIntro)
{
    CdgWriter w;
    w.At(0, cdgtest::LoadColours(false, {0x013, 0xFF4, 0xFFF, 0x4CF, 0x226, 0xF80, 0x0F0, 0xFFF}));
    ClearScreen(w, 0);
    DrawTiles(w, 0, RenderLine(QStringLiteral("Sunny Road"), 5, 20, true), 3);
    DrawTiles(w, 0, RenderLine(QStringLiteral("KT420 Mini demo song"), 9, 14, false), 2);
    const double fLine = 8 * fSecondsPerBeat;
    const int kLinesPerPage = 4;
    const int nLines = static_cast<int>(std::size(kSunnyLyrics));
    for (int nPage = 0; nPage * kLinesPerPage < nLines; ++nPage) {
        const double fPageStart = fIntro + nPage * kLinesPerPage * fLine;
        // The page comes up a second and a half before its first word.
        const double fShow = std::max(0.5, fPageStart - 1.5);
        ClearScreen(w, fShow);
        std::vector<TextTiles> lines;
        for (int i = 0; i < kLinesPerPage && nPage * kLinesPerPage + i < nLines; ++i) {
            lines.push_back(
                RenderLine(QString::fromUtf8(kSunnyLyrics[nPage * kLinesPerPage + i]), 2 + i * 4, 16, true));
            DrawTiles(w, fShow, lines.back(), 2);
        }
        // The wipe: each line turns to the sung colour column by column over its four seconds.
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextTiles& t = lines[i];
            const double fStart = fPageStart + static_cast<double>(i) * fLine;
            for (int c = 0; c < t.nColumns; ++c) {
                const double fAt = fStart + fLine * 0.9 * c / std::max(1, t.nColumns);
                for (int h = 0; h < 2; ++h) {
                    const auto rows = t.Rows(c, h);
                    if (rows != std::array<uint8_t, 12>{})
                        w.At(fAt, cdgtest::Tile(false, 0, 1, t.nRow + h, t.nFirstColumn + c, rows));
                }
            }
        }
    }
    const double fEnd = fIntro + nLines * fLine;
    ClearScreen(w, fEnd);
    DrawTiles(w, fEnd, RenderLine(QStringLiteral("Thank you!"), 7, 20, true), 3);
    return w.Bytes(fEnd + 1);
}

// ---- MIDI karaoke -----------------------------------------------------------------------------------

QByteArray MakeLittleStarKar()
{
    const int kDivision = 480;
    miditest::SmfTrack conductor;
    conductor.Text(0, 3, "Little Star").Tempo(0, 600000).TimeSig(0, 4, 2).End(0);
    miditest::SmfTrack words;
    words.Text(0, 3, "Words").Text(0, 1, "@KMIDI KARAOKE FILE").Text(0, 1, "@V0100").Text(0, 1, "@LENGL");
    words.Text(0, 1, "@TLittle Star").Text(0, 1, "@TKT420 Mini demo song");
    miditest::SmfTrack melody;
    melody.Text(0, 3, "Melody").Program(0, 0, 73).Control(0, 0, 7, 110);
    miditest::SmfTrack chords;
    chords.Text(0, 3, "Piano").Program(0, 1, 0).Control(0, 1, 7, 80);
    const int nLead = 4 * kDivision;  // one bar before the first word
    int tick = nLead;
    for (size_t i = 0; i < kLittleStar.size(); ++i) {
        const Note& n = kLittleStar[i];
        const int nLength = static_cast<int>(n.fBeats * kDivision);
        words.Text(tick, 1, kLittleStarWords[i]);
        melody.NoteOn(tick, 0, n.nMidi, 100).NoteOff(tick + nLength - 20, 0, n.nMidi);
        tick += nLength;
    }
    // Chords a bar each: C F C G / C G C G, after the lead-in bar.
    const int kRoots[] = {48, 53, 48, 55, 48, 55, 48, 55};
    chords.NoteOn(0, 1, 48, 70).NoteOn(0, 1, 55, 70).NoteOff(nLead - 20, 1, 48).NoteOff(nLead - 20, 1, 55);
    for (int b = 0; b < 8; ++b) {
        const int t0 = nLead + b * 4 * kDivision;
        const int r = kRoots[b];
        chords.NoteOn(t0, 1, r, 70).NoteOn(t0, 1, r + 4, 60).NoteOn(t0, 1, r + 7, 60);
        chords.NoteOff(t0 + 4 * kDivision - 20, 1, r)
            .NoteOff(t0 + 4 * kDivision - 20, 1, r + 4)
            .NoteOff(t0 + 4 * kDivision - 20, 1, r + 7);
    }
    words.End(tick);
    melody.End(tick);
    chords.End(tick + kDivision);
    return miditest::Smf(1, kDivision, {conductor, words, melody, chords});
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool bForce = args.removeAll(QStringLiteral("--force")) > 0;
    const QString strFolder = args.isEmpty() ? platform::DataRoot() + QStringLiteral("/Demo") : args.first();
    if (!QDir().mkpath(strFolder)) {
        std::fprintf(stderr, "kt_demo_songs: cannot make %s\n", qPrintable(strFolder));
        return 1;
    }
    const QDir dir(strFolder);
    int nFailed = 0;
    QStringList songs;
    auto make = [&](const QString& strName, const std::function<bool(const QString&)>& fnWrite) {
        const QString strPath = dir.absoluteFilePath(strName);
        if ((bForce || !QFileInfo(strPath).isFile() || QFileInfo(strPath).size() == 0) && !fnWrite(strPath)) {
            std::fprintf(stderr, "kt_demo_songs: %s not written\n", qPrintable(strPath));
            ++nFailed;
            return false;
        }
        return true;
    };

    const double fBeat = 0.5;
    const double fIntro = 4.0;  // the tune's count-in of rests, under the title
    std::vector<Note> sunny = {{0, fIntro / fBeat}};
    sunny.insert(sunny.end(), kSunnyRoad.begin(), kSunnyRoad.end());
    const QString strMp3 = QStringLiteral("Demo 1 - Sunny Road.mp3");
    const bool bMp3 = make(strMp3, [&](const QString& p) {
        return RunFfmpeg(sunny, fBeat, p,
                         {"-c:a", "libmp3lame", "-b:a", "128k", "-metadata", "title=Sunny Road", "-metadata",
                          "artist=KT420 Mini Demo"});
    });
    const bool bCdg = make(QStringLiteral("Demo 1 - Sunny Road.cdg"),
                           [&](const QString& p) { return WriteFile(p, MakeSunnyRoadCdg(fBeat, fIntro)); });
    if (bMp3 && bCdg)
        songs << dir.absoluteFilePath(strMp3);
    const QString strKar = QStringLiteral("Demo 2 - Little Star.kar");
    if (make(strKar, [](const QString& p) { return WriteFile(p, MakeLittleStarKar()); }))
        songs << dir.absoluteFilePath(strKar);
    const QString strWav = QStringLiteral("Demo 3 - Evening Bell.wav");
    if (make(strWav, [&](const QString& p) { return RunFfmpeg(kEveningBell, 0.4, p, {"-c:a", "pcm_s16le"}); }))
        songs << dir.absoluteFilePath(strWav);

    for (const QString& s : songs)
        std::printf("%s\n", s.toLocal8Bit().constData());
    return nFailed == 0 ? 0 : 1;
}
