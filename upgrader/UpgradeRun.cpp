/*
 * Carries an update from the command line to the restarted player. Prepare has to come first: it
 * verifies the payload and reads both versions, and OnUpgrade refuses to go on without it.
 * OnUpgrade then asks the user, stages the archives, closes the programs, clears cached songbook
 * data and commits the transaction. A step that fails leaves its reason in m_strError and returns
 * false, and Fail turns that into the message shown. OnUpgrade tries to start the player on each
 * way out.
 */
#include "upgrader/UpgradeRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "platform/DataRoot.h"
#include "shell/Algorithms.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "upgrader/UpgradeSignature.h"

namespace {

constexpr const char* kszPlayerWindowClass = "KT420MiniFrameClass";
constexpr const char* kszServerWindowClass = "KT420MiniServerClassName";

// The closing order: each program is ended, and some leave a window of another program to be closed.
struct CloseStep {
    const char* pszProgram;
    const char* pszCloseClass;  // posted WM_CLOSE after the program was ended; may be null
};
// The order matters. ClosePrograms takes the first entry as the player, and a class posted in one
// step gets its WM_CLOSE before the program of the next step is signalled. The last entry posts to
// the server window, whose disappearance is then awaited.
constexpr CloseStep kCloseSteps[] = {
    {"KT420Mini", "PadlinkClass"},
    {"Padlink", nullptr},
    {"Patchwell", nullptr},
    {"Qtrak2", nullptr},
    {"miniweb", nullptr},
    {"Padmate", nullptr},
    {"Tapboard", "CAM2WEB"},
    {"cam2web", "ViewcastClassName"},
    {"Viewcast", kszServerWindowClass},
};
// Kept out of the table because it is ended only after the wait for the server window.
constexpr const char* kszLastProgram = "Trellis";
constexpr int kServerWaitSeconds = 5;

// The player is started on its own, without arguments, from an argument vector (never a shell).
bool StartDetached(const QString& strProgram, const QString& strFolder)
{
    return ShellExecuteProgram(strProgram, {}, strFolder) != 0;
}

// A link to a folder does not count. ClearSongbookData relies on this so that it never empties a
// folder that a link points to.
bool IsFolder(const QString& strPath)
{
    const QFileInfo fi(strPath);
    return fi.isDir() && !fi.isSymLink();
}

}  // namespace

CUpgradeOptions CUpgradeOptions::Defaults()
{
    CUpgradeOptions o;
    o.folders.strProgram = platform::ProgramFolder();
    o.folders.strPersonal = GetDocumentsAppPath();
    o.folders.strMedia = GetSystemDriveAppPath();
    // Worked out from the default program folder, so a later -program does not move it; -payload
    // does.
    o.strPayloadFolder = QDir(o.folders.strProgram).filePath(QStringLiteral("payload"));
    return o;
}

// Starts from the defaults and overrides what is named. Unknown arguments are ignored, and of
// repeated ones the last wins.
CUpgradeOptions CUpgradeOptions::FromArguments(const QStringList& arrArgs)
{
    CUpgradeOptions o = Defaults();
    // Matches "name=" without regard to case and hands back the rest: "-timeout=3000" gives
    // "3000". The rest may be empty, and it is then taken as the value.
    auto value = [](const QString& arg, const char* pszName, QString& out) {
        const QString prefix = QLatin1String(pszName) + u'=';
        if (!arg.startsWith(prefix, Qt::CaseInsensitive))
            return false;
        out = arg.mid(prefix.size());
        return true;
    };
    for (const QString& arg : arrArgs) {
        QString v;
        if (arg.compare(QLatin1String("-restart"), Qt::CaseInsensitive) == 0)
            o.bRestart = true;
        else if (arg.compare(QLatin1String("-downgrade"), Qt::CaseInsensitive) == 0)
            o.bDowngrade = true;
        else if (arg.compare(QLatin1String("-yes"), Qt::CaseInsensitive) == 0)
            o.nScriptedAnswer = 1;
        else if (arg.compare(QLatin1String("-no"), Qt::CaseInsensitive) == 0)
            o.nScriptedAnswer = 0;
        else if (value(arg, "-payload", v))
            o.strPayloadFolder = v;
        else if (value(arg, "-program", v))
            o.folders.strProgram = v;
        else if (value(arg, "-personal", v))
            o.folders.strPersonal = v;
        else if (value(arg, "-media", v))
            o.folders.strMedia = v;
        else if (value(arg, "-timeout", v)) {
            bool ok = false;
            const int ms = v.toInt(&ok);
            // From 0 to ten minutes; anything else, including text that is no number, keeps the
            // default.
            if (ok && ms >= 0 && ms <= 600000)
                o.msCloseTimeout = ms;
        }
    }
    return o;
}

QString NormalizeVersionText(const QString& strText)
{
    const QString line = strText.section(u'\n', 0, 0).trimmed();
    const QStringList parts = line.split(u'.');
    if (line.isEmpty() || parts.size() > 4)
        return QString();
    unsigned n[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok);
        // toUInt would accept a leading plus sign, hence the separate test.
        if (!ok || v > 0xFFFF || parts[i].startsWith(u'+'))
            return QString();
        n[i] = v;
    }
    return QString::asprintf("%u.%u.%u.%u", n[0], n[1], n[2], n[3]);
}

// The number comes from the VERSION file beside the program, not from the program itself, yet the
// program must exist: a VERSION file left alone does not count as an installation. Empty when
// anything is missing, unreadable or over 4096 bytes.
QString GetExeFileVersion(const QString& strPath)
{
    const QFileInfo program(strPath);
    if (!program.isFile())
        return QString();
    QFile f(QDir(program.absolutePath()).filePath(QStringLiteral("VERSION")));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return QString();
    return NormalizeVersionText(QString::fromUtf8(f.readAll()));
}

// Reads the same VERSION file as it lies in the program archive, under the same size limit. An
// empty path, for a release without that archive, gives an empty version.
QString GetPayloadProgramVersion(const QString& strArchive)
{
    QByteArray data;
    if (strArchive.isEmpty() || !ReadArchiveEntry(strArchive, QStringLiteral("VERSION"), data, 4096))
        return QString();
    return NormalizeVersionText(QString::fromUtf8(data));
}

void EmptyFolder(const QString& strFolder, BOOL bRemoveFolder)
{
    DeleteFolderTree(strFolder, bRemoveFolder);
}

CUpgradeRun::CUpgradeRun(const CUpgradeOptions& options, IUpgradeUi& ui)
    : m_closer(DefaultWindowCloser()), m_fnStartProgram(StartDetached), m_options(options), m_ui(ui)
{
}

// A program counts as part of the installation when it runs from any of these three.
QStringList CUpgradeRun::InstallFolders() const
{
    return {m_options.folders.strProgram, m_options.folders.strPersonal, m_options.folders.strMedia};
}

bool CUpgradeRun::Prepare()
{
    // Read before the payload is checked, so VersionMessage can name the installed version even
    // when the payload is refused.
    m_strInstalledVersion = GetExeFileVersion(QDir(m_options.folders.strProgram).filePath(m_strProgramFileName));
    // The release key is taken from the installed program folder and not from the payload folder,
    // so a payload is measured against the key already installed.
    m_bPrepared = m_payload.Verify(m_options.strPayloadFolder, m_strError,
                                   QDir(m_options.folders.strProgram).filePath(QLatin1String(kszReleaseKeyFile)));
    if (!m_bPrepared) {
        PrintMessage("KT420MiniUpgrade : payload refused: %s\n", qUtf8Printable(m_strError));
        // Keeps a version from an earlier, successful call from being shown for a refused payload.
        // m_strError stays set, because OnUpgrade quotes it.
        m_strPayloadVersion.clear();
        return false;
    }
    m_strPayloadVersion = GetPayloadProgramVersion(m_payload.ArchivePath(kPayloadProgram));
    PrintMessage("KT420MiniUpgrade : installed v%s, carried v%s\n", qUtf8Printable(m_strInstalledVersion),
                 qUtf8Printable(m_strPayloadVersion));
    return true;
}

QString CUpgradeRun::VersionMessage() const
{
    return QStringLiteral("ZEMO KT420 Mini              \n\nCurrent Version : v%1\n\nUpdate Version : v%2")
        .arg(m_strInstalledVersion, m_strPayloadVersion);
}

// The common exit for failures. It undoes nothing itself: Stage rolls back on its own, Commit puts
// back what it moved, and otherwise the transaction's destructor cleans up when OnUpgrade returns.
// Callers may pass m_strError itself, as assigning a string to itself does no harm.
UpgradeOutcome CUpgradeRun::Fail(const QString& strError)
{
    m_strError = strError;
    PrintMessage("KT420MiniUpgrade : %s\n", qUtf8Printable(strError));
    m_ui.SetStatusText(QString());
    m_ui.SetTotalText(QStringLiteral("KT420MiniUpgrade, update failed."));
    m_ui.ShowError(
        QStringLiteral("KT420MiniUpgrade, the update failed: %1\n\nThe installed files were left as they were.")
            .arg(strError));
    StartPlayer();
    return UpgradeOutcome::kFailed;
}

// Each check stands before the first step it protects, so the costly or visible steps come last:
// question, unpacking, closing, replacing. Refusing an older version and a No from the user have
// their own outcomes and do not go through Fail, since nothing was attempted.
UpgradeOutcome CUpgradeRun::OnUpgrade()
{
    if (!m_bPrepared)
        return Fail(QStringLiteral("the update files cannot be trusted (%1)").arg(m_strError));

    // Only a result of -1 stops the run here; any other goes on to the question.
    if (!m_options.bDowngrade && CompareVersionStrings(m_strPayloadVersion, m_strInstalledVersion) == -1) {
        m_strError =
            QStringLiteral("v%1 is older than the installed v%2").arg(m_strPayloadVersion, m_strInstalledVersion);
        PrintMessage("KT420MiniUpgrade : %s, not installed without -downgrade\n", qUtf8Printable(m_strError));
        m_ui.ShowError(QStringLiteral("The update v%1 is older than the installed version v%2.\n\n"
                                      "Start KT420MiniUpgrade with -downgrade to install the older version.")
                           .arg(m_strPayloadVersion, m_strInstalledVersion));
        StartPlayer();
        return UpgradeOutcome::kRefused;
    }

    // Asked before anything is closed or deleted, so No leaves everything as it was.
    const bool bYes = m_ui.AskYesNo(
        QStringLiteral("An update of %1 is now available. Proceed with the update?").arg(m_strProgramFileName),
        QStringLiteral(" v%1 Update now is available").arg(m_strPayloadVersion));
    if (!bYes) {
        PrintMessage("KT420MiniUpgrade : declined\n");
        StartPlayer();
        return UpgradeOutcome::kDeclined;
    }
    m_ui.SetStatusText(QString());
    m_ui.SetTotalText(QString());

    // Staging creates a target folder that is missing, so without this check a mistyped -program
    // would be given a fresh folder. The personal and media folders are not checked and may be
    // created.
    if (!IsFolder(m_options.folders.strProgram))
        return Fail(
            QStringLiteral("%1 is not installed in %2").arg(m_strProgramFileName, m_options.folders.strProgram));
    // Everything is unpacked beside the installation while the programs still run; only a release
    // that unpacked cleanly closes them, and the files change only after they have ended.
    CInstallTransaction transaction;
    if (!Stage(transaction))
        return Fail(m_strError);
    // With -restart nothing is closed and the songbook data stays; the run goes straight to the
    // commit.
    if (!m_options.bRestart) {
        // If a program will not end, the installed files have not been touched yet; only the
        // staging folders exist, and they go with the transaction.
        if (!ClosePrograms())
            return Fail(m_strError);
        ClearSongbookData();
    }
    if (!transaction.Commit(m_strError))
        return Fail(m_strError);
    PrintMessage("KT420MiniUpgrade : installed\n");

    const QString done = QStringLiteral("KT420MiniUpgrade, Successful end !!!");
    // Staging shows 25, 50 and 75, so the full bar appears only once the files are in place.
    m_ui.SetTotalPos(100);
    m_ui.SetStatusText(QString());
    m_ui.SetTotalText(done);
    PrintMessage("%s\n", qUtf8Printable(done));
    m_ui.ShowInformation(done, QStringLiteral("KT420MiniUpgrade"));
    StartPlayer();
    return UpgradeOutcome::kInstalled;
}

// Goes through the whole list even when one program will not end, and reports that at the close.
// m_strError then names the last one that stayed.
bool CUpgradeRun::ClosePrograms()
{
    const QStringList folders = InstallFolders();
    bool bAllEnded = true;
    auto end = [&](const QString& strProgram) {
        bool bEnded = true;
        // The result is not needed: a program that was not running leaves bEnded true, which is as
        // good as closed.
        KillProcessByNameExact(strProgram, folders, m_options.msCloseTimeout, &bEnded);
        if (!bEnded) {
            bAllEnded = false;
            m_strError = QStringLiteral("%1 cannot be closed").arg(strProgram);
        }
    };
    // The player is asked first, so it can save its lists and settings before the signal comes.
    const QString player = QString::fromLatin1(kCloseSteps[0].pszProgram);
    if (IsProcessRunningExact(player, folders) && m_closer.fnPostClose(QString::fromLatin1(kszPlayerWindowClass))) {
        const QList<CInstalledProcess> players = FindInstalledProcesses(player, folders);
        // A player that takes longer is no error here, because the first step of the table signals
        // it next. With a timeout of 0 this loop does not wait at all.
        for (int waited = 0; waited < m_options.msCloseTimeout; waited += 50) {
            bool bAll = true;
            for (const CInstalledProcess& p : players)
                bAll = bAll && HasProcessEnded(p);
            if (bAll)
                break;
            QThread::msleep(50);
        }
    }
    for (const CloseStep& step : kCloseSteps) {
        end(QString::fromLatin1(step.pszProgram));
        // Posted whether or not the program ended; a window that does not exist is simply passed
        // over.
        if (step.pszCloseClass)
            m_closer.fnPostClose(QString::fromLatin1(step.pszCloseClass));
    }
    // Looks once a second and goes on as soon as the window is gone. After five seconds it goes on
    // regardless, and a window still open does not fail the run.
    for (int i = 0; i < kServerWaitSeconds && m_closer.fnExists(QString::fromLatin1(kszServerWindowClass)); ++i)
        QThread::sleep(1);
    end(QString::fromLatin1(kszLastProgram));
    return bAllEnded;
}

// Called only between closing the programs and the commit. What cannot be removed is left without
// a message and does not stop the update.
void CUpgradeRun::ClearSongbookData()
{
    const QDir media(m_options.folders.strMedia);
    auto removeFile = [&](const char* pszName) {
        const QFileInfo fi(media.filePath(QLatin1String(pszName)));
        // exists() follows links and is false for one whose target is gone, so links are asked for
        // separately. remove() then takes away the link and not its target.
        if (fi.exists() || fi.isSymLink())
            QFile::remove(fi.filePath());
    };
    removeFile("index/sortable.zip");
    for (const char* pszFolder : {"Lyriva/media", "Lyriva/data/cache"}) {
        const QString path = media.filePath(QLatin1String(pszFolder));
        if (IsFolder(path))
            EmptyFolder(path, FALSE);
    }
    removeFile("Lyriva/data/queue.json");
    PrintMessage("KT420MiniUpgrade : songbook transient data cleared\n");
}

// Unpacks the archives one after another without touching installed files. On a failure the
// archives staged before are dropped too: a damaged media archive also discards the program and
// personal files. An archive that the release does not carry is skipped and is no error.
bool CUpgradeRun::Stage(CInstallTransaction& transaction)
{
    struct Phase {
        int nResource;
        int nTotal;
        const char* pszText;
        QString strFolder;
    };
    const Phase phases[] = {
        {kPayloadProgram, 25, "Application Folder Upgrade... Please Wait.", m_options.folders.strProgram},
        {kPayloadPersonal, 50, "Psersonal Data Folder Upgrade... Please Wait.", m_options.folders.strPersonal},
        {kPayloadMedia, 75, "Media Folder Upgrade... Please Wait.", m_options.folders.strMedia},
    };
    m_ui.SetStatusRange(100);
    m_ui.SetStatusPos(0);
    for (const Phase& phase : phases) {
        m_ui.SetTotalPos(phase.nTotal);
        m_ui.SetTotalText(QString::fromLatin1(phase.pszText));
        const QString archive = m_payload.ArchivePath(phase.nResource);
        if (archive.isEmpty()) {
            PrintMessage("KT420MiniUpgrade : this release carries no %s\n",
                         qUtf8Printable(PayloadArchiveName(phase.nResource)));
            continue;
        }
        int nEntries = 0;
        UnpackProgress progress;
        // These callbacks refer to nEntries and other locals of this round, so they may be used
        // only while StageArchive runs.
        progress.fnBegin = [&](int n) {
            nEntries = n;
            m_ui.SetStatusRange(n);
            m_ui.SetStatusPos(0);
        };
        progress.fnEntry = [&](int, const QString& strName) {
            m_ui.SetStatusText(QStringLiteral("Uncompress : %1").arg(strName));
        };
        progress.fnEntryDone = [&](int i) { m_ui.SetStatusPos(i); };
        if (!transaction.StageArchive(archive, phase.strFolder, progress, m_strError)) {
            // StageArchive has just written its reason here; the archive name is put in front, as
            // in "media.zip: ...".
            m_strError = QStringLiteral("%1: %2").arg(PayloadArchiveName(phase.nResource), m_strError);
            transaction.Rollback();
            return false;
        }
        // Fills the bar to the end, whatever index was reported last.
        m_ui.SetStatusPos(nEntries);
    }
    return true;
}

// Reports problems to the log only, so the outcome of the run never depends on whether the player
// starts.
void CUpgradeRun::StartPlayer()
{
    const QString program = QDir(m_options.folders.strProgram).filePath(m_strProgramFileName);
    // The player may still be up, for example after a No, a failed staging or a run with -restart,
    // and a second copy is not wanted.
    if (IsProcessRunningExact(m_strProgramFileName, InstallFolders())) {
        PrintMessage("KT420MiniUpgrade : %s is still running, not started again\n", qUtf8Printable(program));
        return;
    }
    const QFileInfo fi(program);
    if (!fi.isFile() || !fi.isExecutable()) {
        PrintMessage("KT420MiniUpgrade : %s cannot be started\n", qUtf8Printable(program));
        return;
    }
    if (!m_fnStartProgram(program, m_options.folders.strProgram))
        PrintMessage("KT420MiniUpgrade : %s did not start\n", qUtf8Printable(program));
    else
        PrintMessage("KT420MiniUpgrade : %s started\n", qUtf8Printable(program));
}
