/*
 * Runs a CBackgroundView against a fake frame that keeps settings in a map, hands out preset file
 * names and records the posts it is sent. The fixture writes a two-row list, seeds the profile and
 * only then builds and initialises the view. A test changes the fake's fields, calls the view's
 * handlers directly and compares captions, enabled states, posts and profile entries. The fake
 * never notifies the view of a change, so a test that alters the play mode calls UpdateButtons
 * itself.
 */
#include <gtest/gtest.h>

#include <QCheckBox>

#include <map>

#include "common/TestUtil.h"
#include "library/hosts/BackgroundView.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"

namespace {

// Profile entries are keyed "section/key", so a test seeds or checks a setting with one string
// such as "CBackgroundView/bAutoStart".
struct FakeFrame : CInterludeFrameServices {
    std::map<QString, QString> profile;
    QStringList openFiles;
    std::vector<std::pair<int, int>> posts;
    int nPlayState = 0;
    bool bSingle = true;
    bool bPictureOk = false;
    std::vector<int> backgroundNotices;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        // An unknown key gives a null string. bLastPosition is not seeded and is expected to read
        // as false.
        auto it = profile.find(s + QLatin1Char('/') + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + QLatin1Char('/') + k] = v;
    }
    QStringList AskOpenFileNames(const QString&, const QString&, bool bMultiple) override
    {
        // Two or more preset names fail the running test unless the caller asked for several
        // files. The names are returned either way.
        EXPECT_TRUE(bMultiple || openFiles.size() <= 1);
        return openFiles;
    }
    void PostThreadNotify(int nCase, int nCode, LPARAM, const QString&) override
    {
        // Posts for other cases are dropped, so the size checks in the tests count case 4 alone.
        if (nCase == 4)
            posts.emplace_back(nCase, nCode);
    }
    int GetPlayState() const override { return nPlayState; }
    bool IsSinglePlayMode() const override { return bSingle; }
    bool RunPictureDialog() override { return bPictureOk; }
    void PostBackgroundNotice(int n) override { backgroundNotices.push_back(n); }
};

class BackgroundViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("interlude"));
        m_strList = m_strFolder + QStringLiteral("/Interlude.txt");
        ASSERT_TRUE(SaveListFileLines(m_strList, TRUE, 0,
                                      {QStringLiteral("000001|Calm|Band|a.mp3|D:\\Music|||"),
                                       QStringLiteral("000002|Soft|Band|b.mp3|D:\\Music|||")}));
        // Seeded before the view exists, so the values are in place whether the constructor or
        // OnInitialUpdate asks for them.
        m_frame.profile["CBackgroundView/bAutoStart"] = "1";
        m_frame.profile["CBackgroundView/strOpenFile"] = "/x/last.mp3";
        m_pView = std::make_unique<CBackgroundView>(&m_frame);
        // BarSitsAtTheTop calculates with these figures: right-hand buttons count back from 900,
        // and the list height is 300 - 28 = 272.
        m_pView->resize(900, 300);
        m_pView->OnInitialUpdate();
    }
    void Load()
    {
        // The preset name stays set after the call, so a second Load opens the same list again.
        m_frame.openFiles = {m_strList};
        m_pView->OnLoad();
    }
    QString Caption() const
    {
        return static_cast<CColorButton*>(m_pView->GetExtraControl(CBackgroundView::IDC_ON_OFF))->text();
    }
    QString m_strFolder;
    QString m_strList;
    FakeFrame m_frame;
    // Declared after m_frame and therefore destroyed before it; the view is given a pointer to the
    // frame.
    std::unique_ptr<CBackgroundView> m_pView;
};

TEST_F(BackgroundViewTest, SettingsAreReadAndWritten)
{
    EXPECT_TRUE(m_pView->m_bAutoStart);
    EXPECT_FALSE(m_pView->m_bLastPosition);
    EXPECT_TRUE(static_cast<QCheckBox*>(m_pView->GetExtraControl(CBackgroundView::IDC_AUTO_START))->isChecked());
    EXPECT_EQ(m_pView->m_strLastAddedFile, "/x/last.mp3");
    static_cast<QCheckBox*>(m_pView->GetExtraControl(CBackgroundView::IDC_LAST_POSITION))->setChecked(true);
    m_pView->OnLastPosition();
    EXPECT_EQ(m_frame.profile["CBackgroundView/bLastPosition"], "1");
    m_pView->SaveSettings();
    EXPECT_EQ(m_frame.profile["CBackgroundView/strOpenFile"], "/x/last.mp3");
}

TEST_F(BackgroundViewTest, OnOffNeedsTickedRowsAndPostsStartOnlyWhenIdle)
{
    EXPECT_FALSE(m_pView->GetExtraControl(CBackgroundView::IDC_ON_OFF)->isEnabled());  // no rows
    Load();
    EXPECT_EQ(m_frame.profile["ListLoadFile/CBackgroundView"], m_strList);
    EXPECT_EQ(m_pView->GetSavedListFile(), m_strList);
    EXPECT_TRUE(m_pView->GetExtraControl(CBackgroundView::IDC_ON_OFF)->isEnabled());

    m_pView->OnInterludeOnOff();  // nothing ticked
    EXPECT_EQ(Caption(), "Off");
    EXPECT_TRUE(m_frame.posts.empty());

    // Ticks the second row by setting its flag in the item itself, without going through the
    // list's user interface.
    m_pView->GetList()->List().MutableItemAt(1)->dwFlags |= ITEM_MARKED;
    m_frame.nPlayState = 1;
    m_pView->OnInterludeOnOff();
    EXPECT_EQ(Caption(), "On");
    EXPECT_TRUE(m_frame.posts.empty());  // a song plays: the frame starts the music after it
    // The caption is already "On", so this press asks for a stop, and it does so even while a song
    // plays.
    m_pView->OnInterludeOnOff();
    ASSERT_EQ(m_frame.posts.size(), 1u);
    EXPECT_EQ(m_frame.posts[0].second, CBackgroundView::CODE_STOP_INTERLUDE);
    EXPECT_EQ(Caption(), "On");  // until the frame calls OnInterludeOff
    m_pView->OnInterludeOff();
    EXPECT_EQ(Caption(), "Off");
    m_frame.nPlayState = 0;
    m_pView->OnInterludeOnOff();
    // The stop post from before is still at the front, so the new one is read from the back.
    EXPECT_EQ(m_frame.posts.back().second, CBackgroundView::CODE_START_INTERLUDE);

    m_frame.bSingle = false;  // continuous play
    m_pView->UpdateButtons();
    EXPECT_FALSE(m_pView->GetExtraControl(CBackgroundView::IDC_ON_OFF)->isEnabled());
}

TEST_F(BackgroundViewTest, LoadAndNewStopTheMusicFirstAndNewKeepsTheKey)
{
    Load();
    EXPECT_TRUE(m_frame.posts.empty());  // the list was empty
    // This time the list holds the two rows of the first load, so a stop is posted before they are
    // replaced.
    Load();
    ASSERT_EQ(m_frame.posts.size(), 1u);
    EXPECT_EQ(m_frame.posts[0].second, CBackgroundView::CODE_STOP_INTERLUDE);
    m_pView->OnNew();
    EXPECT_EQ(m_frame.posts.size(), 2u);
    EXPECT_EQ(m_pView->GetList()->List().GetItemCount(), 0);
    // OnNew empties the list but leaves the profile entry naming the file loaded before.
    EXPECT_EQ(m_frame.profile["ListLoadFile/CBackgroundView"], m_strList);
}

TEST_F(BackgroundViewTest, OpenAddsSeveralFilesAndPictureTellsTheFrame)
{
    m_frame.openFiles = {m_strFolder + QStringLiteral("/one.mp3"), m_strFolder + QStringLiteral("/two.mp3")};
    m_pView->OnAddMediaFiles();
    ASSERT_EQ(m_pView->GetList()->List().GetItemCount(), 2);
    // Serials are six digits counted from 1, so the row at index 1 carries "000002".
    EXPECT_EQ(itemlist::Text(m_pView->GetList()->List().ItemAt(1)->szIndex), "000002");
    // Of several chosen files the last one is remembered, here two.mp3.
    EXPECT_EQ(m_pView->m_strLastAddedFile, m_frame.openFiles[1]);

    m_pView->OnPicture();
    // bPictureOk is still false, which plays a cancelled dialog: no notice may go out.
    EXPECT_TRUE(m_frame.backgroundNotices.empty());
    const QString picture = m_strFolder + QStringLiteral("/pic.png");
    ASSERT_TRUE(kttest::WriteAll(picture, "png"));
    m_frame.profile["FilePicture/strInterludePicture"] = picture;
    m_frame.bPictureOk = true;
    m_pView->OnPicture();
    EXPECT_EQ(m_pView->m_strPicture, picture);
    EXPECT_EQ(m_frame.backgroundNotices, std::vector<int>{110});
    // This file was never written. A path in the profile is not enough; the view's picture must
    // end up empty.
    m_frame.profile["FilePicture/strInterludePicture"] = m_strFolder + QStringLiteral("/gone.png");
    m_pView->OnPicture();
    EXPECT_EQ(m_pView->m_strPicture, "");
}

TEST_F(BackgroundViewTest, BarSitsAtTheTop)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the positions are
    // read after show().
    m_pView->show();
    EXPECT_EQ(m_pView->GetExtraControl(CBackgroundView::IDC_ON_OFF)->geometry(), QRect(2, 0, 52, 28));
    // The left edge is 2 + 52 + 4 = 58, and the picture button follows two widths of 104 further
    // on, at 266.
    EXPECT_EQ(m_pView->GetExtraControl(CBackgroundView::IDC_AUTO_START)->geometry(), QRect(58, 0, 104, 28));
    EXPECT_EQ(m_pView->GetExtraControl(CBackgroundView::IDC_PICTURE)->geometry().left(), 58 + 208);
    // The right-hand buttons from the edge leftwards, each as wide as its caption needs, 52 at least.
    auto w = [this](int nId) { return ctl::BarWidth(m_pView->GetExtraControl(nId), 52); };
    EXPECT_EQ(m_pView->GetExtraControl(1219)->geometry(), QRect(900 - 2 - w(1219), 0, w(1219), 28));
    // Each left edge is 898 less the widths up to and including that button. If all four had the
    // minimum of 52, this one would start at 898 - 208 = 690.
    EXPECT_EQ(m_pView->GetExtraControl(CBackgroundView::IDC_OPEN)->geometry().left(),
              900 - 2 - w(1219) - w(1200) - w(1199) - w(CBackgroundView::IDC_OPEN));
    EXPECT_EQ(m_pView->GetExtraControl(1198)->geometry().left(),
              900 - 2 - w(1219) - w(1200) - w(1199) - w(CBackgroundView::IDC_OPEN) - w(1198));
    EXPECT_EQ(m_pView->GetList()->geometry(), QRect(0, 28, 900, 272));
}

}  // namespace
