#pragma once
// The karaoke screen window as the frame's render step sees it: the playing song's CD+G picture or
// MIDI score goes into the screen's lyrics texture and the screen composes and presents the frame.
#include "mainframe/FrameScreen.h"

class CDrawScreen;
class CVideoStream;
class CFrameGrabber;

class CDrawScreenLayers : public IFrameScreen {
public:
    explicit CDrawScreenLayers(CDrawScreen* pScreen) : m_pScreen(pScreen) {}
    bool IsReady() const override;
    void RenderLayers(const CFrameLayers& layers) override;

private:
    // The video head's frame at the song position into the screen's video texture.
    void DrawVideo(CVideoStream& video, DWORD nPosition);
    // The camera's newest frame into the screen's camera texture.
    void DrawCamera(CFrameGrabber& camera);

    CDrawScreen* m_pScreen;
    const CVideoStream* m_pLastVideo = nullptr;
    // The picture the lyrics texture was last made for (a CD+G decoder or a score).
    const void* m_pLastPicture = nullptr;
};
