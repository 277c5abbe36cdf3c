#pragma once
// Audio decoding through FFmpeg: any file it can demux and decode comes out as interleaved 16-bit PCM
// at the stream's own sample rate, mono or stereo (more channels are mixed down to stereo). Nothing
// the file says about its length is trusted: the duration is only a hint, read errors are retried a
// bounded number of times, and a stream of undecodable packets ends instead of looping.
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace platform {

// FFmpeg's text for one of its error numbers.
QString AvErrorText(int nError);

// FFmpeg's own messages go to the program's log instead of the terminal, errors and worse only
// (its warnings about every ordinary file are noise). Installed once; every FFmpeg user calls it
// before it opens a file.
void RouteFfmpegLog();

class FfmpegAudioDecoder {
public:
    struct Options {
        std::int64_t nProbeSize = 0;  // bytes the format probe reads (0 = FFmpeg's default)
        std::int64_t nAnalyzeDurationUs = 0;
        int nMaxReadRetries = 8;   // consecutive failed reads before the stream counts as ended
        int nMaxBadPackets = 200;  // consecutive packets that decode to nothing
    };
    enum class Status { Data, End, Error };

    FfmpegAudioDecoder();
    ~FfmpegAudioDecoder();
    FfmpegAudioDecoder(const FfmpegAudioDecoder&) = delete;
    FfmpegAudioDecoder& operator=(const FfmpegAudioDecoder&) = delete;

    bool Open(const QString& strPath, const Options& options);
    bool Open(const QString& strPath) { return Open(strPath, Options()); }
    void Close();
    bool IsOpen() const { return m_pFormat != nullptr; }

    int GetSampleRate() const { return m_nOutRate; }
    int GetChannels() const { return m_nOutChannels; }
    int GetSourceChannels() const { return m_nSourceChannels; }
    // The container's duration in microseconds, or -1 when it gives none. A hint only.
    std::int64_t GetDurationUs() const { return m_nDurationUs; }
    QString GetCodecName() const { return m_strCodec; }
    QString GetLastError() const { return m_strError; }
    // True when the stream ended because of errors (bounded retries or undecodable data).
    bool EndedWithErrors() const { return m_bErrorEnd; }

    // Decodes until at least nMinBytes more PCM were appended to out (Data), or the stream ended
    // (End; out may still have received the last bytes), or nothing could be opened (Error).
    Status Decode(std::vector<BYTE>& out, size_t nMinBytes);

    // Makes a blocked read give up (safe from any thread); the decoder then ends.
    void Interrupt() { m_bInterrupt.store(true); }

private:
    bool InitResampler(const AVFrame* pFrame);
    bool ConvertFrame(const AVFrame* pFrame, std::vector<BYTE>& out);
    int ReceiveFrames(std::vector<BYTE>& out);
    static int InterruptCallback(void* pOpaque);

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    SwrContext* m_pSwr = nullptr;
    int m_nStream = -1;
    int m_nOutRate = 0;
    int m_nOutChannels = 0;
    int m_nSourceChannels = 0;
    int m_nSwrInRate = 0;
    int m_nSwrInFormat = -1;
    int m_nSwrInChannels = 0;
    std::int64_t m_nDurationUs = -1;
    QString m_strCodec;
    QString m_strError;
    Options m_options;
    bool m_bFlushed = false;
    bool m_bEnded = false;
    bool m_bErrorEnd = false;
    int m_nBadPackets = 0;
    std::atomic<bool> m_bInterrupt{false};
};

}  // namespace platform
