// File filter, password, interlude picture and progress dialogs.
#include <gtest/gtest.h>

#include <QProgressBar>

#include "disc/tools/FileDialogs.h"
#include "platform/MessageQueue.h"
#include "shell/IniFile.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "tests/common/TestUtil.h"

namespace {

// Exercises four small dialogs by calling their slots and setting their controls directly, without
// a modal loop. Tests that depend on stored values use this fixture, which installs a fresh INI
// file as the application's and removes it again afterwards; they write keys, let a dialog load
// them, accept it and read the keys back. Choosers, message boxes and the worker thread are
// replaced through public members of the dialogs, which must be set before the action that uses
// them.
class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString strFolder = kttest::MakeTempFolder(QStringLiteral("filedlg-%1").arg(++s_nRun));
        m_pIni = std::make_unique<CIniFile>(strFolder + QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        m_strFolder = strFolder;
    }
    void TearDown() override { SetAppIniFile(nullptr); }
    QString Read(const QString& section, const QString& key) const
    {
        return m_pIni->ReadString(section, key, QStringLiteral("<none>"));
    }

    std::unique_ptr<CIniFile> m_pIni;
    // Kept for tests that need real files beside the INI file.
    QString m_strFolder;
    static inline int s_nRun = 0;
};

}  // namespace

TEST(FileFilterTypes, LabelsAndPatterns)
{
    const std::pair<int, const char*> patterns[] = {{0, "*.*"},
                                                    {1, "*.avi"},
                                                    {2, "*.cda"},
                                                    {4, "*.mp3;*.cdg"},
                                                    {5, "*.scdg"},
                                                    {10, "*.zip"},
                                                    {11, "*.wav;*.mp3;*.cda;*.avi;*.wma;*.wmv;*.mp4;*.zip"}};
    // The index is the position in the type list, and it selects both the pattern and the label.
    for (const auto& [i, p] : patterns)
        EXPECT_EQ(CFileFilter::TypePattern(i), QString::fromLatin1(p)) << i;
    EXPECT_EQ(CFileFilter::TypeLabel(0), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(CFileFilter::TypeLabel(4), QStringLiteral("MP3+G Files (*.mp3;*.cdg)"));
    EXPECT_EQ(CFileFilter::TypeLabel(5), QStringLiteral("Supper CDG Files (*.scdg)"));
    // 11 is the last type; an index past it gives an empty label.
    EXPECT_TRUE(CFileFilter::TypeLabel(12).isEmpty());

    QStringList history{QStringLiteral("Love"), QStringLiteral("rock")};
    // The comparison ignores case, so "ROCK" is already present as "rock" and the list stays as it
    // is. A new entry goes to the front.
    CFileFilter::AddToHistory(history, QStringLiteral("ROCK"));
    EXPECT_EQ(history.size(), 2);
    CFileFilter::AddToHistory(history, QStringLiteral("jazz"));
    EXPECT_EQ(history.first(), QStringLiteral("jazz"));
}

TEST_F(FileDialogsTest, FileFilterHistoryAndType)
{
    m_pIni->WriteString(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter0"), QStringLiteral("love"));
    m_pIni->WriteString(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter1"), QStringLiteral("rock"));
    // Key 2 is left out on purpose, so this entry cannot be reached yet.
    m_pIni->WriteString(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter3"), QStringLiteral("after a gap"));
    {
        CFileFilter dlg;
        ASSERT_EQ(dlg.NameCombo()->count(), 2);  // reading stops at the first empty key
        EXPECT_EQ(dlg.m_strTypePattern, QStringLiteral("*.*"));
        EXPECT_TRUE(dlg.NameCombo()->currentText().isEmpty());
        dlg.TypeCombo()->setCurrentIndex(3);
        EXPECT_EQ(dlg.m_strTypePattern, QStringLiteral("*.mp3"));
        dlg.NameCombo()->setEditText(QStringLiteral("ROCK"));
        dlg.accept();
        // The dialog returns the name as typed, while the history keeps its older spelling and its
        // order.
        EXPECT_EQ(dlg.m_strFileName, QStringLiteral("ROCK"));
    }
    EXPECT_EQ(Read(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter0")), QStringLiteral("love"));
    EXPECT_EQ(Read(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter1")), QStringLiteral("rock"));
    {
        CFileFilter dlg;
        dlg.NameCombo()->setEditText(QStringLiteral("ballad"));
        dlg.accept();
    }
    EXPECT_EQ(Read(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter0")), QStringLiteral("ballad"));
    // "ballad" takes key 0 and pushes "love" to 1 and "rock" to 2.
    EXPECT_EQ(Read(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter2")), QStringLiteral("rock"));
    {
        CFileFilter dlg;
        // With key 2 filled the gap is closed, so reading now goes on to key 3 and finds "after a
        // gap": ballad, love, rock and that one make 4.
        EXPECT_EQ(dlg.NameCombo()->count(), 4);
        dlg.accept();  // empty name: nothing changes
        EXPECT_TRUE(dlg.m_strFileName.isEmpty());
    }
    EXPECT_EQ(Read(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter0")), QStringLiteral("ballad"));
}

// CheckCode returns the refusal text, or an empty string for a good code. Exactly four digits are
// needed; "-123" has four characters, but the sign is no digit, and leading zeros as in "0007" are
// allowed.
TEST(FilePassword, CodesAndTexts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"123", "Invalid Password (4 Bytes) !!!"},
        {"12345", "Invalid Password (4 Bytes) !!!"},
        {"", "Invalid Password (4 Bytes) !!!"},
        {"12a4", "Not a numeric character !!!"},
        {"-123", "Not a numeric character !!!"},
        {"0007", ""},
        {"9999", ""},
    };
    for (const auto& [code, refusal] : cases)
        EXPECT_EQ(CFilePassword::CheckCode(QString::fromLatin1(code)), QString::fromLatin1(refusal)) << code;
    // These are four characters and Unicode counts them as digits, so a general digit test would
    // let them through; only 0 to 9 may pass.
    EXPECT_FALSE(CFilePassword::CheckCode(QStringLiteral("１２３４")).isEmpty());  // full-width digits

    // Declared before the dialog, whose message hook refers to it.
    QStringList messages;
    CFilePassword dlg(CFilePassword::MODE_NEW);
    dlg.m_fnMessage = [&](const QString& s) { messages << s; };
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Setting"));
    EXPECT_EQ(dlg.PromptText(), QStringLiteral(">>> New Setting Password <<<"));
    EXPECT_EQ(dlg.LabelText(), QStringLiteral(" Input Password"));
    EXPECT_EQ(dlg.CodeEdit()->echoMode(), QLineEdit::Password);
    dlg.CodeEdit()->setText(QStringLiteral("12x4"));
    dlg.accept();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Not a numeric character !!!")});
    // A refused code leaves the dialog unaccepted, so the user can correct it and press OK again,
    // as the next lines do.
    EXPECT_EQ(dlg.result(), 0);
    dlg.CodeEdit()->setText(QStringLiteral("0420"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // The code stays text, so the leading zero of "0420" is not lost.
    EXPECT_EQ(dlg.m_strCode, QStringLiteral("0420"));

    EXPECT_EQ(CFilePassword(CFilePassword::MODE_SETTING).PromptText(), QStringLiteral(">>> Setting Password <<<"));
    EXPECT_EQ(CFilePassword(CFilePassword::MODE_CURRENT).PromptText(),
              QStringLiteral(">>> Current Setting Password <<<"));
}

TEST_F(FileDialogsTest, InterludePictureBrowseClearAndSave)
{
    const QString strPicture = m_strFolder + QStringLiteral("/slide.png");
    // The file has to exist because OnBrowse checks for it. Its content is no real picture, so
    // existence is what counts here.
    ASSERT_TRUE(kttest::WriteAll(strPicture, QByteArray("png")));
    m_pIni->WriteString(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture"),
                        QStringLiteral("/old.jpg"));
    {
        CFilePicture dlg;
        EXPECT_EQ(dlg.PathEdit()->text(), QStringLiteral("/old.jpg"));
        QString strStart;
        // Stands in for the file chooser and records the path it is asked to start from, which is
        // the current one.
        dlg.m_fnChooseFile = [&](const QString& s) {
            strStart = s;
            return strPicture;
        };
        dlg.OnBrowse();
        EXPECT_EQ(strStart, QStringLiteral("/old.jpg"));
        EXPECT_EQ(dlg.PathEdit()->text(), strPicture);
        dlg.m_fnChooseFile = [&](const QString&) { return m_strFolder + QStringLiteral("/missing.png"); };
        dlg.OnBrowse();
        EXPECT_EQ(dlg.PathEdit()->text(), strPicture);  // a file that is not there is not taken
        dlg.accept();
    }
    // The save comes from accept and holds the last path that was taken, not the missing one.
    EXPECT_EQ(Read(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture")), strPicture);
    {
        CFilePicture dlg;
        dlg.OnClear();
        dlg.accept();
    }
    EXPECT_EQ(Read(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture")), QString());
    EXPECT_TRUE(CFilePicture::FileFilterText().contains(QStringLiteral("*.tga")));
}

TEST(FileProgress, CancelAsksToStopAndStaysOpen)
{
    // The stop request arrives as a thread message, so this thread needs a queue before anything
    // is posted to it.
    platform::EnsureThreadMessageQueue();
    std::atomic<int> bCancel{0};
    CFileProgress dlg;
    dlg.m_pJobCancel = &bCancel;
    // The test names its own thread as the worker, so it can read the stop messages itself.
    dlg.m_idCloudThread = platform::GetCurrentThreadId();
    dlg.SetText(QStringLiteral("Buffering"));
    dlg.SetRange(0, 200);
    dlg.SetPos(50);
    EXPECT_EQ(dlg.Text(), QStringLiteral("Buffering"));
    EXPECT_EQ(dlg.Pos(), 50);
    dlg.show();
    // Both ways of cancelling only ask the job to stop. The dialog stays visible, since the job
    // may still be running.
    dlg.reject();  // Cancel, or Escape
    dlg.OnCancel();
    EXPECT_TRUE(dlg.isVisible());
    // The flag is set, not counted: two requests still leave 1.
    EXPECT_EQ(bCancel.load(), 1);
    int nStops = 0;
    platform::MSG msg;
    // PeekMessage does not wait, so the loop ends once the queue is empty. Other messages add 0 to
    // the count.
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE))
        nStops += msg.message == CFileProgress::kCloudStopMessage;
    // One stop message for reject and one for OnCancel.
    EXPECT_EQ(nStops, 2);
}
