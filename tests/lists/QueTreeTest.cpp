#include <gtest/gtest.h>

#include <QMimeData>

#include "lists/ItemInfo.h"
#include "lists/QueTreeView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"

using namespace itemlist;
using listtest::DialogFrame;
using listtest::Song;

namespace {

QStringList Entries(std::initializer_list<std::pair<int, const char*>> list)
{
    QStringList out;
    for (const auto& e : list)
        out << quetree::FormatEntry(e.first, quetree::FormatLabel(1, QString::fromUtf8(e.second)));
    return out;
}

void AddSong(CSongList& queue, const char* customer)
{
    _ITEMINFO s = Song(QStringLiteral("%1").arg(queue.GetItemCount() + 1, 6, 10, QLatin1Char('0')), "t");
    SetText(s.szCustomer, QString::fromUtf8(customer));
    queue.AppendItem(s);
}

QStringList Labels(const CQueTreeView& tree)
{
    QStringList out;
    for (int i = 0; i < tree.SingerCount(); ++i)
        out << QStringLiteral("%1%2").arg(tree.SingerAt(i)->checkState(0) == Qt::Checked ? "+" : "-",
                                          quetree::SingerOfLabel(tree.SingerAt(i)->text(0)));
    return out;
}

}  // namespace

TEST(QueTreeLabels, LabelAndSingerName)
{
    const QString label = quetree::FormatLabel(3, QStringLiteral("Anna Lee"));
    EXPECT_EQ(label, QStringLiteral("[3] Anna Lee") + QString(32, u' '));
    EXPECT_EQ(quetree::SingerOfLabel(label), QStringLiteral("Anna Lee"));
    EXPECT_EQ(quetree::SingerOfLabel(QStringLiteral("Queue")), QString());
    EXPECT_EQ(quetree::SingerOfLabel(QStringLiteral("[2]")), QString());
    EXPECT_EQ(quetree::CheckOfEntry(QStringLiteral("-1|[1] X")), -1);
}

TEST(QueTreeNextSinger, TableOfCases)
{
    struct Case {
        const char* name;
        QStringList entries;
        const char* played;
        const char* next;
    };
    const std::vector<Case> cases{
        {"empty tree", {}, "A", ""},
        {"nothing played starts at the top", Entries({{1, "A"}, {1, "B"}}), "", "A"},
        {"after the played singer", Entries({{1, "A"}, {1, "B"}, {1, "C"}}), "A", "B"},
        {"unchecked C after B: none, no wrap", Entries({{1, "A"}, {1, "B"}, {0, "C"}}), "B", ""},
        {"checked C after B", Entries({{1, "A"}, {1, "B"}, {1, "C"}}), "B", "C"},
        {"last played: from the top", Entries({{1, "A"}, {1, "B"}, {1, "C"}}), "C", "A"},
        {"played singer gone: from the top", Entries({{0, "A"}, {1, "B"}}), "Z", "B"},
        {"skips unchecked", Entries({{1, "A"}, {0, "B"}, {1, "C"}}), "A", "C"},
        {"-1 counts as checked", Entries({{1, "A"}, {-1, "B"}}), "A", "B"},
        {"several words", Entries({{1, "Anna Lee"}, {1, "Bo Ek Li"}}), "Anna Lee", "Bo Ek Li"},
        {"all unchecked", Entries({{0, "A"}, {0, "B"}}), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(quetree::NextSinger(c.entries, QString::fromUtf8(c.played)), QString::fromUtf8(c.next));
    }
}

struct QueTreeFixture : ::testing::Test {
    DialogFrame frame;
    CSongList queue{LIST_ID_QUEUE};
    CQueTreeView tree{&frame};
    void SetUp() override
    {
        queue.SetServices(&frame);
        tree.InsertRootEntry();
        tree.resize(300, 400);
    }
    void Build(const std::vector<const char*>& customers, int nCode = 1)
    {
        queue.DeleteAllItems();
        for (const char* c : customers)
            AddSong(queue, c);
        tree.RebuildFromQueue(queue, nCode);
    }
};

TEST_F(QueTreeFixture, RebuildCountsSongsAndKeepsChecks)
{
    Build({"A", "Bo Li", "A", "C"});
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "+Bo Li", "+C"}));
    EXPECT_TRUE(tree.SingerAt(0)->text(0).startsWith(QStringLiteral("[2] A ")));
    ASSERT_EQ(tree.RootEntry()->text(0), QStringLiteral("Queue"));
    EXPECT_TRUE(tree.RootEntry()->isExpanded());

    // A singer of several words keeps the check state through a rebuild.
    tree.SingerAt(1)->setCheckState(0, Qt::Unchecked);
    Build({"A", "Bo Li", "C", "D"}, 2);
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "-Bo Li", "+C", "+D"}));
    QStringList lines;
    QStringList entries;
    tree.GetSingerEntries(nullptr, entries);
    queue.GetCustomerList(lines, entries);
    EXPECT_EQ(lines, (QStringList{"1|1|A", "0|1|Bo Li", "1|1|C", "1|1|D"}));
    Build({"C"}, 2);
    EXPECT_EQ(Labels(tree), (QStringList{"+C"}));
}

TEST_F(QueTreeFixture, PlayedSingerFollowsRebuilds)
{
    struct Case {
        const char* name;
        std::vector<const char*> before;
        const char* played;
        std::vector<const char*> after;
        const char* expectPlayed;
        const char* expectNext;
    };
    const std::vector<Case> cases{
        {"still there", {"A", "B", "C"}, "B", {"A", "B", "C"}, "B", "C"},
        {"removed: the entry before its place", {"A", "B", "C"}, "B", {"A", "C"}, "A", "C"},
        {"removed at the end: the last entry", {"A", "B", "C"}, "C", {"A", "B"}, "B", "A"},
        {"removed from the top: unchanged", {"A", "B", "C"}, "A", {"B", "C"}, "A", "B"},
        {"queue emptied", {"A", "B"}, "B", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.before);
        tree.SetPlayedSinger(QString::fromUtf8(c.played));
        Build(c.after, 2);
        EXPECT_EQ(tree.GetPlayedSinger(), QString::fromUtf8(c.expectPlayed));
        EXPECT_EQ(tree.GetNextSinger(), QString::fromUtf8(c.expectNext));
    }
}

TEST_F(QueTreeFixture, DragReordersEntries)
{
    Build({"A", "B", "C", "D"});
    tree.SingerAt(2)->setCheckState(0, Qt::Unchecked);
    frame.notices.clear();
    // The first entry dropped on the third goes between the second and the third.
    ASSERT_TRUE(tree.MoveEntry(0, 2));
    EXPECT_EQ(Labels(tree), (QStringList{"+B", "+A", "-C", "+D"}));
    EXPECT_TRUE(frame.HasNotice(12, 5));
    // No drop entry: to the top.
    ASSERT_TRUE(tree.MoveEntry(3, -1));
    EXPECT_EQ(Labels(tree), (QStringList{"+D", "+B", "+A", "-C"}));
    // Down onto the last: before it.
    ASSERT_TRUE(tree.MoveEntry(0, 3));
    EXPECT_EQ(Labels(tree), (QStringList{"+B", "+A", "+D", "-C"}));
    Build({"A"});
    EXPECT_FALSE(tree.MoveEntry(0, -1));
}

TEST_F(QueTreeFixture, ChecksFollowTheClickedEntryAndSelectionPosts)
{
    Build({"A", "B"});
    frame.notices.clear();
    tree.RootEntry()->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Labels(tree), (QStringList{"-A", "-B"}));
    tree.RootEntry()->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "+B"}));
    EXPECT_TRUE(frame.HasNotice(4, 0));

    // A mouse click on an entry selects it; the frame is told its label.
    tree.show();
    const QRect r = tree.visualItemRect(tree.SingerAt(1));
    listtest::Click(tree.viewport(), r.center() + QPoint(10, 0));
    EXPECT_EQ(tree.GetSelectedSinger(), QStringLiteral("B"));
    ASSERT_FALSE(frame.notices.empty());
    EXPECT_EQ(frame.notices.back().nCase, 12);
    EXPECT_EQ(frame.notices.back().nCode, 4);
    EXPECT_EQ(frame.notices.back().text, QStringLiteral("[1] B"));
    tree.setCurrentItem(tree.RootEntry());
    EXPECT_EQ(tree.GetSelectedSinger(), QString());
}

TEST_F(QueTreeFixture, SongsDroppedOnASingerOpenDialogsLastFirst)
{
    Build({"Anna", "Bo"});
    struct DragFrame : DialogFrame {
        std::vector<_ITEMINFO> items;
        std::vector<_ITEMINFO> GetDragItems() const override { return items; }
        QString GetDragSourceText() const override { return QStringLiteral("CRevListView;x"); }
    } drag;
    tree.SetServices(&drag);
    drag.items = {Song("1", "first"), Song("2", "second"), Song("3", "third")};
    SetText(drag.items[1].szFileName, QString());  // a folder entry
    EXPECT_EQ(tree.DropSongsOnEntry(tree.SingerAt(1)), 2);
    ASSERT_EQ(drag.queueDialogs.size(), 2u);
    EXPECT_EQ(drag.queueDialogs[0], std::make_pair(QStringLiteral("CRevListView"), QStringLiteral("Bo")));
    EXPECT_EQ(drag.queueDialogs[1].second, QStringLiteral("Bo"));
    EXPECT_EQ(tree.DropSongsOnEntry(tree.RootEntry()), 2);
    EXPECT_EQ(drag.queueDialogs.back().second, QString());
    tree.SetServices(&frame);
}
