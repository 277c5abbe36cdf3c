#pragma once
// The seam between the playback road and the karaoke screen: once per render step the frame hands the
// screen the layers of the playing song, and the screen composes and presents them.
#include "platform/WinTypes.h"

class CTctDecode;
class CScoreCtrl;
class CVideoStream;
class CFrameGrabber;

struct CFrameLayers {
    int nPlayState = 0;                       // 0 stopped, 1 playing, 2 paused
    int nScreenKind = 0;                      // 0 nothing song-specific, 1 lyrics, 2 video
    const CTctDecode* pCdgDecoder = nullptr;  // the CD+G picture of the head, when it has one
    bool bCdgTransparent = false;             // a background layer shows through the CD+G picture
    CScoreCtrl* pScore = nullptr;             // the notation and lyrics of a MIDI head, when it has a page
    DWORD nPosition = 0;                      // 1/100 s
    CVideoStream* pVideo = nullptr;           // the picture of a video head, shown at nPosition
    CFrameGrabber* pCamera = nullptr;         // the singer camera behind the song, when the background shows it
    bool bOutsidePicture = false;             // an outside player draws into the screen: nothing is presented
};

class IFrameScreen {
public:
    virtual ~IFrameScreen() = default;
    // False while the screen window is missing, minimised or not ready to draw.
    virtual bool IsReady() const = 0;
    // Draws one frame of the layers (on the UI thread).
    virtual void RenderLayers(const CFrameLayers& layers) = 0;
    // Whether the last finished frame is black all over (a device that stopped drawing).
    // default: a screen without a device of its own never shows a stalled device's frame.
    virtual bool IsFrameBlack() const { return false; }
    // Rebuilds the drawing device before the next frame.
    // default: a screen without a device of its own has nothing to rebuild.
    virtual void ScheduleDeviceReset() {}
};
