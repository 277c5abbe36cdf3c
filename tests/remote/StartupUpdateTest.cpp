#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "remote/update/StartupUpdate.h"
#include "shell/TunedeckApp.h"

namespace {

TEST(StartupUpdate, OfflineGoesOnToDrivesAndStartsNothingUnasked)
{
    SetUpdateKeyFile(kttest::MakeTempFolder("nokey") + "/upgrade-signing.pub");
    const QString stick = kttest::MakeTempFolder("stick");
    CStartupUpdate step;
    step.m_drives.m_strLocalFolder = kttest::MakeTempFolder("local");
    step.m_drives.m_strOwnVersion = "1.0.0.0";
    step.m_drives.m_fnVolumes = [&] { return QList<UpdateVolume>{{stick, false, true}}; };
    int reachableCalls = 0;
    step.m_fnInternetReachable = [&] { ++reachableCalls; return 0; };
    QStringList questions, started;
    step.m_fnAskYesNo = [&](const QString&, const QString& q) { questions << q; return true; };
    step.m_fnStart = [&](const QString& p, const QStringList&) { started << p; return true; };
    CTunedeckApp app;
    app.m_bUpdateServerReachable = 1;
    EXPECT_EQ(step.Run(app), TRUE);  // nothing anywhere
    EXPECT_EQ(app.m_bUpdateServerReachable, 0);
    EXPECT_EQ(reachableCalls, 1);
    EXPECT_TRUE(questions.isEmpty());

    ASSERT_TRUE(kttest::WriteAll(stick + "/KT420MiniUpgrade", "x"));
    EXPECT_EQ(step.Run(app), FALSE);  // the upgrader took over
    EXPECT_EQ(questions, QStringList{"Do you want to USB upgrade the program?"});
    EXPECT_EQ(started, QStringList{stick + "/KT420MiniUpgrade"});
    SetUpdateKeyFile(QString());
}

}  // namespace
