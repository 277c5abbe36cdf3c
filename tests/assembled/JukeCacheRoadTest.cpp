// The library's converted list is used again only for the very source it came from: a cache file
// that was changed behind the player's back is made anew from the list, and the library shows the
// list's own songs.
#include <QDirIterator>

#include "assembled/RemoteRoad.h"
#include "library/hosts/ServerView.h"

using namespace assembled;

namespace {

class JukeCacheRoad : public PlayerFixture {
protected:
    CRevListView* Library() const { return Frame()->GetServerView() ? Frame()->GetServerView()->GetList() : nullptr; }
    QStringList CacheFiles() const
    {
        QStringList out;
        QDirIterator it(Root(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (p.contains(QLatin1String("/LoadJuke/")))
                out << p;
        }
        return out;
    }
};

TEST_F(JukeCacheRoad, AChangedCacheIsMadeAnewFromTheList)
{
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 5.0}, {102, "Green Valley", "Owls", 5.0}}));
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Library() && Library()->List().GetItemCount() == 2; }));
    ASSERT_EQ(StopPlayer(), 0);
    const QStringList caches = CacheFiles();
    ASSERT_EQ(caches.size(), 1) << caches.join(", ").toStdString();

    // The cache is changed to rows of the same count and length.
    QFile cache(caches.first());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(cache.readAll().constData() + 2),
                                      (cache.size() - 2) / 2);
    cache.close();
    ASSERT_TRUE(text.contains(QLatin1String("Blue Harbour")));
    text.replace(QLatin1String("Blue Harbour"), QLatin1String("Forged Songs"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("\xFF\xFE", 2);
    cache.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    cache.close();

    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Library() && Library()->List().GetItemCount() == 2; }));
    QStringList titles;
    for (const _ITEMINFO& item : Library()->List().Items())
        titles << itemlist::Text(item.szTitle);
    EXPECT_TRUE(titles.contains(QStringLiteral("Blue Harbour"))) << titles.join(", ").toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Forged Songs"))) << titles.join(", ").toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
