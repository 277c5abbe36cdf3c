/*
 * Drives the advert, picture and message panel views against a fake frame that records what they
 * ask of it and answers dialogs from scripted fields. A test sets openAnswer, saveAnswer or bYes
 * first, then clicks a button or calls a handler, and checks the frame's counters, the settings
 * hash, the rows and the files on disk. Loading a list takes a detour: the view hands a tree path
 * to SelectSourcePath, and the fnOpenList hook opens the file in the same view. The view, the
 * frame and the services share one fixture, so state set by one step carries into the next within
 * a test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QHash>

#include "AnnounceTestUtil.h"
#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "common/TestUtil.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorComboBox.h"

using namespace announcetest;

namespace {

// The frame as the panel views see it: its fields, the source tree (which opens lists in the view
// under test), the settings file and the user's scripted answers.
class FakeViewFrame : public CAnnounceViewFrame {
public:
    bool bAdvertMode = false;
    int nStartAdvertMode = 0;
    // The countdowns start at -1, so a later 0 proves that the view really set it.
    int nAdvertCountdown = -1;
    // Counts the advert and slide setters together but not SetCallCountdown. Tests compare it
    // before and after a call to prove that a handler did nothing, which the countdown value alone
    // can't show when 0 is set twice.
    int nCountdownSets = 0;
    bool bSlideStarted = false;
    int nStartSlideShow = 0;
    int nSlideCountdown = -1;
    bool bCallShowing = false;
    int nCallCountdown = -1;
    // -1 means the view has never reported the option. The bool setters store 0 or 1, so a 0 shows
    // that the value was passed on.
    int nCallAuto = -1, nQueueAuto = -1, nQueueSize = -1;
    QStringList nextSingers;
    QStringList sourcePaths;
    // Stands for the source tree opening a list. While it is empty, SelectSourcePath just records
    // the path.
    std::function<void(const QString&)> fnOpenList;
    std::vector<Notice> notices;
    // Keyed "section/key", as in "CAdvertiseView/strOpenFile". Handing the hash to another frame
    // imitates a restart with the same settings.
    QHash<QString, QString> profile;
    QStringList openAnswer;
    QString saveAnswer;
    bool bYes = true;
    int nQuestions = 0;
    QStringList errors;
    // Filled by both the open and the save dialog, so an empty list means that neither was shown.
    QStringList startFolders;

    bool IsAdvertMode() const override { return bAdvertMode; }
    // Turns the mode on as well as counting, so IsAdvertMode answers true from then on and a
    // second Play can be seen not to start it again.
    void StartAdvertMode() override
    {
        ++nStartAdvertMode;
        bAdvertMode = true;
    }
    void SetAdvertCountdown(int n) override
    {
        nAdvertCountdown = n;
        ++nCountdownSets;
    }
    bool IsSlideShowStarted() const override { return bSlideStarted; }
    void StartSlideShow() override
    {
        ++nStartSlideShow;
        bSlideStarted = true;
    }
    void SetSlideCountdown(int n) override
    {
        nSlideCountdown = n;
        ++nCountdownSets;
    }
    bool IsCallShowing() const override { return bCallShowing; }
    void SetCallCountdown(int n) override { nCallCountdown = n; }
    void SetCallAuto(bool b) override { nCallAuto = b; }
    void SetQueueAuto(bool b) override { nQueueAuto = b; }
    void SetQueueSize(int n) override { nQueueSize = n; }
    void ShowNextSingers(const QString& s) override { nextSingers << s; }
    void SelectSourcePath(const QString& s) override
    {
        // Drops the first two parts of the tree path. In "ZEMO Karaoke/Advertisement//tmp/ads.txt"
        // the inner search finds the slash at 12, the outer one starts at 13 and finds 26, and
        // mid(27) leaves "/tmp/ads.txt" with its own slashes. The hook runs before this call
        // returns, so the rows are there as soon as OnLoad is done.
        sourcePaths << s;
        if (fnOpenList)
            fnOpenList(s.mid(s.indexOf(QLatin1Char('/'), s.indexOf(QLatin1Char('/')) + 1) + 1));
    }
    void PostThreadNotify(int nCase, int nCode, const QString& text) override
    {
        notices.push_back({nCase, nCode, text});
    }
    // A key that was never written gives an empty string, so a new frame behaves like a first
    // start.
    QString GetProfileString(const QString& s, const QString& k) const override { return profile.value(s + '/' + k); }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override { profile[s + '/' + k] = v; }
    // An empty openAnswer plays the part of a cancelled dialog. The start folder is noted even
    // then.
    QStringList AskOpenFileNames(const QString&, const QString&, const QString& start, bool) override
    {
        startFolders << start;
        return openAnswer;
    }
    QString AskSaveFileName(const QString&, const QString&, const QString& start) override
    {
        startFolders << start;
        return saveAnswer;
    }
    bool AskYesNo(const QString&) override
    {
        ++nQuestions;
        return bYes;
    }
    void ShowError(const QString& s) override { errors << s; }
};

// Gives an empty array for a missing file as well as for an empty one, so a test that needs the
// file to exist has to check that separately.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct PanelFixture : ::testing::Test {
    FakeViewFrame frame;
    FakeServices services;
    QString dir;

    void SetUp() override
    {
        dir = kttest::MakeTempFolder(QStringLiteral("panel"));
        for (const char* n : {"a.png", "b.png", "c.png"})
            WritePng(dir + QLatin1Char('/') + QLatin1String(n));
    }
    QString P(const char* name) const { return dir + QLatin1Char('/') + QLatin1String(name); }
    // The result of Button is dereferenced at once, so nId has to name a button of that view, not
    // one of its check boxes.
    static bool On(CAnnouncePanelView& v, int nId) { return v.Button(nId)->isEnabled(); }
};

// ---------------------------------------------------------------------------------------------
// Advert view

struct AdvertiseViewTest : PanelFixture {
    // Belongs to the derived fixture, so it is destroyed before the frame and services whose
    // addresses it was given.
    std::unique_ptr<CAdvertiseView> view;
    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so the base one has to be called here to
        // create the folder and pictures.
        PanelFixture::SetUp();
        view = std::make_unique<CAdvertiseView>(&frame, &services);
        view->resize(800, 300);
        // Looks up view when it is called, so the list opens in the view this fixture holds at
        // that time.
        frame.fnOpenList = [this](const QString& path) { view->Adverts().OpenListFile(path); };
    }
    // Takes the names by value because they are turned into full paths in place. Rows get in
    // through OnOpen, so the remembered file changes with each call too.
    void AddPictures(QStringList names)
    {
        for (QString& n : names)
            n = dir + QLatin1Char('/') + n;
        frame.openAnswer = names;
        view->OnOpen();
    }
};

TEST_F(AdvertiseViewTest, EmptyListEnablesOnlyOpenLoadAndAppend)
{
    using V = CAdvertiseView;
    for (int nId : {V::ID_PREV, V::ID_PLAY, V::ID_STOP, V::ID_NEXT, V::ID_NEW, V::ID_SAVE, V::ID_SAVE_AS})
        EXPECT_FALSE(On(*view, nId)) << nId;
    for (int nId : {V::ID_OPEN, V::ID_LOAD, V::ID_APPEND})
        EXPECT_TRUE(On(*view, nId)) << nId;
}

TEST_F(AdvertiseViewTest, OpenAddsCheckedRowsAndRemembersTheFile)
{
    AddPictures({"a.png", "b.png"});
    ASSERT_EQ(view->Adverts().GetItemCount(), 2);
    const _ITEMINFO& row = *view->Adverts().GetRow(1);
    // The index text counts from one with three digits: row 1 shows "002".
    EXPECT_EQ(CAnnounceList::RowIndex(row), QStringLiteral("002"));
    EXPECT_EQ(CAnnounceList::RowSeconds(row), QStringLiteral("10"));
    EXPECT_EQ(CAdvList::RowSchedule(row), QString::fromUtf16(kDefaultAdvertSchedule));
    EXPECT_TRUE(view->Adverts().IsChecked(1));
    // With several files chosen, the last one is remembered, here b.png of a.png and b.png.
    EXPECT_EQ(frame.profile.value("CAdvertiseView/strOpenFile"), P("b.png"));
    // The next Open starts in that file's folder.
    frame.openAnswer.clear();
    // The cancelled dialog adds nothing; it is opened to see its start folder. The setting holds
    // the full path of b.png, and the view passes on the folder part.
    view->OnOpen();
    EXPECT_EQ(frame.startFolders.back(), dir);
}

TEST_F(AdvertiseViewTest, OneCheckedAdvertPlayAndStop)
{
    // One checked row is enough for Play, but Prev and Next need more to move between.
    AddPictures({"a.png"});
    EXPECT_FALSE(On(*view, CAdvertiseView::ID_PREV));
    EXPECT_FALSE(On(*view, CAdvertiseView::ID_NEXT));
    EXPECT_TRUE(On(*view, CAdvertiseView::ID_PLAY));
    EXPECT_FALSE(On(*view, CAdvertiseView::ID_STOP));
    ClickWidget(view->Button(CAdvertiseView::ID_PLAY));
    EXPECT_EQ(view->m_bPlaying, 1);
    EXPECT_EQ(frame.nStartAdvertMode, 1);
    EXPECT_EQ(frame.nAdvertCountdown, 0);
    EXPECT_FALSE(On(*view, CAdvertiseView::ID_PLAY));
    EXPECT_TRUE(On(*view, CAdvertiseView::ID_STOP));
    // Play again changes nothing.
    const int nSets = frame.nCountdownSets;
    view->OnPlay();
    // The countdown is already 0 here, so the number of calls is what shows that the second Play
    // did nothing.
    EXPECT_EQ(frame.nCountdownSets, nSets);
    ClickWidget(view->Button(CAdvertiseView::ID_STOP));
    EXPECT_EQ(view->m_bPlaying, 0);
    EXPECT_TRUE(frame.bAdvertMode);  // advert mode stays on
    EXPECT_TRUE(On(*view, CAdvertiseView::ID_PLAY));
}

// Stop has two conditions, tried one after the other: first nothing is playing, then something
// plays but no row is checked. In the second case m_bPlaying stays 1.
TEST_F(AdvertiseViewTest, StopWithoutPlayingOrCheckedAdvertsChangesNothing)
{
    AddPictures({"a.png"});
    view->OnStop();
    EXPECT_EQ(frame.nCountdownSets, 0);
    view->OnPlay();
    view->Adverts().SetChecked(0, false);
    // Taken after the row is unchecked, so a countdown set by that change would not be blamed on
    // OnStop.
    const int nSets = frame.nCountdownSets;
    view->OnStop();
    EXPECT_EQ(view->m_bPlaying, 1);
    EXPECT_EQ(frame.nCountdownSets, nSets);
}

TEST_F(AdvertiseViewTest, PrevStepsBackOnlyBelowTheFirstRow)
{
    AddPictures({"a.png", "b.png", "c.png"});
    // Set before Play so that the view finds the mode already on and has no reason to call
    // StartAdvertMode.
    frame.bAdvertMode = true;
    view->OnPlay();
    EXPECT_EQ(frame.nStartAdvertMode, 0);  // already in advert mode: its fields stay
    view->Adverts().SetCurrentRow(0);
    // Play may have left 0 already, so 99 is planted to show that Prev sets the countdown itself.
    // On row 0 it does so without asking for a step back; on row 2 it sets m_bStepBack to 1.
    frame.nAdvertCountdown = 99;
    view->OnPrev();
    EXPECT_EQ(view->Adverts().m_bStepBack, 0);
    EXPECT_EQ(frame.nAdvertCountdown, 0);
    view->Adverts().SetCurrentRow(2);
    view->OnPrev();
    EXPECT_EQ(view->Adverts().m_bStepBack, 1);
    frame.nAdvertCountdown = 99;
    view->OnNext();
    EXPECT_EQ(frame.nAdvertCountdown, 0);
}

TEST_F(AdvertiseViewTest, NewPostsTheDummyPath)
{
    // New is disabled on an empty list and a disabled button ignores clicks, so a row is needed
    // first.
    AddPictures({"a.png"});
    ClickWidget(view->Button(CAdvertiseView::ID_NEW));
    ASSERT_EQ(frame.notices.size(), 1u);
    EXPECT_EQ(frame.notices[0].nCase, NOTIFY_PANEL_COMMAND);
    EXPECT_EQ(frame.notices[0].nCode, PANEL_SELECT_LIST);
    // The view doesn't empty the list itself but posts a path to open. This frame merely stores
    // the notice, so the row remains here.
    EXPECT_EQ(frame.notices[0].text, QStringLiteral("C:\\dummy"));
    EXPECT_EQ(frame.nAdvertCountdown, 0);
}

TEST_F(AdvertiseViewTest, SaveAsLoadAndAppend)
{
    AddPictures({"a.png", "b.png"});
    frame.saveAnswer = P("ads.txt");
    view->OnSaveAs();
    ASSERT_TRUE(QFile::exists(P("ads.txt")));

    // Load goes through the source tree and remembers the list file.
    view->Adverts().DeleteAllRows();
    frame.openAnswer = {P("ads.txt")};
    view->OnLoad();
    // Stops the test before sourcePaths[0] would be read from an empty list.
    ASSERT_EQ(frame.sourcePaths.size(), 1);
    EXPECT_EQ(frame.sourcePaths[0], QStringLiteral("ZEMO Karaoke/Advertisement/") + P("ads.txt"));
    EXPECT_EQ(view->Adverts().GetItemCount(), 2);
    EXPECT_EQ(frame.profile.value("ListLoadFile/CAdvListView"), P("ads.txt"));
    EXPECT_EQ(view->GetListFile(), P("ads.txt"));
    EXPECT_EQ(frame.nAdvertCountdown, 0);

    // Append to an advert list adds the rows; to a picture list it is refused.
    const QByteArray before = ReadAll(P("ads.txt"));
    frame.openAnswer = {P("ads.txt")};
    view->OnAppend();
    // Append works on the chosen file, not on the rows in the view: the file on disk must grow.
    EXPECT_GT(ReadAll(P("ads.txt")).size(), before.size());
    EXPECT_TRUE(frame.errors.isEmpty());

    // Writes a genuine picture list, so the refusal comes from the kind of list and not from a
    // damaged file.
    CPicList pictures;
    pictures.InsertPicture(0, "001", dir, "a.png", "30", true);
    ASSERT_TRUE(pictures.WriteTextList(P("pics.txt"), FALSE));
    const QByteArray pics = ReadAll(P("pics.txt"));
    frame.openAnswer = {P("pics.txt")};
    view->OnAppend();
    EXPECT_EQ(frame.errors, QStringList{QStringLiteral("Advertisement : Invalid ZEMO Unicode *.txt file")});
    // Comparing the bytes shows that the file was turned down before anything was written to it.
    EXPECT_EQ(ReadAll(P("pics.txt")), pics);
}

TEST_F(AdvertiseViewTest, SaveAsksAndWritesTheCurrentFile)
{
    AddPictures({"a.png"});
    frame.saveAnswer = P("ads.txt");
    view->OnSaveAs();
    // Reopening makes ads.txt the current list file, which OnSave then writes to.
    view->Adverts().OpenListFile(P("ads.txt"));
    AddPictures({"b.png"});
    frame.bYes = false;
    view->OnSave();
    // Reopening replaces the rows with what is on disk. The view held two rows, the answer was No,
    // so the file still has one; after the Yes below it has two.
    view->Adverts().OpenListFile(P("ads.txt"));
    EXPECT_EQ(view->Adverts().GetItemCount(), 1);
    AddPictures({"b.png"});
    frame.bYes = true;
    view->OnSave();
    view->Adverts().OpenListFile(P("ads.txt"));
    EXPECT_EQ(view->Adverts().GetItemCount(), 2);
    EXPECT_EQ(frame.nQuestions, 2);
}

TEST_F(AdvertiseViewTest, LastPositionIsWrittenOnEachClickAndReadAtStart)
{
    ClickWidget(view->LastPositionBox(), view->LastPositionBox()->BoxRect().center());
    EXPECT_EQ(view->m_bLastPosition, 1);
    EXPECT_EQ(frame.profile.value("CAdvertiseView/bLastPosition"), QStringLiteral("1"));
    // A second view on the same frame stands for a restart. Nothing is called on it before the
    // checks, so its constructor must have read the setting.
    CAdvertiseView again(&frame, &services);
    EXPECT_EQ(again.m_bLastPosition, 1);
    EXPECT_EQ(again.LastPositionBox()->m_nState, 1);
    ClickWidget(view->LastPositionBox(), view->LastPositionBox()->BoxRect().center());
    // Switching off writes "0" instead of removing the key.
    EXPECT_EQ(frame.profile.value("CAdvertiseView/bLastPosition"), QStringLiteral("0"));
}

TEST_F(AdvertiseViewTest, LayoutOfTheBar)
{
    using V = CAdvertiseView;
    view->show();  // hidden widgets get their size events when shown
    // The bar starts 2 pixels in and its left buttons are 52 wide, so the second begins at 2 + 52
    // = 54 and the check box, after four of them, at 210.
    EXPECT_EQ(view->Button(V::ID_PREV)->geometry(), QRect(2, 0, 52, 28));
    EXPECT_EQ(view->Button(V::ID_PLAY)->x(), 54);
    EXPECT_EQ(view->Control(V::ID_LAST_POSITION)->geometry(), QRect(2 + 4 * 52, 0, 104, 28));
    // The right-hand buttons from the edge leftwards, each as wide as its caption needs, 52 at least.
    auto w = [&](int nId) { return ctl::BarWidth(view->Button(nId), 52); };
    EXPECT_EQ(view->Button(V::ID_APPEND)->geometry(), QRect(800 - 2 - w(V::ID_APPEND), 0, w(V::ID_APPEND), 28));
    // New is the sixth button from the right. If every caption fitted into 52 pixels, it would
    // start at 800 - 2 - 6 * 52 = 486.
    EXPECT_EQ(view->Button(V::ID_NEW)->x(), 800 - 2 - w(V::ID_APPEND) - w(V::ID_SAVE_AS) - w(V::ID_SAVE) -
                                                w(V::ID_LOAD) - w(V::ID_OPEN) - w(V::ID_NEW));
    // The list takes what the 28 pixel bar leaves: 300 - 28 = 272.
    EXPECT_EQ(view->List()->geometry(), QRect(0, 28, 800, 272));
    EXPECT_EQ(view->LastPositionBox()->toolTip(), QStringLiteral("Last Position"));
}

// ---------------------------------------------------------------------------------------------
// Picture view

struct PictureViewTest : PanelFixture {
    // Like the advert view, it is destroyed before the frame and services in the base fixture.
    std::unique_ptr<CPictureView> view;
    void SetUp() override
    {
        PanelFixture::SetUp();
        view = std::make_unique<CPictureView>(&frame, &services);
        view->resize(700, 300);
        frame.fnOpenList = [this](const QString& path) { view->Pictures().OpenListFile(path); };
    }
    void Add(QStringList names)
    {
        for (QString& n : names)
            n = dir + QLatin1Char('/') + n;
        frame.openAnswer = names;
        view->OnOpen();
    }
};

TEST_F(PictureViewTest, OpenAddsThirtySecondSlides)
{
    Add({"a.png", "b.png"});
    ASSERT_EQ(view->Pictures().GetItemCount(), 2);
    // New slides get 30 seconds, where new adverts get 10.
    EXPECT_EQ(CAnnounceList::RowSeconds(*view->Pictures().GetRow(0)), QStringLiteral("30"));
    EXPECT_TRUE(view->Pictures().IsChecked(1));
    EXPECT_EQ(frame.profile.value("CPictureView/strOpenFile"), P("b.png"));
    EXPECT_TRUE(On(*view, CPictureView::ID_PREV));
    EXPECT_TRUE(On(*view, CPictureView::ID_PLAY));
}

TEST_F(PictureViewTest, OnePlayableRowDisablesPrevAndNextAndTheyDoNothing)
{
    Add({"a.png"});
    EXPECT_FALSE(On(*view, CPictureView::ID_PREV));
    EXPECT_FALSE(On(*view, CPictureView::ID_NEXT));
    view->OnPlay();
    EXPECT_EQ(frame.nStartSlideShow, 1);
    // Taken after Play, so whatever Play itself set is not counted against the calls that follow.
    const int nSets = frame.nCountdownSets;
    // The button is disabled, but the handler is called directly, so it has to make the check
    // itself.
    view->OnPrev();
    EXPECT_EQ(frame.nCountdownSets, nSets);
    // Next with one playable row still fetches (only Prev needs two).
    view->OnNext();
    EXPECT_EQ(frame.nCountdownSets, nSets + 1);
    // A second Play changes nothing; a started slide show is not cleared again.
    view->OnPlay();
    EXPECT_EQ(frame.nCountdownSets, nSets + 1);
    view->OnStop();
    view->OnPlay();
    // The first Play set bSlideStarted through StartSlideShow and Stop doesn't reset it, so
    // playing again after a stop leaves the count at 1.
    EXPECT_EQ(frame.nStartSlideShow, 1);
}

TEST_F(PictureViewTest, StopWithNoPlayableRowLeavesEverything)
{
    Add({"a.png"});
    view->OnPlay();
    // The slide show is playing when its last playable row is unchecked. Stop then returns early,
    // as in the advert view, and m_bPlaying stays 1.
    view->Pictures().SetChecked(0, false);
    view->OnStop();
    EXPECT_EQ(view->m_bPlaying, 1);
}

TEST_F(PictureViewTest, AppendRefusesOtherLists)
{
    Add({"a.png"});
    CAdvList ads;
    ads.InsertAdvert(0, "001", dir, "a.png", "10", QString::fromUtf16(kDefaultAdvertSchedule), true);
    ASSERT_TRUE(ads.WriteTextList(P("ads.txt"), FALSE));
    const QByteArray before = ReadAll(P("ads.txt"));
    frame.openAnswer = {P("ads.txt")};
    view->OnAppend();
    // The word before the colon names the view that refused the file, not the kind of list found
    // in it.
    EXPECT_EQ(frame.errors, QStringList{QStringLiteral("Picture : Invalid ZEMO Unicode *.txt file")});
    EXPECT_EQ(ReadAll(P("ads.txt")), before);

    frame.saveAnswer = P("pics.txt");
    view->OnSaveAs();
    const QByteArray pics = ReadAll(P("pics.txt"));
    frame.openAnswer = {P("pics.txt")};
    // The same row and the same handler succeed once the target is a picture list, so the earlier
    // refusal was due to the file.
    view->OnAppend();
    EXPECT_GT(ReadAll(P("pics.txt")).size(), pics.size());
}

TEST_F(PictureViewTest, SaveWithoutListFileAsksForANameAndLoadRemembersIt)
{
    view->OnSave();  // no rows: nothing asked
    EXPECT_TRUE(frame.startFolders.isEmpty());
    Add({"a.png", "c.png"});
    frame.saveAnswer = P("slides.txt");
    // Without a current list file Save goes straight to the name dialog and asks no yes/no
    // question.
    view->OnSave();
    EXPECT_EQ(frame.nQuestions, 0);
    ASSERT_TRUE(QFile::exists(P("slides.txt")));
    frame.openAnswer = {P("slides.txt")};
    view->OnLoad();
    EXPECT_EQ(frame.sourcePaths.back(), QStringLiteral("ZEMO Karaoke/Picture/") + P("slides.txt"));
    EXPECT_EQ(view->GetListFile(), P("slides.txt"));
    // With a list file Save asks first; No writes nothing.
    frame.bYes = false;
    // Removed beforehand, so that any write by Save would show up as the file coming back.
    QFile::remove(P("slides.txt"));
    view->OnSave();
    EXPECT_EQ(frame.nQuestions, 1);
    EXPECT_FALSE(QFile::exists(P("slides.txt")));
}

// ---------------------------------------------------------------------------------------------
// Message view

struct MessageViewTest : PanelFixture {
    // No fnOpenList is set for this view; the load test installs its own.
    std::unique_ptr<CMessageView> view;
    void SetUp() override
    {
        PanelFixture::SetUp();
        view = std::make_unique<CMessageView>(&frame, &services);
        view->resize(900, 300);
    }
};

TEST_F(MessageViewTest, CallOffOnlyWhileACallShows)
{
    EXPECT_FALSE(On(*view, CMessageView::ID_CALL_OFF));
    view->OnCallOff();
    EXPECT_EQ(frame.nCallCountdown, -1);
    frame.bCallShowing = true;
    // The flag changes outside the view, so the button stays as it was until UpdateButtons looks
    // at it again.
    view->UpdateButtons();
    EXPECT_TRUE(On(*view, CMessageView::ID_CALL_OFF));
    ClickWidget(view->Button(CMessageView::ID_CALL_OFF));
    EXPECT_EQ(frame.nCallCountdown, 0);
}

TEST_F(MessageViewTest, EmptyListEnablesOnlyLoad)
{
    using V = CMessageView;
    // Append is off as well, unlike in the advert view, where it stays on with an empty list.
    for (int nId : {V::ID_NEW, V::ID_SAVE, V::ID_SAVE_AS, V::ID_APPEND})
        EXPECT_FALSE(On(*view, nId)) << nId;
    EXPECT_TRUE(On(*view, V::ID_LOAD));
    view->Messages().AppendNewMessage();
    view->UpdateButtons();
    for (int nId : {V::ID_NEW, V::ID_SAVE, V::ID_SAVE_AS, V::ID_APPEND})
        EXPECT_TRUE(On(*view, nId)) << nId;
}

TEST_F(MessageViewTest, OptionsReachTheFrameAndSurviveARestart)
{
    // These are 0 and not -1 before any click, so the constructor reports the options to the
    // frame.
    EXPECT_EQ(frame.nCallAuto, 0);
    EXPECT_EQ(frame.nQueueSize, 0);
    ClickWidget(view->CallAutoBox(), view->CallAutoBox()->BoxRect().center());
    EXPECT_EQ(frame.nCallAuto, 1);
    ClickWidget(view->QueueAutoBox(), view->QueueAutoBox()->BoxRect().center());
    EXPECT_EQ(frame.nQueueAuto, 1);
    view->QueueSizeBox()->setCurrentIndex(1);
    EXPECT_EQ(frame.nQueueSize, 1);
    // Qt signals the change to -1 too, so the view has to ignore it or the stored size would be
    // overwritten.
    view->QueueSizeBox()->setCurrentIndex(-1);  // no selection: unchanged
    EXPECT_EQ(view->m_nQueueSize, 1);
    view->SaveSettings();
    EXPECT_EQ(frame.profile.value("MessageView/QueueSize"), QStringLiteral("1"));

    // A separate frame with copied settings: what arrives here can't be left over from the first
    // view's calls.
    FakeViewFrame frame2;
    frame2.profile = frame.profile;
    CMessageView again(&frame2, &services);
    EXPECT_EQ(again.CallAutoBox()->m_nState, 1);
    EXPECT_EQ(again.QueueAutoBox()->m_nState, 1);
    EXPECT_EQ(again.QueueSizeBox()->currentIndex(), 1);
    EXPECT_EQ(frame2.nCallAuto, 1);
    EXPECT_EQ(frame2.nQueueAuto, 1);
    EXPECT_EQ(frame2.nQueueSize, 1);
}

TEST_F(MessageViewTest, QueueButtonAsksForTheOverlay)
{
    ClickWidget(view->Button(CMessageView::ID_QUEUE));
    EXPECT_EQ(frame.nextSingers, QStringList{QStringLiteral("Button")});
}

TEST_F(MessageViewTest, AppendToANewNameIsRefusedAndCreatesNothing)
{
    view->Messages().AppendNewMessage();
    // This view asks for the Append target with the save dialog, which may return a name that
    // doesn't exist yet. The advert and picture views use the open dialog.
    frame.saveAnswer = P("new.txt");
    view->OnAppend();
    EXPECT_EQ(frame.errors, QStringList{QStringLiteral("Message : Invalid ZEMO Unicode *.txt file")});
    EXPECT_FALSE(QFile::exists(P("new.txt")));
    // saveAnswer still holds new.txt, so Save As creates the very file that Append was refused,
    // and the next Append finds a message list there.
    view->OnSaveAs();
    const QByteArray saved = ReadAll(P("new.txt"));
    ASSERT_FALSE(saved.isEmpty());
    view->OnAppend();
    EXPECT_GT(ReadAll(P("new.txt")).size(), saved.size());
}

TEST_F(MessageViewTest, LoadGoesThroughTheSourceTreeAndSavesSettings)
{
    view->Messages().AppendNewMessage();
    frame.saveAnswer = P("calls.txt");
    view->OnSaveAs();
    frame.fnOpenList = [this](const QString& path) { view->Messages().OpenListFile(path); };
    frame.openAnswer = {P("calls.txt")};
    view->OnLoad();
    EXPECT_EQ(frame.sourcePaths.back(), QStringLiteral("ZEMO Karaoke/Message/") + P("calls.txt"));
    EXPECT_EQ(view->GetListFile(), P("calls.txt"));
    // The test never calls SaveSettings. A key that was not written would read as an empty string,
    // so "0" proves that OnLoad saved the options.
    EXPECT_EQ(frame.profile.value("MessageView/CallAuto"), QStringLiteral("0"));
}

TEST_F(MessageViewTest, LayoutOfTheBar)
{
    using V = CMessageView;
    view->show();
    EXPECT_EQ(view->Button(V::ID_CALL_OFF)->geometry(), QRect(2, 0, 52, 28));
    // The check boxes are three button widths, 156, so the controls start at 2, 54, 210, 262 and
    // 314.
    EXPECT_EQ(view->Control(V::ID_CALL_AUTO)->geometry(), QRect(54, 0, 156, 28));
    EXPECT_EQ(view->Control(V::ID_QUEUE)->x(), 210);
    EXPECT_EQ(view->Control(V::ID_QUEUE_SIZE)->x(), 262);
    EXPECT_EQ(view->Control(V::ID_QUEUE_AUTO)->geometry(), QRect(314, 0, 156, 28));
    auto w = [&](int nId) { return ctl::BarWidth(view->Button(nId), 52); };
    EXPECT_EQ(view->Button(V::ID_APPEND)->x(), 900 - 2 - w(V::ID_APPEND));
    // Five buttons stand on the right here, as this bar has no Open.
    EXPECT_EQ(view->Button(V::ID_NEW)->x(),
              900 - 2 - w(V::ID_APPEND) - w(V::ID_SAVE_AS) - w(V::ID_SAVE) - w(V::ID_LOAD) - w(V::ID_NEW));
    EXPECT_EQ(view->List()->y(), 28);
}

}  // namespace
