/*
 * Checks how the singer tree is derived from the Queue and kept through later changes: labels, the
 * next singer, check states, dragging, selection and dropped songs. The label and next-singer
 * tests call the quetree functions directly; the others share a fixture whose recording frame
 * serves both queue and tree. Songs go into the queue first, and a rebuild then reads it and
 * carries over what the old entries held. The last test runs random bursts of changes against a
 * plain model of that rule, so a change to the rule has to be made in the model too.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>

#include <random>

#include "lists/ItemInfo.h"
#include "lists/QueTreeView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"

using namespace itemlist;
using listtest::DialogFrame;
using listtest::Song;

namespace {

// Each pair is a check state and a singer name. The song count is fixed at 1 because the cases
// vary only the other two.
QStringList Entries(std::initializer_list<std::pair<int, const char*>> list)
{
    QStringList out;
    for (const auto& e : list)
        out << quetree::FormatEntry(e.first, quetree::FormatLabel(1, QString::fromUtf8(e.second)));
    return out;
}

// The number is the new song's 1-based place padded to six digits, so the fifth song gets 000005.
// After deletions a number can come up again, so it does not identify a song.
void AddSong(CSongList& queue, const char* customer)
{
    _ITEMINFO s = Song(QStringLiteral("%1").arg(queue.GetItemCount() + 1, 6, 10, QLatin1Char('0')), "t");
    SetText(s.szCustomer, QString::fromUtf8(customer));
    queue.AppendItem(s);
}

// Gives + or - and the bare name, leaving out count and padding, so that a test can compare order
// and checks alone.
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
    // Text without a bracketed count, such as the root's, names no singer, and neither does a
    // count with no name after it.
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
    // The end of the list is treated in two ways. With C played and last, the search starts again
    // at A; with B played and only an unchecked C behind it, the answer is empty and A is not
    // offered.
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

// The frame is declared first so that it is destroyed last: the queue and the tree are both given
// its address.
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
    // Code 1 rebuilds as for an add, which checks the entries at new places; the tests pass 2 when
    // former states should decide.
    void Build(const std::vector<const char*>& customers, int nCode = 1)
    {
        // Only the queue is emptied here. The tree keeps its former entries until the rebuild,
        // which needs them to carry the checks over.
        queue.DeleteAllItems();
        for (const char* c : customers)
            AddSong(queue, c);
        tree.RebuildFromQueue(queue, nCode);
    }
};

TEST_F(QueTreeFixture, RebuildCountsSongsAndKeepsChecks)
{
    // A sings twice but gets one entry, at the place of the first song, with a count of 2.
    Build({"A", "Bo Li", "A", "C"});
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "+Bo Li", "+C"}));
    EXPECT_TRUE(tree.SingerAt(0)->text(0).startsWith(QStringLiteral("[2] A ")));
    ASSERT_EQ(tree.RootEntry()->text(0), QStringLiteral("Queue"));
    EXPECT_TRUE(tree.RootEntry()->isExpanded());

    // A singer of several words keeps the check state through a rebuild.
    tree.SingerAt(1)->setCheckState(0, Qt::Unchecked);
    // C moves up a place and D is new, so the unchecked state has to be matched by name.
    Build({"A", "Bo Li", "C", "D"}, 2);
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "-Bo Li", "+C", "+D"}));
    QStringList lines;
    QStringList entries;
    tree.GetSingerEntries(nullptr, entries);
    // The first field of each line comes from the tree's entries: Bo Li, unchecked there, gives 0.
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
    // With B removed from A, B, C, the played singer falls back one place to A, so the next is
    // still C. With A removed there is no place before it, so the name stays; it is then not
    // found, and the search starts at the top with B.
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
        // Set after the first rebuild, because a rebuild can itself change the played singer.
        tree.SetPlayedSinger(QString::fromUtf8(c.played));
        Build(c.after, 2);
        EXPECT_EQ(tree.GetPlayedSinger(), QString::fromUtf8(c.expectPlayed));
        EXPECT_EQ(tree.GetNextSinger(), QString::fromUtf8(c.expectNext));
    }
}

TEST_F(QueTreeFixture, DragReordersEntries)
{
    Build({"A", "B", "C", "D"});
    // One unchecked entry shows that states travel with their entries and do not stay at a
    // position.
    tree.SingerAt(2)->setCheckState(0, Qt::Unchecked);
    frame.notices.clear();
    // The first entry dropped on the third goes between the second and the third.
    ASSERT_TRUE(tree.MoveEntry(0, 2));
    // Once A is taken out, C stands at index 1, and A goes in there, right before it.
    EXPECT_EQ(Labels(tree), (QStringList{"+B", "+A", "-C", "+D"}));
    EXPECT_TRUE(frame.HasNotice(12, 5));
    // No drop entry: to the top.
    ASSERT_TRUE(tree.MoveEntry(3, -1));
    EXPECT_EQ(Labels(tree), (QStringList{"+D", "+B", "+A", "-C"}));
    // Down onto the last: before it.
    ASSERT_TRUE(tree.MoveEntry(0, 3));
    EXPECT_EQ(Labels(tree), (QStringList{"+B", "+A", "+D", "-C"}));
    Build({"A"});
    // A lone entry is already at the top, so nothing moves and the call reports false.
    EXPECT_FALSE(tree.MoveEntry(0, -1));
}

TEST_F(QueTreeFixture, ChecksFollowTheClickedEntryAndSelectionPosts)
{
    Build({"A", "B"});
    frame.notices.clear();
    // The root's check box sets all the singers at once.
    tree.RootEntry()->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Labels(tree), (QStringList{"-A", "-B"}));
    tree.RootEntry()->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Labels(tree), (QStringList{"+A", "+B"}));
    EXPECT_TRUE(frame.HasNotice(4, 0));

    // A mouse click on an entry selects it; the frame is told its label.
    tree.show();
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the tree.
    const QRect r = tree.visualItemRect(tree.SingerAt(1));
    listtest::Click(tree.viewport(), r.center() + QPoint(10, 0));
    EXPECT_EQ(tree.GetSelectedSinger(), QStringLiteral("B"));
    ASSERT_FALSE(frame.notices.empty());
    EXPECT_EQ(frame.notices.back().nCase, 12);
    EXPECT_EQ(frame.notices.back().nCode, 4);
    // The notice text ends at the name, without the 32 spaces that pad the label in the tree.
    EXPECT_EQ(frame.notices.back().text, QStringLiteral("[1] B"));
    // The root is not a singer, so selecting it gives an empty name.
    tree.setCurrentItem(tree.RootEntry());
    EXPECT_EQ(tree.GetSelectedSinger(), QString());
}

TEST_F(QueTreeFixture, SongsDroppedOnASingerOpenDialogsLastFirst)
{
    Build({"Anna", "Bo"});
    struct DragFrame : DialogFrame {
        std::vector<_ITEMINFO> items;
        std::vector<_ITEMINFO> GetDragItems() const override { return items; }
        // The dialog is expected to get only the part before the semicolon.
        QString GetDragSourceText() const override { return QStringLiteral("CRevListView;x"); }
    } drag;
    tree.SetServices(&drag);
    drag.items = {Song("1", "first"), Song("2", "second"), Song("3", "third")};
    SetText(drag.items[1].szFileName, QString());  // a folder entry
    // Three items are dragged, but the one without a file name is skipped, leaving two dialogs.
    EXPECT_EQ(tree.DropSongsOnEntry(tree.SingerAt(1)), 2);
    ASSERT_EQ(drag.queueDialogs.size(), 2u);
    EXPECT_EQ(drag.queueDialogs[0], std::make_pair(QStringLiteral("CRevListView"), QStringLiteral("Bo")));
    EXPECT_EQ(drag.queueDialogs[1].second, QStringLiteral("Bo"));
    // A drop on the root opens the dialogs too, with no customer filled in.
    EXPECT_EQ(tree.DropSongsOnEntry(tree.RootEntry()), 2);
    EXPECT_EQ(drag.queueDialogs.back().second, QString());
    // drag is a local and dies before the fixture's tree, so the tree must be given the
    // longer-lived frame again.
    tree.SetServices(&frame);
}

// The tree as the rule gives it: the Queue's customers in order of first appearance with their song
// counts, each checked as its former entry was (checked when it had none, and new places of an add).
struct ExpectedEntry {
    QString label;
    bool bChecked;
    // Compares label and check together; ASSERT_EQ on the vectors relies on it.
    bool operator==(const ExpectedEntry&) const = default;
};
std::vector<ExpectedEntry> Expected(const CSongList& queue, const std::vector<ExpectedEntry>& before, int nCode)
{
    std::vector<std::pair<QString, int>> customers;
    for (const _ITEMINFO& item : queue.Items()) {
        const QString c = Text(item.szCustomer);
        // A linear search over a vector keeps the order of first appearance, which a sorted map
        // would lose.
        auto it = std::find_if(customers.begin(), customers.end(), [&](const auto& p) { return p.first == c; });
        if (it == customers.end())
            customers.emplace_back(c, 1);
        else
            ++it->second;
    }
    std::vector<ExpectedEntry> out;
    for (size_t i = 0; i < customers.size(); ++i) {
        bool bChecked = true;
        for (const ExpectedEntry& e : before)
            if (quetree::SingerOfLabel(e.label) == customers[i].first) {
                bChecked = e.bChecked;
                break;
            }
        // An add checks each place beyond the old entry count, even for a known singer. With A and
        // an unchecked B before, and C, A, B now, B lands at index 2 and comes out checked.
        if (i >= before.size() && nCode == 1)
            bChecked = true;
        out.push_back({quetree::FormatLabel(customers[i].second, customers[i].first), bChecked});
    }
    return out;
}

std::vector<ExpectedEntry> Shown(const CQueTreeView& tree)
{
    std::vector<ExpectedEntry> out;
    for (int i = 0; i < tree.SingerCount(); ++i)
        out.push_back({tree.SingerAt(i)->text(0), tree.SingerAt(i)->checkState(0) == Qt::Checked});
    return out;
}

TEST_F(QueTreeFixture, BurstsOfNoticesShowTheSingersAndCountsAfterAddsRemovesMovesAndARestart)
{
    std::mt19937 rng(5);
    std::vector<ExpectedEntry> shown;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        // Drawn once for the burst: 0 to 4 adds, 5 to 7 removes, 8 and 9 move. A burst that
        // empties the queue goes on with an add.
        const int nKind = static_cast<int>(rng() % 10);
        // The burst's rebuild appends new singers checked when any of its notices was an add.
        bool bAnyAdd = false;
        int nLastCode = 0;
        // A burst: several changes, each with its notice, before the window's thread comes round.
        for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k) {
            const int nCount = queue.GetItemCount();
            if (nKind < 5 || nCount == 0) {
                // Only 25 names are in use, so singers repeat and counts rise above 1.
                AddSong(queue, QStringLiteral("Singer %1").arg(rng() % 25).toUtf8().constData());
                tree.RequestRebuild(&queue, 1);
                bAnyAdd = true;
            } else if (nKind < 8) {
                queue.DeleteRows({static_cast<int>(rng() % static_cast<unsigned>(nCount))}, false);
                tree.RequestRebuild(&queue, 3);
                nLastCode = 3;
            } else {
                // A song moved to another place in the Queue.
                const int nFrom = static_cast<int>(rng() % static_cast<unsigned>(nCount));
                // Copied before the delete, since the pointer refers to a row that is about to go.
                const _ITEMINFO moved = *queue.ItemAt(nFrom);
                queue.DeleteRows({nFrom}, false);
                // nCount is still the size before the delete, so the index can also be the end of
                // the shortened queue.
                queue.InsertItemAt(static_cast<int>(rng() % static_cast<unsigned>(nCount)), moved);
                tree.RequestRebuild(&queue, 2);
                nLastCode = 2;
            }
        }
        // Now and then a person unchecks or checks a singer.
        if (tree.SingerCount() > 0 && rng() % 4 == 0) {
            QTreeWidgetItem* p = tree.SingerAt(static_cast<int>(rng() % static_cast<unsigned>(tree.SingerCount())));
            p->setCheckState(0, p->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        // Or drags one singer's entry before another's.
        if (tree.SingerCount() > 1 && rng() % 5 == 0)
            tree.MoveEntry(static_cast<int>(rng() % static_cast<unsigned>(tree.SingerCount())),
                           static_cast<int>(rng() % static_cast<unsigned>(tree.SingerCount())));
        // Taken after the checks and drags, because the pending rebuild must carry over those
        // changes too.
        shown = Shown(tree);
        ASSERT_TRUE(tree.IsRebuildPending());
        // One pass of the event loop has to settle the whole burst, however many requests it held.
        QCoreApplication::processEvents();
        ASSERT_FALSE(tree.IsRebuildPending());
        // One add decides for the whole burst, even when a remove or move gave the last notice.
        const std::vector<ExpectedEntry> want = Expected(queue, shown, bAnyAdd ? 1 : nLastCode);
        ASSERT_EQ(Shown(tree), want);
    }
    // A restart: a new tree of the same Queue shows the same singers and counts, all checked.
    CQueTreeView fresh{&frame};
    fresh.InsertRootEntry();
    fresh.RequestRebuild(&queue, 2);
    // Rebuilds at once, without waiting for the event loop.
    fresh.FlushRebuild();
    ASSERT_EQ(Shown(fresh), Expected(queue, {}, 2));
    // Guards against a run that ends with a nearly empty queue and so proves little.
    EXPECT_GT(fresh.SingerCount(), 5);
}
