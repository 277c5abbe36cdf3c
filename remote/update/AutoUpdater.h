#pragma once
// The online self-update: the update list from the update server, the decision whether the listed
// release is newer than the running program, the download (and unpacking) of the auto-update program
// `Patchwell` that the list names, and its start with the list's file lines. The player then quits.
//
// A downloaded program is run only when its signature checks out against the maker's key installed
// beside the player (the upgrader's own rule); without that key nothing is run. Downloads go over
// HTTPS with the certificate verified, or come from a local share or drive the settings name
// ("file://" addresses); plain HTTP is refused.
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

// The version of a file as "%d.%d.%d.%d" (or "%d.%d"), empty when it has none.
QString GetFileVersionText(const QString& strPath);
// 1 when the first text is newer, -1 when the second is, 0 when equal; -21 / -22 when the first /
// second is empty, has a non-digit part or more than four parts. "," counts as ".".
int CompareVersionText(const QString& strA, const QString& strB);
// The running program's full path.
QString GetModulePath();
// The address rewrite of the "80vxnew" update folders into the server's "nocache.php" form.
QString RewriteUpdateAddress(const QString& strUrl);
// Parses the update list into its "|" lines ([HEADER], [UPDATE], [FILE]...); empty when the file is missing.
QStringList ReadUpdateListLines(const QString& strPath);

// True when the program may be run: only when "<program>.sig" holds a valid signature of the file by
// the maker's key installed in the program folder (upgrade-signing.pub); false with the reason when
// the key file is missing or the signature is missing or wrong.
bool VerifyDownloadedProgram(const QString& strProgram, QString* pstrReason = nullptr);
// Where the maker's key is looked for: the program folder's upgrade-signing.pub unless set.
void SetUpdateKeyFile(const QString& strPath);
QString UpdateKeyFile();
// "https://" and "file://" addresses; anything else is never fetched.
bool IsAllowedUpdateAddress(const QString& strUrl);

class CAutoUpdater {
public:
    CAutoUpdater();
    virtual ~CAutoUpdater();
    CAutoUpdater(const CAutoUpdater&) = delete;
    CAutoUpdater& operator=(const CAutoUpdater&) = delete;

    void SetUpdateServerURL(const QString& strUrl) { m_strServer = strUrl; }
    QString GetUpdateServerURL() const { return m_strServer; }

    // The HTTP status of a GET of the address; the file is written (replaced whole) only for 200. 0
    // when no status was had or the address is neither https nor a local folder ("file://": 200
    // when copied, 404 when missing).
    virtual int DownloadFile(const QString& strUrl, const QString& strLocalPath);
    // 0 when the list arrived, 4 for another status, 1 when there is no session.
    int DownloadUpdateList(const QString& strListName, const QString& strLocalFolder);
    // True when the list names this program with a newer version and the update is accepted.
    bool ReadUpdateList(const QString& strListPath, QStringList& arrLines, BOOL bSilent);
    // The auto-update program to start (downloaded or already here), or empty. Takes its line out.
    QString CheckUpdate(const QString& strLocalFolder, QStringList& arrLines);

    // The question box (title, text): Yes true. Without one, the answer is No.
    std::function<bool(const QString&, const QString&)> m_fnAskYesNo;
    // The message box (title, text) that tells why a downloaded program was not started; without one
    // the reason is only logged.
    std::function<void(const QString&, const QString&)> m_fnShowMessage;
    // The program path and name of the running program, and its version (tests set them).
    QString m_strModulePath;
    QString m_strModuleVersion;
    // Today's date "%d-%02d-%02d" (tests set it).
    QString m_strToday;
    // Largest body kept (a list or an update program).
    qint64 m_nMaxDownloadBytes = 512LL * 1024 * 1024;
    // The certificates trusted for https (a PEM file).
    QString m_strCaFile;  // default: empty, the system's certificate store

private:
    int CopyLocalFile(const QString& strSource, const QString& strLocalPath);
    void* m_hInternet = nullptr;  // the libcurl session
    QString m_strServer;
};

// The update-server site of the server settings (scheme and host). Scheme "file" names a local share
// or drive: the host is then that folder, holding "<remote path>/<list>" and the files it names.
struct CUpdateSite {
    QString strScheme = QStringLiteral("https");
    QString strHost;
};

// Runs the online update: FALSE when the auto-update program was started (the caller quits).
// fnStart starts the program with its arguments (tests replace it).
BOOL RunPatchwell(const CUpdateSite& site, const QString& strRemotePath, const QString& strRemoteFile, BOOL bCheck,
                  BOOL bSilent, CAutoUpdater* pUpdater = nullptr,
                  const std::function<bool(const QString&, const QStringList&)>& fnStart = {});

// Deletes the list file and the other update lists and Patchwell files of the folder, in the
// documents and the system-drive application folders.
void ClearUpdateCache(const QString& strFolder, const QString& strListFile);
