/*
 * Exercises upgrades found on drives: reading update.txt, choosing an upgrader on a stick, copying
 * one from a network share to the local folder, and asking before it is started. The fixture hands
 * temporary folders to the upgrade object through m_fnVolumes and installs a key file, against
 * which an upgrader's signature is checked before it is offered. Tests change the folders step by
 * step, so the order of the Put calls and the checks between them matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "common/TestUtil.h"
#include "remote/update/AutoUpdater.h"
#include "remote/update/DriveUpgrade.h"
#include "upgrader/UpgradeSignature.h"

namespace {

// Encodes as UTF-16 with the low byte first, which is what the FF FE mark announces: 'K' (0x004B)
// becomes 4B 00.
QByteArray Utf16Bom(const QString& s)
{
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// kMaker yields both the installed public key and the signatures made in Put, so an upgrader
// written through Put matches the installed key until a test spoils one of the two.
class DriveUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUpdateKeyFile(kttest::MakeTempFolder("key") + "/upgrade-signing.pub");
        kttest::WriteAll(UpdateKeyFile(), ReleasePublicKeyOf(kMaker).toBase64() + "\n");
        m_strStick = kttest::MakeTempFolder("stick");
        m_strShare = kttest::MakeTempFolder("share");
        // This folder lies two levels below the temporary one and is not created here, so the copy
        // under test has to make it.
        m_up.m_strLocalFolder = kttest::MakeTempFolder("local") + "/index/zemoupdate";
        m_up.m_strOwnVersion = "3.0.1.564";
        // The share carries the first flag and the stick the second, which is how the network
        // search and the removable search tell them apart.
        m_up.m_fnVolumes = [this] { return QList<UpdateVolume>{{m_strShare, true, false}, {m_strStick, false, true}}; };
    }
    // The key path is set through a free function and would outlive the fixture, so it is cleared
    // to keep later tests from reading this folder's key.
    void TearDown() override { SetUpdateKeyFile(QString()); }
    // Creates missing parent folders, so strName may hold a path such as
    // zemoupdate/payload/program.zip. Writing an upgrader again also renews its signature. A
    // failed ASSERT here ends Put alone; the calling test runs on.
    void Put(const QString& strRoot, const QString& strName, const QByteArray& data)
    {
        const QString p = strRoot + "/" + strName;
        QDir().mkpath(QFileInfo(p).absolutePath());
        ASSERT_TRUE(kttest::WriteAll(p, data));
        // Upgraders come signed by the maker, as the release step makes them.
        if (strName.endsWith(QLatin1String("KT420MiniUpgrade"))) {
            // The signature covers the file's bytes and is stored as base64 with a line end, in
            // the same form as the key file.
            ASSERT_TRUE(kttest::WriteAll(p + ".sig", SignReleaseMessage(data, kMaker).toBase64() + "\n"));
        }
    }
    const QByteArray kMaker = QByteArray(32, '\x4e');
    QString m_strStick, m_strShare;
    CDriveUpgrade m_up;
};

TEST(UpdateTxt, EncodingsAndLines)
{
    const QString dir = kttest::MakeTempFolder("txt");
    const QString text = "; comment\r\n\r\nKT420Mini : 3.0.2.1 \r\nFlicktab: 2.1\r\nOther: 9\r\n";
    const std::pair<const char*, QByteArray> files[] = {{"utf16", Utf16Bom(text)},
                                                        {"utf8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                                                        {"plain", text.toLatin1()}};
    for (const auto& [name, bytes] : files) {
        const QString p = dir + "/" + name;
        kttest::WriteAll(p, bytes);
        const UpdateTxtVersions v = ReadUpdateTxt(p, false);
        EXPECT_TRUE(v.bFound) << name;
        EXPECT_EQ(v.strProgram, QStringLiteral("3.0.2.1")) << name;
        EXPECT_EQ(v.strTouchClient, QStringLiteral("2.1")) << name;
        // On a network drive any other ":" line counts as the touch client's.
        EXPECT_EQ(ReadUpdateTxt(p, true).strTouchClient, QStringLiteral("9")) << name;
    }
    // A missing file is reported through bFound.
    EXPECT_FALSE(ReadUpdateTxt(dir + "/missing", false).bFound);
}

TEST(UpdateTxt, NonZeroNumber)
{
    EXPECT_TRUE(BeginsWithNonZeroNumber("3.0"));
    // Only the leading number counts: 0.9 starts with 0 and fails although the version as a whole
    // is above zero.
    EXPECT_FALSE(BeginsWithNonZeroNumber("0.9"));
    EXPECT_FALSE(BeginsWithNonZeroNumber("v3"));
    EXPECT_FALSE(BeginsWithNonZeroNumber(""));
}

TEST_F(DriveUpgradeTest, StickWithSameVersionOffersNothing)
{
    Put(m_strStick, "zemoupdate/update.txt", "kt420mini: 3.0.1.564\n");
    Put(m_strStick, "zemoupdate/KT420MiniUpgrade", "prog");
    QString p;
    // An empty root list does not narrow the search; a filled one limits it to the roots it names,
    // as the last check shows.
    EXPECT_FALSE(m_up.FindRemovableUpgrader({}, p));
    Put(m_strStick, "zemoupdate/update.txt", "kt420mini: 3.0.1.600\n");
    EXPECT_TRUE(m_up.FindRemovableUpgrader({}, p));
    EXPECT_EQ(p, m_strStick + "/zemoupdate/KT420MiniUpgrade");
    // The stick's newer files were copied to the local copy on the way.
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/KT420MiniUpgrade"), QByteArray("prog"));
    // Other roots than the one that arrived are not looked at.
    EXPECT_FALSE(m_up.FindRemovableUpgrader({"/elsewhere"}, p));
}

// Without an update.txt there is no version to compare, so the upgrader's presence is enough to
// offer it.
TEST_F(DriveUpgradeTest, StickWithoutUpdateTxtOffersRootUpgrader)
{
    QString p;
    EXPECT_FALSE(m_up.FindRemovableUpgrader({}, p));
    Put(m_strStick, "KT420MiniUpgrade", "prog");
    EXPECT_TRUE(m_up.FindRemovableUpgrader({}, p));
    EXPECT_EQ(p, m_strStick + "/KT420MiniUpgrade");
    Put(m_strStick, "zemoupdate/KT420MiniUpgrade", "prog2");
    EXPECT_TRUE(m_up.FindRemovableUpgrader({}, p));
    // Both places hold an upgrader now, and the one in zemoupdate wins over the one in the root.
    EXPECT_EQ(p, m_strStick + "/zemoupdate/KT420MiniUpgrade");
}

TEST_F(DriveUpgradeTest, NetworkCopyRules)
{
    EXPECT_EQ(m_up.FindNetworkUpdateDrive(), QString());
    EXPECT_FALSE(m_up.CopyUpdateFromNetworkDrive(QString()));
    Put(m_strShare, "zemoupdate/update.txt", "flicktab: 1.0\n");  // no program line
    Put(m_strShare, "zemoupdate/KT420MiniUpgrade", "up1");
    EXPECT_EQ(m_up.FindNetworkUpdateDrive(), m_strShare);
    // The result is true even when no file is copied, so only the file checks show whether a copy
    // took place.
    EXPECT_TRUE(m_up.CopyUpdateFromNetworkDrive(QString()));
    EXPECT_FALSE(QFileInfo::exists(m_up.m_strLocalFolder + "/update.txt"));  // copies nothing

    // The program line now gives a version while the local folder has none, so the upgrader and
    // the touch client's file are both copied.
    Put(m_strShare, "zemoupdate/update.txt", "kt420mini: 3.0.1.600\nflicktab: 1.0\n");
    Put(m_strShare, "zemoupdate/FlicktabUpdate", "fl1");
    Put(m_strShare, "zemoupdate/payload/manifest.sha256", "m");
    Put(m_strShare, "zemoupdate/payload/manifest.sha256.sig", "s");
    Put(m_strShare, "zemoupdate/payload/program.zip", "z");
    EXPECT_TRUE(m_up.CopyUpdateFromNetworkDrive(QString()));
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/KT420MiniUpgrade"), QByteArray("up1"));
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/KT420MiniUpgrade.sig"),
              kttest::ReadAll(m_strShare + "/zemoupdate/KT420MiniUpgrade.sig"));
    // The release the upgrader installs travels with it.
    for (const char* psz : {"manifest.sha256", "manifest.sha256.sig", "program.zip"})
        EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/payload/" + psz),
                  kttest::ReadAll(m_strShare + "/zemoupdate/payload/" + psz))
            << psz;
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/FlicktabUpdate"), QByteArray("fl1"));

    // Same versions: nothing is copied again ...
    Put(m_strShare, "zemoupdate/KT420MiniUpgrade", "up2");
    // The contents change but update.txt does not: the decision rests on the versions, not on the
    // bytes of the files.
    Put(m_strShare, "zemoupdate/FlicktabUpdate", "fl2");
    EXPECT_TRUE(m_up.CopyUpdateFromNetworkDrive(QString()));
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/KT420MiniUpgrade"), QByteArray("up1"));
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/FlicktabUpdate"), QByteArray("fl1"));
    // ... unless the local upgrader is missing.
    QFile::remove(m_up.m_strLocalFolder + "/KT420MiniUpgrade");
    EXPECT_TRUE(m_up.CopyUpdateFromNetworkDrive(QString()));
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/KT420MiniUpgrade"), QByteArray("up2"));
    // The two programs are decided separately: the missing upgrader is fetched as up2, while the
    // touch client's file stays at fl1 although the share holds fl2.
    EXPECT_EQ(kttest::ReadAll(m_up.m_strLocalFolder + "/FlicktabUpdate"), QByteArray("fl1"));
}

TEST_F(DriveUpgradeTest, LocalUpgraderAndStartupOrder)
{
    QString p;
    EXPECT_EQ(m_up.FindLocalUpgrader(p), 0);
    Put(m_up.m_strLocalFolder, "update.txt", "kt420mini: 3.0.2.0\n");
    Put(m_up.m_strLocalFolder, "KT420MiniUpgrade", "up");
    EXPECT_EQ(m_up.FindLocalUpgrader(p), 1);
    EXPECT_EQ(p, m_up.m_strLocalFolder + "/KT420MiniUpgrade");

    QStringList questions;
    QString started;
    auto fnAsk = [&](const QString& q) {
        questions << q;
        return false;
    };
    auto fnStart = [&](const QString& s) {
        started = s;
        return true;
    };
    EXPECT_EQ(m_up.RunStartupUpgrade(fnAsk, fnStart), TRUE);  // No: the player goes on
    EXPECT_EQ(questions, QStringList{"Do you want to Local upgrade the program?"});
    EXPECT_TRUE(started.isEmpty());

    // The local upgrader is still there, yet only the USB question is asked below: the stick comes
    // first.
    Put(m_strStick, "KT420MiniUpgrade", "stick");
    questions.clear();
    auto fnYes = [&](const QString& q) {
        questions << q;
        return true;
    };
    // FALSE tells the caller not to go on, because the upgrader was started.
    EXPECT_EQ(m_up.RunStartupUpgrade(fnYes, fnStart), FALSE);
    EXPECT_EQ(questions, QStringList{"Do you want to USB upgrade the program?"});
    EXPECT_EQ(started, m_strStick + "/KT420MiniUpgrade");

    // Cleared so that the next check cannot pass on the path left by the startup run.
    started.clear();
    // TRUE means here that the upgrader was started, the reverse of RunStartupUpgrade.
    EXPECT_EQ(m_up.OnVolumeArrival({m_strStick}, fnYes, fnStart), TRUE);
    EXPECT_EQ(started, m_strStick + "/KT420MiniUpgrade");
}

TEST_F(DriveUpgradeTest, OnlyAnUpgraderSignedWithTheInstalledKeyIsOffered)
{
    struct Case {
        const char* pszWhat;
        // Runs after the key and a signed upgrader are in place, so a case differs from the
        // genuine one by a single change.
        std::function<void()> fnSpoil;
        const char* pszReason;  // null: offered
    };
    const QString upgrader = m_strStick + "/KT420MiniUpgrade";
    const Case cases[] = {
        {"attacker-built, unsigned", [&] { QFile::remove(upgrader + ".sig"); }, "not signed"},
        {"signed with another key",
         [&] {
             // The signature covers the right bytes, "stick", and is well formed, so the key is
             // the only thing that can make it fail.
             kttest::WriteAll(upgrader + ".sig", SignReleaseMessage("stick", QByteArray(32, 'o')).toBase64() + "\n");
         },
         "does not match"},
        {"no key installed", [&] { QFile::remove(UpdateKeyFile()); }, "no release key is installed"},
        {"genuine", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Written anew in each round because one case deletes the key file; Put likewise restores
        // the signature.
        kttest::WriteAll(UpdateKeyFile(), ReleasePublicKeyOf(kMaker).toBase64() + "\n");
        Put(m_strStick, "KT420MiniUpgrade", "stick");
        c.fnSpoil();
        int asked = 0, starts = 0;
        QStringList shown;
        m_up.m_fnShowMessage = [&](const QString& s) { shown << s; };
        const BOOL bStarted = m_up.OnVolumeArrival(
            {m_strStick},
            [&](const QString&) {
                ++asked;
                return true;
            },
            [&](const QString&) {
                ++starts;
                return true;
            });
        EXPECT_EQ(bStarted, c.pszReason ? FALSE : TRUE);
        // A refused upgrader must not even lead to a question, so the signature check has to come
        // before the prompt.
        EXPECT_EQ(asked, c.pszReason ? 0 : 1);
        EXPECT_EQ(starts, c.pszReason ? 0 : 1);
        if (c.pszReason) {
            // An ASSERT, since shown[0] must not be read when no message came.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].contains(QLatin1String(c.pszReason))) << qPrintable(shown[0]);
        }
    }
}

TEST(UpgraderArguments, InstalledProgramFolderAndThePayloadBesideTheUpgrader)
{
    const QStringList args = UpgraderArguments("/media/stick/zemoupdate/KT420MiniUpgrade");
    ASSERT_EQ(args.size(), 2);
    EXPECT_TRUE(args[0].startsWith("-program=/"));
    // The program folder comes from the installation, not from the place the upgrader lies in;
    // only the payload path follows the upgrader.
    EXPECT_FALSE(args[0].contains("stick"));
    EXPECT_EQ(args[1], QStringLiteral("-payload=/media/stick/zemoupdate/payload"));
}

}  // namespace
