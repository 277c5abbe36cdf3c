// Favourite folders: the file in its three encodings, adding, deleting and choosing favourites.
#include <gtest/gtest.h>

#include <QDir>

#include "browser/list/DirListView.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "browser/views/FolderMenuFile.h"
#include "common/TestUtil.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

namespace {
// Builds the file form with its byte order mark, FF FE, followed by the string's 16-bit units as
// they lie in memory. The length is size() * 2 because size() counts units, not bytes. The result
// is little-endian only on a little-endian machine.
QByteArray Utf16(const QString& s)
{
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
QStringList Entries(CDirectoryTree& v)
{
    QStringList out;
    for (int i = 0; i < v.Combo()->count(); ++i)
        out << v.Combo()->itemText(i);
    return out;
}
}  // namespace

TEST(FolderMenuFile, ReadsEveryEncodingDropsBlanksAndWritesUtf16)
{
    const QString dir = kttest::MakeTempFolder("favfile");
    // Both entries are expected without the trailing spaces and tabs found in the input, and the
    // empty or blank lines between them give no entry.
    const QStringList expected{"/songs/Disco", "/songs/Caf\u00e9"};
    // The loader has the leading bytes to go by: FF FE for UTF-16, EF BB BF for UTF-8, and no mark
    // for the ANSI case, where the single byte E9 must become U+00E9. The UTF-8 case also ends
    // without a line break, so a last line without one must still count.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf16", Utf16("/songs/Disco  \r\n\r\n/songs/Caf\u00e9\r\n")},
        {"utf8", QByteArray("\xEF\xBB\xBF") + QString("/songs/Disco\t\r\n   \r\n/songs/Caf\u00e9").toUtf8()},
        {"ansi", QByteArray("/songs/Disco \r\n/songs/Caf\xE9\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir + "/" + c.name + ".txt";
        ASSERT_TRUE(kttest::WriteAll(path, c.bytes));
        EXPECT_EQ(CFolderMenuFile::Load(path), expected) << c.name;
        // Loading and saving go to the same path, so the list must be fully read before the file
        // is rewritten. Whatever came in, the output is UTF-16 with its mark and a CR LF after
        // each entry, the last included.
        ASSERT_TRUE(CFolderMenuFile::Save(path, CFolderMenuFile::Load(path)));
        EXPECT_EQ(kttest::ReadAll(path), Utf16("/songs/Disco\r\n/songs/Caf\u00e9\r\n")) << c.name;
    }
    EXPECT_TRUE(CFolderMenuFile::Load(dir + "/missing.txt").isEmpty());
}

TEST(DirectoryTree, AddDeleteChooseAndSaveOnClose)
{
    const QString base = QDir::cleanPath(kttest::MakeTempFolder("favtree"));
    QDir().mkpath(base + "/Disco");
    const QString file = base + "/FolderMenu.txt";
    // The list starts with a folder that is never created, which the choosing step below needs.
    ASSERT_TRUE(CFolderMenuFile::Save(file, {base + "/Gone"}));
    CBrowserFrameServices frame;
    {
        // The view lives in an inner block because the list is written when the view is destroyed.
        // The file is read back only after the block ends.
        CDirectoryTree v(&frame, nullptr, file);
        CDirListView list(&frame);
        // The base folder stands in for the drives, so it becomes a node under My Computer. It has
        // to be set before AddSourceRoots builds the tree.
        list.Listing().m_fnDriveRoots = [&] { return QStringList{base}; };
        v.Tree()->SetBrowserList(&list);
        v.Tree()->AddSourceRoots(0);
        EXPECT_EQ(Entries(v), QStringList{base + "/Gone"});
        // The delete button is off although the list has an entry, so it does not simply follow
        // the number of entries.
        EXPECT_FALSE(v.DelButton()->isEnabled());
        // Choosing a folder that has gone removes it, without listing anything.
        v.Combo()->setCurrentIndex(0);
        v.OnChooseFolder();
        EXPECT_TRUE(Entries(v).isEmpty());
        // Add: the selected node's folder, once; another letter case is another entry.
        v.Tree()->setCurrentItem(v.Tree()->FindTopLevel("My Server"));
        v.OnAddFolder();
        EXPECT_TRUE(Entries(v).isEmpty()) << "no folder behind My Server";
        v.Tree()->SelectPath("My Computer/" + base + "/Disco");
        // Selecting the node lists its folder and starts the media-information pass, which is
        // waited for before going on.
        list.Listing().WaitMediaInfo();
        v.OnAddFolder();
        // The second call adds the same folder again and must leave one entry.
        v.OnAddFolder();
        EXPECT_EQ(Entries(v), QStringList{base + "/Disco"});
        EXPECT_TRUE(v.DelButton()->isEnabled());
        // Choosing it lists it.
        v.Tree()->setCurrentItem(v.Tree()->FindTopLevel("My Server"));
        v.Combo()->setCurrentIndex(0);
        v.OnChooseFolder();
        list.Listing().WaitMediaInfo();
        EXPECT_EQ(list.Listing().GetDirectory(), base + "/Disco");
        // The two entries now differ only in letter case. Deleting must compare exactly and take
        // out the chosen "/disco", leaving "/Disco".
        v.Combo()->insertItem(0, base + "/disco");
        v.Combo()->setCurrentIndex(0);
        v.OnDelFolder();
        EXPECT_EQ(Entries(v), QStringList{base + "/Disco"});
        EXPECT_FALSE(v.DelButton()->isEnabled());
    }
    EXPECT_EQ(CFolderMenuFile::Load(file), QStringList{base + "/Disco"});
    // The part up to the first separator is the root and is cut off, and later backslashes become
    // slashes. A root alone, or a root other than My Computer, has no folder and gives an empty
    // string.
    EXPECT_EQ(CDirectoryTree::FolderOfTreePath("My Computer\\/media/usb\\Songs"), "/media/usb/Songs");
    EXPECT_EQ(CDirectoryTree::FolderOfTreePath("My Computer"), "");
    EXPECT_EQ(CDirectoryTree::FolderOfTreePath("ZEMO Karaoke\\Playlist"), "");
}
