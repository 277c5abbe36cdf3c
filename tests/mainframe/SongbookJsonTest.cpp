/*
 * Compares the output of MakeSongbookJson byte for byte with the same songbook built through Qt's
 * JSON classes. Song fills the list rows and JsonClassesSongbook turns them into the expected
 * text, so key order, spacing and escapes count as much as the content. One test varies the texts,
 * the other the song numbers, the list length and the limit.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "lists/ItemInfo.h"
#include "mainframe/remote/SongbookJson.h"

namespace {

_ITEMINFO Song(const QString& index, const QString& title, const QString& artist)
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, index);
    itemlist::SetText(item.szTitle, title);
    itemlist::SetText(item.szArtist, artist);
    return item;
}

// The songbook as the JSON classes build it: the form the web back end has always read.
QByteArray JsonClassesSongbook(const std::vector<_ITEMINFO>& items, const QString& strTitle, int nLimit)
{
    QJsonArray songs;
    for (const _ITEMINFO& item : items) {
        const int nNumber = itemlist::SongNumber(item);
        // A row whose number is zero or negative is left out and does not use up the limit.
        if (nNumber <= 0)
            continue;
        QJsonObject o;
        o[QStringLiteral("number")] = nNumber;
        o[QStringLiteral("title")] = itemlist::Text(item.szTitle);
        o[QStringLiteral("artist")] = itemlist::Text(item.szArtist);
        songs.append(o);
        // The check follows the append, so nLimit has to be at least 1 to hold; the tests begin at
        // 1.
        if (songs.size() >= nLimit)
            break;
    }
    // QJsonObject sorts its keys, so the text has "songs" before "title", and "artist", "number",
    // "title" within a song, whatever the order of assignment here.
    QJsonObject root;
    root[QStringLiteral("title")] = strTitle;
    root[QStringLiteral("songs")] = songs;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace

TEST(SongbookJson, TextsOfEveryKindAreWrittenAsTheJsonClassesWriteThem)
{
    const QString texts[] = {QStringLiteral("Plain Song"),
                             QString(),
                             QStringLiteral("Say \"Hello\""),
                             QStringLiteral("Back\\slash"),
                             QStringLiteral("Tab\there"),
                             QStringLiteral("Line\nbreak\r"),
                             QString(QChar(0x01)) + QStringLiteral("bell") + QChar(0x1F),
                             QStringLiteral("Caf\u00e9 \u65e5\u672c\u8a9e \u0416"),
                             QStringLiteral("Rocket \U0001F680 song"),
                             QString(QChar(0xD83D)) + QStringLiteral(" lone high"),
                             QStringLiteral("lone low ") + QChar(0xDE00),
                             QStringLiteral("del\u007f and \u2028 separator"),
                             QStringLiteral("</script>&<>")};
    std::vector<_ITEMINFO> items;
    int n = 0;
    // Each of the 13 texts is a title twice, once with a plain artist and once as its own artist,
    // which gives 26 rows numbered 000001 to 000026.
    for (const QString& title : texts)
        for (const QString& artist : {texts[0], title})
            items.push_back(Song(QString::asprintf("%06d", ++n), title, artist));
    for (const QString& title : texts)
        EXPECT_EQ(MakeSongbookJson(items, title, 200000), JsonClassesSongbook(items, title, 200000))
            << title.toStdString();
}

TEST(SongbookJson, OnlyNumberedSongsComeUpToTheLimitInListOrder)
{
    // Large enough for the parts made side by side, with unnumbered and bracketed numbers among them.
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 40000; ++i) {
        QString index;
        switch (i % 7) {
        case 0: index = QStringLiteral("000000"); break;
        case 1: index = QString(); break;
        case 2: index = QStringLiteral("-5"); break;
        case 3: index = QString::asprintf("%d (%06d)", i, i + 1); break;
        default: index = QString::asprintf("%06d", i + 1); break;
        }
        items.push_back(Song(index, QStringLiteral("Title %1").arg(i), QStringLiteral("Artist %1").arg(i % 97)));
    }
    // Cases 3 to 6 give 22856 rows: 40000 is 7 * 5714 + 2, the two left over fall in cases 0 and
    // 1, and 4 * 5714 is 22856. The limits therefore stop just at that count, just past it and far
    // beyond it.
    for (const int nLimit : {1, 2, 8191, 8192, 8193, 12345, 22856, 22857, 22858, 200000}) {
        const QByteArray json = MakeSongbookJson(items, QStringLiteral("Master list"), nLimit);
        EXPECT_EQ(json, JsonClassesSongbook(items, QStringLiteral("Master list"), nLimit)) << nLimit;
    }
    EXPECT_EQ(MakeSongbookJson({}, QString(), 200000), JsonClassesSongbook({}, QString(), 200000));
}
