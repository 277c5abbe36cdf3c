// DVD-Video and Video CD titles: the outside media player plays them into the karaoke screen and its
// console output gives the song's position and end.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "disc/dvd/Dvd.h"
#include "engines/video/VideoDecoder.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/DvdRedirector.h"
#include "shell/Log.h"

namespace {

// The player's outputs: the first that works on this machine, the null ones last so that a machine
// without a display or sound card still plays the title through to its end.
const QStringList kVideoOutputs{QStringLiteral("-vo"), QStringLiteral("xv,x11,null")};
const QStringList kAudioOutputs{QStringLiteral("-ao"), QStringLiteral("pulse,alsa,null")};

}  // namespace

QString CMainFrame::MediaPlayerProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

HRESULT CMainFrame::OpenOutsidePlayer(CMediaSource* pSource, const QString& strItem, int& nDuration)
{
    const QString strPlayer = MediaPlayerProgram();
    if (strPlayer.isEmpty()) {
        ReportSongError("OpenSoundFile : no media player for %s\n", qUtf8Printable(strItem));
        return E_FAIL;
    }
    const QFileInfo item(itemlist::LocalPath(strItem));
    QStringList args{QStringLiteral("-nolirc")};
    nDuration = 0;
    if (strItem.endsWith(QLatin1String(".vcd"), Qt::CaseInsensitive)) {
        // A Video CD title is the track file of the same name.
        const QString strTrack = QDir(item.path()).filePath(item.completeBaseName() + QStringLiteral(".DAT"));
        if (!QFileInfo(strTrack).isFile()) {
            ReportSongError("OpenSoundFile : the Video CD track %s is missing\n", qUtf8Printable(strTrack));
            return E_FAIL;
        }
        CVideoDecoder probe;
        if (probe.Open(strTrack))
            nDuration = static_cast<int>(probe.Duration100ns() / 100000);
        args << strTrack;
    } else {
        CDVD& dvd = m_discs.DvdModel();
        // The disc model may hold another disc: the item's own folder is read when it does.
        if (QDir::cleanPath(dvd.GetPlayDevice()) != QDir::cleanPath(item.path())) {
            dvd.Clear();
            dvd.SetDiscPath(item.path());
            dvd.ReadVideoManager();
            dvd.ScanTitleSets();
            dvd.Identify(strPlayer);
        }
        if (dvd.m_movies.empty()) {
            ReportSongError("OpenSoundFile : no DVD-Video in %s\n", qUtf8Printable(item.path()));
            return E_FAIL;
        }
        int nTitle = 0, nAngle = 0, nChapter = 0;
        const QStringList title = dvd.BuildPlayArguments(item.fileName(), &nTitle, &nAngle, &nChapter);
        if (title.isEmpty()) {
            ReportSongError("OpenSoundFile : the DVD in %s has no title %s\n", qUtf8Printable(item.path()),
                            qUtf8Printable(item.fileName()));
            return E_FAIL;
        }
        nDuration = dvd.GetChapterLength(nTitle, nAngle, nChapter) * 100;
        args << QStringLiteral("-dvd-device") << dvd.GetPlayDevice() << title;
    }
    args << kVideoOutputs << kAudioOutputs;
    // The player draws into the karaoke screen.
    if (m_pDrawScreen)
        args << QStringLiteral("-wid") << QString::number(static_cast<qulonglong>(m_pDrawScreen->winId()));
    pSource->m_strOutsideProgram = strPlayer;
    pSource->m_arrOutsideArgs = args;
    pSource->m_pOutside = new CDvdRedirector();
    return S_OK;
}

HRESULT CMainFrame::StartOutsidePlayer(CMediaSource* pHead)
{
    CDvdRedirector* pPlayer = pHead->m_pOutside;
    pPlayer->m_nChapterSeconds = pHead->m_nDuration / 100;
    if (!pPlayer->Open(pHead->m_strOutsideProgram, pHead->m_arrOutsideArgs)) {
        ReportSongError("PlaySoundFile : the media player did not start for %s\n",
                        qUtf8Printable(pHead->m_strPictureFile));
        return E_FAIL;
    }
    pPlayer->m_nPlayState = 1;
    return S_OK;
}

void CMainFrame::UpdateOutsidePlayer(CMediaSource* pHead)
{
    CDvdRedirector* pPlayer = pHead->m_pOutside;
    if (!pPlayer || m_nPlayState != 1)
        return;
    const double dRate = pPlayer->m_dFrameRate.load();
    if (dRate > 0)
        pHead->m_nPosition = static_cast<DWORD>(pPlayer->m_nFramesPlayed.load() * 100 / dRate);
    const int nSecond = static_cast<int>(pHead->m_nPosition / 100);
    if (nSecond != pHead->m_nLastSecond) {
        pHead->m_nLastSecond = nSecond;
        PostPlayState(PLAYSTATE_POSITION, static_cast<LPARAM>(pHead->m_nPosition.load()));
    }
    if (pPlayer->m_nPlayState.load() == 3 || !pPlayer->IsRunning())
        ReportEndOfStream(pHead, "EOS-Player");
}
