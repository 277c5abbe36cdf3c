#pragma once
// The release that the upgrader installs: three ZIP archives shipped in a payload folder beside the
// upgrader, with a manifest of their SHA-256 hashes. Nothing of an archive is used before its hash
// matched; the archives are then read from private copies, so the files checked are the files read.
//
// Installing is one transaction over all three archives: every archive is first unpacked into a
// private staging folder inside its target folder, and only when all of them unpacked cleanly are
// the staged files renamed into place, each replaced file kept aside until the end so that a failure
// puts the old installation back.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;

// The three archives, by the numbers the player's release carries them under.
constexpr int kPayloadProgram = 129;   // into the program folder
constexpr int kPayloadPersonal = 132;  // into the personal-data folder
constexpr int kPayloadMedia = 134;     // into the media folder
constexpr const char* kszPayloadManifest = "manifest.sha256";
// The file name of an archive in the payload folder ("program.zip", "personal.zip", "media.zip");
// empty for another number.
QString PayloadArchiveName(int nResource);
QList<int> PayloadArchiveNumbers();

// One line of the manifest: "<64 hex digits>  <file name>" (the form sha256sum writes); blank lines and
// lines beginning "#" are skipped. False (with the reason) for a malformed line, a name holding a
// folder, or a name listed twice.
bool ParsePayloadManifest(const QByteArray& text, QList<QPair<QString, QByteArray>>& arrEntries, QString& strError);

class CUpgradePayload {
public:
    CUpgradePayload();
    ~CUpgradePayload();
    CUpgradePayload(const CUpgradePayload&) = delete;
    CUpgradePayload& operator=(const CUpgradePayload&) = delete;

    // Reads the manifest of the folder and copies every archive it lists into a private folder,
    // hashing while copying. An archive file present but not listed, listed but missing, or whose
    // hash differs fails the whole payload. An archive neither listed nor present is simply not
    // carried. The manifest must carry a signature by the release key in strReleaseKeyFile; without
    // that file nothing is trusted.
    bool Verify(const QString& strPayloadFolder, QString& strError, const QString& strReleaseKeyFile);
    bool IsSignatureChecked() const { return m_bSigned; }
    bool IsVerified() const { return m_bVerified; }
    // The verified private copy of the archive, empty when the release does not carry it.
    QString ArchivePath(int nResource) const;

private:
    std::unique_ptr<QTemporaryDir> m_pCopies;
    QList<QPair<int, QString>> m_arrArchives;
    bool m_bVerified = false;
    bool m_bSigned = false;
};

// An entry name made a safe relative path ("a/b/c", folders without their trailing "/"), or empty
// with the reason when refused: empty names, absolute names, drive letters, backslashes, "." or ".."
// parts, control characters, and names that would reach the upgrader's own work folders.
QString SafeArchiveEntryPath(const QString& strEntry, QString* pstrReason = nullptr);

// The text of one entry of the archive (name compared without regard to case); false when the archive
// or the entry cannot be read. Entries larger than nMaxBytes are not read.
bool ReadArchiveEntry(const QString& strArchive, const QString& strEntry, QByteArray& data, qint64 nMaxBytes = 1 << 20);

// What the unpacking reports as it goes.
struct UnpackProgress {
    std::function<void(int nEntries)> fnBegin;                        // the archive holds that many entries
    std::function<void(int nIndex, const QString& strName)> fnEntry;  // before entry nIndex
    std::function<void(int nIndex)> fnEntryDone;
};

class CInstallTransaction {
public:
    CInstallTransaction() = default;
    ~CInstallTransaction();  // an open transaction is rolled back
    CInstallTransaction(const CInstallTransaction&) = delete;
    CInstallTransaction& operator=(const CInstallTransaction&) = delete;

    // Unpacks the archive into a staging folder inside the target folder (created when missing).
    // Any refused or damaged entry fails the archive; private-key files are left out (each
    // installation makes its own). False with the reason.
    bool StageArchive(const QString& strArchive, const QString& strTargetFolder, const UnpackProgress& progress,
                      QString& strError);
    // Moves every staged file into place; on the first failure everything already moved is put back.
    bool Commit(QString& strError);
    // Puts back what Commit moved (when it has not finished) and removes the staging folders.
    void Rollback();

    int StagedFileCount() const;
    QStringList SkippedEntries() const { return m_arrSkipped; }

private:
    struct Staged {
        QString strRelative;
        bool bFolder = false;
    };
    struct Target {
        QString strRoot;     // canonical target folder
        QString strStaging;  // private folder inside it
        QString strBackup;   // where replaced files wait, inside it
        QList<Staged> arrEntries;
    };
    struct Moved {
        QString strTarget;
        QString strBackup;  // empty: the file was new
    };
    bool CommitTarget(Target& target, QString& strError);
    void Cleanup();

    QList<Target> m_arrTargets;
    QList<Moved> m_arrMoved;
    QStringList m_arrSkipped;
    bool m_bCommitted = false;
    bool m_bKeepBackups = false;  // an old file could not be put back: its copy must survive
};
