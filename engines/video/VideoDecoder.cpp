/*
 * Opens a video file or input device with FFmpeg and yields its pictures in order, each with a
 * time counted from the stream's start. ReadFrame drives the work: it asks ReceiveFrame for a
 * picture and feeds the codec another packet when there is none. Seek moves the file position and
 * leaves a target time, before which ReceiveFrame drops pictures. The last picture stays in
 * m_pFrame for ConvertFrame or ClonePicture until the next read. The atomic m_bInterrupt lets
 * another thread cut a blocking call short; the other state has no lock, so one thread at a time
 * must use it.
 */
#include "engines/video/VideoDecoder.h"

#include "platform/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <mutex>

CVideoDecoder::CVideoDecoder() = default;

CVideoDecoder::~CVideoDecoder()
{
    Close();
}

// FFmpeg polls this during blocking input and output; a nonzero result aborts the operation.
int CVideoDecoder::InterruptCallback(void* pOpaque)
{
    return static_cast<CVideoDecoder*>(pOpaque)->m_bInterrupt.load() ? 1 : 0;
}

// Works on a partly opened object too, since the FFmpeg free functions accept null pointers and
// reset them. m_strError is kept, so Open can call this on failure and the caller can still read
// the reason.
void CVideoDecoder::Close()
{
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
    if (m_pFormat)
        avformat_close_input(&m_pFormat);
    m_nStream = -1;
    m_nWidth = m_nHeight = 0;
    m_nFrameDuration = m_nDuration = m_nFrameCount = 0;
    m_fLastTime = m_fSkipBefore = -1;
    m_bHavePicture = m_bFlushed = m_bEnded = m_bErrorEnd = m_bHasAudio = false;
}

bool CVideoDecoder::Open(const QString& strPath, const char* szFormat, AVDictionary** ppOptions, int nWantWidth,
                         int nWantHeight)
{
    Close();
    m_strError.clear();
    // A flag left over from an earlier Interrupt would abort the opening through the callback.
    m_bInterrupt.store(false);
    const AVInputFormat* pInput = nullptr;
    if (szFormat) {
        static std::once_flag once;
        std::call_once(once, [] { avdevice_register_all(); });
        pInput = av_find_input_format(szFormat);
        if (!pInput) {
            m_strError = QStringLiteral("no input format %1").arg(QString::fromUtf8(szFormat));
            return false;
        }
    }
    platform::RouteFfmpegLog();
    // Allocated here rather than by avformat_open_input, so that the callback is already in place
    // while the opening itself may block.
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat) {
        m_strError = QStringLiteral("out of memory");
        return false;
    }
    m_pFormat->interrupt_callback.callback = &CVideoDecoder::InterruptCallback;
    m_pFormat->interrupt_callback.opaque = this;
    const QByteArray path = strPath.toUtf8();
    int nErr = avformat_open_input(&m_pFormat, path.constData(), pInput, ppOptions);
    if (nErr < 0) {
        m_strError = platform::AvErrorText(nErr);
        m_pFormat = nullptr;  // freed by the failed open
        return false;
    }
    nErr = avformat_find_stream_info(m_pFormat, nullptr);
    if (nErr < 0) {
        m_strError = platform::AvErrorText(nErr);
        Close();
        return false;
    }
    const AVCodec* pDecoder = nullptr;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &pDecoder, 0);
    if (m_nStream < 0 || !pDecoder) {
        m_strError = QStringLiteral("no video stream");
        Close();
        return false;
    }
    m_bHasAudio = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    AVStream* pStream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(pDecoder);
    if (!m_pCodec || avcodec_parameters_to_context(m_pCodec, pStream->codecpar) < 0) {
        m_strError = QStringLiteral("decoder setup failed");
        Close();
        return false;
    }
    // Has to be set before avcodec_open2, which starts the codec's threads.
    m_pCodec->thread_count = 2;
    nErr = avcodec_open2(m_pCodec, pDecoder, nullptr);
    if (nErr < 0) {
        m_strError = platform::AvErrorText(nErr);
        Close();
        return false;
    }
    m_nWidth = nWantWidth > 0 ? nWantWidth : m_pCodec->width;
    m_nHeight = nWantHeight > 0 ? nWantHeight : m_pCodec->height;
    // At the limit a picture takes 16384 x 16384 x 4 = 1,073,741,824 bytes, which still fits a
    // 32-bit size.
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > 16384 || m_nHeight > 16384) {
        m_strError = QStringLiteral("bad picture size %1 x %2").arg(m_nWidth).arg(m_nHeight);
        Close();
        return false;
    }
    m_fTimeBase = av_q2d(pStream->time_base);
    // Subtracted from each timestamp, so that a stream whose stamps begin above zero still starts
    // at 0 s.
    m_nStartPts = pStream->start_time != AV_NOPTS_VALUE ? pStream->start_time : 0;
    AVRational rate = pStream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = pStream->r_frame_rate;
    // 25 frames a second give 400,000; 30000/1001 gives 333,667 after rounding.
    if (rate.num > 0 && rate.den > 0)
        m_nFrameDuration = static_cast<LONGLONG>(std::llround(10000000.0 * rate.den / rate.num));
    // The stream counts in its own time base: 900,000 units of 1/90000 s are 10 s, or 100,000,000.
    // The container's duration is in microseconds, hence the factor 10.
    if (pStream->duration != AV_NOPTS_VALUE && pStream->duration > 0)
        m_nDuration = static_cast<LONGLONG>(std::llround(pStream->duration * m_fTimeBase * 1e7));
    else if (m_pFormat->duration != AV_NOPTS_VALUE && m_pFormat->duration > 0)
        m_nDuration = m_pFormat->duration * 10;
    m_nFrameCount = pStream->nb_frames > 0 ? pStream->nb_frames : 0;
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    if (!m_pPacket || !m_pFrame) {
        m_strError = QStringLiteral("out of memory");
        Close();
        return false;
    }
    return true;
}

// Returns 0 with a picture in m_pFrame, or FFmpeg's negative code, which ReadFrame tells apart as
// more input needed, end or error.
int CVideoDecoder::ReceiveFrame(double* pfTime)
{
    for (;;) {
        const int n = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (n < 0)
            return n;
        const std::int64_t pts = m_pFrame->best_effort_timestamp;
        double t;
        // With a start of 9000 and a time base of 1/90000, stamp 12600 gives 0.04 s. A picture
        // without a stamp follows the last one by a frame duration, or by 0.04 s if the rate is
        // unknown.
        if (pts != AV_NOPTS_VALUE)
            t = (pts - m_nStartPts) * m_fTimeBase;
        else
            t = m_fLastTime < 0 ? 0 : m_fLastTime + (m_nFrameDuration ? m_nFrameDuration / 1e7 : 0.04);
        if (m_fSkipBefore >= 0) {
            // After a seek the decoder starts at the key frame before the target.
            const double fHalf = m_nFrameDuration ? m_nFrameDuration / 2e7 : 0.001;
            // Half a frame of tolerance absorbs rounding: at 25 frames a second and a target of 10
            // s, a picture at 9.96 s is dropped (9.98 < 10) and one at 9.99 s is kept.
            if (t + fHalf < m_fSkipBefore) {
                av_frame_unref(m_pFrame);
                continue;
            }
            m_fSkipBefore = -1;
        }
        m_fLastTime = t;
        m_bHavePicture = true;
        *pfTime = t;
        return 0;
    }
}

CVideoDecoder::Status CVideoDecoder::ReadFrame(double* pfTime)
{
    if (!m_pFormat)
        return Status::Error;
    int nReadFailures = 0;
    // Counts failures of both decoding and sending within one call, so each delivered picture
    // starts the count afresh.
    int nBadPackets = 0;
    for (;;) {
        if (m_bInterrupt.load())
            return Status::End;
        const int r = ReceiveFrame(pfTime);
        if (r == 0)
            return Status::Frame;
        if (r == AVERROR_EOF) {
            m_bEnded = true;
            return Status::End;
        }
        if (r != AVERROR(EAGAIN)) {
            if (++nBadPackets > kMaxBadPackets) {
                m_bErrorEnd = true;
                return Status::End;
            }
        }
        // The codec has already been told that no more input comes, so there is nothing left to
        // feed it.
        if (m_bFlushed)
            return Status::End;
        const int nRead = av_read_frame(m_pFormat, m_pPacket);
        if (nRead == AVERROR_EOF || (nRead < 0 && m_bInterrupt.load())) {
            // A null packet makes the codec give out the pictures it still holds back; the next
            // rounds collect them before the end is reported.
            avcodec_send_packet(m_pCodec, nullptr);
            m_bFlushed = true;
            continue;
        }
        if (nRead < 0) {
            // Only failures in a row count, as a good read resets the number; the eighth ends the
            // input.
            if (++nReadFailures >= kMaxReadRetries) {
                // A stream that keeps failing counts as ended.
                m_bErrorEnd = true;
                avcodec_send_packet(m_pCodec, nullptr);
                m_bFlushed = true;
            }
            continue;
        }
        nReadFailures = 0;
        if (m_pPacket->stream_index == m_nStream) {
            const int s = avcodec_send_packet(m_pCodec, m_pPacket);
            if (s < 0 && s != AVERROR(EAGAIN) && ++nBadPackets > kMaxBadPackets) {
                av_packet_unref(m_pPacket);
                m_bErrorEnd = true;
                return Status::End;
            }
        }
        // av_read_frame hands over a reference with each packet, including those of other streams,
        // and it has to be released before the next read.
        av_packet_unref(m_pPacket);
    }
}

CVideoFrameConverter::~CVideoFrameConverter()
{
    if (m_pSws)
        sws_freeContext(m_pSws);
}

bool CVideoFrameConverter::Convert(const AVFrame* pFrame, int nWidth, int nHeight, BYTE* pDest, int nPitch)
{
    if (!pFrame || !pDest || pFrame->width <= 0 || pFrame->height <= 0 || nWidth <= 0 || nHeight <= 0)
        return false;
    // The context is reused while sizes and pixel format stay the same and rebuilt when the
    // picture changes inside the stream.
    m_pSws = sws_getCachedContext(m_pSws, pFrame->width, pFrame->height, static_cast<AVPixelFormat>(pFrame->format),
                                  nWidth, nHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pSws)
        return false;
    uint8_t* dst[4] = {pDest, nullptr, nullptr, nullptr};
    int pitch[4] = {nPitch, 0, 0, 0};
    // sws_scale returns the number of rows written, so a partial conversion counts as failure.
    return sws_scale(m_pSws, pFrame->data, pFrame->linesize, 0, pFrame->height, dst, pitch) == nHeight;
}

bool CVideoDecoder::ConvertFrame(BYTE* pDest, int nPitch)
{
    if (!m_bHavePicture)
        return false;
    return m_converter.Convert(m_pFrame, m_nWidth, m_nHeight, pDest, nPitch);
}

AVFrame* CVideoDecoder::ClonePicture() const
{
    // The clone shares the pixel buffers instead of copying them, and stays valid when the next
    // read replaces m_pFrame.
    return m_bHavePicture ? av_frame_clone(m_pFrame) : nullptr;
}

bool CVideoDecoder::Seek(double fSeconds)
{
    if (!m_pFormat)
        return false;
    // A negative target would also switch off the skipping, since m_fSkipBefore below 0 means no
    // target.
    if (fSeconds < 0)
        fSeconds = 0;
    const AVStream* pStream = m_pFormat->streams[m_nStream];
    // 10 s at a time base of 1/90000 with a start of 9000 gives stamp 909,000.
    const std::int64_t ts = m_nStartPts + static_cast<std::int64_t>(fSeconds / av_q2d(pStream->time_base));
    // The upper bound equals the target, so the landing point is not past it; the older call is
    // tried if this one fails.
    int n = avformat_seek_file(m_pFormat, m_nStream, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD);
    if (n < 0)
        n = av_seek_frame(m_pFormat, m_nStream, ts, AVSEEK_FLAG_BACKWARD);
    if (n < 0) {
        m_strError = platform::AvErrorText(n);
        return false;
    }
    // Drops pictures buffered from the old position and lets a codec that was drained at the end
    // take packets again.
    avcodec_flush_buffers(m_pCodec);
    // Without this reset ReadFrame would report the end again after a seek back from there.
    m_bFlushed = m_bEnded = false;
    m_bHavePicture = false;
    m_fLastTime = -1;
    m_fSkipBefore = fSeconds;
    return true;
}
