// The picture of video songs: the video stream opened beside the song's sound and shown on the karaoke
// screen at the song's position, so the picture keeps time with what is heard.
#include <QStatusBar>

#include <cstdarg>

#include "engines/video/VideoStream.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/DvdRedirector.h"
#include "shell/Log.h"

bool CMainFrame::IsVideoPicture(const QString& strPicture)
{
    if (strPicture.isEmpty())
        return false;
    for (const char* e : {".avi", ".wmv", ".mp4", ".mpg", ".mpeg", ".dat"})
        if (strPicture.endsWith(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    const qsizetype n = std::max(strPicture.lastIndexOf(u'/'), strPicture.lastIndexOf(u'\\'));
    return strPicture.mid(n + 1).startsWith(QLatin1String("del."), Qt::CaseInsensitive);
}

HRESULT CMainFrame::OpenVideoPicture(CMediaSource* pSource)
{
    const QString strLocal = itemlist::LocalPath(pSource->m_strPictureFile);
    std::unique_ptr<CVideoStream> pVideo = CVideoStream::CreateForFile(strLocal);
    if (!pVideo || !pVideo->Open(GetSafeHwnd(), strLocal)) {
        ReportSongError("OpenSoundFile : cannot open the video %s\n", qUtf8Printable(pSource->m_strPictureFile));
        return E_FAIL;
    }
    VideoFrameHeader header;
    pVideo->GetBitmapInfoHeader(&header);
    if (header.biWidth <= 0 || header.biHeight == 0) {
        ReportSongError("OpenSoundFile : the video %s has no picture\n", qUtf8Printable(pSource->m_strPictureFile));
        return E_FAIL;
    }
    pSource->m_pVideo = pVideo.release();
    return S_OK;
}

void CMainFrame::FillMediaLayers(CFrameLayers& layers, CMediaSource* pHead)
{
    layers.pVideo = pHead->m_pVideo;
    if (pHead->m_pOutside) {
        UpdateOutsidePlayer(pHead);
        layers.bOutsidePicture = pHead->m_pOutside->IsRunning();
    }
    // A sound song with a lyrics score has no MIDI clock: the score follows the sound's position.
    if (pHead->m_pSound && pHead->HasScorePage())
        UpdateScore(pHead);
}

void CMainFrame::ReportSongError(const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    const QString strLine = QString::vasprintf(szFormat, args).trimmed();
    va_end(args);
    KeepSongError(strLine, QString());
}

void CMainFrame::ReportSongErrorWith(const QString& strStatus, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    const QString strLine = QString::vasprintf(szFormat, args).trimmed();
    va_end(args);
    KeepSongError(strLine, strStatus);
}

void CMainFrame::KeepSongError(const QString& strLine, const QString& strStatus)
{
    PrintMessageText(strLine + u'\n');
    QMetaObject::invokeMethod(
        this,
        [this, strLine, strStatus] {
            m_arrSongErrors.append(strLine);
            while (m_arrSongErrors.size() > 20)
                m_arrSongErrors.removeFirst();
            // The user's words stay until the next message; the log line goes after ten seconds.
            if (strStatus.isEmpty())
                statusBar()->showMessage(strLine, 10000);
            else
                statusBar()->showMessage(strStatus);
            m_nSongsSinceSongError = 0;
        },
        Qt::AutoConnection);
}
