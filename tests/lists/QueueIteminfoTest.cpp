/*
 * Drives the dialog that takes a singer's name, a pitch and a tempo before a song joins the queue.
 * The fixture builds a playlist host on a fake frame and opens the dialog on the host's queue tab,
 * either from a song record or from a line of fields split by '|'. Once OK is accepted, the
 * effects are read in three places: the new queue row, the message text the dialog has put
 * together, and the host's list of names.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "lists/ItemLine.h"
#include "lists/PlaylistView.h"
#include "lists/QueueIteminfo.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

using namespace itemlist;
using listtest::Click;
using listtest::DialogFrame;
using listtest::Key;
using listtest::Song;
using listtest::Type;

namespace {

// queue is not owned here and is good only as long as the host. TearDown drops the host while the
// frame still lives, since the host was built with the frame's address.
struct QueueDialogFixture : ::testing::Test {
    DialogFrame frame;
    std::unique_ptr<CPlaylistView> host;
    CRevListView* queue = nullptr;
    void SetUp() override
    {
        host = std::make_unique<CPlaylistView>(&frame);
        host->SetDiscBurner(std::make_unique<listtest::FakeBurner>());
        host->OnInitialUpdate();
        queue = host->GetList(CPlaylistView::kQueueTab);
        frame.bRequest = true;  // a frame that takes every request (no server link)
    }
    void TearDown() override { host.reset(); }
    std::unique_ptr<CQueueIteminfo> Open(const _ITEMINFO* pItem, const QString& line = QString())
    {
        auto dlg = std::make_unique<CQueueIteminfo>(&frame, host.get());
        dlg->SetEntry(queue, QStringLiteral("CRevListView"), pItem);
        if (!pItem)
            dlg->SetItemLine(line);
        // The record or the line has to be in place before this call, after which the tests read
        // the controls. The dialog was given the host's address, so a test lets go of it before
        // TearDown.
        dlg->OnInitDialog();
        return dlg;
    }
};

}  // namespace

TEST_F(QueueDialogFixture, RecordFromAPlaylistWithRotationPresetAndKeys)
{
    frame.bRotation = true;
    _ITEMINFO song = Song("000042", "Title", "Artist");
    SetSetting(song, SET_PITCH, 2);
    SetText(song.szCustomer, QStringLiteral("Bo"));  // the selected singer, preset by the opener
    auto dlg = Open(&song);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Queue Song Info"));
    EXPECT_EQ(dlg->SongText(), QStringLiteral("Title\nArtist\n\n[000042]"));
    EXPECT_EQ(dlg->CustomerEdit()->text(), QStringLiteral("Bo"));
    EXPECT_EQ(dlg->PitchBar()->value(), 2);
    EXPECT_EQ(dlg->PitchLabel()->text(), QStringLiteral("Pitch 2"));

    // Keys move the bars one step each; the labels follow.
    dlg->show();
    Key(dlg->PitchBar(), Qt::Key_Left);
    Key(dlg->PitchBar(), Qt::Key_Left);
    // Checks the distance and not the direction: from 2, two steps may end on 0 or on 4.
    EXPECT_EQ(std::abs(dlg->PitchBar()->value() - 2), 2);
    EXPECT_EQ(dlg->PitchLabel()->text(), QStringLiteral("Pitch %1").arg(dlg->PitchBar()->value()));
    Key(dlg->TempoBar(), Qt::Key_Right);
    ASSERT_EQ(std::abs(dlg->TempoBar()->value()), 1);
    EXPECT_EQ(dlg->TempoLabel()->text(), QStringLiteral("Tempo %1").arg(dlg->TempoBar()->value()));
    const int nTempo = dlg->TempoBar()->value();
    // The pitch stops at what the player can play.
    dlg->PitchBar()->setValue(-11);
    EXPECT_EQ(dlg->PitchBar()->value(), CQueueIteminfo::kPitchMin);

    Click(dlg->OkButton());
    ASSERT_EQ(queue->List().GetItemCount(), 1);
    const _ITEMINFO& added = *queue->List().ItemAt(0);
    EXPECT_EQ(Text(added.szCustomer), QStringLiteral("Bo"));
    // The stored pitch is the limited -6, not the -11 asked for above.
    EXPECT_EQ(GetSetting(added, SET_PITCH), -6);
    EXPECT_EQ(GetSetting(added, SET_TEMPO), nTempo);
    // For a record the message is the name given to SetEntry plus the singer; for an item line it
    // is the whole line.
    EXPECT_EQ(dlg->GetMessageText(), QStringLiteral("CRevListView|Bo"));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(QueueDialogFixture, EmptyCustomerRefusedOnlyInRotation)
{
    _ITEMINFO song = Song("1", "T");
    frame.bRotation = true;
    auto dlg = Open(&song);
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Empty, Customer name !!!")));
    EXPECT_EQ(queue->List().GetItemCount(), 0);
    // The same dialog now accepts the empty name, so rotation is looked up at OnOK and not
    // remembered from the opening.
    frame.bRotation = false;
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_EQ(queue->List().GetItemCount(), 1);
    // Cancel sends nothing.
    auto other = Open(&song);
    Click(other->CancelButton());
    EXPECT_EQ(other->result(), QDialog::Rejected);
    EXPECT_EQ(queue->List().GetItemCount(), 1);
}

TEST_F(QueueDialogFixture, ItemLineKeepsItsSettingsAndMemo)
{
    const QString line = QStringLiteral("000005|Song|Band|s.mp3|/songs|Alb|[3,1,2,4,5,-9,7,8,200](intro)|2-Pop-1990|");
    auto dlg = Open(nullptr, line);
    EXPECT_EQ(dlg->PitchBar()->value(), 1);
    EXPECT_EQ(dlg->TempoBar()->value(), 2);
    dlg->PitchBar()->setValue(-3);
    dlg->CustomerEdit()->setText(QStringLiteral("  Anna "));
    ASSERT_TRUE(dlg->OnOK());
    // In the brackets the second value is the pitch and the third the tempo. Moving the pitch from
    // 1 to -3 rewrites that one place, the other eight values and the memo stay, and the name goes
    // to the end without its blanks.
    EXPECT_EQ(dlg->GetMessageText(),
              QStringLiteral("000005|Song|Band|s.mp3|/songs|Alb|[3,-3,2,4,5,-9,7,8,200](intro)|2-Pop-1990|Anna"));
    ASSERT_EQ(queue->List().GetItemCount(), 1);
    EXPECT_EQ(Text(queue->List().ItemAt(0)->szCustomer), QStringLiteral("Anna"));
    EXPECT_EQ(GetSetting(*queue->List().ItemAt(0), SET_PITCH), -3);
    EXPECT_EQ(Text(queue->List().ItemAt(0)->szMemo), QStringLiteral("intro"));
}

TEST_F(QueueDialogFixture, TypedCustomerJoinsTheHostsNames)
{
    host->SetCustomerEntries({QStringLiteral("Anna"), QStringLiteral("Bo")});
    _ITEMINFO song = Song("1", "T");
    auto dlg = Open(&song);
    ASSERT_EQ(dlg->CustomerList()->count(), 2);
    // Choosing a name copies it; that is no typing, so nothing new is remembered.
    dlg->CustomerList()->setCurrentRow(1);
    EXPECT_EQ(dlg->CustomerEdit()->text(), QStringLiteral("Bo"));
    EXPECT_FALSE(dlg->IsCustomerEdited());
    dlg->show();
    dlg->CustomerEdit()->clear();
    dlg->CustomerEdit()->setFocus();
    Type(dlg->CustomerEdit(), QStringLiteral("Cleo"));
    EXPECT_TRUE(dlg->IsCustomerEdited());
    ASSERT_TRUE(dlg->OnOK());
    QStringList names;
    host->GetCustomerEntries(names);
    // Cleo would come last by appending or by sorting; what counts is that both earlier names stay
    // and Bo is not repeated.
    EXPECT_EQ(names, (QStringList{"Anna", "Bo", "Cleo"}));
}
