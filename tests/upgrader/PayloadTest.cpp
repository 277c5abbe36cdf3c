// The carried release: manifest, hash checks, entry names and the staged, all-or-nothing install.
#include "UpgradeTestUtil.h"

using namespace upgradetest;

namespace {

struct NameCase {
    const char* pszEntry;
    const char* pszSafe;  // null: refused
};

TEST(UpgradeEntryNames, SafeAndRefusedNames)
{
    const NameCase cases[] = {
        {"KT420Mini", "KT420Mini"},
        {"Utility/", "Utility"},
        {"Utility/fonts/a.ttf", "Utility/fonts/a.ttf"},
        {"a//b", "a/b"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"../escape.txt", nullptr},
        {"Lyriva/../../escape.txt", nullptr},
        {"a/./b", nullptr},
        {"..", nullptr},
        {"sub\\..\\..\\x", nullptr},
        {"C:/Windows/x.dll", nullptr},
        {"c:x", nullptr},
        {"bad\nname", nullptr},
        {".KT420MiniUpgrade-stage-1/x", nullptr},
        {"/", nullptr},
    };
    for (const NameCase& c : cases) {
        QString reason;
        const QString got = SafeArchiveEntryPath(QString::fromUtf8(c.pszEntry), &reason);
        if (c.pszSafe) {
            EXPECT_EQ(got, QString::fromUtf8(c.pszSafe)) << c.pszEntry;
        } else {
            EXPECT_TRUE(got.isEmpty()) << c.pszEntry << " -> " << qPrintable(got);
            EXPECT_FALSE(reason.isEmpty()) << c.pszEntry;
        }
    }
}

TEST(UpgradeManifest, ReadsSha256sumLines)
{
    const QByteArray hex(64, 'a');
    QList<QPair<QString, QByteArray>> entries;
    QString err;
    ASSERT_TRUE(
        ParsePayloadManifest("# comment\n\n" + hex + "  program.zip\n" + QByteArray(64, 'B') + " *media.zip\r\n",
                             entries, err));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, QStringLiteral("program.zip"));
    EXPECT_EQ(entries[0].second, QByteArray::fromHex(hex));
    EXPECT_EQ(entries[1].first, QStringLiteral("media.zip"));
    EXPECT_EQ(entries[1].second.size(), 32);
}

TEST(UpgradeManifest, MalformedManifestsAreRefused)
{
    const QByteArray hex(64, '0');
    const QByteArray bad[] = {
        "abc  program.zip\n",                               // short hash
        QByteArray(64, 'g') + "  program.zip\n",            // not hex
        hex + "\n",                                         // no name
        hex + "  ../program.zip\n",                         // a folder in the name
        hex + "  program.zip\n" + hex + "  program.zip\n",  // listed twice
    };
    for (const QByteArray& text : bad) {
        QList<QPair<QString, QByteArray>> entries;
        QString err;
        EXPECT_FALSE(ParsePayloadManifest(text, entries, err)) << text.constData();
        EXPECT_FALSE(err.isEmpty());
        EXPECT_TRUE(entries.isEmpty());
    }
}

class UpgradePayloadTest : public UpgradeFixture {};

TEST_F(UpgradePayloadTest, VerifiedCopiesAreReadNotTheOriginals)
{
    MakeRelease("1.2");
    CUpgradePayload payload;
    QString err;
    ASSERT_TRUE(payload.Verify(m_options.strPayloadFolder, err, Prog(QString::fromLatin1(kszReleaseKeyFile))))
        << qPrintable(err);
    for (int n : PayloadArchiveNumbers()) {
        const QString copy = payload.ArchivePath(n);
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_NE(copy, Payload(n));
        EXPECT_EQ(kttest::ReadAll(copy), kttest::ReadAll(Payload(n)));
    }
    // Changing the shipped file after the check changes nothing that is read.
    const QByteArray verified = kttest::ReadAll(payload.ArchivePath(kPayloadProgram));
    ASSERT_TRUE(kttest::WriteAll(Payload(kPayloadProgram), "tampered"));
    EXPECT_EQ(kttest::ReadAll(payload.ArchivePath(kPayloadProgram)), verified);
    EXPECT_EQ(GetPayloadProgramVersion(payload.ArchivePath(kPayloadProgram)), QStringLiteral("1.2.0.0"));
}

TEST_F(UpgradePayloadTest, UntrustedPayloadsAreRefused)
{
    struct Case {
        const char* pszWhat;
        std::function<void()> fnSpoil;
    };
    const Case cases[] = {
        {"an archive changed after the manifest",
         [&] { ASSERT_TRUE(kttest::WriteAll(Payload(kPayloadMedia), "changed")); }},
        {"no manifest",
         [&] { QFile::remove(QDir(m_options.strPayloadFolder).filePath(QString::fromLatin1(kszPayloadManifest))); }},
        {"a listed archive missing", [&] { QFile::remove(Payload(kPayloadPersonal)); }},
        {"an archive not listed",
         [&] {
             QFile::remove(Payload(kPayloadMedia));
             WriteManifest(m_options.strPayloadFolder);
             ASSERT_TRUE(MakeZip(Payload(kPayloadMedia), {File(QStringLiteral("x"), "x")}));
         }},
        {"nothing carried",
         [&] {
             for (int n : PayloadArchiveNumbers())
                 QFile::remove(Payload(n));
             WriteManifest(m_options.strPayloadFolder);
         }},
    };
    for (const Case& c : cases) {
        MakeRelease("1.2");
        c.fnSpoil();
        CUpgradePayload payload;
        QString err;
        EXPECT_FALSE(payload.Verify(m_options.strPayloadFolder, err, Prog(QString::fromLatin1(kszReleaseKeyFile))))
            << c.pszWhat;
        EXPECT_FALSE(err.isEmpty()) << c.pszWhat;
        EXPECT_TRUE(payload.ArchivePath(kPayloadProgram).isEmpty()) << c.pszWhat;
    }
}

TEST_F(UpgradePayloadTest, ReleaseWithoutOneArchiveIsAccepted)
{
    MakeRelease("1.2");
    QFile::remove(Payload(kPayloadPersonal));
    WriteManifest(m_options.strPayloadFolder);
    CUpgradePayload payload;
    QString err;
    ASSERT_TRUE(payload.Verify(m_options.strPayloadFolder, err, Prog(QString::fromLatin1(kszReleaseKeyFile))))
        << qPrintable(err);
    EXPECT_TRUE(payload.ArchivePath(kPayloadPersonal).isEmpty());
    EXPECT_FALSE(payload.ArchivePath(kPayloadMedia).isEmpty());
}

class UpgradeTransactionTest : public UpgradeFixture {};

TEST_F(UpgradeTransactionTest, StagesAndCommitsWithModesAndReplacesLinksNotTheirTargets)
{
    const QString outside = m_strRoot + QStringLiteral("/outside.txt");
    ASSERT_TRUE(kttest::WriteAll(outside, "outside"));
    ASSERT_TRUE(QFile::link(outside, Prog(QStringLiteral("linked.txt"))));
    ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("keep.txt")), "not in the archive"));
    const QString archive = m_strRoot + QStringLiteral("/a.zip");
    ASSERT_TRUE(MakeZip(archive, {File(QStringLiteral("bin/tool"), "#!tool", 0104755),  // set-id bit dropped
                                  File(QStringLiteral("linked.txt"), "new"), Folder(QStringLiteral("empty/")),
                                  File(QStringLiteral("plain.txt"), "plain", 0)}));
    CInstallTransaction t;
    QString err;
    int nBegin = -1, nLast = -1;
    UnpackProgress progress;
    progress.fnBegin = [&](int n) { nBegin = n; };
    progress.fnEntryDone = [&](int i) { nLast = i; };
    ASSERT_TRUE(t.StageArchive(archive, m_options.folders.strProgram, progress, err)) << qPrintable(err);
    EXPECT_EQ(nBegin, 4);
    EXPECT_EQ(nLast, 3);
    EXPECT_EQ(t.StagedFileCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(Prog(QStringLiteral("bin/tool"))));  // nothing in place before the commit
    ASSERT_TRUE(t.Commit(err)) << qPrintable(err);

    EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("bin/tool"))), QByteArray("#!tool"));
    // The archive's time stamp (15 January 2026, 12:00 local time) is kept.
    EXPECT_EQ(QFileInfo(Prog(QStringLiteral("bin/tool"))).lastModified(), QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Prog(QStringLiteral("bin/tool"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(QFile::encodeName(Prog(QStringLiteral("plain.txt"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_FALSE(QFileInfo(Prog(QStringLiteral("linked.txt"))).isSymLink());
    EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("linked.txt"))), QByteArray("new"));
    EXPECT_EQ(kttest::ReadAll(outside), QByteArray("outside"));
    EXPECT_TRUE(QFileInfo(Prog(QStringLiteral("empty"))).isDir());
    EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("keep.txt"))), QByteArray("not in the archive"));
    EXPECT_TRUE(Leftovers(m_options.folders.strProgram).isEmpty());
}

TEST_F(UpgradeTransactionTest, MaliciousEntriesRefuseTheArchiveAndWriteNothingOutside)
{
    const QString absolute = m_strRoot + QStringLiteral("/absolute.txt");
    const QList<ZipEntry> evil[] = {
        {File(QStringLiteral("../escape.txt"), "x")},
        {File(QStringLiteral("Lyriva/../../escape.txt"), "x")},
        {File(absolute, "x")},
        {Link(QStringLiteral("link"), m_strRoot.toUtf8()), File(QStringLiteral("link/escape.txt"), "x")},
        {File(QStringLiteral("sub\\..\\..\\escape.txt"), "x")},
        {File(QStringLiteral("C:/escape.txt"), "x")},
    };
    int nCase = 0;
    for (const QList<ZipEntry>& entries : evil) {
        const QString archive = m_strRoot + QStringLiteral("/evil%1.zip").arg(++nCase);
        QList<ZipEntry> all = {File(QStringLiteral("good.txt"), "good")};
        all += entries;
        ASSERT_TRUE(MakeZip(archive, all));
        CInstallTransaction t;
        QString err;
        EXPECT_FALSE(t.StageArchive(archive, Media(QStringLiteral("x")), {}, err)) << nCase;
        EXPECT_TRUE(err.contains(QLatin1String("refused"))) << qPrintable(err);
        t.Rollback();
        EXPECT_FALSE(QFileInfo::exists(m_strRoot + QStringLiteral("/escape.txt"))) << nCase;
        EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("escape.txt")))) << nCase;
        EXPECT_FALSE(QFileInfo::exists(absolute)) << nCase;
        EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("x/good.txt")))) << nCase;
        EXPECT_TRUE(Leftovers(Media(QStringLiteral("x"))).isEmpty()) << nCase;
    }
}

TEST_F(UpgradeTransactionTest, FailedCommitPutsTheOldFilesBack)
{
    struct Case {
        const char* pszWhat;
        std::function<void()> fnObstacle;
        QList<ZipEntry> entries;
    };
    const Case cases[] = {
        {"a file where a folder goes",
         [&] { ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("z")), "file")); },
         {File(QStringLiteral("a.txt"), "new"), File(QStringLiteral("z/blocked"), "new")}},
        {"a folder where a file goes",
         [&] { ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("b.txt/inner")), "inner")); },
         {File(QStringLiteral("a.txt"), "new"), File(QStringLiteral("c.txt"), "new"),
          File(QStringLiteral("b.txt"), "new")}},
        {"a link to outside where a folder goes",
         [&] { ASSERT_TRUE(QFile::link(m_strRoot, Prog(QStringLiteral("out")))); },
         {File(QStringLiteral("a.txt"), "new"), File(QStringLiteral("out/escape.txt"), "new")}},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        QDir(m_options.folders.strProgram).removeRecursively();
        QDir().mkpath(m_options.folders.strProgram);
        ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("a.txt")), "old"));
        c.fnObstacle();
        const QString archive = m_strRoot + QStringLiteral("/r%1.zip").arg(++nCase);
        ASSERT_TRUE(MakeZip(archive, c.entries));
        CInstallTransaction t;
        QString err;
        ASSERT_TRUE(t.StageArchive(archive, m_options.folders.strProgram, {}, err)) << c.pszWhat << qPrintable(err);
        EXPECT_FALSE(t.Commit(err)) << c.pszWhat;
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(kttest::ReadAll(Prog(QStringLiteral("a.txt"))), QByteArray("old")) << c.pszWhat;
        EXPECT_FALSE(QFileInfo::exists(Prog(QStringLiteral("c.txt")))) << c.pszWhat;
        EXPECT_FALSE(QFileInfo::exists(m_strRoot + QStringLiteral("/escape.txt"))) << c.pszWhat;
        EXPECT_TRUE(Leftovers(m_options.folders.strProgram).isEmpty()) << c.pszWhat;
    }
}

TEST_F(UpgradeTransactionTest, DamagedEntryFailsTheArchive)
{
    const QString archive = m_strRoot + QStringLiteral("/damaged.zip");
    const QByteArray data = QByteArray("0123456789abcdef").repeated(64);
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("data.bin"), data, 0100644, 0}}));  // stored
    QByteArray bytes = kttest::ReadAll(archive);
    const qsizetype at = bytes.indexOf(data);
    ASSERT_GT(at, 0);
    bytes[at + 100] = 'X';
    ASSERT_TRUE(kttest::WriteAll(archive, bytes));
    CInstallTransaction t;
    QString err;
    EXPECT_FALSE(t.StageArchive(archive, m_options.folders.strProgram, {}, err));
    EXPECT_TRUE(err.contains(QLatin1String("damaged"))) << qPrintable(err);
    t.Rollback();
    EXPECT_FALSE(QFileInfo::exists(Prog(QStringLiteral("data.bin"))));
    EXPECT_TRUE(Leftovers(m_options.folders.strProgram).isEmpty());

    ASSERT_TRUE(kttest::WriteAll(archive, "not a zip at all"));
    CInstallTransaction t2;
    EXPECT_FALSE(t2.StageArchive(archive, m_options.folders.strProgram, {}, err));
}

TEST_F(UpgradeTransactionTest, PrivateKeysAreLeftOut)
{
    ASSERT_TRUE(WriteFileAt(Media(QStringLiteral("Lyriva/cert/server.key")), "this installation's own key"));
    const QString archive = m_strRoot + QStringLiteral("/m.zip");
    ASSERT_TRUE(MakeZip(archive, {File(QStringLiteral("Lyriva/cert/server.crt"), "-----BEGIN CERTIFICATE-----\nAA\n"),
                                  File(QStringLiteral("Lyriva/cert/server.key"),
                                       "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n"),
                                  File(QStringLiteral("Lyriva/cert/other.pem"),
                                       "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\n")}));
    CInstallTransaction t;
    QString err;
    ASSERT_TRUE(t.StageArchive(archive, m_options.folders.strMedia, {}, err)) << qPrintable(err);
    ASSERT_TRUE(t.Commit(err)) << qPrintable(err);
    EXPECT_EQ(t.SkippedEntries(),
              (QStringList{QStringLiteral("Lyriva/cert/server.key"), QStringLiteral("Lyriva/cert/other.pem")}));
    EXPECT_TRUE(QFileInfo::exists(Media(QStringLiteral("Lyriva/cert/server.crt"))));
    EXPECT_EQ(kttest::ReadAll(Media(QStringLiteral("Lyriva/cert/server.key"))),
              QByteArray("this installation's own key"));
    EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral("Lyriva/cert/other.pem"))));
}

TEST(UpgradeVersions, NormalizedVersionTexts)
{
    const QPair<const char*, const char*> cases[] = {
        {"1.2", "1.2.0.0"},
        {"1.0.0.1\n", "1.0.0.1"},
        {" 3.4.5.6 \nmore", "3.4.5.6"},
        {"7", "7.0.0.0"},
        {"", ""},
        {"1.2.3.4.5", ""},
        {"1.x", ""},
        {"70000.1", ""},
        {"-1.2", ""},
        {"1..2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeVersionText(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}

TEST_F(UpgradePayloadTest, InstalledVersionComesFromTheFileBesideTheProgram)
{
    EXPECT_TRUE(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))).isEmpty());  // not installed
    ASSERT_TRUE(WriteFileAt(Prog(QStringLiteral("VERSION")), "2.1\n"));
    EXPECT_TRUE(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))).isEmpty());  // a version but no program
    InstallOldPlayer("2.1.3");
    EXPECT_EQ(GetExeFileVersion(Prog(QStringLiteral("KT420Mini"))), QStringLiteral("2.1.3.0"));
    EXPECT_TRUE(GetPayloadProgramVersion(m_strRoot + QStringLiteral("/none.zip")).isEmpty());
    const QString noVersion = m_strRoot + QStringLiteral("/nv.zip");
    ASSERT_TRUE(MakeZip(noVersion, {File(QStringLiteral("KT420Mini"), "x")}));
    EXPECT_TRUE(GetPayloadProgramVersion(noVersion).isEmpty());
}

}  // namespace
