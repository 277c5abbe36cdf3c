#pragma once
// The karaoke screen window as the frame's render step sees it: the playing song's CD+G picture or
// MIDI score goes into the screen's lyrics texture and the screen composes and presents the frame.
#include "mainframe/FrameScreen.h"

class CDrawScreen;
class CDrawSecondary;

class CDrawScreenLayers : public IFrameScreen {
public:
    explicit CDrawScreenLayers(CDrawScreen* pScreen) : m_pScreen(pScreen) {}
    bool IsReady() const override;
    void RenderLayers(const CFrameLayers& layers) override;
    // The secondary screen that shows a copy of every frame (null = none).
    void SetSecondary(CDrawSecondary* pSecondary) { m_pSecondary = pSecondary; }

private:
    CDrawScreen* m_pScreen;
    CDrawSecondary* m_pSecondary = nullptr;
    // The picture the lyrics texture was last made for (a CD+G decoder or a score).
    const void* m_pLastPicture = nullptr;
};
