// The hardware mixer as the phones and the touch lists see it: its state for the web link, its value
// changes passed on to every client, and the clients' mixer commands passed to the link.
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerView.h"
#include "shell/Log.h"

int CMainFrame::MixerLinkType() const
{
    // Until the mixer's values were read the link has nothing to show or change.
    if (!m_pMixerView || !m_pMixerView->m_bValuesKnown)
        return -1;
    return m_pMixerView->m_bClientMode ? 1 : 0;
}

void CMainFrame::SendMixerCommand(int nKey, int nValue)
{
    const int nLink = MixerLinkType();
    if (nLink < 0) {
        PrintMessage("Mixer command %d(%d) dropped: no mixer is linked\n", nKey, nValue);
        return;
    }
    if (nLink == 0)
        m_pMixerView->SendParameter(nKey, static_cast<unsigned>(std::max(0, nValue)));
    else
        m_pMixerView->SendClientCommand(nKey, static_cast<unsigned>(std::max(0, nValue)));
}

WebMixerState CMainFrame::GetWebMixerState() const
{
    WebMixerState s;
    for (int n = 0; n < kWebMixerControlCount; ++n)
        s.arrValues[static_cast<size_t>(n)] = kWebMixerControls[static_cast<size_t>(n)].nDefault;
    if (!m_pMixerView)
        return s;
    s.bEnable = m_pMixerView->m_bValuesKnown != 0;
    s.nType = m_pMixerView->m_bClientMode;
    // The TCP link's value setting is the mask alone: its source is 0.
    s.strValueText = m_pMixerView->m_strValue.contains(u',') ? m_pMixerView->m_strValue
                                                              : QStringLiteral("0,") + m_pMixerView->m_strValue;
    if (s.bEnable)
        for (int n = 0; n < kWebMixerControlCount; ++n)
            s.arrValues[static_cast<size_t>(n)] = MixerValueToDb(m_pMixerView->GetPort(), n);
    return s;
}

int CMainFrame::SendWebMixerState(const char* pszText)
{
    return m_pRemote ? m_pRemote->WebSender().SendWebMixerState(pszText) : 0;
}

void CMainFrame::OnMixerValueChanged(int nParameter)
{
    if (MixerLinkType() < 0)
        return;
    if (m_pRemote)
        m_pRemote->WebSender().SendWebMixerClick(nParameter);
    SendToTapboard(1007, m_pMixerView->BuildUpdateText(), 3);
    SendServerMixerState();
}
