// Device start-up in its fixed order: cameras, sound, MIDI, screens, discs. A required device that
// cannot be had ends the start with a box naming it; the others log and the player goes on.
#include "mainframe/MainFrame.h"
#include "platform/MidiOut.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"
#include "shell/Log.h"

int CMainFrame::InitScreenExtras()
{
    // The secondary screen only when a secondary monitor is configured.
    CTunedeckApp* pApp = TheApp();
    if (pApp && pApp->m_bEnableSecondary && !m_pDrawSecondary) {
        auto p = std::make_unique<CDrawSecondary>();
        if (p->CreateScreen(pApp->m_bEnableSecondary))
            m_pDrawSecondary = std::move(p);
        else
            PrintMessage("InitDirectDraw : the secondary screen was not made\n");
    }
    if (!m_pScoreOverlay) {
        m_pScoreOverlay = std::make_unique<CScoreOverlay>();
        if (!m_pScoreOverlay->LoadImage(CScoreOverlay::kWidth, CScoreOverlay::kHeight, QStringLiteral("ScoreNum.bmp")))
            PrintMessage("InitDirectDraw : no score digits (ScoreNum.bmp)\n");
        m_nFanfareVideos = m_pScoreOverlay->ScanFanfareFolder();
    }
    return 0;
}

bool CMainFrame::StartDevices()
{
    // A failed step names itself; sound is the one the player cannot run without.
    if (InitCameraDerive() != 0)
        ShowMessageBox(QStringLiteral("ERROR: InitCameraDerive"));
    if (!m_pSoundManager && FAILED(InitDirectSound(QString()))) {
        ShowMessageBox(QStringLiteral("ERROR: InitDirectSound"));
        return false;
    }
    if (!m_pAudioManager && InitDirectAudio() != S_OK)
        ShowMessageBox(QStringLiteral("ERROR: InitDirectAudio"));
    if (InitDirectDraw() != S_OK || InitScreenExtras() != 0)
        ShowMessageBox(QStringLiteral("ERROR: InitDirectDraw"));
    if (InitDiscDerive() != 0)
        ShowMessageBox(QStringLiteral("ERROR: InitDiscDerive"));
    return true;
}
