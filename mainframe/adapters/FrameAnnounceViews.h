#pragma once
// The announcement views' services of the main window: the advert, slide-show and singer-call state
// they steer, the source tree they select paths in, and the lists' notices to the frame.
#include "announce/AnnounceServices.h"
#include "announce/AnnounceViewFrame.h"

class CMainFrame;

class CFrameAnnounceViews : public CAnnounceViewFrame {
public:
    explicit CFrameAnnounceViews(CMainFrame& frame);

    CAnnounceServices& Services() { return m_services; }

    bool IsAdvertMode() const override { return m_bAdvertMode; }
    void StartAdvertMode() override;
    void SetAdvertCountdown(int nTicks) override { m_nAdvertCountdown = nTicks; }
    bool IsSlideShowStarted() const override { return m_bSlideShow; }
    void StartSlideShow() override;
    void SetSlideCountdown(int nTicks) override { m_nSlideCountdown = nTicks; }
    // The singer call is the screen's upcoming-songs band: showing while it counts down.
    bool IsCallShowing() const override;
    void SetCallCountdown(int nTicks) override;
    void SetCallAuto(bool bOn) override { m_bCallAuto = bOn; }
    void SetQueueAuto(bool bOn) override { m_bQueueAuto = bOn; }
    void SetQueueSize(int nIndex) override { m_nQueueSize = nIndex; }
    void ShowNextSingers(const QString& strFrom) override;
    void SelectSourcePath(const QString& strPath) override;
    void PostThreadNotify(int nCase, int nCode, const QString& text = QString()) override;
    void ShowError(const QString& strText) override;

    // The state the screen's announcement steps read.
    bool m_bAdvertMode = false;
    int m_nAdvertCountdown = 0;
    bool m_bSlideShow = false;
    int m_nSlideCountdown = 0;
    bool m_bCallAuto = false;
    bool m_bQueueAuto = false;
    int m_nQueueSize = 0;

private:
    CMainFrame& m_frame;
    CFrameAnnounceServices m_services;
};
