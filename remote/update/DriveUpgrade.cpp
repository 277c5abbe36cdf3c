#include "remote/update/DriveUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DataRoot.h"
#include "remote/update/AutoUpdater.h"
#include "shell/Algorithms.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"
#include "upgrader/UpgradePayload.h"
#include "upgrader/UpgradeRun.h"
#include "upgrader/UpgradeSignature.h"

namespace {
QString Zemo(const QString& strRoot, const QString& strName = QString())
{
    QString s = QDir(strRoot).filePath(QStringLiteral("zemoupdate"));
    return strName.isEmpty() ? s : s + u'/' + strName;
}

QString ValueAfterColon(const QString& strLine)
{
    return strLine.mid(strLine.indexOf(u':') + 1).trimmed();
}
}  // namespace

QList<UpdateVolume> ListUpdateVolumes()
{
    QList<UpdateVolume> volumes;
    QFile f(QStringLiteral("/proc/self/mounts"));
    if (!f.open(QIODevice::ReadOnly))
        return volumes;
    static const QStringList kNetwork{"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "davfs", "9p"};
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> p = line.split(' ');
        if (p.size() < 3)
            continue;
        const QString strDevice = QString::fromUtf8(p[0]);
        // Mount points escape blanks as \040.
        QString strRoot = QString::fromUtf8(p[1]).replace(QLatin1String("\\040"), QLatin1String(" "));
        UpdateVolume v;
        v.strRoot = strRoot;
        v.bNetwork = kNetwork.contains(QString::fromUtf8(p[2]));
        if (strDevice.startsWith(QLatin1String("/dev/"))) {
            QString strDisk = QFileInfo(strDevice).fileName();
            while (!strDisk.isEmpty() && !QFileInfo::exists(QStringLiteral("/sys/block/") + strDisk))
                strDisk.chop(1);
            QFile r(QStringLiteral("/sys/block/%1/removable").arg(strDisk));
            v.bRemovable = !strDisk.isEmpty() && r.open(QIODevice::ReadOnly) && r.readAll().trimmed() == "1";
        }
        if (v.bNetwork || v.bRemovable)
            volumes << v;
    }
    return volumes;
}

UpdateTxtVersions ReadUpdateTxt(const QString& strPath, bool bNetworkRules)
{
    UpdateTxtVersions v;
    CStdioFileEx file;
    if (!QFileInfo(strPath).isFile() || !file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return v;
    v.bFound = true;
    QString strLine;
    int nLines = 0;
    while (file.ReadString(strLine) && ++nLines < 10000) {
        const QString s = strLine.trimmed().toLower();
        if (s.isEmpty() || s.startsWith(u';') || !s.contains(u':'))
            continue;
        if (s.contains(QLatin1String("kt420mini")))
            v.strProgram = ValueAfterColon(s);
        else if (s.contains(QLatin1String("flicktab")) || bNetworkRules)
            v.strTouchClient = ValueAfterColon(s);
    }
    file.Close();
    return v;
}

bool BeginsWithNonZeroNumber(const QString& strVersion)
{
    qsizetype i = 0;
    while (i < strVersion.size() && strVersion[i].isDigit())
        ++i;
    return i > 0 && strVersion.left(i).toLongLong() != 0;
}

QStringList UpgraderArguments(const QString& strUpgrader)
{
    return {QStringLiteral("-program=") + platform::ProgramFolder(),
            QStringLiteral("-payload=") + QFileInfo(strUpgrader).absoluteDir().filePath(QStringLiteral("payload"))};
}

QString OwnReleaseVersion()
{
    return GetExeFileVersion(QCoreApplication::applicationFilePath());
}

CDriveUpgrade::CDriveUpgrade()
    : m_strOwnVersion(OwnReleaseVersion()), m_strLocalFolder(GetSystemDriveAppPath(QStringLiteral("index/zemoupdate")))
{
}

QString CDriveUpgrade::FindNetworkUpdateDrive() const
{
    for (const UpdateVolume& v : m_fnVolumes())
        if (v.bNetwork && QFileInfo(Zemo(v.strRoot, QStringLiteral("update.txt"))).isFile())
            return v.strRoot;
    return {};
}

bool CDriveUpgrade::CopyUpdateFromNetworkDrive(const QString& strDriveIn) const
{
    QString strDrive = FindNetworkUpdateDrive();
    PrintMessage("Network drive (%s), %s\n", qUtf8Printable(strDrive), qUtf8Printable(strDriveIn));
    if (!strDriveIn.isEmpty())
        strDrive = strDriveIn;
    // Network shares are mounted volumes here, so the "net use" fallback has nothing more to find.
    if (strDrive.isEmpty())
        return false;
    const QString strSource = Zemo(strDrive, QStringLiteral("update.txt"));
    PrintMessage("Network : %s\n", qUtf8Printable(strSource));
    const UpdateTxtVersions net = ReadUpdateTxt(strSource, true);
    if (net.strProgram.isEmpty())
        return true;
    QStringList files;
    const QString strLocalTxt = m_strLocalFolder + QStringLiteral("/update.txt");
    const QString strUpgrader = QString::fromLatin1(kszUpgraderName);
    if (QFileInfo(strLocalTxt).isFile()) {
        PrintMessage("Local %s\n", qUtf8Printable(strLocalTxt));
        const UpdateTxtVersions local = ReadUpdateTxt(strLocalTxt, false);
        if (!QFileInfo(m_strLocalFolder + u'/' + strUpgrader).isFile() || local.strProgram.isEmpty() ||
            CompareVersionStrings(net.strProgram, local.strProgram) == 1)
            files << strUpgrader << strUpgrader + QStringLiteral(".sig");
        if (!QFileInfo(m_strLocalFolder + QStringLiteral("/FlicktabUpdate")).isFile() || net.strTouchClient.isEmpty() ||
            local.strTouchClient.isEmpty() || CompareVersionStrings(net.strTouchClient, local.strTouchClient) == 1)
            files << QStringLiteral("FlicktabUpdate") << QStringLiteral("FlicktabUpdate64");
    } else {
        files << strUpgrader << strUpgrader + QStringLiteral(".sig") << QStringLiteral("FlicktabUpdate")
              << QStringLiteral("FlicktabUpdate64");
    }
    if (files.isEmpty())
        return true;
    // The upgrader installs the release carried beside it: the payload travels with it (it is checked
    // against its signature when it is installed, not here).
    if (files.contains(strUpgrader)) {
        files << QStringLiteral("payload/") + QLatin1String(kszPayloadManifest)
              << QStringLiteral("payload/") + QLatin1String(kszManifestSignature);
        for (int nResource : PayloadArchiveNumbers())
            files << QStringLiteral("payload/") + PayloadArchiveName(nResource);
    }
    files.prepend(QStringLiteral("update.txt"));
    QDir().mkpath(m_strLocalFolder + QStringLiteral("/payload"));
    for (const QString& strName : files) {
        const QString strFrom = Zemo(strDrive, strName);
        const QString strTo = m_strLocalFolder + u'/' + strName;
        if (!QFileInfo(strFrom).isFile())
            continue;
        // Copied beside and renamed over, so a pulled stick never leaves half a file.
        const QString strTemp = strTo + QStringLiteral(".part");
        QFile::remove(strTemp);
        const bool bOk = QFile::copy(strFrom, strTemp) && (QFile::remove(strTo) || !QFileInfo::exists(strTo)) &&
                         QFile::rename(strTemp, strTo);
        if (!bOk)
            QFile::remove(strTemp);
        PrintMessage("CopyFile %s -> %s%s\n", qUtf8Printable(strFrom), qUtf8Printable(strTo), bOk ? "" : " (failed)");
    }
    return true;
}

int CDriveUpgrade::FindLocalUpgrader(QString& strPath) const
{
    const UpdateTxtVersions local = ReadUpdateTxt(m_strLocalFolder + QStringLiteral("/update.txt"), false);
    if (!BeginsWithNonZeroNumber(local.strProgram))
        return 0;
    const int c = CompareVersionStrings(local.strProgram, m_strOwnVersion);
    const QString strUpgrader = m_strLocalFolder + u'/' + QString::fromLatin1(kszUpgraderName);
    strPath = strUpgrader;
    PrintMessage("Remote %d : strUpdate(%s), strVersion (%s) => %s\n", c, qUtf8Printable(local.strProgram),
                 qUtf8Printable(m_strOwnVersion), qUtf8Printable(strUpgrader));
    return c;
}

bool CDriveUpgrade::FindRemovableUpgrader(const QStringList& arrRoots, QString& strPath) const
{
    const QString strName = QString::fromLatin1(kszUpgraderName);
    for (const UpdateVolume& v : m_fnVolumes()) {
        if (!v.bRemovable || (!arrRoots.isEmpty() && !arrRoots.contains(v.strRoot)))
            continue;
        const QString strTxt = Zemo(v.strRoot, QStringLiteral("update.txt"));
        if (QFileInfo(strTxt).isFile()) {
            CopyUpdateFromNetworkDrive(v.strRoot);
            const UpdateTxtVersions u = ReadUpdateTxt(strTxt, false);
            if (!BeginsWithNonZeroNumber(u.strProgram))
                continue;
            const int c = CompareVersionStrings(u.strProgram, m_strOwnVersion);
            PrintMessage("Removable %d : strUpdate(%s), strVersion (%s) => %s\n", c, qUtf8Printable(u.strProgram),
                         qUtf8Printable(m_strOwnVersion), qUtf8Printable(Zemo(v.strRoot, strName)));
            if (c > 0) {
                strPath = Zemo(v.strRoot, strName);
                return true;
            }
            continue;
        }
        for (const QString& strCandidate : {Zemo(v.strRoot, strName), QDir(v.strRoot).filePath(strName)}) {
            if (QFileInfo(strCandidate).isFile()) {
                strPath = strCandidate;
                return true;
            }
        }
    }
    return false;
}

bool CDriveUpgrade::Offer(const QString& strPath, const QString& strQuestion,
                          const std::function<bool(const QString&)>& fnAskYesNo,
                          const std::function<bool(const QString&)>& fnStart) const
{
    if (!QFileInfo(strPath).isFile())
        return false;
    QString strReason;
    if (!VerifyDownloadedProgram(strPath, &strReason)) {
        PrintMessage("Upgrade : %s is not offered: %s\n", qUtf8Printable(strPath), qUtf8Printable(strReason));
        if (m_fnShowMessage)
            m_fnShowMessage(QStringLiteral("The upgrade program %1 was not started: %2.").arg(strPath, strReason));
        return false;
    }
    if (!fnAskYesNo || !fnAskYesNo(strQuestion))
        return false;
    const bool bStarted = fnStart && fnStart(strPath);
    PrintMessage("ShellExecuteEx (%s, %s)\n", qUtf8Printable(strPath), bStarted ? "open" : "failed");
    return bStarted;
}

BOOL CDriveUpgrade::RunStartupUpgrade(const std::function<bool(const QString&)>& fnAskYesNo,
                                      const std::function<bool(const QString&)>& fnStart, bool bCopyFirst) const
{
    if (bCopyFirst)
        CopyUpdateFromNetworkDrive(QString());
    QString strPath;
    if (FindRemovableUpgrader({}, strPath))
        return Offer(strPath, QStringLiteral("Do you want to USB upgrade the program?"), fnAskYesNo, fnStart) ? FALSE
                                                                                                              : TRUE;
    if (FindLocalUpgrader(strPath) > 0 &&
        Offer(strPath, QStringLiteral("Do you want to Local upgrade the program?"), fnAskYesNo, fnStart))
        return FALSE;
    return TRUE;
}

BOOL CDriveUpgrade::OnVolumeArrival(const QStringList& arrRoots, const std::function<bool(const QString&)>& fnAskYesNo,
                                    const std::function<bool(const QString&)>& fnStart) const
{
    QString strPath;
    if (!FindRemovableUpgrader(arrRoots, strPath))
        return FALSE;
    return Offer(strPath, QStringLiteral("Do you want to USB upgrade the program?"), fnAskYesNo, fnStart) ? TRUE
                                                                                                          : FALSE;
}
