#pragma once
// The upgrade run: verify the carried release, show the versions, ask once, close the player and its
// companion programs, clear the songbook's transient data, install the three archives as one
// transaction and start the player again. The run drives its progress and questions through
// IUpgradeUi, so the dialog shows it and tests follow it without a window.
#include <QString>
#include <QStringList>

#include <functional>

#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeProcesses.h"

struct UpgradeFolders {
    QString strProgram;   // the player's own files
    QString strPersonal;  // the personal-data folder ("Utility/" and the rest)
    QString strMedia;     // the media folder ("Lyriva/", "index/")
};

struct CUpgradeOptions {
    bool bRestart = false;      // "-restart": nothing is closed or cleared before the question
    bool bDowngrade = false;    // "-downgrade": an older release may replace a newer one
    int nScriptedAnswer = -1;   // "-yes" 1, "-no" 0: no message boxes, the question answered so
    int msCloseTimeout = 5000;  // "-timeout=ms": how long a closed program has to end
    QString strPayloadFolder;   // "-payload=folder"
    UpgradeFolders folders;     // "-program=", "-personal=", "-media="

    // The defaults: the program folder is the upgrader's own, the payload its "payload" sub-folder,
    // the personal-data and media folders the data root.
    static CUpgradeOptions Defaults();
    // Every argument (the program path included) compared without regard to case; anything not
    // recognised is ignored.
    static CUpgradeOptions FromArguments(const QStringList& arrArgs);
};

// The version of a program file as "%u.%u.%u.%u", from the "VERSION" text file beside it (Linux
// program files carry no version block); empty when the program or the file is missing or unreadable.
QString GetExeFileVersion(const QString& strPath);
// The same for the player carried in the program archive: its "VERSION" entry, read in memory.
QString GetPayloadProgramVersion(const QString& strArchive);
// "1.2" -> "1.2.0.0"; empty unless 1 to 4 dotted numbers of at most 65535 each.
QString NormalizeVersionText(const QString& strText);

// Deletes everything below the folder (links removed, never followed); the folder itself too when
// bRemoveFolder is set.
void EmptyFolder(const QString& strFolder, BOOL bRemoveFolder);

class IUpgradeUi {
public:
    virtual void SetStatusRange(int nMax) = 0;  // progress within one archive
    virtual void SetStatusPos(int nPos) = 0;
    virtual void SetTotalPos(int nPos) = 0;                  // progress over the archives, 0-100
    virtual void SetStatusText(const QString& strText) = 0;  // text 1002
    virtual void SetTotalText(const QString& strText) = 0;   // text 1003
    virtual void ShowInformation(const QString& strText, const QString& strCaption) = 0;
    virtual bool AskYesNo(const QString& strText, const QString& strCaption) = 0;
    virtual void ShowError(const QString& strText) = 0;

protected:
    ~IUpgradeUi() = default;
};

enum class UpgradeOutcome {
    kInstalled,  // everything installed
    kDeclined,   // the question was answered No
    kRefused,    // an older release without "-downgrade"
    kFailed,     // the payload, the closing or the installing failed; the old files stay
};

class CUpgradeRun {
public:
    CUpgradeRun(const CUpgradeOptions& options, IUpgradeUi& ui);

    // Verifies the payload and reads both versions; false when the payload cannot be trusted.
    bool Prepare();
    // "ZEMO KT420 Mini ... Current Version : v... Update Version : v..."
    QString VersionMessage() const;
    // The whole run after Prepare (and the version message): always ends with the player started
    // again unless it is still running.
    UpgradeOutcome OnUpgrade();

    QString m_strProgramFileName = QStringLiteral("KT420Mini");
    QString m_strPayloadVersion;
    QString m_strInstalledVersion;
    QString m_strError;  // why the run failed
    // How program windows are reached, and how the player is started (program, working folder);
    // tests replace them.
    CWindowCloser m_closer;
    std::function<bool(const QString& strProgram, const QString& strFolder)>
        m_fnStartProgram;  // default: detached start

    QStringList InstallFolders() const;

private:
    bool ClosePrograms();
    void ClearSongbookData();
    bool Stage(CInstallTransaction& transaction);
    void StartPlayer();
    UpgradeOutcome Fail(const QString& strError);

    CUpgradeOptions m_options;
    IUpgradeUi& m_ui;
    CUpgradePayload m_payload;
    bool m_bPrepared = false;
};
