// The frame between the mixer link and its clients: the phones, the touch lists, the remote-control
// program and the reservation server change mixer values through it and hear the new ones from it.
#include <QtEndian>

#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerSettings.h"
#include "settings/mixer/MixerView.h"
#include "shell/Log.h"

// Tells the callers which way to the mixer is open: 0 for none, 1 for the direct link, 2 for
// client mode. A view whose values have not been read yet also counts as 0. Any other result
// guarantees that m_pMixerView is set, and the methods below use the pointer on that ground.
int CMainFrame::MixerLinkKind() const
{
    if (!m_pMixerView || !m_pMixerView->m_bValuesKnown)
        return 0;
    return m_pMixerView->m_bClientMode ? 2 : 1;
}

void CMainFrame::SendMixerCommand(int nId, int nValue)
{
    switch (MixerLinkKind()) {
    case 1: m_pMixerView->SendParameter(nId, static_cast<unsigned>(nValue)); break;
    case 2: m_pMixerView->SendClientCommand(nId, static_cast<unsigned>(nValue)); break;
    default: PrintMessage("CMainFrame : mixer command %d (%d) without a linked mixer\n", nId, nValue); break;
    }
}

// Packs the mixer's state as one source byte, a four-byte mask and then the control values. With
// no link the array is empty. For kind 1 the length is fixed: 1 + 4 + 19 = 24 bytes.
QByteArray CMainFrame::MixerStateBytes() const
{
    const int nKind = MixerLinkKind();
    if (nKind == 0)
        return {};
    QByteArray b;
    const QString& strValue = m_pMixerView->m_strValue;
    // The direct link's text is "source,mask". Source 3 with mask 0x1F becomes the bytes 03 1F 00
    // 00 00. Without a comma the index is -1, left() then returns the whole text as the source,
    // and the mask stays 0.
    const qsizetype iComma = strValue.indexOf(u',');
    uint32_t nMask = 0;
    if (nKind == 1) {
        b.append(static_cast<char>(strValue.left(iComma).trimmed().toInt()));
        nMask = iComma < 0 ? 0 : mixersettings::HexMaskOf(strValue.mid(iComma + 1));
    } else {
        b.append('\0');
        nMask = mixersettings::HexMaskOf(strValue);
    }
    char mask[4];
    // The byte order is fixed here, so the reader gets the same bytes whatever machine the player
    // runs on.
    qToLittleEndian(nMask, mask);
    b.append(mask, 4);
    if (nKind == 1) {
        // Each value takes one signed byte: -10 is stored as F6.
        for (int n = 0; n < 19; ++n)
            b.append(static_cast<char>(MixerValueToDb(m_pMixerView->GetPort(), n)));
    } else {
        b.append(QByteArray::fromHex(m_pMixerView->BuildClientValueText().toLatin1()));
    }
    return b;
}

void CMainFrame::OnMixerUpdate(int nParameter)
{
    // This test also protects the use of m_pMixerView further down. The phones hear the change
    // only when the remote side exists; the touch lists and the server are told either way.
    if (MixerLinkKind() == 0)
        return;
    if (m_pRemote)
        m_pRemote->WebSender().SendWebMixerClick(nParameter);
    SendToTapboard(1007, m_pMixerView->BuildUpdateText(QStringLiteral("MixerUpdate")), 3);
    SendServerMixerState();
}

// ---- the phones -----------------------------------------------------------------------------------

int CMainFrame::SendWebMixerState(const char* pszText)
{
    return m_pRemote ? m_pRemote->WebSender().SendWebMixerState(pszText) : 0;
}

WebMixerState CFrameWebServices::GetWebMixerState() const
{
    WebMixerState s;
    const CMixerView* pView = m_frame.GetMixerView();
    const int nKind = m_frame.MixerLinkKind();
    // Without a view the state keeps the initial values of WebMixerState.
    if (!pView)
        return s;
    s.bEnable = nKind != 0;
    s.nType = pView->m_bClientMode;
    // The TCP link's value setting is the mask alone: its source is 0.
    s.strValueText = pView->m_strValue.contains(u',') ? pView->m_strValue : QStringLiteral("0,") + pView->m_strValue;
    // Until the mixer's values are known, each control shows its default, so the phones still get
    // a full set.
    for (int n = 0; n < kWebMixerControlCount; ++n)
        s.arrValues[static_cast<size_t>(n)] = nKind ? MixerValueToDb(pView->GetPort(), n)
                                                    : kWebMixerControls[static_cast<size_t>(n)].nDefault;
    return s;
}

int CFrameWebServices::GetMixerLinkType() const
{
    // The web side counts from -1: no link is -1, the direct link 0 and client mode 1.
    const int nKind = m_frame.MixerLinkKind();
    return nKind == 0 ? -1 : nKind - 1;
}

void CFrameWebServices::SendMixerParameter(int nKey, int nValue)
{
    // Both senders share one route, since SendMixerCommand picks the link itself; a caller's
    // outdated idea of the link type does no harm.
    m_frame.SendMixerCommand(nKey, nValue);
}

void CFrameWebServices::SendMixerClientCommand(int nKey, int nValue)
{
    m_frame.SendMixerCommand(nKey, nValue);
}

// ---- the touch lists and the remote-control program --------------------------------------------------

bool CFrameCompanionServices::IsMixerLinkOn()
{
    // On means that the mixer's values have been read, not merely that a mixer view exists.
    return m_frame.MixerLinkKind() != 0;
}

void CFrameCompanionServices::ChangeMixerParameter(int nParameter, int nDelta)
{
    m_frame.SendMixerCommand(nParameter, nDelta);
}
