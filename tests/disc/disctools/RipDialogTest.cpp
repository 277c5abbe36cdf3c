// The CD capture and disc encoder dialogs: the naming pattern rules, the sub-folder rule, what
// opening shows from the settings file, the speed list over a file-backed drive, OK's checks and
// the job parameters it hands on, and the media player's test command as an argument vector.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/ScsiReply.h"
#include "disc/scsi/ScsiTestPort.h"
#include "disc/tools/FileCapture.h"
#include "disc/tools/FileEncoder.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "tests/common/TestUtil.h"

namespace {

// Sends a real press and release instead of calling a slot, so the control's own mouse handling
// changes the state. The release reports no button held, as Qt does once the last button is up.
// The point lies 4 pixels from the left edge, at half height.
void Click(QWidget* pWidget)
{
    const QPointF at(4, pWidget->height() / 2.0);
    const QPointF global = pWidget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &release);
}

// Used in place of the real date, so the date folder is "2024-05-01" on whatever day the tests
// run.
const QDate kToday(2024, 5, 1);

// Supplies the dialogs with a sample row, a fixed date, tags and a chosen folder, and collects
// their messages instead of showing them. A test writes the settings it needs first, then calls
// Prepare, then show(), because opening already uses both.
class RipDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("rip-%1").arg(++s_nRun));
        m_pIni = std::make_unique<CIniFile>(m_strFolder + QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        // The previews are built from this row: track 3 appears as "03", and "Track03.cda" loses
        // its extension before the output's own is added.
        m_sample.strTitle = QStringLiteral("Song");
        m_sample.strArtist = QStringLiteral("Band");
        m_sample.strAlbum = QStringLiteral("Record");
        m_sample.strFileName = QStringLiteral("Track03.cda");
        m_sample.nTrack = 3;
    }
    void TearDown() override { SetAppIniFile(nullptr); }

    template <class Dlg>
    void Prepare(Dlg& dlg)
    {
        // The dialog keeps a pointer into the fixture, so it must not outlive the test body.
        dlg.m_pSampleRow = &m_sample;
        dlg.m_fnMessage = [this](const QString& s) { m_messages << s; };
        dlg.m_fnToday = [] { return kToday; };
        // The tags are looked up when the dialog asks for them. A test may therefore set them
        // after the dialog is open and before it clicks a rule box.
        dlg.m_fnSelectionTag = [this](int nFlag) {
            return nFlag == CRipDialog::kSelectionArtist ? m_strArtistTag : m_strAlbumTag;
        };
        dlg.m_fnChooseFolder = [this](const QString&) { return m_strChosen; };
    }
    QString Read(const char* section, const char* key) const
    {
        return m_pIni->ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    void Write(const char* section, const char* key, const QString& value)
    {
        m_pIni->WriteString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // Gives null when the id belongs to another kind of control, so an id has to name a check box
    // here and a text field in Edit.
    static CAdvCheckBox* Box(const CRipDialog& dlg, int nId) { return qobject_cast<CAdvCheckBox*>(dlg.Control(nId)); }
    static CColorEdit* Edit(const CRipDialog& dlg, int nId) { return qobject_cast<CColorEdit*>(dlg.Control(nId)); }

    QString m_strFolder;
    std::unique_ptr<CIniFile> m_pIni;
    NamingFields m_sample;
    QStringList m_messages;
    QString m_strArtistTag, m_strAlbumTag, m_strChosen;
    static inline int s_nRun = 0;
};

}  // namespace

TEST(RipNaming, SplitAndPatternCode)
{
    struct Case {
        const char* pattern;
        QStringList parts;
        const char* code;
    };
    // A code is the parts joined by "-", with known tokens replaced by numbers. A leading empty
    // part adds no dash, so "-{Title}" gives "%3", but an empty part further in keeps its dash:
    // "{_Artist_}", "x", "" and "{_Title_}" give "%5-x--%6".
    const Case cases[] = {
        {"", {}, ""},
        {"{Track}-{Title}", {QStringLiteral("{Track}"), QStringLiteral("{Title}")}, "%2-%3"},
        {"-{Title}", {QString(), QStringLiteral("{Title}")}, "%3"},
        {"{Title}-live", {QStringLiteral("{Title}"), QStringLiteral("live")}, "%3-live"},
        {"{filename}-", {QStringLiteral("{filename}")}, "%4"},  // tokens ignore case; a trailing piece is dropped
        {"{_Artist_}-x--{_Title_}",
         {QStringLiteral("{_Artist_}"), QStringLiteral("x"), QString(), QStringLiteral("{_Title_}")},
         "%5-x--%6"},
        {"{Year}", {QStringLiteral("{Year}")}, "{Year}"},  // not a token of these dialogs
    };
    for (const Case& c : cases) {
        const QStringList parts = ripnaming::SplitParts(QString::fromLatin1(c.pattern));
        EXPECT_EQ(parts, c.parts) << c.pattern;
        EXPECT_EQ(ripnaming::PatternCode(parts), QString::fromLatin1(c.code)) << c.pattern;
    }

    QStringList parts;
    // Adds tokens 2 and 3 in turn. Repeats are accepted, so nothing but the limit of seven parts
    // stops the next call.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(ripnaming::AddToken(parts, i % 2 ? 3 : 2));
    EXPECT_FALSE(ripnaming::AddToken(parts, 0));  // an eighth part is not added
    EXPECT_EQ(parts.size(), 7);
    parts = {QStringLiteral("{title}"), QStringLiteral("{Title}"), QStringLiteral("x"), QStringLiteral("{Title}")};
    // Removal compares case, unlike PatternCode. "{title}" at the front is passed over and the
    // first "{Title}" goes, which leaves the last one in place.
    ripnaming::RemoveToken(parts, 3);  // the first exact one only
    EXPECT_EQ(parts, (QStringList{QStringLiteral("{title}"), QStringLiteral("x"), QStringLiteral("{Title}")}));
    EXPECT_EQ(ripnaming::DateFolder(QDate(2024, 5, 1)), QStringLiteral("2024-05-01"));
}

TEST(FileCaptureLists, BitratesAndSpeedEntries)
{
    // List positions run from 0 to 9, and a position past the end gives an empty text.
    EXPECT_EQ(CFileCapture::BitrateText(0), QStringLiteral("320bps"));
    EXPECT_EQ(CFileCapture::BitrateText(5), QStringLiteral("128bps"));
    EXPECT_EQ(CFileCapture::BitrateText(9), QStringLiteral("64bps"));
    EXPECT_TRUE(CFileCapture::BitrateText(10).isEmpty());
    EXPECT_EQ(CFileCapture::BitrateOfText(QStringLiteral("96bps")), 96);
    EXPECT_EQ(CFileCapture::FactorOfSpeedText(QStringLiteral("SPEED_16X")), 16);
    // Without the "SPEED_" prefix the text is not read as a speed, and the factor is 0.
    EXPECT_EQ(CFileCapture::FactorOfSpeedText(QStringLiteral("16X")), 0);

    const std::vector<int32_t> speeds{48, 40, 32, 24, 16, 8, 4};
    // The entry is the slowest speed that is not below the stored one. For 10 that is 16, at index
    // 4, although 8 is nearer. A value above the whole list takes the first entry, and one below
    // it takes the last.
    const std::pair<int, int> cases[] = {{10, 4}, {60, 0}, {48, 0}, {8, 5}, {4, 6}, {1, 6}, {-5, 6}};
    for (const auto& [stored, entry] : cases)
        EXPECT_EQ(CFileCapture::SpeedEntryFor(speeds, stored), entry) << stored;
    // An empty list has no entry to select, which -1 signals.
    EXPECT_EQ(CFileCapture::SpeedEntryFor({}, 10), -1);
}

TEST_F(RipDialogTest, CaptureOpensWithDefaultsFromAnEmptySettingsFile)
{
    CFileCapture dlg;
    Prepare(dlg);
    dlg.show();
    EXPECT_EQ(Edit(dlg, CRipDialog::IDC_PATTERN)->text(), QStringLiteral("{Filename}"));
    EXPECT_EQ(Edit(dlg, CRipDialog::IDC_SUBFOLDER)->text(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_DATE)->m_nState, 1);
    EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_ARTIST)->m_nState, 0);
    EXPECT_EQ(Box(dlg, CRipDialog::IDC_ADVANCED)->m_nState, 0);
    EXPECT_EQ(Box(dlg, CFileCapture::IDC_CDG)->m_nState, 1);
    EXPECT_EQ(Box(dlg, 1191)->m_nState, 1);  // "Filename" box of the pattern
    // This is position 5 of the ten bitrates, used when no position is stored.
    EXPECT_EQ(dlg.BitrateCombo()->currentText(), QStringLiteral("128bps"));
    EXPECT_EQ(dlg.BitrateCombo()->count(), 10);
    EXPECT_EQ(dlg.SpeedCombo()->count(), 0);  // no drive object
    // No base folder has been chosen, so the label falls back to the default song folder and
    // appends the date folder.
    EXPECT_EQ(dlg.FolderLabelText(),
              QStringLiteral("Folder : ") + GetDefaultSongFolder() + QStringLiteral("/2024-05-01"));
    EXPECT_EQ(dlg.PreviewText(), QStringLiteral("Filename : Track03.mp3"));
}

TEST_F(RipDialogTest, SubFolderRules)
{
    struct Case {
        int nStored;
        QString artistTag, albumTag;
        QString sub;
        int date, artist, album;
    };
    // The stored number works as bits: 1 is date, 2 artist and 4 album. With 3 both boxes are set
    // but the date decides the folder, and 0 opens as the date rule. Tags are trimmed and then
    // characters such as "/" and ":" become blanks, so "  AC/DC " turns into "AC DC". An empty tag
    // gives "ARTIST" or "ALBUM".
    const Case cases[] = {
        {2, QStringLiteral("  AC/DC "), QString(), QStringLiteral("AC DC"), 0, 1, 0},
        {2, QString(), QString(), QStringLiteral("ARTIST"), 0, 1, 0},
        {4, QString(), QStringLiteral("Back: In Black?"), QStringLiteral("Back  In Black "), 0, 0,
         1},  // trimmed before the blanking
        {4, QString(), QString(), QStringLiteral("ALBUM"), 0, 0, 1},
        {3, QStringLiteral("AC/DC"), QString(), QStringLiteral("2024-05-01"), 1, 1, 0},
        {0, QString(), QString(), QStringLiteral("2024-05-01"), 1, 0, 0},
    };
    for (const Case& c : cases) {
        // Has to be in the settings before the dialog opens, since that is when the rule is read.
        Write("FileCapture", "bSubDir", QString::number(c.nStored));
        m_strArtistTag = c.artistTag;
        m_strAlbumTag = c.albumTag;
        CFileCapture dlg;
        Prepare(dlg);
        dlg.show();
        EXPECT_EQ(dlg.m_strSubFolder, c.sub) << c.nStored;
        EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_DATE)->m_nState, c.date) << c.nStored;
        EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_ARTIST)->m_nState, c.artist) << c.nStored;
        EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_ALBUM)->m_nState, c.album) << c.nStored;
    }
    // The encoder's artist rule is a fixed text.
    Write("FileEncoder", "bSubDir", QStringLiteral("2"));
    m_strArtistTag = QStringLiteral("AC/DC");
    CFileEncoder enc;
    Prepare(enc);
    enc.show();
    // The tag was set to "AC/DC" and is ignored. The text also differs in case from the "ARTIST"
    // that the capture dialog falls back to.
    EXPECT_EQ(enc.m_strSubFolder, QStringLiteral("Artist"));
}

TEST_F(RipDialogTest, RuleBoxesAndEmptyFolderRefusal)
{
    CFileCapture dlg;
    Prepare(dlg);
    dlg.show();
    // Set after the dialog was opened: the tag is fetched when the box is clicked.
    m_strAlbumTag = QStringLiteral("Greatest");
    Click(Box(dlg, CRipDialog::IDC_RULE_ALBUM));
    // The click replaces the date rule, so the value is 4 and not 1 + 4. Combined values come from
    // the settings file, as in the sub-folder cases above.
    EXPECT_EQ(dlg.m_bSubDir, 4);
    EXPECT_EQ(Box(dlg, CRipDialog::IDC_RULE_DATE)->m_nState, 0);
    EXPECT_EQ(Edit(dlg, CRipDialog::IDC_SUBFOLDER)->text(), QStringLiteral("Greatest"));
    Click(Box(dlg, CRipDialog::IDC_RULE_ALBUM));  // unchecked: no rule, no sub-folder
    // Clearing the box while the dialog is open leaves no rule and an empty field. The same 0 read
    // from the settings at opening is treated as the date rule.
    EXPECT_EQ(dlg.m_bSubDir, 0);
    EXPECT_TRUE(Edit(dlg, CRipDialog::IDC_SUBFOLDER)->text().isEmpty());

    // OK checks its fields before it writes anything, so a refusal shows one message, keeps the
    // dialog open and leaves the settings untouched.
    dlg.accept();
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Input Empty, 'Folder' field !!!")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Read("FileCapture", "bSubDir"), QStringLiteral("<none>"));  // nothing stored

    Click(dlg.Control(CRipDialog::IDC_SUBFOLDER_DEFAULT));
    EXPECT_EQ(Edit(dlg, CRipDialog::IDC_SUBFOLDER)->text(), QStringLiteral("2024-05-01"));
    // Typing into the sub-folder edit rebuilds the label.
    Edit(dlg, CRipDialog::IDC_SUBFOLDER)->setText(QStringLiteral("Mine"));
    EXPECT_TRUE(dlg.FolderLabelText().endsWith(QStringLiteral("/Mine")));
}

TEST_F(RipDialogTest, TokenBoxesAdvancedAndPatternChecks)
{
    CFileCapture dlg;
    Prepare(dlg);
    dlg.show();
    CColorEdit* pPattern = Edit(dlg, CRipDialog::IDC_PATTERN);
    // Tokens are appended in the order of the clicks, behind the "{Filename}" that was already
    // there.
    Click(Box(dlg, 1099));  // Track
    Click(Box(dlg, 1100));  // Title
    EXPECT_EQ(pPattern->text(), QStringLiteral("{Filename}-{Track}-{Title}"));
    EXPECT_EQ(dlg.PreviewText(), QStringLiteral("Filename : Track03-03-Song.mp3"));
    Click(Box(dlg, 1191));  // Filename off
    // Taking out the first part also takes its dash, so the pattern does not start with one.
    EXPECT_EQ(pPattern->text(), QStringLiteral("{Track}-{Title}"));
    EXPECT_EQ(dlg.PatternCode(), QStringLiteral("%2-%3"));

    // "Advanced": the pattern is typed; only "Track" stays enabled.
    Click(Box(dlg, CRipDialog::IDC_ADVANCED));
    // Switching to "Advanced" empties the pattern, which is why the OK below is refused until
    // something is typed.
    EXPECT_EQ(dlg.m_bNameAdvanced, 1);
    EXPECT_TRUE(pPattern->text().isEmpty());
    EXPECT_TRUE(Box(dlg, 1099)->isEnabled());
    EXPECT_FALSE(Box(dlg, 1100)->isEnabled());
    dlg.accept();
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Input Empty, 'Filename' field !!!")});
    EXPECT_TRUE(dlg.isVisible());

    pPattern->setText(QStringLiteral("{Title}-live"));
    EXPECT_EQ(dlg.PreviewText(), QStringLiteral("Filename : Song-live.mp3"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The job receives the coded pattern, while the settings keep the readable one, so the dialog
    // can show it again when it next opens.
    EXPECT_EQ(dlg.m_jobParams.NamingPattern(), QStringLiteral("%3-live"));
    EXPECT_EQ(Read("FileCapture", "strFileName"), QStringLiteral("{Title}-live"));
    EXPECT_EQ(Read("FileCapture", "bNameAdvanced"), QStringLiteral("1"));

    // "Default" brings the plain pattern back.
    CFileCapture again;
    Prepare(again);
    again.show();
    EXPECT_EQ(Box(again, CRipDialog::IDC_ADVANCED)->m_nState, 1);
    // One click has three effects: the default pattern returns, "Advanced" is cleared, and the
    // token boxes can be used again.
    Click(again.Control(CRipDialog::IDC_PATTERN_DEFAULT));
    EXPECT_EQ(Edit(again, CRipDialog::IDC_PATTERN)->text(), QStringLiteral("{Filename}"));
    EXPECT_EQ(Box(again, CRipDialog::IDC_ADVANCED)->m_nState, 0);
    EXPECT_TRUE(Box(again, 1100)->isEnabled());
}

TEST_F(RipDialogTest, EighthTokenAndDoubleTokenRemoval)
{
    // Splits into six parts, "{Title}", "a", "{Title}", "b", "c" and "d", which leaves room for
    // exactly one more.
    Write("FileCapture", "strFileName", QStringLiteral("{Title}-a-{Title}-b-c-d"));
    CFileCapture dlg;
    Prepare(dlg);
    dlg.show();
    CColorEdit* pPattern = Edit(dlg, CRipDialog::IDC_PATTERN);
    Click(Box(dlg, 1097));  // Album: the seventh part
    EXPECT_EQ(pPattern->text(), QStringLiteral("{Title}-a-{Title}-b-c-d-{Album}"));
    Click(Box(dlg, 1098));  // Artist: an eighth is not added
    EXPECT_EQ(pPattern->text(), QStringLiteral("{Title}-a-{Title}-b-c-d-{Album}"));
    Click(Box(dlg, 1100));  // Title off: only the first goes
    // The box is cleared although a second "{Title}" stays in the pattern, because one click
    // removes one part.
    EXPECT_EQ(pPattern->text(), QStringLiteral("a-{Title}-b-c-d-{Album}"));
}

TEST_F(RipDialogTest, CaptureOkFillsTheJobAndTheSettings)
{
    const QString strBase = m_strFolder + QStringLiteral("/Rips");
    CFileCapture dlg;
    Prepare(dlg);
    dlg.show();
    m_strChosen = strBase;  // not there yet: OK creates it
    // Browse asks the hook for a folder and takes its answer as the new base; the label follows at
    // once.
    Click(dlg.Control(CFileCapture::IDC_BROWSE));
    EXPECT_EQ(dlg.m_strBaseFolder, strBase);
    EXPECT_EQ(dlg.FolderLabelText(), QStringLiteral("Folder : ") + strBase + QStringLiteral("/2024-05-01"));
    // Position 3 of the bitrate list is 192.
    dlg.BitrateCombo()->setCurrentIndex(3);
    // This box is set when the dialog opens with empty settings, so one click clears it.
    Click(Box(dlg, CFileCapture::IDC_CDG));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const EncodeJobParams& job = dlg.m_jobParams;
    EXPECT_EQ(job.dwSampleRate, 44100u);
    EXPECT_EQ(job.dwBitrate, 192u);
    EXPECT_EQ(job.dwReserved, 0u);  // the CD+G box, now clear
    EXPECT_EQ(job.dwJobKind, DWORD(ENCODE_JOB_CD_CAPTURE));
    EXPECT_EQ(job.DestFolder(), strBase + QStringLiteral("/2024-05-01"));
    EXPECT_EQ(job.NamingPattern(), QStringLiteral("%4"));
    // OK creates both levels, the chosen base and the date folder below it.
    EXPECT_TRUE(QFileInfo(strBase + QStringLiteral("/2024-05-01")).isDir());

    // No drive is connected here and the speed list is empty, yet nSpeedPos is still written, as
    // 10.
    const std::pair<const char*, QString> stored[] = {
        {"strFileName", QStringLiteral("{Filename}")},
        {"bSubDir", QStringLiteral("1")},
        {"bNameAdvanced", QStringLiteral("0")},
        {"bCaptureCDG", QStringLiteral("0")},
        {"nBitratePos", QStringLiteral("3")},
        {"nSpeedPos", QStringLiteral("10")},
        {"strBrowsePath", strBase},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Read("FileCapture", key), value) << key;

    // A base folder that has gone since is forgotten when the dialog opens again.
    QDir(strBase).removeRecursively();
    CFileCapture again;
    Prepare(again);
    again.show();
    EXPECT_TRUE(again.m_strBaseFolder.isEmpty());
    EXPECT_EQ(again.BitrateCombo()->currentText(), QStringLiteral("192bps"));
    EXPECT_EQ(Box(again, CFileCapture::IDC_CDG)->m_nState, 0);
    // Text typed into the bitrate list's edit field is never read.
    again.BitrateCombo()->setEditText(QStringLiteral("999bps"));
    // The second dialog has lost its base folder, so this gives its OK one inside the test's
    // folder instead of the default song folder.
    m_strChosen = m_strFolder;
    Click(again.Control(CFileCapture::IDC_BROWSE));
    again.accept();
    // Changing the edit text leaves the selected position at 3, and the bitrate is taken from that
    // position.
    EXPECT_EQ(again.m_jobParams.dwBitrate, 192u);
}

TEST_F(RipDialogTest, CancelStoresNothingAndLongFoldersAreCut)
{
    {
        CFileCapture dlg;
        Prepare(dlg);
        dlg.show();
        dlg.reject();
    }
    // Cancel writes no settings, so the key does not exist at all rather than being empty.
    EXPECT_EQ(Read("FileCapture", "strFileName"), QStringLiteral("<none>"));

    EncodeJobParams job;
    job.Zero();
    // 300 characters are more than the field takes: 259 are kept and index 259 holds the
    // terminating zero.
    const QString strLong(300, QLatin1Char('x'));
    EncodeJobParams::SetText(job.szDestFolder, strLong);
    EXPECT_EQ(job.DestFolder(), strLong.left(259));
    EXPECT_EQ(job.szDestFolder[259], u'\0');
}

TEST_F(RipDialogTest, CaptureSpeedListOverTheDrive)
{
    // Describes a drive that reports seven read speeds, so the dialog can be tested without
    // hardware.
    CFileDriveDescription desc;
    desc.nDiscState = 2;
    desc.tracks = {{0, 40}, {40, 60}};
    desc.bWriteCdR = 1;
    desc.nMaxRead = 8467;
    desc.nCurRead = 8467;
    desc.speeds = {8467, 7056, 5645, 4234, 2822, 1411, 705};
    // The raw pointer stays usable after the writer takes ownership of the port, for as long as
    // the writer exists. It is needed later to look at the commands that were sent.
    auto* pPort = new CFileDrivePort(
        {scsitest::MakeDiscImage(m_strFolder + QStringLiteral("/drive"), QStringLiteral("disc"), desc, 150)});
    CDiscWriter writer{std::unique_ptr<IScsiPort>(pPort)};
    // Both pauses are set to zero so the test does not sit through the waits meant for a real
    // drive.
    writer.SetWaitPause(0);
    writer.Transport().SetReadyPause(0);
    ASSERT_TRUE(writer.Initialize());
    writer.SetWriteDrive(0);
    ASSERT_EQ(writer.GetReadSpeedCount(), 7);
    // The raw speeds are turned into factors in the same order: 8467 becomes 48 and 705 becomes 4.
    ASSERT_EQ(writer.GetWriteDevice()->readSpeeds, (std::vector<int32_t>{48, 40, 32, 24, 16, 8, 4}));

    // The stored value is a factor. 10 is not in the list, so the next faster entry, 16, is shown;
    // 60 is beyond the fastest and shows 48.
    const std::pair<int, const char*> cases[] = {{10, "SPEED_16X"}, {60, "SPEED_48X"}};
    for (const auto& [stored, shown] : cases) {
        Write("FileCapture", "nSpeedPos", QString::number(stored));
        CFileCapture dlg;
        Prepare(dlg);
        // The dialog just borrows the drive. It must be set before show(), because opening fills
        // the speed list from it.
        dlg.m_pDrive = &writer;
        dlg.show();
        EXPECT_EQ(dlg.SpeedCombo()->count(), 7);
        EXPECT_EQ(dlg.SpeedCombo()->currentText(), QString::fromLatin1(shown)) << stored;
    }

    CFileCapture dlg;
    Prepare(dlg);
    dlg.m_pDrive = &writer;
    dlg.show();
    dlg.SpeedCombo()->setCurrentIndex(dlg.SpeedCombo()->findText(QStringLiteral("SPEED_8X")));
    // Forgets the commands sent during set-up and opening, so that what is counted below comes
    // from OK alone.
    pPort->ClearSentCommands();
    dlg.accept();
    std::vector<int> asked;
    for (const auto& c : pPort->SentCommands())
        if (c[0] == 0xBB)
            asked.push_back(scsi::Get16(&c[2]));
    // 0xBB is the SET CD SPEED command, with the read speed in bytes 2 and 3. OK sends it exactly
    // once, and the value for 8X is 1412, not the 1411 that the drive listed.
    EXPECT_EQ(asked, std::vector<int>{1412});
    // The factor 8 is stored, not list position 5, so the choice still makes sense with a drive
    // that offers other speeds.
    EXPECT_EQ(Read("FileCapture", "nSpeedPos"), QStringLiteral("8"));
}

TEST_F(RipDialogTest, EncoderAudioRadiosAndJob)
{
    // The disc model is filled by hand, so no disc is read. The number of streams decides how many
    // radio buttons are enabled.
    CDVD dvd;
    dvd.m_bDvd = 1;
    dvd.m_strVideoFolder = m_strFolder + QStringLiteral("/disc/VIDEO_TS");
    dvd.m_nAudioStreams = 2;
    dvd.m_audioStreams[0] = QStringLiteral("audio stream: 0 format: ac3 (5.1) language: en aid: 128.");
    dvd.m_audioStreams[1] = QStringLiteral("audio stream: 1 format: ac3 (stereo) language: de aid: 129.");

    CFileEncoder dlg;
    Prepare(dlg);
    dlg.m_pDvd = &dvd;
    dlg.m_jobItems = {QStringLiteral("Title_01.dvd"), QStringLiteral("Title_02.dvd")};
    dlg.show();
    EXPECT_EQ(dlg.ItemCombo()->count(), 2);
    EXPECT_EQ(dlg.ItemCombo()->currentText(), QStringLiteral("Title_01.dvd"));
    EXPECT_TRUE(dlg.AudioRadio(0)->isEnabled());
    EXPECT_TRUE(dlg.AudioRadio(1)->isEnabled());
    EXPECT_FALSE(dlg.AudioRadio(2)->isEnabled());
    // Everything up to "format:" is replaced by "Audio ". The blank that followed the colon stays,
    // which explains the two blanks in the label.
    EXPECT_EQ(dlg.AudioRadio(1)->text(), QStringLiteral("Audio  ac3 (stereo) language: de aid: 129."));
    EXPECT_EQ(dlg.AudioRadio(0)->m_nState, 1);
    EXPECT_EQ(dlg.PreviewText(), QStringLiteral("Filename : Track03.avi"));

    // The radio buttons exclude each other, and the index of the selected one ends up in
    // dwAudioTrack.
    Click(dlg.AudioRadio(1));
    EXPECT_EQ(dlg.AudioRadio(0)->m_nState, 0);
    m_strChosen = m_strFolder;
    Click(dlg.Control(CFileEncoder::IDC_BROWSE));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_jobParams.dwJobKind, DWORD(ENCODE_JOB_DISC_VIDEO));
    EXPECT_EQ(dlg.m_jobParams.dwDvd, 1u);
    EXPECT_EQ(dlg.m_jobParams.dwAudioTrack, 1u);
    // The encoder dialog sets no bitrate, so the field is 0 where the capture dialog puts its list
    // value.
    EXPECT_EQ(dlg.m_jobParams.dwBitrate, 0u);
    EXPECT_EQ(dlg.m_jobParams.DestFolder(), m_strFolder + QStringLiteral("/2024-05-01"));
    EXPECT_EQ(Read("FileEncoder", "strBrowsePath"), m_strFolder);
    EXPECT_EQ(Read("FileEncoder", "bSubDir"), QStringLiteral("1"));

    // A Video CD: no audio choice at all.
    CDVD vcd;
    vcd.m_bDvd = 0;
    CFileEncoder vdlg;
    Prepare(vdlg);
    vdlg.m_pDvd = &vcd;
    vdlg.show();
    // The radio buttons are checked one by one because a label left over from a DVD would offer a
    // choice that a Video CD does not have.
    for (int i = 0; i < CFileEncoder::kAudioRadios; ++i) {
        EXPECT_FALSE(vdlg.AudioRadio(i)->isEnabled()) << i;
        EXPECT_TRUE(vdlg.AudioRadio(i)->text().isEmpty()) << i;
    }
    vdlg.accept();
    EXPECT_EQ(vdlg.m_jobParams.dwDvd, 0u);
}

TEST_F(RipDialogTest, TestCommandIsAnArgumentVector)
{
    CDVD dvd;
    dvd.m_bDvd = 1;
    // The player is given the folder above VIDEO_TS, so this path becomes "/media/disc" in the
    // arguments.
    dvd.m_strVideoFolder = QStringLiteral("/media/disc/VIDEO_TS");
    const QString player = QStringLiteral("/usr/bin/mplayer");
    struct Case {
        const char* item;
        int audio;
        QStringList argv;
    };
    // Numbers lose their leading zero, and a chapter becomes a range of one: "Chapter_03" gives
    // "3-3". Audio track 2 gives 128 + 2 = 130, while track 0 adds no -aid. A name that does not
    // have the expected form in full gives no command, even "Title_2.dvd" with its single digit.
    const Case cases[] = {
        {"Title_02.dvd",
         0,
         {player, QStringLiteral("-dvd-device"), QStringLiteral("/media/disc"), QStringLiteral("dvd://2")}},
        {"Title_02 Chapter_03.dvd",
         2,
         {player, QStringLiteral("-dvd-device"), QStringLiteral("/media/disc"), QStringLiteral("dvd://2"),
          QStringLiteral("-chapter"), QStringLiteral("3-3"), QStringLiteral("-aid"), QStringLiteral("130")}},
        {"Title_01 Angle_2 Chapter_01.dvd",
         0,
         {player, QStringLiteral("-dvd-device"), QStringLiteral("/media/disc"), QStringLiteral("dvd://1"),
          QStringLiteral("-dvdangle"), QStringLiteral("2"), QStringLiteral("-chapter"), QStringLiteral("1-1")}},
        {"Title_02.dvd; rm -rf ~", 0, {}},
        {"-vo x.dvd", 0, {}},
        {"Title_2.dvd", 0, {}},
    };
    for (const Case& c : cases) {
        QString strError;
        EXPECT_EQ(CFileEncoder::BuildTestCommand(dvd, QString::fromLatin1(c.item), c.audio, player, &strError), c.argv)
            << c.item;
        // The error text and the command exclude each other: one of them is empty and the other is
        // not.
        EXPECT_EQ(strError.isEmpty(), !c.argv.isEmpty()) << c.item;
    }
    // Only names the disc model made, once it has some.
    dvd.m_itemNames = {QStringLiteral("Title_01.dvd")};
    // The same name was accepted above while the list of item names was empty; now it has the
    // right form but is not in the list.
    EXPECT_TRUE(CFileEncoder::BuildTestCommand(dvd, QStringLiteral("Title_02.dvd"), 0, player).isEmpty());

    CDVD vcd;
    vcd.m_strVideoFolder = QStringLiteral("/media/vcd/MPEGAV");
    // For a Video CD the item becomes a file in the video folder, with .VCD exchanged for .DAT,
    // and no DVD options are added.
    EXPECT_EQ(CFileEncoder::BuildTestCommand(vcd, QStringLiteral("AVSEQ01.VCD"), 0, player),
              (QStringList{player, QStringLiteral("/media/vcd/MPEGAV/AVSEQ01.DAT")}));
    // The name must be a plain file name: a path separator, an empty stem or a leading dot gives
    // no command.
    for (const char* bad : {"../../etc/passwd.VCD", ".VCD", "a/b.VCD", ".hidden.VCD"})
        EXPECT_TRUE(CFileEncoder::BuildTestCommand(vcd, QString::fromLatin1(bad), 0, player).isEmpty()) << bad;
}

TEST_F(RipDialogTest, TestButtonRunsThePlayerWithoutAShell)
{
    // A stand-in player that prints each argument it got on a line of its own.
    const QString strPlayer = m_strFolder + QStringLiteral("/fake player");
    ASSERT_TRUE(kttest::WriteAll(strPlayer, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done\n"));
    // A newly written file is not executable, and the script could not be started without this
    // permission.
    QFile::setPermissions(strPlayer, QFile::permissions(strPlayer) | QFileDevice::ExeOwner);

    CDVD vcd;
    // The apostrophe, the quotation marks and the blank would be changed or split by a shell, so
    // the path arrives intact only if it is passed as one argument.
    vcd.m_strVideoFolder = m_strFolder + QStringLiteral("/it's \"VCD\"");
    CFileEncoder dlg;
    Prepare(dlg);
    dlg.m_pDvd = &vcd;
    dlg.m_jobItems = {QStringLiteral("AVSEQ01.VCD")};
    // The default runner is kept and wrapped. The wrapper records the arguments, swaps only the
    // program and then lets the real code start the process.
    const auto fnDefault = dlg.m_fnRunTest;
    QStringList ran;
    dlg.m_fnRunTest = [&](const QStringList& argv) {
        ran = argv;
        QStringList replaced = argv;
        replaced[0] = strPlayer;
        fnDefault(replaced);
    };
    dlg.show();
    Click(dlg.Control(CFileEncoder::IDC_TEST));
    // The hook is not called when no player is found, so an empty list means there is nothing to
    // test on this machine.
    if (ran.isEmpty())
        GTEST_SKIP() << "no media player on this machine";
    // The script prints one line per argument. A single line holding the whole path shows that the
    // runner passed it unsplit and collected the output in the disc model.
    EXPECT_EQ(vcd.m_identifyLines, QStringList{vcd.m_strVideoFolder + QStringLiteral("/AVSEQ01.DAT")});
}
