/*
 * Checks disc writing from the bottom up: reading the burner's text output, copying songs into a
 * disc folder, and the write tab that joins both. The first group tests free functions with fixed
 * strings; the second copies small real files and looks at the names and contents produced. The
 * last group runs a CPlaylistView with a fake burner and a fake frame, so no drive is needed.
 * There, saved settings must be in the frame before the view reads them, and the burner has to be
 * installed before the view's first update.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProgressBar>

#include "common/TestUtil.h"
#include "lists/DiscWriting.h"
#include "lists/ItemLine.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"
#include "shell/Paths.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

using namespace itemlist;
using namespace discwrite;
using listtest::Click;
using listtest::DialogFrame;
using listtest::FakeBurner;
using listtest::Song;

TEST(DiscWriting, RecorderLines)
{
    struct Case {
        const char* line;
        bool bValid;
        const char* name;
        int nKinds;
        int nDrive;
    };
    // The list in brackets gives the media kinds after its first number, and the number in
    // parentheses is the drive index. In "[7,1] (0)" the 7 is skipped and 1 means CD. Without
    // parentheses the drive is -1, and unknown types such as 12 and 99 add no kind. The line must
    // begin with "Recorder" in exactly this case.
    const Case cases[] = {
        {"Recorder 0: HL-DT-ST DVDRAM, [2,2,3,9] (1)", true, "HL-DT-ST DVDRAM", MEDIA_CD | MEDIA_DVD, 1},
        {"Recorder 1: Dual, [0,8,11,13] (4)", true, "Dual", MEDIA_DVD_DL, 4},
        {"Recorder 2: Only CD, [7,1] (0)", true, "Only CD", MEDIA_CD, 0},  // the number after "[" is skipped
        {"Recorder 3: Nothing known, [0,12,99]", true, "Nothing known", 0, -1},
        {"recorder 0: lower case, [0,2] (0)", false, "", 0, -1},
        {"Drive 0: x, [0,2] (0)", false, "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const RecorderLine r = ParseRecorderLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.bValid, c.bValid);
        // For a rejected line the other fields are not checked, so callers should look at bValid
        // first.
        if (!c.bValid)
            continue;
        EXPECT_EQ(r.strName, QString::fromLatin1(c.name));
        EXPECT_EQ(r.nKinds, c.nKinds);
        EXPECT_EQ(r.nDriveIndex, c.nDrive);
    }
}

TEST(DiscWriting, GaugeAndProgress)
{
    struct GaugeCase {
        qint64 nTotal;
        int nKind;
        bool bChange;
        int nPosition;
        bool bError;
    };
    // The CD cases show a capacity of 700,000,000 bytes: 350 million gives 50, exactly 700 million
    // gives 100 without error, and 720 million would be 102, so it is held at 100 and marked as an
    // error. Without a medium the gauge is told not to change.
    const GaugeCase gauges[] = {
        {720000000LL, MEDIA_CD, true, 100, true},
        {720000000LL, MEDIA_DVD, true, 15, false},
        {0, MEDIA_CD, true, 0, false},
        {350000000LL, MEDIA_CD, true, 50, false},
        {700000000LL, MEDIA_CD, true, 100, false},
        {1000, MEDIA_NONE, false, 0, false},
    };
    for (const GaugeCase& c : gauges) {
        const Gauge g = MediaGauge(c.nTotal, c.nKind);
        EXPECT_EQ(g.bChange, c.bChange) << c.nTotal;
        EXPECT_EQ(g.nPosition, c.nPosition) << c.nTotal;
        EXPECT_EQ(g.bError, c.bError) << c.nTotal;
    }
    EXPECT_EQ(ProgressPercent(QStringLiteral("Writing 45% done")), 45);
    EXPECT_EQ(ProgressPercent(QStringLiteral("100%")), 100);
    // The fraction is cut, not rounded, so 7.5 gives 7. A percent sign with no number reads as 0,
    // while a text without the sign gives -1, which tells "no progress in this line" from "just
    // started".
    EXPECT_EQ(ProgressPercent(QStringLiteral("xorriso : UPDATE : 7.5% done")), 7);
    EXPECT_EQ(ProgressPercent(QStringLiteral("%")), 0);
    EXPECT_EQ(ProgressPercent(QStringLiteral("no percent")), -1);
    // Backspaces and blanks are removed at both ends, since they would otherwise end up in the
    // text shown to the user.
    EXPECT_EQ(CleanBurnerLine(QStringLiteral("\b\b  \b45%  ")), QStringLiteral("45%"));
    EXPECT_EQ(CleanBurnerLine(QStringLiteral("\b\bdone ")), QStringLiteral("done"));
}

TEST(DiscWriting, XorrisoTexts)
{
    QStringList paths, names;
    // Scan messages and the dashed rule yield no device. Vendor and model are joined with one
    // blank, and the padding in 'ASUS    ' is trimmed. Paths and names are filled in step, so
    // equal positions belong together.
    CXorrisoBurner::ParseDevices(QStringLiteral(
                                     "Beginning to scan for devices ...\n"
                                     "Full drive scan done\n"
                                     "-----------------------------------------------------------------------------\n"
                                     "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSB0' \n"
                                     "1  -dev '/dev/sr1' rwrw-- :  'ASUS    ' 'BW-16D1HT'\n"),
                                 paths, names);
    EXPECT_EQ(paths, (QStringList{"/dev/sr0", "/dev/sr1"}));
    EXPECT_EQ(names, (QStringList{"HL-DT-ST DVDRAM GH24NSB0", "ASUS BW-16D1HT"}));
    const QList<int> types = CXorrisoBurner::ParseProfiles(QStringLiteral(
        "Profile      : 0x0012 (DVD-RAM)\nProfile      : 0x0011 (DVD-R sequential recording)\n"
        "Profile      : 0x0009 (CD-R)\nProfile      : 0x002B (DVD+R/DL)\nProfile      : 0x0009 (CD-R)\n"));
    // Types follow the order of first appearance, and the repeated CD-R profile is not added
    // again.
    EXPECT_EQ(types, (QList<int>{5, 9, 2, 8}));
    // Arguments are a vector: a volume name or folder with quotes or blanks stays one argument.
    const QStringList args = CXorrisoBurner::WriteArguments(QStringLiteral("/dev/sr0"),
                                                            QStringLiteral("My \"Disc\"; rm"),
                                                            QStringLiteral("/data/Image/Disc 001"), true, true);
    const qsizetype vol = args.indexOf(QStringLiteral("-volid"));
    // indexOf gives -1 when nothing is found, and the next line would then read the wrong
    // argument, so the test stops here in that case.
    ASSERT_GE(vol, 0);
    // The two quotes and the semicolon each become an underscore, which is why two stand together
    // after "Disc"; blanks are kept.
    EXPECT_EQ(args[vol + 1], QStringLiteral("My _Disc__ rm"));
    EXPECT_TRUE(args.contains(QStringLiteral("/data/Image/Disc 001")));
    EXPECT_EQ(args.mid(args.size() - 2), (QStringList{"-eject", "all"}));
    // An empty volume name is replaced by a default, and a name of 40 characters is cut to 32.
    EXPECT_EQ(SafeVolumeName(QString()), QStringLiteral("KT420Mini"));
    EXPECT_EQ(SafeVolumeName(QString(40, u'a')).size(), 32);
}

namespace {

struct CopyFixture : ::testing::Test {
    QString songs;
    QString image;
    void SetUp() override
    {
        songs = kttest::MakeTempFolder(QStringLiteral("burnsongs"));
        image = kttest::MakeTempFolder(QStringLiteral("burnimage"));
    }
    // Builds the song and also creates its files on disk, each holding its own name as content. A
    // copy under a new name can so be traced back to its source.
    _ITEMINFO Make(const char* index, const char* title, const char* files)
    {
        _ITEMINFO s = Song(QString::fromLatin1(index), QString::fromLatin1(title), QStringLiteral("Band"));
        SetText(s.szFolder, songs + u'/');
        SetText(s.szFileName, QString::fromLatin1(files));
        for (const QString& f : QString::fromLatin1(files).split(u';'))
            kttest::WriteAll(songs + u'/' + f, f.toUtf8());
        return s;
    }
    // Returns plain files sorted by name, so subfolders do not show up in the comparisons.
    QStringList Files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

}  // namespace

TEST_F(CopyFixture, DiscFoldersCountUp)
{
    QDir().mkpath(image + QStringLiteral("/Disc000"));
    QDir().mkpath(image + QStringLiteral("/Disc001"));
    // Folders 000 and 001 exist, so 002 is next. The second call gives 003, which shows that the
    // first one created its folder and did not just return a name.
    EXPECT_EQ(MakeDiscFolder(image), image + QStringLiteral("/Disc002"));
    EXPECT_EQ(MakeDiscFolder(image), image + QStringLiteral("/Disc003"));
}

TEST_F(CopyFixture, JukeTextNamesCopiesByIndex)
{
    const QString disc = MakeDiscFolder(image);
    const std::vector<_ITEMINFO> items{Make("000012", "Title", "a.mp3;a.cdg"), Make("000013", "Other", "b.mp3")};
    // With the first switch on, copies are named by index and the "{Title}" pattern has no effect.
    // Two songs with three files give nCopied 3; JUKE.TXT is reported separately and not counted.
    const CopyReport r = CopySongs(items, disc, MakeNamingRule(true, true, QStringLiteral("{Title}")));
    EXPECT_EQ(r.nCopied, 3);
    EXPECT_EQ(r.nFailed, 0);
    EXPECT_TRUE(r.bJukeWritten);
    EXPECT_EQ(Files(disc), (QStringList{"000012.cdg", "000012.mp3", "000013.mp3", "JUKE.TXT"}));
    EXPECT_EQ(kttest::ReadAll(disc + QStringLiteral("/JUKE.TXT")),
              QByteArray("000012|Title|Band\r\n000013|Other|Band\r\n"));
    // The content proves that the .cdg copy came from a.cdg and that the two files of the song
    // were not swapped.
    EXPECT_EQ(kttest::ReadAll(disc + QStringLiteral("/000012.cdg")), QByteArray("a.cdg"));
}

TEST_F(CopyFixture, PatternNamesAreUniqueAndStayInTheFolder)
{
    // "{Nope}" is no known placeholder: it is missing from the list, and the names end at the
    // title without a dangling dash, as in "7-Same".
    const NamingRule rule = MakeNamingRule(false, true, QStringLiteral("{Index}-{Title}-{Nope}"));
    EXPECT_EQ(rule.placeholders, (QStringList{"{Index}", "{Title}"}));
    const QString disc = MakeDiscFolder(image);
    // Two songs lead to the same name, so the second gets " (1)". Both of its files take the same
    // suffix, which keeps x.mp3 with x.cdg and y.mp3 with y.cdg. In the third title the slashes
    // become blanks, so the name cannot lead out of the folder.
    std::vector<_ITEMINFO> items{Make("7", "Same", "x.mp3;x.cdg"), Make("7", "Same", "y.mp3;y.cdg"),
                                 Make("8", "../../escape", "z.mp3")};
    const CopyReport r = CopySongs(items, disc, rule);
    EXPECT_EQ(r.nCopied, 5);
    EXPECT_EQ(Files(disc),
              (QStringList{"7-Same (1).cdg", "7-Same (1).mp3", "7-Same.cdg", "7-Same.mp3", "8-.. .. escape.mp3"}));
    EXPECT_EQ(Files(image), QStringList{});  // nothing was written beside the disc folder
    // Without a rule the files keep their names; a missing source is counted, not hidden.
    const QString disc2 = MakeDiscFolder(image);
    _ITEMINFO gone = Make("9", "Gone", "gone.mp3");
    // Make has just written the file, so it must be removed again to get a song whose source is
    // missing.
    QFile::remove(songs + QStringLiteral("/gone.mp3"));
    const CopyReport r2 = CopySongs({items[0], gone}, disc2, MakeNamingRule(false, false, QString()));
    EXPECT_EQ(r2.nCopied, 2);
    EXPECT_EQ(r2.nFailed, 1);
    EXPECT_EQ(Files(disc2), (QStringList{"x.cdg", "x.mp3"}));
}

namespace {

// Adds a settings store to the dialog frame and records the chosen writer device; -1 means that
// none has been set.
class BurnFrame : public DialogFrame {
public:
    QMap<QString, QString> ini;
    int nWriterDevice = -1;
    QString GetProfileString(const QString& section, const QString& key) const override
    {
        return ini.value(section + u'/' + key);
    }
    void WriteProfileString(const QString& section, const QString& key, const QString& value) override
    {
        ini[section + u'/' + key] = value;
    }
    void SetWriterDevice(int n) override { nWriterDevice = n; }
};

struct WriteTabFixture : ::testing::Test {
    BurnFrame frame;
    FakeBurner* pBurner = nullptr;
    std::unique_ptr<CPlaylistView> host;
    QString songs;
    // Builds a new view around a new burner. The old view is destroyed first, since a plain
    // assignment would build the new one while the old still exists. The view takes ownership of
    // the burner, and pBurner stays valid just as long as that view does.
    void Start(const QStringList& recorders)
    {
        host.reset();
        host = std::make_unique<CPlaylistView>(&frame);
        auto burner = std::make_unique<FakeBurner>();
        burner->recorders = recorders;
        pBurner = burner.get();
        host->SetDiscBurner(std::move(burner));
        host->resize(900, 400);
        host->OnInitialUpdate();
        host->show();
        host->SelectList(CPlaylistView::kWriteTab);
        songs = kttest::MakeTempFolder(QStringLiteral("writesongs"));
    }
    // The view is destroyed before the fixture's members, while the frame it uses is still there.
    // pBurner must not be used after this.
    void TearDown() override { host.reset(); }
    CSongList& WriteList() { return host->GetList(CPlaylistView::kWriteTab)->List(); }
    // The file on disk has three bytes, but the record claims nBytes. The gauge can so be tested
    // with 720 million bytes without writing them.
    void AddSong(const char* index, qint64 nBytes)
    {
        _ITEMINFO s = Song(QString::fromLatin1(index), QStringLiteral("T"));
        SetText(s.szFolder, songs + u'/');
        SetText(s.szFileName, QString::fromLatin1(index) + QStringLiteral(".mp3"));
        kttest::WriteAll(songs + u'/' + QString::fromLatin1(index) + QStringLiteral(".mp3"), "mp3");
        s.llTotalSize = nBytes;
        WriteList().AppendItem(s);
    }
};

}  // namespace

TEST_F(WriteTabFixture, DevicesMediaAndGauge)
{
    // Set before Start, because the view picks its device while it is being set up.
    frame.ini[QStringLiteral("CPlaylistView/nCdromDevice")] = QStringLiteral("1");
    Start({QStringLiteral("Recorder 0: First, [0,2] (0)"), QStringLiteral("Ignored line"),
           QStringLiteral("Recorder 1: Second, [0,2,9] (3)   ")});
    // The line without a recorder is dropped, leaving two. The saved 1 selects the second; the
    // frame is told that position, 1, while GetDriveIndex gives the 3 from the parentheses. The
    // two numbers must not be mixed up.
    EXPECT_EQ(host->RecorderLines().size(), 2);
    EXPECT_EQ(host->DeviceField()->currentText(), QStringLiteral("Second"));
    EXPECT_EQ(host->GetDriveIndex(), 3);
    EXPECT_EQ(frame.nWriterDevice, 1);
    ASSERT_EQ(host->MediaField()->count(), 2);
    EXPECT_EQ(host->MediaField()->itemText(0), QStringLiteral("700MB CD Media"));
    EXPECT_EQ(host->GetMediaKind(), MEDIA_CD);
    EXPECT_TRUE(host->WriteButton()->isVisible());
    EXPECT_EQ(host->MediaGauge()->value(), 0);
    AddSong("1", 720000000LL);
    // Adding a row directly to the list is followed by an explicit update, after which the gauge
    // shows 100 with an error: 720 million bytes exceed the CD.
    host->UpdateControls();
    EXPECT_EQ(host->MediaGauge()->value(), 100);
    EXPECT_TRUE(host->IsGaugeInError());
    host->MediaField()->setCurrentIndex(1);
    // The handler is called directly after the new choice. The same songs then fill 15 percent of
    // the DVD, and the error mark has to go away again.
    host->OnMediaChange();
    EXPECT_EQ(host->GetMediaKind(), MEDIA_DVD);
    EXPECT_EQ(host->MediaGauge()->value(), 15);
    EXPECT_FALSE(host->IsGaugeInError());
}

TEST_F(WriteTabFixture, WriteMessagesAndAWholeRun)
{
    // The view starts without a recorder, and three clicks pass three checks in turn. The first
    // finds no device. The second comes after a drive has appeared and asks for a device check
    // without writing. The third gets past the devices and stops at the empty list.
    Start({});
    Click(host->WriteButton());
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Write - Device not found !!!")));
    pBurner->recorders = {QStringLiteral("Recorder 0: Drive, [0,2] (2)")};
    Click(host->WriteButton());
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Write - Device Check !!!")));
    EXPECT_TRUE(pBurner->writes.empty());
    Click(host->WriteButton());
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Write - File empty !!!")));

    AddSong("000001", 1000);
    // The burn settings are changed after the view was started and still apply, so they are read
    // when writing begins.
    frame.ini[QStringLiteral("BurnSetting/Create")] = QStringLiteral("1");
    frame.ini[QStringLiteral("BurnSetting/Eject")] = QStringLiteral("1");
    host->VolumeField()->setText(QStringLiteral("Party"));
    // The lines give 45, then a lower 40, then no number. Progress must not run backwards, so the
    // maximum stays at 45.
    pBurner->progress = {QStringLiteral("\b\b  Writing 45% "), QStringLiteral("40%"),
                         QStringLiteral("Closing session")};
    // Notices from the failed clicks are dropped, because the check by position further down
    // counts from the start of this run.
    frame.notices.clear();
    Click(host->WriteButton());
    ASSERT_EQ(pBurner->writes.size(), 1u);
    const FakeBurner::WriteCall& call = pBurner->writes[0];
    // The drive has position 0 in the list but index 2 in its own line, and the burner must get
    // the 2.
    EXPECT_EQ(call.nDrive, 2);  // the recorder's own drive index
    EXPECT_EQ(call.strVolume, QStringLiteral("Party"));
    EXPECT_TRUE(call.bEject);
    EXPECT_FALSE(call.bClose);
    EXPECT_TRUE(QFile::exists(call.strFolder + QStringLiteral("/000001.mp3")));
    EXPECT_TRUE(QFile::exists(call.strFolder + QStringLiteral("/JUKE.TXT")));
    EXPECT_TRUE(call.strFolder.startsWith(GetSystemDriveAppPath(QStringLiteral("Image"))));
    EXPECT_EQ(host->GetProgressMax(), 45);
    EXPECT_EQ(host->GetProgressText(), QStringLiteral("Please wait, Closing session"));
    EXPECT_TRUE(frame.HasNotice(7, 3));
    EXPECT_TRUE(frame.HasNotice(7, 2));
    std::vector<LPARAM> percents;
    for (const auto& n : frame.notices)
        if (n.nCase == 7 && n.nCode == 5)
            percents.push_back(n.lParam);
    // The 40 is reported as 45 again, and the line without a percentage sends no such notice, so
    // there are two entries and not three.
    EXPECT_EQ(percents, (std::vector<LPARAM>{45, 45}));
    ASSERT_FALSE(frame.notices.empty());
    EXPECT_EQ(frame.notices[2].text, QStringLiteral("Start burner (4321)... Please wait."));

    // A song that cannot be copied: the operator is asked, No burns nothing.
    _ITEMINFO gone = Song("000002", "Gone");
    SetText(gone.szFolder, songs + u'/');
    SetText(gone.szFileName, QStringLiteral("missing.mp3"));
    WriteList().AppendItem(gone);
    // The prepared answer is No. The burner still has the single write from before, so the
    // question is asked before the burner starts.
    frame.yesNo = {false};
    Click(host->WriteButton());
    EXPECT_EQ(pBurner->writes.size(), 1u);
}
