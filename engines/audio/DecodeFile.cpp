/*
 * Decodes an audio file one second at a time into m_sample and moves that buffer into the base
 * class's decoded store. Open must succeed first; it prepares the store and sets m_bDecoding.
 * After that PollCompletion fills the buffer and signals, and Pump empties it, while SeekToSecond
 * does both steps itself. m_decodeLock covers the decoder and the buffer in these calls.
 */
#include "engines/audio/DecodeFile.h"

#include "engines/audio/DsDecodeFile.h"
#include "shell/Log.h"

CDecodeFile::CDecodeFile() = default;

CDecodeFile::~CDecodeFile()
{
    // Comes before the lock because PollCompletion holds the lock while it decodes; taken the
    // other way round, the destructor would first have to wait for that decode to end.
    m_decoder.Interrupt();
    std::lock_guard<std::recursive_mutex> guard(m_decodeLock);
    ResetCounters();
    m_decoder.Close();
}

HRESULT CDecodeFile::Open(const QString& strPath, void*, SoundEvent fnEvent)
{
    std::lock_guard<std::recursive_mutex> guard(m_decodeLock);
    FreeFormat();
    m_nDuration = 0;
    m_bOpen = false;
    platform::FfmpegAudioDecoder::Options options;
    options.nProbeSize = 32 << 20;
    options.nAnalyzeDurationUs = 30'000'000;
    if (!m_decoder.Open(strPath, options)) {
        PrintMessage("CDecodeFile::Open %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(m_decoder.GetLastError()));
        return E_FAIL;
    }
    ResetQueue();
    // Microseconds become 100 ns units: 2,000,000 us gives 20,000,000. A duration that is zero or
    // negative is kept as 0.
    m_nDuration = m_decoder.GetDurationUs() > 0 ? m_decoder.GetDurationUs() * 10 : 0;
    if (!PrepareDecodedStore(m_decoder.GetSampleRate(), m_decoder.GetChannels(), m_decoder.GetDurationUs())) {
        m_decoder.Close();
        return E_OUTOFMEMORY;
    }
    // Needs the format, so it follows PrepareDecodedStore. At 44100 Hz, stereo, 16 bit, one second
    // is 176400 bytes.
    m_nSampleSize = GetFormat()->nAvgBytesPerSec;
    m_sample.clear();
    m_sample.reserve(m_nSampleSize + 65536);
    m_fnDecodeEvent = std::move(fnEvent);
    m_bOpen = true;
    m_bFinished = false;
    m_bDecodeError.store(false);
    m_nStartSecond = -1;
    SetPositions(0, 0);
    m_bDecoding.store(true);
    m_bDspEnabled = true;
    return S_OK;
}

HRESULT CDecodeFile::ResetQueue()
{
    ResetCounters();
    return S_OK;
}

HRESULT CDecodeFile::SetStartSecond(int nSecond)
{
    if (!m_bOpen)
        return E_FAIL;
    m_nStartSecond = nSecond;
    return S_OK;
}

// Exact only after the stream has ended; before that it is an estimate from the duration. If that
// gives 0, the result is the bytes written so far, but at least one second.
DWORD CDecodeFile::GetSize()
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx)
        return 0;
    if (m_bFinished)
        return GetWritePosition();
    const DWORD nReported = DecodedSizeFromDuration(*pwfx, m_nDuration);
    return nReported ? nReported : std::max(GetWritePosition(), pwfx->nAvgBytesPerSec);
}

HRESULT CDecodeFile::ResetFile(const char*)
{
    if (!m_bOpen)
        return E_FAIL;
    return ResetQueue();
}

bool CDecodeFile::DecodeSecond()
{
    // Drops whatever the buffer holds, so callers append or check for waiting data first.
    m_sample.clear();
    const auto status = m_decoder.Decode(m_sample, m_nSampleSize);
    return status == platform::FfmpegAudioDecoder::Status::Data;
}

HRESULT CDecodeFile::PollCompletion()
{
    std::lock_guard<std::recursive_mutex> guard(m_decodeLock);
    if (!m_bDecoding.load())
        return E_FAIL;
    if (!m_bOpen)
        return S_OK;
    // Data still waiting for Pump is not decoded over.
    if (!m_sample.empty())
        return S_OK;
    const bool bMore = DecodeSecond();
    if (!bMore) {
        // The last bytes go in now; the stream is over.
        if (!m_sample.empty())
            AppendDecoded(m_sample.data(), static_cast<DWORD>(m_sample.size()));
        m_sample.clear();
        NoteDecodeEnd("CDecodeFile", m_decoder.EndedWithErrors(), m_nDuration);
        m_bFinished = true;
        // Cleared after the last append, so whoever sees it false finds the write position final.
        // Later calls return E_FAIL.
        m_bDecoding.store(false);
    }
    if (m_fnDecodeEvent)
        m_fnDecodeEvent();
    return S_OK;
}

HRESULT CDecodeFile::Pump()
{
    // SeekToSecond calls this with the lock already held, which is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(m_decodeLock);
    if (!m_sample.empty()) {
        AppendDecoded(m_sample.data(), static_cast<DWORD>(m_sample.size()));
        m_sample.clear();
    }
    return S_OK;
}

HRESULT CDecodeFile::SeekToSecond(DWORD dwFlags)
{
    if (!m_bOpen)
        return E_FAIL;
    std::lock_guard<std::recursive_mutex> guard(m_decodeLock);
    // Anything the decode thread decoded but did not pump yet goes in first.
    Pump();
    return SeekCommon(
        dwFlags,
        [this] {
            const bool bMore = DecodeSecond();
            if (!m_sample.empty()) {
                DetectFirstSound(m_sample.data(), static_cast<DWORD>(m_sample.size()));
                AppendDecoded(m_sample.data(), static_cast<DWORD>(m_sample.size()));
                m_sample.clear();
            }
            if (!bMore) {
                NoteDecodeEnd("CDecodeFile", m_decoder.EndedWithErrors(), m_nDuration);
                m_bFinished = true;
                m_bDecoding.store(false);
            }
        },
        500);
}
