/*
 * Decodes a song on a worker thread into the store inherited from CSoundFile, while the playing
 * side reads from that store. Open joins the previous worker, prepares decoder and store and then
 * starts DecodeThread, which is why Run has nothing left to start. The atomic flags show the other
 * threads how far the worker is, and PollCompletion waits on m_done for its end. The worker must
 * be joined before the decoder, format or store it uses is replaced.
 */
#include "engines/audio/DsDecodeFile.h"

#include <chrono>

#include "shell/Log.h"

DWORD DecodedSizeFromDuration(const WAVEFORMATEX& wfx, LONGLONG nDuration100ns)
{
    if (nDuration100ns <= 0)
        return 0;
    // At 176400 bytes a second, three minutes give 1764 * 18000 = 31752000 bytes.
    const ULONGLONG n = static_cast<ULONGLONG>(wfx.nAvgBytesPerSec / 100) *
                        static_cast<ULONGLONG>(nDuration100ns / 100000);
    return static_cast<DWORD>(std::min<ULONGLONG>(n, 0xFFFFFFFFull / wfx.nBlockAlign * wfx.nBlockAlign));
}

CDsDecodeFile::CDsDecodeFile() = default;

CDsDecodeFile::~CDsDecodeFile()
{
    StopThread();
    ResetCounters();
    m_decoder.Close();
}

void CDsDecodeFile::StopThread()
{
    // Both requests go out before the join, which would otherwise wait until the whole stream is
    // decoded. With no thread running the call does nothing more, so Open and the destructor can
    // use it at any time.
    m_bStop.store(true);
    m_decoder.Interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

HRESULT CDsDecodeFile::Open(const QString& strPath, void*, SoundEvent fnEvent)
{
    StopThread();
    FreeFormat();
    m_nDuration = 0;
    m_bOpen = false;
    if (!m_decoder.Open(strPath)) {
        PrintMessage("CDsDecodeFile::Open %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(m_decoder.GetLastError()));
        return E_FAIL;
    }
    m_nDuration = m_decoder.GetDurationUs() > 0 ? m_decoder.GetDurationUs() * 10 : 0;
    if (!PrepareDecodedStore(m_decoder.GetSampleRate(), m_decoder.GetChannels(), m_decoder.GetDurationUs())) {
        m_decoder.Close();
        return E_OUTOFMEMORY;
    }
    if (m_decoder.GetSourceChannels() > 2)
        PrintMessage("CDsDecodeFile: %d channels mixed down to stereo\n", m_decoder.GetSourceChannels());
    ResetQueue();
    m_nLastSecond = -1;
    m_fnDecodeEvent = std::move(fnEvent);
    m_bOpen = true;
    m_nStartSecond = -1;
    SetPositions(0, 0);
    // The flags are set before the thread starts: with m_bDecoding false a reader would take the
    // empty store for a finished song, and m_bStop is still true from StopThread.
    m_bDecoding.store(true);
    m_bDspEnabled = true;
    m_bStop.store(false);
    m_bFinished.store(false);
    m_bDecodeError.store(false);
    m_thread = std::thread([this] { DecodeThread(); });
    return S_OK;
}

void CDsDecodeFile::DecodeThread()
{
    const WAVEFORMATEX* pwfx = GetFormat();
    const DWORD b = pwfx->nAvgBytesPerSec;
    std::vector<BYTE> block;
    block.reserve(65536);
    bool bFullLogged = false;
    for (;;) {
        block.clear();
        // One decoder frame at a time, as a grabber callback would see them.
        const auto status = m_decoder.Decode(block, 1);
        if (!block.empty()) {
            // The block is dated by the write position, so this must run before AppendDecoded
            // moves it.
            DetectFirstSound(block.data(), static_cast<DWORD>(block.size()));
            const DWORD n = AppendDecoded(block.data(), static_cast<DWORD>(block.size()));
            if (n < block.size() && !bFullLogged) {
                PrintMessage("CDsDecodeFile: store full, the rest of the stream is dropped\n");
                bFullLogged = true;
            }
            // The first block signals at once because m_nLastSecond starts at -1; a block that
            // spans several seconds signals once.
            const int nSecond = static_cast<int>(GetWritePosition() / b);
            if (nSecond != m_nLastSecond) {
                m_nLastSecond = nSecond;
                if (m_fnDecodeEvent)
                    m_fnDecodeEvent();
            }
            if (bFullLogged)
                break;
        }
        // Tested only after the block is stored, so data delivered together with an end status is
        // kept.
        if (status != platform::FfmpegAudioDecoder::Status::Data || m_bStop.load())
            break;
    }
    NoteDecodeEnd("CDsDecodeFile", m_decoder.EndedWithErrors(), m_nDuration);
    {
        // Setting the flags under the lock keeps PollCompletion from missing the wake-up between
        // its test and its wait.
        std::lock_guard<std::mutex> guard(m_doneLock);
        m_bFinished.store(true);
        m_bDecoding.store(false);
    }
    m_done.notify_all();
    if (m_fnDecodeEvent)
        m_fnDecodeEvent();
}

// The decoded bytes and the read position stay as they are; moving the read position is left to
// SeekToSecond.
HRESULT CDsDecodeFile::ResetQueue()
{
    ResetCounters();
    return S_OK;
}

HRESULT CDsDecodeFile::Run()
{
    return m_bOpen ? S_OK : E_POINTER;
}

HRESULT CDsDecodeFile::StopWhenReady()
{
    if (!m_bOpen)
        return E_POINTER;
    if (m_bDecoding.load()) {
        m_bStop.store(true);
        m_decoder.Interrupt();
    }
    return S_OK;
}

HRESULT CDsDecodeFile::SetStartSecond(int nSecond)
{
    if (!m_bOpen)
        return E_FAIL;
    m_nStartSecond = nSecond;
    return S_OK;
}

DWORD CDsDecodeFile::GetSize()
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx)
        return 0;
    if (m_bFinished.load())
        return GetWritePosition();
    const DWORD nReported = DecodedSizeFromDuration(*pwfx, m_nDuration);
    // No duration in the file: what has been decoded so far, at least one second while decoding.
    return nReported ? nReported : std::max(GetWritePosition(), pwfx->nAvgBytesPerSec);
}

HRESULT CDsDecodeFile::ResetFile(const char*)
{
    if (!m_bOpen)
        return E_FAIL;
    return ResetQueue();
}

// E_FAIL means that no decoding is running and there is nothing to wait for; S_OK while decoding
// only means that up to 10 ms have passed.
HRESULT CDsDecodeFile::PollCompletion()
{
    if (!m_bDecoding.load())
        return E_FAIL;
    if (!m_bOpen)
        return S_OK;
    std::unique_lock<std::mutex> lock(m_doneLock);
    m_done.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bFinished.load(); });
    return S_OK;
}

HRESULT CDsDecodeFile::SeekToSecond(DWORD dwFlags)
{
    if (!m_bOpen)
        return E_FAIL;
    return SeekCommon(
        dwFlags, [this] { PollCompletion(); }, 500);
}
