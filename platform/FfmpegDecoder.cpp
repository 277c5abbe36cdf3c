/*
 * Reads an audio file packet by packet, decodes it and appends 16-bit PCM to the caller's vector.
 * Open sets up demuxer, codec, packet and frame; the resampler is made later, from the first
 * decoded frame, because only a frame shows the real sample format. Decode then reads packets
 * until enough bytes are added, and ReceiveFrames and ConvertFrame carry each packet's frames
 * through the resampler. Once the stream has ended, Decode keeps answering End until the next
 * Open. Interrupt sets an atomic flag that both Decode and FFmpeg's blocking calls poll.
 */
#include "platform/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/LogSink.h"

namespace platform {

namespace {
void FfmpegLogCallback(void* pContext, int nLevel, const char* szFormat, va_list args)
{
    // Lower numbers are more severe. The level set in RouteFfmpegLog is applied by FFmpeg's
    // default callback only, so this one has to filter for itself.
    if (nLevel > AV_LOG_ERROR)
        return;
    // FFmpeg may hand one line over in pieces: they are joined per thread until the line ends.
    thread_local std::string line;
    // av_log_format_line2 keeps in it whether the next piece starts a new line and needs a prefix,
    // so it must outlive the call, separately for each thread.
    thread_local int nPrefix = 1;
    char buffer[1024];
    av_log_format_line2(pContext, nLevel, szFormat, args, buffer, sizeof buffer, &nPrefix);
    line += buffer;
    if (line.empty() || line.back() != '\n')
        return;
    LogLine("FFmpeg : %s", line.c_str());
    line.clear();
}
}  // namespace

void RouteFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&FfmpegLogCallback);
    });
}

QString AvErrorText(int nError)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(nError, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

FfmpegAudioDecoder::FfmpegAudioDecoder() = default;

FfmpegAudioDecoder::~FfmpegAudioDecoder()
{
    Close();
}

// FFmpeg polls this during blocking operations; a nonzero answer makes the operation give up with
// an error.
int FfmpegAudioDecoder::InterruptCallback(void* pOpaque)
{
    return static_cast<FfmpegAudioDecoder*>(pOpaque)->m_bInterrupt.load() ? 1 : 0;
}

// The free functions also null their pointers, so a second call does nothing. m_strError is left
// alone: the failing paths in Open set it first and then call Close, and the text must survive for
// GetLastError.
void FfmpegAudioDecoder::Close()
{
    if (m_pSwr)
        swr_free(&m_pSwr);
    if (m_pFrame)
        av_frame_free(&m_pFrame);
    if (m_pPacket)
        av_packet_free(&m_pPacket);
    if (m_pCodec)
        avcodec_free_context(&m_pCodec);
    if (m_pFormat)
        avformat_close_input(&m_pFormat);
    m_nStream = -1;
    m_bFlushed = m_bEnded = false;
}

bool FfmpegAudioDecoder::Open(const QString& strPath, const Options& options)
{
    Close();
    m_options = options;
    // Only Open clears the flag, so an Interrupt that comes before Open has no effect on the new
    // file.
    m_bInterrupt.store(false);
    m_bErrorEnd = false;
    m_nBadPackets = 0;
    m_strError.clear();
    RouteFfmpegLog();
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat) {
        m_strError = QStringLiteral("out of memory");
        return false;
    }
    // The context is allocated by hand so that the callback is already in place while
    // avformat_open_input may block. It holds this pointer, so the object must stay where it is
    // while the file is open.
    m_pFormat->interrupt_callback.callback = &FfmpegAudioDecoder::InterruptCallback;
    m_pFormat->interrupt_callback.opaque = this;
    AVDictionary* pOpts = nullptr;
    if (options.nProbeSize > 0)
        av_dict_set_int(&pOpts, "probesize", options.nProbeSize, 0);
    if (options.nAnalyzeDurationUs > 0)
        av_dict_set_int(&pOpts, "analyzeduration", options.nAnalyzeDurationUs, 0);
    const QByteArray path = strPath.toUtf8();
    int err = avformat_open_input(&m_pFormat, path.constData(), nullptr, &pOpts);
    // avformat_open_input leaves the options it did not use in the dictionary, which still belongs
    // to this function.
    av_dict_free(&pOpts);
    if (err < 0) {
        m_strError = AvErrorText(err);
        m_pFormat = nullptr;  // freed by avformat_open_input on failure
        return false;
    }
    err = avformat_find_stream_info(m_pFormat, nullptr);
    if (err < 0) {
        m_strError = AvErrorText(err);
        Close();
        return false;
    }
    const AVCodec* pDecoder = nullptr;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &pDecoder, 0);
    if (m_nStream < 0 || !pDecoder) {
        m_strError = m_nStream == AVERROR_DECODER_NOT_FOUND ? QStringLiteral("no decoder for the audio stream")
                                                            : QStringLiteral("no audio stream");
        Close();
        return false;
    }
    AVStream* pStream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(pDecoder);
    if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, pStream->codecpar) < 0 ||
        (err = avcodec_open2(m_pCodec, pDecoder, nullptr)) < 0) {
        m_strError = QStringLiteral("cannot open decoder %1").arg(QString::fromUtf8(pDecoder->name));
        Close();
        return false;
    }
    m_strCodec = QString::fromUtf8(pDecoder->name);
    m_nSourceChannels = m_pCodec->ch_layout.nb_channels;
    m_nOutRate = m_pCodec->sample_rate;
    // These values come from the file. A rate outside 1 to 384000 or a missing channel count is
    // refused before any size or resampler is built on it.
    if (m_nOutRate <= 0 || m_nOutRate > 384000 || m_nSourceChannels <= 0) {
        m_strError = QStringLiteral("bad audio parameters");
        Close();
        return false;
    }
    m_nOutChannels = m_nSourceChannels == 1 ? 1 : 2;
    // The container's figure is already in microseconds. The stream's figure is in its own time
    // base: 441000 units of 1/44100 s become 10000000.
    m_nDurationUs = -1;
    if (m_pFormat->duration > 0 && m_pFormat->duration != AV_NOPTS_VALUE)
        m_nDurationUs = m_pFormat->duration;
    else if (pStream->duration > 0 && pStream->duration != AV_NOPTS_VALUE)
        m_nDurationUs = av_rescale_q(pStream->duration, pStream->time_base, AVRational{1, 1000000});
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    if (!m_pPacket || !m_pFrame) {
        m_strError = QStringLiteral("out of memory");
        Close();
        return false;
    }
    // Only the audio stream is read; the demuxer may drop the others early.
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i)
        if (static_cast<int>(i) != m_nStream)
            m_pFormat->streams[i]->discard = AVDISCARD_ALL;
    return true;
}

// Called for every frame, but builds a new resampler only when rate, sample format or channel
// count differ from the last one. The output side always uses m_nOutRate and m_nOutChannels, so
// the caller's PCM format stays the same even if the stream changes midway.
bool FfmpegAudioDecoder::InitResampler(const AVFrame* pFrame)
{
    if (m_pSwr && pFrame->sample_rate == m_nSwrInRate && pFrame->format == m_nSwrInFormat &&
        pFrame->ch_layout.nb_channels == m_nSwrInChannels)
        return true;
    if (m_pSwr)
        swr_free(&m_pSwr);
    AVChannelLayout in{};
    // A frame may give a channel count without saying which speakers are meant, or an invalid
    // layout; the usual layout for that count stands in, since the resampler needs one to mix.
    if (pFrame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&pFrame->ch_layout) == 0)
        av_channel_layout_default(&in, pFrame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&in, &pFrame->ch_layout);
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_nOutChannels);
    const int err = swr_alloc_set_opts2(&m_pSwr, &out, AV_SAMPLE_FMT_S16, m_nOutRate, &in,
                                        static_cast<AVSampleFormat>(pFrame->format), pFrame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (err < 0 || !m_pSwr || swr_init(m_pSwr) < 0) {
        if (m_pSwr)
            swr_free(&m_pSwr);
        m_strError = QStringLiteral("cannot convert the audio format");
        return false;
    }
    m_nSwrInRate = pFrame->sample_rate;
    m_nSwrInFormat = pFrame->format;
    m_nSwrInChannels = pFrame->ch_layout.nb_channels;
    return true;
}

bool FfmpegAudioDecoder::ConvertFrame(const AVFrame* pFrame, std::vector<BYTE>& out)
{
    if (pFrame->nb_samples <= 0 || pFrame->sample_rate <= 0 || pFrame->ch_layout.nb_channels <= 0)
        return true;
    if (!InitResampler(pFrame))
        return false;
    // This is an upper bound, so out is grown to fit it and then cut back to what was written. In
    // stereo, a bound of 1056 samples adds 4224 bytes, and 1024 converted samples leave 4096.
    const int nMax = swr_get_out_samples(m_pSwr, pFrame->nb_samples);
    if (nMax <= 0)
        return true;
    const size_t nFrameBytes = static_cast<size_t>(m_nOutChannels) * 2;
    const size_t nOld = out.size();
    out.resize(nOld + static_cast<size_t>(nMax) * nFrameBytes);
    // Interleaved output has a single plane, so one pointer is enough.
    uint8_t* pDst = out.data() + nOld;
    const int n = swr_convert(m_pSwr, &pDst, nMax, const_cast<const uint8_t**>(pFrame->extended_data),
                              pFrame->nb_samples);
    out.resize(nOld + static_cast<size_t>(std::max(n, 0)) * nFrameBytes);
    return n >= 0;
}

// Takes frames until the decoder wants more input or is finished. A decoding error ends the loop
// in the same way; Decode notices it only by out not growing.
int FfmpegAudioDecoder::ReceiveFrames(std::vector<BYTE>& out)
{
    int nFrames = 0;
    for (;;) {
        const int err = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
            break;
        if (err < 0)
            break;
        if (ConvertFrame(m_pFrame, out))
            ++nFrames;
        av_frame_unref(m_pFrame);
    }
    return nFrames;
}

FfmpegAudioDecoder::Status FfmpegAudioDecoder::Decode(std::vector<BYTE>& out, size_t nMinBytes)
{
    if (!m_pFormat)
        return Status::Error;
    if (m_bEnded)
        return Status::End;
    const size_t nStart = out.size();
    int nReadFailures = 0;
    while (out.size() - nStart < nMinBytes) {
        // A requested stop is not a failure, so m_bErrorEnd stays as it is here.
        if (m_bInterrupt.load()) {
            m_bEnded = true;
            return Status::End;
        }
        const int err = av_read_frame(m_pFormat, m_pPacket);
        if (err == AVERROR(EAGAIN)) {
            // No data yet is waited out in steps of 1 ms; with the default of 8 retries that
            // allows 800 waits before the stream is given up.
            if (++nReadFailures > m_options.nMaxReadRetries * 100) {
                LogLine("Audio decode: no data after retries, ending the stream\n");
                m_bErrorEnd = true;
                m_bEnded = true;
                return Status::End;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (err < 0) {
            // The counter goes up only when this is not the end of the file. With the default
            // limit eight failures in a row are retried and the ninth ends the stream.
            if (err != AVERROR_EOF && !avio_feof(m_pFormat->pb) && ++nReadFailures <= m_options.nMaxReadRetries)
                continue;
            if (err != AVERROR_EOF && !avio_feof(m_pFormat->pb)) {
                LogLine("Audio decode: read failed %d times (%s), ending the stream\n", nReadFailures,
                        AvErrorText(err).toUtf8().constData());
                m_bErrorEnd = true;
            }
            // Drain what the decoder still holds.
            avcodec_send_packet(m_pCodec, nullptr);
            // The null packet tells the decoder that no more input follows, so it releases its
            // delayed frames. They may add fewer bytes than nMinBytes, and the caller must use
            // them although the status is End.
            ReceiveFrames(out);
            m_bEnded = true;
            return Status::End;
        }
        nReadFailures = 0;
        if (m_pPacket->stream_index != m_nStream) {
            av_packet_unref(m_pPacket);
            continue;
        }
        const size_t nBefore = out.size();
        int sendErr = avcodec_send_packet(m_pCodec, m_pPacket);
        // The decoder takes no input while its output is waiting. The frames are fetched first and
        // the same packet is sent again, otherwise its sound would be lost.
        if (sendErr == AVERROR(EAGAIN)) {
            ReceiveFrames(out);
            sendErr = avcodec_send_packet(m_pCodec, m_pPacket);
        }
        av_packet_unref(m_pPacket);
        ReceiveFrames(out);
        // Progress is measured in bytes, not frames. Some decoders need several packets before
        // their first output, hence a limit rather than a stop at once; the 201st silent packet in
        // a row ends the stream by default. The count is a member, so a run carries over from one
        // Decode call to the next.
        if (out.size() > nBefore) {
            m_nBadPackets = 0;
        } else if (++m_nBadPackets > m_options.nMaxBadPackets) {
            LogLine("Audio decode: %d packets without sound, ending the stream\n", m_nBadPackets);
            m_bErrorEnd = true;
            m_bEnded = true;
            return Status::End;
        }
    }
    return Status::Data;
}

}  // namespace platform
