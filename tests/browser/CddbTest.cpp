// Audio CDs in the browser: the disc id, the CDDB answers and the listing against a local server.
#include <gtest/gtest.h>

#include <QByteArray>

#include "browser/list/CDDB.h"
#include "browser/list/DirListing.h"
#include "disc/scsi/DiscAudio.h"
#include "common/LocalCddbServer.h"
#include "lists/ItemInfo.h"

namespace {

std::vector<CCDDBTrackPosition> Toc(const std::vector<int>& frames)
{
    std::vector<CCDDBTrackPosition> out;
    for (int f : frames)
        out.push_back(CCDDBTrackPosition::FromFrames(f));
    return out;
}

// Answers the listing's two questions about the machine from plain fields. A test sets them before
// it lists, and can change them between two listings because the listing is given a pointer to the
// frame.
class CdFrame : public CBrowserFrameServices {
public:
    bool ReadAudioCdToc(const QString&, std::vector<CCDDBTrackPosition>& arr) override
    {
        arr = m_toc;
        // An empty table of contents counts as a failed read, which is how a test plays a drive
        // with no audio disc.
        return !arr.empty();
    }
    bool InternetReachable() override { return m_bOnline; }
    std::vector<CCDDBTrackPosition> m_toc;
    bool m_bOnline = true;
};

// Three tracks: 0:02, 3:02, 5:32 and the lead-out at 9:02.
const std::vector<int> kThreeTracks = {150, 150 + 180 * 75, 150 + 330 * 75, 150 + 540 * 75};

// The three-track disc in a drive, its listing asking the local server first.
struct ThreeTrackDisc {
    // Only host and port are redirected; the address stays as the listing sets it. The server must
    // already be listening, since its port is read here.
    explicit ThreeTrackDisc(const LocalCddbServer& server) : listing(&frame)
    {
        frame.m_toc = Toc(kThreeTracks);
        listing.m_cddbSite.m_strHost = QStringLiteral("127.0.0.1");
        listing.m_cddbSite.m_nPort = server.Port();
    }
    // Lists the disc: its three rows.
    bool List() { return listing.ListAudioCd(QStringLiteral("/media/cdrom")) == 1 && listing.RowCount() == 3; }
    // The frame has to stay declared above the listing: members are built in this order and
    // destroyed in reverse, so the pointer the listing gets is to a finished frame that outlives
    // it.
    CdFrame frame;
    CDirListing listing;
};

}  // namespace

// The id packs three numbers into 32 bits: digit sum, playing seconds, track count. For the first
// disc 13, 360 and 2 become 0d, 0168 and 02. The lead-out adds to the length but not to the digit
// sum or the count.
TEST(Cddb, DiscIdFollowsTheStandardSum)
{
    // Digit sums 2 + (1+8+2) = 13, length 362 - 2 = 360 seconds, two tracks.
    EXPECT_EQ(CCDDB::ComputeDiscId(Toc({150, 13650, 27150})), 0x0d016802u);
    // 2 + 11 + (3+3+2 = 8) = 21 = 0x15; 542 - 2 = 540 = 0x21c; three tracks.
    EXPECT_EQ(CCDDB::ComputeDiscId(Toc(kThreeTracks)), 0x15021c03u);
    EXPECT_EQ(CCDDB::ComputeDiscId({}), 0u);
    // A single position is a lead-out with no track before it, so it gives 0 just as an empty list
    // does.
    EXPECT_EQ(CCDDB::ComputeDiscId(Toc({150})), 0u);
    EXPECT_EQ(CCDDB::ComputeDiscId(Toc({13650, 150})), 0u) << "a position going backwards is no disc";
}

TEST(Cddb, CommandsAndHello)
{
    // The track count comes first, then each track's start in frames, then the lead-out in whole
    // seconds: 40650 / 75 = 542. Mixing the units up would describe another disc.
    EXPECT_EQ(CCDDB::QueryCommand(0x15021c03u, Toc(kThreeTracks)),
              QStringLiteral("cddb+query+15021c03+3+150+13650+24900+542"));
    // The id keeps its leading zero, so it is eight hex digits wide.
    EXPECT_EQ(CCDDB::ReadCommand(QStringLiteral("rock"), 0x0d016802u), QStringLiteral("cddb+read+rock+0d016802"));
    // The plus sign separates the four hello fields, so the space, hyphen and dot inside the user
    // and host names become underscores.
    EXPECT_EQ(CCDDB::Hello(QStringLiteral("jo doe"), QStringLiteral("pc-1.lan")),
              QStringLiteral("hello=jo_doe+pc_1_lan+MfcCDDB+1.31&proto=6"));
}

TEST(Cddb, ParsersKeepOnlySafeNamesAndBoundedFields)
{
    std::vector<CCDDBSite> sites;
    // Of the three lines the second is dropped, because its address carries a query string of its
    // own. The third has no protocol word or address, yet it is accepted with its port.
    EXPECT_TRUE(CCDDB::ParseSites(QStringLiteral("210 OK, site information follows\r\n"
                                                 "cddb.example.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Main\r\n"
                                                 "evil.example.org http 80 /cgi?x=1&cmd= N0 W0 Bad\r\n"
                                                 "old.example.org 8880 N0 W0 Old form\r\n.\r\n"),
                                  sites));
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].m_strHost, QStringLiteral("cddb.example.org"));
    EXPECT_EQ(sites[0].m_strAddress, QStringLiteral("/~cddb/cddb.cgi"));
    EXPECT_EQ(sites[1].m_nPort, 8880);
    EXPECT_FALSE(CCDDB::ParseSites(QStringLiteral("401 No site information available.\r\n"), sites));

    std::vector<CCDDBQueryResult> q;
    EXPECT_TRUE(CCDDB::ParseQuery(QStringLiteral("200 rock 15021c03 The Band / Live Album\r\n"), q));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].m_strCategory, QStringLiteral("rock"));
    EXPECT_EQ(q[0].m_dwDiscId, 0x15021c03u);
    EXPECT_EQ(q[0].m_strArtist, QStringLiteral("The Band"));
    // The same vector is passed again and ends with one entry, the new one, so a parse replaces
    // the earlier results instead of adding to them.
    EXPECT_TRUE(
        CCDDB::ParseQuery(QStringLiteral("211 close matches\r\n../x 15021c03 Bad\r\nmisc 15021c04 A / B\r\n.\r\n"), q));
    ASSERT_EQ(q.size(), 1u) << "a category that could change the read request is refused";
    EXPECT_EQ(q[0].m_strCategory, QStringLiteral("misc"));
    EXPECT_FALSE(CCDDB::ParseQuery(QStringLiteral("202 No match found\r\n"), q));
    EXPECT_FALSE(CCDDB::ParseQuery(QStringLiteral("garbage"), q));

    CCDDBRecord r;
    const QString huge(5000, u'x');
    // The title is spread over two DTITLE lines. They are joined before the split at the slash,
    // and the space ending the first line must survive the join, or the album would read
    // "LiveAlbum".
    EXPECT_TRUE(CCDDB::ParseRead(QStringLiteral("210 rock 15021c03\n# xmcd\nDTITLE=The Band / Live \nDTITLE=Album\n"
                                                "DYEAR=1999\nDGENRE=Rock\nTTITLE0=One\nTTITLE1=Guest / Two\n"
                                                "TTITLE2=") +
                                     huge + QStringLiteral("\nTTITLE500=far\n.\n"),
                                 r));
    EXPECT_EQ(r.m_strArtist, QStringLiteral("The Band"));
    EXPECT_EQ(r.m_strTitle, QStringLiteral("Live Album"));
    EXPECT_EQ(r.m_nYear, 1999);
    EXPECT_EQ(r.m_strGenre, QStringLiteral("Rock"));
    // TTITLE500 must not stretch the list to 501 entries; the three titles in range are all that
    // is kept.
    ASSERT_EQ(r.m_arrTrackTitles.size(), 3);
    EXPECT_LE(r.m_arrTrackTitles[2].size(), 1024);
    // Without the closing line holding a single dot the answer counts as incomplete and is
    // refused, even though its first line reports success.
    EXPECT_FALSE(CCDDB::ParseRead(QStringLiteral("210 rock 15021c03\nDTITLE=cut short\n"), r));
}

TEST(Cddb, TrackTitleSplitsAtTheFirstSlash)
{
    const struct {
        const char* title;
        const char* artist;
        const char* song;
    } cases[] = {
        {" Guest Star / Song Name ", "Guest Star", "Song Name"},
        {"Plain Song", "Disc Artist", "Plain Song"},
        {"A/B/C", "A", "B/C"},
    };
    for (const auto& c : cases) {
        QString artist, title;
        // The disc's artist goes in as the fallback, used when the title has no slash. Both halves
        // are trimmed, and later slashes stay in the song name.
        SplitTrackTitle(QString::fromUtf8(c.title), QStringLiteral("Disc Artist"), artist, title);
        EXPECT_EQ(artist, QString::fromUtf8(c.artist)) << c.title;
        EXPECT_EQ(title, QString::fromUtf8(c.song)) << c.title;
    }
}

TEST(CddbListing, TwelveTracksListWithDurationsWithoutNetwork)
{
    CdFrame frame;
    frame.m_bOnline = false;
    std::vector<int> frames;
    // Runs to 12 inclusive: twelve track starts and the lead-out. Each start lies 200 * 75 + 10 =
    // 15010 frames after the one before, so the durations do not divide evenly into seconds.
    for (int i = 0; i <= 12; ++i)
        frames.push_back(150 + i * 200 * 75 + i * 10);
    frame.m_toc = Toc(frames);
    CDirListing listing(&frame);
    ASSERT_EQ(listing.ListAudioCd(QStringLiteral("/media/cdrom")), 1);
    ASSERT_EQ(listing.RowCount(), 12);
    EXPECT_EQ(listing.Row(0)->Name(), QStringLiteral("Track 01.cda"));
    EXPECT_EQ(listing.Row(11)->Name(), QStringLiteral("Track 12.cda"));
    EXPECT_EQ(listing.Row(11)->strPath, QStringLiteral("/media/cdrom/Track 12.cda"));
    // Whole seconds, rounded down: 15010 / 75 gives 200 and the ten spare frames are lost.
    EXPECT_EQ(listing.Row(3)->item.nDuration, (200 * 75 + 10) / 75);
    EXPECT_EQ(listing.Row(3)->item.llTotalSize, 1024);
    EXPECT_FALSE(listing.Row(0)->TagsKnown());
    ASSERT_EQ(listing.AudioDisc().GetTrackCount(), 12);
    // Starts on the disc object leave out the 150 frames before the first track: the second track
    // lies at 15160 in the table of contents and at 15010 here.
    EXPECT_EQ(listing.AudioDisc().GetTrack(1)->start, 200 * 75 + 10);
    EXPECT_EQ(listing.AudioDisc().GetTrack(1)->length, 200 * 75 + 10);

    // The listing is used a second time; it reads the table of contents afresh, so the cleared one
    // takes effect.
    frame.m_toc.clear();
    EXPECT_EQ(listing.ListAudioCd(QStringLiteral("/media/cdrom")), 0) << "no disc id: not an audio CD";
}

TEST(CddbListing, TitlesFromALocalServerOverHttp)
{
    LocalCddbServer server;
    // Sites on other ports are passed over: the lookup speaks HTTP on the port it reached the list on.
    server.Answer(QStringLiteral("sites"),
                  QStringLiteral(
                      "210 OK\r\nother.example 8880 N0 W0 x\r\nfar.example http 80 /~cddb/cddb.cgi N0 W0 y\r\n"
                      "127.0.0.1 http %1 /~cddb/cddb.cgi N0 W0 z\r\n.\r\n")
                      .arg(server.Port())
                      .toLatin1());
    server.Answer(QStringLiteral("cddb query"), QByteArray("200 rock 15021c03 The Band / Live Album\r\n"));
    server.Answer(QStringLiteral("cddb read"),
                  QByteArray("210 rock 15021c03\r\nDTITLE=The Band / Live Album\r\nDYEAR=2001\r\nDGENRE=Rock\r\n"
                             "TTITLE0=Opening\r\nTTITLE1= Guest / Duet \r\n.\r\n"));
    ThreeTrackDisc disc(server);
    ASSERT_TRUE(disc.List());
    CDirListing& listing = disc.listing;
    EXPECT_EQ(itemlist::Text(listing.Row(0)->item.szTitle), QStringLiteral("Opening"));
    EXPECT_EQ(itemlist::Text(listing.Row(0)->item.szArtist), QStringLiteral("The Band"));
    // The slash in TTITLE1 gives this row its own artist, while row 0 has none and takes the
    // disc's.
    EXPECT_EQ(itemlist::Text(listing.Row(1)->item.szArtist), QStringLiteral("Guest"));
    EXPECT_EQ(itemlist::Text(listing.Row(1)->item.szTitle), QStringLiteral("Duet"));
    EXPECT_EQ(itemlist::Text(listing.Row(1)->item.szAlbum), QStringLiteral("Live Album"));
    EXPECT_EQ(listing.Row(1)->item.nYear, 2001);
    // Track numbers count from 1, rows from 0.
    EXPECT_EQ(listing.Row(1)->item.nTrack, 2);
    EXPECT_TRUE(listing.Row(1)->TagsKnown());
    EXPECT_FALSE(listing.Row(2)->TagsKnown()) << "more tracks than titles: the extra row stays untitled";
    EXPECT_EQ(listing.CdFields().strArtist, QStringLiteral("The Band"));
    EXPECT_EQ(listing.CdFields().nYear, 2001);
    EXPECT_EQ(listing.AudioDisc().GetTrack(1)->artist, QStringLiteral("Guest"));
    const QStringList reqs = server.Requests();
    // One request for each step, with the site list at index 0. The assert guards the two indexed
    // reads below.
    ASSERT_EQ(reqs.size(), 3);
    EXPECT_TRUE(reqs[1].contains(QStringLiteral("cmd=cddb+query+15021c03+3+150+13650+24900+542&hello=")));
    EXPECT_TRUE(reqs[2].contains(QStringLiteral("cmd=cddb+read+rock+15021c03&hello=")));
    EXPECT_TRUE(reqs[2].contains(QStringLiteral("+MfcCDDB+1.31&proto=6")));
}

TEST(CddbListing, LongAnswersAndOlderEncodingsStillGiveTheirTitles)
{
    // A record with much extended data (well past what an answer kept in memory would hold), and a
    // record of an older protocol level sent in Latin-1.
    QByteArray longRecord = "210 rock 15021c03\r\nDTITLE=The Band / Live Album\r\n";
    // Each line is 67 bytes, so 600 of them put about 40 KB ahead of the first title; an answer
    // cut off early would lose both titles.
    for (int i = 0; i < 600; ++i)
        longRecord += "EXTD=" + QByteArray(60, 'x') + "\r\n";
    // In the record itself the title reads Line\none\\two. The escape \n becomes a space and the
    // doubled backslash a single one, giving "Line one\two".
    longRecord += "TTITLE0=Opening\r\nTTITLE1=Line\\none\\\\two\r\n.\r\n";
    const struct {
        QByteArray record;
        const char* pszTitle0;
        const char* pszTitle1;
    } cases[] = {
        {longRecord, "Opening", "Line one\\two"},
        {QByteArray("210 rock 15021c03\r\nDTITLE=Band / Album\r\nTTITLE0=Caf\xe9\r\nTTITLE1=Fin\r\n.\r\n"), "Caf\u00e9",
         "Fin"},
    };
    // A lone 0xE9 byte is not valid UTF-8, so the second case passes only if the text is then read
    // as Latin-1. Each case has a fresh server, so no answer carries over.
    for (const auto& c : cases) {
        LocalCddbServer server;
        server.AnswerSitesWithItself();
        server.Answer(QStringLiteral("cddb query"), QByteArray("200 rock 15021c03 The Band / Live Album\r\n"));
        server.Answer(QStringLiteral("cddb read"), c.record);
        ThreeTrackDisc disc(server);
        ASSERT_TRUE(disc.List());
        CDirListing& listing = disc.listing;
        EXPECT_EQ(itemlist::Text(listing.Row(0)->item.szTitle), QString::fromUtf8(c.pszTitle0));
        EXPECT_EQ(itemlist::Text(listing.Row(1)->item.szTitle), QString::fromUtf8(c.pszTitle1));
    }
}

TEST(Cddb, ServerAddressesFromTheSettings)
{
    // A bare host gets port 80 and the usual script address. Refused are another scheme, a query
    // string, a user name with password, a path with dots that climbs, and a missing scheme.
    const struct {
        const char* pszUrl;
        bool bOk;
        const char* pszHost;
        int nPort;
        const char* pszAddress;
    } cases[] = {
        {"http://cddb.example.org", true, "cddb.example.org", 80, "/~cddb/cddb.cgi"},
        {"http://192.168.1.9:8080/cgi-bin/cddb.cgi", true, "192.168.1.9", 8080, "/cgi-bin/cddb.cgi"},
        {"https://cddb.example.org/", false, "", 0, ""},
        {"http://cddb.example.org/cddb.cgi?cmd=x", false, "", 0, ""},
        {"http://user:pw@cddb.example.org/", false, "", 0, ""},
        {"http://cddb.example.org/../etc", false, "", 0, ""},
        {"cddb.example.org", false, "", 0, ""},
    };
    for (const auto& c : cases) {
        CCDDBSite site;
        EXPECT_EQ(CCDDB::SiteFromUrl(QString::fromUtf8(c.pszUrl), site), c.bOk) << c.pszUrl;
        // For a refused address only the return value is checked; what the site then holds is left
        // open.
        if (!c.bOk)
            continue;
        EXPECT_EQ(site.m_strHost, QString::fromUtf8(c.pszHost)) << c.pszUrl;
        EXPECT_EQ(site.m_nPort, c.nPort) << c.pszUrl;
        EXPECT_EQ(site.m_strAddress, QString::fromUtf8(c.pszAddress)) << c.pszUrl;
    }
}

TEST(CddbListing, SitesWithoutPort80GiveNoTitles)
{
    LocalCddbServer server;
    server.Answer(QStringLiteral("sites"),
                  QByteArray("210 OK\r\nother.example http 8880 /~cddb/cddb.cgi N0 W0 x\r\n.\r\n"));
    ThreeTrackDisc disc(server);
    // Listing still succeeds with three rows: a failed lookup costs the titles, not the tracks.
    ASSERT_TRUE(disc.List());
    CDirListing& listing = disc.listing;
    EXPECT_FALSE(listing.Row(0)->TagsKnown());
    // Just the site list was asked for. With no usable site in it the lookup stops before the
    // query.
    EXPECT_EQ(server.Requests().size(), 1);
}
