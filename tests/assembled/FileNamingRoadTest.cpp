// "Filenaming" in a song list: the File Naming dialog's parts name the selected songs from their
// file names, as the list's cells then show, and the pattern joins the dialog's history file.
#include <QAccessible>
#include <QApplication>

#include "assembled/RemoteRoad.h"
#include "disc/tools/FileNaming.h"
#include "shell/controls/ColorButton.h"

using namespace assembled;

namespace {

// Runs the list's own file naming command on one queued tone whose file name holds two parts, and
// compares the cells before and after. CellTexts reads the list through its accessibility table,
// so both readings are of what the list presents to a reader, not of the song record. The dialog
// is answered while the command that opened it is still running, so the second reading finds the
// finished result.
QStringList CellTexts(QAbstractItemView* pView)
{
    QStringList out;
    // Qt keeps one accessibility object per widget. Dropping it makes the next query build a new
    // one, so no cell object from before the naming can answer with its old text.
    if (QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(pView))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pView);
    QAccessibleTableInterface* pTable = pIface ? pIface->tableInterface() : nullptr;
    // Without a table interface the loop ends at once and the result is an empty list.
    for (int r = 0; pTable && r < pTable->rowCount(); ++r)
        for (int c = 0; c < pTable->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pTable->cellAt(r, c))
                out << pCell->text(QAccessible::Name);
    return out;
}

class FileNamingRoad : public PlayerFixture {};

}  // namespace

TEST_F(FileNamingRoad, TheDialogsPartsNameTheQueuedSongsFromTheirFileNames)
{
    QDir().mkpath(Root() + "/Songs");
    // The part before "-" is to become the artist and the part after it the title, without ".wav".
    const QString strSong = Root() + "/Songs/Night Owls-Red Lantern.wav";
    ASSERT_TRUE(WriteToneWav(strSong, 2.0, 440.0));
    ASSERT_TRUE(StartPlayer({strSong}));
    CPlaylistView* pHost = Frame()->GetPlaylistView();
    pHost->SelectList(CPlaylistView::kQueueTab);
    CRevListView* pQueue = pHost->GetList(CPlaylistView::kQueueTab);
    ASSERT_TRUE(RunUntil([&] { return pQueue->model()->rowCount() == 1; }, 20000));
    // Shows that the artist is not there beforehand, so finding it later must come from the
    // dialog.
    EXPECT_FALSE(CellTexts(pQueue).contains("Night Owls"));
    DriveModal([&] { pQueue->OnCommand(ID_LIST_FILENAMING); },
               [&](QWidget* pModal) {
                   auto* pDialog = qobject_cast<CFileNaming*>(pModal);
                   ASSERT_NE(pDialog, nullptr) << pModal->metaObject()->className();
                   // Artist, then Title, each followed by the dialog's file mark "-".
                   pDialog->TagButton("Artist")->click();
                   pDialog->TagButton("Title")->click();
                   pDialog->accept();
               });
    const QStringList cells = CellTexts(pQueue);
    EXPECT_TRUE(cells.contains("Night Owls")) << cells.join(" | ").toStdString();
    EXPECT_TRUE(cells.contains("Red Lantern")) << cells.join(" | ").toStdString();
    QFile history(Root() + "/History/FileNaming2.txt");
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FileText(history.readAll()).contains("{Artist}-{Title}"));
    EXPECT_EQ(StopPlayer(), 0);
}
