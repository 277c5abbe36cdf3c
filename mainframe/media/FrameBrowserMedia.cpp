/*
 * Connects the file browser to the frame's optical drives and supplies the audio of a CD track to
 * a rip job. WireBrowserMedia installs the callbacks that a listing and its jobs use. RunRipDialog
 * fills a job's parameters, OpenCdTrackForRip later finds the row's track on the disc, and the
 * CDiscTrackPcm it returns reads the sectors in batches as the job asks for bytes. Listing drives,
 * finding a track and reading a batch each hold the drive object's lock, because the job's thread
 * and the window share that object and its selected read drive.
 */
#include "mainframe/media/FrameBrowserMedia.h"

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QThread>

#include <cstring>

#include "browser/list/DirListView.h"
#include "browser/list/DirListing.h"
#include "browser/views/DirectoryView.h"
#include "disc/cdg/RsDecode.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/tools/FileCapture.h"
#include "disc/tools/FileEncoder.h"
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameAnnounceViews.h"
#include "mainframe/adapters/FrameBrowserServices.h"
#include "shell/Log.h"

// ---- the browser's audio CDs (members of the frame's browser services) --------------------------------

bool CFrameBrowserServices::ReadAudioCdToc(const QString& strPath, std::vector<CCDDBTrackPosition>& arrPositions)
{
    // Emptied before the disc is tried, so a failed read leaves no positions of an earlier disc
    // behind.
    arrPositions.clear();
    if (m_frame.ReadDiscToc(m_frame.DriveIndexForPath(strPath)) <= 0 || !m_frame.GetDiscAudio())
        return false;
    CDiscAudio& disc = *m_frame.GetDiscAudio();
    // CDDB counts frames from the start of the lead-in, two seconds before the first sector.
    for (int i = 0; i < disc.GetTrackCount(); ++i)
        arrPositions.push_back(CCDDBTrackPosition::FromFrames(disc.GetTrack(i)->start + 150));
    // The end of the last track goes in as one extra position, so a disc of 10 tracks gives 11
    // entries. A last track at 200000 with 15000 sectors ends at 215150.
    const CDiscAudio::CAudioTrack* pLast = disc.GetTrack(disc.GetTrackCount() - 1);
    arrPositions.push_back(CCDDBTrackPosition::FromFrames(pLast->start + pLast->length + 150));
    return true;
}

void CFrameBrowserServices::CopyFilesToListedFolder(const QStringList& arrFiles, bool bMove)
{
    if (m_frame.GetDirectoryView())
        m_frame.GetDirectoryView()->List().CopyFilesToFolder(bMove, arrFiles);
}

QStringList CFrameBrowserServices::ListOpticalDrives()
{
    QStringList out;
    CDiscWriter* pWriter = m_frame.GetDiscWriter();
    if (!pWriter)
        return out;
    // Held over the whole walk, as the device pointers are used until the last entry is built.
    std::lock_guard lock(pWriter->Lock());
    for (int i = 0; i < pWriter->GetDeviceCount(); ++i) {
        const SCSIDEVICE* p = pWriter->GetDevice(i);
        if (!p || !p->letter)
            continue;
        const QString strModel = QStringLiteral("%1 %2")
                                     .arg(QString::fromLatin1(p->vendor).trimmed(),
                                          QString::fromLatin1(p->product).trimmed())
                                     .trimmed();
        // Entries read "D|VENDOR PRODUCT"; a drive that reports neither string is listed under its
        // Name() instead.
        out << QString(QChar(p->letter)) + u'|' + (strModel.isEmpty() ? p->Name() : strModel);
    }
    return out;
}

CDiscAudio* CFrameBrowserServices::AudioDisc()
{
    return m_frame.GetDiscAudio();
}

// ---- a CD track for a rip ----------------------------------------------------------------------------

CDiscTrackPcm::CDiscTrackPcm(CDiscWriter& writer, int nDrive, int32_t nFirst, int32_t nSectors, bool bSubcode)
    : m_writer(writer), m_nDrive(nDrive), m_nFirst(nFirst), m_nSectors(nSectors)
{
    // The decoder's presence is what later tells Read to ask for subcode, so it is created here or
    // not at all.
    if (bSubcode) {
        m_pRsDecode = std::make_unique<CRsDecode>();
        m_pRsDecode->Reset();
        m_graphics.reserve(static_cast<qsizetype>(nSectors) * kSubcodeBytes);
    }
}

// Defined here because the header only forward-declares CRsDecode, and the unique_ptr needs the
// complete type to delete it.
CDiscTrackPcm::~CDiscTrackPcm() = default;

// Fills the buffer across batch borders and returns less than nBytes only when the track has
// ended; 0 means nothing is left.
DWORD CDiscTrackPcm::Read(BYTE* pBuffer, DWORD nBytes)
{
    DWORD nDone = 0;
    while (nDone < nBytes) {
        // Also true on the first call, when the batch is empty and both values are 0.
        if (m_nBatchAt >= m_batch.size()) {
            if (m_nNext >= m_nSectors)
                break;
            // The last batch is cut to the track's end: 200 sectors are read as 75, 75 and 50.
            const int n = std::min(kBatchSectors, m_nSectors - m_nNext);
            const int nBlock = m_pRsDecode ? kRawSectorBytes : kSectorBytes;
            std::vector<BYTE>& read = m_pRsDecode ? m_raw : m_batch;
            // Zeroed first, so whatever the drive does not fill in plays as silence rather than as
            // samples of the previous batch.
            read.assign(static_cast<size_t>(n) * nBlock, 0);
            int nFailed = 0;
            {
                std::lock_guard lock(m_writer.Lock());
                // Selected again for each batch, since the lock is free between batches and
                // another user may have switched the drive meanwhile.
                m_writer.SetReadDrive(m_nDrive);
                m_writer.ReadDisc(read.data(), m_nFirst + m_nNext, n, nBlock, false, &nFailed);
            }
            if (nFailed > 0) {
                m_nFailed += nFailed;
                PrintMessage("Rip : %d sector(s) from %d could not be read and are silent\n", nFailed,
                             static_cast<int>(m_nFirst + m_nNext));
            }
            // Failed sectors count as read too, which keeps the output as long as TotalBytes says.
            // This must come before SplitSubcode, which compares m_nNext with the track's length
            // to recognise the last batch.
            m_nNext += n;
            m_nBatchAt = 0;
            if (m_pRsDecode)
                SplitSubcode(n);
        }
        // With 176400 bytes in a full batch, a request for 200000 takes all of them, then 23600
        // from the next batch.
        const DWORD nTake = static_cast<DWORD>(std::min<size_t>(nBytes - nDone, m_batch.size() - m_nBatchAt));
        std::memcpy(pBuffer + nDone, m_batch.data() + m_nBatchAt, nTake);
        m_nBatchAt += nTake;
        nDone += nTake;
    }
    return nDone;
}

void CDiscTrackPcm::SplitSubcode(int nSectors)
{
    // m_batch gets audio only, 2352 of each 2448 bytes, so Read hands out the same layout with or
    // without subcode.
    m_batch.resize(static_cast<size_t>(nSectors) * kSectorBytes);
    for (int i = 0; i < nSectors; ++i) {
        const BYTE* pSector = m_raw.data() + static_cast<size_t>(i) * kRawSectorBytes;
        std::memcpy(m_batch.data() + static_cast<size_t>(i) * kSectorBytes, pSector, kSectorBytes);
        m_pRsDecode->PutSubcode(pSector + kSectorBytes);
    }
    if (m_nNext >= m_nSectors) {
        // The decoder holds the last two sectors' packs back for the interleave: empty subcode
        // after the track's end pushes them out.
        const BYTE empty[kSubcodeBytes] = {};
        m_pRsDecode->PutSubcode(empty);
        m_pRsDecode->PutSubcode(empty);
    }
    std::vector<BYTE> packs(CRsDecode::kRingBytes);
    const int nPackBytes = m_pRsDecode->DecodePacks(packs.data());
    // Caps the graphics at 96 bytes for each sector of the track, 28800 for 300 sectors, whatever
    // the flush at the end adds.
    const qsizetype nRoom = static_cast<qsizetype>(m_nSectors) * kSubcodeBytes - m_graphics.size();
    m_graphics.append(reinterpret_cast<const char*>(packs.data()), std::min<qsizetype>(nPackBytes, nRoom));
}

// ---- the frame's wiring -------------------------------------------------------------------------------

std::unique_ptr<CJobPcmSource> CMainFrame::OpenCdTrackForRip(const EncodeJobRow& row)
{
    // Called on the job's thread: only the drive object (which has its own lock) is used.
    CDiscWriter* pWriter = m_discs.Writer();
    CDiscAudio* pAudio = m_discs.Audio();
    if (!pWriter || !pAudio)
        return nullptr;
    // Only the part of the row's name before the first semicolon is compared with the track names.
    const QString strName = row.strName.section(u';', 0, 0);
    const int nDrive = DriveIndexForPath(row.strPath);
    std::lock_guard lock(pWriter->Lock());
    for (int i = 0; i < pAudio->GetTrackCount(); ++i) {
        const CDiscAudio::CAudioTrack* pTrack = pAudio->GetTrack(i);
        if (pTrack && pTrack->name.compare(strName, Qt::CaseInsensitive) == 0 && pTrack->length > 0) {
            // A drive that gives no R-W subcode is ripped without graphics.
            const int nWasReading = pWriter->GetReadDrive();
            // CanReadSubcode is asked of the selected drive, so the rip's drive is selected for
            // the question and the former one put back; the track's Read selects its own. An
            // unknown drive (negative index) becomes drive 0.
            pWriter->SetReadDrive(std::max(0, nDrive));
            const bool bSubcode = row.bReadGraphics && pWriter->CanReadSubcode();
            pWriter->SetReadDrive(nWasReading);
            if (row.bReadGraphics && !bSubcode)
                PrintMessage("Rip : the drive gives no CD+G subcode, %s is ripped without graphics\n",
                             qUtf8Printable(strName));
            return std::make_unique<CDiscTrackPcm>(*pWriter, std::max(0, nDrive), pTrack->start, pTrack->length,
                                                   bSubcode);
        }
    }
    PrintMessage("Rip : the disc has no track %s\n", qUtf8Printable(strName));
    return nullptr;
}

// Runs the capture dialog for kind 0 and the encoder dialog for other kinds. params is written
// only when the dialog is accepted.
bool CMainFrame::RunRipDialog(int nKind, const DirRow& row, const CDirListing& listing, EncodeJobParams& params)
{
    NamingFields sample;
    sample.strTitle = itemlist::Text(row.item.szTitle);
    sample.strArtist = itemlist::Text(row.item.szArtist);
    sample.strAlbum = itemlist::Text(row.item.szAlbum);
    sample.strFileName = row.FirstName();
    sample.nTrack = row.item.nTrack;
    // The artist and album rules take the first tag that one of the job's rows has, so a first row
    // without titles does not hide the artist the others name.
    auto fnTag = [&listing](int nFlag) {
        return listing.GetSelectionTag(nFlag == CRipDialog::kSelectionArtist ? 1 : 0, listing.JobRows());
    };
    std::unique_ptr<CRipDialog> pDialog;
    if (nKind == 0) {
        auto pCapture = std::make_unique<CFileCapture>(this);
        pCapture->m_pDrive = m_discs.Writer();
        pDialog = std::move(pCapture);
    } else {
        auto pEncoder = std::make_unique<CFileEncoder>(this);
        pEncoder->m_pDvd = m_discs.Dvd();
        for (int n : listing.JobRows())
            if (const DirRow* pRow = listing.Row(n))
                pEncoder->m_jobItems << pRow->FirstName();
        pDialog = std::move(pEncoder);
    }
    // The dialog borrows this local; it is modal and is destroyed before the sample, so the
    // pointer stays valid.
    pDialog->m_pSampleRow = &sample;
    pDialog->m_fnSelectionTag = fnTag;
    if (pDialog->exec() != QDialog::Accepted)
        return false;
    params = pDialog->m_jobParams;
    return true;
}

void CMainFrame::WireBrowserMedia(CDirListView& list)
{
    // The callbacks below keep references to the list and its listing, so both, and the frame,
    // must outlive any call to them.
    CDirListing& listing = list.Listing();
    listing.SetDiscModel(m_discs.Dvd());
    listing.m_fnOpenCdTrack = [this](const EncodeJobRow& row) { return OpenCdTrackForRip(row); };
    listing.m_fnJobConfirmCancel = [this] {
        // Asked from the job's thread; the question is the window's.
        bool bYes = true;
        // The job's thread waits here for the answer, which keeps bYes alive for the lambda. On
        // the window's own thread the call is direct, because a blocking queued call to the same
        // thread would deadlock.
        QMetaObject::invokeMethod(
            this,
            [this, &bYes] {
                bYes = QMessageBox::question(this, QString(),
                                             QStringLiteral("Do you really want to cancel(Yes/No)?")) ==
                       QMessageBox::Yes;
            },
            QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
        return bYes;
    };
    listing.m_fnJobWarning = [this](const QString& strText) { ReportSongError("%s", qUtf8Printable(strText)); };
    listing.m_fnJobRelist = [&list](const QString& strTreePath) { list.ListSelectDirectory(strTreePath); };
    list.m_fnRipDialog = [this, &listing](int nKind, const DirRow& row, EncodeJobParams& params) {
        return RunRipDialog(nKind, row, listing, params);
    };
}

void CMainFrame::ShowDriveInBrowser(QChar chDrive)
{
    // The browser shows the disc the song numbers now come from.
    const QString strRoot = QStringLiteral("%1:\\").arg(chDrive);
    // Nothing is selected when the listing already shows that root, so "d:\" counts as "D:\" and
    // the list is not reloaded.
    if (m_pDirectoryView && m_pAnnounceViews &&
        m_pDirectoryView->List().Listing().GetDirectory().compare(strRoot, Qt::CaseInsensitive) != 0)
        m_pAnnounceViews->SelectSourcePath(QStringLiteral("My Computer\\") + strRoot);
}
