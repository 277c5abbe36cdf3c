/*
 * Exercises the pane that holds the singers' tree, the rotation check box and the Next button.
 * Clicks go through the real widgets, and their effects are read from the fake frame: its rotation
 * flag, the commands sent to a server and the notices. The tree gets its singers from a queue list
 * that the fixture fills. The last test ties the pane to a playlist host, whose customer choice
 * has to be dropped when rotation is switched.
 */
#include <gtest/gtest.h>

#include "lists/PlaylistView.h"
#include "lists/QueTreeView.h"
#include "lists/RotationView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

using listtest::Click;
using listtest::DialogFrame;
using listtest::Song;

namespace {

// Stores the flag it is given, so that a click on the check box can be read back from bRotation.
struct RotationFrame : DialogFrame {
    void SetRotation(bool bOn) override { bRotation = bOn; }
};

struct RotationFixture : ::testing::Test {
    RotationFrame frame;
    CRotationView view{&frame};
    CSongList queue{LIST_ID_QUEUE};
    void SetUp() override
    {
        view.resize(300, 400);
        view.OnInitialUpdate();
        view.show();
        queue.SetServices(&frame);
    }
    // Adds to the queue without emptying it first: a call with A and then one with B and C leaves
    // three singers in the rebuilt tree.
    void Singers(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            _ITEMINFO s = Song("1", "t");
            itemlist::SetText(s.szCustomer, QString::fromUtf8(n));
            queue.AppendItem(s);
        }
        view.Tree()->RebuildFromQueue(queue, 1);
    }
    QString Selected() const { return view.Tree()->GetSelectedSinger(); }
};

}  // namespace

TEST_F(RotationFixture, RotationSwitchEnablesNext)
{
    EXPECT_FALSE(view.NextButton()->isEnabled());
    EXPECT_FALSE(view.CheckboxesBox()->isVisible());
    EXPECT_EQ(view.Tree()->RootEntry()->text(0), QStringLiteral("Queue"));
    Click(view.RotationBox(), view.RotationBox()->BoxRect().center());
    EXPECT_TRUE(frame.bRotation);
    EXPECT_TRUE(view.NextButton()->isEnabled());
    EXPECT_TRUE(frame.clientCommands.empty());  // no server link
    frame.bServerLinked = true;
    Click(view.RotationBox(), view.RotationBox()->BoxRect().center());
    EXPECT_FALSE(frame.bRotation);
    EXPECT_FALSE(view.NextButton()->isEnabled());
    // Of the two clicks only the second, made with the link on, leaves a command.
    ASSERT_EQ(frame.clientCommands.size(), 1u);
    EXPECT_EQ(frame.clientCommands[0], std::make_pair(QStringLiteral("rotation"), -1));
    // Rotation switched elsewhere: the frame asks the view to follow.
    frame.bRotation = true;
    view.UpdateRotationState();
    EXPECT_EQ(view.RotationBox()->m_nState, 1);
    EXPECT_TRUE(view.NextButton()->isEnabled());
    // The controls sit in the bottom row, the tree above them.
    EXPECT_EQ(view.NextButton()->geometry().right(), view.width() - 3);
    EXPECT_EQ(view.Tree()->height(), view.height() - CRotationView::kRowHeight);
}

TEST_F(RotationFixture, NextStepsThroughTheSingersAndWraps)
{
    frame.bRotation = true;
    view.UpdateRotationState();
    Singers({"A"});
    Click(view.NextButton());
    EXPECT_EQ(Selected(), QString());  // one singer: nothing to step to
    Singers({"B", "C"});
    // The rebuilt tree has no singer selected, so the first click lands on A; the fourth goes from
    // C round to A again.
    const std::vector<const char*> expected{"A", "B", "C", "A"};
    for (const char* e : expected) {
        Click(view.NextButton());
        EXPECT_EQ(Selected(), QString::fromUtf8(e));
    }
    // The tree tells the frame the selected singer so it filters the Queue.
    ASSERT_FALSE(frame.notices.empty());
    // The last notice is the one that counts, because the earlier clicks may have left theirs in
    // the list too.
    EXPECT_EQ(frame.notices.back().nCase, 12);
    EXPECT_EQ(frame.notices.back().nCode, 4);
    // From the root: the first singer.
    view.Tree()->setCurrentItem(view.Tree()->RootEntry());
    Click(view.NextButton());
    EXPECT_EQ(Selected(), QStringLiteral("A"));
}

TEST_F(RotationFixture, SwitchingRotationClearsTheHostsCustomerChoice)
{
    CPlaylistView host(&frame);
    host.SetDiscBurner(std::make_unique<listtest::FakeBurner>());
    host.OnInitialUpdate();
    view.SetPlaylistHost(&host);
    host.SetCustomerEntries({QStringLiteral("Anna"), QStringLiteral("Bo")});
    host.CustomerField()->setCurrentIndex(1);
    Click(view.RotationBox(), view.RotationBox()->BoxRect().center());
    ASSERT_TRUE(frame.bRotation);
    // Index -1 means that nothing is chosen any more; before the click it was 1, for Bo.
    EXPECT_EQ(host.CustomerField()->currentIndex(), -1);
}
