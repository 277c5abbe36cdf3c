#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <zip.h>

#include "UpdateHttpPeer.h"
#include "common/TestUtil.h"
#include "remote/update/AutoUpdater.h"
#include "shell/Paths.h"
#include "upgrader/UpgradeSignature.h"

using updatetest::HttpPeer;
using updatetest::Reply;
using updatetest::Transport;

namespace {

QByteArray ZipOf(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    const QString strPath = kttest::MakeTempFolder(QStringLiteral("zipmake")) + QStringLiteral("/a.zip");
    zipFile z = zipOpen64(QFile::encodeName(strPath).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(z, data.constData(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return kttest::ReadAll(strPath);
}

QByteArray UpdateIni(const char* pszFileName, const char* pszVersion, const char* pszUpdateFile)
{
    return QByteArray("[HEADER]\nAPPTITLE=KT420 Mini\nFILENUMBER=2\nFILENAME=") + pszFileName +
           "\nFILEVERSION=" + pszVersion + "\nAPPFOLDER=/opt/kt\n[UPDATE]\nFILENAME=" + pszUpdateFile +
           "\nVERSION=\nBUILDDATE=2026-01-01\nLOCALDIR=x\n[FILE1]\nFILENAME=a.bin\nVERSION=1.0\nBUILDDATE=2026-01-01\nLOCALDIR=d\n"
           "CHECKSUM=abc\n[FILE2]\nFILENAME=\n";
}

TEST(CompareVersionText, Cases)
{
    const struct {
        const char *a, *b;
        int r;
    } cases[] = {{"3,0,1,600", "3.0.1.564", 1}, {"3.0.1", "3.0.1.0", 0}, {"3.0.1a", "1", -21},
                 {"1", "3.0.1a", -22},          {"", "1", -21},          {"1", "", -22},
                 {"1.2.3.4.5", "1", -21},       {"2", "10", -1},         {"1..2", "1", -21}};
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersionText(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.r) << c.a << " " << c.b;
}

TEST(RewriteUpdateAddress, NocacheForm)
{
    EXPECT_EQ(RewriteUpdateAddress("https://h/patchwell/80vxnew/x64/update/update.ini"),
              QStringLiteral("https://h/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=update.ini"));
    EXPECT_EQ(RewriteUpdateAddress("https://h/other/x64/update.ini"), QStringLiteral("https://h/other/x64/update.ini"));
    EXPECT_EQ(RewriteUpdateAddress("https://h/80vxnew/update.ini"), QStringLiteral("https://h/80vxnew/update.ini"));
}

TEST(UpdateList, LinesInOrder)
{
    const QString strPath = kttest::MakeTempFolder("list") + "/update.ini";
    kttest::WriteAll(strPath, UpdateIni("KT420Mini", "2.0.0.0", "Patchwell"));
    EXPECT_EQ(ReadUpdateListLines(strPath),
              (QStringList{"[HEADER]|KT420 Mini|2|KT420Mini|2.0.0.0|/opt/kt", "[UPDATE]|Patchwell||2026-01-01|x",
                           "[FILE]|a.bin|1.0|2026-01-01|d|abc"}));
    EXPECT_TRUE(ReadUpdateListLines(strPath + "-missing").isEmpty());
}

class AutoUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpdateKeyFile(kttest::MakeTempFolder("key") + "/upgrade-signing.pub");  // no key installed
        m_up.m_strCaFile = m_peer.CaFile();
        m_up.m_strModulePath = "/opt/kt/KT420Mini";
        m_up.m_strModuleVersion = "1.0.0.0";
        m_strFolder = GetSystemDriveAppPath("Update");
        QDir(m_strFolder).removeRecursively();
        QDir().mkpath(m_strFolder);
    }
    void TearDown() override { SetUpdateKeyFile(QString()); }
    HttpPeer m_peer{Transport::kTls};
    CAutoUpdater m_up;
    QString m_strFolder;
};

TEST_F(AutoUpdaterTest, DownloadWritesOnlyFor200)
{
    m_peer.Set("/ok", {200, "hello"});
    m_peer.Set("/gone", {404, "no"});
    m_peer.Set("/nolen", {200, "whole body", true});
    m_peer.Set("/short", {200, "abc", false, 10});
    const QString f = m_strFolder + "/x";
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/ok", f), 200);
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("hello"));
    EXPECT_EQ(m_peer.LastAgent(), QByteArray("My User Agent v1.0"));
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/gone", f), 404);
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("hello"));  // untouched
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/nolen", f), 200);
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("whole body"));
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/short", f), 0);  // broken off: not a success
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("whole body"));
    m_up.m_nMaxDownloadBytes = 4;
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/ok", f), 0);
    EXPECT_EQ(m_up.DownloadFile("https://127.0.0.1:1/none", f), 0);
}

TEST_F(AutoUpdaterTest, OnlyHttpsWithAVerifiedCertificateOrALocalFolder)
{
    HttpPeer plain;
    plain.Set("/ok", {200, "plain"});
    m_peer.Set("/ok", {200, "secure"});
    const QString f = m_strFolder + "/x";
    for (const QString& url : {plain.Base() + "/ok", QStringLiteral("ftp://127.0.0.1/ok"),
                               QStringLiteral("/etc/hostname"), QStringLiteral("HTTP://127.0.0.1/ok")})
        EXPECT_EQ(m_up.DownloadFile(url, f), 0) << qPrintable(url);
    EXPECT_TRUE(plain.Requests().isEmpty());  // never even asked
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_EQ(m_up.DownloadFile(m_peer.Base() + "/ok", f), 200);
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("secure"));
    // A certificate nobody vouches for is refused.
    const qsizetype nAsked = m_peer.Requests().size();
    CAutoUpdater untrusting;
    EXPECT_EQ(untrusting.DownloadFile(m_peer.Base() + "/ok", f + "2"), 0);
    EXPECT_EQ(m_peer.Requests().size(), nAsked);  // nothing was sent over the unverified link
    EXPECT_FALSE(QFileInfo::exists(f + "2"));
    // A local share or drive.
    const QString share = kttest::MakeTempFolder("share");
    kttest::WriteAll(share + "/list.ini", "local");
    EXPECT_EQ(m_up.DownloadFile(QUrl::fromLocalFile(share + "/list.ini").toString(), f), 200);
    EXPECT_EQ(kttest::ReadAll(f), QByteArray("local"));
    EXPECT_EQ(m_up.DownloadFile(QUrl::fromLocalFile(share + "/missing").toString(), f), 404);
    EXPECT_TRUE(IsAllowedUpdateAddress("https://h/x"));
    EXPECT_FALSE(IsAllowedUpdateAddress("http://h/x"));
}

TEST_F(AutoUpdaterTest, ReadUpdateListDecides)
{
    const QString strList = m_strFolder + "/update.ini";
    QStringList lines;
    EXPECT_FALSE(m_up.ReadUpdateList(strList, lines, TRUE));  // no file
    kttest::WriteAll(strList, UpdateIni("kt420mini", "2.0.0.0", "Patchwell"));
    EXPECT_TRUE(m_up.ReadUpdateList(strList, lines, TRUE));
    EXPECT_EQ(lines.size(), 3);
    QString title, text;
    m_up.m_fnAskYesNo = [&](const QString& t, const QString& x) {
        title = t, text = x;
        return false;
    };
    EXPECT_FALSE(m_up.ReadUpdateList(strList, lines, FALSE));
    EXPECT_EQ(title, QStringLiteral(" v2.0.0.0 Update now is available"));
    EXPECT_EQ(text, QStringLiteral("An update of KT420Mini is now available. Proceed with the update?"));
    m_up.m_fnAskYesNo = [](const QString&, const QString&) { return true; };
    EXPECT_TRUE(m_up.ReadUpdateList(strList, lines, FALSE));
    kttest::WriteAll(strList, UpdateIni("OtherProgram", "9.0", "Patchwell"));
    EXPECT_FALSE(m_up.ReadUpdateList(strList, lines, TRUE));
    kttest::WriteAll(strList, UpdateIni("KT420Mini", "1.0", "Patchwell"));
    EXPECT_FALSE(m_up.ReadUpdateList(strList, lines, TRUE));
}

TEST_F(AutoUpdaterTest, CheckUpdateDownloadsOnlyWhenNewerOrStale)
{
    m_up.SetUpdateServerURL(m_peer.Base() + "/u/");
    m_peer.Set("/u/Patchwell", {200, "#!/bin/sh\n"});
    QStringList lines{"[HEADER]|t|0|KT420Mini|2.0|/opt", "[UPDATE]|Patchwell||2026-01-01|x"};
    m_up.m_strToday = QDate::currentDate().toString("yyyy-MM-dd");
    const QString strProgram = m_up.CheckUpdate(m_strFolder, lines);
    EXPECT_EQ(strProgram, m_strFolder + "/Patchwell");
    EXPECT_EQ(lines, QStringList{"[HEADER]|t|0|KT420Mini|2.0|/opt"});  // taken out
    const int nRequests = m_peer.Requests().size();
    // Present, changed today, not older than the build date: not downloaded again.
    QStringList again{"[UPDATE]|Patchwell||2026-01-01|x"};
    EXPECT_EQ(m_up.CheckUpdate(m_strFolder, again), strProgram);
    EXPECT_EQ(m_peer.Requests().size(), nRequests);
    // Changed on another day: downloaded again.
    m_up.m_strToday = "2000-01-01";
    QStringList stale{"[UPDATE]|Patchwell||2026-01-01|x"};
    EXPECT_EQ(m_up.CheckUpdate(m_strFolder, stale), strProgram);
    EXPECT_GT(m_peer.Requests().size(), nRequests);
    // A server-given name that would leave the folder is refused.
    QStringList evil{"[UPDATE]|../../evil||2026-01-01|x"};
    EXPECT_EQ(m_up.CheckUpdate(m_strFolder, evil), QString());
    QStringList none{"[HEADER]|x"};
    EXPECT_EQ(m_up.CheckUpdate(m_strFolder, none), QString());
}

TEST_F(AutoUpdaterTest, ZipIsUnpackedSafely)
{
    m_up.SetUpdateServerURL(m_peer.Base() + "/u/");
    m_peer.Set(
        "/u/Patchwell.zip",
        {200,
         ZipOf({{"../escape.txt", "bad"}, {"lib/readme.txt", "r"}, {"Patchwell", "prog"}, {"Patchwell.sig", "s"}})});
    QStringList lines{"[UPDATE]|Patchwell.zip|1.0|2026-01-01|x"};
    const QString strProgram = m_up.CheckUpdate(m_strFolder, lines);
    EXPECT_EQ(strProgram, QDir(m_strFolder).canonicalPath() + "/Patchwell");
    EXPECT_EQ(kttest::ReadAll(strProgram), QByteArray("prog"));
    EXPECT_EQ(kttest::ReadAll(m_strFolder + "/lib/readme.txt"), QByteArray("r"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_strFolder).absolutePath() + "/escape.txt"));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + "/Patchwell.zip"));
}

QByteArray SignText(const QByteArray& priv, const QByteArray& m)
{
    return SignReleaseMessage(m, priv).toHex() + "\n";
}

TEST_F(AutoUpdaterTest, RunPatchwellStartsOnlyAProgramSignedWithTheInstalledKey)
{
    const QByteArray program = "#!/bin/sh\nexit 0\n";
    const QByteArray maker(32, '\x5a'), other(32, '\x6b');
    const QByteArray kList = "/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=update.ini";
    const QByteArray kProgram = "/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=Patchwell";
    m_peer.Set(kList, {200, UpdateIni("KT420Mini", "2.0.0.0", "Patchwell")});
    m_peer.Set(kProgram, {200, program});
    const CUpdateSite site{"https", QStringLiteral("127.0.0.1:%1").arg(m_peer.Port())};
    QString started;
    QStringList args, shown;
    auto fnStart = [&](const QString& p, const QStringList& a) {
        started = p, args = a;
        return true;
    };
    m_up.m_fnShowMessage = [&](const QString&, const QString& text) { shown << text; };
    struct Case {
        const char* pszWhat;
        QByteArray installedKey;  // empty: no key file
        QByteArray signature;     // empty: none served
        const char* pszReason;
    };
    const Case cases[] = {
        {"attacker-built, unsigned", ReleasePublicKeyOf(maker), {}, "not signed"},
        {"signed with another key", ReleasePublicKeyOf(maker), SignText(other, program), "does not match"},
        {"no key installed", {}, SignText(maker, program), "no release key is installed"},
        {"genuine", ReleasePublicKeyOf(maker), SignText(maker, program), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        started.clear();
        shown.clear();
        QFile::remove(UpdateKeyFile());
        if (!c.installedKey.isEmpty())
            kttest::WriteAll(UpdateKeyFile(), c.installedKey.toBase64() + "\n");
        if (c.signature.isEmpty())
            m_peer.Set(kProgram + ".sig", {404, "no"});
        else
            m_peer.Set(kProgram + ".sig", {200, c.signature});
        m_up.m_strToday = "2000-01-01";  // the copy of the last round is stale: fetched again with its signature
        const BOOL bContinue = RunPatchwell(site, "Update", "update.ini", TRUE, TRUE, &m_up, fnStart);
        if (!c.pszReason) {
            EXPECT_EQ(bContinue, FALSE);
            EXPECT_EQ(started, m_strFolder + "/Patchwell");
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        EXPECT_EQ(bContinue, TRUE);
        EXPECT_TRUE(started.isEmpty());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QLatin1String(c.pszReason))) << qPrintable(shown[0]);
        QString why;
        EXPECT_FALSE(VerifyDownloadedProgram(m_strFolder + "/Patchwell", &why));
        EXPECT_TRUE(why.contains(QLatin1String(c.pszReason))) << qPrintable(why);
    }
    ASSERT_GE(args.size(), 5);
    EXPECT_EQ(args[0], QStringLiteral("https://127.0.0.1:%1/patchwell/80vxnew/x64/update/").arg(m_peer.Port()));
    EXPECT_EQ(args[3], QStringLiteral("Update"));
    EXPECT_EQ(args.mid(4),
              (QStringList{"[HEADER]|KT420 Mini|2|KT420Mini|2.0.0.0|/opt/kt", "[FILE]|a.bin|1.0|2026-01-01|d|abc"}));
}

TEST_F(AutoUpdaterTest, RunPatchwellRefusesPlainHttpAndTakesALocalShare)
{
    HttpPeer plain;
    plain.Set("/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=update.ini",
              {200, UpdateIni("KT420Mini", "2.0.0.0", "Patchwell")});
    int starts = 0;
    auto fnStart = [&](const QString&, const QStringList&) {
        ++starts;
        return true;
    };
    EXPECT_EQ(RunPatchwell(CUpdateSite{"http", QStringLiteral("127.0.0.1:%1").arg(plain.Port())}, "update",
                           "update.ini", TRUE, TRUE, &m_up, fnStart),
              TRUE);
    EXPECT_TRUE(plain.Requests().isEmpty());
    // A share the settings name: the list and the signed program from its folder.
    const QByteArray maker(32, '\x21');
    kttest::WriteAll(UpdateKeyFile(), ReleasePublicKeyOf(maker).toBase64() + "\n");
    const QString share = kttest::MakeTempFolder("updateshare");
    QDir().mkpath(share + "/update");
    const QByteArray program = "#!/bin/sh\nexit 0\n";
    kttest::WriteAll(share + "/update/update.ini", UpdateIni("KT420Mini", "2.0.0.0", "Patchwell"));
    kttest::WriteAll(share + "/update/Patchwell", program);
    kttest::WriteAll(share + "/update/Patchwell.sig", SignText(maker, program));
    QStringList args;
    EXPECT_EQ(RunPatchwell(CUpdateSite{"file", share}, "update", "update.ini", TRUE, TRUE, &m_up,
                           [&](const QString&, const QStringList& a) {
                               args = a;
                               return true;
                           }),
              FALSE);
    EXPECT_EQ(args.value(0), QUrl::fromLocalFile(share).toString() + "/update/");
    EXPECT_EQ(starts, 0);
}

TEST_F(AutoUpdaterTest, RunPatchwellEndsQuietlyOnFailures)
{
    int starts = 0;
    auto fnStart = [&](const QString&, const QStringList&) {
        ++starts;
        return true;
    };
    CUpdateSite site{"https", QStringLiteral("127.0.0.1:%1").arg(m_peer.Port())};
    EXPECT_EQ(RunPatchwell(site, "update", "update.ini", TRUE, TRUE, &m_up, fnStart), TRUE);           // 404 list
    EXPECT_EQ(RunPatchwell(CUpdateSite{}, "update", "update.ini", TRUE, TRUE, &m_up, fnStart), TRUE);  // no server
    // Not newer and checked: the list is deleted and nothing starts.
    m_peer.Set("/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=update.ini",
               {200, UpdateIni("KT420Mini", "1.0.0.0", "Patchwell")});
    EXPECT_EQ(RunPatchwell(site, "update", "update.ini", TRUE, TRUE, &m_up, fnStart), TRUE);
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + "/update.ini"));
    // A debug list clears the check: the updater is still fetched and started.
    m_peer.Set("/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=update-debug.ini",
               {200, UpdateIni("Other", "1.0.0.0", "Patchwell")});
    const QByteArray maker(32, '\x31');
    kttest::WriteAll(UpdateKeyFile(), ReleasePublicKeyOf(maker).toBase64() + "\n");
    m_peer.Set("/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=Patchwell", {200, "#!/bin/sh\n"});
    m_peer.Set("/patchwell/80vxnew/nocache.php?mach=x64&path=update&file=Patchwell.sig",
               {200, SignText(maker, "#!/bin/sh\n")});
    EXPECT_EQ(RunPatchwell(site, "update", "update-debug.ini", TRUE, TRUE, &m_up, fnStart), FALSE);
    EXPECT_EQ(starts, 1);
}

TEST_F(AutoUpdaterTest, ClearUpdateCacheRemovesListsOnly)
{
    for (const char* psz : {"update.ini", "update-all.ini", "Patchwell.zip", "keep.txt"})
        kttest::WriteAll(m_strFolder + "/" + psz, "x");
    ClearUpdateCache("Update", "update.ini");
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + "/update.ini"));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + "/update-all.ini"));
    EXPECT_FALSE(QFileInfo::exists(m_strFolder + "/Patchwell.zip"));
    EXPECT_TRUE(QFileInfo::exists(m_strFolder + "/keep.txt"));
}

}  // namespace
