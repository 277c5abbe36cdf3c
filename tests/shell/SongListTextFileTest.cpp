/*
 * Writes song list files, reads them back and compares the result byte by byte or record by
 * record. A record is one text line with fields split by "|"; the tests cover building such lines,
 * parsing the control field, and reading lists with a header, lists without one and broken ones.
 * Further tests cover appending with new numbers and filling in records from a catalogue. Each
 * test works in a folder requested by the fixture, and table-driven tests overwrite one file for
 * each case.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "common/TestUtil.h"
#include "shell/Log.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"
#include "shell/TextFileFixtures.h"

using namespace textfixture;

namespace {

const QString kHeader = QString::fromUtf16(kPlaylistHeaderLine);

class SongListTextFileTest : public ::testing::Test {
protected:
    // Runs before each test, so files from one test aren't picked up by another.
    void SetUp() override { m_strDir = kttest::MakeTempFolder(QStringLiteral("songlist")); }
    QString Path(const char* name) const { return m_strDir + QLatin1Char('/') + QLatin1String(name); }
    QString m_strDir;
};

// A record with its fields filled in, including accented and Korean letters, two file names joined
// by ";" and negative settings. Tests change single fields of a copy.
SongListRecord SampleRecord()
{
    SongListRecord r;
    r.strIndex = QStringLiteral("000001");
    r.strTitle = QStringLiteral(u"Caf\u00e9 \uac00\uc218");
    r.strArtist = QStringLiteral("The Band");
    r.strFileName = QStringLiteral("SC1001-01.cdg;SC1001-01.mp3");
    r.strFolder = QStringLiteral("D:\\Karaoke\\Pop");
    r.strAlbum = QStringLiteral("Hits");
    // Eight settings. In the text form the duration follows them as the ninth number inside the
    // brackets.
    r.nSettings = {100, 2, -5, 0, 0, -9, 300, -2};
    r.nDuration = 215;
    r.strMemo = QStringLiteral("intro");
    r.strCustomer = QStringLiteral("Anna");
    r.nTrack = 7;
    r.strGenre = QStringLiteral("Pop");
    r.nYear = 1999;
    r.bChecked = true;
    r.strLanguage = QStringLiteral("kor");
    return r;
}

TEST_F(SongListTextFileTest, RecordLineInEachMode)
{
    const SongListRecord r = SampleRecord();
    // Field order in mode 0: index, title, artist, files, folder, album, then
    // [settings,duration](memo)customer, then track-genre-year-checked, and last the language.
    EXPECT_EQ(FormatItemInfoLine(r, 0),
              QStringLiteral(
                  u"000001|Caf\u00e9 \uac00\uc218|The Band|SC1001-01.cdg;SC1001-01.mp3|D:\\Karaoke\\Pop|Hits|"
                  u"[100,2,-5,0,0,-9,300,-2,215](intro)Anna|7-Pop-1999-1|lang=kor"));
    // Mode 1 puts the first file name in front, and mode -1 keeps just the first file name and
    // leaves the folder empty.
    EXPECT_TRUE(FormatItemInfoLine(r, 1).startsWith(QStringLiteral("SC1001-01.cdg|Caf")));
    EXPECT_TRUE(FormatItemInfoLine(r, -1).contains(QStringLiteral("|SC1001-01.cdg||Hits|")));
    SongListRecord plain;
    plain.strIndex = QStringLiteral("000002");
    plain.nSettings[SongListRecord::Volume] = 200;  // written as a signed 8-bit value
    // 200 - 256 = -56. Empty fields keep their separators, but an empty language drops the whole
    // lang field.
    EXPECT_EQ(FormatItemInfoLine(plain), QStringLiteral("000002||||||[-56,0,0,0,0,0,0,0,0]()|0--0-0"));
    EXPECT_EQ(MakeNewRecordCtrlField(183), QStringLiteral("[0,0,0,0,0,-9,0,0,183]()"));
    // A genre that looks like a placeholder is written as it stands.
    SongListRecord odd = SampleRecord();
    // Filling the line by repeated QString::arg calls would replace %2 and %3 inside the genre
    // with later fields.
    odd.strGenre = QStringLiteral("%2 and %3");
    EXPECT_TRUE(FormatItemInfoLine(odd, 0).endsWith(QStringLiteral("|7-%2 and %3-1999-1|lang=kor")));
}

TEST_F(SongListTextFileTest, CtrlFieldParsing)
{
    struct Case {
        const char* text;
        std::array<qint16, 9> values;
        const char* memo;
        const char* customer;
    };
    // The first two numbers wrap to 8 bits: 300 - 256 = 44 and -129 + 256 = 127. Larger ones wrap
    // to 16 bits: 40000 - 65536 = -25536 and 70000 - 65536 = 4464. Missing numbers become 0 and
    // those after the ninth are dropped. The memo runs from the first "(" to the first ")", or to
    // the end if there is none, and the rest is the customer.
    const Case cases[] = {
        {"[0,2,-5,0,0,-9,0,0,215](intro)Anna", {0, 2, -5, 0, 0, -9, 0, 0, 215}, "intro", "Anna"},
        {"[300,-129,1,2,3,4,40000,-7,70000]()", {44, 127, 1, 2, 3, 4, -25536, -7, 4464}, "", ""},
        {"[[1,2]]", {1, 2, 0, 0, 0, 0, 0, 0, 0}, "", ""},
        {"[1,2,3,4,5,6,7,8,9,10,11](a(b)c", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "a(b", "c"},
        {"[1](no close", {1, 0, 0, 0, 0, 0, 0, 0, 0}, "no close", ""},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0}, "", ""},
        {"garbage", {0, 0, 0, 0, 0, 0, 0, 0, 0}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::array<qint16, 9> v;
        // Filled with values that no case expects, so an output the parser forgets to set is
        // noticed.
        v.fill(99);
        QString strMemo = QStringLiteral("x"), strCustomer = QStringLiteral("y");
        ParseCtrlField(QString::fromUtf8(c.text), v, strMemo, strCustomer);
        EXPECT_EQ(v, c.values);
        EXPECT_EQ(strMemo, QString::fromUtf8(c.memo));
        EXPECT_EQ(strCustomer, QString::fromUtf8(c.customer));
    }
    // Numbers text far past the old 260-character limit parses without harm.
    std::array<qint16, 9> v{};
    QString m, cu;
    ParseCtrlField(QStringLiteral("[") + QString(5000, QLatin1Char('1')) + QStringLiteral(",3](m)c"), v, m, cu);
    // The overlong first number mustn't shift the ones after it.
    EXPECT_EQ(v[1], 3);

    SongListRecord r;
    r.strCustomer = QStringLiteral("kept");
    ParseCtrlFieldToItem(QStringLiteral("[1,2,3,4,5,6,7,8,-1](") + QString(200, QLatin1Char('m')) + QStringLiteral(")"),
                         r);
    // The ninth value -1 is taken as an unsigned 16-bit duration, 65536 - 1 = 65535.
    EXPECT_EQ(r.nDuration, 65535);
    EXPECT_EQ(r.nSettings[SongListRecord::OffTime], 8);
    // 200 characters are cut to 127. The customer is cut to 79 further down.
    EXPECT_EQ(r.strMemo.size(), 127);
    // An empty customer in the text doesn't clear the one the record already has.
    EXPECT_EQ(r.strCustomer, QStringLiteral("kept"));
    ParseCtrlFieldToItem(QStringLiteral("[](m)") + QString(100, QLatin1Char('c')), r);
    EXPECT_EQ(r.strCustomer.size(), 79);
}

TEST_F(SongListTextFileTest, NewListIsByteExactAndReadsBack)
{
    SongListRecord a = SampleRecord(), b = SampleRecord();
    b.strIndex = QStringLiteral("000002");
    // One record with a language and one without, so that both line endings are written and read.
    b.strLanguage.clear();
    b.strFolder = QStringLiteral("\\\\server\\share\\Karaoke\\");
    const QStringList lines = {FormatItemInfoLine(a), FormatItemInfoLine(b)};
    const QString p = Path("list.txt");
    // TRUE asks for UTF-16 and mode 0 for a new file. The records are framed by the header line
    // and a ";" line on each side.
    ASSERT_TRUE(SaveListFileLines(p, TRUE, 0, lines));
    EXPECT_EQ(kttest::ReadAll(p), Utf16File({kHeader, ";", lines[0], lines[1], ";"}));
    EXPECT_EQ(GetListFileHeaderType(p), QStringLiteral("playlist"));
    QStringList read;
    ASSERT_TRUE(ReadListFile(p, read));
    // Reading drops the header and the ";" lines and gives the records back unchanged.
    EXPECT_EQ(read, lines);
}

TEST_F(SongListTextFileTest, HeaderModeGrammar)
{
    struct Case {
        const char* name;
        QStringList file;
        QStringList expected;
    };
    // r1 has no language field and r2 has one, so a language line has to add it in one and replace
    // it in the other.
    const QString r1 = QStringLiteral("000001|T1|A1|f1.mp3|D:\\Karaoke\\|Al|[0,0,0,0,0,-9,0,0,10]()|0--0-0");
    const QString r2 = QStringLiteral("000002|T2|A2|f2.mp3|D:\\Karaoke\\|Al|[0,0,0,0,0,-9,0,0,10]()|0--0-0|lang=eng");
    // A line with too few separators is joined with the next one. Three columns a,b,c need two
    // separators, so "5|66" and "|7" become "5|66|7"; blanks at the end of the first part are
    // dropped. A "#" line sets the language for the records after it until the next such line, and
    // earlier records stay as they are. Only a field that begins with lang= is replaced, so
    // "Slang=Talk" is kept and a new field is added.
    const QList<Case> cases = {
        {"comments, short lines and lines without fields are skipped",
         {";comment first", kHeader, ";", "ab", "no separators here", r1, "  ; indented comment", ";"},
         {r1}},
        {"a memo with a line break is one record",
         {kHeader, ";", "000001|T|A|f|p|al|[0,0,0,0,0,0,0,0,5](line one  ", "line two)Bob|1-Rock-2001-0", ";"},
         {"000001|T|A|f|p|al|[0,0,0,0,0,0,0,0,5](line oneline two)Bob|1-Rock-2001-0"}},
        {"language line tags the records after it",
         {kHeader, ";", r1, "#jpn", r1, r2, "# chi ", r2},
         {r1, r1 + "|lang=jpn", QString(r2).replace("lang=eng", "lang=jpn"),
          QString(r2).replace("lang=eng", "lang=chi")}},
        {"a short lang tag takes the code without writing past the text",
         {kHeader, "#jpn", "000003|T|A|f|p|al|c|i|lang=e", "000004|T|A|f|p|al|c|i|lang="},
         {"000003|T|A|f|p|al|c|i|lang=jpn", "000004|T|A|f|p|al|c|i|lang=jpn"}},
        {"a title holding lang= is not touched",
         {kHeader, "#kor", "000005|Slang=Talk|A|f|p|al|c|i"},
         {"000005|Slang=Talk|A|f|p|al|c|i|lang=kor"}},
        {"record type header", {";header : Record, format(|) : a,b,c", "1|2|3|4", "5|66", "|7"}, {"1|2|3|4", "5|66|7"}},
        {"last record cut short at the end of the file", {kHeader, "000001|T|A"}, {"000001|T|A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("header.txt");
        ASSERT_TRUE(kttest::WriteAll(p, Utf16File(c.file)));
        QStringList read;
        QString strError;
        ASSERT_TRUE(ReadListFile(p, read, &strError));
        EXPECT_TRUE(strError.isEmpty());
        EXPECT_EQ(read, c.expected);
    }
}

TEST_F(SongListTextFileTest, HeaderlessShapes)
{
    // Records of a list without a header carry no folder, so the reader adds the folder of the
    // list file itself.
    const QString folder = QFileInfo(Path("x")).absolutePath();
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // Five characters of number and 39 of title put the artist at offset 44. The reader builds the
    // file name from the number, so 00012 gives 00012.cdg.
    const QString fixedLine = QStringLiteral("00012") + QStringLiteral("My Way").leftJustified(39) +
                              QStringLiteral("Frank Sinatra");
    // The artist ends at the ";", and the blank before it is dropped.
    const QString fixedCafe = QStringLiteral("00013") + QStringLiteral(u"Caf\u00e9").leftJustified(39) +
                              QStringLiteral(u"Zo\u00e9 ;remark");
    // Four-field lines come as file|index|title|artist and are turned into
    // index|title|artist|file|folder. A file name with its own path is kept and the list's folder
    // is still added. In fixed columns the language follows the folder after a comma, not as a
    // field of its own.
    const QList<Case> cases = {
        {"four fields in UTF-16, first line a record",
         Utf16File({"0001.cdg|000001|Title|Artist", "D:\\Karaoke\\0002.cdg|000002|T2|A2"}),
         {"000001|Title|Artist|0001.cdg|" + folder, "000002|T2|A2|D:\\Karaoke\\0002.cdg|" + folder}},
        {"fixed columns in 1252 with a language line",
         CodePageFile({";catalogue", fixedLine, "#spa", fixedCafe}, 1252),
         {"00012|My Way|Frank Sinatra|00012.cdg|" + folder,
          QStringLiteral(u"00013|Caf\u00e9|Zo\u00e9|00013.cdg|") + folder + ",lang=spa"}},
        {"four fields in UTF-8 with a mark", Utf8File({"a.mp3|000001|T|A"}), {"000001|T|A|a.mp3|" + folder}},
        {"four fields in 949 without a mark", CodePageFile({QStringLiteral(u"k.mp3|000001|\uac00\uc218|A")}, 949), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("juke.txt");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        QStringList read;
        ASSERT_TRUE(ReadListFile(p, read));
        // An empty expectation marks the 949 case. Its title depends on the code page used for
        // reading, so just the start and end of the record are compared.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(read, c.expected);
        } else {
            // 949 bytes read in the ANSI page: the record and its plain fields survive.
            ASSERT_EQ(read.size(), 1);
            EXPECT_TRUE(read[0].startsWith(QStringLiteral("000001|")));
            EXPECT_TRUE(read[0].endsWith(QStringLiteral("|A|k.mp3|") + folder));
        }
    }
}

TEST_F(SongListTextFileTest, ReaderErrors)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    // A repeatable byte pattern. As 131 is odd, each run of 256 bytes holds every byte value once,
    // zero included.
    QByteArray blob;
    for (int i = 0; i < 3000; ++i)
        blob.append(static_cast<char>((i * 131 + 7) & 0xFF));
    // Each of these files opens but fits no list shape. The last one has two separators, while the
    // four-field shape needs three.
    const QList<Case> cases = {
        {"tab in the first 16 characters",
         CodePageFile({"00001\tTitle\tArtist and more than forty four chars...."}, 1252),
         QString::fromUtf16(kErrInvalidList)},
        {"short lines only", CodePageFile({"12 ab", "34 cd"}, 1252), QString::fromUtf16(kErrInvalidList)},
        {"empty file", QByteArray(), QString::fromUtf16(kErrInvalidList)},
        {"binary", blob, QString::fromUtf16(kErrInvalidList)},
        {"two separators only (old 8-bit catalogue)", CodePageFile({"000001|Title|Artist"}, 1252),
         QString::fromUtf16(kErrInvalidList)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("bad.txt");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        // Stale content shows that a failed read clears the list instead of leaving old songs in
        // it.
        QStringList read = {"stale"};
        QString strError;
        EXPECT_FALSE(ReadListFile(p, read, &strError));
        EXPECT_TRUE(read.isEmpty());
        EXPECT_EQ(strError, c.error);
    }
    QStringList read;
    QString strError;
    EXPECT_FALSE(ReadListFile(Path("missing.txt"), read, &strError));
    // A file that can't be opened gets a message of its own, unlike one that opens but isn't a
    // list.
    EXPECT_EQ(strError, QStringLiteral("Cannot load PlayList !!!"));

    // A "naming" list is a list without songs.
    ASSERT_TRUE(kttest::WriteAll(Path("naming.txt"), Utf16File({";header : naming, format(|) : a,b", "1|2|3"})));
    // The call succeeds here, so the stale entry must go on success as well.
    read = QStringList{"stale"};
    EXPECT_TRUE(ReadListFile(Path("naming.txt"), read));
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(SongListTextFileTest, HeaderTypes)
{
    struct Case {
        QByteArray bytes;
        const char* type;
    };
    // The type is the text between the second colon-free part and the comma, trimmed and spelt as
    // in the file. The word header may be in capitals and have blanks before the semicolon, but
    // not after it. Without a comma the type is empty.
    const QList<Case> cases = {
        {Utf16File({kHeader}), "playlist"},
        {Utf16File({";comment", "  ;HEADER : History, format(|) : a"}), "History"},
        {Utf8File({";header :   Advertisement, x"}), "Advertisement"},
        {Utf16File({";header : NoComma"}), ""},
        {Utf16File({"; header : spaced, x"}), ""},
        {CodePageFile({";header : playlist, x"}, 1252), ""},  // no mark: not examined
    };
    for (const Case& c : cases) {
        const QString p = Path("type.txt");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        EXPECT_EQ(GetListFileHeaderType(p), QString::fromUtf8(c.type));
    }
}

// Eight fields, of which the tests vary the index and the title. The control and info fields are
// dummies, since saving doesn't parse them here.
QString Rec(const char* index, const char* title)
{
    return QString::fromUtf8(index) + QLatin1Char('|') + QString::fromUtf8(title) +
           QStringLiteral("|A|f.mp3|D:\\K|al|c|i");
}

TEST_F(SongListTextFileTest, AppendingRenumbersAfterTheHighestIndex)
{
    const QString p = Path("append.txt");
    // The highest index comes first on purpose: numbering must go on from 120, not from the last
    // record's 7.
    ASSERT_TRUE(SaveListFileLines(p, TRUE, 0, {Rec("000120", "Old"), Rec("000007", "Older")}));
    ASSERT_TRUE(SaveListFileLines(p, TRUE, 1,
                                  {Rec("000001", "New1"), Rec("000002", "New2"), Rec("note", "x"), Rec("0", "zero")}));
    // 120 + 1 = 121 for the first new record and 122 for the second. An index that isn't a number,
    // or is 0, is written as it stands. The old closing ";" stays and separates the two batches.
    EXPECT_EQ(kttest::ReadAll(p),
              Utf16File({kHeader, ";", Rec("000120", "Old"), Rec("000007", "Older"), ";", Rec("000121", "New1"),
                         Rec("000122", "New2"), Rec("note", "x"), Rec("0", "zero"), ";"}));
    // Plain append keeps the numbers.
    ASSERT_TRUE(SaveListFileLines(p, TRUE, 2, {Rec("000001", "Plain")}));
    QStringList read;
    ASSERT_TRUE(ReadListFile(p, read));
    // Two records at first, four appended in mode 1 and one in mode 2.
    EXPECT_EQ(read.size(), 7);
    EXPECT_EQ(read.last(), Rec("000001", "Plain"));

    // Mode 1 on a missing file creates it with the header; numbering starts from the lines' own.
    const QString q = Path("fresh.txt");
    ASSERT_TRUE(SaveListFileLines(q, TRUE, 1, {Rec("000005", "T")}));
    EXPECT_EQ(kttest::ReadAll(q), Utf16File({kHeader, ";", Rec("000005", "T"), ";"}));

    // From a reader: records written to a scratch file, rewound and passed on.
    const QString scratch = Path("save.txt");
    CStdioFileEx s;
    ASSERT_TRUE(
        s.Open(scratch, CStdioFileEx::modeCreate | CStdioFileEx::modeReadWrite | CStdioFileEx::modeWriteUnicode));
    // Lines written to the scratch file need their own line ends.
    s.WriteString(Rec("000001", "R1") + "\r\n" + Rec("000002", "R2") + "\r\n");
    // Writing leaves the position at the end, so the reader would find nothing without this. Each
    // later call needs it again, because the one before has read the file through.
    s.SeekToBegin();
    // The second TRUE asks for appending. The highest index in the file is 5, so the two records
    // become 6 and 7.
    ASSERT_TRUE(SaveListFileFromReader(q, TRUE, TRUE, s));
    ASSERT_TRUE(ReadListFile(q, read));
    EXPECT_EQ(read, (QStringList{Rec("000005", "T"), Rec("000006", "R1"), Rec("000007", "R2")}));
    s.SeekToBegin();
    // Appending from a reader needs an existing file and creates none, unlike mode 1 of
    // SaveListFileLines.
    EXPECT_FALSE(SaveListFileFromReader(Path("nothere.txt"), TRUE, TRUE, s));
    EXPECT_FALSE(QFileInfo::exists(Path("nothere.txt")));
    s.SeekToBegin();
    // FALSE replaces the file, and the records keep their own numbers.
    ASSERT_TRUE(SaveListFileFromReader(q, TRUE, FALSE, s));
    EXPECT_EQ(kttest::ReadAll(q), Utf16File({kHeader, ";", Rec("000001", "R1"), Rec("000002", "R2"), ";"}));
}

TEST_F(SongListTextFileTest, EightBitCatalogueAndAppendToForeignFile)
{
    const QString p = Path("juke.txt");
    // FALSE writes 8-bit text with neither mark nor header. Lines are brought to three fields:
    // file and folder are dropped from the first, and a missing artist adds an empty field to the
    // second.
    ASSERT_TRUE(SaveListFileLines(p, FALSE, 0, {QStringLiteral(u"000001|Caf\u00e9|Zo\u00e9|f.mp3|D:\\K"), "000002|T"}));
    EXPECT_EQ(kttest::ReadAll(p), QByteArray("000001|Caf\xE9|Zo\xE9\r\n000002|T|\r\n"));
    // Appending UTF-16 records to an 8-bit file would ruin it: refused, the file is kept.
    const QByteArray before = kttest::ReadAll(p);
    EXPECT_FALSE(SaveListFileLines(p, TRUE, 2, {"000003|x|y"}));
    EXPECT_EQ(kttest::ReadAll(p), before);
    // 7 is no known mode, and the call is refused.
    EXPECT_FALSE(SaveListFileLines(p, TRUE, 7, {"000003|x|y"}));
    // Empty fields count too, as each separator is counted by itself.
    EXPECT_EQ(CountFieldSeparators(QStringLiteral("a|b||c")), 3);
}

TEST_F(SongListTextFileTest, LabelsRecordsFromCatalogue)
{
    // By number: most catalogue lines begin with a number.
    QStringList catalogue = {"000012|My Way|Frank|00012.cdg|D:\\K,lang=zho",
                             "000013|Hello|Adele|00013.cdg|D:\\K|Album|[0,1,0,0,0,0,0,0,200](m)C|3-Pop-2015-0|lang=fre",
                             "000014|Twice|X|f|p"};
    std::vector<SongListRecord> recs(4);
    recs[0].strFileName = QStringLiteral("00012.cdg");
    recs[0].strFolder = QStringLiteral("/songs");
    // The catalogue says 00013.cdg. The numbers match, and the different extension doesn't matter.
    recs[1].strFileName = QStringLiteral("00013.mp3");
    recs[2].strFileName = QStringLiteral("SongWithoutNumber.mp3");
    recs[3].strFileName = QStringLiteral("00012.cdg");  // the line matched once already
    QStringList asked;
    // Called for a record whose catalogue line gives no duration. The answer, 99, is stored as it
    // is.
    ASSERT_TRUE(LabelListItemsFromCatalog(recs, catalogue, [&](const QString& s) {
        asked << s;
        return 99;
    }));
    EXPECT_EQ(recs[0].strTitle, QStringLiteral("My Way"));
    // The catalogue's zho is stored as chi, and further down fre is stored as fra.
    EXPECT_EQ(recs[0].strLanguage, QStringLiteral("chi"));
    EXPECT_EQ(recs[0].nDuration, 99);
    // The path has the record's own folder, not the catalogue's, and the .cdg is changed to .mp3.
    // One entry shows that the second record, with 200 in its line, wasn't asked about.
    EXPECT_EQ(asked, QStringList{"/songs/00012.mp3"});
    // This bit marks a record that was filled in. Records without a match keep their flags at 0.
    EXPECT_EQ(recs[0].dwFlags & 0x04, 0x04u);
    EXPECT_EQ(recs[1].strArtist, QStringLiteral("Adele"));
    EXPECT_EQ(recs[1].strAlbum, QStringLiteral("Album"));
    EXPECT_EQ(recs[1].nDuration, 200);
    EXPECT_EQ(recs[1].nTrack, 3);
    EXPECT_EQ(recs[1].strGenre, QStringLiteral("Pop"));
    EXPECT_EQ(recs[1].nYear, 2015);
    EXPECT_EQ(recs[1].strLanguage, QStringLiteral("fra"));
    EXPECT_EQ(recs[2].dwFlags, 0u);
    // A catalogue line is used for one record, so a second record with the same number gets
    // nothing.
    EXPECT_EQ(recs[3].dwFlags, 0u);

    // By name.
    std::vector<SongListRecord> named(2);
    // The text before the ";" is what is compared with the first catalogue field.
    named[0].strFileName = QStringLiteral("Song A.mp3;extra");
    named[1].strFileName = QStringLiteral("song a.mp3");
    // A record marked to be skipped isn't labelled.
    named[1].bSkip = true;
    ASSERT_TRUE(LabelListItemsFromCatalog(named, {"Song A.mp3|Title A|Artist A", "x|y|z"}));
    EXPECT_EQ(named[0].strTitle, QStringLiteral("Title A"));
    EXPECT_TRUE(named[1].strTitle.isEmpty());
}

}  // namespace

namespace {
// Reads the whole log each time. A test that wants its own lines notes the length first and looks
// at what follows.
QString LogText()
{
    return QString::fromUtf8(kttest::ReadAll(GetLogFilePath()));
}
}  // namespace

// A stray NUL costs its own line only, in either shape; the log names the line. Mostly NULs is no list.
TEST_F(SongListTextFileTest, ALineWithANulCharacterIsLeftOutAndTheRestIsRead)
{
    const QString r1 = QStringLiteral("000001|T1|A1|f1.mp3|/songs|Al|[0,0,0,0,0,-9,0,0,10]()|0--0-0");
    const QString r2 = QStringLiteral("000002|T2|A2|f2.mp3|/songs|Al|[0,0,0,0,0,-9,0,0,10]()|0--0-0");
    const QString r3 = QStringLiteral("000003|T3|A3|f3.mp3|/songs|Al|[0,0,0,0,0,-9,0,0,10]()|0--0-0");
    // Apart from the NUL this line has its full eight fields, so the NUL alone can be the reason
    // for leaving it out.
    const QString bad = QStringLiteral("000009|Bad") + QChar(0) + QStringLiteral("|A|f9.mp3|/songs|Al|c|i");
    const QString p = Path("nul.txt");
    ASSERT_TRUE(kttest::WriteAll(p, Utf16File({kHeader, ";", r1, bad, r2, r3, ";"})));
    // The log may already hold text from earlier tests, and an old entry mustn't satisfy the check
    // below.
    const qsizetype nLogBefore = LogText().size();
    QStringList read;
    QString strError;
    ASSERT_TRUE(ReadListFile(p, read, &strError)) << strError.toStdString();
    EXPECT_TRUE(strError.isEmpty()) << strError.toStdString();
    EXPECT_EQ(read, (QStringList{r1, r2, r3}));
    EXPECT_TRUE(LogText().mid(nLogBefore).contains("line 4 holds a NUL character and is left out"))
        << LogText().mid(nLogBefore).toStdString();

    // Without a header: lines "file|index|title|artist" in 8-bit text.
    QByteArray plain = "a.mp3|000001|Alpha|Band\r\nb.mp3|000002|Be";
    // Added as a single character, because appending a C string stops at the first NUL.
    plain += '\0';
    plain += "ta|Band\r\nc.mp3|000003|Gamma|Band\r\n";
    ASSERT_TRUE(kttest::WriteAll(p, plain));
    ASSERT_TRUE(ReadListFile(p, read, &strError)) << strError.toStdString();
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].contains("Alpha"));
    EXPECT_TRUE(read[1].contains("Gamma"));

    // A file of NULs is binary: nothing of it becomes a record.
    QByteArray binary;
    // Each line has the three separators of the four-field shape, so the file is refused for its
    // NULs and not for missing fields.
    for (int i = 0; i < 8; ++i)
        binary += QByteArray("0000") + QByteArray(1, '\0') + "|x|y|z\r\n";
    ASSERT_TRUE(kttest::WriteAll(p, binary));
    EXPECT_FALSE(ReadListFile(p, read, &strError));
    EXPECT_TRUE(read.isEmpty());
}
