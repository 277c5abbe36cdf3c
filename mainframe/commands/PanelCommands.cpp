// The panel commands beyond the play road's own: modes and toggles, the sliders, the equaliser and
// MIDI part settings, and the communication settings the coin and power features read.
#include <QStringList>

#include <array>
#include <cmath>

#include "engines/dsp/EquFilter.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/IniFile.h"
#include "screen/d3d/DrawScreen.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "settings/prefs/CommSettings.h"
#include "shell/Log.h"

namespace {

const char* OnOff(bool b)
{
    return b ? "On" : "Off";
}

// Slider lParam: low word 0 while the thumb is dragged, else 1; high word the position.
bool SliderReleased(LPARAM lParam)
{
    return (lParam & 0xFFFF) != 0;
}
int SliderPosition(LPARAM lParam)
{
    return static_cast<int>((static_cast<unsigned long>(lParam) >> 16) & 0xFFFF);
}

// While the thumb is dragged only the tooltip follows; on release the applied value shows.
template <typename Fn>
void ShowStepSlider(IPanelView* pPanel, int nSlider, bool bReleased, const QString& strTip, Fn fnShow)
{
    if (!pPanel)
        return;
    if (bReleased)
        fnShow();
    else
        pPanel->ShowSliderTip(nSlider, strTip);
}

int NumberAfter(const QString& strValue, const char* szKey, int nDefault)
{
    const qsizetype n = strValue.indexOf(QLatin1String(szKey), 0, Qt::CaseInsensitive);
    if (n < 0)
        return nDefault;
    return LeadingNumber(strValue.mid(n + static_cast<qsizetype>(qstrlen(szKey))));
}

}  // namespace

IPanelView* CMainFrame::PanelView() const
{
    return m_pControlPane ? m_pControlPane->GetPanel() : nullptr;
}

void CMainFrame::ShowPanelStates()
{
    IPanelView* pPanel = PanelView();
    if (!pPanel)
        return;
    const int nRecording = m_recorder.IsRecording() ? 2 : RecordSwitch() ? 1 : 0;
    pPanel->ShowStates({m_panel.GetShowScreen() ? 1 : 0, std::clamp(m_panel.GetBackgroundMode(), 0, 3),
                        m_panel.GetForeground() ? 1 : 0, m_panel.GetVocalPos() + (m_panel.GetMidiPanel() ? 3 : 0),
                        m_panel.GetRepeatMode(), m_panel.GetRandom() ? 1 : 0},
                       nRecording);
    pPanel->SetPlayModeText(m_panel.GetSinglePlay());
}

void CMainFrame::ShowPanelSettings()
{
    IPanelView* pPanel = PanelView();
    const CTunedeckApp* pApp = TheApp();
    if (!pPanel)
        return;
    pPanel->SetPlayModeText(m_panel.GetSinglePlay());
    if (pApp && pApp->m_bEnableRecord)
        pPanel->SetRecordMode(1);
    if (!pApp || pApp->m_bEnableLightAuto)
        pPanel->ShowLightState(m_panel.GetControlLight());
}

void CMainFrame::ShowSongPanels(bool bMidi)
{
    CNewPaneDialog* pPane = GetControlPane();
    if (!pPane)
        return;
    if (bMidi) {
        pPane->SelectTab(CNewPaneDialog::TAB_AUDIO);
    } else if (m_panel.GetMidiPanel()) {
        pPane->SelectTab(CNewPaneDialog::TAB_EQUALIZER);
    }
    // The vocal modes follow the kind of song: two for MIDI, three for audio.
    m_panel.SetMidiPanel(bMidi ? 1 : 0);
}

void CMainFrame::GiveModeNotice(const QString& strNotice)
{
    ShowScreenNotice(strNotice);
    if (m_panel.GiveModeNotice(strNotice))
        SetRenderEvent();
}

void CMainFrame::SetVocalMode(int nMode)
{
    const int nMax = m_panel.GetMidiPanel() ? 1 : 2;
    m_panel.SetVocalMode(nMode, nMax);
}

void CMainFrame::SetForegroundLayer(int bOn)
{
    m_panel.SetForeground(bOn ? 1 : 0);
    SetRenderEvent();
}

bool CMainFrame::DispatchPanelCommandMore(int nCode, LPARAM lParam, const QString& strText)
{
    const bool bTaken = DispatchModeCommand(nCode, lParam, strText);
    // A rebuilt or watched panel shows what the command left.
    ShowPanelStates();
    return bTaken;
}

bool CMainFrame::DispatchModeCommand(int nCode, LPARAM lParam, const QString& strText)
{
    IPanelView* pPanel = PanelView();
    // The positions start-up puts the sliders at are no change a singer should see announced.
    const bool bQuiet = SliderReleased(lParam) &&
                        (nCode == 32 || nCode == 33 || nCode == 34 || nCode == 35 || nCode == 104) &&
                        m_panel.TakeQuietPosition();
    switch (nCode) {
    case panelcmd::OPEN:
        if (m_nPlayState != 0)
            StopSoundFile(107, 0);
        OpenSoundFile(0, strText, 0);
        return true;
    case panelcmd::PREV:
        if (m_song.GetPlayKind() != 2 && SUCCEEDED(PrevSoundFile())) {
            if (m_nPlayState != 0)
                StopSoundFile(114, 0);
            PlaySoundFile(0);
        }
        return true;
    case panelcmd::REPEAT: {
        m_panel.StepRepeatMode();
        static const char* const kWords[] = {"Off", "One", "All"};
        GiveModeNotice(QStringLiteral("Repeat|") + QLatin1String(kWords[m_panel.GetRepeatMode()]));
        return true;
    }
    case panelcmd::BACKGROUND: {
        // Video and camera backgrounds only when the picture list has such rows ticked.
        const int nModes = 4 - (m_panel.GetCheckedVideos() > 0 ? 0 : 1) - (m_panel.GetCheckedCameras() > 0 ? 0 : 1);
        SetBackgroundMode((m_panel.GetBackgroundMode() + 1) % nModes);
        static const char* const kWords[] = {"Off", "Picture", "Video", "Camera"};
        GiveModeNotice(QStringLiteral("Back.G|") +
                       QLatin1String(kWords[std::clamp(m_panel.GetBackgroundMode(), 0, 3)]));
        return true;
    }
    case panelcmd::FOREGROUND:
        SetForegroundLayer(!m_panel.GetForeground());
        GiveModeNotice(QStringLiteral("Fore.G|") + QLatin1String(OnOff(m_panel.GetForeground())));
        return true;
    case panelcmd::SCREEN:
        OnViewScreen();
        GiveModeNotice(QStringLiteral("Screen|") + QLatin1String(OnOff(m_panel.GetShowScreen())));
        return true;
    case panelcmd::VOCAL: {
        SetVocalMode((m_panel.GetVocalPos() + 1) % (m_panel.GetMidiPanel() ? 2 : 3));
        NotifyClientCommand(QStringLiteral("vocal"), -1);
        static const char* const kWords[] = {"Stereo", "Left", "Right"};
        GiveModeNotice(QStringLiteral("Vocal|") + QLatin1String(kWords[m_panel.GetVocalPos()]));
        return true;
    }
    case panelcmd::RANDOM:
        m_panel.ToggleRandom();
        GiveModeNotice(QStringLiteral("Random|") + QLatin1String(OnOff(m_panel.GetRandom())));
        return true;
    case panelcmd::PLAY_MODE:
        m_panel.ToggleSinglePlay();
        // Interlude music belongs to single play.
        if (!m_panel.GetSinglePlay())
            DispatchScreenCommand(panelcmd::INTERLUDE_OFF, 0, QString());
        GiveModeNotice(QStringLiteral("PlayMode|") +
                       (m_panel.GetSinglePlay() ? QStringLiteral("Single") : QStringLiteral("Continuous")));
        return true;
    case panelcmd::PLAY_MARKED:
        if (m_nPlayState != 0)
            StopSoundFile(106, 0);
        OpenSoundFile(0, strText, 1);
        m_panel.SetPlayNextMark(1);
        return true;
    case panelcmd::POSITION: {
        const int nSecond = SliderPosition(lParam);
        m_panel.SetSliderTip(QString::asprintf("%d:%02d", nSecond / 60, nSecond % 60));
        if (!SliderReleased(lParam)) {
            if (pPanel)
                pPanel->ShowSliderTip(1007, m_panel.GetSliderTip());
        } else if (nSecond > 0) {
            if (pPanel)
                pPanel->ShowPosition(nSecond);
            if (m_nPlayState != 0)
                SeekSoundFile(m_nPlayState == 1 ? 1 : 0, nSecond);
        } else if (pPanel) {
            // A step of the slider puts it back where the song is.
            const CMediaSource* pHead = m_nPlayState != 0 ? GetHead() : nullptr;
            pPanel->ShowPosition(pHead ? static_cast<int>(pHead->m_nPosition / 100) : 0);
        }
        return true;
    }
    case panelcmd::VOLUME:
    case panelcmd::INTERLUDE_VOLUME: {
        const int nPosition = SliderPosition(lParam);
        const int nValue = std::clamp(100 - nPosition, 0, 100);
        if (SliderReleased(lParam)) {
            m_panel.SetVolumePos(nCode == panelcmd::VOLUME ? 0 : 1, nValue);
            const QString strButton = nPosition >= 100 ? QStringLiteral("Mute") : QString::asprintf("%d.Vol", nValue);
            if (nCode == panelcmd::VOLUME)
                m_panel.SetVolumeButton(strButton);
            else
                m_panel.SetInterludeButton(strButton);
        }
        m_panel.SetSliderTip(QString::number(nValue));
        if (pPanel) {
            if (!SliderReleased(lParam))
                pPanel->ShowSliderTip(nCode == panelcmd::VOLUME ? 1008 : 1028, m_panel.GetSliderTip());
            else if (nCode == panelcmd::VOLUME)
                pPanel->ShowVolume(100 - nValue);
            else
                pPanel->ShowInterludeVolume(100 - nValue);
        }
        if (nCode == panelcmd::VOLUME && !bQuiet)
            GiveModeNotice(QStringLiteral("Volume|%1").arg(nValue));
        return true;
    }
    case panelcmd::TEMPO: {
        const int nSteps = 10 - SliderPosition(lParam);
        if (SliderReleased(lParam)) {
            SetTempoSteps(nSteps);
            m_panel.SetTempoButton(m_panel.GetTempoSteps() == 0
                                       ? QStringLiteral("Tempo")
                                       : QString::asprintf("%d.Temp", m_panel.GetTempoSteps()));
            NotifyClientCommand(QStringLiteral("tempo"), -1);
        }
        m_panel.SetSliderTip(QString::asprintf("%+d", std::clamp(nSteps, -10, 10)));
        ShowStepSlider(pPanel, 1010, SliderReleased(lParam), m_panel.GetSliderTip(),
                       [&] { pPanel->ShowTempo(10 - m_panel.GetTempoSteps()); });
        if (!bQuiet)
            GiveModeNotice(QStringLiteral("Tempo|") + m_panel.GetSliderTip());
        return true;
    }
    case panelcmd::PITCH: {
        const int nPosition = SliderPosition(lParam);
        // The key slider runs from +6 at its top (0) to -6 at 12; past its end it means the lowest key.
        const int nSteps = nPosition > 12 ? -6 : 6 - nPosition;
        if (SliderReleased(lParam)) {
            m_panel.SetPitchSteps(nSteps);
            m_panel.SetPitchButton(m_panel.GetPitchSteps() == 0
                                       ? QStringLiteral("Pitch")
                                       : QString::asprintf("%d.Pitch", m_panel.GetPitchSteps()));
            NotifyClientCommand(QStringLiteral("pitch"), -1);
        }
        m_panel.SetSliderTip(QString::asprintf("%+d", nSteps));
        ShowStepSlider(pPanel, 1009, SliderReleased(lParam), m_panel.GetSliderTip(),
                       [&] { pPanel->ShowPitch(6 - m_panel.GetPitchSteps()); });
        if (!bQuiet)
            GiveModeNotice(QStringLiteral("Pitch|") + m_panel.GetSliderTip());
        return true;
    }
    case panelcmd::SYNC: {
        const int nPosition = SliderPosition(lParam);
        // As the key slider: +75 at the top, -75 at 150 and beyond.
        const int nSteps = nPosition > 150 ? -75 : 75 - nPosition;
        if (SliderReleased(lParam)) {
            m_panel.SetSyncSteps(nSteps);
            m_panel.SetSyncButton(nSteps == 0 ? QStringLiteral("Sync") : QString::asprintf("%d.Sync", nSteps));
        }
        m_panel.SetSliderTip(QString::asprintf("%+d", nSteps));
        ShowStepSlider(pPanel, 1011, SliderReleased(lParam), m_panel.GetSliderTip(),
                       [&] { pPanel->ShowSync(75 - m_panel.GetSyncSteps()); });
        return true;
    }
    case panelcmd::EQ_ENABLE: m_panel.SetEqualizerOn(lParam != 0); return true;
    case panelcmd::EQ_PREAMP: m_panel.SetPreampEnable(lParam != 0); return true;
    case panelcmd::EQ_GAINS: {
        // The band gains travel as the message's own copy, never as an address.
        using Bands = std::array<float, EquFilter::kBands>;
        if (const Bands* p = platform::CurrentPayloadAs<Bands>()) {
            Bands gains = *p;
            for (float& f : gains)
                f = std::isfinite(f) ? std::clamp(f, -24.0f, 24.0f) : 0.0f;
            m_panel.ApplyBandGains(gains);
        } else {
            PrintMessage("DispatchPanelCommand(74) : no band gains\n");
        }
        return true;
    }
    case panelcmd::MIDI_PARTS: {
        using Parts = std::array<int, 6>;
        if (const Parts* p = platform::CurrentPayloadAs<Parts>()) {
            for (size_t i = 0; i < p->size(); ++i)
                m_panel.SetMidiPart(i, std::clamp((*p)[i], 0, 127));
            m_panel.SetMidiPartsPending(1);
        } else {
            PrintMessage("DispatchPanelCommand(80) : no part levels\n");
        }
        return true;
    }
    default: return DispatchScreenCommand(nCode, lParam, strText);
    }
}

CMainFrame::CommSettings CMainFrame::ParseCommSettings(const QString& strBill, const QString& strPower,
                                                       const QString& strComm)
{
    CommSettings s;
    if (!strBill.isEmpty()) {
        s.bBillAcceptor = strBill.section(u',', 0, 0).trimmed() == QLatin1String("Enable");
        s.nCredit = NumberAfter(strBill, "credit=", 0);
        s.nKaraoke = NumberAfter(strBill, "karaoke=", 0);
        s.nMusic = NumberAfter(strBill, "music=", 0);
        s.nDisc = NumberAfter(strBill, "disc=", 0);
    }
    if (!strPower.isEmpty()) {
        // The one stored form the comm dialog writes: a digest, or an older plain "power=NNNN".
        commsettings::PowerSettings power;
        power.Parse(strPower);
        s.bPowerMode = power.bEnabled && power.HasCode();
        s.strPowerCode = power.strStored;
    }
    s.bControlPort = strComm.section(u',', 0, 0).trimmed() == QLatin1String("Enable");
    return s;
}

void CMainFrame::ReadCommSettings()
{
    // The serial settings dialog writes these to the settings file.
    const CIniFile* pIni = GetAppIniFile();
    if (!pIni)
        return;
    const QString sec = QStringLiteral("Comm-Settings");
    m_comm = ParseCommSettings(pIni->ReadString(sec, QStringLiteral("BillAccepter")),
                               pIni->ReadString(sec, QStringLiteral("PowerCode")),
                               pIni->ReadString(sec, QStringLiteral("CommPort")));
}
