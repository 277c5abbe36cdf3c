// Look tool: plays a video through the player's video stream as the timer would and writes each new
// frame as a PNG. kt_video_frames <video> <out folder> [start second] [step 1/100 s] [frames]
#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <thread>

#include "engines/video/ShowStream.h"
#include "engines/video/VideoStream.h"

// Opens the video, seeks to the start second and then walks a song position forward in fixed
// steps, as a playing song would. When the stream reports a new frame for a position, that frame
// is drawn into one reused image and saved. The exit code is 0 if at least one frame was written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <video> <out folder> [start second] [step 1/100 s] [frames]\n", argv[0]);
        return 2;
    }
    const QString strVideo = QString::fromLocal8Bit(argv[1]);
    const QString strOut = QString::fromLocal8Bit(argv[2]);
    const int nStart = argc > 3 ? std::atoi(argv[3]) : 0;
    // At least 1, since a step of 0 would leave t standing still and the loop below might not end.
    const int nStep = argc > 4 ? std::max(1, std::atoi(argv[4])) : 4;
    const int nFrames = argc > 5 ? std::atoi(argv[5]) : 50;
    QDir().mkpath(strOut);

    auto pStream = CVideoStream::CreateForFile(strVideo);
    if (!pStream->Open(nullptr, strVideo)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    VideoFrameHeader h;
    pStream->GetBitmapInfoHeader(&h);
    std::printf("%d x %d, duration %lld\n", static_cast<int>(h.biWidth), static_cast<int>(-h.biHeight),
                static_cast<long long>(pStream->GetDuration()));
    pStream->Seek(nStart);
    pStream->Run();
    if (auto* pShow = dynamic_cast<CShowStream*>(pStream.get()))
        pShow->WaitForFrames(CShowStream::kQueueSlots, 5000);
    QImage frame(h.biWidth, -h.biHeight, QImage::Format_RGB32);
    int nWritten = 0;
    // Times are in 1/100 s: start second 10 with step 4 asks for 1000, 1004, 1008. Positions
    // without a new frame advance t but not nWritten, and the search gives up 360000 units, one
    // hour, after the start.
    for (LONGLONG t = nStart * 100LL; nWritten < nFrames && t < nStart * 100LL + 360000; t += nStep) {
        if (pStream->SetPosition(t) != 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        pStream->DrawFrame(&frame);
        const QString strFile = QStringLiteral("%1/frame%2.png").arg(strOut).arg(nWritten, 5, 10, QLatin1Char('0'));
        frame.save(strFile);
        std::printf("t=%lld -> frame time %lld, %s\n", static_cast<long long>(t),
                    static_cast<long long>(pStream->GetFrameTime()), qUtf8Printable(strFile));
        ++nWritten;
    }
    return nWritten > 0 ? 0 : 1;
}
