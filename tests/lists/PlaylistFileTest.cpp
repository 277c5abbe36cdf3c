/*
 * Checks how CSongList saves and loads playlists in the binary .mpl form and the .txt forms,
 * comparing file bytes, loaded rows and raised messages. The tests share a fixture whose frame
 * records the messages that a list raises and whose temporary folder holds the test files. Archive
 * bytes are also assembled by hand, so the reader is tested against data that the writer did not
 * produce. Later tests cover text files read ahead, stored folders corrected on loading, and the
 * cache of library records. That cache is found through GetTempWorkPath and not in the fixture's
 * folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "lists/ItemLine.h"
#include "lists/PlaylistFile.h"
#include "lists/SongList.h"
#include "PlaylistTestUtil.h"
#include "shell/JukeCache.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

using namespace itemlist;
using listtest::Column;
using listtest::DialogFrame;
using listtest::Song;
using listtest::Utf16File;

namespace {

// Archive strings written by hand: 8-bit with a one-byte, 0xFF+16-bit or Unicode prefix.
QByteArray Str8(const QByteArray& text)
{
    QByteArray out;
    if (text.size() < 0xFF) {
        // One byte holds a length up to 254, because 0xFF announces the long form. A text of 255
        // bytes therefore already takes the long form.
        out += static_cast<char>(text.size());
    } else {
        // The long length follows with its low byte first: 300 is 0x012C, which gives FF 2C 01.
        // Two bytes hold at most 65535, so a longer text would get a wrong prefix.
        out += '\xFF';
        out += static_cast<char>(text.size() & 0xFF);
        out += static_cast<char>(text.size() >> 8);
    }
    return out + text;
}
QByteArray StrW(const QString& text)
{
    // The count that follows the mark is in UTF-16 units, while the data takes two bytes a unit:
    // two Hangul syllables give count 2 and four bytes. There is no long form here, so the text
    // must stay under 255 units.
    QByteArray out("\xFF\xFE\xFF", 3);
    out += static_cast<char>(text.size());
    return out + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}
QByteArray Int32(qint32 n)
{
    // The bytes come in the machine's own order, which fits the expected archive, low byte first,
    // on a little-endian machine.
    return QByteArray(reinterpret_cast<const char*>(&n), 4);
}

// The list is declared after the frame and so is destroyed before it. Keep that order, since the
// list is given a pointer to the frame.
struct PlaylistFixture : ::testing::Test {
    DialogFrame frame;
    CSongList list{0};
    QString folder;
    void SetUp() override
    {
        list.SetServices(&frame);
        folder = kttest::MakeTempFolder(QStringLiteral("playlists"));
    }
    QString Path(const char* name) const { return folder + u'/' + QString::fromUtf8(name); }
    // The numbers 7 and 12 leave a gap, so a loader that renumbered the rows would be noticed. The
    // first song names two files joined by ";", and its accented letters test the text encoding.
    void Fill()
    {
        _ITEMINFO a = Song("000007", "Café Song", "Ünal");
        SetText(a.szFolder, folder);
        SetText(a.szFileName, QStringLiteral("a.mp3;a.cdg"));
        list.AppendItem(a);
        _ITEMINFO b = Song("000012", "Second", "Band");
        SetText(b.szFolder, folder);
        SetText(b.szFileName, QStringLiteral("b.mp3"));
        list.AppendItem(b);
    }
};

}  // namespace

TEST_F(PlaylistFixture, MplRoundTripKeepsTheFiveFields)
{
    Fill();
    const QString path = Path("party.mpl");
    ASSERT_EQ(list.SavePlaylistFile(path), 1);
    // The start compared below is 16 bytes long: the length byte 0x0b for 11 characters, those 11
    // characters, and the count 2 in four bytes. The size is passed explicitly because the literal
    // contains zero bytes.
    const QByteArray bytes = kttest::ReadAll(path);
    // Magic as an 8-bit archive string, then the count.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x0bzemomplrev2\x02\x00\x00\x00", 16)));
    // The literal is in two pieces because the "a" of the name would otherwise be read as another
    // digit of the hex escape. Its six bytes are the length 5 and the five characters.
    EXPECT_TRUE(
        bytes.contains(QByteArray("\x05"
                                  "a.mp3",
                                  6)));  // cut at ";"
    EXPECT_FALSE(bytes.contains("a.cdg"));

    // The loading list has id 3 and the saving list id 0. The last check thus shows that the id
    // bits of a row come from the list that loads it.
    CSongList loaded(3);
    loaded.SetServices(&frame);
    ASSERT_TRUE(loaded.LoadPlaylistFile(path));
    EXPECT_EQ(Column(loaded, FIELD_INDEX), (QStringList{"000007", "000012"}));
    EXPECT_EQ(Column(loaded, FIELD_TITLE), (QStringList{QString::fromUtf8("Café Song"), "Second"}));
    EXPECT_EQ(Column(loaded, FIELD_ARTIST), (QStringList{QString::fromUtf8("Ünal"), "Band"}));
    EXPECT_EQ(Text(loaded.ItemAt(0)->szFileName), QStringLiteral("a.mp3"));
    EXPECT_EQ(Text(loaded.ItemAt(1)->szFolder), folder);
    EXPECT_EQ(loaded.GetListFileName(), path);
    EXPECT_FALSE(loaded.IsTextList());
    EXPECT_EQ((loaded.ItemAt(0)->dwFlags & ITEM_LIST_ID), ListIdBits(3));
}

TEST_F(PlaylistFixture, MplHandWrittenFormsLoad)
{
    // Current form with a Unicode string and a 300-byte title (0xFF + 16-bit length).
    const QByteArray longTitle(300, 'x');
    // A song of the current form is five strings in fixed order: file name, folder, index, title
    // and artist. Each string carries its own prefix, so 8-bit and Unicode strings may be mixed
    // within one song.
    QByteArray current = Str8("zemomplrev2") + Int32(2);
    current += Str8("one.mp3") + Str8("/songs") + Str8("000004") + Str8(longTitle) + StrW(QString::fromUtf8("노래"));
    current += Str8("two.mp3") + Str8("/songs") + Str8("000009") + Str8("T2") + Str8("A2");
    ASSERT_TRUE(kttest::WriteAll(Path("hand.mpl"), current));
    ASSERT_TRUE(list.LoadPlaylistFile(Path("hand.mpl")));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(Text(list.ItemAt(0)->szTitle).size(), 259);  // cut to the field's width
    EXPECT_EQ(Text(list.ItemAt(0)->szArtist), QString::fromUtf8("노래"));

    // The older form: two strings a song, numbers go on after the largest index, tags from the file
    // (none here, so title and artist stay empty).
    QByteArray old = Str8("zemomplfile") + Int32(3);
    for (const char* name : {"x.mp3", "y.mp3", "z.mp3"})
        old += Str8(name) + Str8(folder.toUtf8());
    ASSERT_TRUE(kttest::WriteAll(Path("old.mpl"), old));
    // The same list still holds 000004 and 000009 from the first load. Numbering nevertheless
    // starts at 000001, which shows that the old rows do not count towards the largest index.
    ASSERT_TRUE(list.LoadPlaylistFile(Path("old.mpl")));
    EXPECT_EQ(Column(list, FIELD_INDEX), (QStringList{"000001", "000002", "000003"}));
    EXPECT_EQ(Text(list.ItemAt(2)->szFileName), QStringLiteral("z.mp3"));
}

// A failed load must leave the two rows of Fill in place and raise exactly one error message,
// whatever stage of reading the fault is found in.
TEST_F(PlaylistFixture, BrokenFilesLoseNothing)
{
    Fill();
    const QStringList before = Column(list, FIELD_TITLE);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The count announces five songs, but the data ends after two of the first song's five
    // strings. The reader runs out in the middle of a record and must not keep what it has read so
    // far.
    QByteArray truncated = Str8("zemomplrev2") + Int32(5) + Str8("a") + Str8("b");
    QByteArray negative = Str8("zemomplrev2") + Int32(-1);
    // A wrong or absent magic gives kErrInvalidMpl, while a bad body after a good magic gives
    // kErrCannotLoadPlayList. An empty message in a case means that the wording is not compared,
    // just the number and kind of messages.
    const std::vector<Case> cases{
        {"magic.mpl", Str8("zemomplrev3") + Int32(0), QString::fromUtf16(kErrInvalidMpl)},
        {"empty.mpl", QByteArray(), QString::fromUtf16(kErrInvalidMpl)},
        {"cut.mpl", truncated, QString::fromUtf16(kErrCannotLoadPlayList)},
        {"negative.mpl", negative, QString::fromUtf16(kErrCannotLoadPlayList)},
        {"binary.txt", QByteArray("\x00\x01\x02\x03", 4), QString()},
        {"tab.txt", QByteArray("\t|x|y\r\n"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame collects messages across loads, so without this the count of one would fail
        // from the second case on.
        frame.messages.clear();
        ASSERT_TRUE(kttest::WriteAll(Path(c.name), c.bytes));
        EXPECT_FALSE(list.LoadPlaylistFile(Path(c.name)));
        EXPECT_EQ(Column(list, FIELD_TITLE), before);
        ASSERT_EQ(frame.messages.size(), 1u);
        EXPECT_EQ(frame.messages[0].second, CListFrameServices::MSG_ERROR);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(frame.messages[0].first, c.message);
        }
    }
    // A missing file and an unknown extension load nothing either.
    EXPECT_FALSE(list.LoadPlaylistFile(Path("missing.mpl")));
    // The content is a record line, so the refusal here has to come from the extension.
    ASSERT_TRUE(kttest::WriteAll(Path("list.xyz"), "000001|a|b|c|d\r\n"));
    EXPECT_FALSE(list.LoadPlaylistFile(Path("list.xyz")));
    EXPECT_EQ(Column(list, FIELD_TITLE), before);
}

TEST_F(PlaylistFixture, TextPlaylistRoundTripTakesTheListFolder)
{
    Fill();
    // This folder differs from that of the playlist file and is there to be lost. After loading,
    // both songs lie in the folder that holds songs.txt.
    SetText(list.MutableItemAt(1)->szFolder, QStringLiteral("D:\\Elsewhere"));
    const QString path = Path("songs.txt");
    ASSERT_EQ(list.SavePlaylistFile(path), 1);
    EXPECT_TRUE(list.IsTextList());
    const QByteArray bytes = kttest::ReadAll(path);
    // The whole file is compared, which fixes the field order as file name, index, title and
    // artist, and the line ending as CR LF. Of "a.mp3;a.cdg" just the first name is written.
    EXPECT_EQ(bytes, Utf16File(QString::fromUtf8("a.mp3|000007|Café Song|Ünal\r\nb.mp3|000012|Second|Band\r\n")));

    CSongList loaded(0);
    loaded.SetServices(&frame);
    ASSERT_TRUE(loaded.LoadPlaylistFile(path));
    // Files are looked for when a row is first shown.
    EXPECT_TRUE(loaded.ItemAt(0)->dwFlags & ITEM_FILE_UNCHECKED);
    EXPECT_FALSE(loaded.ItemAt(0)->dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(Column(loaded, FIELD_INDEX), (QStringList{"000007", "000012"}));
    EXPECT_EQ(Column(loaded, FIELD_TITLE), Column(list, FIELD_TITLE));
    EXPECT_EQ(Column(loaded, FIELD_ARTIST), Column(list, FIELD_ARTIST));
    const QString listFolder = QFileInfo(path).absolutePath();
    EXPECT_EQ(Text(loaded.ItemAt(0)->szFolder), listFolder);
    EXPECT_EQ(Text(loaded.ItemAt(1)->szFolder), listFolder);  // the folder is not stored
    EXPECT_EQ(Text(loaded.ItemAt(0)->szFileName), QStringLiteral("a.mp3"));
    EXPECT_TRUE(loaded.IsTextList());
    EXPECT_EQ(loaded.GetListFileName(), path);
}

TEST_F(PlaylistFixture, TextPlaylistFormsAndLanguages)
{
    // The last member is the expected answer of IsTextList: true for the files that begin with a
    // byte-order mark, false for the 8-bit one.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList titles;
        QStringList languages;
        QStringList albums;
        bool bUnicode;
    };
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    // A language line sets the language of the rows after it, and its code is translated: "#zho"
    // gives "chi" and "#fre" gives "fra". The record of the header form brings its language in its
    // own last field. The 8-bit file holds é as the single byte E9.
    const std::vector<Case> cases{
        {"zho.txt",
         Utf16File("#zho\r\nx.mp3|5|First|A\r\ny.mp3|6|Second|B\r\n"),
         {"First", "Second"},
         {"chi", "chi"},
         {"", ""},
         true},
        {"fre8.txt", QByteArray("#fre\r\nx.mp3|5|Caf\xe9|A\r\n"), {QString::fromUtf8("Café")}, {"fra"}, {""}, false},
        {"header.txt",
         Utf16File(
             header +
             "\r\n;\r\n12|Title|Artist|t.mp3|D:\\Songs|Album|[0,2,0,0,0,-9,0,0,185]()|3-Pop-2001|lang=jpn\r\n;\r\n"),
         {"Title"},
         {"jpn"},
         {"Album"},
         true},
        {"utf8.txt", QByteArray("\xEF\xBB\xBFx.mp3|1|\xEC\x95\x84|B\r\n"), {QString::fromUtf8("아")}, {""}, {""}, true},
    };
    // One list takes the cases in turn, so each load also has to replace the rows of the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(kttest::WriteAll(Path(c.name), c.bytes));
        ASSERT_TRUE(list.LoadPlaylistFile(Path(c.name)))
            << (frame.messages.empty() ? "" : qPrintable(frame.messages.back().first));
        EXPECT_EQ(Column(list, FIELD_TITLE), c.titles);
        EXPECT_EQ(Column(list, FIELD_LANGUAGE), c.languages);
        EXPECT_EQ(Column(list, FIELD_ALBUM), c.albums);
        EXPECT_EQ(list.IsTextList(), c.bUnicode);
    }
    // The header-form record's settings and date field.
    ASSERT_TRUE(list.LoadPlaylistFile(Path("header.txt")));
    // The record is taken apart field by field: 12 is padded to 000012, the second number in the
    // brackets is the pitch 2, the last is the duration 185, and the year 2001 ends "3-Pop-2001".
    // A folder given in the record is kept, unlike in the short form, where the playlist's own
    // folder is used.
    EXPECT_EQ(Text(list.ItemAt(0)->szIndex), QStringLiteral("000012"));
    EXPECT_EQ(GetSetting(*list.ItemAt(0), SET_PITCH), 2);
    EXPECT_EQ(list.ItemAt(0)->nDuration, 185);
    EXPECT_EQ(list.ItemAt(0)->nYear, 2001);
    EXPECT_EQ(Text(list.ItemAt(0)->szFolder), QStringLiteral("D:\\Songs"));
}

TEST_F(PlaylistFixture, DummyPathEmptiesAndForgets)
{
    Fill();
    ASSERT_EQ(list.SavePlaylistFile(Path("a.mpl")), 1);
    ASSERT_EQ(list.GetListFileName(), Path("a.mpl"));
    // This path acts as a command to empty the list, so the load reports success without reading
    // songs. The list was saved first so that there is a file name to forget.
    EXPECT_TRUE(list.LoadPlaylistFile(QStringLiteral("C:\\DUMMY")));
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetListFileName().isEmpty());
    EXPECT_FALSE(list.IsTextList());
}

TEST_F(PlaylistFixture, SavesAreAtomicAndEmptyListsWriteNothing)
{
    // Zero is the answer when nothing was written. The list has no rows yet, and no file may
    // appear for it.
    EXPECT_EQ(list.SavePlaylistFile(Path("none.mpl")), 0);
    EXPECT_FALSE(QFile::exists(Path("none.mpl")));
    EXPECT_EQ(list.SavePlaylistFile(QString()), 0);
    Fill();
    const QString path = Path("keep.mpl");
    ASSERT_EQ(list.SavePlaylistFile(path), 1);
    const QByteArray first = kttest::ReadAll(path);
    // A save into a folder that cannot take files fails, says so, and leaves the old file alone.
    const QString ro = Path("ro");
    QDir().mkpath(ro);
    const QString target = ro + QStringLiteral("/list.mpl");
    ASSERT_TRUE(kttest::WriteAll(target, first));
    // The folder loses its write permission while the file in it keeps its own. On Unix a save
    // that first makes a new file beside the target fails here, whereas writing straight into the
    // target would succeed and change it.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // With one row fewer, a save that got through would give other bytes than those in "first".
    list.RemoveItem(0);
    // Some accounts, such as root, may write in spite of the permissions. The failure cannot be
    // provoked then, so the checks are left out.
    if (!QFileInfo(ro).isWritable()) {
        EXPECT_EQ(list.SavePlaylistFile(target), 0);
        EXPECT_TRUE(frame.HasMessage(QString::fromUtf16(kErrCannotSavePlayList)));
        EXPECT_EQ(kttest::ReadAll(target), first);
        EXPECT_EQ(list.SaveTextListFile(ro + QStringLiteral("/list.txt")), 0);
        EXPECT_TRUE(frame.HasMessage(QString::fromUtf16(kErrCannotSaveTextPlayList)));
    }
    // Without write permission the files inside could not be removed together with the folder.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No temporary files are left beside a good save.
    ASSERT_EQ(list.SavePlaylistFile(path), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{"keep.mpl"});
}

namespace {

// Every cell of every row, and the folders the rows keep.
QList<QStringList> AllCells(CSongList& list)
{
    // The outer index is the field, so plain[FIELD_TITLE] is the title column. The folders are no
    // field of Column and are added as one more entry at the end.
    QList<QStringList> cells;
    for (int k = 0; k < FIELD_COUNT; ++k)
        cells.append(Column(list, k));
    QStringList folders;
    for (int i = 0; i < list.GetItemCount(); ++i)
        folders.append(Text(list.ItemAt(i)->szFolder));
    cells.append(folders);
    return cells;
}

}  // namespace

TEST_F(PlaylistFixture, LibraryReadAheadGivesTheRowsOfTheFileAsItIsLoaded)
{
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    const QString library = Path("library.txt");
    // The records differ on purpose in settings, folder and language, and a language line stands
    // between the second and third. A reader that handled one of these differently when reading
    // ahead would show up in the comparison.
    const QByteArray first = Utf16File(
        header +
        "\r\n;\r\n12|Title|Artist|t.mp3|D:\\Songs|Album|[0,2,0,0,0,-9,0,0,185](memo)Ann|3-Pop-2001|lang=jpn\r\n" +
        "13|Other|Band|u.mp3|D:\\Songs|Album|[0,0,0,0,0,-9,0,0,0]()|0--0-0\r\n#fre\r\n" +
        QString::fromUtf8("14|Café|Zoé|v.mp3|E:\\Autres,lang=fre|B|[1,0,0,0,0,-9,0,0,61]()|0--0-0\r\n;\r\n"));
    ASSERT_TRUE(kttest::WriteAll(library, first));
    ASSERT_TRUE(list.LoadPlaylistFile(library));
    // The rows of an ordinary load are the reference. Checking the titles first rules out that two
    // empty results pass as equal.
    const QList<QStringList> plain = AllCells(list);
    ASSERT_EQ(plain[FIELD_TITLE], (QStringList{"Title", "Other", QString::fromUtf8("Café")}));

    CSongList ahead(0);
    ahead.SetServices(&frame);
    PrefetchTextPlaylist(library);
    ASSERT_TRUE(ahead.LoadPlaylistFile(library));
    EXPECT_EQ(AllCells(ahead), plain);

    // The file changed after it was read ahead: the rows are those of the file as it is now.
    const QByteArray second = Utf16File(header + "\r\n;\r\n21|New Song|New Artist|n.mp3|D:\\New|Al|[]|0--0-0\r\n;\r\n");
    // The read-ahead comes before the rewrite, so what it holds is out of date when the load asks
    // for it. Using it would bring back three old rows where there is now one.
    PrefetchTextPlaylist(library);
    ASSERT_TRUE(kttest::WriteAll(library, second));
    ASSERT_TRUE(ahead.LoadPlaylistFile(library));
    EXPECT_EQ(Column(ahead, FIELD_TITLE), QStringList{"New Song"});
    EXPECT_EQ(Column(ahead, FIELD_INDEX), QStringList{"000021"});

    // Another file read ahead than the one loaded: the loaded one's rows, and the first still loads.
    const QString other = Path("other.txt");
    ASSERT_TRUE(kttest::WriteAll(other, first));
    // The load that follows asks for a different path, so rows must be matched to the file they
    // came from. The load after that returns to this path.
    PrefetchTextPlaylist(other);
    ASSERT_TRUE(ahead.LoadPlaylistFile(library));
    EXPECT_EQ(Column(ahead, FIELD_TITLE), QStringList{"New Song"});
    ASSERT_TRUE(ahead.LoadPlaylistFile(other));
    EXPECT_EQ(AllCells(ahead), plain);
}

TEST_F(PlaylistFixture, AFileSavedAsItsOwnFolderIsReadWithTheFolderThatHoldsIt)
{
    // Songs of a folder, one saved with its folder right, the others as the file browser once saved them.
    const QString songs = folder + "/songs50";
    // This folder has the name of a song and holds a song of the same name. The name alone cannot
    // tell whether the last part of a stored path is a file, so the disk has to decide.
    ASSERT_TRUE(QDir().mkpath(songs + "/Real.mp3"));  // a folder that only looks like a file
    ASSERT_TRUE(kttest::WriteAll(songs + "/Real.mp3/Real.mp3", "x"));
    for (const char* f : {"A 1 - T 1.cdg", "A 1 - T 1.mp3", "Bell.wav"})
        ASSERT_TRUE(kttest::WriteAll(songs + "/" + f, "x"));
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    struct Row {
        const char* file;
        QString storedFolder;
        QString readFolder;
    };
    // In the first two rows the stored folder ends in something that is a file on disk, so that
    // part is dropped. Real.mp3 is a real folder and stays, and Gone.mp3 does not exist at all and
    // is left as stored.
    const std::vector<Row> rows{
        {"A 1 - T 1.cdg;A 1 - T 1.mp3", songs + "/A 1 - T 1.cdg/", songs + "/"},
        {"Bell.wav", songs + "/Bell.wav", songs + "/"},
        {"Bell.wav", songs + "/", songs + "/"},
        {"Real.mp3", songs + "/Real.mp3/", songs + "/Real.mp3/"},
        {"Gone.mp3", songs + "/Gone.mp3/", songs + "/Gone.mp3/"},
    };
    QString text = header + "\r\n;\r\n";
    for (size_t i = 0; i < rows.size(); ++i)
        text += QStringLiteral("%1|T|A|%2|%3||[0,0,0,0,0,-9,0,0,0]()|0--0\r\n")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(rows[i].file), rows[i].storedFolder);
    ASSERT_TRUE(kttest::WriteAll(Path("venue.txt"), Utf16File(text + ";\r\n")));
    ASSERT_TRUE(list.LoadPlaylistFile(Path("venue.txt")));
    ASSERT_EQ(list.GetItemCount(), static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].storedFolder.toStdString());
        EXPECT_EQ(Text(list.ItemAt(static_cast<int>(i))->szFolder), rows[i].readFolder);
    }
    // The mended rows play from their folder.
    EXPECT_TRUE(QFileInfo::exists(list.ResolveItemPath(0).section(u'|', 0, 0)));
}

TEST_F(PlaylistFixture, LibraryCacheIsKeptWholeAndCountedOnlyOnceWritten)
{
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    const QString records = QString::fromUtf8(
        "000031|Title|Artist|t.mp3|D:\\Songs|Album|[0,0,0,0,0,-9,0,0,185]()|0--2001-0\r\n"
        "000032|Other|Band|u.mp3|D:\\Songs||[0,0,0,0,0,-9,0,0,0]()|0--0-0\r\n");
    const QString cacheFolder = GetTempWorkPath() + QStringLiteral("/LoadJuke");
    // The checksum is written as eight hex digits with leading zeros, so 0x1a2b would give
    // 00001a2b.txt.
    const auto cacheName = [](const QString& path) {
        return QStringLiteral("%1.txt").arg(JukeFileCrc32(path), 8, 16, QLatin1Char('0'));
    };

    const QString library = Path("cached.txt");
    ASSERT_TRUE(kttest::WriteAll(library, Utf16File(header + "\r\n;\r\n" + records + ";\r\n")));
    ASSERT_TRUE(list.LoadPlaylistFile(library));
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Title", "Other"}));
    // The cache holds the records alone, without the header line and the ";" lines around them.
    EXPECT_EQ(kttest::ReadAll(cacheFolder + u'/' + cacheName(library)), Utf16File(records));
    // The fallback -1 keeps a missing entry apart from a recorded count of 0.
    EXPECT_EQ(RecordedJukeCounts().value(cacheName(library), -1), 2);

    // A cache that cannot be written: the list still loads, and the next start is not sent to it.
    const QString blocked = Path("blocked.txt");
    ASSERT_TRUE(kttest::WriteAll(blocked, Utf16File(header + "\r\n;\r\n" + records + "#fre\r\n;\r\n")));
    // A folder that already has the cache file's name is what makes writing the cache fail.
    ASSERT_TRUE(QDir().mkpath(cacheFolder + u'/' + cacheName(blocked)));
    CSongList other(0);
    other.SetServices(&frame);
    ASSERT_TRUE(other.LoadPlaylistFile(blocked));
    EXPECT_EQ(Column(other, FIELD_INDEX), (QStringList{"000031", "000032"}));
    EXPECT_EQ(RecordedJukeCounts().value(cacheName(blocked), -1), -1);
    // The blocking folder is not in the fixture's folder, so it is taken away here by hand.
    QDir(cacheFolder + u'/' + cacheName(blocked)).removeRecursively();
}
