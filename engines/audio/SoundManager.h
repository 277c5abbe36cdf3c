#pragma once
// The program's one sound device (output and optional capture) and the factory of its sounds.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "engines/audio/SoundCapture.h"
#include "engines/audio/StreamingSound.h"
#include "platform/AudioDevice.h"

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();

    // The PortAudio devices of these names (empty = default); a null capture name means no capture.
    // Falls back to a real-time null device when there is no sound card, so playback still runs.
    // KT420_NULL_AUDIO set keeps the run off the sound card: "1" gives one null device, a list of
    // names ("Null A;Null B") as many named null devices, the named one opened.
    HRESULT Initialize(const QString& strOutput, const QString& strCapture);
    // The output and capture device names one can open, in the system's order (the null devices'
    // names when KT420_NULL_AUDIO is set).
    static QStringList ListOutputDevices();
    static QStringList ListCaptureDevices();
    // Any device (tests give a null device with a driven clock).
    HRESULT Initialize(std::unique_ptr<platform::AudioDevice> pDevice);
    platform::AudioDevice* GetDevice() const { return m_pDevice.get(); }

    // The device mixes any format, so there is no primary format to set.
    HRESULT SetPrimaryBufferFormat(DWORD dwChannels, DWORD dwFrequency, DWORD dwBits);
    // A notification sound: the WAV file loaded whole into a static buffer.
    HRESULT CreateSound(std::unique_ptr<CSound>* ppSound, const QString& strPath, const void* p3DAlgorithm = nullptr);
    // A streaming buffer of four notify sizes for the source, which the sound then owns.
    HRESULT SetupStreaming(std::unique_ptr<CStreamingSound>* ppSound, std::unique_ptr<CSoundFile> pSource,
                           const void* p3DAlgorithm, DWORD dwNotifySize);
    // A capture buffer of four notify sizes; fnEvent is signalled at the end of each notify block.
    HRESULT CreateCaptureBuffer(std::unique_ptr<CSoundCapture>* ppCapture, const WAVEFORMATEX* pwfx, DWORD dwNotifySize,
                                std::function<void()> fnEvent);

private:
    std::unique_ptr<platform::AudioDevice> m_pDevice;
};
