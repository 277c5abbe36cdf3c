/*
 * Checks CStdioFileEx, which reads and writes text lines as UTF-16, UTF-8 or a Windows code page.
 * Input files are mostly built byte by byte with the fixture helpers, read through the class and
 * compared as QString lines; output is compared as raw bytes, including the mark at the start. A
 * mark in the file decides how it is read, and the page given to SetCodePage counts for files
 * without one. Writing with modeCreate goes to a temporary file that takes the real name when the
 * file is closed or its object goes out of scope, so tests that check the bytes end the scope or
 * call Close first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "platform/CodePage.h"
#include "shell/StdioFileEx.h"
#include "shell/TextFileFixtures.h"

using namespace textfixture;

namespace {

// Reads up to the first ReadString that returns false. A failed open gives one marker line rather
// than an empty list, so it cannot pass for a file without lines. pbUnicode is optional and is set
// only after a successful open.
QStringList ReadAllLines(const QString& strPath, int nCodePage = -1, bool* pbUnicode = nullptr)
{
    CStdioFileEx file;
    // The page is set before Open, as it is for the writers in the tests below.
    file.SetCodePage(nCodePage);
    QStringList out;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return {QStringLiteral("<open failed>")};
    if (pbUnicode)
        *pbUnicode = file.IsFileUnicodeText();
    QString line;
    while (file.ReadString(line))
        out << line;
    return out;
}

class StdioFileExTest : public ::testing::Test {
protected:
    void SetUp() override { m_strDir = kttest::MakeTempFolder(QStringLiteral("stdiofile")); }
    QString Path(const char* name) const { return m_strDir + QLatin1Char('/') + QLatin1String(name); }
    QString m_strDir;
};

// Korean, Japanese, Chinese and Cyrillic text in their Windows pages, plus Western text in 1252.
struct EncodingCase {
    const char* name;
    int nCodePage;  // -1: the ANSI page (1252 here)
    QString text;
};

// Adds the parameter to the folder fixture, so the encoding tests get the same m_strDir and Path
// as the plain ones.
class StdioFileExEncodingTest : public StdioFileExTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(StdioFileExEncodingTest, ReadsEachFormAndWritesItBackByteForByte)
{
    const EncodingCase& c = GetParam();
    // The empty third line checks that a blank line is not taken for the end of the file, and the
    // path checks that backslashes pass through each page unchanged.
    const QStringList lines = {c.text, QStringLiteral("D:\\Karaoke\\Pop\\SC1001-01.cdg"), QString(), c.text + c.text};
    // Files made by hand in each form, read, then written again through the class.
    struct Form {
        const char* name;
        QByteArray bytes;
        UINT nFlags;
        int nWriteCodePage;
    };
    // The write settings must reproduce the form that was read: modeWriteUnicode gives UTF-16 with
    // its mark, page 65001 gives UTF-8 with its mark, and another page gives 8-bit text without a
    // mark.
    const QList<Form> forms = {
        {"utf16", Utf16File(lines), CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode,
         -1},
        {"utf8", Utf8File(lines), CStdioFileEx::modeCreate | CStdioFileEx::modeWrite, 65001},
        {"8bit", CodePageFile(lines, c.nCodePage < 0 ? CP_ACP : UINT(c.nCodePage)),
         CStdioFileEx::modeCreate | CStdioFileEx::modeWrite, c.nCodePage},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const QString in = Path("in.txt"), out = Path("out.txt");
        ASSERT_TRUE(kttest::WriteAll(in, f.bytes));
        // Only the 8-bit form needs its page named. The other two are read with -1 and have to be
        // recognised by their marks.
        const QStringList read = ReadAllLines(in, QByteArray(f.name) == "8bit" ? c.nCodePage : -1);
        EXPECT_EQ(read, lines);

        CStdioFileEx w;
        w.SetCodePage(f.nWriteCodePage);
        ASSERT_TRUE(w.Open(out, f.nFlags));
        // WriteString adds no line end of its own, so the CR LF that ReadString removed is put
        // back here.
        for (const QString& l : read)
            w.WriteString(l + QStringLiteral("\r\n"));
        // Close has to come before the comparison, because the output gets its real name only
        // then. Its result also tells whether the writing succeeded.
        ASSERT_TRUE(w.Close());
        EXPECT_EQ(kttest::ReadAll(out), f.bytes);
    }
}

// The last argument makes the test names end in "cp949" and the like instead of a number.
// GoogleTest accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    CodePages, StdioFileExEncodingTest,
    ::testing::Values(EncodingCase{"cp1252", -1, QStringLiteral(u"Caf\u00e9 \u00e0 la cr\u00e8me \u20ac5")},
                      EncodingCase{"cp949", 949, QStringLiteral(u"\uac00\uc218 \ub178\ub798|Artist")},
                      EncodingCase{"cp932", 932, QStringLiteral(u"\u6b4c\u624b \u3042\u3044\u3046 \uff76\uff85")},
                      EncodingCase{"cp936", 936, QStringLiteral(u"\u6211\u7684\u6b4c \u4e2d\u6587")},
                      EncodingCase{"cp1251", 1251, QStringLiteral(u"\u041f\u0435\u0441\u043d\u044f")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StdioFileExTest, MarkIsSkippedAgainAfterRewind)
{
    const QString p = Path("bom.txt");
    ASSERT_TRUE(kttest::WriteAll(p, Utf16File({QStringLiteral("first"), QStringLiteral("second")})));
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(p, CStdioFileEx::modeRead));
    EXPECT_TRUE(f.IsFileUnicodeText());
    QString s;
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, QStringLiteral("first"));
    // Position 0 is the mark itself, not the first character. ReadString has to skip it once more,
    // or the line would start with U+FEFF and differ from "first".
    f.Seek(0, CStdioFileEx::begin);
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, QStringLiteral("first"));
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, QStringLiteral("second"));
    // At the end the string is emptied as well, so a caller does not keep the last line by
    // mistake.
    EXPECT_FALSE(f.ReadString(s));
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(StdioFileExTest, LineEndsLongLinesAndShortFiles)
{
    // Long enough to show that a line is not cut to some small fixed size.
    const QString strLong(10000, QLatin1Char('x'));
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
        int nCodePage;
    };
    // A line ends at LF, and one CR before it is dropped, so "a\r\r\n" gives "a\r". The last line
    // counts without a line end, but a file that holds only a mark has no lines. A single 0xFF is
    // too short for a mark and is read as a character of page 1252. The bytes C3 A9 are one
    // character in page 65001 and two in 1252.
    const QList<Case> cases = {
        {"lf utf16", Utf16File({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("\n")), {"a", "b"}, -1},
        {"crlf 8bit", QByteArray("a\r\nb\r\n"), {"a", "b"}, -1},
        {"lf 8bit", QByteArray("a\nb\n"), {"a", "b"}, -1},
        {"last line without end", QByteArray("a\r\nlast"), {"a", "last"}, -1},
        {"utf16 last line without end", Utf16Bom() + Utf16(QStringLiteral("a\r\nlast")), {"a", "last"}, -1},
        {"only one cr removed", QByteArray("a\r\r\n"), {"a\r"}, -1},
        {"empty lines kept", QByteArray("\r\n\r\nz\r\n"), {"", "", "z"}, -1},
        {"10000 chars 8bit", strLong.toLatin1() + "\r\nend", {strLong, "end"}, -1},
        {"10000 chars utf16", Utf16File({strLong, QStringLiteral("end")}), {strLong, "end"}, -1},
        {"10000 chars utf8",
         Utf8File({strLong + QStringLiteral(u"\u00e9")}),
         {strLong + QStringLiteral(u"\u00e9")},
         -1},
        {"one byte file", QByteArray("\xFF", 1), {QStringLiteral(u"\u00ff")}, -1},
        {"two byte mark only", Utf16Bom(), {}, -1},
        {"unmarked utf8 read as utf8 when asked", QByteArray("caf\xC3\xA9\r\n"), {QStringLiteral(u"caf\u00e9")}, 65001},
        {"unmarked utf8 in 1252", QByteArray("caf\xC3\xA9\r\n"), {QStringLiteral(u"caf\u00c3\u00a9")}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = Path("case.txt");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        EXPECT_EQ(ReadAllLines(p, c.nCodePage), c.expected);
    }
}

TEST_F(StdioFileExTest, ByteFormReadsRawLines)
{
    const QString p = Path("raw.txt");
    ASSERT_TRUE(kttest::WriteAll(p, Utf8Bom() + QByteArray("ab\r\ncdefgh")));
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(p, CStdioFileEx::modeRead));
    // Room for four bytes and the closing zero. The reads therefore give EF BB BF "a", then "b"
    // with its CR LF, where the line end stops the read early, then "cdef", "gh" and null.
    char buf[5];
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_EQ(QByteArray(buf), QByteArray("\xEF\xBB\xBF"
                                          "a"));  // the mark is not skipped
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    // The byte form keeps CR and LF, while the QString form removes them.
    EXPECT_EQ(QByteArray(buf), QByteArray("b\r\n"));
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_EQ(QByteArray(buf), QByteArray("cdef"));
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_EQ(QByteArray(buf), QByteArray("gh"));
    EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
}

TEST_F(StdioFileExTest, GetFileEncodingByMark)
{
    struct Case {
        QByteArray bytes;
        int nExpected;
    };
    // 1 stands for the UTF-16 mark and 65001 for the UTF-8 mark. A mark cut short, as in FF or EF
    // BB alone, counts as none.
    const QList<Case> cases = {
        {Utf16File({"x"}), 1},      {Utf8File({"x"}), 65001},       {QByteArray("abc"), 0},
        {QByteArray("\xFF", 1), 0}, {QByteArray("\xEF\xBB", 2), 0}, {QByteArray(), 0},
    };
    for (const Case& c : cases) {
        const QString p = Path("enc.txt");
        ASSERT_TRUE(kttest::WriteAll(p, c.bytes));
        EXPECT_EQ(CStdioFileEx::GetFileEncoding(p), c.nExpected) << c.bytes.toHex().constData();
    }
    // A missing file also gives 0, so the result does not tell it from a file without a mark.
    EXPECT_EQ(CStdioFileEx::GetFileEncoding(Path("missing.txt")), 0);
}

TEST_F(StdioFileExTest, AppendAfterSeekToEndWritesNoSecondMark)
{
    const QString p = Path("append.txt");
    {
        // No Close here: leaving the scope finishes the file, and the second part relies on
        // finding it complete.
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        f.WriteString(QStringLiteral("one\r\n"));
    }
    {
        CStdioFileEx f;
        // Without modeCreate the existing content is kept. Writing would start at the front, so
        // SeekToEnd has to come before WriteString.
        ASSERT_TRUE(f.Open(p, CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        f.SeekToEnd();
        f.WriteString(QStringLiteral("two\r\n"));
        ASSERT_TRUE(f.Close());
    }
    // One mark at the start and both lines. A second mark would show up as two extra bytes between
    // them.
    EXPECT_EQ(kttest::ReadAll(p), Utf16File({"one", "two"}));
    // Appending needs an existing file.
    CStdioFileEx g;
    EXPECT_FALSE(g.Open(Path("nothere.txt"), CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
}

TEST_F(StdioFileExTest, MissingCharactersBecomeHashInCodePageButNotInUtf8)
{
    // Page 1252 has the accented letter but neither the ideograph nor U+1F3A4, which takes two
    // QChars.
    const QString text = QStringLiteral(u"A\u4e2d\u00e9\U0001F3A4B");
    const QString p8 = Path("cp.txt"), pu = Path("u8.txt");
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p8, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
        f.WriteString(text);
    }
    // The surrogate pair gives one '#', not two, so the five characters become five bytes.
    EXPECT_EQ(kttest::ReadAll(p8), QByteArray("A#\xE9#B"));
    {
        CStdioFileEx f;
        f.SetCodePage(65001);
        ASSERT_TRUE(f.Open(pu, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
        f.WriteString(text);
    }
    EXPECT_EQ(kttest::ReadAll(pu), Utf8Bom() + text.toUtf8());
    // A decomposed accent is joined so that it survives in the 8-bit page.
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p8, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
        // "e" followed by U+0301 is two characters; joined they are U+00E9, which page 1252 stores
        // as the byte E9.
        f.WriteString(QStringLiteral(u"e\u0301"));
    }
    EXPECT_EQ(kttest::ReadAll(p8), QByteArray("\xE9"));
}

TEST_F(StdioFileExTest, ScratchFileWrittenRewoundAndReadBack)
{
    const QString p = Path("save.txt");
    CStdioFileEx f;
    ASSERT_TRUE(f.Open(p, CStdioFileEx::modeCreate | CStdioFileEx::modeReadWrite | CStdioFileEx::modeWriteUnicode));
    f.WriteString(QStringLiteral(u"r\u00e9c1\r\nrec2\r\n"));
    // The file is still open and has not taken its final name, yet the text just written must be
    // readable. The mark is skipped on this path too.
    f.SeekToBegin();
    QString s;
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, QStringLiteral(u"r\u00e9c1"));
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, QStringLiteral("rec2"));
    EXPECT_FALSE(f.ReadString(s));
}

TEST_F(StdioFileExTest, WritingReplacesTheFileOnlyWhenClosed)
{
    const QString p = Path("list.txt");
    const QByteArray old = Utf16File({"old"});
    ASSERT_TRUE(kttest::WriteAll(p, old));
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        f.WriteString(QStringLiteral("new\r\n"));
        // Until the file is closed the old list stays in place and nothing else is in the folder
        // but the temporary file.
        EXPECT_EQ(kttest::ReadAll(p), old);
        // Drops the new text. The end of the scope that follows must not put it in place after
        // all.
        f.Abort();
    }
    EXPECT_EQ(kttest::ReadAll(p), old);
    // Also shows that the temporary file is gone, not only that the old list survived.
    EXPECT_EQ(QDir(m_strDir).entryList(QDir::Files), QStringList{"list.txt"});
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        f.WriteString(QStringLiteral("new\r\n"));
    }
    EXPECT_EQ(kttest::ReadAll(p), Utf16File({"new"}));
    EXPECT_EQ(QDir(m_strDir).entryList(QDir::Files), QStringList{"list.txt"});
}

TEST_F(StdioFileExTest, BadInputGivesLinesOrErrorsButNoCrash)
{
    // A UTF-16 file cut in half a character, a binary blob, and a file with a UTF-16 mark but
    // 8-bit text after it.
    const QString p = Path("bad.txt");
    QByteArray cut = Utf16File({"abc"});
    // One byte is only half a UTF-16 unit. It still counts as a last line, but an empty one.
    cut.append('d');
    ASSERT_TRUE(kttest::WriteAll(p, cut));
    EXPECT_EQ(ReadAllLines(p), (QStringList{"abc", ""}));

    QByteArray blob;
    // 7919 is odd, so any 256 bytes in a row hold each byte value once, among them zero, CR and
    // LF. The blob starts with 00 EF, which is no mark, so the page given below is really used.
    for (int i = 0; i < 5000; ++i)
        blob.append(static_cast<char>((i * 7919) & 0xFF));
    ASSERT_TRUE(kttest::WriteAll(p, blob));
    for (int nCp : {-1, 65001, 949, 932}) {
        const QStringList lines = ReadAllLines(p, nCp);
        qsizetype nChars = 0;
        for (const QString& l : lines)
            nChars += l.size();
        // Only the presence of characters is checked, since the lines found depend on the page.
        EXPECT_GT(nChars, 0) << nCp;
    }
    ASSERT_TRUE(kttest::WriteAll(p, Utf16Bom() + QByteArray("plain 8-bit\r\n")));
    const QStringList mixed = ReadAllLines(p);
    ASSERT_EQ(mixed.size(), 1);
    // The text after the mark has 13 bytes, which make six UTF-16 units with one byte over. CR is
    // paired with the "t" and LF is left alone, so no line end is seen and there is one line of
    // six characters.
    EXPECT_EQ(mixed[0].size(), 6);

    CStdioFileEx f;
    EXPECT_FALSE(f.Open(Path("no/such/folder/x.txt"), CStdioFileEx::modeRead));
    // modeCreate makes a file but not the folders above it.
    EXPECT_FALSE(f.Open(Path("no/such/folder/x.txt"), CStdioFileEx::modeCreate | CStdioFileEx::modeWrite));
    QString s;
    // Reading from an object whose opens failed returns false.
    EXPECT_FALSE(f.ReadString(s));
}

}  // namespace

namespace {

TEST(StdioFileExPathTest, WindowsSeparatorsAreReadAsSeparators)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("stdiofile-sep"));
    // The folder has to exist first, because opening for writing does not create it.
    QDir().mkpath(dir + "/Sub");
    const QString windowsStyle = dir + "\\Sub\\list.txt";
    {
        CStdioFileEx f;
        ASSERT_TRUE(
            f.Open(windowsStyle, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        // GetFilePath gives back the path as it was passed in, with its backslashes; only the
        // access to the disk uses the converted form.
        EXPECT_EQ(f.GetFilePath(), windowsStyle);
        f.WriteString(QStringLiteral("x\r\n"));
    }
    EXPECT_EQ(kttest::ReadAll(dir + "/Sub/list.txt"), Utf16File({"x"}));
    EXPECT_EQ(CStdioFileEx::GetFileEncoding(windowsStyle), 1);
}

}  // namespace

// Files of several megabytes are read and written in large pieces: lines that cross a piece, the
// position after each line, a rewind and a mixed read of the byte form all see the file as it is.
TEST_F(StdioFileExTest, LargeFilesReadAndWriteAcrossPieces)
{
    const QString p = Path("large.txt");
    QStringList lines;
    // Line i is 14 characters plus i % 97 times "x", so line ends fall at changing offsets. With
    // CR LF and two bytes per character this comes to about 7.7 million bytes.
    for (int i = 0; i < 60000; ++i)
        lines << QStringLiteral(u"%1|T\u00eftle %2|")
                     .arg(i, 6, 10, QLatin1Char('0'))
                     .arg(QString(i % 97, QLatin1Char('x')));
    {
        CStdioFileEx f;
        ASSERT_TRUE(f.Open(p, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode));
        for (const QString& s : lines)
            f.WriteString(s + QStringLiteral("\r\n"));
        // Both values have to include text that is still held in memory, as the file is not closed
        // yet.
        EXPECT_EQ(f.GetPosition(), f.GetLength());
        ASSERT_TRUE(f.Close());
    }
    // Built without the class, so that an error shared by writing and reading would still show.
    // utf16() gives the machine's byte order, which matches the FF FE mark on a little-endian
    // machine.
    QByteArray expected("\xFF\xFE", 2);
    for (const QString& s : lines) {
        const QString l = s + QStringLiteral("\r\n");
        expected.append(reinterpret_cast<const char*>(l.utf16()), l.size() * 2);
    }
    // Guards the test itself: a file below 3 MiB might no longer cross from one piece to the next.
    ASSERT_GT(expected.size(), 3 << 20);
    EXPECT_EQ(kttest::ReadAll(p), expected);

    CStdioFileEx f;
    ASSERT_TRUE(f.Open(p, CStdioFileEx::modeRead));
    QString s;
    qint64 nPos = 2;
    for (int i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(f.ReadString(s)) << i;
        ASSERT_EQ(s, lines[i]) << i;
        nPos += (lines[i].size() + 2) * 2;
        // The position must be that of the line just returned, not of the data already read ahead.
        ASSERT_EQ(f.GetPosition(), nPos) << i;
    }
    EXPECT_FALSE(f.ReadString(s));
    f.SeekToBegin();
    ASSERT_TRUE(f.ReadString(s));
    EXPECT_EQ(s, lines[0]);
    // The byte form goes on where the line form stopped.
    char buf[16] = {};
    ASSERT_NE(f.ReadString(buf, 3), nullptr);
    EXPECT_EQ(QByteArray(buf, 2), expected.mid(2 + (lines[0].size() + 2) * 2, 2));
}
