// The score control over songs loaded by the MIDI engine: pages, progress, cursor, lyric lines,
// seeking, copying out, and the two threads that drive it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "common/TestUtil.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "score/ScoreCtrl.h"
#include "score/ScoreSongUtil.h"

namespace {

// The manager is declared before the song, so the song is destroyed first, while the manager that
// loaded it still exists.
struct Loaded {
    std::unique_ptr<CAudioManager> manager;
    std::unique_ptr<CAudioSong> song;
    // Gives null when loading failed or the song has no notation, and the tests check for that
    // before they use it.
    CMelodyScore* Model() const { return song ? song->Score() : nullptr; }
};

// Writes the bytes to a temporary folder and loads them through the real engine with a MIDI output
// that only records. The file is closed before loading, so that all bytes are on disk when the
// engine reads them.
Loaded LoadSong(const QByteArray& bytes, const char* name = "demo.mid")
{
    Loaded l;
    const QString dir = kttest::MakeTempFolder(QStringLiteral("score"));
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    l.manager = std::make_unique<CAudioManager>(std::make_unique<platform::RecordingMidiOutProvider>(1));
    l.manager->Initialize(false);
    CAudioSong* p = nullptr;
    EXPECT_TRUE(l.manager->LoadSong(&p, path));
    l.song.reset(p);
    return l;
}

// A loaded song's control, laid out for the screen as the player sets it up.
struct Shown {
    // The control is laid out but not started, since some tests look at it before Start. It only
    // borrows the model, and being declared after l it is destroyed before the song that owns the
    // model.
    explicit Shown(const QByteArray& bytes) : l(LoadSong(bytes))
    {
        c.SetModel(l.Model(), false);
        c.Initialize(true);
    }
    Loaded l;
    CScoreCtrl c;
};

// A song of whole notes in the given meter, for system sizes.
QByteArray WholeNotes(int num, int power, int measures)
{
    using miditest::SmfTrack;
    // The length of a measure in ticks: 6/8 gives 1920 x 6 / 8 = 1440.
    const int q = 480, len = q * 4 * num / (1 << power);
    SmfTrack conductor;
    conductor.TimeSig(0, num, power).Tempo(0, 500000).End(len * measures);
    SmfTrack score, info;
    info.Text(0, 3, "INFO-ENG(01|Whole|Notes)").End(0);
    score.Text(0, 3, "SCORE");
    for (int m = 0; m < measures; ++m)
        score.NoteOn(m * len, 0, 67, 100).NoteOff(m * len + len, 0, 67);
    score.End(len * measures);
    return miditest::Smf(1, q, {conductor, info, score});
}

// Feeds positions every 10 ms, both ends included, and adds up what the updates return. Small
// steps matter because the drawing follows the positions it is given.
int Play(CScoreCtrl& c, CMelodyScore* model, int fromMs, int toMs)
{
    int changes = 0;
    for (int ms = fromMs; ms <= toMs; ms += 10)
        changes += c.UpdatePosition(model->TimeToPosition(ms), 0);
    return changes;
}

// Collects the measures that the cursor records place in one row; field 0 is the measure and field
// 4 the row. The set removes repeats and sorts, so *begin() is the first measure of the row, and a
// caller that uses it needs a row with records.
std::set<int> MeasuresOfRow(const CScorePage& p, int row)
{
    std::set<int> out;
    for (int i = 0; i < p.m_nWrite; ++i)
        if (p.m_ring[i].f[4] == row)
            out.insert(p.m_ring[i].f[0]);
    return out;
}

// The alpha byte is masked off, so rgb has to be given without it. The bottom and right of a QRect
// are the last pixels inside it, hence the <= in both loops.
int CountColour(const CScoreDC* dc, const QRect& rc, std::uint32_t rgb)
{
    int n = 0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            n += (dc->GetPixelRGB(x, y) & 0xFFFFFF) == rgb;
    return n;
}

}  // namespace

TEST(ScoreCtrl, WithoutAModelNothingStartsOrDraws)
{
    CScoreCtrl c;
    c.Initialize(false);
    c.Start();
    EXPECT_EQ(c.RunState(), 0);
    EXPECT_EQ(c.UpdatePosition(100, 0), 0);
    // The buffer is far smaller than a picture, so both copies have to give up before they write
    // anything.
    char buf[16];
    EXPECT_EQ(c.CopyBits(buf), 0);
    EXPECT_EQ(c.CopyToTexture(buf, 3200), 0);
}

TEST(ScoreCtrl, PagesOfASongWithNotationAndLyrics)
{
    Shown shown(scoretest::DemoSong(true));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    ASSERT_TRUE(l.Model());
    EXPECT_EQ(c.ScorePage().m_nMode, 1);
    // The picture from top to bottom: a bar from 20 to 38, two staff rows of 184 up to 222 and
    // 406, a second bar up to 424, and the lyric band from 440 with 2 x 80 rows down to 600.
    EXPECT_EQ(c.ScorePage().m_nTop, 20);
    EXPECT_EQ(c.ScorePage().m_nRowHeight, 184);
    EXPECT_EQ(c.LyricPage().m_nMode, 1);
    EXPECT_EQ(c.LyricPage().m_nTop, 440);
    EXPECT_EQ(c.LyricPage().m_nRows, 2);
    EXPECT_EQ(c.LyricPage().m_nRowHeight, 80);
    EXPECT_EQ(c.LyricLines().size(), 3u);
    EXPECT_EQ(c.LyricPage().m_nSmallFont, 0);
    EXPECT_FALSE(c.WantsAlpha());
    const tagScoreBitmapInfo* bi = c.GetBitmapInfo();
    ASSERT_NE(bi, nullptr);
    EXPECT_EQ(bi->biWidth, 800);
    EXPECT_EQ(bi->biHeight, 600);
    EXPECT_EQ(bi->biBitCount, 32);
}

TEST(ScoreCtrl, ALyricsOnlySongHasFourRowsAndAClearBackground)
{
    // Without notation the staff page is off, and the lyrics take four rows of 100 between 100 and
    // 500.
    Shown shown(scoretest::DemoSong(false));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    ASSERT_TRUE(l.Model());
    EXPECT_EQ(c.ScorePage().m_nMode, 0);
    EXPECT_EQ(c.LyricPage().m_nRows, 4);
    EXPECT_EQ(c.LyricPage().m_nTop, 100);
    EXPECT_EQ(c.LyricPage().m_nRowHeight, 100);
    EXPECT_TRUE(c.WantsAlpha());
    c.Start();
    Play(c, l.Model(), 0, 2000);
    // three lines in rows 0-2, row 3 empty and clear
    const CScoreDC* d = c.Display();
    // The pitch is in bytes and a pixel has four, so the stride counts pixels. raw reads the whole
    // word because the alpha byte is what this test is about.
    const int stride = d->GetPitch() / 4;
    auto raw = [&](int x, int y) { return d->m_pBits[size_t(y) * size_t(stride) + size_t(x)]; };
    int opaque = 0;
    for (int y = 100; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            opaque += (raw(x, y) >> 24) == 0xFF;
    EXPECT_GT(opaque, 1000);
    for (int y = 400; y < 500; ++y)
        for (int x = 0; x < 800; x += 7)
            ASSERT_EQ(raw(x, y), 0u) << x << "," << y;
    // every clear pixel is black, every opaque one is not
    for (int y = 100; y < 500; y += 3)
        for (int x = 0; x < 800; x += 3) {
            // Alpha and colour have to agree: an opaque black pixel or a clear coloured one would
            // both break the rule that black means transparent.
            const std::uint32_t p = raw(x, y);
            ASSERT_EQ((p >> 24) == 0xFF, (p & 0xFFFFFF) != 0) << x << "," << y;
        }
}

TEST(ScoreCtrl, FirstUpdateDrawsTwoSystemsAndTheSamePositionTwiceIsNoChange)
{
    Shown shown(scoretest::DemoSong(true));
    CScoreCtrl& c = shown.c;
    c.Start();
    EXPECT_EQ(c.RunState(), 1);
    c.Start();  // a second start while running does nothing
    // The first update draws both staff rows, so it reports at least two changes. The second call
    // gets the same position and must return 0, which lets a caller skip copying the picture.
    EXPECT_GE(c.UpdatePosition(0, 0), 2);
    EXPECT_EQ(c.ScorePage().m_nCounter, 2);
    EXPECT_EQ(c.UpdatePosition(0, 0), 0);
    EXPECT_FALSE(MeasuresOfRow(c.ScorePage(), 0).empty());
    EXPECT_FALSE(MeasuresOfRow(c.ScorePage(), 1).empty());
    // the picture's fixed rows
    const CScoreDC* d = c.Display();
    // These counts are exact, so a single pixel of notation drawn over a bar or the top margin
    // would fail.
    EXPECT_EQ(CountColour(d, QRect(0, 20, 800, 18), 0xA8A8A8), 800 * 18);
    EXPECT_EQ(CountColour(d, QRect(0, 406, 800, 18), 0xA8A8A8), 800 * 18);
    EXPECT_EQ(CountColour(d, QRect(0, 0, 800, 20), 0xFCFCFC), 800 * 20);
    // notation ink in both staff rows
    EXPECT_GT(CountColour(d, QRect(0, 38, 800, 184), 0x000000), 500);
    EXPECT_GT(CountColour(d, QRect(0, 222, 800, 184), 0x000000), 300);
}

TEST(ScoreCtrl, AStoppedControlIgnoresPositions)
{
    // Positions are ignored before Start and again after Stop; 0 is returned in both states.
    Shown shown(scoretest::DemoSong(true));
    CScoreCtrl& c = shown.c;
    EXPECT_EQ(c.UpdatePosition(10, 0), 0);
    c.Start();
    c.Stop();
    EXPECT_EQ(c.UpdatePosition(10, 0), 0);
}

TEST(ScoreCtrl, PlayTimeIsConvertedWithTheLeadOfTheSound)
{
    Shown shown(scoretest::DemoSong(true));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    c.Start();
    // A second argument other than 0 takes the place of the position: it is converted to a time,
    // 2628 ms for 250, and from there to a position. With 0 the first argument is used as it
    // stands.
    c.UpdatePosition(0, 250);
    EXPECT_EQ(c.ScorePage().m_nLastPos, l.Model()->TimeToPosition(2628));
    c.UpdatePosition(0, 0);
    EXPECT_EQ(c.ScorePage().m_nLastPos, 0);
}

TEST(ScoreCtrl, SystemsHoldAtMostSixMeasuresInFourFourAndEightInThreeFour)
{
    // The limit follows the time signature and not the length of the measure: 4/4 and 2/2 are both
    // 192 units long but hold 6 and 8, and 3/4 and 6/8 are both 144 long but hold 8 and 6. With
    // one note a measure, width does not come into it.
    struct Case {
        int num, power, most;
    } cases[] = {{4, 2, 6}, {3, 2, 8}, {2, 2, 8}, {6, 3, 6}};
    for (const Case& k : cases) {
        Shown shown(WholeNotes(k.num, k.power, 30));
        Loaded& l = shown.l;
        CScoreCtrl& c = shown.c;
        ASSERT_TRUE(l.Model());
        c.Start();
        c.UpdatePosition(0, 0);
        const auto row0 = MeasuresOfRow(c.ScorePage(), 0);
        EXPECT_EQ(int(row0.size()), k.most) << k.num << "/" << (1 << k.power);
        EXPECT_EQ(*row0.begin(), 0);
    }
}

TEST(ScoreCtrl, TheCursorMovesThroughTheSegmentsAndNeverStandsTwiceOnOneX)
{
    // Moves on by one unit at a time through two measures, so a step of the cursor cannot be
    // skipped. The order of the x values is checked within measure 0 only, where the cursor can
    // only go right.
    Shown shown(scoretest::DemoSong(true));
    CScoreCtrl& c = shown.c;
    c.Start();
    c.UpdatePosition(0, 0);
    int last = -1, moves = 0;
    for (int pos = 1; pos < 192 * 2; ++pos) {
        const int before = c.ScorePage().m_nLastX;
        c.UpdatePosition(pos, 0);
        const int x = c.ScorePage().m_nLastX;
        // Most of these small steps may leave the cursor where it is; only a change of x counts as
        // a move and is compared with the x before it.
        if (x != before) {
            EXPECT_NE(x, last);
            if (last >= 0 && c.ScorePage().m_pCurrent && c.ScorePage().m_pCurrent->f[0] == 0) {
                EXPECT_GT(x, last) << pos;
            }
            last = x;
            ++moves;
        }
    }
    EXPECT_GT(moves, 50);
    // exactly one cursor column pair stands in row 0 (the XOR of the old one was undone)
    const CScoreDC* d = c.Display();
    // The cursor is drawn by XOR, so drawing it again at the same place brings the old pixels
    // back. Over the background it shows as 0x0303FC, since FC ^ FF is 03 and FC ^ 00 is FC.
    const std::uint32_t cursor = 0xFCFCFCu ^ 0xFFFF00u;
    std::set<int> cols;
    for (int x = 0; x < 800; ++x)
        if ((d->GetPixelRGB(x, 300) & 0xFFFFFF) == cursor)
            cols.insert(x);
    EXPECT_LE(cols.size(), 2u);
}

TEST(ScoreCtrl, LyricsAreWipedInTheHighlightColoursAndNeverBackwards)
{
    Shown shown(scoretest::DemoSong(true));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    c.Start();
    Play(c, l.Model(), 0, 1000);
    const CScoreDC* d = c.Display();
    const QRect band(0, 440, 800, 80);
    // Pixels in the highlight colour measure how far the wiping has come, without knowing where
    // the letters stand.
    const int sung = CountColour(d, band, 0xFCFC54);
    EXPECT_GT(sung, 100);
    // a position before the current syllable changes nothing
    const int lastX = c.LyricPage().m_nLastX;
    // Position 1 lies before the syllable being coloured, so the update returns 0 and leaves the
    // picture alone. Going back takes SeekToTime.
    EXPECT_EQ(c.UpdatePosition(1, 0), 0);
    EXPECT_EQ(c.LyricPage().m_nLastX, lastX);
    EXPECT_EQ(CountColour(d, band, 0xFCFC54), sung);
    Play(c, l.Model(), 1000, 3000);
    EXPECT_GT(CountColour(d, band, 0xFCFC54), sung);
}

TEST(ScoreCtrl, CopiesAreTheWholePicture)
{
    Shown shown(scoretest::DemoSong(true));
    CScoreCtrl& c = shown.c;
    c.Start();
    c.UpdatePosition(0, 0);
    // 800 x 600 pixels of four bytes make 1920000 bytes.
    std::vector<unsigned char> buf(1920000);
    EXPECT_EQ(c.CopyBits(buf.data(), int(buf.size())), 1920000);
    EXPECT_EQ(std::memcmp(buf.data(), c.Display()->m_pBits, buf.size()), 0);
    EXPECT_EQ(c.CopyBits(buf.data(), 100), 0);  // too small a buffer is not overrun
    std::vector<unsigned char> tex(3200 * 600, 0);
    // A pitch of 3200 is exactly one row of 800 pixels, so the texture has no padding and can be
    // compared with the plain copy. The pitch of 3000 below cannot hold a row and is refused.
    EXPECT_EQ(c.CopyToTexture(tex.data(), 3200), 1);
    EXPECT_EQ(tex, buf);
    EXPECT_EQ(c.CopyToTexture(tex.data(), 3000), 0);
}

TEST(ScoreCtrl, SeekingRestartsTheRowsAndTheLyricBand)
{
    Shown shown(scoretest::DemoSong(true));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    c.Start();
    Play(c, l.Model(), 0, 500);
    // SeekToTime takes seconds, while TimeToPosition takes milliseconds, hence 4 here and 4000 in
    // the next update.
    c.SeekToTime(4);  // measure 2 starts at 4 s
    EXPECT_EQ(c.ScorePage().m_nNextItem, 2);
    EXPECT_EQ(c.ScorePage().m_nNextTrigger, 0);
    // The seek only sets where to go on: next item 2, trigger 0. The update after it draws the
    // rows, and the first then starts with measure 2.
    c.UpdatePosition(l.Model()->TimeToPosition(4000), 0);
    EXPECT_EQ(*MeasuresOfRow(c.ScorePage(), 0).begin(), 2);
    // past the last line's start the band stays empty
    c.SeekToTime(22);
    // -1 means that no further line is waiting to be drawn. The band of 2 x 80 rows is back to
    // plain background.
    EXPECT_EQ(c.LyricPage().m_nNextTrigger, -1);
    EXPECT_EQ(CountColour(c.Display(), QRect(0, 440, 800, 160), 0xFCFCFC), 800 * 160);
    // into the last measure: the staff rows stay as they are
    const QImage before = c.Display()->CopyImage();
    c.SeekToTime(1000);
    EXPECT_EQ(c.Display()->CopyImage().copy(0, 0, 800, 430), before.copy(0, 0, 800, 430));
}

TEST(ScoreCtrl, TheRenderThreadAndTheInterfaceThreadShareTheControl)
{
    Shown shown(scoretest::DemoSong(true));
    Loaded& l = shown.l;
    CScoreCtrl& c = shown.c;
    c.Start();
    std::atomic<bool> done{false};
    // This thread moves the control on and copies frames, while the other one copies textures and
    // seeks. Each has its own buffer, so the control and its model are what they share.
    std::thread render([&] {
        std::vector<unsigned char> frame(1920000);
        for (int ms = 0; ms < 20000; ms += 20)
            if (c.UpdatePosition(l.Model()->TimeToPosition(ms), 0))
                c.CopyBits(frame.data(), int(frame.size()));
        // Set after the last use of the control in this thread; the loop below runs until it sees
        // it.
        done = true;
    });
    std::vector<unsigned char> tex(3200 * 600);
    int seeks = 0;
    while (!done) {
        EXPECT_EQ(c.CopyToTexture(tex.data(), 3200), 1);
        // Every fiftieth copy also seeks, to second 1, 2 and so on up to 19 and then 0, while the
        // other thread goes on with its own positions. The pages can thus be reset between two
        // updates.
        if (++seeks % 50 == 0)
            c.SeekToTime(seeks / 50 % 20);
    }
    // The thread uses local variables by reference, so it has to end before they go out of scope.
    render.join();
    EXPECT_EQ(c.RunState(), 1);
}

TEST(ScoreCtrl, AnOwnedModelIsFreedWithTheControl)
{
    Loaded l = LoadSong(scoretest::DemoSong(true));
    ASSERT_TRUE(l.Model());
    // take the model over as the main window does for a notation-only companion file
    CMelodyScore* model = l.song->m_pScore;
    // From here the control is the only owner. If the song kept its flag, the model would be freed
    // twice.
    l.song->m_bOwnsScore = 0;
    {
        CScoreCtrl c;
        c.SetModel(model, true);
        c.Initialize(true);
        c.Start();
        c.UpdatePosition(0, 0);
    }
    // The control has freed the model at the end of the block, so the song's pointer is cleared
    // before the song itself is destroyed. The test passes by getting to its end.
    l.song->m_pScore = nullptr;
    l.song.reset();
    SUCCEED();
}

namespace {

// A lyrics-only model built by hand: one syllable list per line, each line at its measure.
std::unique_ptr<CMelodyScore> LyricModel(const std::vector<std::pair<int, std::vector<const char*>>>& lines,
                                         int measures)
{
    auto s = std::make_unique<CMelodyScore>(48);
    s->AddKeySignature(0, 0, 0);
    s->AddTimeSignature(0, 48, 4, 2);
    s->AddTempo(0, 12000);
    s->ComputeTempoTimes(192 * measures);
    s->SelectLyricTrack(0);
    for (const auto& line : lines) {
        int pos = 0;
        for (const char* t : line.second) {
            // Syllables stand one quarter apart, and pos runs on over bar lines: the fifth
            // syllable of a line has pos 192 and goes to the next measure at offset 0.
            s->AddSyllable(line.first + pos / 192, pos % 192, 1, t);
            pos += 48;
        }
        // Marks the syllable added last, so a line needs at least one syllable or the mark would
        // land on the line before.
        s->m_lyricTracks[0].Last()->byKind |= USTEXT_LINE_END;
    }
    tagScoreSongInfo info;
    info.nEndTick = 192 * measures;
    info.nStartMeasureTicks = 192;
    info.strTitle = QStringLiteral("Hand Made");
    s->Build(info);
    return s;
}

}  // namespace

TEST(ScoreLyrics, OneLineWiderThanThePictureNarrowsEveryLine)
{
    // Both models begin with the same short line and differ in the second. The small font is one
    // setting for the whole page, so the long line changes the short one too. The models are
    // declared before their controls and so outlive them.
    auto narrow = LyricModel({{1, {"short ", "line"}}, {3, {"another ", "one"}}}, 8);
    CScoreCtrl a;
    a.SetModel(narrow.get(), false);
    a.Initialize(true);
    EXPECT_EQ(a.LyricPage().m_nSmallFont, 0);
    auto wide =
        LyricModel({{1, {"short ", "line"}}, {3, {"this line of words ", "is far too long ", "for the screen"}}}, 8);
    CScoreCtrl b;
    b.SetModel(wide.get(), false);
    b.Initialize(true);
    EXPECT_EQ(b.LyricPage().m_nSmallFont, 1);
}

TEST(ScoreLyrics, LongGapsShowTheInstrumentalCardAndTheLinesGoOnInOrder)
{
    // three groups of four lines (a band full), each group followed by ten empty measures
    std::vector<std::pair<int, std::vector<const char*>>> lines;
    // The groups start at measures 4, 18 and 32, each with lines in four measures in a row. That
    // leaves measures 8 to 17 and 22 to 31 without lyrics.
    for (int g = 0; g < 3; ++g)
        for (int l = 0; l < 4; ++l)
            lines.push_back({4 + g * 14 + l, {"la ", "la"}});
    auto model = LyricModel(lines, 50);
    CScoreCtrl c;
    c.SetModel(model.get(), false);
    c.Initialize(true);
    c.Start();
    std::vector<int> drawn;  // index of each line as it is drawn
    int cards = 0, lastShown = 0;
    for (int pos = 0; pos < 192 * 50; pos += 6) {
        // The base line plus the lines drawn since is the index of the next line to draw.
        // Comparing it before and after an update shows which lines that update drew, and a line
        // left out or drawn twice would show up in the final list.
        const int before = c.LyricPage().m_nBaseLine + c.LyricPage().m_nLinesDrawn;
        c.UpdatePosition(pos, 0);
        const int after = c.LyricPage().m_nBaseLine + c.LyricPage().m_nLinesDrawn;
        for (int i = before; i < after; ++i)
            drawn.push_back(i);
        const int shown = c.LyricPage().m_nInstrumentalShown;
        // Counts only the change from hidden to shown, so a card that stays up over many updates
        // counts once.
        if (shown && !lastShown) {
            ++cards;
            // the card's outline colour is in the band
            EXPECT_GT(CountColour(c.Display(), QRect(0, 100, 800, 400), 0x0000A8), 50);
        }
        lastShown = shown;
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(cards, 2);  // none after the last line
}

TEST(ScoreLyrics, ASyllableHeldForBarsIsColouredWithinTwoBeats)
{
    auto model = LyricModel({{1, {"hold ", "next"}}}, 6);
    // move "next" two measures on: "hold" lasts 2 1/4 measures
    model->m_lyricTracks[0].Last()->nMeasure = 3;
    CScoreCtrl c;
    c.SetModel(model.get(), false);
    c.Initialize(true);
    c.Start();
    // The first loop ends two beats after "hold" begins. The second stops short of start + 300,
    // well before "next" at start + 432, so a change of x there could only come from "hold".
    const int start = c.MeasureStartPos(1);
    for (int pos = 0; pos <= start + 96; pos += 4)
        c.UpdatePosition(pos, 0);
    const int full = c.LyricPage().m_nLastX;
    for (int pos = start + 96; pos < start + 300; pos += 4)
        c.UpdatePosition(pos, 0);
    EXPECT_EQ(c.LyricPage().m_nLastX, full);  // nothing more to colour after two beats
}

TEST(ScoreSystems, AMeasureTooWideForTheLineIsSqueezedIntoItAlone)
{
    auto s = std::make_unique<CMelodyScore>(48);
    s->AddKeySignature(0, 0, 0);
    s->AddTimeSignature(0, 48, 4, 2);
    s->AddTempo(0, 12000);
    s->ComputeTempoTimes(192 * 3);
    s->SelectNoteTrack(0);
    s->SelectLyricTrack(0);
    // 32 notes of 6 units fill the 192 of measure 0, and each has a word of its own, which makes
    // the measure wider than the line. Measure 1 has a single whole note and would take little
    // room.
    for (int i = 0; i < 32; ++i) {
        s->AddNote(i * 6, 0x90, 60 + i % 12, 100, 6);
        s->AddSyllable(0, i * 6, 1, "word");
    }
    s->AddNote(192, 0x90, 60, 100, 192);
    tagScoreSongInfo info;
    info.nEndTick = 192 * 3;
    info.nStartMeasureTicks = 192;
    s->Build(info);
    CScoreCtrl c;
    c.SetModel(s.get(), false);
    c.Initialize(true);
    c.Start();
    c.UpdatePosition(0, 0);
    EXPECT_EQ(MeasuresOfRow(c.ScorePage(), 0), (std::set<int>{0}));
    // Finds the right edge of row 0 from the cursor records: fields 7 and 5 add up to the x of a
    // segment and field 6 is its width. The edge has to lie within the 800 pixels but past 600, so
    // the measure is squeezed to the line and not much further.
    int right = 0;
    for (int i = 0; i < c.ScorePage().m_nWrite; ++i) {
        const ProgressRecord& r = c.ScorePage().m_ring[i];
        if (r.f[4] == 0)
            right = std::max(right, r.f[7] + r.f[5] + r.f[6]);
    }
    EXPECT_GT(right, 600);
    EXPECT_LE(right, 800);
    EXPECT_EQ(*MeasuresOfRow(c.ScorePage(), 1).begin(), 1);
}

TEST(ScoreRobustness, RandomMelodiesBuildCoverEveryMeasureAndPlayThrough)
{
    // The seed is fixed, so a failure comes back on the next run with the same song number. The
    // low bits of such a generator repeat after a few steps, which is why the result is taken from
    // the bits above them. rnd(n) gives 0 to n - 1.
    std::uint32_t seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    const int meters[][2] = {{4, 2}, {3, 2}, {6, 3}, {2, 1}, {5, 2}, {12, 3}, {2, 2}, {7, 3}};
    for (int song = 0; song < 24; ++song) {
        // 24 songs go through the eight meters three times. The number of tracks follows the same
        // counter, so meters at odd places in the list get two tracks.
        const auto& m = meters[song % 8];
        auto s = std::make_unique<CMelodyScore>(480);
        s->AddKeySignature(0, rnd(15) - 7, 0);
        s->AddTimeSignature(0, 48, m[0], m[1]);
        s->AddTempo(0, 6000 + rnd(12000));
        const int end = 1920 * 12;
        s->ComputeTempoTimes(end);
        for (int track = 0; track < 1 + song % 2; ++track) {
            s->SelectNoteTrack(track);
            // the song feeds note-ons in time order; chords come a few ticks apart
            for (int tick = rnd(200); tick < end - 100; tick += 1 + rnd(700)) {
                // About one start in five is a chord of up to eight notes, more than the six heads
                // an entry holds. The notes of a chord may be spread by up to 39 ticks a step,
                // which is just under 4 units.
                const int chord = 1 + (rnd(5) == 0 ? rnd(8) : 0);
                for (int c = 0, t = tick; c < chord; ++c, t += rnd(3) == 0 ? rnd(40) : 0)
                    s->AddNote(t, 0x90, 40 + rnd(50), 100, 1 + rnd(1500));
            }
        }
        s->SelectLyricTrack(0);
        // The syllables come in no order, and offsets up to 189 can lie beyond the end of a
        // shorter measure such as 3/4 with 144.
        for (int k = 0; k < 60; ++k)
            s->AddSyllable(rnd(12), rnd(190), 1, rnd(6) == 0 ? QByteArray("end\r") : QByteArray(" syl"));
        s->SplitLyricLinesMid(0);
        s->AddLyricText(rnd(1000), USTEXT_CHORD, "Am7/G");
        tagScoreSongInfo info;
        info.nEndTick = end;
        // PositionToTime takes units and not ticks; at 480 ticks a quarter ten ticks make one
        // unit.
        info.nEndTime = s->PositionToTime(end / 10);
        info.nStartMeasureTicks = 1920 * m[0] / (1 << m[1]);
        s->Build(info);
        // every staff of every measure is covered to its end, with no empty entry
        for (int j = 0; j < s->m_nMeasureCount; ++j) {
            const tagBeatMeasure* h = s->BeatMeasure(j);
            ASSERT_NE(h, nullptr);
            // Entries of all staves of a measure follow each other, so first moves on by the
            // entries of a staff before the next one is read.
            int first = h->nFirstEntry;
            for (int k = 0; k < h->byStaves; ++k) {
                int sum = 0, notes = 0;
                for (int i = 0; i < h->byEntries[k]; ++i) {
                    const tagBeatEntry* e = s->BeatEntryArray()[size_t(first + i)];
                    if (!e->IsNoteOrRest())
                        continue;
                    ASSERT_GT(e->nLength, 0) << "song " << song << " measure " << j;
                    sum += e->nLength;
                    ++notes;
                }
                // (a rest of under 3 units at a measure's start is dropped, nothing else is lost)
                if (notes && (sum > h->wMeasureLength || sum < h->wMeasureLength - 2)) {
                    // The failure is recorded without leaving the test, so that the metric entries
                    // and the beat entries of the measure can be printed after it and compared.
                    ADD_FAILURE() << "song " << song << " measure " << j << " staff " << k << " sum " << sum;
                    for (const tagMetricEntry& me : s->m_metric[k].entries)
                        if (me.wMeasure == j)
                            std::printf("  metric pos %d len %d status %x flags %x\n", me.nPos, me.nLength, me.wStatus,
                                        me.wFlags);
                    for (int i = 0; i < h->byEntries[k]; ++i) {
                        const tagBeatEntry* e = s->BeatEntryArray()[size_t(first + i)];
                        if (e->IsNoteOrRest())
                            std::printf("  beat pos %d len %d\n", e->nPos, e->nLength);
                    }
                }
                first += h->byEntries[k];
            }
        }
        CScoreCtrl c;
        c.SetModel(s.get(), false);
        c.Initialize(true);
        c.Start();
        // The first pass plays the song in steps of 5 units. After the seek to 3 s the second one
        // uses steps of 7, so it meets other positions than the first. There are no checks here;
        // the control has to get through.
        for (int pos = 0; pos < s->m_nSongLength; pos += 5)
            c.UpdatePosition(pos, 0);
        c.SeekToTime(3);
        for (int pos = s->TimeToPosition(3000); pos < s->m_nSongLength; pos += 7)
            c.UpdatePosition(pos, 0);
    }
}

namespace {

// A one-staff model of quarters (pos, key) in 4/4.
std::unique_ptr<CMelodyScore> Quarters(const std::vector<std::pair<int, int>>& notes)
{
    auto s = std::make_unique<CMelodyScore>(48);
    s->AddKeySignature(0, 0, 0);
    s->AddTimeSignature(0, 48, 4, 2);
    s->AddTempo(0, 12000);
    s->ComputeTempoTimes(192 * 2);
    s->SelectNoteTrack(0);
    for (const auto& n : notes)
        s->AddNote(n.first, 0x90, n.second, 100, 48);
    // The end tick is fixed at two measures, however many notes were given.
    tagScoreSongInfo info;
    info.nEndTick = 192 * 2;
    info.nStartMeasureTicks = 192;
    s->Build(info);
    return s;
}

// The x of the note at a position of measure 0, from the cursor's records.
int NoteX(const CScoreCtrl& c, int pos)
{
    // Field 0 of a record is the measure, field 1 the position in it, and fields 7 and 5 add up to
    // the x. Records exist only once a system has been drawn, so an update has to come first; -1
    // means that none was found.
    for (int i = 0; i < c.ScorePage().m_nWrite; ++i) {
        const ProgressRecord& r = c.ScorePage().m_ring[i];
        if (r.f[0] == 0 && r.f[1] == pos)
            return r.f[7] + r.f[5];
    }
    return -1;
}

bool Black(const CScoreDC* d, int x, int y)
{
    return (d->GetPixelRGB(x, y) & 0xFFFFFF) == 0;
}

}  // namespace

TEST(ScoreNotation, StemsPointDownFromTheMiddleLineAndUpBelowIt)
{
    auto s = Quarters({{0, 69}, {48, 71}});  // A4 (step 5), B4 (step 6, the middle line)
    CScoreCtrl c;
    c.SetModel(s.get(), false);
    c.Initialize(true);
    c.Start();
    c.UpdatePosition(0, 0);
    const CScoreDC* d = c.Display();
    // The staff's origin in row 0 is 16 pixels below the top of the row at 38. A step is half of
    // the 7 pixels between two lines, so step 5 is 17.5 pixels up and is rounded to 18, while step
    // 6 is exactly 21.
    const int top = 54;
    const int xa = NoteX(c, 0), xb = NoteX(c, 48);
    ASSERT_GT(xa, 0);
    ASSERT_GT(xb, xa);
    // A4: y(5) = top + 7 - 18; the stem stands at x + 8 above the head
    const int ya = top + 7 - 18;
    for (int y = ya + 40 - 24 + 1; y < ya + 40 - 2; ++y)
        EXPECT_TRUE(Black(d, xa + 8, y)) << y;
    // ya is 43, so this looks at row 98, just under the lowest staff line at 95. Only a stem going
    // down could make it black.
    EXPECT_FALSE(Black(d, xa, ya + 55));
    // B4: y(6) = top + 7 - 21; the stem hangs at x below the head
    const int yb = top + 7 - 21;
    for (int y = yb + 46; y < yb + 43 + 22; ++y)
        EXPECT_TRUE(Black(d, xb, y)) << y;
    // yb is 40, and row 60 is above the top staff line at 67, so only a stem going up could be
    // seen there.
    EXPECT_FALSE(Black(d, xb + 8, yb + 20));
}

TEST(ScoreNotation, LedgerLinesForMiddleCAndHighA)
{
    auto s = Quarters({{0, 60}, {48, 81}});
    CScoreCtrl c;
    c.SetModel(s.get(), false);
    c.Initialize(true);
    c.Start();
    c.UpdatePosition(0, 0);
    const CScoreDC* d = c.Display();
    const int top = 54;
    // The centre of a head is 41 pixels below its y. Middle C lands on row 54 + 7 + 41 = 102, one
    // line distance below the lowest staff line at 95, and the high A on row 60, the same distance
    // above the top line at 67.
    const int xc = NoteX(c, 0), xa = NoteX(c, 48);
    ASSERT_GT(xc, 0);
    // a ledger line reaches two pixels left of the head at the head's centre row
    EXPECT_TRUE(Black(d, xc - 2, top + 7 + 41));       // step 0: y(0) = top + 7
    EXPECT_FALSE(Black(d, xc - 2, top + 14 + 41));     // and none at step -2's row: one ledger line only
    EXPECT_TRUE(Black(d, xa - 2, top + 7 - 42 + 41));  // step 12
}

TEST(ScoreNotation, TheSystemStartsWithItsMeasureNumberInThreeDigits)
{
    auto s = Quarters({{0, 67}});
    CScoreCtrl c;
    c.SetModel(s.get(), false);
    c.Initialize(true);
    c.Start();
    c.UpdatePosition(0, 0);
    const CScoreDC* d = c.Display();
    // three small digits left to right above the staff
    int columns[3] = {};
    // Each digit has a cell 6 pixels wide, and x from 12 to 29 falls into cells 0 to 2. Rows 38 to
    // 53 lie between the top of the system and the staff's origin at 54.
    for (int x = 12; x < 12 + 18; ++x)
        for (int y = 38; y < 54; ++y)
            if (Black(d, x, y))
                ++columns[(x - 12) / 6];
    EXPECT_GT(columns[0], 3);
    EXPECT_GT(columns[1], 3);
    EXPECT_GT(columns[2], 2);
    // the staff's five lines run on to the right end of the system
    for (int line = 0; line < 5; ++line)
        EXPECT_TRUE(Black(d, 700, 54 + 13 + 7 * line)) << line;
}

TEST(ScoreNotation, OverlappingSyllablesTakeTheNextTextRow)
{
    // n notes with a syllable each in one measure; 32 of them squeeze the measure into the line
    auto make = [](int n) {
        auto s = std::make_unique<CMelodyScore>(48);
        s->AddKeySignature(0, 0, 0);
        s->AddTimeSignature(0, 48, 4, 2);
        s->AddTempo(0, 12000);
        s->ComputeTempoTimes(192 * 2);
        s->SelectNoteTrack(0);
        s->SelectLyricTrack(0);
        for (int i = 0; i < n; ++i) {
            // Multiplying before dividing keeps the starts even: 32 notes are 6 units apart and 4
            // notes are 48 apart. The syllable gets the same position as its note.
            s->AddNote(i * 192 / n, 0x90, 67, 100, 192 / n);
            s->AddSyllable(0, i * 192 / n, 1, "wordy");
        }
        tagScoreSongInfo info;
        info.nEndTick = 192 * 2;
        info.nStartMeasureTicks = 192;
        s->Build(info);
        return s;
    };
    // Draws the first systems with a new control and counts text-coloured pixels in rows 128 to
    // 135, so any ink found there means that a syllable was moved down a row.
    auto secondRowInk = [](CMelodyScore* s) {
        CScoreCtrl c;
        c.SetModel(s, false);
        c.Initialize(true);
        c.Start();
        c.UpdatePosition(0, 0);
        // the middle of the second text row, below anything of the first
        return CountColour(c.Display(), QRect(0, 54 + 55 + 12 + 7, 800, 8), 0xA800A8);
    };
    // With 32 syllables in an 800 pixel line there are at most 25 pixels for each, so neighbours
    // overlap and some go to the second row. Four syllables have room, and the second row must
    // then stay completely empty.
    auto squeezed = make(32);
    auto roomy = make(4);
    EXPECT_GT(secondRowInk(squeezed.get()), 20);
    EXPECT_EQ(secondRowInk(roomy.get()), 0);
}
