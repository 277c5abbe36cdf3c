#pragma once
// The update step of start-up: the copy from a network share, the online update when the update
// server answers, then an upgrader from a removable drive or the local copy. It is what the
// application object's m_fnUpdateStep runs: FALSE when an upgrader took over (the start ends).
#include <QString>

#include <functional>

#include "remote/update/AutoUpdater.h"
#include "remote/update/DriveUpgrade.h"

class CTunedeckApp;

class CStartupUpdate {
public:
    CUpdateSite m_site;  // from the server settings
    QString m_strRemotePath = QStringLiteral("Update");
    QString m_strRemoteFile = QStringLiteral("update.ini");
    BOOL m_bCheck = TRUE;
    BOOL m_bSilent = FALSE;
    CDriveUpgrade m_drives;
    CAutoUpdater* m_pUpdater = nullptr;  // null: one of its own
    // The question boxes (Yes true); without a display the answer is No.
    std::function<bool(const QString& strTitle, const QString& strText)> m_fnAskYesNo;
    // The message boxes that say why an update was refused; without a display it is only logged.
    std::function<void(const QString& strTitle, const QString& strText)> m_fnShowMessage;
    // Whether the update server answers (IsInternetReachable).
    std::function<int()> m_fnInternetReachable;  // default: IsInternetReachable
    // Starts a program (the upgrader without arguments, Patchwell with its arguments).
    std::function<bool(const QString&, const QStringList&)> m_fnStart;  // default: ShellExecuteProgram

    CStartupUpdate();
    BOOL Run(CTunedeckApp& app);
};

// The player's update step (the application object's m_fnUpdateStep): the maker's server from the
// server settings, questions in a message box (No without a display).
BOOL RunStartupUpdateStep(CTunedeckApp& app);
// The question box of the update and upgrade offers: true for Yes.
bool AskUpgradeQuestion(const QString& strTitle, const QString& strText);
// Why an update or upgrade was refused: logged, and shown where there is a display.
void ShowUpgradeMessage(const QString& strTitle, const QString& strText);
