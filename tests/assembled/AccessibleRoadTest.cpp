// What a screen reader gets of the window: the custom-painted status display, the karaoke screen and
// the lists give their texts through the accessibility interface.
#include "assembled/AssembledPlayer.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QSet>

#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "screen/d3d/DrawScreen.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "shell/controls/PanelStatic.h"

using namespace assembled;

namespace {

// A missing interface gives a marker text instead of an empty string, so that a check for empty
// text cannot pass by accident.
QString Text(QObject* pObject, QAccessible::Text t)
{
    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(pObject);
    return p ? p->text(t) : QStringLiteral("<no interface>");
}

}  // namespace

TEST_F(PlayerFixture, ThePanelsStatusDisplayReadsItsTitleTimesAndMode)
{
    ASSERT_TRUE(StartPlayer());
    CPanelStatic* pStatus = Frame()->findChild<CNewPaneDialog*>()->GetPanel()->findChild<CPanelStatic*>();
    ASSERT_NE(pStatus, nullptr);
    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(pStatus);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->role(), QAccessible::StatusBar);
    EXPECT_FALSE(p->text(QAccessible::Name).isEmpty());
    // The bottom row as painted: elapsed time, play mode, the mode word and the time left; then the lamps.
    static const QRegularExpression kRow(QStringLiteral(
        "^\\d+:\\d\\d (Rec )?(Continue|Single) \\S+ -\\d+:\\d\\d, Screen (on|off), Background (picture|video|webcam|off), Foreground (on|off), "
        "Vocal (stereo|left|right|track1|track2), Repeat (one|all|off), Random (on|off), Record (on|off)$"));
    // An example that matches: 0:05 Continue Normal -3:10, Screen on, Background picture,
    // Foreground off, Vocal stereo, Repeat off, Random off, Record off. The mode word may be any
    // text without spaces, and Rec stands before the play mode when present.
    EXPECT_TRUE(kRow.match(p->text(QAccessible::Value)).hasMatch()) << qPrintable(p->text(QAccessible::Value));
}

TEST_F(PlayerFixture, TheKaraokeScreenReadsTheTypedNumberAndTheLineBeingSung)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer());
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    EXPECT_EQ(Text(pScreen, QAccessible::Name), QStringLiteral("CDG Screen"));
    // The two digits are shown padded to six. The text is polled, since the display may follow the
    // key presses later.
    Type(QStringLiteral("12"));
    EXPECT_TRUE(RunUntil([&] { return Text(pScreen, QAccessible::Description).contains(QStringLiteral("000012")); }))
        << qPrintable(Text(pScreen, QAccessible::Description));
    EXPECT_TRUE(Text(pScreen, QAccessible::Description).startsWith(QStringLiteral("Select Song Number")));
    EXPECT_EQ(Text(pScreen, QAccessible::Value), QString()) << "nothing is sung yet";
    // The first player is ended before the second is started with a song; the screen is then
    // fetched again from the frame.
    EXPECT_EQ(StopPlayer(), 0);

    // The MIDI karaoke song's words, line by line as they are sung.
    ASSERT_TRUE(StartPlayer({songs[1]}));
    pScreen = Frame()->GetDrawScreen();
    // Polling can meet the same line many times; the set keeps each text once. Two different lines
    // show that the value moves on with the song. The result of RunUntil is not used, because the
    // count below decides and prints what was seen.
    QSet<QString> lines;
    RunUntil(
        [&] {
            const QString s = Text(pScreen, QAccessible::Value);
            if (!s.isEmpty())
                lines.insert(s);
            return lines.size() >= 2;
        },
        60000);
    EXPECT_GE(lines.size(), 2) << qPrintable(QStringList(lines.values()).join(u'/'));
}

TEST_F(PlayerFixture, TheQueuesCellsReadTheSongsItHolds)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    CRevListView* pQueue = Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab);
    ASSERT_NE(pQueue, nullptr);
    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(pQueue);
    ASSERT_NE(p, nullptr);
    // The cells are reached through the table interface, so a plain text interface would not do.
    ASSERT_NE(p->tableInterface(), nullptr);
    // Walks the table anew on each call, because rows may still arrive while RunUntil polls. Cells
    // without an interface are left out.
    auto cells = [&] {
        QStringList out;
        QAccessibleTableInterface* t = p->tableInterface();
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                if (QAccessibleInterface* pCell = t->cellAt(r, c))
                    out << pCell->text(QAccessible::Name);
        return out;
    };
    EXPECT_TRUE(RunUntil([&] { return cells().join(u' ').contains(QStringLiteral("Demo 3")); }))
        << qPrintable(cells().join(u'|'));
}
