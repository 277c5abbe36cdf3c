/*
 * Connects the mixer, the control pane, the preference pages and the serial and coin settings to
 * the main window. The adapters read and change the frame, its views and the application's
 * settings at the time of the call and keep no copies of those values. Several methods return
 * references into the frame's own state, so what a caller writes through them takes effect there
 * at once. A few build on their base class instead of replacing it: the error box, the credit
 * reset and the shown score.
 */
#include "mainframe/adapters/FrameSettingsServices.h"

#include <QStatusBar>

#include <algorithm>

#include <QMessageBox>

#include "browser/tree/DirTreeView.h"
#include "disc/tools/FileDialogs.h"
#include "engines/midi/AudioManager.h"
#include "lists/PlaylistView.h"
#include "lists/RotationView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/cloud/ServerSettings.h"
#include "screen/overlays/ScoreOverlay.h"
#include "shell/IniFile.h"
#include "shell/NetworkAdapter.h"
#include "shell/TunedeckApp.h"

CFrameMixerServices::CFrameMixerServices(CMainFrame& frame) : CMixerFrameServices(frame.GetSafeHwnd()), m_frame(frame)
{
}

void CFrameMixerServices::SendWebMixerState(const QString& strState)
{
    // The UTF-8 bytes belong to a temporary that lives until this statement ends, so the pointer
    // must not be kept beyond the call.
    m_frame.SendWebMixerState(strState.toUtf8().constData());
}

QString CFrameMixerServices::FormatDeviceState(const QString& strName)
{
    return m_frame.FormatDeviceState(m_frame.GetPlayState(), m_frame.GetPlayKind(), strName);
}

void CFrameMixerServices::SendToTapboard(int nCode, const QString& strText, DWORD dwWindows)
{
    m_frame.SendToTapboard(nCode, strText, static_cast<int>(dwWindows));
}

void CFrameMixerServices::SendServerState()
{
    m_frame.SendServerState();
}

void CFrameMixerServices::SetRenderEvent()
{
    m_frame.SetRenderEvent();
}

void CFrameMixerServices::ShowErrorBox(const QString& strText)
{
    // Shown with no time limit, so the text stays in the status bar until another message replaces
    // it or it is cleared. The base class then does its own reporting.
    m_frame.statusBar()->showMessage(strText);
    CMixerFrameServices::ShowErrorBox(strText);
}

QString CFrameMixerServices::GetComPorts() const
{
    return m_frame.GetComPorts();
}

// ---- control pane ------------------------------------------------------------------------------------

CFramePanelServices::CFramePanelServices(CMainFrame& frame) : CPanelFrameServices(frame.GetSafeHwnd()), m_frame(frame)
{
}

void CFramePanelServices::SelectVirtualFolder(int nKind, const QString& strSubPath)
{
    m_frame.ListServices().SelectVirtualFolder(nKind, strSubPath);
}

void CFramePanelServices::SelectKaraokeFolder(const QString& strPath, int nNode)
{
    if (CDirTreeView* pTree = m_frame.GetDirTreeView()) {
        // An empty path skips this step. The node is selected after the path, which makes it the
        // tree's last selection when both are given.
        if (!strPath.isEmpty())
            pTree->SelectPath(strPath);
        pTree->SelectKaraokeNode(nNode);
    }
    m_frame.RefreshPanelViews();
}

int CFramePanelServices::GetVolumeLevel(int nWhich) const
{
    return m_frame.GetVolumePos(nWhich);
}

void CFramePanelServices::SetVolumeLevel(int nWhich, int nLevel)
{
    m_frame.SetVolumePos(nWhich, nLevel);
}

// Returns the panel's own variable, not a copy: an assignment by the caller changes the remembered
// level directly. LightState works the same way.
int& CFramePanelServices::RememberedLevel(int nWhich)
{
    return m_frame.Panel().RememberedLevel(nWhich);
}

int& CFramePanelServices::LightState()
{
    return m_frame.Panel().LightState();
}

void CFramePanelServices::CommandString(const QString& strCommand, int nValue)
{
    // The room light is the remote-control program's: it hears the command on its display channel.
    if (CFrameRemote* pRemote = m_frame.GetRemote())
        pRemote->CompanionMessages().CommandString(strCommand, nValue);
}

int CFramePanelServices::GetShownScore() const
{
    const CScoreOverlay* pOverlay = m_frame.GetScoreOverlay();
    // With no overlay the base class's answer is used.
    return pOverlay ? pOverlay->m_nScore : CPanelFrameServices::GetShownScore();
}

bool CFramePanelServices::IsContestEnabled() const
{
    // The contest view's " Enable Contest" switch.
    const CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_score.m_nEnableScore != 0;
}

// ---- preference pages ----------------------------------------------------------------------------

CFramePrefsServices::CFramePrefsServices(CMainFrame& frame) : CPrefsSystemServices(&frame), m_frame(frame) {}

namespace {
// Keeps what follows the first bar of each entry: "3|Speakers" gives "Speakers" and "a|b|c" gives
// "b|c". An entry without a bar gives an empty string instead of being left out, so the rows keep
// the positions of the device list.
QStringList Descriptions(const QStringList& entries)
{
    QStringList out;
    for (const QString& s : entries)
        out << s.section(u'|', 1);
    return out;
}
}  // namespace

QStringList CFramePrefsServices::NetworkAddresses()
{
    QStringList list = m_frame.Utilities().GetLocalAddresses();
    list << QStringLiteral("127.0.0.1");
    // A loopback host of another spelling ("localhost") stays the choice the list shows.
    if (const CTunedeckApp* pApp = TheApp(); pApp && IsLoopbackHost(pApp->m_strLocalHost))
        list << pApp->m_strLocalHost;
    list.removeDuplicates();
    return list;
}

QString CFramePrefsServices::NetworkGateway(const QString& strAddress)
{
    const CFrameUtilities& utilities = m_frame.Utilities();
    // Pairs address and gateway by position, so both lists must keep the same order. An unknown
    // address has index -1, for which value() returns an empty string.
    return utilities.GetLocalGateways().value(utilities.GetLocalAddresses().indexOf(strAddress));
}

QStringList CFramePrefsServices::SoundOutputNames()
{
    // Devices are listed only while the stored list is empty. Once it is filled, a device
    // connected later does not appear through this call alone.
    if (m_frame.Devices().SoundDevices().isEmpty())
        m_frame.ListSoundDevices();
    return Descriptions(m_frame.Devices().SoundDevices());
}

QStringList CFramePrefsServices::SoundCaptureNames()
{
    // Uses the same listing call as the outputs. On a machine with no capture device the list
    // stays empty, so each request lists the devices again.
    if (m_frame.Devices().CaptureDevices().isEmpty())
        m_frame.ListSoundDevices();
    return Descriptions(m_frame.Devices().CaptureDevices());
}

QStringList CFramePrefsServices::MidiOutputNames()
{
    // The page drops a 2-character prefix of each row.
    QStringList out;
    // Without an audio manager the page gets an empty list.
    if (CAudioManager* p = m_frame.GetAudioManager())
        for (const QString& s : p->m_arrMidiOutNames)
            out << QStringLiteral("  ") + s;
    return out;
}

// An empty optional means the dialog was not accepted, which callers can tell apart from an
// accepted dialog with an empty code.
std::optional<QString> CFramePrefsServices::AskPassword(int nMode)
{
    CFilePassword dlg(nMode, &m_frame);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.m_strCode;
}

void CFramePrefsServices::MessageBox(const QString& strText)
{
    m_frame.ShowMessageBox(strText);
}

void CFramePrefsServices::UpdateRotationState()
{
    if (CRotationView* p = m_frame.GetRotationView())
        p->UpdateRotationState();
}

// ---- serial settings and coin counter ---------------------------------------------------------------

QString CFrameCommServices::GetComPorts() const
{
    return m_frame.GetComPorts();
}

void CFrameCommServices::ResetCreditBalance()
{
    CCommFrameServices::ResetCreditBalance();
    // The base class resets its balance first; the credit kept by the frame's number entry is
    // separate and has to be set to 0 as well.
    m_frame.NumberEntry().SetCredit(0);
}

// Hands out the number entry's own counter, so credits added through the reference count there at
// once. MasterCredits does the same for its counter.
int& CFrameCommServices::CurrentCredits()
{
    return m_frame.NumberEntry().CurrentCredits();
}

int& CFrameCommServices::MasterCredits()
{
    return m_frame.NumberEntry().MasterCredits();
}

void CFramePanelServices::SetFanfarePlaying(bool bPlaying)
{
    m_frame.ScreenExtras().SetFanfarePlaying(bPlaying);
}

// A reference to the seed held by the screen extras: a new value written by the caller is the one
// the next call returns.
DWORD& CFramePanelServices::FanfareSeed()
{
    return m_frame.ScreenExtras().FanfareSeed();
}

QString CFramePrefsServices::UpdateServerName()
{
    return GetUpdateServerName();
}

bool CFrameCommServices::AskYesNo(const QString& strText)
{
    return m_frame.AskYesNo(strText);
}
