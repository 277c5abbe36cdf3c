#pragma once
// Sound output and capture through PortAudio. Each buffer has its own stream, opened and started when
// the buffer is made, whose callback only copies between the stream and the buffer's ring; the sound
// server mixes and converts rates. Devices are chosen by name (empty = the default device).
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"

namespace platform {

class PortAudioDevice : public AudioDevice {
public:
    // Names of the output (or input) devices, as GetName reports them.
    static QStringList ListOutputDevices();
    static QStringList ListCaptureDevices();

    // Opens the named output device and, when strCapture is not null, the named capture device (an
    // empty name picks the default; an unknown name logs and falls back to the default). Returns null
    // when PortAudio has no output device at all.
    static std::unique_ptr<PortAudioDevice> Open(const QString& strOutput, const QString& strCapture);
    ~PortAudioDevice() override;

    QString GetName() const override { return m_strName; }
    bool HasCapture() const override { return m_nCaptureDevice >= 0; }
    HRESULT CreateBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer) override;
    HRESULT CreateCaptureBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer) override;

    struct Shared;

private:
    PortAudioDevice() = default;

    QString m_strName;
    int m_nOutputDevice = -1;
    int m_nCaptureDevice = -1;
    std::shared_ptr<Shared> m_pShared;
    std::thread m_notifier;
};

}  // namespace platform
