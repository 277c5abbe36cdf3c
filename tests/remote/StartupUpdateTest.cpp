/*
 * Takes one startup update step through three runs: an empty stick, an unsigned upgrader on it,
 * then a signed one. Fake hooks supply the drives and the internet probe and record questions,
 * messages and launches. The runs share the step, the stick folder and the recorded lists, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "remote/update/StartupUpdate.h"
#include "shell/TunedeckApp.h"
#include "upgrader/UpgradeSignature.h"

namespace {

TEST(StartupUpdate, OfflineGoesOnToDrivesAndStartsNothingUnasked)
{
    // The path must be set first, because UpdateKeyFile() below then names the file that receives
    // the public key.
    SetUpdateKeyFile(kttest::MakeTempFolder("key") + "/upgrade-signing.pub");
    // One set of bytes yields both the public key and the later signature, so the two match.
    const QByteArray maker(32, '\x2f');
    kttest::WriteAll(UpdateKeyFile(), ReleasePublicKeyOf(maker).toBase64() + "\n");
    const QString stick = kttest::MakeTempFolder("stick");
    CStartupUpdate step;
    step.m_drives.m_strLocalFolder = kttest::MakeTempFolder("local");
    step.m_drives.m_strOwnVersion = "1.0.0.0";
    step.m_drives.m_fnVolumes = [&] { return QList<UpdateVolume>{{stick, false, true}}; };
    int reachableCalls = 0;
    step.m_fnInternetReachable = [&] {
        ++reachableCalls;
        return 0;
    };
    QStringList questions, started;
    step.m_fnAskYesNo = [&](const QString&, const QString& q) {
        questions << q;
        return true;
    };
    QStringList startArgs;
    step.m_fnStart = [&](const QString& p, const QStringList& a) {
        started << p, startArgs = a;
        return true;
    };
    CTunedeckApp app;
    // Starts at 1 so that the 0 expected after the run proves the step stored the probe's answer.
    app.m_bUpdateServerReachable = 1;
    EXPECT_EQ(step.Run(app), TRUE);  // nothing anywhere
    EXPECT_EQ(app.m_bUpdateServerReachable, 0);
    EXPECT_EQ(reachableCalls, 1);
    EXPECT_TRUE(questions.isEmpty());

    // An upgrader on the stick without the maker's signature: refused, and the user is told why.
    ASSERT_TRUE(kttest::WriteAll(stick + "/KT420MiniUpgrade", "x"));
    QStringList shown;
    step.m_fnShowMessage = [&](const QString&, const QString& text) { shown << text; };
    EXPECT_EQ(step.Run(app), TRUE);
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("not signed")) << qPrintable(shown[0]);

    // The signed message has to equal the upgrader file's content, here "x".
    ASSERT_TRUE(kttest::WriteAll(stick + "/KT420MiniUpgrade.sig", SignReleaseMessage("x", maker).toBase64() + "\n"));
    EXPECT_EQ(step.Run(app), FALSE);  // the upgrader took over
    // One question over all three runs means the unsigned upgrader was refused before the user was
    // asked.
    EXPECT_EQ(questions, QStringList{"Do you want to USB upgrade the program?"});
    EXPECT_EQ(started, QStringList{stick + "/KT420MiniUpgrade"});
    EXPECT_EQ(startArgs.value(1), "-payload=" + stick + "/payload");
    SetUpdateKeyFile(QString());
}

}  // namespace
