/*
 * Runs CRecordingView with a fake frame and checks its buttons, its stored settings, the names it
 * gives to recordings, and how the list, the Record folder and Record.txt stay in step. The view
 * takes its settings from the frame's profile in OnInitialUpdate, so a case fills the profile
 * before that call and reads it afterwards to see what was written back. Function members of the
 * view and its list stand in for the search for the capture tool and for the message boxes. The
 * Record folder on disk is the same for these cases, which is why SetUp empties it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>

#include <map>

#include "common/TestUtil.h"
#include "library/recording/RecordingView.h"
#include "shell/Paths.h"
#include "shell/controls/ColorButton.h"

namespace {

// Holds the profile in a map under "section/key", such as "Recording/Mixer"; a key that was not
// written reads as an empty string. Device counts are plain fields that a case may change while
// the view is alive. Flags and modes are kept in the order of the calls, so back() is the latest
// one.
struct FakeFrame : CRecordingFrameServices {
    std::map<QString, QString> profile;
    int nVideo = 0;
    int nAudio = 0;
    bool bSound = false;
    std::vector<bool> flags;
    std::vector<int> modes;
    int nRender = 0;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        auto it = profile.find(s + QLatin1Char('/') + k);
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + QLatin1Char('/') + k] = v;
    }
    void SetRecordFlag(bool b) override { flags.push_back(b); }
    void SetRecordingMode(int n) override { modes.push_back(n); }
    void SetRenderEvent() override { ++nRender; }
    bool HasSoundCapture() const override { return bSound; }
    int GetVideoCaptureCount() const override { return nVideo; }
    int GetAudioCaptureCount() const override { return nAudio; }
};

class RecordingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path ends with a separator: the cases append file names to it directly.
        m_strFolder = NativePath(CRecordingView::RecordFolder());
        // Every case starts with an empty Record folder.
        QDir(m_strFolder).removeRecursively();
        // The removal takes the folder itself away too, so it must be made again before a case
        // writes into it.
        QDir().mkpath(m_strFolder);
    }
    // Returns a view on which OnInitialUpdate has not run yet. The case calls it, after the
    // profile is filled and with the tool hook in place, because the mode buttons depend on both.
    std::unique_ptr<CRecordingView> Make(bool bTool)
    {
        auto p = std::make_unique<CRecordingView>(&m_frame);
        // Captured by value, as the view calls the function after Make has returned.
        p->m_fnFindCaptureTool = [bTool] { return bTool; };
        // Reads m_bConfirm at the moment of the question, so a case can change the answer between
        // two calls on the same view.
        p->GetListView()->m_fnConfirm = [this](const QString&) { return m_bConfirm; };
        p->GetListView()->m_fnErrorBox = [](const QString&) {};
        p->resize(900, 300);
        return p;
    }
    // The cast is not checked, so nId must be the id of one of the mode buttons.
    QRadioButton* Mode(CRecordingView& v, int nId) { return static_cast<QRadioButton*>(v.GetControl(nId)); }

    QString m_strFolder;
    FakeFrame m_frame;
    bool m_bConfirm = true;
};

TEST_F(RecordingViewTest, ModesFollowTheCaptureTool)
{
    struct Case {
        bool bTool;
        const char* stored;
        int mode;
        int checkedId;
    };
    // The same button stands for another mode once the tool is found: MODE1 is mode 1 without it
    // and mode 0 with it. Mode 2 needs the tool, so a stored "2" falls back to 1 without it. The
    // stored 258 is 256 + 2, and its low byte gives mode 2.
    const Case cases[] = {
        {false, "2", 1, CRecordingView::IDC_MODE1},  {false, "1", 1, CRecordingView::IDC_MODE1},
        {false, "0", 0, CRecordingView::IDC_MODE2},  {true, "2", 2, CRecordingView::IDC_MODE3},
        {true, "258", 2, CRecordingView::IDC_MODE3},  // the upper bits are not the mode
        {true, "0", 0, CRecordingView::IDC_MODE1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        m_frame.profile["Recording/Mixer"] = QString::fromLatin1(c.stored);
        auto v = Make(c.bTool);
        v->OnInitialUpdate();
        EXPECT_EQ(v->m_nRecordMode, c.mode);
        EXPECT_TRUE(Mode(*v, c.checkedId)->isChecked());
        // The mode really in use is written back, so "258" becomes "2", and "2" without the tool
        // becomes "1".
        EXPECT_EQ(m_frame.profile["Recording/Mixer"], QString::number(c.mode));
        EXPECT_EQ(m_frame.modes.back(), c.mode);
        EXPECT_EQ(Mode(*v, CRecordingView::IDC_MODE1)->text(), c.bTool ? "Audio" : "MIC Input + Music");
    }
    auto v = Make(false);
    v->OnInitialUpdate();
    // The loop left "0" in the profile, so this view already starts in mode 0 and the first two
    // calls must leave it there. The last call shows that a button does change the mode.
    v->OnModeButton(CRecordingView::IDC_MODE2);
    EXPECT_EQ(v->m_nRecordMode, 0);
    v->OnModeButton(CRecordingView::IDC_MODE3);  // not offered without the tool
    EXPECT_EQ(v->m_nRecordMode, 0);
    v->OnModeButton(CRecordingView::IDC_MODE1);
    EXPECT_EQ(v->m_nRecordMode, 1);
}

TEST_F(RecordingViewTest, CutOffSettingAndTypedText)
{
    // The setting is a switch and a number of seconds with a comma between them: "1,2.5" means
    // switched on, 2.5 seconds.
    m_frame.profile["Recording/Cutsoff"] = "1,2.5";
    auto v = Make(true);
    v->OnInitialUpdate();
    EXPECT_TRUE(static_cast<QCheckBox*>(v->GetControl(CRecordingView::IDC_CUTOFF_CHECK))->isChecked());
    EXPECT_DOUBLE_EQ(v->m_fCutoffSeconds, 2.5);
    auto* pBox = static_cast<QComboBox*>(v->GetControl(CRecordingView::IDC_CUTOFF_BOX));
    EXPECT_EQ(pBox->currentText(), "2.5");

    // Changing the text of the box is enough: the number and the profile follow at once, and the
    // switch in front of the comma is kept.
    pBox->setEditText(QStringLiteral("4.25"));
    EXPECT_DOUBLE_EQ(v->m_fCutoffSeconds, 4.25);
    EXPECT_EQ(m_frame.profile["Recording/Cutsoff"], "1,4.25");
    // Text that is not a number is put back to the last valid one, so box, string and number do
    // not drift apart.
    pBox->setEditText(QStringLiteral("4x"));
    EXPECT_EQ(pBox->currentText(), "4.25");
    EXPECT_EQ(v->m_strCutoff, "4.25");

    // Without a comma the value is not taken as seconds, and the cut-off starts at 0.0. A second
    // view is needed, since the setting is read at the start.
    m_frame.profile["Recording/Cutsoff"] = "2.5";
    auto w = Make(true);
    w->OnInitialUpdate();
    EXPECT_EQ(w->m_strCutoff, "0.0");
    EXPECT_DOUBLE_EQ(w->m_fCutoffSeconds, 0.0);
}

TEST_F(RecordingViewTest, RecordSwitchTellsTheFrame)
{
    // Set before OnInitialUpdate, as the record button is enabled there from what the frame
    // reports.
    m_frame.bSound = true;
    auto v = Make(true);
    v->OnInitialUpdate();
    EXPECT_TRUE(v->GetControl(CRecordingView::IDC_RECORD)->isEnabled());
    // OnRecord is a switch. The first call starts, locks the mode and MP4 buttons and stores "1";
    // the second stops and stores "0".
    v->OnRecord();
    EXPECT_EQ(static_cast<CColorButton*>(v->GetControl(CRecordingView::IDC_RECORD))->text(), "Stop Record");
    EXPECT_FALSE(Mode(*v, CRecordingView::IDC_MODE1)->isEnabled());
    EXPECT_FALSE(v->GetControl(CRecordingView::IDC_MP4)->isEnabled());
    EXPECT_EQ(m_frame.flags.back(), true);
    EXPECT_EQ(m_frame.profile["Recording/Capture"], "1");
    EXPECT_GT(m_frame.nRender, 0);
    v->OnRecord();
    EXPECT_EQ(m_frame.flags.back(), false);
    EXPECT_EQ(m_frame.profile["Recording/Capture"], "0");
    // The second and third modes need one and two video devices.
    EXPECT_FALSE(Mode(*v, CRecordingView::IDC_MODE2)->isEnabled());
    // The view learns of a new device when UpdateRecordState asks the frame again. One video
    // device opens the second mode and leaves the third closed.
    m_frame.nVideo = 1;
    v->UpdateRecordState();
    EXPECT_TRUE(Mode(*v, CRecordingView::IDC_MODE2)->isEnabled());
    EXPECT_FALSE(Mode(*v, CRecordingView::IDC_MODE3)->isEnabled());

    v->OnMp4();
    EXPECT_EQ(static_cast<CColorButton*>(v->GetControl(CRecordingView::IDC_MP4))->text(), "MP4 ON");
    EXPECT_EQ(m_frame.profile["Recording/EnableMP4"], "1");

    // A frame of its own, because m_frame already reports sound capture. With no capture device of
    // any kind there is nothing to record. It is declared before the view and so outlives it.
    FakeFrame none;
    CRecordingView w(&none);
    w.m_fnFindCaptureTool = [] { return false; };
    w.OnInitialUpdate();
    EXPECT_FALSE(w.GetControl(CRecordingView::IDC_RECORD)->isEnabled());
}

TEST_F(RecordingViewTest, FileNamesAreNumberedFreeAndSafe)
{
    auto v = Make(true);
    v->OnInitialUpdate();
    // Four rows in the list make the next number 005. The count comes from the list: these files
    // are not on disk.
    for (int i = 0; i < 4; ++i)
        v->GetListView()->List().InsertRecordingRow(i, m_strFolder, QStringLiteral("%1.mp3").arg(i), QString(), {}, {},
                                                    {}, {});
    // The plain name and "(1)" are both taken, so the search for a free name goes on to "(2)".
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("005 - Hello - Band.mp3"), "x"));
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("005 - Hello - Band (1).mp3"), "x"));
    EXPECT_EQ(v->BuildRecordFileName(QStringLiteral(".mp3"), QStringLiteral("Hello"), QStringLiteral("Band"),
                                     QString()),
              "005 - Hello - Band (2).mp3");
    // A singer, when given, becomes the last part of the name. Nothing on disk has this name, so
    // no counter is added.
    EXPECT_EQ(v->BuildRecordFileName(QStringLiteral(".avi"), QStringLiteral("Hello"), QStringLiteral("Band"),
                                     QStringLiteral("Anna")),
              "005 - Hello - Band - Anna.avi");

    const QString evil = v->BuildRecordFileName(QStringLiteral(".mp3"), QStringLiteral("a/b"), QStringLiteral("x"),
                                                QStringLiteral("../../../etc/\npasswd"));
    EXPECT_FALSE(evil.contains(QLatin1Char('/')));
    EXPECT_FALSE(evil.contains(QLatin1Char('\n')));
    // The folder path ends with a separator, so absolutePath() gives the folder itself. The two
    // are equal just when the file would lie directly in it.
    EXPECT_EQ(QFileInfo(m_strFolder + evil).absolutePath(), QFileInfo(m_strFolder).absolutePath());
    // An extension with path characters is dropped as a whole, and the name ends after the artist.
    EXPECT_EQ(v->BuildRecordFileName(QStringLiteral("/../x"), QStringLiteral("T"), QStringLiteral("A"), QString()),
              "005 - T - A");
    // A title of 500 characters must not make the name longer than 100, extension included.
    EXPECT_LE(v->BuildRecordFileName(QStringLiteral(".mp3"), QString(500, QLatin1Char('t')), QStringLiteral("A"),
                                     QString())
                  .size(),
              100);
}

TEST_F(RecordingViewTest, StoredRecordingsMoveIntoTheFolderAndTheFileFollows)
{
    auto v = Make(true);
    v->OnInitialUpdate();
    v->LoadRecordList();
    // The capture starts in another folder, so finding it in the Record folder afterwards proves
    // the move.
    const QString capture = kttest::MakeTempFolder(QStringLiteral("capture")) +
                            QStringLiteral("/001 - Song - Band.mp3");
    ASSERT_TRUE(kttest::WriteAll(capture, "sound"));

    EXPECT_FALSE(v->StoreRecording(capture + QStringLiteral(".missing"), QStringLiteral("Anna|Song|Band")));
    // The text gives singer, title and artist first, then further fields. The memo is what stands
    // in the parentheses of the last one, so "great take" lands in column 4 and "Anna" in column
    // 5.
    ASSERT_TRUE(
        v->StoreRecording(capture, QStringLiteral("Anna|Song|Band|f.mp3|D:\\|Alb|[0,0,0,0,0,0,0,0,0](great take)")));
    EXPECT_FALSE(QFileInfo::exists(capture));
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("001 - Song - Band.mp3")));
    CRecordList& list = v->GetListView()->List();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetRowText(0, 1), "001");
    EXPECT_EQ(list.GetRowText(0, 2), "Song");
    EXPECT_EQ(list.GetRowText(0, 4), "great take");
    EXPECT_EQ(list.GetRowText(0, 5), "Anna");
    EXPECT_TRUE(v->GetControl(CRecordingView::IDC_CLEAR)->isEnabled());
    EXPECT_FALSE(v->GetControl(CRecordingView::IDC_DELETE)->isEnabled());  // nothing selected

    // Record.txt is written with each stored recording.
    CRecordList back;
    // Read by a second list, so the check rests on the file and not on the rows in memory.
    ASSERT_TRUE(back.LoadRecordFile(m_strFolder + QStringLiteral("Record.txt")));
    EXPECT_EQ(back.GetRowText(0, 4), "great take");

    // A capture whose name is taken in the folder stays where it is and is listed there.
    ASSERT_TRUE(kttest::WriteAll(capture, "second"));
    ASSERT_TRUE(v->StoreRecording(capture, QStringLiteral("Ben|Song|Band")));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.RowFiles(1), QStringList{capture});
    // The first recording still holds "sound": the later capture with the same name did not
    // overwrite it.
    EXPECT_EQ(kttest::ReadAll(m_strFolder + QStringLiteral("001 - Song - Band.mp3")), "sound");
}

TEST_F(RecordingViewTest, DeleteClearAndCloseKeepTheFileInStep)
{
    auto v = Make(true);
    v->OnInitialUpdate();
    v->LoadRecordList();
    const QString cap = kttest::MakeTempFolder(QStringLiteral("cap2"));
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
        ASSERT_TRUE(kttest::WriteAll(cap + QLatin1Char('/') + QLatin1String(name), "x"));
        ASSERT_TRUE(v->StoreRecording(cap + QLatin1Char('/') + QLatin1String(name), QStringLiteral("S|T|A")));
    }
    ASSERT_TRUE(kttest::WriteAll(m_strFolder + QStringLiteral("keep.txt"), "mine"));

    CRecListView* pList = v->GetListView();
    pList->selectRow(0);
    // A refused question must leave the row and its file alone.
    m_bConfirm = false;
    v->OnDelete();
    EXPECT_EQ(pList->List().GetItemCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("a.mp3")));
    m_bConfirm = true;
    // Selecting again makes this delete independent of what the refused one did to the selection.
    pList->selectRow(0);
    v->OnDelete();
    ASSERT_EQ(pList->List().GetItemCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("a.mp3")));
    // The former 002 is now 001: the view renumbers after deleting, which
    // CRecordList::DeleteRecordings by itself does not do. Record.txt is rewritten to match, with
    // two rows.
    EXPECT_EQ(pList->List().GetRowText(0, 1), "001");
    CRecordList back;
    ASSERT_TRUE(back.LoadRecordFile(m_strFolder + QStringLiteral("Record.txt")));
    EXPECT_EQ(back.GetItemCount(), 2);

    v->OnClear();
    EXPECT_EQ(pList->List().GetItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("b.mp3")));
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + QStringLiteral("keep.txt")));     // not a listed recording
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + QStringLiteral("Record.txt")));  // an empty list has no file
}

TEST_F(RecordingViewTest, LayoutPutsTheBarAtTheBottom)
{
    auto v = Make(false);
    v->OnInitialUpdate();
    // Children of a hidden window are never visible, so without this call the two visibility
    // checks at the end would prove nothing.
    v->show();
    // The bar is 28 high in a window of 300, so it starts at 272, and the list takes the space
    // above. Record ends at 2 + 104 = 106, where the first mode button begins; Delete ends at 846,
    // where Clear begins.
    EXPECT_EQ(v->GetControl(CRecordingView::IDC_RECORD)->geometry(), QRect(2, 272, 104, 28));
    EXPECT_EQ(v->GetControl(CRecordingView::IDC_MODE1)->geometry(), QRect(106, 272, 156, 28));
    EXPECT_EQ(v->GetControl(CRecordingView::IDC_CLEAR)->geometry(), QRect(900 - 54, 272, 52, 28));
    EXPECT_EQ(v->GetControl(CRecordingView::IDC_DELETE)->geometry(), QRect(900 - 106, 272, 52, 28));
    EXPECT_EQ(v->GetListView()->geometry(), QRect(0, 0, 900, 272));
    EXPECT_FALSE(v->GetControl(CRecordingView::IDC_MODE3)->isVisible());
    EXPECT_FALSE(v->GetControl(CRecordingView::IDC_CUTOFF_BOX)->isVisible());
}

}  // namespace
