// The fanfare panel (score choice, Play/Stop, the options kept in [CSearchDialog]) and the search
// box of the list views (field radios, the synchronous result message).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include "platform/Messages.h"
#include "settings/panel/PanelCommands.h"
#include "settings/panel/PanelTestUtil.h"
#include "settings/panel/FanfarePanel.h"
#include "settings/panel/SerachInfo.h"
#include "shell/controls/AdvCheckBox.h"

using namespace paneltest;
using namespace panelcmd;

namespace {

// The frame shows the fanfare with the score it was given, so the next random pick avoids it.
class CFanfareFrame : public CRecordingPanelFrame {
public:
    // The base class records the command first, so Last() and m_posted work as usual. Only
    // FANFARE_PLAY carries a score in lParam; a stop must not overwrite the shown one with its 0.
    void PostPanelCommand(WORD nCode, LPARAM lParam) override
    {
        CRecordingPanelFrame::PostPanelCommand(nCode, lParam);
        if (nCode == FANFARE_PLAY)
            m_nShownScore = static_cast<int>(lParam);
    }
};

// The click goes near the left edge, where the radio's mark is. QTest would otherwise click the
// centre of the widget, which in a wide radio button can lie beyond the label and select nothing.
void ClickRadio(CSearchDialog& dlg, int nId)
{
    QTest::mouseClick(dlg.GetDlgItem(nId), Qt::LeftButton, {}, QPoint(5, 8));
}

TEST(FanfarePanel, FixedKindsGiveTheirScores)
{
    CPanelTestIni ini(QStringLiteral("fanfare-kinds"));
    CFanfareFrame frame;
    CSearchDialog dlg(frame);
    // The radios 1055 to 1057 stand for kinds 0 to 2, with the scores 75, 85 and 95. The setting
    // is read while the dialog is still open, so it can't have been saved by closing.
    const int expected[] = {75, 85, 95};
    for (int i = 0; i < 3; ++i) {
        ClickRadio(dlg, 1055 + i);
        EXPECT_EQ(dlg.GetFanfareKind(), i);
        EXPECT_EQ(ini.File().GetInt("CSearchDialog", "nFanfareRadio", -1), i) << "written at once";
        // Clearing the record here makes the count of one below belong to the Play click alone.
        frame.Clear();
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg.GetDlgItem(1012)), Qt::LeftButton);
        ASSERT_EQ(frame.m_posted.size(), 1u);
        EXPECT_EQ(frame.Last().nCode, FANFARE_PLAY);
        EXPECT_EQ(frame.Last().lParam, expected[i]);
        EXPECT_TRUE(frame.IsFanfarePlaying());
    }
}

TEST(FanfarePanel, TypedNumberAndNonNumericText)
{
    CPanelTestIni ini(QStringLiteral("fanfare-typed"));
    CFanfareFrame frame;
    CSearchDialog dlg(frame);
    ClickRadio(dlg, 1059);
    auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1053));
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(pEdit->text(), QStringLiteral("75"));
    // Leading blanks are skipped and reading stops at the first character that isn't a digit, so "
    // 88x" is 88. Text without a number gives 0, and that 0 is stored too; the old number is not
    // kept.
    pEdit->setText(QStringLiteral(" 88x"));
    EXPECT_EQ(dlg.ApplyFanfareNumber(), 88);
    EXPECT_EQ(ini.File().GetInt("CSearchDialog", "nFanfareNum", -1), 88);
    pEdit->setText(QStringLiteral("great"));
    EXPECT_EQ(dlg.ApplyFanfareNumber(), 0);
    EXPECT_EQ(ini.File().GetInt("CSearchDialog", "nFanfareNum", -1), 0);
}

TEST(FanfarePanel, LeadingNumberReadsAsWtol)
{
    // A sign is allowed after leading blanks, and a number too large for 32 bits is held at
    // 0x7FFFFFFF instead of wrapping round.
    const std::pair<const char*, int> cases[] = {{"42", 42}, {"  -7z", -7}, {"+3", 3},
                                                 {"", 0},    {"x1", 0},     {"99999999999", 0x7FFFFFFF}};
    for (const auto& [psz, n] : cases)
        EXPECT_EQ(CSearchDialog::LeadingNumber(QString::fromLatin1(psz)), n) << psz;
}

TEST(FanfarePanel, RandomNeverRepeatsTheShownScore)
{
    CPanelTestIni ini(QStringLiteral("fanfare-random"));
    CFanfareFrame frame;
    CSearchDialog dlg(frame);
    ClickRadio(dlg, 1058);
    // The same sequence after every start: the seed starts at 0 and is never stored.
    DWORD dwSeed = 0;
    // The model starts with 75 as the shown score, which has to agree with the frame's own
    // starting value, or the two sequences could part at the first pick.
    int nShown = 75;
    int nPrevious = -1;
    for (int i = 0; i < 400; ++i) {
        dlg.OnPlay();
        const int nScore = static_cast<int>(frame.Last().lParam);
        // Model of the pick, computed here from the rule.
        int nCandidate;
        do {
            // From seed 0 the first step gives 1021, whose remainder by 32 is 29, so the first
            // score is 99. The next seeds, 112310 and 12242811, give 92 and 97. The product stays
            // below 2^32 because the seed is always less than 0xFFFFFF.
            dwSeed = (dwSeed * 109u + 1021u) % 0xFFFFFFu;
            nCandidate = static_cast<int>(dwSeed % 32) + 70;
        } while (nCandidate == nShown);
        // Candidates run from 70 to 101 and are compared with the shown score before being cut to
        // 99. With 99 shown, a candidate of 100 or 101 therefore passes the loop and shows 99
        // again; no other score can follow itself.
        nShown = std::min(nCandidate, 99);
        ASSERT_EQ(nScore, nShown) << i;
        ASSERT_GE(nScore, 70);
        ASSERT_LE(nScore, 99);
        if (nScore == nPrevious) {
            EXPECT_EQ(nScore, 99) << "only a clamped candidate repeats";
        }
        nPrevious = nScore;
    }
    // The seed lives in the frame, not in the dialog. Equal seeds after 400 picks also show that
    // rejected candidates advanced it in the same way.
    EXPECT_EQ(frame.FanfareSeed(), dwSeed);
}

TEST(FanfarePanel, StopPostsEvenWithoutAFanfare)
{
    CPanelTestIni ini(QStringLiteral("fanfare-stop"));
    CFanfareFrame frame;
    CSearchDialog dlg(frame);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg.GetDlgItem(1015)), Qt::LeftButton);
    // Stop posts its command without asking whether anything is playing, so the frame must cope
    // with a stop it has no use for.
    ASSERT_EQ(frame.m_posted.size(), 1u);
    EXPECT_EQ(frame.Last().nCode, FANFARE_STOP);
    EXPECT_EQ(frame.Last().lParam, 0);
    EXPECT_FALSE(frame.IsFanfarePlaying());
}

TEST(FanfarePanel, SettingsReadCheckedAndWrittenBack)
{
    CPanelTestIni ini(QStringLiteral("fanfare-ini"));
    // Kind 7 is outside the known range and opens as kind 0. The corrected 0 is what the file
    // holds after the dialog closes.
    ini.File().WriteString("CSearchDialog", "nFanfareRadio", "7");
    ini.File().WriteString("CSearchDialog", "nFanfareNum", "91");
    ini.File().WriteString("CSearchDialog", "bFanfareScore", "1");
    CFanfareFrame frame;
    {
        CSearchDialog dlg(frame);
        EXPECT_EQ(dlg.GetFanfareKind(), 0);
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(1055))->isChecked());
        EXPECT_EQ(dlg.GetScoreOption(), 1);
        EXPECT_EQ(qobject_cast<CAdvCheckBox*>(dlg.GetDlgItem(1066))->m_nState, 1);
        auto* pExtend = qobject_cast<CAdvCheckBox*>(dlg.GetDlgItem(1052));
        QTest::mouseClick(pExtend, Qt::LeftButton);
        EXPECT_EQ(dlg.GetExtendOption(), 1);
        EXPECT_EQ(ini.File().GetInt("CSearchDialog", "bFanfareExtend", -1), 1);
        // The number is only typed here and ApplyFanfareNumber is not called. By the time the
        // dialog is destroyed at the end of the block, 64 must still have reached the file.
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(1053))->setText(QStringLiteral("64"));
    }
    EXPECT_EQ(ini.File().GetInt("CSearchDialog", "nFanfareNum", -1), 64);
    EXPECT_EQ(ini.File().GetInt("CSearchDialog", "nFanfareRadio", -1), 0);
    EXPECT_EQ(ini.File().GetInt("CSearchDialog", "bFanfareScore", -1), 1);
}

TEST(FanfarePanel, ContestHidesTheOptions)
{
    CPanelTestIni ini(QStringLiteral("fanfare-contest"));
    CFanfareFrame frame;
    // The contest flag is set before the dialog is built, as the option boxes are checked straight
    // after construction.
    frame.m_bContest = true;
    CSearchDialog dlg(frame);
    EXPECT_TRUE(dlg.GetDlgItem(1066)->isHidden());
    EXPECT_TRUE(dlg.GetDlgItem(1052)->isHidden());
}

class CSearchOwner : public QObject, public platform::IWindowProc {
public:
    HWND m_hWnd = platform::RegisterWindow(this, this);
    std::vector<std::pair<int, QString>> m_got;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam points to a text that belongs to the sender, so it is copied here, while the
        // message is being handled, and the pointer is not kept.
        if (message == WM_SEARCH_INFO)
            m_got.emplace_back(static_cast<int>(wParam), *reinterpret_cast<const QString*>(lParam));
        return 0;
    }
};

TEST(SearchBox, FieldRadiosAndResult)
{
    struct Case {
        int nField;
        int bAlbum;
        int nCheckedId;
        int nAnswer;
    };
    // Fields 1 to 6 each have their own radio, and 0 and 9 fall back to field 3. The answer is the
    // field of the checked radio, so a box opened with 9 reports 3. In the last row, album mode
    // renames radio 1263 and hides 1264.
    const Case cases[] = {{3, 0, 1259, 3}, {0, 0, 1259, 3}, {1, 0, 1260, 1}, {2, 0, 1261, 2}, {4, 0, 1262, 4},
                          {5, 0, 1263, 5}, {6, 0, 1264, 6}, {9, 0, 1259, 3}, {5, 1, 1263, 5}};
    for (const Case& c : cases) {
        CSearchOwner owner;
        // The box deletes itself after closing, so the test never deletes it. QPointer turns null
        // when that happens, which a plain pointer would not show.
        QPointer<CSerachInfo> pBox = new CSerachInfo;
        pBox->m_hOwner = owner.m_hWnd;
        pBox->m_nSearchField = c.nField;
        pBox->m_bAlbumMode = c.bAlbum;
        pBox->m_strSearchText = QStringLiteral("love");
        pBox->Create(QStringLiteral("Search - Playlist"));
        EXPECT_EQ(pBox->windowTitle(), QStringLiteral("Search - Playlist"));
        EXPECT_TRUE(pBox->GetRadio(c.nCheckedId)->isChecked()) << c.nField;
        EXPECT_EQ(pBox->GetEdit()->text(), QStringLiteral("love"));
        if (c.bAlbum) {
            EXPECT_EQ(pBox->GetRadio(1263)->text(), QStringLiteral("Album"));
            EXPECT_TRUE(pBox->GetRadio(1264)->isHidden());
        }
        // Selecting the old text makes the typed word replace it; without this the result would
        // contain "love" as well.
        pBox->GetEdit()->selectAll();
        QTest::keyClicks(pBox->GetEdit(), QStringLiteral("rain"));
        QTest::keyClick(pBox->GetEdit(), Qt::Key_Return);
        // No event loop runs between the key and this check, so the result must have been sent
        // before the box finished closing. The deletion comes later and has to be waited for.
        ASSERT_EQ(owner.m_got.size(), 1u) << "sent during OK";
        EXPECT_EQ(owner.m_got[0].first, c.nAnswer);
        EXPECT_EQ(owner.m_got[0].second, QStringLiteral("rain"));
        ASSERT_TRUE(WaitUntil([&] { return pBox.isNull(); })) << "deletes itself";
    }
}

// Escape closes the box without a message to the owner, but the box still has to delete itself.
TEST(SearchBox, CancelSendsNothing)
{
    CSearchOwner owner;
    QPointer<CSerachInfo> pBox = new CSerachInfo;
    pBox->m_hOwner = owner.m_hWnd;
    pBox->Create(QString());
    QTest::keyClick(pBox->GetEdit(), Qt::Key_Escape);
    EXPECT_TRUE(owner.m_got.empty());
    EXPECT_TRUE(WaitUntil([&] { return pBox.isNull(); }));
}

}  // namespace
