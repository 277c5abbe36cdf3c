// What the venue sees between and after songs: the score and fanfare after a song, the next-singers
// list, the singer-call and upcoming-song text bands, the panel notices, the interlude music between
// singers, the adverts and slides on the background layer and the secondary screen.
#include <QFileInfo>

#include <algorithm>

#include "announce/AdvertiseView.h"
#include "engines/capture/FrameGrabber.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "library/contest/ContestView.h"
#include "library/hosts/BackgroundView.h"
#include "lists/SongList.h"
#include "mainframe/FrameDrawScreen.h"
#include "library/recording/RecordingView.h"
#include "mainframe/MainFrame.h"
#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/ScreenDevice.h"
#include "remote/companions/SharedScreenMemory.h"
#include "mainframe/remote/FrameRemote.h"
#include "mainframe/adapters/FrameAnnounceViews.h"
#include "mainframe/playback/MediaSource.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/FanfarePanel.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/SongFileTags.h"
#include "shell/TunedeckApp.h"

namespace {

// The text bands: contest messages, the sponsor banner, singer calls and upcoming songs.
constexpr int kBannerSlot = 1;
// Slot 0 has no constant: ShowContestMessage passes it as a plain 0. A slot picks both the band
// and its texture, so a new text replaces the one shown in the same slot.
constexpr int kUpcomingSlot = 2;
// How long a score shows when no fanfare plays it out (ms): the digits roll for six seconds.
constexpr DWORD kScoreOnlyMs = 7000;
// Ticks of 250 ms a panel notice stays.
constexpr int kNoticeTicks = 8;

// A missing view counts as off, so callers may use the view's pointer once this has returned true.
bool InterludeOn(const CBackgroundView* pView)
{
    return pView && pView->m_bInterludeOn;
}

}  // namespace

CFrameScreenExtras::CFrameScreenExtras() = default;
// Destroying the owned grabber needs the full CFrameGrabber type, which this file includes.
CFrameScreenExtras::~CFrameScreenExtras() = default;

// Takes ownership and destroys the grabber held before; passing null just removes it.
// FeedScreenState lends the raw pointer to the layers, so they must not use it after a change
// here.
void CFrameScreenExtras::SetBackgroundGrabber(std::unique_ptr<CFrameGrabber> pGrabber)
{
    m_pBackgroundGrabber = std::move(pGrabber);
}

// The panel is marked for upload and the next-singers list is put away, as both share one overlay
// surface. m_bScoreRequested stays set until EndFanfare, which keeps OnEndOfSong from starting a
// second wait.
void CFrameScreenExtras::StartScoreWait(DWORD dwDeadline)
{
    m_bOverlayDirty = true;
    m_dwScoreDeadline = dwDeadline;
    m_bScoreRequested = 1;
    m_nNextSingerState = 0;
}

bool CFrameScreenExtras::TakeScoreTimeUp(DWORD dwNow)
{
    // A deadline of 0 means that none is set. The signed difference survives the wrap of the
    // 32-bit tick count: with the deadline at 0x10 and now at 0xFFFFFFF0 it is -32, so the time is
    // not up, where a plain comparison would say it was.
    if (m_dwScoreDeadline == 0 || static_cast<LONG>(dwNow - m_dwScoreDeadline) < 0)
        return false;
    // Cleared before returning, so one wait gives true once.
    m_dwScoreDeadline = 0;
    return true;
}

void CFrameScreenExtras::BeginFanfare(int nWasPlaying, DWORD dwNow)
{
    // The fanfare ends the wait for votes; a deadline left standing would ask for a second score.
    m_dwScoreDeadline = 0;
    // Bit 1 says that something was playing, bit 2 that a score was asked for, so both give 3.
    // With neither the state is 0, which still counts as a running fanfare because idle is -1. The
    // max keeps the higher state when one fanfare follows another without an end.
    m_nFanfareState = std::max(m_nFanfareState, nWasPlaying | (m_bScoreRequested ? 2 : 0));
    m_dwFanfareStart = dwNow;
    m_bOverlayDirty = true;
}

int CFrameScreenExtras::EndFanfare()
{
    // Read before the reset, because the caller decides from the old state whether the queue moves
    // on.
    const int nState = m_nFanfareState;
    m_nFanfareState = -1;
    m_bFanfarePlaying = false;
    m_bGongShown = false;
    m_bScoreRequested = 0;
    return nState;
}

// The saved second belongs to the saved song, so the two are cleared together.
void CFrameScreenExtras::ClearInterlude()
{
    m_strInterludeSong.clear();
    m_nInterludeSecond = 0;
}

bool CFrameScreenExtras::ScheduleContestCall(int nCallSecond, int nDisplaySeconds)
{
    m_nContestCallSecond = nCallSecond;
    // Second 0 stands for no call, so the caller hears false and the display time is left as it
    // was.
    if (nCallSecond == 0)
        return false;
    m_nContestDisplaySeconds = nDisplaySeconds;
    return true;
}

bool CFrameScreenExtras::TakeContestCall(int nSecond, int nLastSecond, int& nSeconds)
{
    // Any second at or after the planned one will do, so a jump in the song past the exact second
    // still brings the call.
    if (m_nContestCallSecond == 0 || nSecond < m_nContestCallSecond)
        return false;
    m_nContestCallSecond = 0;
    // The message stays for the rest of the song plus the voting time: 30 seconds of voting at
    // second 180 of 200 gives 50. The upper limit is there because OnSongSecond packs the number
    // into 16 bits.
    nSeconds = std::clamp(m_nContestDisplaySeconds + nLastSecond - nSecond, 0, 0xFFFF);
    return true;
}

// ---- start-up -----------------------------------------------------------------------------------

int CMainFrame::InitScreenExtras()
{
    // May run more than once: the overlay and the secondary screen are each made only while
    // missing.
    if (!m_pScoreOverlay) {
        m_pScoreOverlay = std::make_unique<CScoreOverlay>();
        // Without the sprite picture the panels still draw; the score then shows its background only.
        if (!m_pScoreOverlay->LoadImage(CScoreOverlay::kWidth, CScoreOverlay::kHeight, QStringLiteral("ScoreNum.bmp")))
            m_pScoreOverlay->MakeEmptySurface();
        m_devices.SetFanfareVideos(m_pScoreOverlay->ScanFanfareFolder());
    }
    CTunedeckApp* pApp = TheApp();
    // The secondary screen waits for the main one, so a call made before the draw screen exists
    // leaves it to a later call.
    if (m_pDrawScreen && pApp && pApp->m_bEnableSecondary && !m_pDrawSecondary) {
        auto pSecondary = std::make_unique<CDrawSecondary>();
        // The new screen stays in a local pointer until it has been created, so a failure destroys
        // it and the layers never see it.
        if (pSecondary->CreateScreen(pApp->m_bEnableSecondary)) {
            m_pDrawSecondary = std::move(pSecondary);
            if (m_pScreenLayers)
                m_pScreenLayers->SetSecondary(m_pDrawSecondary.get());
        } else {
            PrintMessage("InitScreenExtras : the secondary screen was not made\n");
        }
    }
    return 0;
}

// ---- text bands and notices -----------------------------------------------------------------------

void CMainFrame::ShowScreenText(int nSlot, int nSeconds, const QStringList& arrLines, float fPlacement, float fVertical)
{
    if (nSlot < 0 || nSlot >= static_cast<int>(m_screenState.m_arrTextBands.size()))
        return;
    CTextBand& band = m_screenState.m_arrTextBands[static_cast<size_t>(nSlot)];
    // The band is switched off before the text is drawn. If drawing fails it stays off, and the
    // old text does not appear at the new place.
    band.m_nCountdown = 0;
    band.m_bActive = FALSE;
    band.m_nIndex = nSlot;
    band.m_fPlacement = fPlacement;
    band.m_fVertical = fVertical;
    band.m_bCentred = fPlacement != 0 ? TRUE : FALSE;
    if (!m_pDrawScreen || FAILED(m_pDrawScreen->RenderOutlineText(band, arrLines)))
        return;
    // Bands count ticks of 250 ms, four to a second: 10 seconds become 40. Zero or negative
    // seconds leave the band inactive.
    band.m_nCountdown = std::max(0, nSeconds) * 4;
    band.m_nLastCountdown = -1;
    band.m_bActive = band.m_nCountdown > 0 ? TRUE : FALSE;
    PublishScreenToSharedMemory(band.m_nIndex);
    SetRenderEvent();
}

void CMainFrame::PublishScreenToSharedMemory(int nOverlay)
{
    // The touch lists draw the screen's text bands over their copy of the screen.
    SharedScreenMemory* pShared = m_pRemote ? m_pRemote->SharedMemory() : nullptr;
    // With no shared memory or no texture for this band there is nothing to hand over, which is
    // not treated as an error.
    const CD3DTexture* pRecord = m_pDrawScreen ? m_pDrawScreen->TextTexture(nOverlay) : nullptr;
    if (!pShared || !pRecord || !pRecord->m_pTexture)
        return;
    // The conversion fixes the layout at four bytes a pixel. The image must live until
    // PublishOverlay returns, because the pointer passed there is into its memory.
    const QImage image = pRecord->m_pTexture->Image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return;
    SharedScreenMemory::SurfaceDesc desc;
    desc.nWidth = static_cast<uint32_t>(image.width());
    desc.nHeight = static_cast<uint32_t>(image.height());
    pShared->PublishOverlay(nOverlay, desc, static_cast<int32_t>(image.bytesPerLine()), image.constBits());
}

// Takes "seconds|template|font". The font part is everything after the second bar, because a font
// text may hold bars itself. Templates with braces are filled from the queue, others are shown as
// they stand.
void CMainFrame::ShowUpcomingSongs(const QString& strText, bool bForce)
{
    const int nSeconds = LeadingNumber(strText.section(u'|', 0, 0));
    QString strTemplate = strText.section(u'|', 1, 1);
    const QString strFont = strText.section(u'|', 2);
    QStringList lines;
    // The row of the next song: the one after the cursor, or the one the Queue's expansion used.
    int nRow = m_pQueueList ? std::max(0, m_pQueueList->GetPlayCursor() + 1) : -1;
    if (!strTemplate.contains(u'{') || !strTemplate.contains(u'}')) {
        lines << strTemplate + u'|' + strFont;
    } else {
        int nCount = 0;
        // A last character after the closing brace is taken off as the count: a final 3 passes 2
        // to the queue, a final 1 or no character passes 0. Anything but 1 to 9 gives -1, which is
        // raised to 0 before the call.
        if (!strTemplate.endsWith(u'}')) {
            const QChar c = strTemplate.back();
            nCount = (c >= u'1' && c <= u'9') ? c.digitValue() - 1 : -1;
            strTemplate.chop(1);
        }
        const qsizetype nOpen = strTemplate.indexOf(u'{');
        const QString strPrefix = strTemplate.left(nOpen);
        const CMsgList* pMessages = m_pMessageView ? &m_pMessageView->Messages() : nullptr;
        // A piece with a font of its own in the message list uses that one; otherwise the font of
        // the whole text applies.
        auto fontOf = [&](const QString& strPiece) {
            const QString f = pMessages ? pMessages->GetFontForMessage(strPiece) : QString();
            return f.isEmpty() ? strFont : f;
        };
        QStringList templates;
        QString strRest = strTemplate.mid(nOpen);
        // Cuts the template into fields and the text between them: "{title} by {artist}" gives
        // "{title}", " by " and "{artist}".
        while (!strRest.isEmpty()) {
            qsizetype nEnd = strRest.startsWith(u'{') ? strRest.indexOf(u'}') + 1 : strRest.indexOf(u'{');
            // With no further brace the rest is taken as one piece. This also keeps the loop
            // moving, since an unclosed "{" gives 0 here and would cut off nothing.
            if (nEnd <= 0)
                nEnd = strRest.size();
            const QString strPiece = strRest.left(nEnd);
            templates << strPiece + u'|' + fontOf(strPiece);
            strRest = strRest.mid(nEnd);
        }
        lines = templates;
        if (m_pQueueList)
            nRow = m_pQueueList->FormatUpcomingSongs(nRow, lines, std::max(0, nCount));
        // Added after the queue has filled in the fields, so the text before the first brace stays
        // outside that step and heads the lines.
        lines.prepend(strPrefix + u'|' + fontOf(strPrefix));
    }
    // The asking terminal is told before the seconds are looked at, so 0 seconds draws nothing but
    // still sends the notice.
    TellUpcomingSong(nRow, lines, bForce);
    if (nSeconds != 0)
        ShowScreenText(kUpcomingSlot, nSeconds, lines, -1, -0.95f);
}

void CMainFrame::TellUpcomingSong(int nRow, const QStringList& lines, bool bForce)
{
    // Just the text before the first bar of each line is joined; the font specs stay out of what
    // the terminal reads.
    QString strJoined;
    for (const QString& strLine : lines)
        strJoined += strLine.section(u'|', 0, 0);
    // Without force a text must start with "Next Song", in any case, so that other messages shown
    // by the same command do not tell a singer that the turn has come.
    if (!bForce && strJoined.left(9).compare(QLatin1String("Next Song"), Qt::CaseInsensitive) != 0)
        return;
    const _ITEMINFO* pItem = m_pQueueList && nRow >= 0 ? m_pQueueList->ItemAt(nRow) : nullptr;
    if (!pItem)
        return;
    // The terminal that asked for the song hears that it comes next; a song queued here has none.
    const uint32_t nRequestId = static_cast<uint32_t>(std::max(0, pItem->nExtraB));
    // A negative nExtraB was raised to 0 above, so it counts as no request, just like 0.
    if (nRequestId == 0 || !IsServerConnected())
        return;
    PrintMessage("ShowUpcomingSongs : row %d, request %u told \"%s\"\n", nRow, nRequestId, qUtf8Printable(strJoined));
    SendRequestAnswer(nRequestId, strJoined.trimmed());
}

void CMainFrame::ShowNextSongBanner()
{
    // The automatic banner needs the call option and the message view; row 0 of its list is the
    // message used.
    if (!m_pAnnounceViews || !m_pAnnounceViews->m_bCallAuto || !m_pMessageView)
        return;
    const CMsgList& messages = m_pMessageView->Messages();
    if (messages.GetItemCount() == 0)
        return;
    // The row is put back into the "seconds|template|font" form that ShowUpcomingSongs takes
    // apart. Force is on, so the terminal is told whatever the message begins with.
    if (const _ITEMINFO* p = messages.GetRow(0))
        ShowUpcomingSongs(CMsgList::RowSeconds(*p) + u'|' + CMsgList::RowMessage(*p) + u'|' + CMsgList::RowFontSpec(*p),
                          true);
}

void CMainFrame::ShowScreenNotice(const QString& strNotice)
{
    m_screenState.m_strNotice = strNotice;
    m_screenState.m_bNotice = TRUE;
    // Eight ticks of 250 ms are two seconds. A notice that comes while another is up replaces its
    // text and starts the time anew.
    m_screenExtras.SetNoticeCountdown(kNoticeTicks);
    SetRenderEvent();
}

// ---- after-song overlays ----------------------------------------------------------------------------

void CMainFrame::ShowNextSingers(const QString& strReason)
{
    // The score and this list are drawn on the same overlay, so the list gives way while a score
    // is up.
    if (m_screenExtras.IsScoreShown() || !m_pScoreOverlay)
        return;
    m_screenExtras.SetRankingShown(false);
    // State 2 means that the list is up, so a second call takes it down: the method works as a
    // switch.
    if (m_screenExtras.GetNextSingerState() == 2) {
        m_screenExtras.SetNextSingerState(0);
    } else if (m_pQueueList && m_pQueueList->GetItemCount() > 0) {
        QStringList items;
        // With the cursor on row 4 a stopped player lists from row 5, and one that is playing or
        // paused from row 4. A cursor of -1 starts at row 0 in both cases.
        const int nFrom = std::max(0, m_pQueueList->GetPlayCursor() + (m_nPlayState == 0 ? 1 : 0));
        for (int i = nFrom; i < m_pQueueList->GetItemCount(); ++i) {
            const _ITEMINFO* p = m_pQueueList->ItemAt(i);
            if (!p)
                continue;
            using itemlist::Text;
            // Each entry is "number|title|artist|customer|album" with the number padded to six
            // digits, so song 123 starts with "000123".
            items << QString::asprintf("%06d", itemlist::SongNumber(*p)) + u'|' +
                         QStringList{itemlist::StripOrderTag(Text(p->szTitle)),
                                     itemlist::StripOrderTag(Text(p->szArtist)), Text(p->szCustomer).trimmed(),
                                     Text(p->szAlbum)}
                             .join(u'|');
        }
        // State 2 is set only once something was drawn, so a queue with no rows left does not
        // bring up an empty panel.
        if (!items.isEmpty()) {
            const int nRows = (m_pMessageView && m_pMessageView->m_nQueueSize == 1) ? 5 : 3;
            m_pScoreOverlay->DrawNextSinger(items, nRows);
            m_screenExtras.SetOverlayDirty(true);
            m_screenExtras.SetNextSingerState(2);
        }
    }
    PrintMessage("ShowNextSingers(%s) : %d\n", qUtf8Printable(strReason), m_screenExtras.GetNextSingerState());
    SetRenderEvent();
}

void CMainFrame::StartScoreWait()
{
    CTunedeckApp* pApp = TheApp();
    // A waiting time of 0 or less is raised to one second; without the application object 30
    // seconds are used.
    const int nSeconds = pApp ? std::max(1, pApp->m_score.m_nWaitingScore) : 30;
    // Drawn before the wait is registered, so the overlay already holds the panel when the score
    // counts as shown. The overlay must exist; OnEndOfSong tests for it.
    m_pScoreOverlay->DrawToDC();
    m_pScoreOverlay->SetAlpha(nullptr, 255);
    m_screenExtras.StartScoreWait(Now() + static_cast<DWORD>(nSeconds) * 1000u);
}

int CMainFrame::FanfareScore()
{
    // The fanfare panel keeps its choice in the settings file.
    CIniFile* pIni = GetAppIniFile();
    const QString sec = QStringLiteral("CSearchDialog");
    const int nKind = pIni ? pIni->GetInt(sec, QStringLiteral("nFanfareRadio"), 0) : 0;
    const int nNumber = pIni ? pIni->GetInt(sec, QStringLiteral("nFanfareNum"), 0) : 0;
    // A stored kind above 4 is read as 0. The overlay's last score goes in as the fourth value, or
    // 75 when there is no overlay.
    return CSearchDialog::FanfareScoreOf(nKind > 4 ? 0 : nKind, nNumber, m_screenExtras.FanfareSeed(),
                                         m_pScoreOverlay ? m_pScoreOverlay->m_nScore : 75);
}

void CMainFrame::StartFanfare(bool bWithScore, int nScore)
{
    if (!m_pScoreOverlay)
        return;
    if (bWithScore)
        m_pScoreOverlay->ShowScore(nScore);
    const QString strFanfare = m_pScoreOverlay->PickFanfareFile();
    // Noted before the stop below, because the state of the fanfare has to record whether
    // something was cut off.
    const int nWasPlaying = m_nPlayState != 0 ? 1 : 0;
    if (m_nPlayState != 0)
        StopSoundFile(102, 0);
    m_screenExtras.BeginFanfare(nWasPlaying, Now());
    m_pScoreOverlay->m_bScoring = true;
    m_pScoreOverlay->m_nFrames = 0;
    // A fanfare that cannot be played leaves the score to roll on its own for a while.
    m_screenExtras.SetFanfarePlaying(QFileInfo(strFanfare).isFile() && SUCCEEDED(OpenSoundFile(1, strFanfare, 1)) &&
                                     SUCCEEDED(PlaySoundFile(1)));
    // Without a running fanfare FeedScreenState rolls the digits by the clock, and OnScreenTick
    // ends the score after kScoreOnlyMs.
    if (!m_screenExtras.GetFanfarePlaying())
        PrintMessage("StartFanfare : no fanfare to play (%s), the score shows alone\n", qUtf8Printable(strFanfare));
    SetRenderEvent();
}

void CMainFrame::EndFanfare()
{
    // The end can be asked for by the fanfare's own end, by the stop command and by the tick; once
    // the state is -1, further calls do nothing.
    if (m_screenExtras.GetFanfareState() < 0)
        return;
    // The old state is needed further down: 0 means that nothing was cut off and no score was
    // asked for, and then the queue does not move on.
    const int nState = m_screenExtras.EndFanfare();
    if (m_pScoreOverlay)
        m_pScoreOverlay->m_bScoring = false;
    // Kind 1 is the fanfare itself. Anything else that is already playing is left alone.
    if (m_nPlayState != 0 && m_song.GetPlayKind() == 1)
        StopSoundFile(103, 0);
    // The venue sees who sings next once the score has gone.
    if (m_pAnnounceViews && m_pAnnounceViews->m_bQueueAuto)
        m_screenExtras.SetNextSingerState(1);
    // Posted: this runs inside a panel command, which takes no other one.
    if (nState != 0 && !m_panel.GetSinglePlay() && m_pPlayList && m_pPlayList->HasNextSong())
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::NEXT_AFTER_END), 0);
    else if (m_panel.GetSinglePlay() && InterludeOn(m_pBackgroundView))
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::INTERLUDE_NEXT), 0);
    SetRenderEvent();
}

// Decides what follows from the kind of sound that ended: 0 is a song, 1 the fanfare, 2 the
// interlude and 4 a background video. A song may lead to a vote or a fanfare first; what is left
// at the bottom moves the queue or the interlude on.
void CMainFrame::OnEndOfSong(const QString& strState)
{
    CTunedeckApp* pApp = TheApp();
    PrintMessage("UpdatePlayState : %s (kind %d, score %d, overlay %d)\n", qUtf8Printable(strState),
                 m_song.GetPlayKind(), pApp ? pApp->m_score.m_nEnableScore : -1, m_pScoreOverlay ? 1 : 0);
    // While a fanfare is up, only its own end counts. The end of the song it cut off must not
    // start the next one.
    if (m_screenExtras.GetFanfareState() >= 0) {
        if (m_song.GetPlayKind() == 1)
            EndFanfare();
        return;
    }
    if (m_song.GetPlayKind() == 0 && m_pScoreOverlay) {
        // Voting comes first, and once for each song: with a score already requested this branch
        // is passed over.
        if (pApp && pApp->m_score.m_nEnableScore && !m_screenExtras.GetScoreRequested()) {
            // The wait for votes starts once the song has faded out.
            DispatchPanelCommand(panelcmd::STOP, 0);
            StartScoreWait();
            return;
        }
        if (CIniFile* pIni = GetAppIniFile();
            pIni && pIni->GetInt(QStringLiteral("CSearchDialog"), QStringLiteral("bFanfareScore"), 0)) {
            // Set before the message is posted, so that BeginFanfare adds the score bit and
            // EndFanfare then lets the queue move on.
            m_screenExtras.SetScoreRequested(1);
            PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::FANFARE_SCORE),
                        FanfareScore());
            return;
        }
    }
    if (m_song.GetPlayKind() == 4) {
        // A background video that was heard ended: the layer takes its next item; the Queue does
        // not start because of it.
        StopSoundFile(203, 0);
        return;
    }
    if (m_song.GetPlayKind() == 2) {
        // The interlude song ended: the next ticked one follows.
        m_screenExtras.ClearInterlude();
        if (InterludeOn(m_pBackgroundView)) {
            DispatchPanelCommand(panelcmd::INTERLUDE_NEXT, 0);
            return;
        }
    }
    if (!m_panel.GetSinglePlay())
        DispatchPanelCommand(panelcmd::NEXT_AFTER_END, 0);
    else
        DispatchPanelCommand(InterludeOn(m_pBackgroundView) ? 79 : 6, 0);
}

// ---- contest messages ---------------------------------------------------------------------------------

void CMainFrame::OnSongLength(int nDuration100ths)
{
    m_screenExtras.ResetSongBanners();
    CTunedeckApp* pApp = TheApp();
    // Interludes, fanfares and background videos call for no votes; songs do, and only with
    // scoring on.
    if (m_song.GetPlayKind() != 0 || !pApp || !pApp->m_score.m_nEnableScore)
        return;
    const int D = nDuration100ths / 100;
    // Gives the second at which voting is called. For a length of 24000, which is 240 seconds,
    // setting 0 gives 120 (half), setting 1 gives 180 (three quarters) and any other gives 240
    // (the end).
    int nCallSecond = D;
    switch (pApp->m_score.m_nStartScore) {
    case 0: nCallSecond = nDuration100ths / 200; break;
    case 1: nCallSecond = D - nDuration100ths / 400; break;
    default: break;
    }
    // A song so short that its call second comes out as 0 gets no call. The voting time goes along
    // so that the message can outlast the song by that much.
    if (m_screenExtras.ScheduleContestCall(nCallSecond, pApp->m_score.m_nWaitingScore)) {
        m_contest.ScheduleCall();
        if (m_pContestView)
            m_pContestView->UpdateControls();
    }
}

// Runs as the song plays and just marks banners as due; OnScreenTick shows them when their time
// and place are free. The contest call is posted from here.
void CMainFrame::OnSongSecond(int nSecond, int nLastSecond)
{
    const bool bScoreShown = m_screenExtras.IsScoreShown();
    if (m_nToolsDuration != 0 && !bScoreShown && m_screenExtras.GetSponsorBanner() == 0 &&
        !m_screenExtras.GetSponsorAddress().isEmpty()) {
        // The three schedules for a last second of 240: 0 is due from second 30, 1 from second
        // 110, ten before the middle, and 2 from second 210.
        const bool bDue = (m_nToolsSchedule == 0 && nSecond > 29) ||
                          (m_nToolsSchedule == 1 && nSecond >= nLastSecond / 2 - 10) ||
                          (m_nToolsSchedule == 2 && nLastSecond - nSecond <= 30);
        if (bDue)
            m_screenExtras.SetSponsorBanner(1);
    }
    // Becomes due in the last 60 seconds, once for each song, because OnSongLength resets the
    // banners.
    if (m_pAnnounceViews && m_pAnnounceViews->m_bCallAuto && !bScoreShown && m_screenExtras.GetNextSongBanner() == 0 &&
        nLastSecond - nSecond <= 60)
        m_screenExtras.SetNextSongBanner(1);
    CTunedeckApp* pApp = TheApp();
    int nSeconds = 0;
    // TakeContestCall stands last because it uses the call up: while scoring is off or the call
    // state is not 1, the planned call is kept.
    if (!pApp || !pApp->m_score.m_nEnableScore || m_contest.CallState() != 1 ||
        !m_screenExtras.TakeContestCall(nSecond, nLastSecond, nSeconds))
        return;
    // The low word is the message kind for ShowContestMessage, the high word the seconds, which
    // TakeContestCall has limited to 16 bits.
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PLAY_STATE, PLAYSTATE_CONTEST),
                static_cast<LPARAM>(MAKELONG(1, nSeconds)));
}

void CMainFrame::ShowContestMessage(int nKind, int nSeconds)
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp || !pApp->m_score.m_nEnableScore)
        return;
    const auto& texts = pApp->m_score.m_strTableScore;
    QString strText, strFont;
    float fPlacement = 0, fVertical = 0;
    if (nKind == 1 || nKind == 2) {
        if (m_contest.CallState() == 0)
            return;
        // Terminals are told only when OpenVoting returns true, while the text below is drawn for
        // both kinds.
        if (m_contest.OpenVoting())
            SendScoringEnabled(nSeconds);
        strText = texts[6];
        strFont = nKind == 1 ? QStringLiteral("Arial,24,ff0000,ffffff,1,0|ff00,808080,0")
                             : QStringLiteral("Arial,24,0000ff,ffffff,1,0|ffff00,808080,0");
        fVertical = nKind == 1 ? 0.08f : -0.95f;
    } else if (nKind == 3) {
        if (m_contest.CloseVoting())
            SendScoringDisabled();
        // The first six texts are results, picked by half the score: 7 gives text 3, and 10 or
        // more gives text 5. Text 6 is the call to vote.
        strText = texts[static_cast<size_t>(std::clamp(m_contest.Score() / 2, 0, 5))];
        strFont = QStringLiteral("Arial,28,00ffff,00ffff,1,1|0000ff,808040,0");
        fPlacement = -2;
        fVertical = -0.92f;
    } else {
        return;
    }
    // Each "\n" the text holds ends a line, the marker staying with its line.
    QStringList lines;
    // The marker is the two characters backslash and n, not a line break, so each cut moves on by
    // 2.
    qsizetype nFrom = 0;
    for (qsizetype n = strText.indexOf(QLatin1String("\\n")); n >= 0;
         n = strText.indexOf(QLatin1String("\\n"), nFrom)) {
        lines << strText.mid(nFrom, n + 2 - nFrom) + u'|' + strFont;
        nFrom = n + 2;
    }
    // Adds what follows the last marker. A text that ends with a marker gets no empty line after
    // it.
    if (nFrom < strText.size())
        lines << strText.mid(nFrom) + u'|' + strFont;
    // With 0 seconds or an empty text the voting has still been opened or closed above; just the
    // drawing is left out.
    if (nSeconds != 0 && !strText.isEmpty())
        ShowScreenText(0, nSeconds, lines, fPlacement, fVertical);
    if (m_pContestView)
        m_pContestView->UpdateControls();
}

// ---- interlude -------------------------------------------------------------------------------------

void CMainFrame::PlayInterlude(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    // Playing a file by name also switches the interlude on, so its end leads to the next
    // interlude song and not to the queue.
    if (m_pBackgroundView && !m_pBackgroundView->m_bInterludeOn)
        m_pBackgroundView->SetInterludeOn(1);
    if (m_nPlayState != 0)
        StopSoundFile(104, 0);
    if (FAILED(OpenSoundFile(2, strPath, 1)) || FAILED(PlaySoundFile(2))) {
        PrintMessage("Interlude : %s did not start\n", qUtf8Printable(strPath));
        // Forgetting the song keeps INTERLUDE_NEXT from trying the same file again; the next call
        // picks another one.
        m_screenExtras.SetInterludeSong(QString());
        return;
    }
    // Goes back to the saved second only if the option is on and the file is the one that was
    // saved; any other file starts from the beginning.
    if (m_pBackgroundView && m_pBackgroundView->m_bLastPosition && strPath == m_screenExtras.GetInterludeSong() &&
        m_screenExtras.GetInterludeSecond() > 0)
        SeekSoundFile(0, m_screenExtras.GetInterludeSecond());
}

void CMainFrame::RememberInterludePosition()
{
    CMediaSource* pHead = GetHead();
    if (m_song.GetPlayKind() != 2 || !pHead || !m_pBackgroundView || !m_pBackgroundView->m_bLastPosition)
        return;
    const int nSecond = static_cast<int>(pHead->m_nPosition / 100);
    // Saved only with more than 5 seconds left: at position 17600 of 18000 there are 4, so the
    // earlier second stays and the song does not resume just before its end.
    if (pHead->m_nDuration / 100 - nSecond > 5)
        m_screenExtras.SetInterludeSecond(nSecond);
}

// ---- panel commands ----------------------------------------------------------------------------------

bool CMainFrame::DispatchScreenCommand(int nCode, LPARAM lParam, const QString& strText)
{
    // True means that the code belongs to this group, even when a missing view left nothing to do;
    // false tells the caller to look elsewhere.
    switch (nCode) {
    case panelcmd::EQ_AUDIO:
        // The equaliser and the MIDI part mixer take turns; from any other tab the equaliser comes.
        if (CNewPaneDialog* pPane = GetControlPane())
            pPane->SelectTab(pPane->GetTab() != CNewPaneDialog::TAB_EQUALIZER ? CNewPaneDialog::TAB_EQUALIZER
                                                                              : CNewPaneDialog::TAB_AUDIO);
        return true;
    case panelcmd::FANFARE_TAB:
        if (CNewPaneDialog* pPane = GetControlPane())
            pPane->SelectTab(CNewPaneDialog::TAB_FANFARE);
        return true;
    case panelcmd::SELECT_PATH:
    case panelcmd::SAVE_LIST:
    case panelcmd::SELECT_LIST: {
        // Saving and the views' own requests (their New sends "C:\dummy") are for the panel shown;
        // a drop names the kind of the list file it found.
        const bool bPanelRequest = nCode != panelcmd::SELECT_LIST ||
                                   strText.endsWith(QStringLiteral("\\dummy"), Qt::CaseInsensitive) || lParam < 0 ||
                                   lParam > 7;
        // A SELECT_LIST with 3 and a real path is for kind 3. With -1, with 8, or with a path
        // ending in "\dummy" it goes to the kind of the panel shown.
        const int nKind = bPanelRequest ? PanelFolderKind() : static_cast<int>(lParam);
        if (nCode == panelcmd::SELECT_PATH)
            SelectVirtualPath(nKind, strText);
        else if (nCode == panelcmd::SAVE_LIST)
            SaveVirtualList(nKind, strText);
        else
            SelectVirtualFolder(nKind, strText);
        return true;
    }
    case panelcmd::CALL_MESSAGE:
        // Sent without force, so the asking terminal is told only if the message begins with "Next
        // Song".
        ShowUpcomingSongs(strText, false);
        if (m_pMessageView)
            m_pMessageView->UpdateButtons();
        SetRenderEvent();
        return true;
    case panelcmd::BROWSE_FOLDER:
        if (m_pAnnounceViews)
            m_pAnnounceViews->SelectSourcePath(QStringLiteral("My Computer\\") + strText);
        return true;
    // The parameter is both switch and value: 0 plays a fanfare without a score, 80 shows 80.
    case panelcmd::FANFARE_PLAY: StartFanfare(lParam != 0, static_cast<int>(lParam)); return true;
    case panelcmd::FANFARE_STOP: EndFanfare(); return true;
    case panelcmd::INTERLUDE_PLAY: PlayInterlude(strText); return true;
    case panelcmd::INTERLUDE_OFF:
        if (InterludeOn(m_pBackgroundView)) {
            // Only the interlude's own sound is stopped; a song that plays meanwhile goes on.
            if (m_song.GetPlayKind() == 2 && m_nPlayState != 0)
                StopSoundFile(105, 0);
            m_screenExtras.ClearInterlude();
            m_pBackgroundView->OnInterludeOff();
        }
        return true;
    case panelcmd::INTERLUDE_NEXT: {
        // The stop comes before the interlude test, so this command ends the current sound even
        // when the interlude is off.
        if (m_nPlayState != 0)
            StopSoundFile(104, 0);
        if (!InterludeOn(m_pBackgroundView))
            return true;
        QString strPath = strText;
        // The path comes from the command, else from the song remembered, else from the next
        // marked file. A remembered song allows PlayInterlude to go on at the saved second.
        if (strPath.isEmpty()) {
            if (m_screenExtras.GetInterludeSong().isEmpty()) {
                QString strNext;
                if (FAILED(m_pBackgroundView->GetList()->GetNextMarkedFile(strNext)))
                    strNext.clear();
                // If no marked file is found the name stays empty, and PlayInterlude returns at
                // once.
                m_screenExtras.SetInterludeSong(strNext);
            }
            strPath = m_screenExtras.GetInterludeSong();
        }
        PlayInterlude(strPath);
        return true;
    }
    case panelcmd::FANFARE_SCORE:
        if (m_nPlayState != 0 && m_song.GetPlayKind() != 1)
            StopSoundFile(101, 0);
        // The first argument is fixed to true, so a score of 0 is shown here, where FANFARE_PLAY
        // takes 0 as no score.
        StartFanfare(true, static_cast<int>(lParam));
        return true;
    case 86:
        // The recording view's switch: the next song is recorded (or no longer).
        if (m_pRecordingView)
            m_pRecordingView->OnRecord();
        if (IsServerConnected())
            NotifyClientCommand(QStringLiteral("record"), -1);
        // Read after OnRecord has run, so that the notice names the new position of the switch.
        GiveModeNotice(QStringLiteral("Record|") + (RecordSwitch() ? QStringLiteral("On") : QStringLiteral("Off")));
        return true;
    case panelcmd::ADVERT_STOP:
        // Stopped by hand, the adverts start afresh next time.
        m_nPendingBackground = 0;
        m_strPendingBackground.clear();
        if (m_pAdvertiseView && m_pAdvertiseView->m_bPlaying) {
            // Kind 4 is a background video that is heard. A song keeps playing while the adverts
            // stop.
            if (m_song.GetPlayKind() == 4 && m_nPlayState != 0)
                StopSoundFile(106, 0);
            m_pAdvertiseView->OnStop();
            if (m_pAnnounceViews)
                m_pAnnounceViews->m_bAdvertMode = false;
        }
        return true;
    default: return false;
    }
}

// ---- timers ------------------------------------------------------------------------------------------

void CMainFrame::OnScreenTick()
{
    // Each active band loses one of its ticks and asks for a redraw, also on the tick that ends
    // it.
    for (int nSlot = 0; nSlot < static_cast<int>(m_screenState.m_arrTextBands.size()); ++nSlot) {
        CTextBand& band = m_screenState.m_arrTextBands[static_cast<size_t>(nSlot)];
        if (!band.m_bActive)
            continue;
        if (--band.m_nCountdown <= 0)
            EndTextSlot(nSlot);
        SetRenderEvent();
    }
    if (m_screenExtras.TickNoticeCountdown()) {
        m_screenState.m_bNotice = FALSE;
        SetRenderEvent();
    }
    // No score came in time: the stored one is shown.
    if (!m_bCommandBusy && m_screenExtras.TakeScoreTimeUp(Now())) {
        // TakeScoreTimeUp clears the deadline, so m_bCommandBusy is tested ahead of it: while a
        // command runs the deadline stays, and the next tick tries again.
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::FANFARE_SCORE),
                    m_contest.Score());
    }
    if (!m_bCommandBusy && m_screenExtras.IsScoreOnlyOver(Now(), kScoreOnlyMs))
        DispatchPanelCommand(panelcmd::FANFARE_STOP, 0);
    // The next-song banner shares its slot with the upcoming songs. The slot is tested first, so a
    // banner that is due is not used up while a text still stands there.
    if (!m_screenState.m_arrTextBands[kUpcomingSlot].m_bActive && m_screenExtras.TakeDueNextSongBanner()) {
        if (m_panel.GetSinglePlay() && m_nPlayState != 0 && m_song.GetPlayKind() == 0)
            ShowNextSongBanner();
    }
    if (m_screenExtras.TakeDueSponsorBanner()) {
        const int nSize = m_pDrawScreen && m_pDrawScreen->width() < 800 ? 24 : 32;
        // Settings 1, 2 and 3 mean 3, 5 and 60 seconds, and any other value 10. Setting 0 does not
        // mark the banner as due in OnSongSecond.
        const int nSeconds = m_nToolsDuration == 1 ? 3 : m_nToolsDuration == 2 ? 5 : m_nToolsDuration == 3 ? 60 : 10;
        ShowScreenText(kBannerSlot, nSeconds,
                       {m_screenExtras.GetSponsorAddress() +
                            QStringLiteral("|Arial,%1,00ffff,00ffff,1,1|0000ff,808040,0").arg(nSize),
                        QStringLiteral(" inside|Arial,%1,ff0000,ffffff,1,0|ff00,808080,0").arg(nSize)},
                       0, 0.05f);
        if (m_pDrawScreen)
            m_pDrawScreen->DimTextOverlay(kBannerSlot);
    }
    if (m_screenExtras.TakeDueNextSinger()) {
        ShowNextSingers(QStringLiteral("Enable"));
    }
    // An advert or slide list that was just started shows its first item now, not after the current one.
    if (m_pAnnounceViews) {
        // A countdown of 0 in a list that plays means that its item is due now.
        const bool bAdvert = m_pAnnounceViews->m_bAdvertMode && m_pAdvertiseView && m_pAdvertiseView->m_bPlaying &&
                             m_pAnnounceViews->m_nAdvertCountdown == 0;
        const bool bSlide = m_pAnnounceViews->m_bSlideShow && m_pPictureView && m_pPictureView->m_bPlaying &&
                            m_pAnnounceViews->m_nSlideCountdown == 0;
        if (bAdvert || bSlide) {
            // The -1 keeps the next ticks from posting again before the layer has answered;
            // PickAnnouncedBackground then sets the real countdown.
            m_pAnnounceViews->m_nAdvertCountdown = m_pAnnounceViews->m_nSlideCountdown = -1;
            PostMessage(kWmBackgroundLayer, 110, 0);
        }
    }
}

void CMainFrame::OnAutoStartTimer()
{
    // The timer would go on firing, so it is killed first and the start-up actions run once.
    KillTimer(TIMER_AUTO_START);
    CTunedeckApp* pApp = TheApp();
    const int bAdverts = pApp ? pApp->m_bAdvertisement : 0;
    PrintMessage("ADVERTISE : AutoStart %d, PlayMode %d\n", bAdverts, m_panel.GetSinglePlay());
    if (bAdverts && m_pAdvertiseView && !m_pAdvertiseView->m_bPlaying)
        m_pAdvertiseView->OnPlay();
    const int bInterlude = m_pBackgroundView && m_pBackgroundView->m_bAutoStart ? 1 : 0;
    PrintMessage("INTERLUDE : AutoStart %d, PlayMode %d\n", bInterlude, m_panel.GetSinglePlay());
    // Called only while the interlude is off, so an interlude that already runs is not touched.
    if (bInterlude && !m_pBackgroundView->m_bInterludeOn)
        m_pBackgroundView->OnInterludeOnOff();
    SetRenderEvent();
    // Sent last, after the adverts and the interlude have had their start, so the state reported
    // already includes them.
    SendToTapboard(1007,
                   FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("Call")) +
                       QStringLiteral(";StandbyTitle(") + m_utilities.GetStandbyTitle() +
                       QStringLiteral(");SelectNumber(") + m_strSelectTitle + u')',
                   255);
}

// ---- background sources ----------------------------------------------------------------------------

bool CMainFrame::PickAnnouncedBackground(QString& strPath, int& nSeconds)
{
    CTunedeckApp* pApp = TheApp();
    const bool bBetweenSongs = IsBetweenSongs();
    // Adverts go before slides but run only between songs; slides have no such limit.
    // GetNextAdvert stands last in the chain, so the list is not asked for an item that could not
    // be shown.
    if (pApp && pApp->m_bAdvertisement && m_pAdvertiseView && m_pAdvertiseView->m_bPlaying && bBetweenSongs &&
        m_pAdvertiseView->Adverts().CountCheckedItems() > 0 &&
        m_pAdvertiseView->Adverts().GetNextAdvert(strPath, nSeconds)) {
        // The countdown is in ticks of 250 ms and lasts at least one second: 10 seconds give 40,
        // and 0 gives 4.
        if (m_pAnnounceViews)
            m_pAnnounceViews->m_nAdvertCountdown = std::max(1, nSeconds) * 4;
        m_nBackgroundKind = IsVideoFileName(strPath) ? 2 : 1;
        return true;
    }
    if (m_pPictureView && m_pPictureView->m_bPlaying && m_pPictureView->Pictures().CountPlayable() > 0 &&
        m_pPictureView->Pictures().GetNextPicture(strPath, nSeconds) && !strPath.isEmpty()) {
        if (m_pAnnounceViews)
            m_pAnnounceViews->m_nSlideCountdown = std::max(1, nSeconds) * 4;
        // A slide is no advert, whatever came before it.
        m_nBackgroundKind = 0;
        return true;
    }
    // A refused pick may have left something in the path, so it is emptied; false means that
    // neither list has anything to show.
    strPath.clear();
    return false;
}

// ---- render step -------------------------------------------------------------------------------------

void CMainFrame::FeedScreenState(CFrameLayers& layers)
{
    // Copies what the drawing needs into one state for each frame, so the layers need not ask the
    // frame's parts themselves. The part after the overlay test draws the score and hands it to
    // its texture.
    ScreenFrameState& s = m_screenState;
    s.m_bScoreOverlay = m_pScoreOverlay ? TRUE : FALSE;
    s.m_bScoreShown = m_screenExtras.IsScoreShown() ? TRUE : FALSE;
    s.m_bNextSingerShown = m_screenExtras.IsNextSingerShown() ? TRUE : FALSE;
    s.m_bNonSongPlayback = (m_nPlayState != 0 && m_song.GetPlayKind() != 0) ? TRUE : FALSE;
    // An after-song panel covers the screen: the standby lines would run across it.
    s.m_bSuppressStandby = (s.m_bScoreShown || s.m_bNextSingerShown) ? TRUE : FALSE;
    // The jukebox texts: typed number, power prompt, reservations, coins and recording.
    CTunedeckApp* pApp = TheApp();
    s.m_bProgramMode = pApp && pApp->m_bProgramMode ? TRUE : FALSE;
    s.m_bForeground = m_panel.GetForeground() ? TRUE : FALSE;
    s.m_nZoomFilter = m_panel.GetZoomFilter();
    s.m_bPowerPrompt = s.m_bPowerShown = m_numberEntry.GetPowerEntry() ? TRUE : FALSE;
    s.m_strPowerCode = m_numberEntry.GetPowerDigits();
    // Assigned only on a change, so the list is not rebuilt for each frame. The sizes are compared
    // first because this form of std::equal reads as many entries from the second list as the
    // first one has.
    if (s.m_arrQueuedNumbers.size() != m_numberEntry.GetQueueNumbers().size() ||
        !std::equal(m_numberEntry.GetQueueNumbers().begin(), m_numberEntry.GetQueueNumbers().end(),
                    s.m_arrQueuedNumbers.begin()))
        s.m_arrQueuedNumbers.assign(m_numberEntry.GetQueueNumbers().begin(), m_numberEntry.GetQueueNumbers().end());
    s.m_bCoinMode = m_numberEntry.GetRxMode() ? TRUE : FALSE;
    s.m_bInsertMoney = m_numberEntry.GetInsertMoney() ? TRUE : FALSE;
    s.m_nCredits = m_numberEntry.GetCredit();
    s.m_nCoinsPerSong = m_comm.nKaraoke;
    s.m_bRecording = m_recorder.IsRecording() ? TRUE : FALSE;
    // A list's video or webcam goes into the camera texture, unless the singer camera holds it.
    const bool bListGrabber = m_screenExtras.GetBackgroundGrabber() && !layers.pCamera;
    s.m_nBackgroundFit = bListGrabber ? 2 : 0;
    if (bListGrabber)
        layers.pCamera = m_screenExtras.GetBackgroundGrabber();
    // All that needs no overlay is done by now; what follows uses both the overlay and the draw
    // screen.
    if (!m_pScoreOverlay || !m_pDrawScreen)
        return;
    if (m_screenExtras.GetFanfareState() >= 0 && m_pScoreOverlay->m_bScoring) {
        const CMediaSource* pHead = m_screenExtras.GetFanfarePlaying() ? GetHead() : nullptr;
        // The time is in hundredths in both cases: the fanfare's position, or the milliseconds
        // since the start divided by ten, so 3500 ms give 350. The unsigned difference also holds
        // when the tick count wraps.
        const int t = pHead ? static_cast<int>(pHead->m_nPosition)
                            : static_cast<int>((Now() - m_screenExtras.GetFanfareStart()) / 10);
        // The panel is drawn afresh before the digits for this moment, and the alpha is set last,
        // when everything is on the surface.
        m_pScoreOverlay->DrawToDC();
        m_pScoreOverlay->Animate(t);
        m_pScoreOverlay->SetAlpha(nullptr, 255);
        m_screenExtras.SetOverlayDirty(true);
    }
    // The upload is made only after a change and while a panel shows. A change made while both are
    // hidden stays marked and goes up when one appears.
    if (m_screenExtras.GetOverlayDirty() && (s.m_bScoreShown || s.m_bNextSingerShown)) {
        if (CD3DTexture* pTexture = m_pDrawScreen->ScoreTexture(); pTexture && pTexture->m_pTexture)
            m_pScoreOverlay->UploadToTexture(pTexture->m_pTexture.get());
        m_screenExtras.SetOverlayDirty(false);
    }
}

// The free function of the same name does the work, which is why the call needs the leading ::.
// Without the application object the small window counts as off.
void CMainFrame::UpdateCaptureRegion()
{
    const CTunedeckApp* pApp = TheApp();
    ::UpdateCaptureRegion(m_pDrawScreen.get(), pApp && pApp->m_bSmallWindow);
}
