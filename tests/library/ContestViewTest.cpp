/*
 * Checks a CContestView against a fake frame whose fields supply the scoring state and whose
 * counters and vectors record the calls the view makes. Settings live in the fixture and are
 * passed to the view, so a test can see what Save and Apply wrote to them. To move to another
 * phase, a test sets a field of the fake and calls UpdateControls. The ranking file has the same
 * path in each test, so the set-up removes it first, and the last two tests use it to check what
 * outlives a view.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "common/TestUtil.h"
#include "library/contest/ContestView.h"
#include "shell/Paths.h"

namespace {

struct FakeFrame : CContestFrameServices {
    int nState = 0;
    bool bAfter = false;
    bool bStopped = true;
    bool bGong = false;
    bool bRanking = false;
    // Chosen so that 100 + 70000 - 5 does not fit in 16 bits, which makes the packing in
    // OnCallForScore cut it.
    int nBase = 100, n2 = 70000, n0 = 5;
    std::vector<std::tuple<int, int, LPARAM>> posts;
    std::vector<std::pair<int, int>> shared;
    QStringList rankingDrawn;
    // nPanelShown starts at -1 so that "never called" differs from hidden (0) and shown (1).
    int nStops = 0, nDisabled = 0, nResets = 0, nSaves = 0, nPanelShown = -1;
    int GetScoringState() const override { return nState; }
    bool IsAfterSong() const override { return bAfter; }
    bool IsPlayStopped() const override { return bStopped; }
    bool GetGongFlag() const override { return bGong; }
    void SetGongFlag(bool b) override { bGong = b; }
    bool GetRankingFlag() const override { return bRanking; }
    void SetRankingFlag(bool b) override { bRanking = b; }
    int GetCallBaseTime() const override { return nBase; }
    int QueryCallTime2() override { return n2; }
    int QueryCallTime0() override { return n0; }
    void PostThreadNotify(int c, int code, LPARAM l) override { posts.emplace_back(c, code, l); }
    void SendScoringDisabled() override { ++nDisabled; }
    void ResetScoring() override
    {
        ++nResets;
        // The state falls back to 0, so after a reset the view finds no scoring pass in progress.
        nState = 0;
    }
    void StopSoundFile(int, int) override { ++nStops; }
    bool DrawRankingPicture(const QStringList& lines) override
    {
        // Keeps the lines of the latest call only and reports success.
        rankingDrawn = lines;
        return true;
    }
    // Shares one vector with SetSharedState, which files its value under kind 0. An entry of {0,
    // -1} is thus SetSharedState(-1), and the order between both calls is kept.
    void CopyOverlayToShared(int nKind, int nState2) override { shared.emplace_back(nKind, nState2); }
    void SetSharedState(int s) override { shared.emplace_back(0, s); }
    void ShowPanelControl(int, bool b) override { nPanelShown = b ? 1 : 0; }
    void SaveScoreSettings(int) override { ++nSaves; }
};

class ContestViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strRanking = GetDocumentsAppPath(QString::fromLatin1(CContestView::kRankingFile));
        // A file left by one test would otherwise be read by the view of the next.
        QFile::remove(NativePath(m_strRanking));
        m_settings.m_nEnableScore = 1;
        m_settings.m_nWeightScore = 10;
        m_settings.m_nWaitingScore = 30;
    }
    // The cast is unchecked: T has to be the real type of the control with that id.
    template <class T>
    T* Control(CContestView& v, int nId)
    {
        return static_cast<T*>(v.GetControl(nId));
    }
    QString m_strRanking;
    CScoreSettings m_settings;
    FakeFrame m_frame;
};

TEST_F(ContestViewTest, DefaultTextsAndStoredTexts)
{
    // The argument is the number of filled stars out of five, so 3 gives three filled and two
    // hollow ones.
    EXPECT_EQ(CContestView::DefaultStarText(0), QStringLiteral("(\u2606\u2606\u2606\u2606\u2606)"));
    EXPECT_EQ(CContestView::DefaultStarText(3), QStringLiteral("(\u2605\u2605\u2605\u2606\u2606)"));
    // Stored before OnInitialUpdate, which fills the controls. Entry 6 is the call text; entries
    // left empty show their default.
    m_settings.m_strTableScore[6] = QStringLiteral("Scores now!");
    CContestView v(m_settings, &m_frame);
    v.OnInitialUpdate();
    EXPECT_EQ(v.GetCallText(), "Scores now!");
    // The field shows a backslash and an "n" as two characters, not a line break.
    EXPECT_EQ(Control<QLineEdit>(v, 1059)->text(), "Send in your SCORE.\\nHow did you like the singing?");
    EXPECT_EQ(Control<QLineEdit>(v, 1057)->text(), CContestView::DefaultStarText(5));
    // Filling the controls is no change: Save and Apply stay off.
    EXPECT_FALSE(v.GetControl(CContestView::IDC_SAVE)->isEnabled());
    EXPECT_FALSE(v.GetControl(CContestView::IDC_APPLY)->isEnabled());

    Control<QLineEdit>(v, 1053)->setText(QStringLiteral("Try again"));
    EXPECT_TRUE(v.GetControl(CContestView::IDC_SAVE)->isEnabled());
    // Control 1053 edits table entry 1. Nothing is stored for it yet, so Cancel brings back the
    // one-star default.
    v.OnCancel();
    EXPECT_EQ(Control<QLineEdit>(v, 1053)->text(), CContestView::DefaultStarText(1));
    EXPECT_FALSE(v.GetControl(CContestView::IDC_SAVE)->isEnabled());
    Control<QLineEdit>(v, 1053)->setText(QStringLiteral("Try again"));
    v.OnSave();
    EXPECT_EQ(m_settings.m_strTableScore[1], "Try again");
    EXPECT_EQ(m_frame.nSaves, 1);
}

TEST_F(ContestViewTest, ApplyWithContestOffKeepsTheOtherSettings)
{
    CContestView v(m_settings, &m_frame);
    v.OnInitialUpdate();
    Control<QSpinBox>(v, CContestView::IDC_WEIGHT)->setValue(77);
    EXPECT_TRUE(v.GetControl(CContestView::IDC_APPLY)->isEnabled());
    Control<QCheckBox>(v, CContestView::IDC_ENABLE)->setChecked(false);
    v.EnableContestControls();
    EXPECT_FALSE(v.GetControl(CContestView::IDC_WEIGHT)->isEnabled());
    v.OnApply();
    EXPECT_EQ(m_settings.m_nEnableScore, 0);
    // With the contest off, Apply stores only the switch. The 77 stays in the spin box and reaches
    // the settings with the second Apply below.
    EXPECT_EQ(m_settings.m_nWeightScore, 10);
    EXPECT_EQ(m_frame.nPanelShown, 1);

    Control<QCheckBox>(v, CContestView::IDC_ENABLE)->setChecked(true);
    v.EnableContestControls();
    Control<QRadioButton>(v, CContestView::IDC_ALLOW_MULTIPLE)->setChecked(true);
    // The stored start value is the index of the chosen entry, here 2.
    Control<QComboBox>(v, CContestView::IDC_START)->setCurrentIndex(2);
    v.OnApply();
    EXPECT_EQ(m_settings.m_nEnableScore, 1);
    EXPECT_EQ(m_settings.m_nWeightScore, 77);
    EXPECT_EQ(m_settings.m_nStartScore, 2);
    EXPECT_EQ(m_settings.m_nMutipleScore, 1);
    EXPECT_EQ(m_frame.nPanelShown, 0);
    EXPECT_FALSE(v.GetControl(CContestView::IDC_APPLY)->isEnabled());
}

TEST_F(ContestViewTest, ScoringPassButtonsFollowTheFrame)
{
    CContestView v(m_settings, &m_frame);
    v.OnInitialUpdate();
    EXPECT_FALSE(v.GetControl(CContestView::IDC_CALL)->isEnabled());
    // Called directly although the button is disabled: the handler has to check the state itself
    // and post nothing in state 0.
    v.OnCallForScore();
    EXPECT_TRUE(m_frame.posts.empty());

    m_frame.nState = 1;
    v.UpdateControls();
    EXPECT_TRUE(v.GetControl(CContestView::IDC_CALL)->isEnabled());
    EXPECT_FALSE(v.GetControl(CContestView::IDC_END_CALL)->isEnabled());
    v.OnCallForScore();
    ASSERT_EQ(m_frame.posts.size(), 1u);
    const auto [c, code, l] = m_frame.posts[0];
    EXPECT_EQ(c, 3);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(static_cast<DWORD>(l) & 0xFFFF, 1u);
    // The low word holds 1 and the high word the time cut to 16 bits: 70095 - 65536 = 4559.
    EXPECT_EQ(static_cast<DWORD>(l) >> 16, static_cast<DWORD>((100 + 70000 - 5) & 0xFFFF));

    m_frame.nState = 2;
    v.UpdateControls();
    EXPECT_TRUE(v.GetControl(CContestView::IDC_END_CALL)->isEnabled());
    // The state is still 2; the after-song flag alone must switch off both End Call and Ranking.
    m_frame.bAfter = true;
    v.UpdateControls();
    EXPECT_FALSE(v.GetControl(CContestView::IDC_END_CALL)->isEnabled());
    EXPECT_FALSE(v.GetControl(CContestView::IDC_RANKING)->isEnabled());
    m_frame.bAfter = false;
    v.OnEndCallForScore();
    EXPECT_EQ(m_frame.nDisabled, 1);
    EXPECT_EQ(m_frame.nResets, 1);

    m_frame.bStopped = false;
    v.UpdateControls();
    EXPECT_TRUE(v.GetControl(CContestView::IDC_GONG)->isEnabled());
    v.OnGong();
    EXPECT_EQ(m_frame.nStops, 1);
    EXPECT_TRUE(m_frame.bGong);
    EXPECT_EQ(m_frame.shared.back(), std::make_pair(1, 1));
    EXPECT_EQ(m_frame.posts.back(), std::make_tuple(4, 81, static_cast<LPARAM>(-1)));
    // The first press set bGong through SetGongFlag and the fake never clears it, so this press
    // must not stop the sound again.
    v.OnGong();  // once per song
    EXPECT_EQ(m_frame.nStops, 1);
}

TEST_F(ContestViewTest, RankingIsKeptNewestFirstAcrossRuns)
{
    {
        // Each block is one run: its view is destroyed at the closing brace, and the next one has
        // to find the lines again by itself.
        CContestView v(m_settings, &m_frame);
        v.OnInitialUpdate();
        EXPECT_FALSE(v.GetControl(CContestView::IDC_CLEAR)->isEnabled());
        v.AddRankingLine(QStringLiteral("85.0 Song A - Anna"));
        v.AddRankingLine(QStringLiteral("92.5 Song B - Ben"));
        v.AddRankingLine(QStringLiteral("70.1 Song C - Cy"));
        EXPECT_TRUE(v.GetControl(CContestView::IDC_CLEAR)->isEnabled());
        v.OnDisplayRanking();
        // The order is that of arrival, newest first, not that of the scores: 92.5 stays in the
        // middle.
        EXPECT_EQ(m_frame.rankingDrawn, (QStringList{"70.1 Song C - Cy", "92.5 Song B - Ben", "85.0 Song A - Anna"}));
        EXPECT_EQ(m_frame.shared.back(), std::make_pair(2, 2));
        // The first call set the ranking flag, so the second one takes the picture away and clears
        // the flag.
        v.OnDisplayRanking();
        EXPECT_EQ(m_frame.shared.back(), std::make_pair(0, -1));
        EXPECT_FALSE(m_frame.bRanking);
    }
    {
        CContestView v(m_settings, &m_frame);
        v.OnInitialUpdate();
        EXPECT_EQ(v.RankingLines(), (QStringList{"70.1 Song C - Cy", "92.5 Song B - Ben", "85.0 Song A - Anna"}));
        // The clear must reach the file and not just the view's list, as the next view starts
        // without rows.
        v.OnClear();
        EXPECT_TRUE(v.RankingLines().isEmpty());
    }
    CContestView v(m_settings, &m_frame);
    v.OnInitialUpdate();
    EXPECT_TRUE(v.RankingLines().isEmpty());
    // Clearing leaves an empty file in place instead of deleting it.
    ASSERT_TRUE(QFile::exists(NativePath(m_strRanking)));
    QStringList left;
    ReadAppTextFile(QString::fromLatin1(CContestView::kRankingFile), left, FALSE);
    EXPECT_TRUE(left.isEmpty());
}

TEST_F(ContestViewTest, ClosingWithAnEmptyLogLeavesTheFile)
{
    QStringList lines{QStringLiteral("50.0 Old - One")};
    ASSERT_TRUE(WriteAppTextFile(QString::fromLatin1(CContestView::kRankingFile), lines, FALSE));
    // Bytes are compared, not lines, so a rewrite with the same text but another encoding or line
    // end would show as well.
    const QByteArray before = kttest::ReadAll(NativePath(m_strRanking));
    {
        CContestView v(m_settings, &m_frame);  // never shown: its log stays empty
    }
    EXPECT_EQ(kttest::ReadAll(NativePath(m_strRanking)), before);
}

}  // namespace
