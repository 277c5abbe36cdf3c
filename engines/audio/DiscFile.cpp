/*
 * Plays a CD track from an optical drive or from a raw image file, splitting each sector into
 * audio and subcode. Open picks the source, finds the track's sector range and sizes the buffers.
 * Pump and SeekToSecond then both go through ReadSectors, which fetches a batch, passes its
 * subcode to HandPacks and appends its audio to the decoded store. m_nSectorsRead is the shared
 * progress mark, counted from the start of the track, and m_bDecoding drops once it reaches
 * m_nSectorCount.
 */
#include "engines/audio/DiscFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "disc/cdg/CdgPackBlock.h"
#include "disc/cdg/RsDecode.h"
#include "platform/Messages.h"
#include "shell/Log.h"

namespace {
constexpr qint64 kMaxTrackFileBytes = 1 << 20;

// The casts to BYTE come before widening because char may be signed, and a byte from 0x80 up would
// otherwise spread ones into the upper bits. Bytes 4C 01 00 00 give 332. The caller makes sure
// that n + 3 is inside the array.
DWORD Le32(const QByteArray& b, int n)
{
    return static_cast<DWORD>(static_cast<BYTE>(b[n])) | static_cast<DWORD>(static_cast<BYTE>(b[n + 1])) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(b[n + 2])) << 16 |
           static_cast<DWORD>(static_cast<BYTE>(b[n + 3])) << 24;
}
}  // namespace

CDiscFile::CDiscFile() = default;

CDiscFile::~CDiscFile()
{
    CloseImage();
    ResetCounters();
}

// The least size of 36 is the end of the last field read, the count at offset 32. On false the
// outputs are left untouched, so Open's defaults still stand.
bool CDiscFile::ParseTrackFile(const QByteArray& bytes, int* pnTrack, LONG* pnFirst, DWORD* pnCount)
{
    if (bytes.size() < 36)
        return false;
    if (bytes.left(4).toLower() != "riff" || bytes.mid(8, 4).toLower() != "cdda")
        return false;
    *pnTrack = static_cast<BYTE>(bytes[22]) | static_cast<BYTE>(bytes[23]) << 8;
    *pnFirst = static_cast<LONG>(Le32(bytes, 28));
    *pnCount = Le32(bytes, 32);
    return true;
}

// Closes the file but keeps the QFile object, which lets ReadFromImage open it again later.
void CDiscFile::CloseImage()
{
    if (m_pImage && m_bImageOpen)
        m_pImage->close();
    m_bImageOpen = false;
}

// A non-null pArg is the drive and selects disc reading; null means strPath is an image. The drive
// is kept as a plain pointer and used by later reads, so it has to outlive them.
HRESULT CDiscFile::Open(const QString& strPath, void* pArg, SoundEvent fnEvent)
{
    CloseImage();
    m_pImage.reset();
    m_pRsDecode.reset();
    m_bOpen = false;
    m_bDecoding.store(false);
    m_pDrive = static_cast<IDiscDrive*>(pArg);
    m_nTrack = -1;
    m_nBytesPerSector = kAudioBytes;
    m_nFirstSector = 0;
    m_nSectorCount = 0;
    m_nSectorsRead = 0;
    m_bSubcode = false;
    m_bRawSubcode = false;
    m_bShortReadLogged = false;
    m_nUnreadSectors = 0;
    m_fnDecodeEvent = std::move(fnEvent);

    if (m_pDrive) {
        m_bSubcode = m_pDrive->CanReadRawSubcode();
        QFile track(strPath);
        bool bHeader = false;
        if (track.open(QIODevice::ReadOnly)) {
            bHeader = ParseTrackFile(track.read(kMaxTrackFileBytes), &m_nTrack, &m_nFirstSector, &m_nSectorCount);
            track.close();
        }
        if (!bHeader) {
            // No track file header: the drive's table of contents by the file name.
            const QString strText = m_pDrive->GetTrackText(QFileInfo(QString(strPath).replace('\\', '/')).fileName());
            const QStringList parts = strText.split('|');
            bool bOk[3] = {false, false, false};
            // The text "3|15000|18000" gives track 3, first sector 15000 and 18000 sectors. A
            // single field that does not parse rejects the whole entry.
            if (parts.size() >= 3) {
                m_nTrack = parts[0].trimmed().toInt(&bOk[0]);
                m_nFirstSector = parts[1].trimmed().toLong(&bOk[1]);
                m_nSectorCount = parts[2].trimmed().toUInt(&bOk[2]);
            }
            if (!bOk[0] || !bOk[1] || !bOk[2])
                m_nTrack = -1;
        }
        if (m_nTrack == -1) {
            PrintMessage("CDiscFile::Open %s: no such track on the disc\n", qUtf8Printable(strPath));
            return E_FAIL;
        }
        m_pDrive->PrepareTrack(m_nTrack - 1);
    } else {
        m_pImage = std::make_unique<QFile>(strPath);
        if (!m_pImage->open(QIODevice::ReadOnly)) {
            PrintMessage("CDiscFile::Open %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(m_pImage->errorString()));
            m_pImage.reset();
            return E_FAIL;
        }
        m_bImageOpen = true;
        m_strImagePath = strPath;
        m_bSubcode = true;
        m_nTrack = 0;
        m_nFirstSector = 0;
        // The division drops an incomplete sector at the end of the image. The clamp keeps a huge
        // file from wrapping to a small count in the cast, so the kMaxSectors check below still
        // sees it as large.
        m_nSectorCount = static_cast<DWORD>(std::min<qint64>(m_pImage->size() / kRawBytes, 0xFFFFFFFFll));
        // The subcode of a .bin image is copied as it stands; other images and the drive send
        // theirs through CRsDecode.
        m_bRawSubcode = strPath.toLower().endsWith(QStringLiteral(".bin"));
    }
    // Has to precede the allocations, whose sizes come from the sector count.
    if (m_nSectorCount > kMaxSectors || m_nFirstSector < 0) {
        PrintMessage("CDiscFile::Open %s: track of %u sectors from %ld refused\n", qUtf8Printable(strPath),
                     static_cast<unsigned>(m_nSectorCount), static_cast<long>(m_nFirstSector));
        CloseImage();
        return E_FAIL;
    }
    if (m_bSubcode) {
        if (!m_bRawSubcode) {
            m_pRsDecode = std::make_unique<CRsDecode>();
            m_pRsDecode->Reset();
        }
        m_nBytesPerSector = kRawBytes;
    }

    SetFormat(platform::MakePcmFormat(44100, 2, 16));
    // One second of 44100 Hz stereo 16-bit audio is 176400 bytes. The added second covers the
    // remainder lost by the division, so a track shorter than a second still gets 176400 bytes.
    const ULONGLONG nStore = (static_cast<ULONGLONG>(m_nSectorCount) / kSectorsPerSecond + 1) * 176400;
    try {
        m_sectors.assign(kSectorsPerSecond * kRawBytes, 0);
        m_packs.assign(CRsDecode::kRingBytes + kSectorsPerSecond * kSubcodeBytes, 0);
        m_subcodeStore.assign(static_cast<size_t>(m_nSectorCount) * kSubcodeBytes, 0);
    } catch (const std::bad_alloc&) {
        PrintMessage("ERROR CDiscFile::Open: out of memory\n");
        CloseImage();
        return E_FAIL;
    }
    m_nSubcodeFill = 0;
    if (!AllocateStore(nStore, nStore)) {
        CloseImage();
        return E_FAIL;
    }
    m_nPercent = 0;
    m_bDecoding.store(true);
    m_bDspEnabled = true;
    m_bOpen = true;
    m_nStartSecond = -1;
    SetPositions(0, 0);
    // An empty track opens successfully but has nothing to decode.
    if (m_nSectorCount == 0)
        m_bDecoding.store(false);
    return S_OK;
}

// Returns true even after failed batches, so ReadSectors moves past bad sectors and the audio
// keeps its timing. A request for 40 sectors is read as 16, 16 and 8.
bool CDiscFile::ReadFromDrive(LONG nFirst, DWORD nCount)
{
    // Batches of 16 with one retry; a batch that fails twice plays as silence with zero subcode.
    for (DWORD nDone = 0; nDone < nCount; nDone += kPumpSectors) {
        const int n = static_cast<int>(std::min(kPumpSectors, nCount - nDone));
        BYTE* p = m_sectors.data() + static_cast<size_t>(nDone) * m_nBytesPerSector;
        const LONG nLba = nFirst + static_cast<LONG>(nDone);
        if (m_pDrive->ReadRawSectors(nLba, n, static_cast<int>(m_nBytesPerSector), p) == 0)
            continue;
        // Clears what the failed read may have left behind, so the retry starts from zeros.
        std::memset(p, 0, static_cast<size_t>(n) * m_nBytesPerSector);
        if (m_pDrive->ReadRawSectors(nLba, n, static_cast<int>(m_nBytesPerSector), p) != 0) {
            std::memset(p, 0, static_cast<size_t>(n) * m_nBytesPerSector);
            m_nUnreadSectors += static_cast<DWORD>(n);
            const QString strLine = QString::asprintf("Could not read from disc nStartLBA = %d, %d!",
                                                      static_cast<int>(nLba), n);
            if (m_fnReadError)
                m_fnReadError(strLine);
            else
                PrintMessageText(strLine + u'\n');
        }
    }
    return true;
}

bool CDiscFile::ReadFromImage(LONG nFirst, DWORD nCount)
{
    // ResetQueue closes the image while the source stays open, so the next read may have to open
    // it again.
    if (!m_bImageOpen) {
        if (!m_pImage || !m_pImage->open(QIODevice::ReadOnly)) {
            PrintMessage("CDiscFile: cannot open %s again\n", qUtf8Printable(m_strImagePath));
            return false;
        }
        m_bImageOpen = true;
    }
    const qint64 nWant = static_cast<qint64>(nCount) * kRawBytes;
    qint64 nGot = 0;
    // A failed seek or a read result of -1 leaves nGot at 0, and the whole batch becomes silence.
    if (m_pImage->seek(static_cast<qint64>(nFirst) * kRawBytes))
        nGot = std::max<qint64>(0, m_pImage->read(reinterpret_cast<char*>(m_sectors.data()), nWant));
    if (nGot < nWant) {
        // A shorter image than at open (cut or being replaced): the rest plays as silence.
        std::memset(m_sectors.data() + nGot, 0, static_cast<size_t>(nWant - nGot));
        if (!m_bShortReadLogged) {
            PrintMessage("CDiscFile: %s ends early at sector %ld\n", qUtf8Printable(m_strImagePath),
                         static_cast<long>(nFirst + nGot / kRawBytes));
            m_bShortReadLogged = true;
        }
    }
    return true;
}

void CDiscFile::HandPacks(int32_t nFirstSector, const BYTE* pPacks, DWORD nBytes)
{
    if (nBytes == 0)
        return;
    // Packs are posted only when both the decode event and the notify window are set; otherwise
    // they collect in m_subcodeStore.
    if (m_fnDecodeEvent && m_hNotify) {
        PostCdgPackBlock(m_hNotify, MakeCdgPackBlock(nFirstSector, pPacks, static_cast<int32_t>(nBytes)));
        return;
    }
    // The store has room for the subcode of exactly m_nSectorCount sectors, so anything beyond
    // that is cut off instead of written past the end.
    const DWORD n = std::min<DWORD>(nBytes, static_cast<DWORD>(m_subcodeStore.size()) - m_nSubcodeFill);
    std::memcpy(m_subcodeStore.data() + m_nSubcodeFill, pPacks, n);
    m_nSubcodeFill += n;
}

void CDiscFile::ReadSectors(DWORD nMaximum)
{
    if (!m_bDecoding.load())
        return;
    while (m_nSectorsRead < m_nSectorCount && nMaximum > 0) {
        // The batch is limited by the sectors left, the caller's allowance and the one second that
        // m_sectors can hold. With 100 sectors left and an allowance of 16, it is 16.
        const DWORD n = std::min({m_nSectorCount - m_nSectorsRead, nMaximum, kSectorsPerSecond});
        const LONG nFirst = m_nFirstSector + static_cast<LONG>(m_nSectorsRead);
        const bool bRead = m_pDrive ? ReadFromDrive(nFirst, n) : ReadFromImage(nFirst, n);
        if (!bRead)
            return;  // decoding stays active; the next pump tries the same sectors again
        if (m_nBytesPerSector > kAudioBytes) {
            DWORD nPackBytes = 0;
            int32_t nLabel = static_cast<int32_t>(m_nSectorsRead);
            if (m_pRsDecode) {
                // Asked before this batch's subcode goes in; the packs that come out may start at
                // a different sector than the one just read.
                nLabel = m_pRsDecode->FirstOutputSector(nLabel);
                for (DWORD i = 0; i < n; ++i)
                    m_pRsDecode->PutSubcode(m_sectors.data() + static_cast<size_t>(i) * kRawBytes + kAudioBytes);
                nPackBytes = static_cast<DWORD>(m_pRsDecode->DecodePacks(m_packs.data()));
            } else {
                for (DWORD i = 0; i < n; ++i)
                    std::memcpy(m_packs.data() + static_cast<size_t>(i) * kSubcodeBytes,
                                m_sectors.data() + static_cast<size_t>(i) * kRawBytes + kAudioBytes, kSubcodeBytes);
                nPackBytes = n * kSubcodeBytes;
            }
            // Closes the gaps left by the subcode so the audio is contiguous. This must follow the
            // subcode extraction, as the moves overwrite it. Sector 0 is already in place; sector
            // 1 moves down by one subcode block and sector 2 by two, so the ranges overlap and
            // memmove is needed. Going upwards never overwrites a sector still to be moved.
            for (DWORD i = 1; i < n; ++i)
                std::memmove(m_sectors.data() + static_cast<size_t>(i) * kAudioBytes,
                             m_sectors.data() + static_cast<size_t>(i) * kRawBytes, kAudioBytes);
            HandPacks(nLabel, m_packs.data(), nPackBytes);
        }
        DetectFirstSound(m_sectors.data(), n * kAudioBytes);
        AppendDecoded(m_sectors.data(), n * kAudioBytes);
        m_nSectorsRead += n;
        // Multiplied in 64 bits so the product cannot wrap; 150 of 600 sectors gives 25. The loop
        // condition rules out a zero divisor.
        m_nPercent = static_cast<int>(static_cast<ULONGLONG>(m_nSectorsRead) * 100 / m_nSectorCount);
        nMaximum -= n;
    }
    if (m_nSectorsRead >= m_nSectorCount)
        m_bDecoding.store(false);
}

// Reads at most one small batch per call. S_OK only means the source is open, not that sectors
// were added.
HRESULT CDiscFile::Pump()
{
    if (!m_bOpen)
        return E_FAIL;
    ReadSectors(kPumpSectors);
    return S_OK;
}

HRESULT CDiscFile::PollCompletion()
{
    if (!m_bDecoding.load())
        return E_FAIL;
    // The main frame's decode thread then pumps again: the disc is read as fast as it delivers.
    if (m_fnDecodeEvent)
        m_fnDecodeEvent();
    return S_OK;
}

HRESULT CDiscFile::SetStartSecond(int nSecond)
{
    if (!m_bOpen)
        return E_FAIL;
    m_nStartSecond = nSecond;
    return S_OK;
}

HRESULT CDiscFile::SeekToSecond(DWORD dwFlags)
{
    if (!m_bOpen)
        return E_FAIL;
    const HRESULT hr = SeekCommon(
        dwFlags, [this] { ReadSectors(kSectorsPerSecond); }, 0);
    // Then a few seconds past the start are read ahead, so play does not begin at the decoded edge.
    const ULONGLONG nAhead = static_cast<ULONGLONG>(GetReadPosition()) + 5ull * 176400;
    // The target is 882,000 bytes past the read position; near the end of the track the cleared
    // decoding flag stops the loop earlier.
    while (m_bDecoding.load() && GetWritePosition() < nAhead)
        ReadSectors(kSectorsPerSecond);
    return hr;
}

// Leaves m_bOpen set, so a later read can go on with the same source.
HRESULT CDiscFile::ResetQueue()
{
    CloseImage();
    ResetCounters();
    return S_OK;
}
