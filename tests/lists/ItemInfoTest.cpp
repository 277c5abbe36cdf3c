/*
 * Pins down the item record: its field widths, cell texts, editing rules, flag bits and text
 * storage. Most tests start from MakeItem, change the record through SetText, SetSetting or
 * SetItemField, and read it back through FormatCellText or GetSetting. The later tests compare
 * CFieldText with a plain char16_t array, then check sharing between copied records and the use of
 * one field as several slots.
 */
#include <gtest/gtest.h>

#include "lists/ItemInfo.h"
#include "ListTestUtil.h"

using namespace itemlist;

// These widths count char16_t units including the closing zero, so a field of 48 shows at most 47.
// Changing one moves the point where longer texts are cut.
TEST(ItemInfo, FieldsHaveTheRecordSizes)
{
    _ITEMINFO item;
    EXPECT_EQ(std::size(item.szFileName), 520u);
    EXPECT_EQ(std::size(item.szFolder), 260u);
    EXPECT_EQ(std::size(item.szCustomer), 80u);
    EXPECT_EQ(std::size(item.szArtist), 260u);
    EXPECT_EQ(std::size(item.szTitle), 260u);
    EXPECT_EQ(std::size(item.szAlbum), 128u);
    EXPECT_EQ(std::size(item.szGenre), 64u);
    EXPECT_EQ(std::size(item.szIndex), 48u);
    EXPECT_EQ(std::size(item.szSettings), 128u);
    EXPECT_EQ(std::size(item.nSettings), 8u);
    EXPECT_EQ(std::size(item.szMemo), 128u);
    EXPECT_EQ(std::size(item.szLanguage), 32u);
    EXPECT_EQ(std::size(item.szSourceTag), 16u);
    EXPECT_TRUE(std::is_nothrow_move_constructible_v<_ITEMINFO>);
}

TEST(ItemInfo, TextIsCutToWidthAndTerminated)
{
    _ITEMINFO item = MakeItem();
    // Sixty digits go into 48 units: 47 are kept and the last unit is the zero.
    SetText(item.szIndex, QString(60, u'7'));
    EXPECT_EQ(Text(item.szIndex).size(), 47);
    EXPECT_EQ(item.szIndex[47], 0);
    SetText(item.szIndex, QStringLiteral("12"));
    EXPECT_EQ(Text(item.szIndex), QStringLiteral("12"));
    // The shorter text must also clear the units behind it. Without that, sevens from the first
    // text would remain from unit 3 on.
    for (size_t i = 2; i < std::size(item.szIndex); ++i)
        EXPECT_EQ(item.szIndex[i], 0) << i;
}

// Volume and tempo use a word for their default, while pitch shows a plain 0. Track and duration
// stay blank in a new record.
TEST(ItemInfo, NewRecordShowsDefaults)
{
    const _ITEMINFO item = MakeItem();
    EXPECT_EQ(item.dwFlags & ITEM_SHOWN, ITEM_SHOWN);
    EXPECT_EQ(FormatCellText(item, FIELD_SILENCE), QStringLiteral("Off"));
    EXPECT_EQ(FormatCellText(item, FIELD_VOLUME), QStringLiteral("Auto"));
    EXPECT_EQ(FormatCellText(item, FIELD_TEMPO), QStringLiteral("Auto"));
    EXPECT_EQ(FormatCellText(item, FIELD_VOCAL), QStringLiteral("Stereo"));
    EXPECT_EQ(FormatCellText(item, FIELD_ON_TIME), QStringLiteral("Off"));
    EXPECT_EQ(FormatCellText(item, FIELD_OFF_TIME), QStringLiteral("Off"));
    EXPECT_EQ(FormatCellText(item, FIELD_PITCH), QStringLiteral("0"));
    EXPECT_EQ(FormatCellText(item, FIELD_TRACK), QString());
    EXPECT_EQ(FormatCellText(item, FIELD_DURATION), QString());
}

// A tag is removed together with the blanks around the rest, but only if its closing bracket is
// there. The record keeps the tag: the cell shows Blue, while OrderTagNumber still reads 3 from
// the stored title.
TEST(ItemInfo, OrderTagIsHiddenOnlyWhenClosed)
{
    EXPECT_EQ(StripOrderTag(QStringLiteral("<12>Song")), QStringLiteral("Song"));
    EXPECT_EQ(StripOrderTag(QStringLiteral("<12>  Song  ")), QStringLiteral("Song"));
    EXPECT_EQ(StripOrderTag(QStringLiteral("<12 Song")), QStringLiteral("<12 Song"));
    _ITEMINFO item = listtest::Song("1", "<3>Blue", "<1>Band");
    EXPECT_EQ(FormatCellText(item, FIELD_TITLE), QStringLiteral("Blue"));
    EXPECT_EQ(FormatCellText(item, FIELD_ARTIST), QStringLiteral("Band"));
    EXPECT_EQ(OrderTagNumber(item.szTitle), 3);
}

// A value put straight into a setting slot, and the cell text it must give.
struct CellCase {
    int nKind;
    int nSlotValue;
    const char* expected;
};

class SettingCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(SettingCells, Shows)
{
    const CellCase c = GetParam();
    _ITEMINFO item = MakeItem();
    // The subtraction turns a field kind into a slot number, so the setting kinds must follow each
    // other from FIELD_VOLUME in the same order as the SET_ slots.
    SetSetting(item, c.nKind - FIELD_VOLUME, c.nSlotValue);
    EXPECT_EQ(FormatCellText(item, c.nKind), QString::fromUtf8(c.expected));
}

// Silence shows as a number at -5 and 5, while 6 and -9 both read Off. The on and off times read
// Off only at 0 in this table.
INSTANTIATE_TEST_SUITE_P(Table, SettingCells,
                         ::testing::Values(CellCase{FIELD_VOLUME, 0, "Auto"}, CellCase{FIELD_VOLUME, 80, "80"},
                                           CellCase{FIELD_PITCH, -6, "-6"}, CellCase{FIELD_TEMPO, 0, "Auto"},
                                           CellCase{FIELD_TEMPO, -10, "-10"}, CellCase{FIELD_VOCAL, 1, "Left"},
                                           CellCase{FIELD_VOCAL, 2, "Right"}, CellCase{FIELD_SYNC, -75, "-75"},
                                           CellCase{FIELD_SILENCE, -9, "Off"}, CellCase{FIELD_SILENCE, 6, "Off"},
                                           CellCase{FIELD_SILENCE, -5, "-5"}, CellCase{FIELD_SILENCE, 5, "5"},
                                           CellCase{FIELD_ON_TIME, 0, "Off"}, CellCase{FIELD_ON_TIME, 7200, "7200"},
                                           CellCase{FIELD_OFF_TIME, -7200, "-7200"}));

// A text as typed by a user, and the cell text after SetItemField has limited it.
struct SetCase {
    int nKind;
    const char* text;
    const char* shown;
};

class SetFieldBounds : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetFieldBounds, ClampsAndShows)
{
    const SetCase c = GetParam();
    _ITEMINFO item = MakeItem();
    // Track and year start at values other than zero so that an ignored input can be seen. Track 0
    // leaves 4 and an empty year leaves 1990, yet SetItemField still returns true for both.
    item.nTrack = 4;
    item.nYear = 1990;
    EXPECT_TRUE(SetItemField(item, c.nKind, QString::fromUtf8(c.text)));
    EXPECT_EQ(FormatCellText(item, c.nKind), QString::fromUtf8(c.shown));
}

// Numbers beyond a limit are moved to it, not refused: pitch 9 becomes 6, sync -100 becomes -75,
// and volume -5 becomes 0, which shows as Auto.
INSTANTIATE_TEST_SUITE_P(Table, SetFieldBounds,
                         ::testing::Values(SetCase{FIELD_PITCH, "9", "6"}, SetCase{FIELD_PITCH, "-8", "-6"},
                                           SetCase{FIELD_VOLUME, "-5", "Auto"}, SetCase{FIELD_VOLUME, "150", "100"},
                                           SetCase{FIELD_SILENCE, "12", "Off"}, SetCase{FIELD_SILENCE, "-3", "-3"},
                                           SetCase{FIELD_TEMPO, "11", "10"}, SetCase{FIELD_VOCAL, "7", "Right"},
                                           SetCase{FIELD_SYNC, "-100", "-75"}, SetCase{FIELD_ON_TIME, "9000", "7200"},
                                           SetCase{FIELD_OFF_TIME, "-9000", "-7200"}, SetCase{FIELD_TRACK, "0", "4"},
                                           SetCase{FIELD_TRACK, "9", "9"}, SetCase{FIELD_YEAR, "", "1990"},
                                           SetCase{FIELD_YEAR, "2001", "2001"}, SetCase{FIELD_TITLE, "New", "New"},
                                           SetCase{FIELD_CUSTOMER, "Anna", "Anna"},
                                           SetCase{FIELD_LANGUAGE, "eng", "eng"}));

// The cell reads Off for several stored values, so the table above cannot tell which one was
// written. Here the slot itself is read: 12 must become 9.
TEST(ItemInfo, SilenceTwelveIsStoredAsNine)
{
    _ITEMINFO item = MakeItem();
    SetItemField(item, FIELD_SILENCE, QStringLiteral("12"));
    EXPECT_EQ(GetSetting(item, SET_SILENCE), 9);
}

// The text is a valid number, so the refusal can only come from the kind.
TEST(ItemInfo, UnsettableKindsAreRefused)
{
    _ITEMINFO item = MakeItem();
    for (int kind : {0, int(FIELD_INDEX), int(FIELD_DURATION), int(FIELD_FILENAME), 21, 99})
        EXPECT_FALSE(SetItemField(item, kind, QStringLiteral("5"))) << kind;
}

// An editor starts from the text in the cell, so the words must turn back into numbers that
// SetItemField takes. Off means 9 for silence but 0 for the two times, and the case of the letters
// does not matter.
TEST(ItemInfo, EditValuesFromShownText)
{
    EXPECT_EQ(EditValueFromCellText(FIELD_VOLUME, QStringLiteral("Auto")), QStringLiteral("0"));
    EXPECT_EQ(EditValueFromCellText(FIELD_TEMPO, QStringLiteral("Auto")), QStringLiteral("0"));
    EXPECT_EQ(EditValueFromCellText(FIELD_VOCAL, QStringLiteral("Left")), QStringLiteral("1"));
    EXPECT_EQ(EditValueFromCellText(FIELD_VOCAL, QStringLiteral("right")), QStringLiteral("2"));
    EXPECT_EQ(EditValueFromCellText(FIELD_VOCAL, QStringLiteral("Stereo")), QStringLiteral("0"));
    EXPECT_EQ(EditValueFromCellText(FIELD_SILENCE, QStringLiteral("Off")), QStringLiteral("9"));
    EXPECT_EQ(EditValueFromCellText(FIELD_ON_TIME, QStringLiteral("Off")), QStringLiteral("0"));
    EXPECT_EQ(EditValueFromCellText(FIELD_OFF_TIME, QStringLiteral("off")), QStringLiteral("0"));
    EXPECT_EQ(EditValueFromCellText(FIELD_PITCH, QStringLiteral("-3")), QStringLiteral("-3"));
}

// The id takes six bits starting at bit 8. Negative ids keep their low six bits: -1 is 0x3f and
// becomes 0x3f00, -2 is 0x3e and becomes 0x3e00.
TEST(ItemInfo, ListIdBits)
{
    for (int id = 0; id <= 12; ++id)
        EXPECT_EQ(ListIdBits(id), static_cast<DWORD>(id) << 8) << id;
    EXPECT_EQ(ListIdBits(-1), 0x3f00u);
    EXPECT_EQ(ListIdBits(-2), 0x3e00u);
    EXPECT_EQ(ListIdBits(-3), 0x3d00u);
    _ITEMINFO item = MakeItem();
    // All id bits are set beforehand, so stamping 10 must clear them first. Merely adding 0x0a00
    // would leave the old bits in place. The mark must survive.
    item.dwFlags |= ITEM_MARKED | ITEM_LIST_ID;
    StampListId(item, 10);
    EXPECT_EQ(item.dwFlags & ITEM_LIST_ID, 0x0a00u);
    EXPECT_TRUE(item.dwFlags & ITEM_MARKED);
}

TEST(ItemInfo, SmallSettingsLiveInTheLowByte)
{
    _ITEMINFO item = MakeItem();
    // 0x00FA is 250 as a whole number but -6 as a signed byte, so reading the full slot would give
    // a wrong pitch. The off time needs the full slot, since -7200 does not fit in a byte.
    item.nSettings[SET_PITCH] = 0x00FA;  // as a writer that stored only the byte leaves it
    EXPECT_EQ(GetSetting(item, SET_PITCH), -6);
    SetSetting(item, SET_OFF_TIME, -7200);
    EXPECT_EQ(GetSetting(item, SET_OFF_TIME), -7200);
}

// An index text can hold a position followed by a song number in brackets. IndexNumber takes the
// leading number, 3, and SongNumber the bracketed one, 123; without brackets SongNumber uses the
// leading number. Text without digits gives 0, and the shown index ends before the semicolon.
TEST(ItemInfo, NumbersOfTheIndexText)
{
    EXPECT_EQ(IndexNumber(listtest::Song("000123", "a")), 123);
    EXPECT_EQ(IndexNumber(listtest::Song("3 (000123)", "a")), 3);
    EXPECT_EQ(SongNumber(listtest::Song("3 (000123)", "a")), 123);
    EXPECT_EQ(SongNumber(listtest::Song("000045", "a")), 45);
    EXPECT_EQ(IndexNumber(listtest::Song("abc", "a")), 0);
    EXPECT_EQ(ShownIndex(listtest::Song("12;extra", "a")), QStringLiteral("12"));
}

TEST(ItemInfo, AttachmentsAreReleased)
{
    // The counter is static because a member function of a local class cannot use an automatic
    // variable of the enclosing function.
    static int nDeleted = 0;
    struct Counted : CItemAttachment {
        ~Counted() override { ++nDeleted; }
    };
    _ITEMINFO item = MakeItem();
    // The object comes from new and the block from malloc, so each needs its own kind of release.
    // Both pointers must be null afterwards, or the record would still point at freed memory.
    item.pObject = new Counted;
    item.pBlock = std::malloc(16);
    ReleaseAttachments(item);
    EXPECT_EQ(nDeleted, 1);
    EXPECT_EQ(item.pObject, nullptr);
    EXPECT_EQ(item.pBlock, nullptr);
}

// A text field holds exactly what the fixed array it stands for would: every unit of its width, the
// shown text and its length, for texts around the cut, surrogate pairs across it (cut plainly, as the
// array was) and NULs inside or after.
struct FieldCase {
    const char* name;
    QString text;
};

class FieldTextAsArray : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextAsArray, HoldsWhatTheArrayHeld)
{
    const QString text = GetParam().text;
    // The array starts uninitialised and all 16 units are compared below, so SetText has to write
    // every one of them, not just the text and one zero.
    char16_t array[16];
    SetText(array, text);
    CFieldText<16> field;
    // An earlier text is stored first so that any unit left over from it would show up in the
    // comparison.
    SetText(field, QStringLiteral("previous text"));
    SetText(field, text);
    for (size_t i = 0; i < std::size(array); ++i)
        EXPECT_EQ(field[i], array[i]) << i;
    // Index 16 lies one past the width; the field must still answer with 0 there.
    EXPECT_EQ(field[16], 0);
    EXPECT_EQ(Text(field), Text(array));
    EXPECT_EQ(Length(field), Length(array));
    EXPECT_EQ(field.IsEmpty(), Length(array) == 0);

    // Setting from a view must give the same field as setting from a QString.
    CFieldText<16> viewed;
    viewed.Set(QStringView(text));
    EXPECT_TRUE(viewed == field);
}

// The cut leaves 15 units. With 14 letters before the pair, its first half lands in unit 14 and is
// kept while the second half is lost; with 13 letters both halves fit. The texts with NULs pass
// their length, as fromUtf16 would otherwise stop at the first NUL. The names become part of the
// test names.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldTextAsArray,
    ::testing::Values(FieldCase{"Empty", QString()}, FieldCase{"Short", QStringLiteral("abc")},
                      FieldCase{"WidthLessOne", QString(15, u'x')}, FieldCase{"Width", QString(16, u'y')},
                      FieldCase{"Long", QString(40, u'z')},
                      FieldCase{"PairAcrossTheCut", QString(14, u'a') + QString::fromUtf16(u"\U0001F3A4")},
                      FieldCase{"PairBeforeTheCut", QString(13, u'a') + QString::fromUtf16(u"\U0001F3A4")},
                      FieldCase{"NulInside", QString::fromUtf16(u"ab\0cd", 5)},
                      FieldCase{"NulsAfter", QString::fromUtf16(u"ab\0\0", 4)},
                      FieldCase{"NulFirst", QString::fromUtf16(u"\0ab", 3)}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// Copying a record shares its texts, and writing to one copy must give that copy its own text
// without touching the other.
TEST(ItemInfo, CopiedRecordsShareTheirTextsAndChangeApart)
{
    _ITEMINFO a = listtest::Song("000001", "Blue", "Band");
    _ITEMINFO b = a;
    EXPECT_TRUE(b.szTitle.SharesWith(a.szTitle));
    SetText(b.szTitle, QStringLiteral("Red"));
    EXPECT_EQ(Text(a.szTitle), QStringLiteral("Blue"));
    EXPECT_EQ(Text(b.szTitle), QStringLiteral("Red"));
    _ITEMINFO c = std::move(b);
    EXPECT_EQ(Text(c.szTitle), QStringLiteral("Red"));
    EXPECT_EQ(Text(c.szArtist), QStringLiteral("Band"));
    // A record that was moved from can be assigned again, and it then shares texts with its new
    // source.
    b = c;
    EXPECT_TRUE(b.szArtist.SharesWith(c.szArtist));
    // Resetting b must not reach c, although the two shared their texts until now. Silence returns
    // to -9, not to 0.
    InitItem(b);
    EXPECT_TRUE(b.szTitle.IsEmpty());
    EXPECT_EQ(b.nSettings[SET_SILENCE], -9);
    EXPECT_EQ(Text(c.szTitle), QStringLiteral("Red"));
}

// Fixed slots inside one field (the history keeps three in the index field) read and fill as the
// array's slots did: each cut to its width - 1, the others left as they were.
TEST(ItemInfo, SlotsOfAFieldAreFilledApart)
{
    CFieldText<48> field;
    char16_t array[48] = {};
    const QString texts[] = {QStringLiteral("first"), QString(20, u'2'), QStringLiteral("third")};
    // The last slot is filled first, so a slot must take its place even while the units before it
    // are still empty.
    for (int nPart : {2, 0, 1}) {
        field.SetSlot(static_cast<size_t>(nPart) * 16, 16, texts[nPart]);
        // The array is filled by hand as the reference: at most 15 units of text, then zeros to
        // the end of the slot. The 20 twos are therefore cut to 15.
        char16_t* p = array + nPart * 16;
        const int n = std::min<int>(static_cast<int>(texts[nPart].size()), 15);
        for (int i = 0; i < 16; ++i)
            p[i] = i < n ? texts[nPart].at(i).unicode() : 0;
    }
    for (size_t i = 0; i < std::size(array); ++i)
        EXPECT_EQ(field[i], array[i]) << i;
    // Reading the whole field stops at the first zero, so only the first slot is seen.
    EXPECT_EQ(Text(field), QStringLiteral("first"));
    EXPECT_EQ(field.Slot(16, 16), QString(15, u'2'));
    EXPECT_EQ(field.Slot(32, 16), QStringLiteral("third"));
    // An empty first slot makes the whole field count as empty even though the third slot still
    // holds text, so IsEmpty says nothing about later slots.
    field.SetSlot(0, 16, QString());
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_EQ(field.Slot(32, 16), QStringLiteral("third"));
    // Writing the field as a whole clears the other slots too.
    SetText(field, QStringLiteral("whole"));
    EXPECT_EQ(field.Slot(32, 16), QString());
}
