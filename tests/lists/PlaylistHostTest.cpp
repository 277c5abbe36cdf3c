/*
 * Drives the playlist window through its widgets and handlers, and checks the lists, files and
 * settings that result. The fixture builds the window on a frame that keeps settings in memory, so
 * destroying the window and building another on the same frame shows what lasts from one start to
 * the next. File dialogs and yes/no questions are answered from values that a test places in the
 * frame beforehand. Settings that the window reads at its start must be in place before Start is
 * called. Playlists for loading are written as real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>

#include "common/TestUtil.h"
#include "lists/ItemLine.h"
#include "lists/PlaylistFile.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSplitButton.h"
#include "shell/controls/ColorTabCtrl.h"

using namespace itemlist;
using listtest::Click;
using listtest::Column;
using listtest::DialogFrame;
using listtest::Key;
using listtest::Song;
using listtest::Type;
using listtest::Utf16File;

namespace {

// A frame whose settings file is a map, so every test starts from its own settings.
class HostFrame : public DialogFrame {
public:
    // Section and key are joined by a slash, as in "ListLoadFile/CRevListView2". A key that was
    // never written reads as an empty string, so a test cannot tell it from one that was emptied.
    QMap<QString, QString> ini;
    QString GetProfileString(const QString& section, const QString& key) const override
    {
        return ini.value(section + u'/' + key);
    }
    void WriteProfileString(const QString& section, const QString& key, const QString& value) override
    {
        ini[section + u'/' + key] = value;
    }
};

// The window writes settings to the frame while it is being destroyed, so it must go first.
// TearDown sees to that, and the order of the members would do the same.
struct HostFixture : ::testing::Test {
    HostFrame frame;
    std::unique_ptr<CPlaylistView> host;
    // Start copies this into the burner, so a test has to fill it before calling Start.
    QStringList recorders;
    // The window owns the burner, and this is just a view of it. It points to nothing valid
    // between host.reset() and the next Start.
    listtest::FakeBurner* pBurner = nullptr;
    QString folder;
    void SetUp() override
    {
        folder = kttest::MakeTempFolder(QStringLiteral("host"));
        // The customer names are kept in this file outside the test folder. Names left by an
        // earlier test would otherwise appear in the next one.
        QFile::remove(GetDocumentsAppPath(QStringLiteral("History/PlayCustom.txt")));
    }
    void TearDown() override { host.reset(); }
    void Start()
    {
        host = std::make_unique<CPlaylistView>(&frame);
        auto burner = std::make_unique<listtest::FakeBurner>();
        burner->recorders = recorders;
        // The plain pointer has to be taken before the move, which leaves the local owner empty.
        pBurner = burner.get();
        host->SetDiscBurner(std::move(burner));
        host->resize(900, 500);
        // This comes last, so the burner and the size are already set when the window fills
        // itself.
        host->OnInitialUpdate();
    }
    void Restart()
    {
        // Start alone would build the new window before the old one is destroyed. Resetting first
        // lets the old window write its settings before the new one is made.
        host.reset();
        Start();
    }
    QString Path(const char* name) const { return folder + u'/' + QString::fromUtf8(name); }
    // A text playlist of n songs in the test folder.
    QString MakeTextList(const char* name, int n)
    {
        QString text;
        // The placeholder stands three times in the pattern and is replaced in each place: i = 2
        // gives "s2.mp3|2|Song 2|Band". The lines have neither a header nor a folder, which is the
        // short text form.
        for (int i = 1; i <= n; ++i)
            text += QStringLiteral("s%1.mp3|%1|Song %1|Band\r\n").arg(i);
        const QString path = Path(name);
        kttest::WriteAll(path, Utf16File(text));
        return path;
    }
    CRevListView* List(int n) { return host->GetList(n); }
    // Delivers the events already waiting in the queue. Tests call it after Enter or Delete in a
    // field, before they look at the result.
    void Pump() { QCoreApplication::sendPostedEvents(); }
};

}  // namespace

TEST_F(HostFixture, TabsListsAndTheQueueFirst)
{
    const QString saved = MakeTextList("party.txt", 3);
    // The number in the key is the zero-based list id, so this file belongs to the tab whose
    // default title would be "3".
    frame.ini[QStringLiteral("ListLoadFile/CRevListView2")] = saved;
    frame.ini[QStringLiteral("ListLoadFile/CRevListView4")] = Path("gone.txt");
    Start();
    ASSERT_EQ(host->Tabs()->count(), 12);
    EXPECT_EQ(host->TabTitle(0), QStringLiteral("1"));
    EXPECT_EQ(host->TabTitle(2), QStringLiteral("party.txt"));
    // The file set for this tab does not exist. The tab falls back to its number, one more than
    // its index, and the setting is emptied.
    EXPECT_EQ(host->TabTitle(4), QStringLiteral("5"));
    EXPECT_EQ(host->TabTitle(10), QStringLiteral("Queue"));
    EXPECT_EQ(host->TabTitle(11), QStringLiteral("Write"));
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/CRevListView4")), QString());
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(List(n)->GetListId(), n);
    // Ids outside 0 to 11 give a null pointer, so a caller with an unchecked number has to test
    // the result.
    EXPECT_EQ(host->GetList(12), nullptr);
    EXPECT_EQ(host->GetList(-1), nullptr);
    EXPECT_EQ(host->CurrentList(), List(10));
    EXPECT_EQ(host->CurrentTab(), 10);
    EXPECT_EQ(host->SearchCaption(), QStringLiteral("Title+Artist"));
}

TEST_F(HostFixture, SavedListsReloadWithTheirPlayRows)
{
    const QString a = MakeTextList("a.txt", 4);
    const QString b = MakeTextList("b.txt", 2);
    frame.ini[QStringLiteral("ListLoadFile/CRevListView0")] = a;
    frame.ini[QStringLiteral("ListLoadPlay/CRevListView0")] = QStringLiteral("2");
    frame.ini[QStringLiteral("ListLoadFile/CRevListView1")] = b;
    frame.ini[QStringLiteral("ListLoadPlay/CRevListView1")] = QStringLiteral("2");  // beyond its rows: ignored
    frame.ini[QStringLiteral("ListLoadFile/CRevListView3")] = Path("deleted.txt");
    frame.ini[QStringLiteral("ListLoadPlay/CRevListView3")] = QStringLiteral("1");
    Start();
    // The file vanished after the window was made.
    const QString c = MakeTextList("c.txt", 1);
    frame.ini[QStringLiteral("ListLoadFile/CRevListView5")] = c;
    // The file of list 3 was already missing before Start, while that of list 5 disappears just
    // before loading. The two cases cover a file lost before and after the window is built.
    QFile::remove(c);
    host->LoadSavedLists();
    EXPECT_EQ(List(0)->List().GetItemCount(), 4);
    EXPECT_EQ(List(0)->GetPlayCursor(), 2);
    EXPECT_EQ(List(1)->List().GetItemCount(), 2);
    // Rows count from 0, so b.txt has rows 0 and 1 and the stored 2 fits neither. The list loads
    // all the same and has no play row.
    EXPECT_EQ(List(1)->GetPlayCursor(), -1);
    EXPECT_EQ(List(3)->List().GetItemCount(), 0);
    EXPECT_EQ(host->TabTitle(3), QStringLiteral("4"));
    // A file that cannot be found takes its play row with it: the name is emptied and the row
    // becomes -1, so the next start does not look for it again.
    for (const char* key : {"CRevListView3", "CRevListView5"}) {
        EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/") + key), QString()) << key;
        EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/") + key), QStringLiteral("-1")) << key;
    }
    EXPECT_EQ(host->CurrentTab(), 10);
    ASSERT_FALSE(frame.folders.empty());
    EXPECT_EQ(frame.folders[0], std::make_pair(0, a));

    // SaveListSettings writes every playlist's file and cursor row.
    List(1)->List().SetPlayCursor(1);
    List(0)->List().SetPlayCursor(-1);
    host->SaveListSettings();
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/CRevListView0")), a);
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/CRevListView0")), QStringLiteral("-1"));
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/CRevListView1")), b);
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/CRevListView1")), QStringLiteral("1"));
    // A playlist without a file is written too, as an empty name and row -1.
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/CRevListView9")), QString());
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/CRevListView9")), QStringLiteral("-1"));
}

TEST_F(HostFixture, ButtonsFollowTheTabAndTheList)
{
    Start();
    // A child widget of a window that is not shown reports itself as not visible, so the
    // visibility checks below need this.
    host->show();
    const auto enabled = [&](int nId) { return host->Button(nId)->isEnabled(); };
    // The Queue: no file commands.
    List(10)->List().AppendItem(Song("1", "q"));
    // The Queue holds a song at this point, so the buttons are off because of the tab and not
    // because the list is empty.
    host->UpdateControls();
    for (int id : {CPlaylistView::IDC_NEW, CPlaylistView::IDC_OPEN, CPlaylistView::IDC_LOAD, CPlaylistView::IDC_SAVE,
                   CPlaylistView::IDC_SAVE_AS, CPlaylistView::IDC_APPEND})
        EXPECT_FALSE(enabled(id)) << id;
    // An empty playlist: Open and Load only.
    Click(host->Tabs(), host->Tabs()->tabRect(0).center());
    // Confirms that the click on the tab really switched the list, since the checks that follow
    // depend on it.
    ASSERT_EQ(host->CurrentTab(), 0);
    EXPECT_EQ(host->CurrentList(), List(0));
    EXPECT_TRUE(enabled(CPlaylistView::IDC_OPEN));
    EXPECT_TRUE(enabled(CPlaylistView::IDC_LOAD));
    EXPECT_FALSE(enabled(CPlaylistView::IDC_NEW));
    EXPECT_FALSE(enabled(CPlaylistView::IDC_SAVE));
    EXPECT_FALSE(enabled(CPlaylistView::IDC_ALL));
    // The Write tab shows its own group; New there does nothing.
    List(11)->List().AppendItem(Song("1", "w"));
    host->SelectList(11);
    EXPECT_FALSE(host->Button(CPlaylistView::IDC_NEW)->isVisible());
    EXPECT_TRUE(host->WriteGroup()->isVisible());
    // The button is hidden on this tab, so the handler is called directly. The song in the list
    // shows that nothing was emptied.
    host->OnNew();
    EXPECT_EQ(List(11)->List().GetItemCount(), 1);
    host->SelectList(0);
    EXPECT_TRUE(host->Button(CPlaylistView::IDC_NEW)->isVisible());
    EXPECT_FALSE(host->RequestBox(CPlaylistView::IDC_REQUEST_REJECT)->isVisible());
}

// The steps build on one another: the list loaded first is saved, saved under other names and
// finally emptied. A step that is moved or taken out changes the row counts and file names that
// later ones expect.
TEST_F(HostFixture, LoadNewSaveAndSaveAs)
{
    Start();
    host->show();
    host->SelectList(1);
    const QString txt = MakeTextList("three.txt", 3);
    frame.openAnswers.push_back({txt});
    Click(host->Button(CPlaylistView::IDC_LOAD));
    EXPECT_EQ(List(1)->List().GetItemCount(), 3);
    EXPECT_EQ(host->TabTitle(1), QStringLiteral("three.txt"));
    // Loading stores the file name at once and sets the play row to -1, because a row number from
    // the former list would mean another song.
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/CRevListView1")), QStringLiteral("-1"));
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadFile/CRevListView1")), txt);
    EXPECT_TRUE(host->Button(CPlaylistView::IDC_SAVE)->isEnabled());
    EXPECT_EQ(frame.folders.back().second, QStringLiteral("ZEMO Karaoke/Playlist/") + txt);

    // Save asks first; No writes nothing.
    const QByteArray before = kttest::ReadAll(txt);
    // The answer is for the question that Save asks before writing. It must be in place before the
    // click, as the dialog is answered within it.
    frame.yesNo = {false};
    Click(host->Button(CPlaylistView::IDC_SAVE));
    EXPECT_EQ(kttest::ReadAll(txt), before);
    // Yes: a text list is saved as a Unicode playlist that keeps file and folder.
    frame.yesNo = {true};
    SetText(List(1)->List().MutableItemAt(0)->szTitle, QStringLiteral("Changed"));
    Click(host->Button(CPlaylistView::IDC_SAVE));
    // The file had no header line when it was loaded. Finding the type "playlist" shows that Save
    // has changed its form as well as the title.
    EXPECT_EQ(GetListFileHeaderType(txt).toLower(), QStringLiteral("playlist"));
    // A second list reads the file back, so the checks rest on what was written and not on the
    // rows in memory.
    CSongList check(0);
    ASSERT_TRUE(check.LoadListFile(txt));
    EXPECT_EQ(Text(check.ItemAt(0)->szTitle), QStringLiteral("Changed"));
    EXPECT_EQ(Text(check.ItemAt(0)->szFileName), QStringLiteral("s1.mp3"));

    // Save as ".MPL" with filter 3, then Save writes the archive form.
    const QString mpl = Path("copy.MPL");
    // The second value is the filter chosen in the dialog: 1 is the Unicode playlist, 2 the 8-bit
    // catalogue and 3 the archive form. The plain Save further down gets no filter and must still
    // write an archive, with the extension in capitals.
    frame.saveAnswers.push_back({mpl, 3});
    Click(host->Button(CPlaylistView::IDC_SAVE_AS));
    ASSERT_TRUE(QFile::exists(mpl));
    std::vector<MplSong> songs;
    bool bOld = true;
    ASSERT_EQ(ReadMplArchive(kttest::ReadAll(mpl), songs, bOld), MplReadResult::Ok);
    EXPECT_EQ(songs.size(), 3u);
    EXPECT_EQ(List(1)->GetListFileName(), mpl);
    EXPECT_EQ(host->TabTitle(1), QStringLiteral("three.txt"));  // renamed only by the next settings save
    // With a row taken out, two songs in the file prove that Save wrote it again. Three would mean
    // that the earlier copy was still there.
    List(1)->List().RemoveItem(2);
    frame.yesNo = {true};
    Click(host->Button(CPlaylistView::IDC_SAVE));
    ASSERT_EQ(ReadMplArchive(kttest::ReadAll(mpl), songs, bOld), MplReadResult::Ok);
    EXPECT_EQ(songs.size(), 2u);

    // Save as the 8-bit "JUKE" catalogue, chosen explicitly.
    const QString juke = Path("juke.txt");
    frame.saveAnswers.push_back({juke, 2});
    host->OnSaveAs();
    // Saving in the 8-bit form clears the text-list mark, although the file ends in .txt and the
    // list was once loaded from a text file.
    EXPECT_FALSE(List(1)->List().IsTextList());
    EXPECT_EQ(CStdioFileEx::GetFileEncoding(juke), 0);

    // New empties the playlist, renames the tab to its number and forgets its play row.
    frame.ini[QStringLiteral("ListLoadPlay/CRevListView1")] = QStringLiteral("1");
    // The play row was set to 1 just before, so the -1 found afterwards must have been written by
    // New.
    Click(host->Button(CPlaylistView::IDC_NEW));
    EXPECT_EQ(List(1)->List().GetItemCount(), 0);
    EXPECT_TRUE(List(1)->GetListFileName().isEmpty());
    EXPECT_EQ(host->TabTitle(1), QStringLiteral("2"));
    EXPECT_EQ(frame.ini.value(QStringLiteral("ListLoadPlay/CRevListView1")), QStringLiteral("-1"));
}

TEST_F(HostFixture, AppendOnlyToUnicodePlaylists)
{
    Start();
    host->SelectList(0);
    List(0)->List().AppendItem(Song("000001", "New One"));
    // Target without a byte-order mark: refused, unchanged.
    const QString plain = Path("plain.txt");
    // The header line and the record are there, and what is missing is the byte-order mark. The
    // refusal must come from the encoding.
    kttest::WriteAll(plain, ";header : playlist, format(|) : index,title\r\n000001|a|b|c|d\r\n");
    frame.saveAnswers.push_back({plain, 1});
    host->OnAppend();
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Playlist : Invalid ZEMO Unicode *.txt file")));
    EXPECT_EQ(kttest::ReadAll(plain), QByteArray(";header : playlist, format(|) : index,title\r\n000001|a|b|c|d\r\n"));
    // Another filter: not supported.
    frame.saveAnswers.push_back({plain, 3});
    host->OnAppend();
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Format is not supported.")));
    // A Unicode playlist: the songs go on after its highest index.
    const QString target = Path("target.txt");
    CSongList seed(0);
    // The target's highest number is 7. The appended song is 000001 in its own list and becomes
    // 000008 in the file, so the two numberings cannot collide.
    seed.AppendItem(Song("000007", "Old"));
    ASSERT_TRUE(seed.SaveListFile(target));
    frame.saveAnswers.push_back({target, 1});
    host->OnAppend();
    CSongList check(0);
    ASSERT_TRUE(check.LoadListFile(target));
    EXPECT_EQ(Column(check, FIELD_TITLE), (QStringList{"Old", "New One"}));
    EXPECT_EQ(Column(check, FIELD_INDEX), (QStringList{"000007", "000008"}));
}

// An index list names one playlist a line. Loading it asks for an output file, joins the playlists
// there, writes a log beside the index list and opens the joined file in the tab.
TEST_F(HostFixture, IndexPlaylistMerge)
{
    Start();
    host->SelectList(0);
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    kttest::WriteAll(Path("one.txt"),
                     Utf16File(header + QStringLiteral("\r\n7|A|B|a.mp3|/s|||\r\n8|C|D|c.mp3|/s|||\r\n")));
    // This playlist has no header line and ends in a record with number 0, to show that neither
    // disturbs the joining.
    kttest::WriteAll(Path("two.txt"), Utf16File(QStringLiteral("3|E|F|e.mp3|/s|||\r\n0|Zero|Z\r\n")));
    const QString lst = Path("index.lst");
    // The lines try out a comment, a blank line, a relative name, a missing file with spaces
    // around its name, and a full path.
    kttest::WriteAll(lst, Utf16File(QStringLiteral("; comment\r\n\r\none.txt\r\n  missing.txt \r\n") + Path("two.txt") +
                                    "\r\n"));
    const QString out = Path("merged.txt");
    frame.openAnswers.push_back({lst});
    // Two dialogs appear in one OnLoad, first the one for the index list and then the one for the
    // output, so both answers are prepared.
    frame.saveAnswers.push_back({out, 1});
    host->OnLoad();
    const QByteArray merged = kttest::ReadAll(out);
    // Numbers run on across the files: 7, 8 and 3 become 000001, 000002 and 000003. The record
    // with number 0 is copied as it stands and left out of the count, which is why the log reports
    // 3 lines and not 4.
    EXPECT_EQ(merged, Utf16File(header + QStringLiteral("\r\n000001|A|B|a.mp3|/s|||\r\n000002|C|D|c.mp3|/s|||\r\n"
                                                        "000003|E|F|e.mp3|/s|||\r\n0|Zero|Z\r\n")));
    EXPECT_EQ(List(0)->GetListFileName(), out);
    const QStringList titles = Column(List(0)->List(), FIELD_TITLE);
    for (const char* t : {"A", "C", "E"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(t))) << t;
    const int nLoaded = List(0)->List().GetItemCount();
    EXPECT_EQ(host->TabTitle(0), QStringLiteral("merged.txt"));
    CStdioFileEx log;
    ASSERT_TRUE(log.Open(Path("index.log"), CStdioFileEx::modeRead));
    QStringList lines;
    QString line;
    while (log.ReadString(line))
        lines << line;
    // The size is checked with ASSERT so that the test stops here instead of reading beyond a log
    // that is too short.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Check Index Playlist : ") + lst);
    EXPECT_EQ(lines[1], QStringLiteral("Ok, one.txt"));
    EXPECT_EQ(lines[2], QStringLiteral("Error, missing.txt"));
    // Of the three names in the index list one was missing. Joining goes on with the two that were
    // found, so an error line in the log does not end the work.
    EXPECT_EQ(lines[4], QStringLiteral("Loading, Playlist : 2 file(s)"));
    EXPECT_EQ(lines.last(), QStringLiteral("Create file %1, Total 3 Line(s)").arg(out));

    // Cancelling the output dialog loads nothing.
    frame.openAnswers.push_back({lst});
    // There is an answer for the first dialog but none for the second, as the earlier merge used
    // it up. The output dialog therefore counts as cancelled.
    host->OnLoad();
    EXPECT_EQ(List(0)->List().GetItemCount(), nLoaded);
    EXPECT_EQ(List(0)->GetListFileName(), out);
}

TEST_F(HostFixture, SearchFieldMenuAndKeys)
{
    Start();
    host->show();
    host->SelectList(0);
    for (const char* t : {"Alpha", "Beta", "Alphabet"})
        List(0)->List().AppendItem(Song(QStringLiteral("%1").arg(List(0)->List().GetItemCount() + 1), t));
    // Menu choices set the field and the caption.
    const struct {
        // The field numbers are plain choices and not bits. Title+Artist is 3, but Index is 5
        // without meaning Title with Filename.
        int nId;
        int nField;
        const char* caption;
    } menu[] = {{CPlaylistView::ID_SEARCH_TITLE, 1, "Title"},
                {CPlaylistView::ID_SEARCH_ARTIST, 2, "Artist"},
                {CPlaylistView::ID_SEARCH_FILENAME, 4, "Filename"},
                {CPlaylistView::ID_SEARCH_INDEX, 5, "Index"},
                {CPlaylistView::ID_SEARCH_ALBUM, 6, "Album"},
                {CPlaylistView::ID_SEARCH_TITLE_ARTIST, 3, "Title+Artist"}};
    // Title+Artist is the last entry of the table, so the typing further down searches with that
    // field.
    for (const auto& m : menu) {
        for (QAction* a : host->SearchMenu()->actions())
            if (a->data().toInt() == m.nId)
                a->trigger();
        EXPECT_EQ(host->GetSearchField(), m.nField);
        EXPECT_EQ(host->SearchCaption(), QString::fromLatin1(m.caption));
    }
    // Live search while typing.
    QLineEdit* pEdit = host->SearchField()->lineEdit();
    pEdit->setFocus();
    Type(pEdit, QStringLiteral("alp"));
    // "alp" finds Alpha and Alphabet, so capital and small letters are not told apart.
    EXPECT_EQ(List(0)->List().GetShownCount(), 2);
    EXPECT_TRUE(host->Button(CPlaylistView::IDC_ALL)->isEnabled());
    // Nothing left shown: typing does not filter again, Enter does.
    Type(pEdit, QStringLiteral("x"));
    EXPECT_EQ(List(0)->List().GetShownCount(), 0);
    // The text is "alp" again after this, yet the list stays empty until Enter is pressed.
    Key(pEdit, Qt::Key_Backspace);
    EXPECT_EQ(List(0)->List().GetShownCount(), 0);
    Key(pEdit, Qt::Key_Return);
    Pump();
    EXPECT_EQ(List(0)->List().GetShownCount(), 2);
    // Delete ends the search and empties the field.
    Key(pEdit, Qt::Key_Delete);
    Pump();
    EXPECT_FALSE(List(0)->List().IsSearchOn());
    EXPECT_TRUE(host->SearchField()->currentText().isEmpty());
    // The search dialog's message, and All.
    host->OnViewSearch(1, QString());
    EXPECT_TRUE(frame.HasMessage(QStringLiteral("Empty Search Text !!!")));
    // The text travels with the message as a payload handed over by move, so the local variable
    // must not be used afterwards. The first number of the message, 2, becomes the search field.
    auto text = platform::MakePayload<QString>(QStringLiteral("beta"));
    host->SendMessage(WM_VIEW_SEARCH, 2, 0, std::move(text));
    EXPECT_EQ(host->GetSearchField(), 2);
    EXPECT_EQ(host->SearchCaption(), QStringLiteral("Artist"));
    host->OnViewSearch(1, QStringLiteral("beta"));
    EXPECT_EQ(Column(List(0)->List(), FIELD_TITLE), QStringList{"Beta"});  // words start with the text
    Click(host->Button(CPlaylistView::IDC_ALL));
    EXPECT_FALSE(List(0)->List().IsSearchOn());
}

TEST_F(HostFixture, CustomerNamesAddDeleteAndSort)
{
    Start();
    host->show();
    Click(host->CustomerCheck(), host->CustomerCheck()->BoxRect().center());
    ASSERT_TRUE(host->IsCustomerOn());
    QLineEdit* pEdit = host->CustomerField()->lineEdit();
    // Four additions give three names: the second "anna" is equal to the first and is dropped,
    // while "Anna" is kept as a different name. Capitals sort before small letters, so "Zoe"
    // stands before "anna".
    for (const char* name : {"anna", "Zoe", "Anna", "anna"}) {
        pEdit->setText(QString::fromUtf8(name));
        Click(host->Button(CPlaylistView::IDC_CUSTOM_ADD));
    }
    QStringList names;
    host->GetCustomerEntries(names);
    EXPECT_EQ(names, (QStringList{"Anna", "Zoe", "anna"}));
    // Enter in the field adds too.
    pEdit->setText(QStringLiteral("Bo"));
    pEdit->setFocus();
    Key(pEdit, Qt::Key_Return);
    Pump();
    host->GetCustomerEntries(names);
    EXPECT_EQ(names, (QStringList{"Anna", "Bo", "Zoe", "anna"}));
    // Delete key removes the entry equal to the text.
    pEdit->setText(QStringLiteral("Zoe"));
    // In this field Delete removes the entry that equals the whole text and then empties the
    // field, so it does not work as an editing key here.
    Key(pEdit, Qt::Key_Delete);
    Pump();
    host->GetCustomerEntries(names);
    EXPECT_EQ(names, (QStringList{"Anna", "Bo", "anna"}));
    EXPECT_TRUE(pEdit->text().isEmpty());
    // Del removes the selected one.
    host->CustomerField()->setCurrentIndex(0);
    Click(host->Button(CPlaylistView::IDC_CUSTOM_DEL));
    host->GetCustomerEntries(names);
    EXPECT_EQ(names, (QStringList{"Bo", "anna"}));
    // The names outlive the host, sorted, in the names file.
    Restart();
    host->GetCustomerEntries(names);
    EXPECT_EQ(names, (QStringList{"Bo", "anna"}));
    // The switch for using names is stored as well and comes back with the names.
    EXPECT_TRUE(host->IsCustomerOn());
}

TEST_F(HostFixture, CustomerNameInAndOutOfRotation)
{
    Start();
    host->SetCustomerEntries({QStringLiteral("Anna"), QStringLiteral("Bo")});
    EXPECT_EQ(host->GetCustomerName(), QString());  // names off
    // The state is set in code and not by a click, so the handler is called by hand after it.
    host->CustomerCheck()->SetState(1);
    host->OnCheckCustom();
    host->CustomerField()->setCurrentIndex(1);
    EXPECT_EQ(host->GetCustomerName(), QStringLiteral("Bo"));
    // The second call shows that reading the name outside rotation does not use up the selection.
    EXPECT_EQ(host->GetCustomerName(), QStringLiteral("Bo"));
    frame.bRotation = true;
    // In rotation the first call returns the name and drops the choice, so the second comes back
    // empty. Callers must ask once for each entry and keep the answer.
    EXPECT_EQ(host->GetCustomerName(), QStringLiteral("Bo"));
    EXPECT_EQ(host->GetCustomerName(), QString());  // each rotation entry needs its own choice

    // A selection made outside rotation is kept across starts, unless names were switched off.
    frame.bRotation = false;
    host->CustomerField()->setCurrentIndex(1);
    // A combo box sends this signal when a user chooses an entry, not when the index is set in
    // code. It is sent by hand here so that the window remembers the choice.
    host->CustomerField()->activated(1);
    EXPECT_EQ(host->GetCustomCurSel(), 1);
    Restart();
    EXPECT_EQ(host->CustomerField()->currentIndex(), 1);
    host->CustomerCheck()->SetState(0);
    host->OnCheckCustom();
    Restart();
    host->CustomerCheck()->SetState(1);
    host->OnCheckCustom();
    // Switching the names off also forgets the stored choice. After the restart nothing is
    // selected, even once the names are on again.
    EXPECT_EQ(host->CustomerField()->currentIndex(), -1);
}

TEST_F(HostFixture, RequestModeAndCount)
{
    // A stored count that is not offered moves up to the next entry, as 12 does to 15. With 60
    // nothing is selected, and without a setting the entry is 10. The leading space belongs to the
    // entries' text.
    const struct {
        const char* stored;
        const char* selected;
    } counts[] = {{"12", " 15"}, {"5", " 5"}, {"50", " 50"}, {"60", ""}, {"", " 10"}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.stored);
        // The old window has to be gone before the setting is made, or its late write would
        // replace the value under test.
        host.reset();  // its destruction writes the count it had
        frame.ini[QStringLiteral("CPlaylistView/nRequestCount")] = QString::fromLatin1(c.stored);
        Start();
        EXPECT_EQ(host->RequestCountField()->currentText(), QString::fromLatin1(c.selected));
    }
    // Commands sent while the windows were started are dropped, so the count of two below covers
    // just the two mode changes.
    frame.clientCommands.clear();
    // Mode 3 goes with the cancel box and mode 1 with the reject box, and choosing one clears the
    // other. The count can be edited in mode 3 and is locked in mode 1.
    host->SetRequestMode(3);
    EXPECT_EQ(host->RequestBox(CPlaylistView::IDC_REQUEST_CANCEL)->m_nState, 1);
    EXPECT_TRUE(host->RequestCountField()->isEnabled());
    host->SetRequestMode(1);
    EXPECT_EQ(host->RequestBox(CPlaylistView::IDC_REQUEST_CANCEL)->m_nState, 0);
    EXPECT_EQ(host->RequestBox(CPlaylistView::IDC_REQUEST_REJECT)->m_nState, 1);
    EXPECT_FALSE(host->RequestCountField()->isEnabled());
    ASSERT_EQ(frame.clientCommands.size(), 2u);
    EXPECT_EQ(frame.clientCommands[0], std::make_pair(QStringLiteral("request"), -1));
    Restart();
    EXPECT_EQ(host->GetRequestMode(), 1);
}

TEST_F(HostFixture, OpenAddsMediaFilesWithTheirTags)
{
    const QString mp3 = Path("tagged.mp3");
    // A two-second tone with title and artist tags is made with ffmpeg. The result is also
    // non-zero when the program cannot be started, and the test is then skipped, not failed.
    const int rc = QProcess::execute(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-y"),
                                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                      QStringLiteral("sine=d=2"), QStringLiteral("-metadata"),
                                      QStringLiteral("title=Sunny"), QStringLiteral("-metadata"),
                                      QStringLiteral("artist=The Band"), QStringLiteral("-id3v2_version"),
                                      QStringLiteral("3"), mp3});
    if (rc != 0)
        GTEST_SKIP() << "ffmpeg could not make the fixture";
    const QString plain = Path("plain.wav");
    // The file has a media extension but no audio in it. It must still be added, with its number
    // and file name, since unreadable tags are no reason to leave a song out.
    kttest::WriteAll(plain, "not really audio");
    Start();
    host->show();
    host->SelectList(0);
    // The number 41 sets the starting point: the two files chosen in one dialog get 000042 and
    // 000043, in the order of the selection.
    List(0)->List().AppendItem(Song("000041", "Already"));
    frame.openAnswers.push_back({mp3, plain});
    Click(host->Button(CPlaylistView::IDC_OPEN));
    ASSERT_EQ(List(0)->List().GetItemCount(), 3);
    const _ITEMINFO& a = *List(0)->List().ItemAt(1);
    EXPECT_EQ(Text(a.szTitle), QStringLiteral("Sunny"));
    EXPECT_EQ(Text(a.szArtist), QStringLiteral("The Band"));
    EXPECT_EQ(Text(a.szIndex), QStringLiteral("000042"));
    EXPECT_EQ(Text(a.szFileName), QStringLiteral("tagged.mp3"));
    // The folder of an opened file is stored with a slash at the end.
    EXPECT_EQ(Text(a.szFolder), folder + u'/');
    // A second of tolerance is allowed, since encoding may lengthen the tone a little.
    EXPECT_NEAR(a.nDuration, 2, 1);
    EXPECT_TRUE(a.dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(Text(List(0)->List().ItemAt(2)->szIndex), QStringLiteral("000043"));
    EXPECT_EQ(Text(List(0)->List().ItemAt(2)->szFileName), QStringLiteral("plain.wav"));
    // The next Open starts where this one ended; a cancelled dialog adds nothing.
    Click(host->Button(CPlaylistView::IDC_OPEN));
    EXPECT_EQ(List(0)->List().GetItemCount(), 3);
    host.reset();
    // Two files were chosen and the last of them is remembered, not the first. The cancelled
    // dialog after that has not changed it.
    EXPECT_EQ(frame.ini.value(QStringLiteral("CPlaylistView/strOpenFile")), plain);
}
