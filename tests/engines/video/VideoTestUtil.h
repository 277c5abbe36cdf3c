#pragma once
// Video fixtures made with the ffmpeg command: every frame is one flat grey whose level tells its
// frame number, so a test can see which frame a stream shows.
#include <QString>

#include <cmath>
#include <cstring>

#include "engines/audio/AudioTestUtil.h"
#include "platform/WinTypes.h"

namespace videotest {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kRate = 25;

// nSeconds of kRate frames a second; frame N has luma
// 16 + 2 (N mod 100) (studio range, so RGB = 2 (N mod 100) x 255/219).
inline bool MakeNumberedVideo(const QString& strPath, int nSeconds, const QString& strCodec = QStringLiteral("mpeg4"))
{
    const QString strSource = QStringLiteral("nullsrc=s=%1x%2:r=%3:d=%4,geq=lum='16+2*mod(N\\,100)':cb=128:cr=128")
                                  .arg(kWidth)
                                  .arg(kHeight)
                                  .arg(kRate)
                                  .arg(nSeconds);
    return audiotest::RunFfmpeg(
        {"-f", "lavfi", "-i", strSource, "-c:v", strCodec, "-q:v", "1", "-g", "12", "-pix_fmt", "yuv420p", strPath});
}

// The frame number (mod 100) that a 32-bit picture's centre pixel stands for.
inline int FrameNumberOf(const BYTE* pBits, int nWidth = kWidth, int nHeight = kHeight)
{
    const BYTE* p = pBits + (static_cast<size_t>(nHeight / 2) * nWidth + nWidth / 2) * 4;
    const double fGreen = p[1];
    return static_cast<int>(std::lround(fGreen * 219.0 / 255.0 / 2.0));
}

}  // namespace videotest
