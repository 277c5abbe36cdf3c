/*
 * Opens the playback device and builds sounds, streams and capture buffers on it. A list of null
 * device names, read afresh from the environment on each call, takes precedence over PortAudio
 * both in listing and in opening. Initialize must succeed before a factory call, which otherwise
 * returns CO_E_NOTINITIALIZED once its own argument checks, if they come first, have passed. Each
 * factory gets a buffer from the device, wraps it in a sound object and sets the caller's pointer
 * as its last step, so a failure leaves that pointer untouched.
 */
#include "engines/audio/SoundManager.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include <unistd.h>

#include "engines/audio/WaveFile.h"
#include "platform/NullAudioDevice.h"
#include "platform/PortAudioDevice.h"
#include "shell/Log.h"

CSoundManager::CSoundManager() = default;
CSoundManager::~CSoundManager() = default;

namespace {

// The sound library's own complaints while it probes the cards (no card 0, no default device) are
// log lines, not terminal output.
void AlsaErrorToLog(const char* szFile, int nLine, const char* szFunction, int nErr, const char* szFormat, ...)
{
    // Longer messages are cut to 511 characters and the terminator.
    char szText[512];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szText, sizeof szText, szFormat, args);
    va_end(args);
    PrintMessage("ALSA %s:%d (%s) %d: %s\n", szFile ? szFile : "", nLine, szFunction ? szFunction : "", nErr, szText);
}

void RouteAlsaErrorsToLog()
{
    // The handler is one setting for the whole process and both listing and opening come through
    // here, so it is installed on the first call and later ones do nothing.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&AlsaErrorToLog); });
}

// What the sound libraries write to the terminal while they probe (JACK's server search, ALSA's
// missing cards) is caught for the probe's time and written to the log instead.
class CProbeOutputToLog {
public:
    CProbeOutputToLog()
    {
        // Text already buffered must reach the terminal before descriptor 2 is switched, or it
        // would end up among the captured lines. The switch covers the whole process, so other
        // threads' stderr output is caught too.
        std::fflush(stderr);
        m_pFile = std::tmpfile();
        // Without a temporary file, or when dup fails, m_nSaved stays -1 and the probe's output
        // goes to the terminal as usual.
        m_nSaved = m_pFile ? ::dup(STDERR_FILENO) : -1;
        if (m_nSaved >= 0)
            ::dup2(::fileno(m_pFile), STDERR_FILENO);
    }
    ~CProbeOutputToLog()
    {
        if (m_nSaved >= 0) {
            // Flushed while descriptor 2 still points at the file, so the last text is captured.
            // The terminal is restored before the lines are logged; otherwise anything logging
            // wrote to stderr would land in the file being read.
            std::fflush(stderr);
            ::dup2(m_nSaved, STDERR_FILENO);
            ::close(m_nSaved);
            // The duplicated descriptor shares the file's offset, which the captured writes left
            // at the end.
            std::rewind(m_pFile);
            // A line over 511 characters becomes several log entries.
            char szLine[512];
            while (std::fgets(szLine, sizeof szLine, m_pFile))
                PrintMessage("Sound system: %s", szLine);
        }
        if (m_pFile)
            std::fclose(m_pFile);
    }
    // A copy would restore and close the same descriptor and file twice.
    CProbeOutputToLog(const CProbeOutputToLog&) = delete;
    CProbeOutputToLog& operator=(const CProbeOutputToLog&) = delete;

private:
    std::FILE* m_pFile = nullptr;
    int m_nSaved = -1;
};

// A null device under a name of KT420_NULL_AUDIO's list.
class CNamedNullDevice : public platform::NullAudioDevice {
public:
    explicit CNamedNullDevice(QString strName) : platform::NullAudioDevice(true), m_strName(std::move(strName)) {}
    QString GetName() const override { return m_strName; }

private:
    QString m_strName;
};

// The null devices' names: empty when KT420_NULL_AUDIO is unset, one unnamed device for "1".
QStringList NullDeviceNames()
{
    const QString strValue = qEnvironmentVariable("KT420_NULL_AUDIO").trimmed();
    if (strValue.isEmpty())
        return {};
    if (strValue == QLatin1String("1"))
        return {QStringLiteral("Null Audio Device")};
    // Blank entries are dropped: "Null A; ;Null B" gives two names, while ";" gives none and falls
    // back to the single default name.
    QStringList names;
    for (const QString& s : strValue.split(u';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            names << s.trimmed();
    return names.isEmpty() ? QStringList{QStringLiteral("Null Audio Device")} : names;
}

}  // namespace

QStringList CSoundManager::ListOutputDevices()
{
    RouteAlsaErrorsToLog();
    const QStringList nulls = NullDeviceNames();
    if (!nulls.isEmpty())
        return nulls;
    // Lives until the returned list has been built, so the whole enumeration is captured, then
    // logged on the way out.
    CProbeOutputToLog probe;
    return platform::PortAudioDevice::ListOutputDevices();
}

QStringList CSoundManager::ListCaptureDevices()
{
    RouteAlsaErrorsToLog();
    const QStringList nulls = NullDeviceNames();
    if (!nulls.isEmpty())
        return nulls;
    CProbeOutputToLog probe;
    return platform::PortAudioDevice::ListCaptureDevices();
}

HRESULT CSoundManager::Initialize(const QString& strOutput, const QString& strCapture)
{
    std::unique_ptr<platform::AudioDevice> p;
    const QStringList nulls = NullDeviceNames();
    if (!nulls.isEmpty()) {
        // The named device when it is one of the list, else the first (the default).
        const QString strName = nulls.contains(strOutput) ? strOutput : nulls.front();
        auto pNull = std::make_unique<CNamedNullDevice>(strName);
        // Tests null, not empty: an empty but non-null name still asks for capture.
        pNull->SetHasCapture(!strCapture.isNull());
        p = std::move(pNull);
    } else {
        RouteAlsaErrorsToLog();
        // Ends with this block, so stderr is back before the messages below are logged.
        CProbeOutputToLog probe;
        p = platform::PortAudioDevice::Open(strOutput, strCapture);
    }
    if (!p) {
        PrintMessage("No sound output device; playing to the null device\n");
        auto pNull = std::make_unique<platform::NullAudioDevice>(true);
        pNull->SetHasCapture(!strCapture.isNull());
        p = std::move(pNull);
    }
    PrintMessage("Sound output: %s\n", qUtf8Printable(p->GetName()));
    return Initialize(std::move(p));
}

HRESULT CSoundManager::Initialize(std::unique_ptr<platform::AudioDevice> pDevice)
{
    // A null pointer is refused before the assignment, so a device already in place is kept.
    if (!pDevice)
        return E_INVALIDARG;
    m_pDevice = std::move(pDevice);
    return S_OK;
}

HRESULT CSoundManager::SetPrimaryBufferFormat(DWORD, DWORD, DWORD)
{
    return m_pDevice ? S_OK : CO_E_NOTINITIALIZED;
}

HRESULT CSoundManager::CreateSound(std::unique_ptr<CSound>* ppSound, const QString& strPath, const void*)
{
    if (!ppSound || strPath.isEmpty())
        return E_INVALIDARG;
    if (!m_pDevice)
        return CO_E_NOTINITIALIZED;
    auto pFile = std::make_unique<CWaveFile>();
    HRESULT hr = pFile->Open(strPath, nullptr, WAVEFILE_READ);
    if (FAILED(hr)) {
        PrintMessage("ERROR CreateSound %s: %x\n", qUtf8Printable(strPath), static_cast<unsigned>(hr));
        return hr;
    }
    const DWORD dwSize = pFile->GetSize();
    const WAVEFORMATEX* pwfx = pFile->GetFormat();
    // Only plain PCM with at least one byte of data goes on to a buffer.
    if (dwSize == 0 || !pwfx || pwfx->wFormatTag != WAVE_FORMAT_PCM)
        return E_FAIL;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    hr = m_pDevice->CreateBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    std::vector<std::unique_ptr<platform::AudioBuffer>> buffers;
    buffers.push_back(std::move(pBuffer));
    auto pSound = std::make_unique<CSound>(std::move(buffers), dwSize, std::move(pFile), DSBCAPS_GLOBALFOCUS);
    // The sound already owns the file here and reads its data from it; if filling fails, buffer
    // and file are released together with pSound.
    hr = pSound->FillBufferWithSound(pSound->GetBuffer(0));
    if (FAILED(hr))
        return hr;
    *ppSound = std::move(pSound);
    return S_OK;
}

HRESULT CSoundManager::SetupStreaming(std::unique_ptr<CStreamingSound>* ppSound, std::unique_ptr<CSoundFile> pSource,
                                      const void*, DWORD dwNotifySize)
{
    // pSource is taken by value, so the source is destroyed on every failure return and the caller
    // can't retry with it.
    if (!ppSound || !pSource)
        return E_INVALIDARG;
    if (!m_pDevice)
        return CO_E_NOTINITIALIZED;
    const WAVEFORMATEX* pwfx = pSource->GetFormat();
    if (!pwfx || dwNotifySize == 0)
        return E_INVALIDARG;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    // At 44100 Hz, 16-bit stereo, StreamingNotifySize gives 44100 bytes, so the buffer holds
    // 176400 bytes, one second of sound. The stream refills in whole notify blocks, which this
    // multiple keeps aligned with the buffer's end.
    const DWORD dwSize = dwNotifySize * 4;
    const HRESULT hr = m_pDevice->CreateBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    *ppSound = std::make_unique<CStreamingSound>(std::move(pBuffer), dwSize, std::move(pSource), dwNotifySize);
    return S_OK;
}

HRESULT CSoundManager::CreateCaptureBuffer(std::unique_ptr<CSoundCapture>* ppCapture, const WAVEFORMATEX* pwfx,
                                           DWORD dwNotifySize, std::function<void()> fnEvent)
{
    // A device opened without capture is reported like a missing one.
    if (!m_pDevice || !m_pDevice->HasCapture())
        return CO_E_NOTINITIALIZED;
    if (!ppCapture || !pwfx || dwNotifySize == 0 || !fnEvent)
        return E_INVALIDARG;
    const DWORD dwSize = dwNotifySize * 4;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    HRESULT hr = m_pDevice->CreateCaptureBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    // Each position is the last byte of a quarter: a notify size of 1000 gives 999, 1999, 2999 and
    // 3999 in a 4000-byte buffer. An offset of 4000 would already lie outside it.
    hr = pBuffer->SetNotificationPositions({dwNotifySize - 1, 2 * dwNotifySize - 1, 3 * dwNotifySize - 1,
                                            4 * dwNotifySize - 1},
                                           std::move(fnEvent));
    if (FAILED(hr))
        return hr;
    *ppCapture = std::make_unique<CSoundCapture>(std::move(pBuffer), dwSize, dwNotifySize);
    return S_OK;
}
