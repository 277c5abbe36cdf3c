// Device start-up in its fixed order: cameras, sound, MIDI, screens, discs. A required device that
// cannot be had ends the start with a box naming it; the others log and the player goes on.
#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "engines/capture/CameraDevices.h"
#include "engines/capture/FrameGrabber.h"
#include "mainframe/MainFrame.h"
#include "platform/MidiOut.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"
#include "shell/Log.h"

int CMainFrame::InitCameraDerive()
{
    m_arrWebcams.clear();
    QStringList names;
    const int nCount = EnumerateWebcams(names);
    m_nWebcamCount = nCount > 0 ? nCount : 0;
    for (int i = 0; i < names.size(); ++i) {
        CFrameGrabber grabber;
        if (grabber.OpenCaptureDevice(i, 0) == 1 && names[i] != QLatin1String("screen-capture-recorder"))
            m_arrWebcams << QStringLiteral("%1 : %2").arg(i).arg(names[i]);
    }
    PrintMessage("m_bWebcamState(%d, %d)\n", m_nWebcamCount, static_cast<int>(m_arrWebcams.size()));
    return 0;
}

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

int CMainFrame::InitDiscDerive()
{
    if (!m_pDiscWriter) {
        m_pDiscWriter = std::make_unique<CDiscWriter>();
        m_pDiscAudio = std::make_unique<CDiscAudio>();
        m_pDvd = std::make_unique<CDVD>();
    }
    InitDiscWriter(false);
    return 0;
}

void CMainFrame::InitDiscWriter(bool bReInitialize)
{
    if (!m_pDiscWriter)
        return;
    if (bReInitialize || !m_pDiscWriter->IsInitialised())
        m_pDiscWriter->Initialize();
    // Only drives that hold a whole disc stay in the list.
    const int n = m_pDiscWriter->CheckDrives(false);
    PrintMessage("InitDiscWriter : %d drive(s)\n", n);
}

void CMainFrame::FreeDiscObjects()
{
    m_pDvd.reset();
    m_pDiscWriter.reset();
    m_pDiscAudio.reset();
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
