// The Playlist host's search button opens its small search dialog; what the person types there is
// searched in the list on view.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "assembled/CellsOnScreen.h"
#include "assembled/RemoteRoad.h"

using namespace assembled;

namespace {

// The fixture is used as it stands. Its own type gives the test a suite name that tells it from
// the other road tests.
class PlaylistSearchRoad : public PlayerFixture {};

// The title must match in full and the window must be visible, so a dialog that is closed but not
// yet destroyed counts as gone. Null means no such dialog is open, which the test relies on at its
// end.
QWidget* OpenDialogTitled(const QString& strTitle)
{
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p->isVisible() && p->windowTitle() == strTitle)
            return p;
    return nullptr;
}

TEST_F(PlaylistSearchRoad, TheSearchButtonOpensTheDialogAndItsTextIsSearched)
{
    QStringList songs;
    // All three titles hold "Song" and just one holds "Beta", so a search that filters nothing or
    // matches too widely cannot leave a single row.
    for (const char* name : {"Alpha Song", "Beta Song", "Gamma Song"}) {
        const QString path = Folder("Outside") + "/" + name + ".wav";
        ASSERT_TRUE(WriteToneWav(path, 30.0, 330.0));
        songs << path;
    }
    ASSERT_TRUE(StartPlayer(songs));
    CPlaylistView* pHost = Frame()->GetPlaylistView();
    pHost->SelectList(CPlaylistView::kQueueTab);
    CRevListView* pQueue = pHost->GetList(CPlaylistView::kQueueTab);
    // Three rows must be on view first, or a queue still filling could pass for a search result.
    ASSERT_TRUE(RunUntil([&] { return ShownRows(pQueue).size() == 3; }, 10000));

    QToolButton* pSearch = pHost->findChild<QToolButton*>(QString::number(CPlaylistView::IDC_SEARCH));
    ASSERT_NE(pSearch, nullptr);
    QTest::mouseClick(pSearch, Qt::LeftButton, Qt::NoModifier, QPoint(8, pSearch->height() / 2));
    QWidget* pDialog = nullptr;
    // The condition keeps the pointer it finds, so the dialog is at hand once the wait ends.
    ASSERT_TRUE(
        RunUntil([&] { return (pDialog = OpenDialogTitled(QStringLiteral("Search - Playlist"))) != nullptr; }, 5000));
    EXPECT_TRUE(m_arrMessages.isEmpty()) << m_arrMessages.join("\n").toStdString();
    QLineEdit* pEdit = pDialog->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    QTest::keyClicks(pEdit, QStringLiteral("Beta"));
    for (QRadioButton* p : pDialog->findChildren<QRadioButton*>())
        if (p->text() == QLatin1String("Title"))
            QTest::mouseClick(p, Qt::LeftButton);
    QDialogButtonBox* pButtons = pDialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(pButtons, nullptr);
    QTest::mouseClick(pButtons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // What lies on screen now: the one row whose title holds the text.
    QList<QStringList> rows;
    // The rows are read afresh at each try, and the failure text prints the last ones read.
    EXPECT_TRUE(RunUntil(
        [&] {
            rows = RowsOnScreen(pQueue);
            return rows.size() == 1 && rows.first().join(u'|').contains(QLatin1String("Beta Song"));
        },
        5000))
        << rows.size() << " rows: " << (rows.isEmpty() ? std::string() : rows.first().join(" | ").toStdString());
    // OK has to close the dialog as well as start the search.
    EXPECT_EQ(OpenDialogTitled(QStringLiteral("Search - Playlist")), nullptr);
}

}  // namespace
