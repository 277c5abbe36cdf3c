/*
 * The default services work without a main window: they log errors, probe media and read a clock.
 * The frame's variant turns each notice into a queued window message through Post, so the calling
 * list carries on before the frame handles it, and it follows a logged error with a message box.
 */
#include "announce/AnnounceServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>

#include <chrono>

extern "C" {
#include <libavformat/avformat.h>
}

#include "lists/FrameMessageServices.h"
#include "platform/FfmpegDecoder.h"
#include "platform/Messages.h"
#include "screen/overlays/Picture.h"
#include "shell/Log.h"
#include "shell/Paths.h"

void CAnnounceServices::ShowError(const QString& text, const QString& caption)
{
    PrintMessage("%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
}

int CAnnounceServices::GetVideoDuration100ths(const QString& path)
{
    return ProbeMediaDuration100ths(path);
}

QImage CAnnounceServices::MakeThumbnail(const QString& path)
{
    CPicture picture;
    if (!picture.Load(path))
        return QImage();
    QImage thumb(32, 32, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill gives a known ground wherever the picture
    // does not paint.
    thumb.fill(Qt::white);
    QPainter painter(&thumb);
    picture.Render(&painter, QRect(0, 0, 32, 32));
    return thumb;
}

std::uint64_t CAnnounceServices::TickNowMs() const
{
    using namespace std::chrono;
    // steady_clock does not jump when the system time is set, but its starting point is arbitrary,
    // so only the difference between two readings means anything.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CAnnounceServices& NullAnnounceServices()
{
    static CAnnounceServices services;
    return services;
}

int ProbeMediaDuration100ths(const QString& path)
{
    AVFormatContext* pFormat = nullptr;
    const QByteArray file = NativePath(path).toUtf8();
    platform::RouteFfmpegLog();
    // On failure FFmpeg frees the context itself, so this early return needs no close.
    if (avformat_open_input(&pFormat, file.constData(), nullptr, nullptr) < 0)
        return -1;
    int nResult = -1;
    // Some containers state no length up front, so the streams are examined before the duration is
    // read. Zero counts as a valid length; an unknown or negative one leaves -1.
    if (avformat_find_stream_info(pFormat, nullptr) >= 0 && pFormat->duration != AV_NOPTS_VALUE &&
        pFormat->duration >= 0) {
        // FFmpeg's duration is in microseconds: 2.5 s is 2500000, and divided by 10000 that gives
        // 250. Longer values than an int can hold are capped.
        const std::int64_t n = pFormat->duration / (AV_TIME_BASE / 100);
        nResult = n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
    }
    avformat_close_input(&pFormat);
    return nResult;
}

void CFrameAnnounceServices::Post(int nCase, int nCode, LPARAM lParam, const QString& text)
{
    // The case goes into the low word and the code into the high word: case 4 with code 24 gives
    // 24 * 65536 + 4 = 1572868.
    const WPARAM wParam = MAKELONG(static_cast<WORD>(nCase), static_cast<WORD>(nCode));
    std::unique_ptr<platform::MessagePayload> pPayload;
    // An empty text sends no payload at all, so the receiver must accept a message without one.
    if (!text.isEmpty())
        pPayload = platform::MakePayload<CListNoticeText>(CListNoticeText{text});
    // Ownership of the payload moves into the call. A notice that cannot be posted is logged, and
    // the caller is not told.
    if (!platform::PostMessage(m_hFrame, WM_USER_THREAD_NOTIFY, wParam, lParam, std::move(pPayload)))
        PrintMessage("Announcements: notice %d/%d not posted, no main frame\n", nCase, nCode);
}

void CFrameAnnounceServices::PostThreadNotify(int nCase, int nCode, const QString& text)
{
    Post(nCase, nCode, 0, text);
}

void CFrameAnnounceServices::SelectVirtualFolder(int nKind, const QString& path)
{
    // The frame's folder selection runs on its own turn, after the drop that asked for it ended.
    Post(NOTIFY_PANEL_COMMAND, PANEL_SELECT_LIST, nKind, path);
}

void CFrameAnnounceServices::ShowError(const QString& text, const QString& caption)
{
    CAnnounceServices::ShowError(text, caption);
    // Message boxes need a QApplication. In a console program, or before any application object
    // exists, the cast gives null and the log line is all there is.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::critical(nullptr, caption, text);
}
