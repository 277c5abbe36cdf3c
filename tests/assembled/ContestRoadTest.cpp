// The singing contest on the assembled player: the operator's Call for Score gives the voters the
// rest of the song and the waiting time, the gong and the ranking reach the touch list's screen
// memory, and Apply shows or hides the fanfare panel's own score switch.
#include <QAbstractButton>
#include <QtEndian>

#include "assembled/RemoteRoad.h"
#include "library/contest/ContestView.h"
#include "peers/ReservationServerPeer.h"
#include "remote/companions/SharedScreenMemory.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/FanfarePanel.h"
#include "shell/controls/AdvCheckBox.h"

using namespace assembled;

namespace {

// The 40.0 is the song's length in seconds, and the upper bound in the Call for Score test is
// built on it, so the two change together.
const std::vector<RoadSong> kSongs = {{101, "Blue Harbour", "The Testers", 40.0}};
constexpr uint32_t kScoringCommand = 0x82000;
constexpr int kWaitingSeconds = 30;

class ContestRoad : public PlayerFixture {
protected:
    // Writes the songbook and the score settings first, then starts the player, so the contest is
    // already configured at start-up. Tests that need other files under Root() write them before
    // calling this.
    void StartContest()
    {
        ASSERT_TRUE(WriteSongbook(Root(), kSongs));
        SetIni("Settings", "Score.EnableScore", "1");
        SetIni("Settings", "Score.WaitingScore", QString::number(kWaitingSeconds));
        ASSERT_TRUE(StartPlayer());
        ASSERT_NE(Frame()->GetContestView(), nullptr);
    }
    // Gives null when the control is missing or is not a button, so callers assert the result
    // before they click.
    QAbstractButton* Button(int nId) const
    {
        return qobject_cast<QAbstractButton*>(Frame()->GetContestView()->GetControl(nId));
    }
    // Slot 3 as the touch list reads it.
    static bool ReadSlot3(int& nKind, int& nState, uint32_t& nBytes, QByteArray& pixels)
    {
        SharedScreenMemory reader;
        reader.m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
        if (!reader.Open(SharedScreenMemory::RunPrefix(), true))
            return false;
        nKind = reader.ReadI32(3, SharedScreenMemory::kOffTag);
        nState = reader.ReadI32(3, SharedScreenMemory::kOffState);
        nBytes = reader.ReadU32(3, SharedScreenMemory::kOffByteCount);
        // The byte count comes from the shared block, so it is capped: a count of 2000000 would
        // still read at most 1228800 bytes, which is 307200 pixels of four bytes.
        pixels = reader.ReadBytes(3, SharedScreenMemory::kOffPayload, std::min<uint32_t>(nBytes, 1228800));
        return true;
    }
};

}  // namespace

TEST_F(ContestRoad, CallForScoreGivesTheVotersTheRestOfTheSongAndTheWaitingTime)
{
    StartContest();
    peers::ReservationServerPeer peer;
    ASSERT_TRUE(peer.Listen());
    // The peer has to be listening before its port is known, and the link needs that port before
    // it connects.
    Frame()->ServerLink().SetServerPort(peer.Port());
    Frame()->ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return peer.HasPlayer() && Frame()->IsServerConnected(); }, 10000));
    // Counting starts before the song is typed, so the first loud block shows that playback has
    // really begun.
    CountLoudBlocks();
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 20000));
    QAbstractButton* pCall = Button(CContestView::IDC_CALL);
    ASSERT_NE(pCall, nullptr);
    // Qt ignores click() on a disabled button, so the test waits for the button to be ready.
    ASSERT_TRUE(RunUntil([&] { return pCall->isEnabled(); }, 10000)) << "Call for Score never became ready";
    // Drops whatever arrived while connecting and starting the song, so front() below is the
    // answer to this click.
    peer.ClearReceived();
    pCall->click();
    ASSERT_TRUE(RunUntil([&] { return !peer.ReceivedOf(kScoringCommand).empty(); }, 10000));
    const QByteArray payload = peer.ReceivedOf(kScoringCommand).front().payload;
    // The window is a four-byte big-endian number at offset 188, so the payload must reach 188 + 4
    // = 192 bytes.
    ASSERT_GE(payload.size(), 192);
    const uint32_t msWindow = qFromBigEndian<uint32_t>(payload.constData() + 188);
    // The waiting time and what is left of the 40 s song (some of it has played).
    EXPECT_GT(msWindow, static_cast<uint32_t>(kWaitingSeconds) * 1000u) << msWindow;
    // The window lies above 30000 ms and at most at 70000 ms. With 5 s of the song played it would
    // be 30000 + 35000 = 65000.
    EXPECT_LE(msWindow, static_cast<uint32_t>(kWaitingSeconds + 40) * 1000u) << msWindow;
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ContestRoad, TheGongStopsTheSongAndReachesTheTouchListsScreen)
{
    StartContest();
    CountLoudBlocks();
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 20000));
    QAbstractButton* pGong = Button(CContestView::IDC_GONG);
    ASSERT_NE(pGong, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pGong->isEnabled(); }, 10000));
    pGong->click();
    int nKind = 0, nState = 0;
    uint32_t nBytes = 0;
    QByteArray pixels;
    ASSERT_TRUE(RunUntil([&] { return ReadSlot3(nKind, nState, nBytes, pixels) && nKind == 1; }, 10000));
    EXPECT_EQ(nState, 1);
    ASSERT_EQ(nBytes, 1228800u);
    ASSERT_EQ(pixels.size(), 1228800);
    // The gong picture is opaque all over.
    for (qsizetype i = 3; i < pixels.size(); i += 4 * 997)
        ASSERT_EQ(static_cast<uint8_t>(pixels[i]), 0xFF) << "pixel " << i / 4;
    // The song has stopped: the null device goes quiet.
    const int nHeard = m_nLoudBlocks;
    // Each try compares the count across a pumped second, so it passes only after a whole second
    // without a new loud block. Blocks already under way just cause another try.
    EXPECT_TRUE(RunUntil(
        [&] {
            const int n = m_nLoudBlocks;
            Pump(1000);
            return m_nLoudBlocks == n;
        },
        20000))
        << nHeard;
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ContestRoad, TheRankingIsShownOnTheTouchListsScreenAndTakenAway)
{
    QDir().mkpath(Root() + "/History");
    {
        QFile f(Root() + "/History/Ranking.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("9.5 Mary - My Way\r\n8.0 Tom - Yesterday\r\n");
        // These two bytes are the UTF-16 little-endian byte order mark. The text follows in the
        // machine's own byte order, two bytes per unit and without a terminator.
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        f.write(bytes);
    }
    StartContest();
    QAbstractButton* pRanking = Button(CContestView::IDC_RANKING);
    ASSERT_NE(pRanking, nullptr);
    ASSERT_TRUE(pRanking->isEnabled());
    pRanking->click();
    int nKind = 0, nState = 0;
    uint32_t nBytes = 0;
    QByteArray pixels;
    ASSERT_TRUE(RunUntil([&] { return ReadSlot3(nKind, nState, nBytes, pixels) && nKind == 2; }, 10000));
    EXPECT_EQ(nState, 2);
    EXPECT_EQ(nBytes, 1228800u);
    // The table is drawn: the picture is not one colour.
    ASSERT_EQ(pixels.size(), 1228800);
    bool bDrawn = false;
    // Compares each later pixel with the first one and stops at the first difference.
    for (qsizetype i = 4; i + 4 <= pixels.size() && !bDrawn; i += 4)
        bDrawn = pixels.mid(i, 4) != pixels.left(4);
    EXPECT_TRUE(bDrawn);
    // The same button takes the ranking away again, which shows as state -1 in the slot.
    pRanking->click();
    EXPECT_TRUE(RunUntil([&] { return ReadSlot3(nKind, nState, nBytes, pixels) && nState == -1; }, 10000));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ContestRoad, ApplyShowsTheFanfarePanelsScoreSwitchOnlyWhileTheContestIsOff)
{
    StartContest();
    ASSERT_NE(Frame()->GetControlPane(), nullptr);
    CSearchDialog* pFanfare = Frame()->GetControlPane()->GetFanfare();
    ASSERT_NE(pFanfare, nullptr);
    QWidget* pScore = pFanfare->GetDlgItem(1066);
    ASSERT_NE(pScore, nullptr);
    // isHidden() reports the switch's own hidden flag, so the result does not depend on whether
    // the panel around it is on screen.
    EXPECT_TRUE(pScore->isHidden());
    auto* pEnable = qobject_cast<QAbstractButton*>(Frame()->GetContestView()->GetControl(CContestView::IDC_ENABLE));
    QAbstractButton* pApply = Button(CContestView::IDC_APPLY);
    ASSERT_NE(pEnable, nullptr);
    ASSERT_NE(pApply, nullptr);
    // The contest starts enabled, so this first click turns it off and the later one turns it on
    // again. The switch follows only after Apply.
    pEnable->click();
    ASSERT_TRUE(pApply->isEnabled());
    pApply->click();
    EXPECT_FALSE(pScore->isHidden());
    pEnable->click();
    pApply->click();
    EXPECT_TRUE(pScore->isHidden());
    EXPECT_EQ(StopPlayer(), 0);
}
