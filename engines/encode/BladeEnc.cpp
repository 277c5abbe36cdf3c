/*
 * Turns queued 16-bit stereo PCM into MP3 through function pointers bound from a library at run
 * time. LoadEncoder must succeed before Open, which sets up the encoder state and sizes the
 * buffers from its frame length. WritePcm then fills the ring, and EncodeAvailable takes whole
 * chunks out of it and sends the MP3 bytes to the file, the caller's vector or both. Close flushes
 * the encoder into the file and releases the stream, but does not encode PCM still in the ring, so
 * EncodeAvailable has to run before it.
 */
#include "engines/encode/BladeEnc.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "shell/Log.h"

// The part of libmp3lame's C interface the encoder drives. The encoder state is opaque.
struct CBladeEnc::Api {
    // dlsym returns untyped addresses, so nothing checks these signatures against the library;
    // each must match its C declaration.
    void* (*lame_init)();
    int (*lame_close)(void*);
    int (*lame_set_in_samplerate)(void*, int);
    int (*lame_set_out_samplerate)(void*, int);
    int (*lame_set_num_channels)(void*, int);
    // The library declares this parameter, and that of lame_set_VBR, as an enum; here they are
    // passed as int.
    int (*lame_set_mode)(void*, int);
    int (*lame_set_brate)(void*, int);
    int (*lame_set_VBR)(void*, int);
    int (*lame_set_original)(void*, int);
    int (*lame_set_error_protection)(void*, int);
    int (*lame_set_extension)(void*, int);
    int (*lame_set_disable_reservoir)(void*, int);
    int (*lame_set_bWriteVbrTag)(void*, int);
    int (*lame_init_params)(void*);
    int (*lame_get_framesize)(const void*);
    int (*lame_encode_buffer_interleaved)(void*, short*, int, unsigned char*, int);
    int (*lame_encode_flush)(void*, unsigned char*, int);
    size_t (*lame_get_lametag_frame)(const void*, unsigned char*, size_t);
    const char* (*get_lame_version)();
    const char* (*get_lame_url)();
};

namespace {
constexpr int kModeJointStereo = 1;  // the library's JOINT_STEREO
constexpr int kVbrOff = 0;

// Numbers that can't be read stay 0: "3.100" gives 3 and 100, a null text 0 and 0.
void ParseVersion(const char* sz, unsigned& nMajor, unsigned& nMinor)
{
    nMajor = nMinor = 0;
    if (sz)
        std::sscanf(sz, "%u.%u", &nMajor, &nMinor);
}
}  // namespace

// Defined here, with the destructor, because unique_ptr needs the complete Api type to delete it.
CBladeEnc::CBladeEnc() = default;

// Close calls into the library, so it must come before the unload.
CBladeEnc::~CBladeEnc()
{
    Close();
    UnloadLibrary();
}

// The table goes first, since its pointers are dead once the library is closed. No stream may be
// open here: CloseStream needs the table.
void CBladeEnc::UnloadLibrary()
{
    m_pApi.reset();
    if (m_hLibrary) {
        dlclose(m_hLibrary);
        m_hLibrary = nullptr;
    }
}

// The previous stream and library are released first, so a failed load leaves no encoder at all
// rather than the old one.
BOOL CBladeEnc::LoadEncoder(const char* szLibrary)
{
    Close();
    UnloadLibrary();
    // RTLD_NOW resolves undefined functions at once, so an unmet dependency fails here and not in
    // the middle of encoding. RTLD_LOCAL keeps the library's names out of later symbol lookups.
    m_hLibrary = dlopen(szLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!m_hLibrary) {
        PrintMessage("Error loading %s\n", szLibrary);
        return 0;
    }
    auto api = std::make_unique<Api>();
    bool bAll = true;
    // Takes the pointer type from the member it fills. A missing name doesn't stop the binding,
    // but it makes the whole load fail below.
    auto bind = [&](auto& fn, const char* szName) {
        void* p = dlsym(m_hLibrary, szName);
        if (!p)
            bAll = false;
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
    };
    bind(api->lame_init, "lame_init");
    bind(api->lame_close, "lame_close");
    bind(api->lame_set_in_samplerate, "lame_set_in_samplerate");
    bind(api->lame_set_out_samplerate, "lame_set_out_samplerate");
    bind(api->lame_set_num_channels, "lame_set_num_channels");
    bind(api->lame_set_mode, "lame_set_mode");
    bind(api->lame_set_brate, "lame_set_brate");
    bind(api->lame_set_VBR, "lame_set_VBR");
    bind(api->lame_set_original, "lame_set_original");
    bind(api->lame_set_error_protection, "lame_set_error_protection");
    bind(api->lame_set_extension, "lame_set_extension");
    bind(api->lame_set_disable_reservoir, "lame_set_disable_reservoir");
    bind(api->lame_set_bWriteVbrTag, "lame_set_bWriteVbrTag");
    bind(api->lame_init_params, "lame_init_params");
    bind(api->lame_get_framesize, "lame_get_framesize");
    bind(api->lame_encode_buffer_interleaved, "lame_encode_buffer_interleaved");
    bind(api->lame_encode_flush, "lame_encode_flush");
    bind(api->lame_get_lametag_frame, "lame_get_lametag_frame");
    bind(api->get_lame_version, "get_lame_version");
    bind(api->get_lame_url, "get_lame_url");
    if (!bAll) {
        PrintMessage("Unable to get the MP3 encoder interface\n");
        UnloadLibrary();
        return 0;
    }
    // Stored only once every entry is bound, so a non-null m_pApi means that all of them can be
    // called. Open relies on this.
    m_pApi = std::move(api);
    unsigned nMajor = 0, nMinor = 0;
    ParseVersion(m_pApi->get_lame_version(), nMajor, nMinor);
    const char* szUrl = m_pApi->get_lame_url();
    PrintMessage("%s version %u.%02u\nMP3 encoder engine %u.%02u\nMP3 encoder homepage at %s\n\n", szLibrary, nMajor,
                 nMinor, nMajor, nMinor, szUrl ? szUrl : "");
    return 1;
}

// "take.MP3" stays as it is; "take.wav" becomes "take.wav.mp3".
QString CBladeEnc::Mp3PathFor(const QString& strPath)
{
    if (strPath.toLower().endsWith(QStringLiteral(".mp3")))
        return strPath;
    return strPath + QStringLiteral(".mp3");
}

// The logged code tells the refusals apart: 1 for no library or no encoder state, 2 for the sample
// rate, 3 for settings the library rejects. All of them return -1.
int CBladeEnc::Open(int, int nSampleRate, int nBitrate, const QString* pstrPath, QString* pstrFinalPath)
{
    Close();
    if (!m_pApi) {
        PrintMessage("Error opening encoding stream (%lu)\n", 1ul);
        return -1;
    }
    void* h = m_pApi->lame_init();
    int nErr = h ? 0 : 1;
    if (h) {
        // Joint stereo at a constant bit rate, MPEG-1 (so 32, 44.1 or 48 kHz), no resampling, marked as
        // an original, without the bit reservoir, with the Info header frame.
        m_pApi->lame_set_in_samplerate(h, nSampleRate);
        m_pApi->lame_set_out_samplerate(h, nSampleRate);
        m_pApi->lame_set_num_channels(h, 2);
        m_pApi->lame_set_mode(h, kModeJointStereo);
        m_pApi->lame_set_VBR(h, kVbrOff);
        m_pApi->lame_set_brate(h, nBitrate);
        m_pApi->lame_set_original(h, 1);
        m_pApi->lame_set_error_protection(h, 0);
        m_pApi->lame_set_extension(h, 0);
        // Without the reservoir no frame borrows space from earlier ones.
        m_pApi->lame_set_disable_reservoir(h, 1);
        m_pApi->lame_set_bWriteVbrTag(h, m_bWriteVbrHeader ? 1 : 0);
        // lame_init_params has to follow the setters, as it puts their values into effect, and
        // precede the frame size query below.
        if (nSampleRate != 32000 && nSampleRate != 44100 && nSampleRate != 48000)
            nErr = 2;  // not an MPEG-1 rate
        else if (m_pApi->lame_init_params(h) < 0)
            nErr = 3;
    }
    if (nErr) {
        if (h)
            m_pApi->lame_close(h);
        PrintMessage("Error opening encoding stream (%lu)\n", static_cast<unsigned long>(nErr));
        return -1;
    }
    m_hStream = h;
    // An MPEG-1 frame has 1152 samples per channel, so a chunk is 2304 samples or 4608 bytes, and
    // the MP3 buffer 1152 * 5 / 4 + 7200 = 8640 bytes. The minimum of 1 keeps the chunk size, a
    // divisor in GetPendingBlocks, above 0.
    const int nFrame = std::max(1, m_pApi->lame_get_framesize(h));
    m_dwSamples = static_cast<DWORD>(nFrame) * 2;
    // Worst case of the library for one chunk, plus its own margin.
    m_dwMP3Buffer = m_dwSamples / 2 * 5 / 4 + 7200;
    PrintMessage("dwSamples = %d, dwMP3Buffer = %d\n", static_cast<int>(m_dwSamples), static_cast<int>(m_dwMP3Buffer));
    try {
        m_mp3.assign(m_dwMP3Buffer, 0);
        m_chunk.assign(m_dwSamples * 2, 0);
        m_ring.assign(kRingBytes, 0);
    } catch (const std::bad_alloc&) {
        PrintMessage("Out of memory\n");
        // Nothing has been encoded yet, so the state is released without a flush.
        CloseStream();
        return 0;
    }
    m_nReadPos = m_nWritePos = 0;
    if (pstrPath && !pstrPath->isEmpty()) {
        m_strPath = Mp3PathFor(*pstrPath);
        m_pFile = std::make_unique<QFile>(m_strPath);
        if (!m_pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            PrintMessage("ERROR cannot create %s: %s\n", qUtf8Printable(m_strPath),
                         qUtf8Printable(m_pFile->errorString()));
            m_pFile.reset();
            CloseStream();
            return 0;
        }
        // Set only once the file is open; on failure the caller's string is unchanged.
        if (pstrFinalPath)
            *pstrFinalPath = m_strPath;
    }
    return 1;
}

// Splits the copy at the end of the ring: 1000 bytes at position 2408000 become 448 at the end and
// 552 at the front. Without a stream the ring has no storage, so the call returns at once.
void CBladeEnc::WritePcm(const BYTE* pData, DWORD nBytes)
{
    if (!m_hStream || !pData)
        return;
    while (nBytes) {
        const DWORD n = std::min(nBytes, kRingBytes - m_nWritePos);
        std::memcpy(m_ring.data() + m_nWritePos, pData, n);
        pData += n;
        nBytes -= n;
        m_nWritePos += n;
        if (m_nWritePos == kRingBytes)
            m_nWritePos = 0;
    }
}

// Copies the full count asked for without looking at the write position, so the caller must check
// GetPendingBlocks first. Chunks of 4608 bytes don't divide the ring evenly, so one may wrap round
// its end.
DWORD CBladeEnc::ReadPcm(BYTE* pBuffer, DWORD nBytes)
{
    if (!m_hStream || !pBuffer)
        return 0;
    const DWORD nCount = nBytes;
    while (nBytes) {
        const DWORD n = std::min(nBytes, kRingBytes - m_nReadPos);
        std::memcpy(pBuffer, m_ring.data() + m_nReadPos, n);
        pBuffer += n;
        nBytes -= n;
        m_nReadPos += n;
        if (m_nReadPos == kRingBytes)
            m_nReadPos = 0;
    }
    return nCount;
}

DWORD CBladeEnc::GetPendingBlocks() const
{
    if (!m_hStream || m_nWritePos == m_nReadPos || m_dwSamples == 0)
        return 0;
    // The ring size is added before the subtraction because the values are unsigned and the size
    // is no power of two. With read at 2405376 and write at 12000, 15072 bytes wait: 3 chunks of
    // 4608, and the rest stays for later.
    const DWORD nPending = (m_nWritePos + kRingBytes - m_nReadPos) % kRingBytes;
    return nPending / (m_dwSamples * 2);
}

DWORD CBladeEnc::EncodeAvailable(std::vector<BYTE>* pOut)
{
    DWORD nTotal = 0;
    while (m_hStream && GetPendingBlocks() > 0) {
        ReadPcm(m_chunk.data(), m_dwSamples * 2);
        // The library counts samples per channel, hence half of m_dwSamples. A result of 0 is
        // normal: it may hold input back before a frame comes out.
        const int n = m_pApi->lame_encode_buffer_interleaved(m_hStream, reinterpret_cast<short*>(m_chunk.data()),
                                                             static_cast<int>(m_dwSamples / 2), m_mp3.data(),
                                                             static_cast<int>(m_mp3.size()));
        if (n < 0) {
            // The file stays open until Close, which then skips the flush and the tag because the
            // stream is gone. Bytes already added to pOut in this call stay there although 0 is
            // returned.
            CloseStream();
            PrintMessage("beEncodeChunk() failed (%lu)\n", static_cast<unsigned long>(-n));
            return 0;
        }
        if (n > 0) {
            if (m_pFile && m_pFile->write(reinterpret_cast<const char*>(m_mp3.data()), n) != n)
                PrintMessage("ERROR writing %s: %s\n", qUtf8Printable(m_strPath),
                             qUtf8Printable(m_pFile->errorString()));
            if (pOut)
                pOut->insert(pOut->end(), m_mp3.begin(), m_mp3.begin() + n);
            nTotal += static_cast<DWORD>(n);
        }
    }
    return nTotal;
}

void CBladeEnc::CloseStream()
{
    if (m_hStream) {
        m_pApi->lame_close(m_hStream);
        m_hStream = nullptr;
    }
}

// Without a file the encoder's last frames are not fetched. Calling it again with nothing open
// does no harm, which LoadEncoder, Open and the destructor rely on.
BOOL CBladeEnc::Close()
{
    if (m_hStream) {
        int nFlushed = 0;
        if (m_pFile) {
            nFlushed = m_pApi->lame_encode_flush(m_hStream, m_mp3.data(), static_cast<int>(m_mp3.size()));
            if (nFlushed < 0) {
                PrintMessage("beExitStream failed (%lu)\n", static_cast<unsigned long>(-nFlushed));
                nFlushed = 0;
            }
            if (nFlushed > 0)
                m_pFile->write(reinterpret_cast<const char*>(m_mp3.data()), nFlushed);
            // The Info frame at the start tells players the frame count, so seeking and the length shown
            // are right; the library left room for it in the first frame.
            if (m_bWriteVbrHeader) {
                std::vector<unsigned char> tag(m_mp3.size());
                const size_t nTag = m_pApi->lame_get_lametag_frame(m_hStream, tag.data(), tag.size());
                // A result larger than the buffer is the size needed, with nothing written, so it
                // must not be saved. The tag comes after the flush because it needs the final
                // frame count, and before CloseStream, which frees the state it is read from.
                if (nTag > 0 && nTag <= tag.size() && m_pFile->seek(0))
                    m_pFile->write(reinterpret_cast<const char*>(tag.data()), static_cast<qint64>(nTag));
            }
        }
        CloseStream();
    }
    // Outside the stream test, since after an encoder error the file is still open without a
    // stream.
    if (m_pFile) {
        m_pFile->close();
        m_pFile.reset();
    }
    // clear alone would keep the ring's 2408448 bytes allocated; the small buffers may keep theirs
    // for the next Open.
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_mp3.clear();
    m_chunk.clear();
    m_nReadPos = m_nWritePos = 0;
    return 1;
}
