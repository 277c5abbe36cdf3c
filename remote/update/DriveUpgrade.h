#pragma once
// Upgrade from a network share, the local copy or a removable drive: an "update.txt" in a folder
// "zemoupdate" names the release's versions, with the upgrader `KT420MiniUpgrade` beside it. Drive
// letters become mounted volumes here: network mounts (cifs, nfs, ...) and removable drives.
//
// An upgrader is offered only when it passes the release signature check (VerifyDownloadedProgram):
// a stick or share cannot make the player start a program of its own, and without the maker's key
// installed nothing is started.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/WinTypes.h"

struct UpdateVolume {
    QString strRoot;
    bool bNetwork = false;
    bool bRemovable = false;
};

// The mounted volumes (from /proc/self/mounts and /sys/block).
QList<UpdateVolume> ListUpdateVolumes();

constexpr const char* kszUpgraderName = "KT420MiniUpgrade";

struct UpdateTxtVersions {
    QString strProgram;      // "kt420mini:" line
    QString strTouchClient;  // "flicktab:" line (on a network drive also any other ":" line)
    bool bFound = false;     // the file could be read
};
// Reads update.txt (UTF-16LE or UTF-8 with a byte-order mark, or 8-bit text).
UpdateTxtVersions ReadUpdateTxt(const QString& strPath, bool bNetworkRules);

class CDriveUpgrade {
public:
    // The volumes to look at (tests give folders).
    std::function<QList<UpdateVolume>()> m_fnVolumes = ListUpdateVolumes;
    // The program's own release version.
    QString m_strOwnVersion;
    // The local copy: "index/zemoupdate" of the system-drive application folder.
    QString m_strLocalFolder;
    // Tells the user why an upgrader was not offered; without one the reason is only logged.
    std::function<void(const QString& strText)> m_fnShowMessage;

    CDriveUpgrade();

    // The root of the first network volume that holds zemoupdate/update.txt; empty when none does.
    QString FindNetworkUpdateDrive() const;
    // Copies newer update files from the drive (found when strDrive is empty) to the local copy;
    // false only when no source drive is known.
    bool CopyUpdateFromNetworkDrive(const QString& strDrive) const;
    // Above 0 when the local copy's upgrader is newer than this program; the path is set then.
    int FindLocalUpgrader(QString& strPath) const;
    // True with the upgrader of the first removable volume (among the given roots; all when empty)
    // that offers one.
    bool FindRemovableUpgrader(const QStringList& arrRoots, QString& strPath) const;

    // The start-up order: network copy, then the removable drives ("Do you want to USB upgrade the
    // program?"), else the local copy ("Do you want to Local upgrade the program?"). FALSE when an
    // upgrader was started (the start-up ends).
    // bCopyFirst: run the network copy first (the start-up step runs it itself before the online update).
    BOOL RunStartupUpgrade(const std::function<bool(const QString&)>& fnAskYesNo,
                           const std::function<bool(const QString&)>& fnStart, bool bCopyFirst = true) const;
    // A newly mounted volume: the same offer for its roots. TRUE when the upgrader was started (the
    // frame then closes).
    BOOL OnVolumeArrival(const QStringList& arrRoots, const std::function<bool(const QString&)>& fnAskYesNo,
                         const std::function<bool(const QString&)>& fnStart) const;

private:
    bool Offer(const QString& strPath, const QString& strQuestion,
               const std::function<bool(const QString&)>& fnAskYesNo,
               const std::function<bool(const QString&)>& fnStart) const;
};

// The arguments an upgrader found on a drive or in the local copy is started with: this installation
// as the program folder (so the release key it trusts is the installed one, never one beside the
// upgrader) and the payload beside the upgrader.
QStringList UpgraderArguments(const QString& strUpgrader);

// The release version of this installation ("VERSION" beside the program).
QString OwnReleaseVersion();
// A version text that begins with a number other than 0.
bool BeginsWithNonZeroNumber(const QString& strVersion);
