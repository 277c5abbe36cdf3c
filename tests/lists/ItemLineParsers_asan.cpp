// Item lines, list-file lines and header layout texts come from the clipboard, drops, other
// programs and stored files: malformed or random input must give a clear result, never a fault.
#include <gtest/gtest.h>

#include <QString>

#include <random>

#include "lists/HeaderLayout.h"
#include "lists/ItemLine.h"

using namespace itemlist;

namespace {
QString RandomText(std::mt19937& rng, int nMax)
{
    // The alphabet is made of the separators, brackets and digits the parsers look for, the
    // letters of a language tag and a few characters beyond ASCII, so random texts often come
    // close to real lines.
    static const char16_t alphabet[] = u"|;,-[]()<>:0123456789 lang=abc\u00e9\u4e2d\uFEFF";
    const int n = static_cast<int>(rng() % static_cast<unsigned>(nMax));
    QString text;
    // The size less one keeps the terminating zero of the literal out of the draw.
    for (int i = 0; i < n; ++i)
        text += QChar(alphabet[rng() % (std::size(alphabet) - 1)]);
    return text;
}
}  // namespace

TEST(ItemLineParsersAsan, RandomItemLinesBuildBoundedRecords)
{
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int k = 0; k < 5000; ++k) {
        // Every seventh line may reach 2999 units, far beyond the widest field of 520.
        const QString line = RandomText(rng, k % 7 == 0 ? 3000 : 200);
        QString customer;
        const QStringList fields = ItemLineToInsertFields(line, &customer);
        _ITEMINFO item;
        // The list ids run from -3 to 9, so negative ids are covered too.
        if (BuildItemFromFields(fields, k % 13 - 3, k % 2 == 0, item)) {
            EXPECT_EQ(item.szTitle[std::size(item.szTitle) - 1], 0);
            EXPECT_EQ(item.szIndex[std::size(item.szIndex) - 1], 0);
            EXPECT_EQ(item.szMemo[std::size(item.szMemo) - 1], 0);
            EXPECT_EQ(item.szLanguage[std::size(item.szLanguage) - 1], 0);
            (void)FormatItemLine(item);
        }
        // The result is not checked; the call only has to get through the input without a fault.
        _ITEMINFO fromFile;
        (void)RecordFromListLine(line, 0, true, fromFile);
    }
}

TEST(ItemLineParsersAsan, LongFieldsAreCutToTheirWidths)
{
    const QString big(5000, u'x');
    const QString line = big + u'|' + big + u'|' + big + u'|' + big + u'|' + big + u'|' + big + u'|' + u'[' + big +
                         QStringLiteral("](") + big + u')' + big + u'|' + big + u'-' + big + u'-' + big + u'|' + big +
                         u'|' + big;
    _ITEMINFO item;
    ASSERT_TRUE(BuildItemFromFields(ItemLineToInsertFields(line, nullptr), 1, true, item));
    // Each length is the field width less the closing zero.
    EXPECT_EQ(Text(item.szIndex).size(), 47);
    EXPECT_EQ(Text(item.szFileName).size(), 519);
    EXPECT_EQ(Text(item.szMemo).size(), 127);
    EXPECT_EQ(Text(item.szCustomer).size(), 79);
    EXPECT_EQ(Text(item.szGenre).size(), 63);
}

TEST(ItemLineParsersAsan, RandomHeaderLayouts)
{
    std::mt19937 rng(11);
    for (int k = 0; k < 5000; ++k) {
        // Two texts in three get a well-formed start, so that more of them get past the opening.
        QString text = (k % 3 == 0 ? QStringLiteral("(21,1) :")
                                   : (k % 3 == 1 ? QStringLiteral("[21,0] :") : QString())) +
                       RandomText(rng, 300);
        HeaderLayout layout;
        if (ParseHeaderLayout(text, kColumnCount, layout)) {
            ASSERT_EQ(layout.shown.size(), static_cast<size_t>(kColumnCount));
            ASSERT_EQ(layout.order.size(), static_cast<size_t>(kColumnCount));
            // Once sorted, the order must read 0, 1, 2 and so on: a column that is missing or
            // listed twice would break the sequence.
            std::vector<int> sorted = layout.order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < kColumnCount; ++i)
                ASSERT_EQ(sorted[static_cast<size_t>(i)], i);
        }
    }
}
