// Song information: kinds, code pages, titles and authors, track roles.
#include <gtest/gtest.h>

#include <limits>

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/MidiSongInfo.h"

using namespace miditest;

namespace {

// The conductor goes in first, so the first given name is track 1 of the file, not track 0. One
// held note per track makes the song last until nEndTick: at 480 ticks and 500000 microseconds per
// quarter, the default 1920 ticks are 4 quarters, or 2 seconds.
QByteArray NamedTracks(std::initializer_list<const char*> names, int nEndTick = 1920)
{
    std::vector<SmfTrack> tracks;
    SmfTrack conductor;
    conductor.Text(0, 3, "Plain Title").Tempo(0, 500000).End(0);
    tracks.push_back(conductor);
    for (const char* n : names) {
        SmfTrack t;
        t.Meta(0, 3, QByteArray(n)).NoteOn(0, 0, 60, 100).NoteOff(nEndTick, 0, 60).End(nEndTick);
        tracks.push_back(t);
    }
    return Smf(1, 480, tracks);
}

}  // namespace

TEST(MidiSongInfo, KindAndCodePageFromTrackNames)
{
    // The rows cover a known language suffix, an unknown or absent one (1252), mixed case, leading
    // spaces, and a name that marks no kind and so leaves the code page 0.
    const struct {
        const char* name;
        int kind;
        int codePage;
    } cases[] = {
        {"INFO-KOR(01|Song title|Singer)", SONGKIND_INFO, 949},
        {"INFO-JA(01|x|y)", SONGKIND_INFO, 932},
        {"INFO-XX(01|x|y)", SONGKIND_INFO, 1252},
        {"INFO(01|x|y)", SONGKIND_INFO, 1252},
        {"set UP 1", SONGKIND_SETUP, 932},
        {"  Words", SONGKIND_WORDS, 1252},
        {"Piano", SONGKIND_NONE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name under test follows "Piano", so detection has to look past a track that says
        // nothing. Each case overwrites the same file.
        const QString path = FixturePath("kind.mid", NamedTracks({"Piano", c.name}));
        CMidiSongInfo info;
        ASSERT_EQ(info.Load(path), 1);
        EXPECT_EQ(info.m_nKind, c.kind);
        EXPECT_EQ(info.m_nCodePage, c.codePage);
    }
}

TEST(MidiSongInfo, InfoNameGivesTitleAuthorAndLength)
{
    // 4800 ticks are 10 quarters of 500 ms each, which gives the 5000 ms expected below.
    const QString path = FixturePath("info.mid", NamedTracks({"INFO-KOR(01|Song title|Singer)"}, 4800));
    CMidiSongInfo info;
    ASSERT_EQ(info.Load(path), 1);
    EXPECT_EQ(info.GetTitle(), QStringLiteral("Song title"));
    EXPECT_EQ(info.GetAuthor(), QStringLiteral("Singer"));
    EXPECT_EQ(info.m_nLengthMs, 5000);
    EXPECT_EQ(info.m_nLengthSeconds, 5);
    // Index 0 is the conductor; the named track with the note is index 1.
    ASSERT_EQ(info.m_tracks.size(), 2u);
    EXPECT_EQ(info.m_tracks[1].info.byChannel, 0);
    EXPECT_EQ(info.m_tracks[1].nEndTick, 4800);
}

TEST(MidiSongInfo, KoreanTitleDecodesInItsCodePage)
{
    // "가" in code page 949 is B0 A1.
    const QByteArray name = QByteArray("INFO-KOR(01|") + QByteArray("\xB0\xA1") + "|B)";
    // DetectKind works from a bare list of names, so no file has to be loaded here.
    CMidiSongInfo info;
    info.DetectKind({name});
    EXPECT_EQ(info.GetTitle(), QString(QChar(0xAC00)));
}

TEST(MidiSongInfo, Vc1CodePageAndAuthor)
{
    CMidiSongInfo info;
    // The fields are filled by hand before DetectKind, because the code page of this kind depends
    // on the author text.
    info.m_szAuthor = "SONG:Composer";
    info.m_szTitle = "Title";
    EXPECT_EQ(info.DetectKind({"Piano", "VC-1 data"}), SONGKIND_VC1);
    EXPECT_EQ(info.m_nCodePage, 949);  // ':' is the fifth byte of the author text
    EXPECT_EQ(info.GetAuthor(), QStringLiteral("Composer"));
    // Without an author there is no ':' to find, and the code page falls back to 1252.
    CMidiSongInfo other;
    other.m_szTitle = "Plain";
    other.DetectKind({"vc-1"});
    EXPECT_EQ(other.m_nCodePage, 1252);
}

TEST(MidiSongInfo, KarFileNameGivesTitleAndAuthor)
{
    // The conductor is named "Plain Title", yet the title and author expected here come from the
    // file name. The part before '-' is the title and keeps its underscore; in the author the
    // underscore becomes a space.
    const QString path = FixturePath("My_Song-The_Band.kar", NamedTracks({"Piano"}));
    CMidiSongInfo info;
    ASSERT_EQ(info.Load(path), 1);
    EXPECT_EQ(info.m_nFormat, 2);
    EXPECT_EQ(info.m_strTitle, QStringLiteral("My_Song"));
    EXPECT_EQ(info.m_strAuthor, QStringLiteral("The Band"));
}

TEST(MidiSongInfo, KarWordsTrackArrowTitle)
{
    SmfTrack words;
    // Here the artist stands before the dash and the title after it, the reverse of the order in a
    // ".kar" file name.
    words.Text(0, 3, "Soft Karaoke").Text(0, 1, "@T>>> The Artist - The Song <<<").End(10);
    CMidiSongInfo info;
    const QByteArray bytes = Smf(1, 480, {SmfTrack().End(0), words});
    // This overload reads the bytes given; the name serves for its extension, and no "x.kar" is
    // written to disk.
    ASSERT_EQ(info.Load(QStringLiteral("x.kar"), reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()), 1);
    EXPECT_EQ(info.m_szAuthor, QByteArray("The Artist"));
    EXPECT_EQ(info.m_szTitle, QByteArray("The Song"));
}

// Meta events the reader does not use (program name, device name, sequencer data) are passed over.
TEST(MidiSongInfo, UnknownMetaEventsAreSkipped)
{
    SmfTrack t;
    // The unused events sit between the track name and the note, so a wrong skip length would put
    // the reader out of step before it reaches the note.
    t.Meta(0, 3, "INFO(01|Skip Title|Skip Author)")
        .Meta(0, 0x08, "Grand Piano")
        .Meta(0, 0x09, "Port A")
        .Meta(0, 0x7F, QByteArray::fromHex("00002001"))
        .Meta(0, 0x60, "???")
        .NoteOn(0, 0, 60, 1)
        .NoteOff(480, 0, 60)
        .End(480);
    const QByteArray bytes = Smf(1, 480, {SmfTrack().End(0), t});
    CMidiSongInfo info;
    ASSERT_EQ(info.Load(QStringLiteral("meta.mid"), reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()), 1);
    EXPECT_EQ(info.GetTitle(), QStringLiteral("Skip Title"));
}

TEST(MidiSongInfo, WrkInfoWithLowTempoDoesNotDivideByZero)
{
    Wrk w;
    // Tempos are in hundredths of a BPM, so 50 is half a beat per minute, which is 0 in whole BPM.
    // With 120 BPM instead, 960 ticks are 2 quarters of 500 ms, the 1000 ms expected below.
    w.Timebase(480).Tempos({{0, 50}}).Variable("Title", "Slow").TrackNew(0, "Words", -1, -1, -1, -1, 0, 0).EndTick(960);
    const QByteArray bytes = w.Bytes();
    CMidiSongInfo info;
    ASSERT_EQ(info.Load(QStringLiteral("slow.wrk"), reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()), 1);
    EXPECT_EQ(info.m_nLengthMs, 1000);  // 120 BPM in place of the unusable tempo
    EXPECT_EQ(info.m_nKind, SONGKIND_WORDS);
    EXPECT_EQ(info.GetTitle(), QStringLiteral("Slow"));
}

// Ticks of a file are 32-bit fields: one with the top bit set (INT_MIN and the like when read as a
// signed number) is no tick a song reaches, and the length stays what the good tempos give.
TEST(MidiSongInfo, WrkTicksOutOfRangeDoNotOverflow)
{
    const struct {
        const char* pszWhat;
        std::initializer_list<std::pair<int, int>> tempos;
        int nEndTick;
        // -1 means no exact length is expected; the length must still not be negative.
        int nLengthMs;
        // How many tempos must be left after loading. The first three rows write two entries and
        // expect one.
        size_t nTempos;
    } cases[] = {
        {"INT_MIN tempo tick", {{std::numeric_limits<int>::min(), 12000}, {0, 12000}}, 960, 1000, 1},
        {"INT_MAX tempo tick", {{0, 12000}, {std::numeric_limits<int>::max(), 6000}}, 960, 1000, 1},
        {"-1 tempo tick", {{-1, 12000}, {480, 6000}}, 960, 1000, 1},
        {"INT_MIN end tick", {{0, 12000}}, std::numeric_limits<int>::min(), -1, 1},
    };
    for (const auto& c : cases) {
        Wrk w;
        w.Timebase(480)
            .Tempos(c.tempos)
            .Variable("Title", "Ticks")
            .TrackNew(0, "Words", -1, -1, -1, -1, 0, 0)
            .EndTick(c.nEndTick);
        const QByteArray bytes = w.Bytes();
        CMidiSongInfo info;
        ASSERT_EQ(info.Load(QStringLiteral("ticks.wrk"), reinterpret_cast<const BYTE*>(bytes.constData()),
                            bytes.size()),
                  1)
            << c.pszWhat;
        EXPECT_EQ(info.m_tempos.size(), c.nTempos) << c.pszWhat;
        EXPECT_GE(info.m_nLengthMs, 0) << c.pszWhat;
        if (c.nLengthMs >= 0) {
            EXPECT_EQ(info.m_nLengthMs, c.nLengthMs) << c.pszWhat;
        }
        // Taking INT_MIN from 0 does not fit in an int, so a span worked out from such a tick
        // could come out negative. Both fields are checked for that reason.
        for (const tagTempoInfo& t : info.m_tempos) {
            EXPECT_GE(t.nTick, 0) << c.pszWhat;
            EXPECT_GE(t.nLengthTicks, 0) << c.pszWhat;
        }
    }
}

TEST(MidiSongInfo, BadInputGivesZero)
{
    // One object goes through all four failing loads, so the last check also shows that none of
    // them left a title behind.
    CMidiSongInfo info;
    EXPECT_EQ(info.Load(QStringLiteral("/nonexistent/a.mid")), 0);
    // Sixteen bytes are more than the 14 of an SMF header, so the refusal cannot rest on a short
    // file alone.
    const QByteArray junk("junkjunkjunkjunk");
    EXPECT_EQ(info.Load(QStringLiteral("a.mid"), reinterpret_cast<const BYTE*>(junk.constData()), junk.size()), 0);
    EXPECT_EQ(info.Load(QStringLiteral("a.mp3"), reinterpret_cast<const BYTE*>(junk.constData()), junk.size()), 0);
    SmfTrack bad;
    bad.Raw(0, {0x40, 0x40});  // a data byte with no status
    // The header and chunk are well formed here; only the event inside the track is bad, so the
    // failure has to come from reading the track.
    const QByteArray b = Smf(1, 480, {bad});
    EXPECT_EQ(info.Load(QStringLiteral("b.mid"), reinterpret_cast<const BYTE*>(b.constData()), b.size()), 0);
    EXPECT_TRUE(info.m_szTitle.isEmpty());
}

TEST(MidiSongInfo, TrackRolesByKind)
{
    struct Case {
        int kind;
        const char* name;
        int role;
        bool playable;
    };
    // The same name can mean different things by kind: "Trk1" is the melody in an INFO song but
    // has no role in a SETUP one. In a WORDS song "Words" and "Soft Karaoke" must not play, though
    // only the first has a role.
    const Case cases[] = {
        {SONGKIND_INFO, "Melody", TRACK_MELODY, true},
        {SONGKIND_INFO, "SCORE", TRACK_SCORE0, true},
        {SONGKIND_INFO, "Score 2", TRACK_SCORE1, true},
        {SONGKIND_INFO, "Lyric", TRACK_LYRIC0, true},
        {SONGKIND_INFO, "Lyric2", TRACK_LYRIC1, true},
        {SONGKIND_INFO, "LyricH", TRACK_LYRIC2, true},
        {SONGKIND_INFO, "Chord", TRACK_CHORD, true},
        {SONGKIND_INFO, "Expression", TRACK_EXPRESSION, true},
        {SONGKIND_INFO, "Trk1", TRACK_MELODY, true},
        {SONGKIND_SETUP, "M-SF", TRACK_SCORE0, true},
        {SONGKIND_SETUP, "O-SF", TRACK_SCORE1, true},
        {SONGKIND_SETUP, "Total2", TRACK_LYRIC1, true},
        {SONGKIND_SETUP, "Trk1", 0, true},
        {SONGKIND_WORDS, "Vocals", TRACK_MELODY, true},
        {SONGKIND_WORDS, "Words", TRACK_LYRIC0, false},
        {SONGKIND_WORDS, "Soft Karaoke", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSrcMidiFile file;
        auto t = std::make_unique<CAudioTrack>();
        t->m_info.SetName(c.name);
        t->m_info.byChannel = 0;
        // The track starts out playable, so a false result below is the work of ClassifyTracks.
        t->m_info.byNotPlayable = 0;
        // The file owns the track from here on and t is null, so the checks go through
        // file.m_tracks. With a single track there is no INFO track before it to silence it.
        file.m_tracks.push_back(std::move(t));
        CMidiSongInfo::ClassifyTracks(file, c.kind);
        EXPECT_EQ(file.m_tracks[0]->m_nRoleFlags, c.role);
        EXPECT_EQ(file.m_tracks[0]->m_info.IsPlayable(), c.playable);
    }
}

TEST(MidiSongInfo, TracksAfterTheInfoTrackDoNotPlayButFeedTheScore)
{
    CSrcMidiFile file;
    // "INFO(...)" is at index 1: "Piano" before it plays, while the INFO track itself and the two
    // after it do not.
    for (const char* n : {"Piano", "INFO(01|T|A)", "Lyric", "Bass"}) {
        auto t = std::make_unique<CAudioTrack>();
        t->m_info.SetName(n);
        t->m_info.byChannel = 0;
        t->m_info.byNotPlayable = 0;
        file.m_tracks.push_back(std::move(t));
    }
    CMidiSongInfo::ClassifyTracks(file, SONGKIND_INFO);
    EXPECT_TRUE(file.m_tracks[0]->m_info.IsPlayable());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(file.m_tracks[i]->m_info.IsPlayable()) << i;
    // "Lyric" keeps its role although it is silent; role and playability are separate results.
    EXPECT_EQ(file.m_tracks[2]->m_nRoleFlags, TRACK_LYRIC0);
}
