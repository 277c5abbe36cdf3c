/*
 * Gives the sound tests an in-memory CSoundFile, generators for known sample data, and helpers for
 * running ffmpeg and waiting with a time limit. The source is filled in one go by OpenPcm and then
 * read or sought through the base class, so no decoder is involved. The generators produce either
 * raw bytes or 16-bit samples, and two converters move between these forms to fit what the source
 * takes and returns.
 */
#pragma once
// Sources and helpers shared by the sound tests.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engines/audio/SoundFile.h"

namespace audiotest {

// A decoded song held in memory: the store is filled at once and the source is not decoding.
class CTestSource : public CSoundFile {
public:
    // nCapacity 0 = the whole PCM.
    HRESULT OpenPcm(const std::vector<BYTE>& pcm, DWORD nRate, WORD nChannels, WORD nBits, DWORD nCapacity = 0)
    {
        SetFormat(platform::MakePcmFormat(nRate, nChannels, nBits));
        // A nonzero capacity makes the store that size, while the size reported below stays that
        // of the full PCM; the two can differ on purpose.
        const DWORD n = nCapacity ? nCapacity : static_cast<DWORD>(pcm.size());
        if (!AllocateStore(n, n))
            return E_OUTOFMEMORY;
        m_bOpen = true;
        m_bDspEnabled = true;
        m_nStartSecond = -1;
        m_nSize = static_cast<DWORD>(pcm.size());
        if (!pcm.empty())
            AppendDecoded(pcm.data(), static_cast<DWORD>(pcm.size()));
        return S_OK;
    }
    // OpenPcm takes the place of the usual ways in. Opening by name is refused, whereas the other
    // stubs that return 0 report success (S_OK) without doing anything.
    HRESULT Open(const QString&, void*, SoundEvent) override { return E_NOTIMPL; }
    HRESULT OpenFromMemory(BYTE*, DWORD, const WAVEFORMATEX*, DWORD) override { return 0; }
    HRESULT ResetQueue() override
    {
        ResetCounters();
        return S_OK;
    }
    HRESULT Run() override { return 0; }
    HRESULT StopWhenReady() override { return 0; }
    HRESULT Read(BYTE* p, DWORD n, DWORD* pn) override { return ReadSource(p, n, pn); }
    HRESULT Write(DWORD, const BYTE*, DWORD*) override { return 0; }
    HRESULT SetStartSecond(int n) override
    {
        m_nStartSecond = n;
        return S_OK;
    }
    DWORD GetSize() override { return m_nSize; }
    HRESULT ResetFile(const char*) override { return ResetQueue(); }
    // The answer follows the decoding flag alone: E_FAIL when idle, S_OK for as long as
    // SetStuckDecoding(true) holds.
    HRESULT PollCompletion() override { return m_bDecoding ? S_OK : E_FAIL; }
    HRESULT Pump() override { return 0; }
    HRESULT SeekToSecond(DWORD dwFlags) override
    {
        // The callback is empty because there is no decoder to move forward.
        return SeekCommon(
            dwFlags, [] {}, 0);
    }
    // Changes what GetSize answers; the stored data stays as it was.
    void SetReportedSize(DWORD n) { m_nSize = n; }
    // A decoder that claims to be working but never delivers.
    void SetStuckDecoding(bool b) { m_bDecoding.store(b); }

private:
    DWORD m_nSize = 0;
};

inline std::vector<BYTE> ToBytes(const std::vector<std::int16_t>& v)
{
    std::vector<BYTE> b(v.size() * 2);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

// An odd last byte is dropped: 5 bytes give 2 samples.
inline std::vector<std::int16_t> ToSamples(const BYTE* p, size_t nBytes)
{
    std::vector<std::int16_t> v(nBytes / 2);
    std::memcpy(v.data(), p, v.size() * 2);
    return v;
}

// A counting pattern that shows any lost, repeated or moved byte.
inline std::vector<BYTE> Pattern(size_t nBytes)
{
    // Plain i * 7 would repeat every 256 bytes; the i / 251 term shifts it. Offset 0 gives 0 but
    // offset 256 gives 1792 + 1, which is 1 after the mask, so a block moved by 256 bytes shows
    // up.
    std::vector<BYTE> v(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        v[i] = static_cast<BYTE>((i * 7 + i / 251) & 0xFF);
    return v;
}

// The length is in frames, and each frame repeats one value for all its channels. The amplitude
// has to stay within the 16-bit range, up to 32767.
inline std::vector<std::int16_t> SineFrames(double fHz, int nRate, int nFrames, int nChannels, double fAmp = 10000)
{
    std::vector<std::int16_t> v(static_cast<size_t>(nFrames) * nChannels);
    for (int i = 0; i < nFrames; ++i)
        for (int c = 0; c < nChannels; ++c)
            v[static_cast<size_t>(i) * nChannels + c] = static_cast<std::int16_t>(
                std::lround(fAmp * std::sin(2 * M_PI * fHz * i / nRate)));
    return v;
}

// Runs ffmpeg with an argument vector; true when it succeeded.
inline bool RunFfmpeg(const QStringList& args)
{
    QProcess p;
    // With -y an existing output file is overwritten; otherwise ffmpeg would stop to ask.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool HaveFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. It
// runs on the calling thread and may do work itself, as a decode loop does; a call that blocks
// inside it is not cut short.
template <typename Pred>
bool WaitFor(Pred pred, int msTimeout)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace audiotest
