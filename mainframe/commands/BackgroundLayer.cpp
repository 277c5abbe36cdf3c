// The background layer behind transparent lyrics: the playing song's cover, a list's picture, the
// due advert, the next slide, the interlude's own picture or the default picture, each shown for its
// time. Pictures go into the screen's picture texture; silent videos and webcams run in the frame
// grabber, whose frames the render step copies into the camera texture.
#include <QFileInfo>

#include "announce/AdvertiseView.h"
#include "engines/capture/FrameGrabber.h"
#include "library/hosts/BackgroundView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/SongFiles.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"

QString CMainFrame::GetBackgroundBitmapPath(const QString& strName)
{
    const QString strUtility = GetDocumentsAppPath(QStringLiteral("Utility\\") + strName);
    return QFileInfo::exists(strUtility) ? strUtility : GetExeDirPath(strName);
}

void CMainFrame::UpdateBackgroundLayer()
{
    QString strPath;
    int nSeconds = 0;
    int nStart = 0;
    int nKind = 0;
    const bool bBetweenSongs = IsBetweenSongs();
    if (m_panel.GetBackgroundMode() != 0) {
        // An advert a song cut into comes back only where adverts are shown: between songs.
        const bool bResume = bBetweenSongs && m_nPendingBackground != 0 && !m_strPendingBackground.isEmpty() &&
                             AdvertsReady() && m_pAdvertiseView->m_bPlaying;
        if (const QString& strCover = m_song.GetCoverLine(); !strCover.isEmpty()) {
            strPath = strCover.section(u'|', 0, 0);
            nSeconds = strCover.section(u'|', 1, 1).toInt();
        } else if (bResume) {
            strPath = m_strPendingBackground;
            nSeconds = static_cast<int>((static_cast<unsigned>(m_nPendingBackground) >> 16) & 0xFFFF);
            nStart = static_cast<int>((static_cast<unsigned>(m_nPendingBackground) >> 2) & 0x3FFF);
            m_nPendingBackground = 0;
            m_strPendingBackground.clear();
            nKind = IsVideoFileName(strPath) ? 2 : 1;
        } else if (PickAnnouncedBackground(strPath, nSeconds)) {
            nKind = m_nBackgroundKind;
        }
    }
    if (strPath.isEmpty()) {
        nSeconds = 30;
        strPath = QFileInfo::exists(GetDocumentsAppPath(QStringLiteral("Utility\\CustomBG.bmp")))
                      ? GetBackgroundBitmapPath(QStringLiteral("CustomBG.bmp"))
                      : GetBackgroundBitmapPath(QStringLiteral("ScreenBG.bmp"));
        if (bBetweenSongs && m_pBackgroundView && !m_pBackgroundView->m_strPicture.isEmpty())
            strPath = m_pBackgroundView->m_strPicture;
    }
    m_nBackgroundKind = nKind;
    ShowBackgroundFile(strPath, nSeconds, nStart);
}

void CMainFrame::ShowBackgroundFile(const QString& strPath, int nSeconds, int nStart)
{
    int nBase = nSeconds;
    // A video's new turn starts it again: one that stood on its last frame would stay there.
    if (strPath != m_strBackgroundFile || IsVideoFileName(strPath)) {
        // The advert video that was heard ends with its turn.
        if (m_song.GetPlayKind() == 4 && m_nPlayState != 0)
            StopSoundFile(203, 0);
        m_screenExtras.SetBackgroundGrabber(nullptr);
        if (IsVideoFileName(strPath) && PlayAdvertVideo(strPath, nStart)) {
            m_strBackgroundFile = strPath;
            m_bPictureShown = false;
            if (nStart > 0)
                nBase = std::max(0, nSeconds - nStart);
        } else if (IsVideoFileName(strPath) || IsWecFileName(strPath)) {
            m_bPictureShown = false;
            if (OpenBackgroundGrabber(strPath, nStart)) {
                m_strBackgroundFile = strPath;
                if (nStart > 0 && IsVideoFileName(strPath))
                    nBase = std::max(0, nSeconds - nStart);
            } else {
                // A video or camera that does not open leaves the layer empty until the next item.
                PrintMessage("ShowBackgroundFile : %s cannot be shown\n", qUtf8Printable(strPath));
                m_strBackgroundFile.clear();
            }
        } else if (!QFileInfo(strPath).isFile()) {
            // A missing picture leaves the layer empty, so the lyrics keep their own background.
            m_strBackgroundFile.clear();
            m_bPictureShown = false;
        } else {
            m_strBackgroundFile = strPath;
            m_bPictureShown = m_pDrawScreen && SUCCEEDED(m_pDrawScreen->SetPictureFile(strPath));
            // The screen draws the picture texture: the loaded image becomes it at once.
            if (m_bPictureShown)
                m_pDrawScreen->PreparePicture();
        }
        SetRenderEvent();
    }
    m_nBackgroundSeconds = nSeconds;
    m_nBackgroundCountdown = std::max(0, nBase) * 4;
}

bool CMainFrame::PlayAdvertVideo(const QString& strPath, int nStart)
{
    // A video with a sound track is heard: it plays through the song road as an advert video. Only
    // between songs, so a list's video never cuts into a singer's song; otherwise it runs silent.
    if (m_nPlayState != 0 || !MediaHasAudioStream(strPath))
        return false;
    if (FAILED(OpenSoundFile(4, strPath, 1)))
        return false;
    // Where it goes on is set before it plays: a seek once it plays is refused past what is decoded,
    // and so early in the file nearly nothing is.
    if (nStart > 0)
        m_song.SetStartSecond(nStart);
    if (FAILED(PlaySoundFile(4))) {
        PrintMessage("ShowBackgroundFile : the video %s does not play, shown silent\n", qUtf8Printable(strPath));
        PopMediaSource();
        return false;
    }
    PrintMessage("ShowBackgroundFile : %s plays with its sound from %d s\n", qUtf8Printable(strPath), nStart);
    return true;
}

bool CMainFrame::OpenBackgroundGrabber(const QString& strPath, int nStart)
{
    auto pGrabber = std::make_unique<CFrameGrabber>();
    if (IsWecFileName(strPath)) {
        // "2-1.wec": webcam 2 in its capture format 1; "3.wec": webcam 3, format 0.
        const QString strName = QString(strPath).replace(u'\\', u'/').section(u'/', -1);
        const int nDevice = LeadingNumber(strName);
        const int nFormat = strName.size() > 1 && strName[1] == u'-' ? LeadingNumber(strName.mid(2)) : 0;
        if (pGrabber->OpenCaptureDevice(nDevice, nFormat) != 1)
            return false;
    } else {
        if (FAILED(pGrabber->OpenFile(strPath)))
            return false;
        if (nStart > 0)
            pGrabber->SetPosition(static_cast<LONGLONG>(nStart) * 100);
    }
    // Each new frame asks for a render; the counter is atomic, the grabber runs on its own thread.
    pGrabber->Callback()->m_fnEvent = [this] { ++m_nRenderEvents; };
    if (FAILED(pGrabber->Run()))
        return false;
    m_screenExtras.SetBackgroundGrabber(std::move(pGrabber));
    // Until its first frame the screen shows black, not the last frame of the video before it.
    if (m_pDrawScreen)
        if (CD3DTexture* pTexture = m_pDrawScreen->CameraTexture(); pTexture && pTexture->m_pTexture)
            pTexture->m_pTexture->Image().fill(0xFF000000u);
    return true;
}

void CMainFrame::OnBackgroundTick()
{
    if (!m_bBackgroundLayer || m_nBackgroundCountdown <= 0)
        return;
    // Adverts belong between songs: a singer's song that starts ends the advert's turn at once.
    const bool bSong = !IsBetweenSongs();
    if (bSong && m_nBackgroundKind != 0)
        m_nBackgroundCountdown = 1;
    if (--m_nBackgroundCountdown == 0)
        PostMessage(kWmBackgroundLayer, 110, 0);
}
