#pragma once
// Video recordings of a performance: ffmpeg records the picture (the karaoke screen's region from the
// X display, or the singer's camera) while the player records the performance's sound as it always
// does; when the song ends the two are joined into the MP4 or AVI file that the recordings view lists.
// Every command is an argument list for ffmpeg, never a shell line.
#include <QRect>
#include <QString>
#include <QStringList>

struct CameraDevice;

namespace videorec {

// The picture input of a screen region on the X display the program runs on; empty, with the reason
// in *pWhy, where no X11 display serves it (Wayland, the offscreen platform, no DISPLAY).
QStringList ScreenInput(const QRect& region, QString* pWhy);
// The picture input of a camera as the camera list names it (V4L2 device, or a test source).
QStringList CameraInput(const CameraDevice& camera);
// The picture recording: the input (from nStartOffset seconds on, when not 0) encoded at 852x480 as
// H.264 for an MP4 or MPEG-4 Part 2 for an AVI, until ffmpeg reads "q".
QStringList RecordArgs(const QStringList& arrInput, bool bMp4, double dStartOffset, const QString& strOut);
// The join of the picture and the performance's sound (an MP3) into the listed file, as long as the
// shorter of the two.
QStringList JoinArgs(const QString& strPicture, const QString& strSound, bool bMp4, const QString& strOut);

}  // namespace videorec
