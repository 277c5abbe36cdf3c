/*
 * Checks the text form of an item: one line with fields separated by bars. FormatItemLine writes
 * it, ItemLineToInsertFields rearranges it into insert fields, and BuildItemFromFields turns those
 * into a record. BuildItemFromItemLine goes from line to record directly and must agree with the
 * longer path. Smaller tests cover the settings, date, language and extra fields and the line used
 * for file drops.
 */
#include <gtest/gtest.h>

#include "lists/ItemLine.h"
#include "ListTestUtil.h"

using namespace itemlist;

namespace {
// A record with text in every field of the line, so that a swapped or dropped field shows up in
// the comparison.
_ITEMINFO Sample()
{
    _ITEMINFO item = MakeItem();
    SetText(item.szIndex, QStringLiteral("000123"));
    SetText(item.szTitle, QStringLiteral("Title"));
    SetText(item.szArtist, QStringLiteral("Artist"));
    SetText(item.szFileName, QStringLiteral("a.mp3;a.cdg"));
    SetText(item.szFolder, QStringLiteral("D:\\Karaoke\\Songs"));
    SetText(item.szAlbum, QStringLiteral("Album"));
    SetSetting(item, SET_PITCH, 2);
    SetSetting(item, SET_TEMPO, -5);
    item.nDuration = 215;
    SetText(item.szMemo, QStringLiteral("intro"));
    item.nTrack = 7;
    SetText(item.szGenre, QStringLiteral("Pop"));
    item.nYear = 1999;
    SetText(item.szCustomer, QStringLiteral("Anna"));
    return item;
}
}  // namespace

TEST(ItemLine, FormatsTheNineFields)
{
    // The square brackets hold the eight settings in slot order and then the duration, 215. The -9
    // in sixth place is the silence default. Track, genre and year share one field.
    EXPECT_EQ(FormatItemLine(Sample()), QStringLiteral("000123|Title|Artist|a.mp3;a.cdg|D:\\Karaoke\\Songs|Album|"
                                                       "[0,2,-5,0,0,-9,0,0,215](intro)|7-Pop-1999|Anna"));
}

TEST(ItemLine, ExtraFieldOnlyWithTheExtraFlag)
{
    // The extra values alone add nothing to the line; only the flag does.
    _ITEMINFO item = Sample();
    item.wExtraA = 5;
    item.nExtraB = 42;
    EXPECT_EQ(FormatItemLine(item).split(u'|').size(), 9);
    item.dwFlags |= ITEM_EXTRA;
    const QStringList f = FormatItemLine(item).split(u'|');
    ASSERT_EQ(f.size(), 10);
    // The middle value stands for the flag itself, between the two stored numbers.
    EXPECT_EQ(f[9], QStringLiteral("5,1,42"));
}

TEST(ItemLine, RoundTripThroughTheInsertFields)
{
    _ITEMINFO source = Sample();
    source.dwFlags |= ITEM_EXTRA;
    // Values at the edges of their ranges and negative ones must come back unchanged.
    source.wExtraA = 65535;
    source.nExtraB = -3;
    SetSetting(source, SET_ON_TIME, 7200);
    SetSetting(source, SET_OFF_TIME, -7200);
    SetSetting(source, SET_SYNC, -75);
    QString customer;
    // The insert fields hold folder and file names joined as one path, while the customer is
    // handed back separately. Building the record must split the path again.
    const QStringList fields = ItemLineToInsertFields(FormatItemLine(source), &customer);
    EXPECT_EQ(customer, QStringLiteral("Anna"));
    EXPECT_EQ(fields[INS_FULL_PATH], QStringLiteral("D:\\Karaoke\\Songs\\a.mp3;a.cdg"));
    _ITEMINFO item;
    ASSERT_TRUE(BuildItemFromFields(fields, 3, false, item));
    EXPECT_EQ(Text(item.szIndex), Text(source.szIndex));
    EXPECT_EQ(Text(item.szTitle), Text(source.szTitle));
    EXPECT_EQ(Text(item.szArtist), Text(source.szArtist));
    EXPECT_EQ(Text(item.szFileName), Text(source.szFileName));
    EXPECT_EQ(Text(item.szFolder), Text(source.szFolder));
    EXPECT_EQ(Text(item.szAlbum), Text(source.szAlbum));
    EXPECT_EQ(Text(item.szMemo), Text(source.szMemo));
    EXPECT_EQ(Text(item.szGenre), Text(source.szGenre));
    for (int k = 0; k < SET_COUNT; ++k)
        EXPECT_EQ(GetSetting(item, k), GetSetting(source, k)) << k;
    EXPECT_EQ(item.nDuration, 215);
    EXPECT_EQ(item.nTrack, 7);
    EXPECT_EQ(item.nYear, 1999);
    EXPECT_EQ(item.wExtraA, 65535);
    EXPECT_EQ(item.nExtraB, -3);
    EXPECT_TRUE(item.dwFlags & ITEM_EXTRA);
    // List id 3 sits in the bits from 8 up, giving 0x300.
    EXPECT_EQ(item.dwFlags & ITEM_LIST_ID, 0x300u);
    EXPECT_EQ(item.dwFlags & (ITEM_SHOWN | ITEM_FROM_TEXT | ITEM_FILE_FOUND),
              ITEM_SHOWN | ITEM_FROM_TEXT | ITEM_FILE_FOUND);
    EXPECT_EQ(item.dwAttributes, ITEM_ATTR_FROM_TEXT);
}

TEST(ItemLine, FewerThanFiveFieldsIsRefused)
{
    _ITEMINFO item;
    EXPECT_FALSE(BuildItemFromFields({"a", "b", "c", "d"}, 0, false, item));
    EXPECT_TRUE(BuildItemFromFields({"a", "b", "c", "d", "e"}, 0, false, item));
    // Five fields carry no settings, so the defaults of a new record must remain.
    EXPECT_EQ(GetSetting(item, SET_SILENCE), -9);
}

// A date field, whether the list has check boxes, and the track, genre, year and mark it must
// give.
struct DateCase {
    const char* text;
    bool bCheckBoxes;
    int nTrack;
    const char* genre;
    int nYear;
    bool bMarked;
};

class DateField : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateField, Parses)
{
    const DateCase c = GetParam();
    _ITEMINFO item = MakeItem();
    ParseDateField(QString::fromUtf8(c.text), item, c.bCheckBoxes);
    EXPECT_EQ(item.nTrack, c.nTrack);
    EXPECT_EQ(Text(item.szGenre), QString::fromUtf8(c.genre));
    EXPECT_EQ(item.nYear, c.nYear);
    EXPECT_EQ((item.dwFlags & ITEM_MARKED) != 0, c.bMarked);
}

// The genre may contain hyphens itself, so track is taken from the front and year from the back:
// 2-Hip-Hop-1995 gives Hip-Hop. A final 0 or 1 after the year is the mark; it is removed in either
// case but sets the flag only with check boxes. A final 7 is no mark, so 4-Rock-2001-7 reads as
// genre Rock-2001 and year 7.
INSTANTIATE_TEST_SUITE_P(Table, DateField,
                         ::testing::Values(DateCase{"7-Pop-1999", false, 7, "Pop", 1999, false},
                                           DateCase{"0--0", false, 0, "", 0, false},
                                           DateCase{"3-Rock-2001-1", true, 3, "Rock", 2001, true},
                                           DateCase{"3-Rock-2001-1", false, 3, "Rock", 2001, false},
                                           DateCase{"3-Rock-2001-0", true, 3, "Rock", 2001, false},
                                           DateCase{"2-Hip-Hop-1995", false, 2, "Hip-Hop", 1995, false},
                                           DateCase{"2-Hip-Hop-1995-1", true, 2, "Hip-Hop", 1995, true},
                                           DateCase{"5-Pop", false, 5, "Pop", 0, false},
                                           DateCase{"4-Rock-2001-7", true, 4, "Rock-2001", 7, false},
                                           DateCase{"-Pop-1980", false, 0, "Pop", 1980, false},
                                           DateCase{"none", false, 0, "", 0, false}));

TEST(ItemLine, SettingsFieldWithCustomer)
{
    _ITEMINFO item = MakeItem();
    // Text after the closing round bracket is the customer.
    ParseSettingsField(QStringLiteral("[0,2,-5,0,0,-9,0,0,215](intro)Anna"), item);
    EXPECT_EQ(GetSetting(item, SET_PITCH), 2);
    EXPECT_EQ(GetSetting(item, SET_TEMPO), -5);
    EXPECT_EQ(GetSetting(item, SET_SILENCE), -9);
    EXPECT_EQ(item.nDuration, 215);
    EXPECT_EQ(Text(item.szMemo), QStringLiteral("intro"));
    EXPECT_EQ(Text(item.szCustomer), QStringLiteral("Anna"));
}

TEST(ItemLine, LanguageTagAndExtra)
{
    _ITEMINFO item;
    // The tag stands where the extra values would be, and must not be read as such.
    ASSERT_TRUE(BuildItemFromFields({"", "T", "A", "1", "f.mp3", "/s", "", "", "", "lang=jpn"}, 0, false, item));
    EXPECT_EQ(Text(item.szLanguage), QStringLiteral("jpn"));
    EXPECT_FALSE(item.dwFlags & ITEM_EXTRA);
    // With extra values present the tag comes one field later. The numbers 9 and 4 are stored even
    // though the flag stays off.
    ASSERT_TRUE(
        BuildItemFromFields({"", "T", "A", "1", "f.mp3", "/s", "", "", "", "9,0,4", "lang=kor"}, 0, false, item));
    EXPECT_EQ(Text(item.szLanguage), QStringLiteral("kor"));
    EXPECT_EQ(item.wExtraA, 9);
    EXPECT_EQ(item.nExtraB, 4);
    EXPECT_FALSE(item.dwFlags & ITEM_EXTRA);  // the flag comes from the second value's lowest bit
}

// A drop names one file, so only the first of a.mp3;a.cdg is joined to the folder. Index and
// customer are left out.
TEST(ItemLine, FileDropLine)
{
    EXPECT_EQ(FormatFileDropLine(Sample()),
              QStringLiteral("D:\\Karaoke\\Songs\\a.mp3|Title|Artist|Album|[0,2,-5,0,0,-9,0,0,215](intro)|7-Pop-1999"));
}

class ItemLineViews : public ::testing::TestWithParam<QString> {};

// An item line read from views of itself gives the record its insert fields give.
TEST_P(ItemLineViews, BuildTheRecordOfTheInsertFields)
{
    for (bool bCheckBoxes : {false, true}) {
        _ITEMINFO fromFields;
        _ITEMINFO fromLine;
        // The path through the insert fields serves as the reference.
        const bool bFields = BuildItemFromFields(ItemLineToInsertFields(GetParam(), nullptr), 3, bCheckBoxes,
                                                 fromFields);
        // Both ways must also refuse the same lines, and the records are compared even then, so a
        // refused line has to leave the same content behind.
        EXPECT_EQ(BuildItemFromItemLine(GetParam(), 3, bCheckBoxes, fromLine), bFields);
        EXPECT_EQ(listtest::WholeRecord(fromLine), listtest::WholeRecord(fromFields));
    }
}

// The lines cover a customer in both the settings field and its own field, a mark, extra values
// with a language tag and a tail, too few fields, and empty fields. The last line overruns the
// field widths, for example 600 units of file name for a width of 520, so both ways must cut
// alike.
INSTANTIATE_TEST_SUITE_P(
    Table, ItemLineViews,
    ::testing::Values(
        QStringLiteral("000123|Title|Artist|a.mp3;a.cdg|D:\\K|Album|[1,-2,3,1,4,5,6,7,215](memo)Anna|7-Pop-1999|Bob"),
        QStringLiteral("000124|Title|Artist|a.mp3|D:\\K|Album|[0,0,0,0,0,-9,0,0,0]()|7-Hip-Hop-2001-1|Bob|5,1,9"),
        QStringLiteral("000125|T|A|f|d|al|[0,0,0,0,0,-9,0,0,0]()|1-Pop-1990||3,0,4|lang=kor|tail"),
        QStringLiteral("000126|Only|four|fields"), QStringLiteral("|||||||||"), QString(),
        QStringLiteral("just one field"),
        QString(60, u'9') + u'|' + QString(300, u't') + u'|' + QString(280, u'a') + u'|' + QString(600, u'f') + u'|' +
            QString(270, u'd') + QStringLiteral("|x|[0,0,0,0,0,-9,0,0,0](") + QString(200, u'm') +
            QStringLiteral(")|1-") + QString(80, u'g') + QStringLiteral("-1990|") + QString(90, u'c')));
