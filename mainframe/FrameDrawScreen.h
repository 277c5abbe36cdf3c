#pragma once
// The karaoke screen window as the frame's render step sees it: the playing song's CD+G picture or
// MIDI score goes into the screen's lyrics texture and the screen composes and presents the frame.
#include <QPointer>

#include "mainframe/FrameScreen.h"

class CDrawScreen;
class CDrawSecondary;
class CDrawDialog;
class CVideoStream;
class CFrameGrabber;

class CDrawScreenLayers : public IFrameScreen {
public:
    explicit CDrawScreenLayers(CDrawScreen* pScreen) : m_pScreen(pScreen) {}
    bool IsReady() const override;
    void RenderLayers(const CFrameLayers& layers) override;
    bool IsFrameBlack() const override;
    void ScheduleDeviceReset() override;
    // The secondary screen that shows a copy of every frame (null = none).
    void SetSecondary(CDrawSecondary* pSecondary) { m_pSecondary = pSecondary; }
    // The control pane's preview, given every frame as the secondary screen is.
    void SetPreview(CDrawDialog* pPreview);

private:
    // The video head's frame at the song position into the screen's video texture.
    void DrawVideo(CVideoStream& video, DWORD nPosition);
    // The camera's newest frame into the screen's camera texture.
    void DrawCamera(CFrameGrabber& camera);

    CDrawScreen* m_pScreen;
    CDrawSecondary* m_pSecondary = nullptr;
    // The pane that owns the preview may go before the frame's screen.
    QPointer<CDrawDialog> m_pPreview;
    const CVideoStream* m_pLastVideo = nullptr;
    // The picture the lyrics texture was last made for (a CD+G decoder or a score).
    const void* m_pLastPicture = nullptr;
};
