/*
 * Holds a song's decoded PCM in one large store that the decoder appends to and the player reads
 * from at the same time. ReadSource takes bytes straight from the store, or with processing on
 * through ProduceBlock and the m_ahead queue, and copies what it delivers to the tap ring and the
 * live sink. Processing can return a different number of frames than it was given, so the second
 * index maps played seconds back to store positions. SeekCommon places the read position and waits
 * for the decoder to get there. m_lock guards the index and the position updates.
 */
#include "engines/audio/SoundFile.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/Log.h"

namespace {
// One entry per output second, so almost an hour plays before SetSecondIndex has to grow the
// table.
constexpr size_t kInitialIndexEntries = 3600;
// An index entry per output second; this many keeps a bogus huge byte count from allocating without
// bound (the store itself is limited to 32-bit positions).
constexpr size_t kMaxIndexEntries = 0xFFFFFFFFu / 8000 + 2;
}  // namespace

CSoundFile::CSoundFile()
    : m_secondIndex(kInitialIndexEntries, kUnknownEntry),
      m_pProcessor(std::make_unique<CSoundProcessor>()),
      m_pStaging(new BYTE[kStagingBytes]())
{
}

// A derived class that decodes on its own thread must have joined it by now, since FreeStore takes
// away the memory it writes to.
CSoundFile::~CSoundFile()
{
    ResetCounters();
    FreeStore();
}

// The pointer leads into m_format, so it is valid only until the next SetFormat or FreeFormat. It
// is null while no format is set.
const WAVEFORMATEX* CSoundFile::GetFormat() const
{
    return m_format.size() >= sizeof(WAVEFORMATEX) ? reinterpret_cast<const WAVEFORMATEX*>(m_format.data()) : nullptr;
}

void CSoundFile::SetFormat(const WAVEFORMATEX& wfx, const BYTE* pExtra, WORD nExtra)
{
    m_format.assign(sizeof(WAVEFORMATEX) + nExtra, 0);
    WAVEFORMATEX f = wfx;
    // cbSize is set from nExtra whatever the caller's struct says, so it matches the bytes that
    // follow. Without pExtra those bytes stay zero.
    f.cbSize = nExtra;
    std::memcpy(m_format.data(), &f, sizeof(f));
    if (pExtra && nExtra)
        std::memcpy(m_format.data() + sizeof(f), pExtra, nExtra);
}

void CSoundFile::FreeFormat()
{
    m_format.clear();
}

// Replaces the store and sets both positions to 0, so neither decoder nor reader may be running.
// The limit is cut to what 32-bit positions can address.
bool CSoundFile::AllocateStore(ULONGLONG nExpected, ULONGLONG nLimit)
{
    FreeStore();
    nLimit = std::min<ULONGLONG>(nLimit, 0xFFFFFFFFull);
    nExpected = std::min(nExpected, nLimit);
    if (nLimit == 0)
        return false;
    // Address space only: pages are taken as the decoder writes them, so a generous limit costs
    // nothing and the store never moves under the reader.
    void* p = mmap(nullptr, nLimit, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
        m_pStore = static_cast<BYTE*>(p);
        m_nReserved = nLimit;
        m_bMapped = true;
    } else {
        // The heap fallback is zeroed and so takes real memory at once; it gets only the expected
        // size, not the limit, and cannot serve a song of unknown length.
        if (nExpected == 0)
            return false;
        m_pStore = new (std::nothrow) BYTE[nExpected]();
        if (!m_pStore) {
            PrintMessage("ERROR sound store of %llu bytes not available\n", static_cast<unsigned long long>(nExpected));
            return false;
        }
        m_nReserved = nExpected;
        m_bMapped = false;
    }
    m_nCapacity.store(static_cast<DWORD>(std::min<ULONGLONG>(nExpected, m_nReserved)));
    m_nReadPos.store(0);
    m_nWritePos.store(0);
    return true;
}

bool CSoundFile::PrepareDecodedStore(int nRate, int nChannels, LONGLONG nDurationUs)
{
    if (nRate <= 0 || nChannels < 1 || nChannels > 2)
        return false;
    const WAVEFORMATEX wfx = platform::MakePcmFormat(static_cast<DWORD>(nRate), static_cast<WORD>(nChannels), 16);
    SetFormat(wfx);
    const ULONGLONG b = wfx.nAvgBytesPerSec;
    const ULONGLONG nLimit = std::min<ULONGLONG>(kMaxStoreSeconds * b,
                                                 0xFFFFFFFFull / wfx.nBlockAlign * wfx.nBlockAlign);
    // Rounded up to a further whole second: 2500000 microseconds at 176400 bytes a second give 3 *
    // 176400 = 529200 bytes. Without a duration the expectation is 0, which only the mapped store
    // accepts.
    const ULONGLONG nExpected = nDurationUs > 0 ? (static_cast<ULONGLONG>(nDurationUs) / 1000000 + 1) * b : 0;
    if (!AllocateStore(std::min(nExpected, nLimit), nLimit))
        return false;
    // The whole reservation is usable: a stream longer than its header says still decodes whole.
    GrowCapacity(static_cast<DWORD>(nLimit));
    return true;
}

void CSoundFile::NoteDecodeEnd(const char* szWho, bool bErrors, LONGLONG nReported100ns)
{
    const WAVEFORMATEX* pwfx = GetFormat();
    const double fDecoded = pwfx && pwfx->nAvgBytesPerSec
                                ? GetWritePosition() / static_cast<double>(pwfx->nAvgBytesPerSec)
                                : 0;
    const double fReported = nReported100ns / 1e7;
    // One second of difference is tolerated, as reported durations may be inexact. For a reported
    // 180 s, 179.2 s decoded passes and 178.5 s counts as short. A duration of 0 turns the test
    // off.
    const bool bShort = nReported100ns > 0 && fDecoded + 1.0 < fReported;
    if (bErrors)
        PrintMessage("%s: stream ended on errors after %.2f s\n", szWho, fDecoded);
    else if (bShort)
        PrintMessage("%s: stream ended at %.2f s of %.2f s the file reports\n", szWho, fDecoded, fReported);
    m_bDecodeError.store(bErrors || bShort);
}

void CSoundFile::FreeStore()
{
    if (m_pStore) {
        if (m_bMapped)
            munmap(m_pStore, m_nReserved);
        else
            delete[] m_pStore;
    }
    m_pStore = nullptr;
    m_nReserved = 0;
    // With a capacity of 0, AppendDecoded refuses further data.
    m_nCapacity.store(0);
}

void CSoundFile::GrowCapacity(DWORD nBytes)
{
    // Never more than was reserved, so a heap store keeps its allocated size however much is asked
    // for.
    m_nCapacity.store(static_cast<DWORD>(std::min<size_t>(nBytes, m_nReserved)));
}

void CSoundFile::SetPositions(DWORD nRead, DWORD nWrite)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nReadPos.store(nRead);
    m_nWritePos.store(nWrite);
}

// Meant for a single writer. The result is smaller than nBytes when the store fills up: with 100
// bytes left, a 200-byte block returns 100, and DecodeThread takes that as the sign to stop.
DWORD CSoundFile::AppendDecoded(const BYTE* pData, DWORD nBytes)
{
    const DWORD nCapacity = m_nCapacity.load();
    if (!m_pStore || nCapacity == 0 || !pData)
        return 0;
    const DWORD w = m_nWritePos.load(std::memory_order_relaxed);
    if (w >= nCapacity)
        return 0;
    nBytes = std::min(nBytes, nCapacity - w);
    // The bytes are in place before the write position is published, and the reader never goes
    // past that position. The copy therefore needs no lock.
    std::memcpy(m_pStore + w, pData, nBytes);
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWritePos.store(w + nBytes, std::memory_order_release);
    return nBytes;
}

DWORD CSoundFile::ReadDecoded(BYTE* pBuffer, DWORD nBytes)
{
    if (!m_pStore)
        return 0;
    // The write position is read without the lock: a stale value only makes this read less.
    const DWORD w = m_nWritePos.load(std::memory_order_acquire);
    const DWORD r = m_nReadPos.load(std::memory_order_relaxed);
    // A seek may have put the read position past what is decoded; without this test w - r would
    // wrap to a huge count.
    if (r >= w)
        return 0;
    nBytes = std::min(nBytes, w - r);
    std::memcpy(pBuffer, m_pStore + r, nBytes);
    std::lock_guard<std::mutex> guard(m_lock);
    m_nReadPos.store(r + nBytes);
    return nBytes;
}

// Records the second in which the first block louder than 256 either way begins, looking at the
// first channel only. The time comes from the write position, so the block must not be appended
// yet: position 529200 at 176400 bytes a second gives second 3. Once a second is recorded, later
// calls return 1 without looking at the data.
int CSoundFile::DetectFirstSound(const BYTE* pData, DWORD nBytes)
{
    if (m_nFirstSoundSecond.load() >= 0)
        return 1;
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->wBitsPerSample != 16 || pwfx->nChannels == 0 || pwfx->nAvgBytesPerSec == 0 || !pData)
        return 0;
    const auto* s = reinterpret_cast<const std::int16_t*>(pData);
    const DWORD nChannels = pwfx->nChannels;
    const DWORD nSamples = nBytes / 2 / nChannels;
    int nMin = 0, nMax = 0;
    for (DWORD i = 0; i < nSamples; ++i) {
        std::int16_t v;
        // Copied out because the byte buffer need not be aligned for 16-bit access.
        std::memcpy(&v, s + static_cast<size_t>(i) * nChannels, sizeof v);
        nMin = std::min<int>(nMin, v);
        nMax = std::max<int>(nMax, v);
    }
    if (nMin >= -256 && nMax <= 256)
        return 0;
    m_nFirstSoundSecond.store(static_cast<int>(m_nWritePos.load() / pwfx->nAvgBytesPerSec));
    return 1;
}

void CSoundFile::SetSecondIndex(DWORD n, DWORD nPosition)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Room for two entries is needed, since the one after n is written as well.
    if (n + 2 > m_secondIndex.size()) {
        if (n + 2 > kMaxIndexEntries)
            return;
        m_secondIndex.resize(std::max<size_t>(n + 2, m_secondIndex.size() * 2), kUnknownEntry);
    }
    m_secondIndex[n] = nPosition;
    // Cuts off whatever an earlier pass left there, so UpdateHeardPosition does not interpolate
    // towards an outdated entry.
    m_secondIndex[n + 1] = kUnknownEntry;
    m_nLastIndex = static_cast<long>(n);
    // Entries skipped since the last known one are filled in evenly. With entry 0 at 0, setting
    // entry 3 to 529200 gives a step of 176400, so entries 1 and 2 become 176400 and 352800.
    if (n > 0 && m_secondIndex[n - 1] == kUnknownEntry) {
        DWORD k = n - 1;
        while (k > 0 && m_secondIndex[k] == kUnknownEntry)
            --k;
        const DWORD nBase = m_secondIndex[k] == kUnknownEntry ? 0 : m_secondIndex[k];
        const LONGLONG step = (static_cast<LONGLONG>(nPosition) - nBase) / static_cast<LONGLONG>(n - k);
        for (DWORD j = k + 1; j < n; ++j)
            m_secondIndex[j] = static_cast<DWORD>(nBase + step * static_cast<LONGLONG>(j - k));
    }
}

DWORD CSoundFile::GetSecondIndex(DWORD n) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return n < m_secondIndex.size() ? m_secondIndex[n] : kUnknownEntry;
}

// Turns the bytes played into a store position by interpolating between two index entries. At
// 176400 bytes a second, 264600 played is second 1 with 88200 left over; entries of 176400 and
// 370440 give 176400 + 88200 * 194040 / 176400 = 273420. GetPosition100ths reports the value
// stored here.
DWORD CSoundFile::UpdateHeardPosition()
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->nAvgBytesPerSec == 0)
        return 0;
    const ULONGLONG b = pwfx->nAvgBytesPerSec;
    DWORD nHeard = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_nLastIndex >= 0) {
            const ULONGLONG n = m_nBytesPlayed / b;
            const ULONGLONG rest = m_nBytesPlayed % b;
            if (n < m_secondIndex.size() && m_secondIndex[n] != kUnknownEntry) {
                const LONGLONG e0 = m_secondIndex[n];
                // While the next entry is unknown, the position holds at the start of the second.
                LONGLONG e1 = e0;
                if (n + 1 < m_secondIndex.size() && m_secondIndex[n + 1] != kUnknownEntry)
                    e1 = m_secondIndex[n + 1];
                nHeard = static_cast<DWORD>(e0 + static_cast<LONGLONG>(rest) * (e1 - e0) / static_cast<LONGLONG>(b));
            } else {
                // Played past the last entry written (the song has ended): hold the last known place.
                nHeard = m_secondIndex[std::min<size_t>(static_cast<size_t>(m_nLastIndex), m_secondIndex.size() - 1)];
                if (nHeard == kUnknownEntry)
                    nHeard = 0;
            }
        }
    }
    m_nHeardPosition.store(nHeard);
    return nHeard;
}

LONGLONG CSoundFile::GetPosition100ths() const
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->nAvgBytesPerSec == 0)
        return 0;
    // Widened before multiplying, because position * 100 would overflow 32 bits after about four
    // minutes at 176400 bytes a second.
    return static_cast<LONGLONG>(m_nHeardPosition.load()) * 100 / pwfx->nAvgBytesPerSec;
}

void CSoundFile::ClearPlayCounters()
{
    m_nBytesPlayed = 0;
    m_nLastPlayCursor = 0;
    m_nBytesWritten = 0;
    m_nHeardPosition.store(0);
}

// Clears everything between the store and the listener: play counters, index, processor buffers,
// processed queue and tap ring. The decoded data, the store positions and a pending start second
// are kept, so a song can be played again without decoding it again.
void CSoundFile::ResetCounters()
{
    ClearPlayCounters();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nLastIndex = -1;
        std::fill(m_secondIndex.begin(), m_secondIndex.end(), kUnknownEntry);
    }
    m_bEnded = false;
    if (m_pProcessor)
        m_pProcessor->ResetBuffers();
    m_ahead.clear();
    m_nAheadRead = 0;
    if (m_pTapRing)
        m_pTapRing->Reset();
}

// Moves one block from the store through the processor to the end of m_ahead. True means the
// caller may try again, even if the block added no bytes; false means the decoder is behind or the
// song is fully played out. Input is limited to a quarter of the staging buffer, because the
// processor works in place and may return more frames than it got.
bool CSoundFile::ProduceBlock()
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->nChannels == 0 || pwfx->wBitsPerSample < 8)
        return false;
    const DWORD c = pwfx->nChannels;
    const DWORD s = pwfx->wBitsPerSample / 8;
    const DWORD nFrameBytes = c * s;
    // The chain handles one or two channels; the decoders deliver no more.
    const DWORD nAsk = std::min<DWORD>(c * 4096, kStagingBytes / 4);
    const bool bChain = m_bDspEnabled && c <= 2 && s == 2;
    BYTE* pWork = m_pStaging.get();
    int nOut = 0;
    if (!m_bEnded) {
        // Only a finished decoder ends the song; one that is behind just gives less this time.
        const bool bDecoding = IsDecoding();
        // The decoding flag is taken before this read. The other way round, the decoder could
        // append its last block and finish in between, and the short read would end the song
        // without that block.
        const DWORD nGot = ReadDecoded(pWork, nAsk);
        if (nGot < nAsk && !bDecoding)
            m_bEnded = true;
        const int nFrames = static_cast<int>(nGot / nFrameBytes);
        nOut = nFrames;
        if (bChain)
            nOut = m_pProcessor->Process(reinterpret_cast<std::int16_t*>(pWork), nFrames, static_cast<int>(s),
                                         static_cast<int>(c), static_cast<int>(pwfx->nSamplesPerSec));
        // With the decoder finished, an empty read returns true instead, so that the next call
        // reaches the flush below.
        if (nGot == 0 && bDecoding)
            return false;
    } else if (bChain) {
        // The store is played out: what the chain still holds is the end of the song.
        nOut = m_pProcessor->Flush(reinterpret_cast<std::int16_t*>(pWork),
                                   static_cast<int>(kStagingBytes / nFrameBytes));
        if (nOut == 0)
            return false;
    } else {
        return false;
    }
    const DWORD nOutBytes = std::min<DWORD>(static_cast<DWORD>(nOut) * nFrameBytes, kStagingBytes);
    // The consumed front is removed only once it makes up half of the queue, so the remaining
    // bytes are not moved on every block.
    if (m_nAheadRead > 0 && m_nAheadRead * 2 >= m_ahead.size()) {
        m_ahead.erase(m_ahead.begin(), m_ahead.begin() + static_cast<long>(m_nAheadRead));
        m_nAheadRead = 0;
    }
    m_ahead.insert(m_ahead.end(), pWork, pWork + nOutBytes);
    return true;
}

DWORD CSoundFile::GetAheadBytes() const
{
    return static_cast<DWORD>(m_ahead.size() - m_nAheadRead);
}

// Makes at most one block per call to keep the call short, so reaching the target can take several
// calls. With processing off the queue is not used.
void CSoundFile::ProcessAhead(DWORD nTargetBytes)
{
    if (m_bDspEnabled && GetAheadBytes() < nTargetBytes)
        ProduceBlock();
}

DWORD CSoundFile::ReadProcessed(BYTE* pBuffer, DWORD nBytes)
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->nChannels == 0 || pwfx->wBitsPerSample < 8) {
        std::memset(pBuffer, 0, nBytes);
        return 0;
    }
    const DWORD nFrameBytes = pwfx->nChannels * (pwfx->wBitsPerSample / 8);
    // Only whole frames are delivered: with 4-byte frames, a request for 4098 bytes gives at most
    // 4096 and the last 2 are zeroed.
    const DWORD nWanted = nBytes / nFrameBytes * nFrameBytes;
    DWORD nDone = 0;
    for (;;) {
        const DWORD nGive = std::min(nWanted - nDone, GetAheadBytes());
        if (nGive > 0)  // the block ahead may not be made yet
            std::memcpy(pBuffer + nDone, m_ahead.data() + m_nAheadRead, nGive);
        m_nAheadRead += nGive;
        nDone += nGive;
        if (m_nAheadRead == m_ahead.size()) {
            m_ahead.clear();
            m_nAheadRead = 0;
        }
        if (nDone >= nWanted || !ProduceBlock())
            break;
    }
    // The rest is silence, but the returned count covers only real sound, so the caller can tell
    // the two apart.
    if (nDone < nBytes)
        std::memset(pBuffer + nDone, 0, nBytes - nDone);
    return nDone;
}

// Returns S_OK even when no bytes were available, so callers must look at the count. With
// processing off, the buffer beyond that count is left untouched.
HRESULT CSoundFile::ReadSource(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead)
{
    if (!pBuffer)
        return E_INVALIDARG;
    const DWORD n = m_bDspEnabled ? ReadProcessed(pBuffer, nBytes) : ReadDecoded(pBuffer, nBytes);
    if (pnRead)
        *pnRead = n;
    // The tap and the live sink get the sound as delivered, after processing and without the
    // silent padding.
    if (m_pTapRing && n > 0)
        m_pTapRing->Write(n, pBuffer);
    // The pointer is loaded once, so clearing the sink from another thread cannot turn it null
    // between test and call.
    if (ILiveAudioSink* pSink = m_pLiveSink.load(); pSink && n > 0)
        pSink->SendLiveAudio(pBuffer, n);
    return S_OK;
}

void CSoundFile::SetTapRing(std::unique_ptr<CPcmRing> pRing)
{
    m_pTapRing = std::move(pRing);
}

// A pending start second takes precedence over skipping silence and is used up here. The call
// blocks while the decoder has not reached the target, with fnPass run on each round as the
// caller's way to wait or work.
HRESULT CSoundFile::SeekCommon(DWORD dwFlags, const std::function<void()>& fnPass, int msAfterTarget)
{
    const WAVEFORMATEX* pwfx = GetFormat();
    if (!pwfx || pwfx->nAvgBytesPerSec == 0)
        return E_UNEXPECTED;
    const DWORD b = pwfx->nAvgBytesPerSec;
    DWORD nRead = 0;
    bool bSkipSilence = false;
    if (m_nStartSecond >= 0) {
        if (m_pTapRing)
            m_pTapRing->Reset();
        // Start second 30 at 176400 bytes a second gives 5292000. The cap is a whole number of
        // seconds that fits 32 bits.
        nRead = static_cast<DWORD>(
            std::min<ULONGLONG>(static_cast<ULONGLONG>(m_nStartSecond) * b, 0xFFFFFFFFull / b * b));
        m_nStartSecond = -1;
    } else {
        bSkipSilence = (dwFlags & kSeekSkipSilence) != 0;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_nReadPos.store(nRead);
    }

    using clock = std::chrono::steady_clock;
    auto tLastMiss = clock::now();
    auto tLastProgress = tLastMiss;
    DWORD nLastWrite = m_nWritePos.load();
    // The loop ends once the target has been reached for msAfterTarget, which gives the decoder a
    // lead, or when decoding stops. A finished decoder skips it altogether.
    while (m_bDecoding.load()) {
        const DWORD nWrite = m_nWritePos.load();
        const bool bReached = bSkipSilence ? m_nFirstSoundSecond.load() >= 0 : nWrite > nRead;
        const auto now = clock::now();
        if (!bReached)
            tLastMiss = now;
        else if (now - tLastMiss >= std::chrono::milliseconds(msAfterTarget))
            break;
        // Any growth of the store restarts the stall timer, so a slow decoder is still waited for.
        if (nWrite != nLastWrite) {
            nLastWrite = nWrite;
            tLastProgress = now;
        } else if (now - tLastProgress >= std::chrono::milliseconds(m_msSeekStall)) {
            // A decoder that makes no progress must not hold the caller for ever.
            PrintMessage("ERROR SeekToSecond: decoder stalled, starting with what is decoded\n");
            break;
        }
        fnPass();
    }

    if (bSkipSilence) {
        const int nFirst = m_nFirstSoundSecond.load();
        // The low byte of the flags is a signed offset in seconds: 0xFE is -2, so first sound in
        // second 5 starts playback at second 3. Results below 0 become 0.
        const int nOffset = static_cast<signed char>(dwFlags & 0xFF);
        const LONGLONG nSecond = std::max<LONGLONG>(0, static_cast<LONGLONG>(nFirst) + nOffset);
        std::lock_guard<std::mutex> guard(m_lock);
        m_nReadPos.store(
            static_cast<DWORD>(std::min<ULONGLONG>(static_cast<ULONGLONG>(nSecond) * b, 0xFFFFFFFFull / b * b)));
    }
    return S_OK;
}
