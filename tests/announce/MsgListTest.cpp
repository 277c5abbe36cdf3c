/*
 * Tests the message list: its rows, font specs, both text file forms, calls, edits and pasting.
 * Each test works on one list wired to a FakeServices, where notices and error boxes pile up and
 * are counted afterwards. Rows are added with InsertMessage or read by OpenListFile, then checked
 * through the static Row functions. Counts of notices run over the whole test, so each expected
 * number includes the earlier calls.
 */
#include <gtest/gtest.h>

#include "AnnounceTestUtil.h"
#include "announce/MsgList.h"
#include "common/TestUtil.h"

using namespace announcetest;
using itemlist::Text;

namespace {

struct MsgListFixture : ::testing::Test {
    FakeServices services;
    // The list keeps a pointer to services, so services is declared first: it is built before the
    // list and destroyed after it.
    CMsgList list{&services};
    QString dir;

    void SetUp() override { dir = kttest::MakeTempFolder(QStringLiteral("msg")); }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    QStringList Indexes() const
    {
        QStringList out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out << Text(list.GetRow(i)->szIndex);
        return out;
    }
};

// A placeholder needs both braces, and {Next Song} gets its own flag instead of the general one.
// The mask leaves out the other bits, which the second check covers.
TEST_F(MsgListFixture, PlaceholderFlags)
{
    struct Case {
        const char* message;
        DWORD flags;
    } cases[] = {
        {"Please welcome {singer}", MSG_PLACEHOLDER},
        {"{Next Song} is coming", MSG_NEXT_SONG},
        {"Next Song without braces", 0},
        {"only { one", 0},
        {"plain", 0},
    };
    for (const Case& c : cases) {
        list.DeleteAllRows();
        list.InsertMessage(0, QString::fromUtf8(c.message), "30", QString::fromUtf16(kNewMessageFontSpec));
        EXPECT_EQ(list.GetRow(0)->dwFlags & (MSG_PLACEHOLDER | MSG_NEXT_SONG), c.flags) << c.message;
        EXPECT_EQ(list.GetRow(0)->dwFlags & (ITEM_SHOWN | ITEM_FROM_TEXT), ITEM_SHOWN | ITEM_FROM_TEXT);
    }
}

TEST_F(MsgListFixture, FontForPlaceholderMessages)
{
    list.InsertMessage(0, "Next singer {name}", "30", "Tahoma,30,ff,0,1,0");
    list.InsertMessage(1, "{Next Song}", "30", "Arial,20,ffffff,0");
    list.InsertMessage(2, "no placeholder", "30", "Arial,10,0,0");
    // The row matches despite leading spaces, different case and words after the brace. The empty
    // results below show that {Next Song} and messages without braces have no font to find here,
    // even when the same text is in the list.
    EXPECT_EQ(list.GetFontForMessage(QStringLiteral("  next SINGER {name} and more")),
              QStringLiteral("Tahoma,30,ff,0,1,0"));
    EXPECT_TRUE(list.GetFontForMessage(QStringLiteral("{Next Song}")).isEmpty());
    EXPECT_TRUE(list.GetFontForMessage(QStringLiteral("Next singer name")).isEmpty());
    EXPECT_TRUE(list.GetFontForMessage(QStringLiteral("no placeholder")).isEmpty());
}

TEST_F(MsgListFixture, FontSpecFields)
{
    // The order is face, points, text colour, back colour and flags, with colours in hex. Missing
    // fields at the end read as 0 or false.
    const MessageFont f = ParseMessageFontSpec(QStringLiteral("Arial,24,ffffff,0"));
    EXPECT_EQ(f.strFace, QStringLiteral("Arial"));
    EXPECT_EQ(f.nPoints, 24);
    EXPECT_EQ(f.crText, 0xffffffu);
    EXPECT_EQ(f.crBack, 0u);
    EXPECT_FALSE(f.bBold);
    const MessageFont g = ParseMessageFontSpec(QStringLiteral("Arial"));
    EXPECT_EQ(g.nPoints, 0);
    EXPECT_EQ(g.crText, 0u);
    MessageFont h{QStringLiteral("DejaVu Sans"), 18, 0x00ff00, 0x1a2b3c, true, true};
    // Colours are written without leading zeros, so 0x00ff00 becomes ff00.
    EXPECT_EQ(FormatMessageFontSpec(h), QStringLiteral("DejaVu Sans,18,ff00,1a2b3c,1,1"));
    EXPECT_EQ(FormatMessageFontSpec(ParseMessageFontSpec(FormatMessageFontSpec(h))), FormatMessageFontSpec(h));
}

TEST_F(MsgListFixture, UnicodeRoundTripKeepsEverything)
{
    list.InsertMessage(0, "다음 가수 {name}", "20", "Arial,24,ffffff,ff0000,1,1");
    list.InsertMessage(1, "Break time", "60", "Tahoma,30,ff,0,0,0");
    const QString file = Path("calls.txt");
    // The frame's save command writes the Unicode form too: nothing of the font is lost.
    ASSERT_TRUE(list.SaveListFile(file));
    const QString text = ReadUtf16(file);
    EXPECT_EQ(
        text,
        QString::fromUtf16(kMessageHeaderLine) +
            QStringLiteral(
                ";\r\n001|다음 가수 {name}|20|Arial,24,ffffff,ff0000,1,1\r\n002|Break time|60|Tahoma,30,ff,0,0,0\r\n;\r\n"));
    CMsgList back(&services);
    back.OpenListFile(file);
    ASSERT_EQ(back.GetItemCount(), 2);
    EXPECT_EQ(CMsgList::RowMessage(*back.GetRow(0)), QStringLiteral("다음 가수 {name}"));
    EXPECT_EQ(CMsgList::RowFontSpec(*back.GetRow(0)), QStringLiteral("Arial,24,ffffff,ff0000,1,1"));
    EXPECT_TRUE(back.GetRow(0)->dwFlags & MSG_PLACEHOLDER);
    EXPECT_EQ(back.GetCurrentListFile(), file);

    // TRUE adds to the file instead of replacing it, so a fresh list reads 2 + 2 = 4 rows.
    ASSERT_TRUE(back.WriteUnicodeList(file, TRUE));
    CMsgList twice(&services);
    twice.OpenListFile(file);
    EXPECT_EQ(twice.GetItemCount(), 4);
}

TEST_F(MsgListFixture, OldPlainFormIsRead)
{
    const QString file = Path("plain.txt");
    // The old form has message, seconds, text colour, then face and size. Reading moves the colour
    // behind the size, giving Arial,24,ffffff. The line without bars is skipped and takes no
    // number, and the lone byte E9 is read as é.
    Touch(file, "  Next singer {name}|30|ffffff|Arial,24  \r\nno bars\r\nCaf\xe9 time|15|ff|Tahoma,12\r\n;\r\n");
    list.OpenListFile(file);
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(0)), QStringLiteral("Next singer {name}"));
    EXPECT_EQ(CMsgList::RowFontSpec(*list.GetRow(0)), QStringLiteral("Arial,24,ffffff"));
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(1)), QStringLiteral("Café time"));
    EXPECT_EQ(Indexes(), QStringList({"001", "002"}));
    EXPECT_EQ(ParseMessageFontSpec(CMsgList::RowFontSpec(*list.GetRow(0))).crBack, 0u);

    const QString utf8 = Path("plain8.txt");
    Touch(utf8, "Caf\xc3\xa9|15|ff|Tahoma,12\r\n");
    // Opening a file replaces the rows: one is left, not three. This time é is stored as UTF-8,
    // and the reader has to tell the two encodings apart.
    list.OpenListFile(utf8);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(0)), QStringLiteral("Café"));
}

TEST_F(MsgListFixture, WrongHeaderIsRefused)
{
    const QString file = Path("pics.txt");
    // The row itself looks usable, but the header names another kind of list, so nothing is loaded
    // and no current file is set.
    WriteUtf16(file, QStringLiteral(";header : Picture, format(|) : x\r\n001|hello|30|Arial,24\r\n"));
    list.OpenListFile(file);
    EXPECT_EQ(list.GetItemCount(), 0);
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors[0].endsWith(QStringLiteral("Message : Invalid ZEMO Unicode *.txt file")));
    EXPECT_TRUE(list.GetCurrentListFile().isEmpty());
    EXPECT_FALSE(list.SaveListFile(Path("empty.txt")));
}

TEST_F(MsgListFixture, InsertRenumbersAppendDoesNot)
{
    for (int i = 0; i < 3; ++i)
        list.InsertMessage(i, QStringLiteral("m%1").arg(i), "30", "Arial,24,ffffff,0");
    ASSERT_TRUE(list.InsertNewMessage(1));
    EXPECT_EQ(Indexes(), QStringList({"001", "002", "003", "004"}));
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(1)), QStringLiteral("New message"));
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(2)), QStringLiteral("m1"));
    // Row 9 is past the end of the four rows, so nothing is inserted.
    EXPECT_FALSE(list.InsertNewMessage(9));
    // An odd number in row 0 shows whether rows are renumbered: appending leaves 050 alone and
    // numbers the new row by its position, 005.
    itemlist::SetText(list.GetRow(0)->szIndex, QStringLiteral("050"));
    list.AppendNewMessage();
    EXPECT_EQ(Indexes(), QStringList({"050", "002", "003", "004", "005"}));
    EXPECT_EQ(CMsgList::RowFontSpec(*list.GetRow(4)), QString::fromUtf16(kNewMessageFontSpec));
}

TEST_F(MsgListFixture, CallPostsACopy)
{
    list.InsertMessage(0, "Hello {name}", "20", "Arial,24,ffffff,0");
    list.CallRow(0);
    ASSERT_EQ(services.CountNotices(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE), 1);
    // The request puts the seconds before the message, unlike the list file, and leaves out the
    // index.
    EXPECT_EQ(services.notices.back().text, QStringLiteral("20|Hello {name}|Arial,24,ffffff,0"));
    EXPECT_EQ(list.m_strShowRequest, services.notices.back().text);

    // A number with no matching row gives -1, and finishing the entry then calls nothing.
    // Finishing with false drops a match, so the jump is made again before the call that counts.
    EXPECT_EQ(list.JumpToNumber(7), -1);
    list.FinishNumberEntry(true);
    EXPECT_EQ(services.CountNotices(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE), 1) << "no row matched: nothing called";
    EXPECT_EQ(list.JumpToNumber(1), 0);
    list.FinishNumberEntry(false);
    EXPECT_EQ(services.CountNotices(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE), 1);
    list.JumpToNumber(1);
    list.FinishNumberEntry(true);
    EXPECT_EQ(services.CountNotices(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE), 2);
}

TEST_F(MsgListFixture, CellEdits)
{
    list.InsertMessage(0, "Hello", "20", "Arial,24,ffffff,0");
    EXPECT_FALSE(list.SetMessageText(0, QString()));
    // The bar separates the fields in the list file, so a message containing one could not be read
    // back.
    EXPECT_FALSE(list.SetMessageText(0, QStringLiteral("a|b")));
    EXPECT_TRUE(list.SetMessageText(0, QStringLiteral("Bye")));
    EXPECT_FALSE(list.SetIntervalText(0, QStringLiteral("0")));
    EXPECT_TRUE(list.SetIntervalText(0, QStringLiteral("45")));
    EXPECT_TRUE(list.SetFont(0, MessageFont{QStringLiteral("Tahoma"), 12, 0xff, 0xff00, false, true}));
    EXPECT_EQ(CMsgList::RowFontSpec(*list.GetRow(0)), QStringLiteral("Tahoma,12,ff,ff00,0,1"));
    EXPECT_EQ(CMsgList::FontColumnText(*list.GetRow(0)), QStringLiteral("Tahoma,12"));
    // Three edits were accepted and each sent a notice; the refused ones sent none.
    EXPECT_EQ(services.CountNotices(NOTIFY_SWITCH_VIEW, 2), 3);
}

TEST_F(MsgListFixture, PasteAndMove)
{
    for (int i = 0; i < 3; ++i)
        list.InsertMessage(i, QStringLiteral("m%1").arg(i), "30", "Arial,24,ffffff,0");
    // With false the strings are file names, which a message list ignores; with true they are row
    // texts to paste.
    list.AddFiles(false, {Path("x.txt")});
    EXPECT_EQ(list.GetItemCount(), 3);
    list.AddFiles(true, list.BuildRowTexts({0}));
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(3)), QStringLiteral("m0"));
    EXPECT_EQ(Text(list.GetRow(3)->szIndex), QStringLiteral("004"));
    // A selection together with a drop row makes this a move within the list: the pasted row lands
    // at 0, its source goes, and the count stays at 4.
    list.m_arrSelection = {3};
    list.m_nDropRow = 0;
    list.AddFiles(true, list.BuildRowTexts({3}));
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(CMsgList::RowMessage(*list.GetRow(0)), QStringLiteral("m0"));
    EXPECT_EQ(Text(list.GetRow(0)->szIndex), QStringLiteral("001"));
}

}  // namespace
