#pragma once
// A sound device without a sound card. Its play and capture cursors advance by a clock: driven by the
// caller (tests step it with Advance) or, in real-time mode, by a thread that follows the wall clock.
// What is played can be tapped, and what is captured comes from a generator (silence by default).
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"

namespace platform {

class NullAudioDevice : public AudioDevice {
public:
    // Receives each rendered block of a playing output buffer: (buffer, bytes, size).
    using OutputTap = std::function<void(const AudioBuffer*, const BYTE*, DWORD)>;
    // Fills a capture block: (format, destination, bytes).
    using CaptureSource = std::function<void(const WAVEFORMATEX&, BYTE*, DWORD)>;

    explicit NullAudioDevice(bool bRealTime = false);
    ~NullAudioDevice() override;

    QString GetName() const override { return QStringLiteral("Null Audio Device"); }
    bool HasCapture() const override { return m_bCapture; }
    void SetHasCapture(bool bCapture) { m_bCapture = bCapture; }
    HRESULT CreateBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer) override;
    HRESULT CreateCaptureBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer) override;

    // Moves every buffer's clock on (driven mode; also allowed in real-time mode).
    void AdvanceMicroseconds(ULONGLONG nMicros);
    void AdvanceMs(DWORD nMs) { AdvanceMicroseconds(static_cast<ULONGLONG>(nMs) * 1000); }
    void SetOutputTap(OutputTap fnTap);
    void SetCaptureSource(CaptureSource fnSource);

    struct State;

private:
    void RealTimeLoop();

    std::shared_ptr<State> m_pState;
    bool m_bCapture = true;
    bool m_bRealTime;
    std::thread m_thread;
};

}  // namespace platform
