/*
 * Answers the recording, library, interlude and contest views from the main window's state and
 * carries their commands back to it. The first three adapters also hold the frame's list services,
 * the target of their relayed calls. The contest adapter's overlay calls build on each other: a
 * picture is drawn into the score overlay, UploadOverlay marks it as changed for the renderer, and
 * CopyOverlayToShared writes the same surface to shared memory. Objects that may be absent, such
 * as the overlay, the remote side or the cloud views, are looked up on each call, and without them
 * the answer is false or nothing happens.
 */
#include "mainframe/adapters/FrameLibraryServices.h"

#include <QLabel>
#include <QStatusBar>

#include "disc/tools/FileDialogs.h"
#include "engines/audio/SoundManager.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "mainframe/views/CloudView.h"
#include "remote/companions/SharedScreenMemory.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "settings/panel/FanfarePanel.h"
#include "shell/Log.h"
#include "screen/overlays/ScoreOverlay.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

// ---- recording --------------------------------------------------------------------------------------

CFrameRecordingServices::CFrameRecordingServices(CMainFrame& frame) : m_target(frame.ListServices()), m_frame(frame) {}

void CFrameRecordingServices::SetRecordFlag(bool bRecording)
{
    m_frame.Recorder().SetRecording(bRecording);
}

void CFrameRecordingServices::SetRenderEvent()
{
    m_frame.SetRenderEvent();
}

// Needs the sound manager, an open device and that device's capture side, tested in this order so
// that no null pointer is followed.
bool CFrameRecordingServices::HasSoundCapture() const
{
    const CSoundManager* p = m_frame.GetSoundManager();
    return p && p->GetDevice() && p->GetDevice()->HasCapture();
}

int CFrameRecordingServices::GetVideoCaptureCount() const
{
    return m_frame.Devices().VideoInputCount();
}

int CFrameRecordingServices::GetAudioCaptureCount() const
{
    return m_frame.Devices().AudioInputCount();
}

void CFrameRecordingServices::SendDeviceStateToTapboard(bool bRecording)
{
    m_frame.SendToTapboard(1007,
                           m_frame.FormatDeviceState(m_frame.GetPlayState(), m_frame.GetPlayKind(),
                                                     bRecording ? QStringLiteral("Record") : QStringLiteral("Stop")),
                           3);
}

// ---- library ("My Server") ---------------------------------------------------------------------------

CFrameServerServices::CFrameServerServices(CMainFrame& frame) : m_target(frame.ListServices()), m_frame(frame) {}

int CFrameServerServices::GetBrowserRowCount() const
{
    return m_frame.BrowserRowCount();
}

bool CFrameServerServices::IsMainWindowActive() const
{
    return m_frame.isActiveWindow();
}

void CFrameServerServices::SendToTapboard(int nCode, const QString& strText, int nWindows)
{
    m_frame.SendToTapboard(nCode, strText, nWindows);
}

void CFrameServerServices::SendServerText(const QString& strText)
{
    m_frame.SendServerText(strText);
}

void CFrameServerServices::SetRenderEvent()
{
    m_frame.SetRenderEvent();
}

void CFrameServerServices::SetLinkIndicatorColor(COLORREF cr)
{
    // The label is made on the first call and found again by its object name later. The name
    // searched for and the name set below must stay equal, or each call would add another pane.
    auto* pPane = m_frame.statusBar()->findChild<QLabel*>(QStringLiteral("LinkIndicator"));
    if (!pPane) {
        pPane = new QLabel(QStringLiteral("LINK"), m_frame.statusBar());
        pPane->setObjectName(QStringLiteral("LinkIndicator"));
        pPane->setAccessibleName(QStringLiteral("Server link"));
        m_frame.statusBar()->addPermanentWidget(pPane);
    }
    // COLORREF is 0x00BBGGRR.
    const QColor colour(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
                        static_cast<int>((cr >> 16) & 0xFF));
    pPane->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    // Only the exact value 0xFF8000 reads as up, and any other colour as down, so a change of the
    // shade used for a live link has to be made here too. By the split above that value is red 0,
    // green 128, blue 255.
    pPane->setAccessibleDescription(cr == 0xFF8000 ? QStringLiteral("up") : QStringLiteral("down"));
}

QString CFrameServerServices::GetVersionText() const
{
    return QStringLiteral(KT_VERSION_STRING);
}

QString CFrameServerServices::FormatDeviceState(const QString& strWord) const
{
    return m_frame.FormatDeviceState(m_frame.GetPlayState(), m_frame.GetPlayKind(), strWord);
}

// Kind 1 means a file number. Otherwise the bit of value 2 decides: kinds 2 and 3 give
// NUMBER_DISC, while 0 and 4 give NUMBER_SONG.
int CFrameServerServices::GetNumberEntryMode() const
{
    const int nKind = m_frame.GetEntryKindCode();
    if (nKind == 1)
        return NUMBER_FILE;
    return (nKind & 2) ? NUMBER_DISC : NUMBER_SONG;
}

QStringList CFrameServerServices::GetRecorderList() const
{
    return m_frame.NumberEntry().GetEntrySources();
}

// Stores the new list first and then checks the chosen source against its size. Entries count from
// 1 and 0 lies outside the list, so with two entries source 2 stays and source 3 becomes 0.
void CFrameServerServices::SetRecorderList(const QStringList& list)
{
    m_frame.NumberEntry().SetEntrySources(list);
    // A source that is gone falls back to the jukebox numbers.
    if (m_frame.NumberEntry().GetEntrySource() > list.size())
        m_frame.NumberEntry().SetEntrySource(0);
}

void CFrameServerServices::LoadFavoriteIndex(const QString& strListFile)
{
    m_frame.LoadFavoriteIndex(strListFile);
}

int CFrameServerServices::GetEnabledCloudSet() const
{
    CTunedeckApp* pApp = TheApp();
    // Keeps the two lowest bits of the setting: a stored 7 gives 3, and a stored 4 gives 0.
    // Without an application object no catalogue counts as enabled.
    return pApp ? pApp->m_nCloudCatalogEnable & 3 : 0;
}

// Fills the result for the codes "ptk" and "kca" when their view exists. For any other code, or a
// missing view, it returns false and leaves the caller's structure untouched.
bool CFrameServerServices::GetCloudCatalogue(const QString& strCode, CloudCatalogue& out) const
{
    CCloudView* pView = strCode == QLatin1String("ptk")   ? m_frame.GetCloudViewPtk()
                        : strCode == QLatin1String("kca") ? m_frame.GetCloudViewKca()
                                                          : nullptr;
    if (!pView)
        return false;
    const CIniFile* pIni = GetAppIniFile();
    // Tells whether a list file is named in the settings; whether that file exists is not tested
    // here.
    out.bHasListFile =
        pIni && !pIni->ReadString(QStringLiteral("ListLoadFile"), QStringLiteral("CCloudView_") + strCode).isEmpty();
    out.bServerAppend = pView->Catalog().m_bServerAppend;
    out.bHasCredentials = pView->Catalog().CanAutoLogin();
    // Cleared first because the caller may pass a structure that was filled before. The records
    // are then added by value, and empty places in the list are skipped, so the result can be
    // shorter than the item count.
    out.items.clear();
    const CSongList& list = pView->List()->List();
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (const _ITEMINFO* p = list.ItemAt(i))
            out.items.push_back(*p);
    return true;
}

void CFrameServerServices::RefreshCloudView(const QString& strCode)
{
    if (CCloudView* pView = m_frame.GetCloudView(strCode))
        pView->LoadCatalog();
}

// ---- interlude ------------------------------------------------------------------------------------

CFrameInterludeServices::CFrameInterludeServices(CMainFrame& frame) : m_target(frame.ListServices()), m_frame(frame) {}

int CFrameInterludeServices::GetPlayState() const
{
    return m_frame.GetPlayState();
}

bool CFrameInterludeServices::IsSinglePlayMode() const
{
    return m_frame.IsSinglePlay();
}

void CFrameInterludeServices::PostBackgroundNotice(int nCode)
{
    m_frame.PostMessage(CMainFrame::kWmBackgroundLayer, static_cast<WPARAM>(nCode), 0);
}

bool CFrameInterludeServices::RunPictureDialog()
{
    CFilePicture dialog(&m_frame);
    // The call returns once the dialog is closed, and any way of closing it other than accepting
    // gives false.
    return dialog.exec() == QDialog::Accepted;
}

// ---- contest ---------------------------------------------------------------------------------------

int CFrameContestServices::GetScoringState() const
{
    return m_frame.Contest().CallState();
}

bool CFrameContestServices::IsPlayStopped() const
{
    return m_frame.GetPlayState() == 0;
}

// A score deadline other than 0 marks the time after a song, so 0 has to keep the meaning of no
// deadline.
bool CFrameContestServices::IsAfterSong() const
{
    return m_frame.ScreenExtras().GetScoreDeadline() != 0;
}

// State 0 already counts as showing; only negative states mean that no score is on.
bool CFrameContestServices::IsShowingScore() const
{
    return m_frame.ScreenExtras().GetFanfareState() >= 0;
}

DWORD CFrameContestServices::GetMediaKindFlags() const
{
    return m_frame.GetSourceKindFlags();
}

int CFrameContestServices::GetCallBaseTime() const
{
    return m_frame.ScreenExtras().GetContestDisplaySeconds();
}

int CFrameContestServices::QueryCallTime2()
{
    // Held while the head is both fetched and read, so code that changes the head under the same
    // lock cannot do so in between.
    std::lock_guard lock(m_frame.MediaSourceLock());
    const CMediaSource* pHead = m_frame.GetHead();
    // The division drops the remainder: a duration of 24550 gives 245. A missing head or play
    // state 0 gives 0, which QueryCallTime0 takes as no song.
    return pHead && m_frame.GetPlayState() != 0 ? pHead->m_nDuration / 100 : 0;
}

// Works out the second now playing as the song's last second less the time remaining: 245 with 200
// left gives 45. A remaining time longer than the song gives 0 rather than a negative second.
// QueryCallTime2 has released the media source lock by the time the remaining seconds are asked
// for.
int CFrameContestServices::QueryCallTime0()
{
    const int nLast = QueryCallTime2();
    return nLast > 0 ? std::max(0, nLast - m_frame.ListServices().GetPlayingRemainingSeconds()) : 0;
}

bool CFrameContestServices::GetGongFlag() const
{
    return m_frame.ScreenExtras().GetGongShown();
}

void CFrameContestServices::SetGongFlag(bool b)
{
    m_frame.ScreenExtras().SetGongShown(b);
}

bool CFrameContestServices::GetRankingFlag() const
{
    return m_frame.ScreenExtras().GetRankingShown();
}

void CFrameContestServices::SetRankingFlag(bool b)
{
    m_frame.ScreenExtras().SetRankingShown(b);
    // SetGongFlag does not do this; a change of the ranking flag asks for a new picture by itself.
    m_frame.SetRenderEvent();
}

bool CFrameContestServices::DrawGongPicture()
{
    CScoreOverlay* pOverlay = m_frame.GetScoreOverlay();
    // Runs left to right and stops at the first failure, so the overlay is made fully opaque only
    // after the drawing has succeeded.
    return pOverlay && pOverlay->DrawToDC() && pOverlay->SetAlpha(nullptr, 255);
}

bool CFrameContestServices::DrawRankingPicture(const QStringList& lines)
{
    CScoreOverlay* pOverlay = m_frame.GetScoreOverlay();
    return pOverlay && pOverlay->DrawRanking(lines);
}

void CFrameContestServices::UploadOverlay()
{
    // Set before the render event, so that a renderer woken by the event already finds the overlay
    // marked as changed.
    m_frame.ScreenExtras().SetOverlayDirty(true);
    m_frame.SetRenderEvent();
}

// Packs the case and the code into the one WPARAM of the message and posts it to the frame
// directly, as this adapter has no list services to relay through.
void CFrameContestServices::PostThreadNotify(int nCase, int nCode, LPARAM lParam)
{
    m_frame.PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(nCase, nCode), lParam);
}

void CFrameContestServices::SendScoringDisabled()
{
    m_frame.SendScoringDisabled();
}

void CFrameContestServices::ResetScoring()
{
    m_frame.Contest().Reset();
}

void CFrameContestServices::StopSoundFile(int nReason, int nFlags)
{
    m_frame.StopSoundFile(nReason, nFlags);
}

void CFrameContestServices::SetRenderEvent()
{
    m_frame.SetRenderEvent();
}

void CFrameContestServices::CopyOverlayToShared(int nKind, int nState)
{
    CFrameRemote* pRemote = m_frame.GetRemote();
    SharedScreenMemory* pShared = pRemote ? pRemote->SharedMemory() : nullptr;
    CScoreOverlay* pOverlay = m_frame.GetScoreOverlay();
    if (!pShared || !pOverlay || !pOverlay->Surface())
        return;
    // The reader takes 640x480 words of 0xAARRGGBB, rows packed.
    const QImage picture = pOverlay->Surface()
                               ->convertToFormat(QImage::Format_ARGB32)
                               .scaled(CScoreOverlay::kWidth, CScoreOverlay::kHeight);
    // Scaling with no aspect mode stretches the picture to the exact size, so the byte count does
    // not depend on the surface: 640 x 480 x 4 gives 1,228,800 bytes. Rows are copied one by one
    // at width times 4 bytes, which keeps any padding after a row out of the packed block.
    QByteArray bytes;
    bytes.reserve(CScoreOverlay::kWidth * CScoreOverlay::kHeight * 4);
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 4);
    // A failed write is only logged; the caller gets no result and cannot tell.
    if (!pShared->WriteSlot(3, bytes.constData(), static_cast<std::size_t>(bytes.size()), nKind, nState))
        PrintMessage("CopyOverlayToShared : slot 3 not written\n");
}

void CFrameContestServices::SetSharedState(int nState)
{
    CFrameRemote* pRemote = m_frame.GetRemote();
    if (SharedScreenMemory* pShared = pRemote ? pRemote->SharedMemory() : nullptr)
        pShared->MarkSlot(3, nState);
}

void CFrameContestServices::ShowPanelControl(int nId, bool bShow)
{
    CNewPaneDialog* pPane = m_frame.GetControlPane();
    if (!pPane)
        return;
    // The main panel is searched first and the fanfare panel only when the id is not found there,
    // so an id present in both changes the main panel's control. An id found in neither is
    // ignored.
    QWidget* pControl = pPane->GetPanel() ? pPane->GetPanel()->GetDlgItem(nId) : nullptr;
    if (!pControl && pPane->GetFanfare())
        pControl = pPane->GetFanfare()->GetDlgItem(nId);
    if (pControl)
        pControl->setVisible(bShow);
}

void CFrameContestServices::SaveScoreSettings(int nFlags)
{
    CTunedeckApp* pApp = TheApp();
    // Both the application object and the settings file are needed; if either is missing, nothing
    // is saved.
    if (CIniFile* pIni = GetAppIniFile(); pApp && pIni)
        pApp->m_score.SaveScoreSettings(*pIni, nFlags);
}
