// The kept files' writers on a disk that fills up: each old file stays byte for byte, no temporary is
// left beside it, and the failure is said.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include "platform/DataRoot.h"
#include "platform/KeptFile.h"
#include "platform/RegistryStore.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

namespace {

// A missing or unreadable file gives an empty array just as an empty file does, so callers that
// need content check for emptiness first.
QByteArray ReadAll(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a 1 MB file system of its own as the data root, small enough to be filled to the
// last byte, and collects the notices that failed saves send out.
class KeptFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strRoot = m_dir.path() + QStringLiteral("/disk");
        ASSERT_TRUE(QDir().mkpath(m_strRoot));
        // Mounting needs rights that an ordinary user lacks; the test is then skipped, not failed.
        // m_bMounted is still false at that point, so TearDown leaves the environment alone.
        if (::mount("tmpfs", QFile::encodeName(m_strRoot).constData(), "tmpfs", 0, "size=1m,mode=0700") != 0)
            GTEST_SKIP() << "no small file system can be mounted here (needs the superuser)";
        m_bMounted = true;
        m_savedHome = qgetenv("KT420_HOME");
        qputenv("KT420_HOME", QFile::encodeName(m_strRoot));
        // The data root is reset after each change of KT420_HOME, here and in TearDown, so that a
        // root found earlier is not used on.
        platform::ResetDataRoot();
        platform::SetKeptFileNotice([this](const QString& s) { m_arrNotices << s; });
    }
    void TearDown() override
    {
        if (!m_bMounted)
            return;
        // The notice function captures this fixture, so it must be taken away before the fixture
        // is destroyed. The lazy unmount at the end works even if something on the disk is still
        // in use.
        platform::SetKeptFileNotice(nullptr);
        qputenv("KT420_HOME", m_savedHome);
        platform::ResetDataRoot();
        ::umount2(QFile::encodeName(m_strRoot).constData(), MNT_DETACH);
    }
    // Takes up all free space: blocks of 4096 until one is not written whole, then single bytes
    // until none fits. The file is unbuffered so that each write result tells the state of the
    // disk and not that of a buffer.
    void Fill()
    {
        QFile f(m_strRoot + QStringLiteral("/filler"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size()) {}
        while (f.write(block.left(1)) > 0) {}
    }
    void Free() { QFile::remove(m_strRoot + QStringLiteral("/filler")); }
    // Hidden files are included, so a temporary with a leading dot would show up, and sorting by
    // name makes two listings comparable.
    QStringList Entries() const { return QDir(m_strRoot).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_dir;
    QString m_strRoot;
    QByteArray m_savedHome;
    bool m_bMounted = false;
    QStringList m_arrNotices;
};

TEST_F(KeptFileTest, AFullDiskKeepsEveryOldFileAndSaysSo)
{
    // Big enough that its text does not fit in the writers' buffers either.
    QString strLong;
    // 300 pieces of 8 to 10 characters make 2890 in all.
    for (int i = 0; i < 300; ++i)
        strLong += QStringLiteral("value %1 ").arg(i);
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("%1|Title %1|Artist|f%1.mp3|/songs/|Album|[0]()|0--0|")
                     .arg(i + 1, 6, 10, QLatin1Char('0'));
    const QString ini = m_strRoot + QStringLiteral("/KT420Mini.ini");
    const QString list = m_strRoot + QStringLiteral("/Songs.txt");
    struct Case {
        const char* pszWhat;
        QString strFile;
        std::function<bool(int)> fnWrite;  // the n-th write of the file
    };
    // Each writer takes a number n that changes what it stores: another key, one more line or one
    // more byte. Two writes in a row therefore never leave the same file, which the comparisons
    // with the former bytes rely on.
    const Case cases[] = {
        {"registry store", platform::RegistryFilePath(),
         [&](int n) {
             return platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                             QStringLiteral("Software\\KT\\Settings"),
                                             QStringLiteral("strValue%1").arg(n), strLong);
         }},
        {"settings file", ini,
         [&](int n) {
             return WritePrivateProfileString(QStringLiteral("Settings"), QStringLiteral("strKey%1").arg(n), strLong,
                                              ini) != FALSE;
         }},
        {"list file", list, [&](int n) { return SaveListFileLines(list, TRUE, 0, lines.mid(0, 100 + n)) != FALSE; }},
        {"any kept file", m_strRoot + QStringLiteral("/cache.bin"),
         [&](int n) {
             return WriteBufferToFile(m_strRoot + QStringLiteral("/cache.bin"), QByteArray(20000 + n, 'c'));
         }},
    };
    for (const Case& c : cases) {
        Free();
        // The first write creates the file and the second replaces it, so a real old version is
        // there before the disk fills up.
        ASSERT_TRUE(c.fnWrite(0)) << c.pszWhat;
        ASSERT_TRUE(c.fnWrite(1)) << c.pszWhat;
        const QByteArray before = ReadAll(c.strFile);
        ASSERT_FALSE(before.isEmpty()) << c.pszWhat;
        Fill();
        // The listing is taken after Fill so that the filler is in both lists and cannot make them
        // differ.
        const QStringList entries = Entries();
        // The two good writes are over, so whatever notice arrives from here on belongs to the
        // write that must fail.
        m_arrNotices.clear();
        EXPECT_FALSE(c.fnWrite(2)) << c.pszWhat;
        EXPECT_EQ(ReadAll(c.strFile), before) << c.pszWhat;
        EXPECT_EQ(Entries().join(u' '), entries.join(u' ')) << c.pszWhat;  // no temporary left
        ASSERT_FALSE(m_arrNotices.isEmpty()) << c.pszWhat;
        EXPECT_TRUE(m_arrNotices.front().startsWith(QStringLiteral("Cannot save ") + c.strFile))
            << c.pszWhat << ": " << qUtf8Printable(m_arrNotices.front());
        // With room again the next write goes through.
        Free();
        EXPECT_TRUE(c.fnWrite(3)) << c.pszWhat;
        EXPECT_NE(ReadAll(c.strFile), before) << c.pszWhat;
    }
    // The registry still holds what it held.
    QString v;
    // strValue1 was stored before the disk was full, so it must have outlived the failed write of
    // strValue2 and the good one of strValue3.
    EXPECT_TRUE(platform::RegReadString(platform::RegistryRoot::CurrentUser, QStringLiteral("Software\\KT\\Settings"),
                                        QStringLiteral("strValue1"), v));
    EXPECT_EQ(v, strLong);
}

}  // namespace

TEST(StaleKeptTemporaries, OnlyTheNamesASaveMakesAreRemovedAndNothingThroughALink)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    ASSERT_TRUE(root.isValid() && outside.isValid());
    // Creates the parent folders as well, since some names lie in subfolders. An ASSERT inside the
    // lambda ends the lambda alone.
    auto make = [](const QString& strPath) {
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qUtf8Printable(strPath);
        f.write("x");
    };
    // Two forms count as temporaries: a settings or registry file name with a dot and six
    // characters, and any file name with ".ktsave-" and six letters or digits. Either may carry
    // ".lock" at its end.
    const QStringList gone = {"KT420Mini.ini.1Y8emB",
                              "KT420Mini.ini.m6sF4W",
                              "registry.ini.UZXOlE",
                              "registry.ini.UZXOlE.lock",
                              "registry.ini.ktsave-aB3dE9",
                              "registry.ini.ktsave-aB3dE9.lock",
                              "History/Queue.txt.ktsave-Zz09yY",
                              "Playlist/Old/Songs.txt.ktsave-000000"};
    // Near misses: the registry's own lock file, suffixes of 3, 5 or 7 characters, and a
    // six-character suffix on a song instead of an ini file. The last name has the right form but
    // lies five folders down, deeper than the search goes.
    const QStringList kept = {"KT420Mini.ini",       "registry.ini",
                              "registry.ini.lock",   "KT420Mini.ini.bak",
                              "KT420Mini.ini.1Y8em", "Demo/song.mp3.1Y8emB",
                              "notes.ktsave-abc",    "notes.ktsave-abcdefg",
                              "History/History.txt", "a/b/c/d/e/deep.txt.ktsave-aaaaaa"};
    for (const QString& name : gone + kept)
        make(root.path() + u'/' + name);
    // A link by a temporary's name, to a file of someone else's, and a folder by one: neither is touched.
    make(outside.path() + "/target.ktsave-bbbbbb");
    // The link and its target both bear a temporary's name, so a test of the name alone would
    // remove the link, or the other person's file through it.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path() + "/target.ktsave-bbbbbb").constData(),
                        QFile::encodeName(root.path() + "/link.ktsave-cccccc").constData()),
              0);
    ASSERT_TRUE(QDir().mkpath(root.path() + "/folder.ktsave-dddddd"));
    // This link leads to the folder that holds the same target; a search that entered linked
    // folders would delete it there.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(root.path() + "/linked-folder").constData()),
              0);

    // The result is the number of files removed, so it must equal the whole first list.
    EXPECT_EQ(platform::RemoveStaleKeptTemporaries(root.path()), gone.size());
    for (const QString& name : gone)
        EXPECT_FALSE(QFile::exists(root.path() + u'/' + name)) << qUtf8Printable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(root.path() + u'/' + name)) << qUtf8Printable(name);
    EXPECT_TRUE(QFileInfo(root.path() + "/link.ktsave-cccccc").isSymLink());
    EXPECT_TRUE(QFile::exists(outside.path() + "/target.ktsave-bbbbbb"));
    EXPECT_TRUE(QFileInfo(root.path() + "/folder.ktsave-dddddd").isDir());
    // A second run finds nothing left to remove, so the folder and the links by such names are not
    // counted either.
    EXPECT_EQ(platform::RemoveStaleKeptTemporaries(root.path()), 0);
}

TEST(StaleKeptTemporaries, ASaveWritesItsTemporaryUnderARecognisedName)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.path() + "/KT420Mini.ini";
    QStringList seen;
    // The hook is called during the save with the name of each step. At "written" the temporary is
    // on disk but has not yet taken the final name, so the listing holds that one file and no
    // KT420Mini.ini.
    platform::SetKeptFileStepHook([&](const char* pszStep) {
        if (QByteArray(pszStep) == "written")
            seen = QDir(root.path()).entryList(QDir::Files);
    });
    const bool bSaved = platform::ReplaceKeptFile(path, "[Settings]\n", true);
    // The hook refers to local variables of this test, so it is removed before an ASSERT below can
    // leave the function.
    platform::SetKeptFileStepHook(nullptr);
    ASSERT_TRUE(bSaved);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].startsWith("KT420Mini.ini.ktsave-")) << qUtf8Printable(seen[0]);
    // Ties the two halves together: the name a save makes must be one that the clean-up
    // recognises, or leftovers of a broken save would stay for good.
    EXPECT_TRUE(platform::IsKeptTemporaryName(seen[0]));
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"KT420Mini.ini"});
}
