// The list's side of the background jobs: which rows a job takes, the job thread, and the results
// that come back to the rows on the list's own thread.
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <map>

#include "browser/list/DirListing.h"
#include "browser/list/EncodeJob.h"
#include "disc/dvd/Dvd.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {
// Copies what a job needs out of a row by value, so the job thread never reads the row itself. The
// row index goes along so that a result can be addressed back to its row.
EncodeJobRow JobRow(int nRow, const DirRow& row)
{
    EncodeJobRow r;
    r.nRow = nRow;
    r.strName = row.FirstName();
    r.strPath = row.strPath;
    r.strTitle = itemlist::Text(row.item.szTitle);
    r.strArtist = itemlist::Text(row.item.szArtist);
    r.strAlbum = itemlist::Text(row.item.szAlbum);
    r.strGenre = itemlist::Text(row.item.szGenre);
    r.nTrack = row.item.nTrack;
    r.nYear = row.item.nYear;
    r.nDuration = row.item.nDuration;
    r.llSize = row.item.llTotalSize;
    return r;
}
}  // namespace

// Marks the selected rows and returns the job kind, or -1 when nothing can be started. The indexes
// stay in m_arrJobRows for StartEncodeJob, so the list must not be reordered between the two
// calls.
int CDirListing::PrepareEncodeJob(const std::vector<int>& arrSelected)
{
    if (m_rows.empty() || m_bJobRunning.load())
        return -1;
    // Cleared only after the running check, since clearing it earlier would wipe out a cancel
    // meant for the job still at work.
    m_pFrame->m_bJobCancel = 0;
    m_arrJobRows.clear();
    for (int n : arrSelected) {
        if (n < 0 || n >= RowCount())
            continue;
        m_rows[static_cast<size_t>(n)]->strResult = QStringLiteral("0%");
        m_arrJobRows.push_back(n);
    }
    emit rowsChanged();
    if (m_arrJobRows.empty())
        return -1;
    // The first accepted row alone decides the kind: with "Track01.cda" in front the answer is CD
    // capture, whatever follows.
    const QString ext = Row(m_arrJobRows.front())->FirstName().right(4).toLower();
    if (ext == QStringLiteral(".cda"))
        return ENCODE_JOB_CD_CAPTURE;
    if (ext == QStringLiteral(".dvd") || ext == QStringLiteral(".vcd"))
        return ENCODE_JOB_DISC_VIDEO;
    return -1;
}

// Runs on the rows PrepareEncodeJob left behind. The job kind is taken from params as it is, so
// the caller must have set it.
bool CDirListing::StartEncodeJob(const EncodeJobParams& params)
{
    if (m_arrJobRows.empty())
        return false;
    const int n = static_cast<int>(m_arrJobRows.size());
    return StartJobThread(params, QStringLiteral("%1 File capturing... Please wait.").arg(n));
}

// Returns the number of files handed to the job, or 0 when none was started.
int CDirListing::StartConvertJob(int nKind, const std::vector<int>& arrSelected)
{
    if (m_rows.empty() || arrSelected.empty() || m_bJobRunning.load())
        return 0;
    m_pFrame->m_bJobCancel = 0;
    m_arrJobRows.clear();
    for (int n : arrSelected) {
        if (n < 0 || n >= RowCount())
            continue;
        DirRow& row = *m_rows[static_cast<size_t>(n)];
        row.strResult = QStringLiteral("0%");
        if (!row.IsFolder() && CEncodeJob::IsConvertSource(row.FirstName()))
            m_arrJobRows.push_back(n);
    }
    emit rowsChanged();
    if (m_arrJobRows.empty())
        return 0;
    EncodeJobParams params;
    // Any kind other than AVI ends up as MP4.
    params.dwJobKind = nKind == ENCODE_JOB_CONVERT_AVI ? ENCODE_JOB_CONVERT_AVI : ENCODE_JOB_CONVERT_MP4;
    const int n = static_cast<int>(m_arrJobRows.size());
    return StartJobThread(params, QStringLiteral("%1 File converting... Please wait.").arg(n)) ? n : 0;
}

bool CDirListing::StartJobThread(const EncodeJobParams& params, const QString& strText)
{
    if (m_bJobRunning.load()) {
        PrintMessage("Job: another job is still running\n");
        return false;
    }
    // A finished job clears m_bJobRunning but its thread stays joinable, and assigning over a
    // joinable std::thread ends the program.
    if (m_jobThread.joinable())
        m_jobThread.join();
    std::vector<EncodeJobRow> rows;
    for (int n : m_arrJobRows)
        rows.push_back(JobRow(n, *Row(n)));
    // Shared ownership: the thread's lambda holds a reference, so the job outlives this call.
    auto pJob = std::make_shared<CEncodeJob>(m_pFrame, params, std::move(rows));
    pJob->m_strToolFolder = m_strJobToolFolder.isEmpty() ? CEncodeJob::ToolFolder() : m_strJobToolFolder;
    pJob->m_strCaptureFolder = GetDocumentsAppPath(QStringLiteral("Playlist")) + QStringLiteral("/Capture");
    pJob->m_strWorkFolder = GetSystemDriveAppPath();
    pJob->m_disc = CdFields();
    pJob->m_fnRunTool = m_fnJobRunTool;
    if (params.dwJobKind == ENCODE_JOB_DISC_VIDEO && params.dwDvd) {
        // The disc model lives on this thread: the title arguments are worked out before the job starts.
        const CDVD& dvd = DiscModel();
        std::map<int, std::pair<int, QStringList>> titles;
        for (int n : m_arrJobRows) {
            int nTitle = 0;
            const QStringList args = dvd.BuildPlayArguments(Row(n)->FirstName(), &nTitle);
            titles[n] = {nTitle, args};
        }
        // The map is captured by value, so the job thread looks titles up without touching the
        // disc model. A row that is not in it yields title 0.
        pJob->m_fnDvdTitleArgs = [titles](const EncodeJobRow& row, QStringList& arrArgs) {
            const auto it = titles.find(row.nRow);
            if (it == titles.end())
                return 0;
            arrArgs = it->second.second;
            return it->second.first;
        };
        pJob->m_strDvdDevice = dvd.GetPlayDevice();
        // Without a positive rate the job keeps its own value.
        if (dvd.m_dFramesPerSecond > 0)
            pJob->m_dFramesPerSecond = dvd.m_dFramesPerSecond;
    }
    pJob->m_fnOpenTrack = m_fnOpenCdTrack;
    pJob->m_fnOpenFolder = m_fnJobOpenFolder;
    pJob->m_fnConfirmCancel = m_fnJobConfirmCancel;
    pJob->m_fnWarning = m_fnJobWarning;
    // The job never touches the rows: each result travels back to this thread, and lands only on
    // the row it was meant for (the list may have been listed again meanwhile).
    QPointer<CDirListing> self(this);
    std::vector<QString> paths;
    for (int n : m_arrJobRows)
        paths.push_back(Row(n)->strPath);
    // Called with the row index and pairs it with the path recorded at the start: for job rows 4
    // and 7, a result for 7 carries paths[1].
    pJob->m_fnResult = [self, paths, rowsOf = m_arrJobRows](int nRow, const QString& strText) {
        QString path;
        for (size_t i = 0; i < rowsOf.size(); ++i)
            if (rowsOf[i] == nRow)
                path = paths[i];
        QMetaObject::invokeMethod(
            self.data(),
            [self, nRow, path, strText] {
                // Runs on the list's thread. A result is dropped if the list is gone, has become
                // shorter, or now shows another path at that index.
                if (!self || nRow >= self->RowCount() || self->Row(nRow)->strPath != path)
                    return;
                self->Row(nRow)->strResult = strText;
                emit self->rowsChanged();
            },
            Qt::QueuedConnection);
    };
    // After each row the frame hears that the list changed (the row's result is already on its way).
    pJob->m_fnRowDone = [pFrame = m_pFrame] { pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0); };
    pJob->m_fnRelist = [self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                // The directory is read when this runs, so it names the folder listed at that
                // moment.
                if (self && self->m_fnJobRelist)
                    self->m_fnJobRelist(QStringLiteral("My Computer/") + self->GetDirectory());
            },
            Qt::QueuedConnection);
    };
    // These go out before the thread exists, so they precede whatever the job reports.
    m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 3, 0);
    m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 4, static_cast<LPARAM>(m_arrJobRows.size()));
    m_pFrame->PostThreadNotify(NOTIFY_PROGRESS, 1, 0, strText);
    // Set before the thread starts; set afterwards, it could overwrite the false of a very short
    // job and block all later ones.
    m_bJobRunning = true;
    // The lambda holds a plain this, so the listing must stay alive until the thread is joined.
    m_jobThread = std::thread([this, pJob] {
        pJob->Run();
        m_bJobRunning = false;
    });
    return true;
}

// Blocks until the job ends; it does not ask the job to cancel. Call it on the list's own thread,
// because a join from the job thread would wait for itself.
void CDirListing::WaitJob()
{
    if (m_jobThread.joinable())
        m_jobThread.join();
    // Delivers the results still queued for this object, so the rows have their last texts when
    // this returns.
    QCoreApplication::sendPostedEvents(this);
}
