/*
 * Runs the update stages in a fixed order and ends early when one of them hands over to another
 * program. Run passes one set of callbacks for questions, messages and program starts to both the
 * online updater and the drive upgrade. RunStartupUpdateStep fills a CStartupUpdate with the
 * server settings and the real message boxes. Those boxes write to the log, and open a window only
 * where somebody can see it.
 */
#include "remote/update/StartupUpdate.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "remote/cloud/ServerSettings.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"

CStartupUpdate::CStartupUpdate()
    : m_fnInternetReachable([] { return IsInternetReachable(FALSE); }),
      m_fnStart(
          [](const QString& strProgram, const QStringList& args) { return ShellExecuteProgram(strProgram, args) > 0; })
{
}

BOOL CStartupUpdate::Run(CTunedeckApp& app)
{
    m_drives.CopyUpdateFromNetworkDrive(QString());
    app.m_bUpdateServerReachable = m_fnInternetReachable && m_fnInternetReachable() ? 1 : 0;
    if (app.m_bUpdateServerReachable) {
        ClearUpdateCache(m_strRemotePath, m_strRemoteFile);
        std::unique_ptr<CAutoUpdater> pOwn;
        CAutoUpdater* pUpdater = m_pUpdater;
        // An updater set from outside is used and not deleted here. Otherwise pOwn holds one that
        // lives to the end of this block, which is past the RunPatchwell call that uses it.
        if (!pUpdater) {
            pOwn = std::make_unique<CAutoUpdater>();
            pUpdater = pOwn.get();
        }
        pUpdater->m_fnAskYesNo = m_fnAskYesNo;
        pUpdater->m_fnShowMessage = m_fnShowMessage;
        if (!RunPatchwell(m_site, m_strRemotePath, m_strRemoteFile, m_bCheck, m_bSilent, pUpdater, m_fnStart))
            return FALSE;
    }
    // An empty callback counts as No, so without a question box nothing is accepted.
    auto fnAsk = [this](const QString& strQuestion) {
        return m_fnAskYesNo && m_fnAskYesNo(QStringLiteral("KT420Mini"), strQuestion);
    };
    auto fnStart = [this](const QString& strProgram) {
        return m_fnStart && m_fnStart(strProgram, UpgraderArguments(strProgram));
    };
    // This wrapper stays stored in m_drives and holds this, so a copied CStartupUpdate would still
    // report through the original object.
    m_drives.m_fnShowMessage = [this](const QString& strText) {
        if (m_fnShowMessage)
            m_fnShowMessage(QStringLiteral("KT420Mini"), strText);
    };
    return m_drives.RunStartupUpgrade(fnAsk, fnStart, false);
}

namespace {
bool HasDisplay()
{
    // The cast gives null for a plain QCoreApplication, which cannot open a message box.
    const QString strPlatform = QGuiApplication::platformName();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && strPlatform != QLatin1String("offscreen") &&
           strPlatform != QLatin1String("minimal");
}
}  // namespace

void ShowUpgradeMessage(const QString& strTitle, const QString& strText)
{
    PrintMessage("%s : %s\n", qUtf8Printable(strTitle), qUtf8Printable(strText));
    if (HasDisplay())
        QMessageBox::warning(nullptr, strTitle, strText);
}

bool AskUpgradeQuestion(const QString& strTitle, const QString& strText)
{
    // Without a screen nobody can answer: the run goes on as it is.
    if (!HasDisplay()) {
        PrintMessage("%s : %s (no display: No)\n", qUtf8Printable(strTitle), qUtf8Printable(strText));
        return false;
    }
    // No is the default button, so pressing Enter does not start an upgrade.
    return QMessageBox::question(nullptr, strTitle, strText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

BOOL RunStartupUpdateStep(CTunedeckApp& app)
{
    // The reachability probe asks the same server the update comes from.
    SetReachabilityServer(GetUpdateServerName, GetUpdateServerScheme, 0);
    CStartupUpdate update;
    update.m_site.strScheme = GetUpdateServerScheme();
    update.m_site.strHost = GetUpdateServerName();
    update.m_strRemotePath = GetUpdateRemotePath(QStringLiteral("Update"));
    update.m_strRemoteFile = GetUpdateRemoteFile();
    update.m_fnAskYesNo = AskUpgradeQuestion;
    update.m_fnShowMessage = ShowUpgradeMessage;
    return update.Run(app);
}
