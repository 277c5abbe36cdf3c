// The cases of the internal command message that are more than a call: the CD+G subcode of a
// playing disc, the background file, job progress, the singer filter of the Queue, and the panel
// settings and start-up steps of stages 3 and 4.
#include <QLabel>
#include <QRegularExpression>
#include <QProgressBar>
#include <QStatusBar>

#include "disc/cdg/CdgPackBlock.h"
#include "lists/FrameMessageServices.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "screen/cdg/TctDecode.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/SongFileTags.h"

namespace {

QString PayloadText()
{
    if (const CListNoticeText* p = platform::CurrentPayloadAs<CListNoticeText>())
        return p->strText;
    if (const QString* p = platform::CurrentPayloadAs<QString>())
        return *p;
    return QString();
}

}  // namespace

int CMainFrame::OnCdgPackets()
{
    // The block is the message's own payload: it goes with the message whatever happens here.
    const CdgPackBlock* pBlock = CurrentCdgPackBlock();
    if (!pBlock)
        return 0;
    std::lock_guard lock(m_mediaQueue.Lock());
    CMediaSource* pHead = GetHead();
    if (!pHead || !pHead->m_pCdgDecoder)
        return 0;
    return pHead->m_pCdgDecoder->AppendPackets(pBlock->data(), pBlock->size());
}

void CMainFrame::OnBackgroundFile(int nCode)
{
    const QString strText = PayloadText();
    const QStringList fields = strText.split(u'|');
    const QString strPath = fields.value(0);
    if (strPath.isEmpty()) {
        PrintMessage("NOTIFY_PLAY_FILE(%d) : no file\n", nCode);
        return;
    }
    const int nMode = IsVideoFileName(strPath) ? 2 : IsWecFileName(strPath) ? 3 : 1;
    if (nMode != m_panel.GetBackgroundMode())
        SetBackgroundMode(nMode);
    m_nBackgroundNumber = static_cast<int>(LeadingNumber(fields.value(1)));
    PrintMessage("NOTIFY_PLAY_FILE(%d) : %s (%d), mode %d\n", nCode, qUtf8Printable(strPath), m_nBackgroundNumber,
                 nMode);
    ShowBackgroundFile(strPath, m_nBackgroundSeconds > 0 ? m_nBackgroundSeconds : 30, 0);
}

void CMainFrame::SetBackgroundMode(int nMode)
{
    m_panel.SetBackgroundMode(nMode);
    SetRenderEvent();
}

void CMainFrame::UpdateProgress(int nCode, LPARAM lParam)
{
    std::lock_guard frameLock(m_hFrameMutex);
    switch (nCode) {
    case 1: {
        const QString strText = PayloadText();
        if (!strText.isEmpty())
            statusBar()->showMessage(strText);
        break;
    }
    case 2:
        if (m_pProgressBar) {
            statusBar()->removeWidget(m_pProgressBar);
            delete m_pProgressBar;
            m_pProgressBar = nullptr;
        }
        m_strCancelPane.clear();
        if (m_pCancelLabel)
            m_pCancelLabel->hide();
        break;
    case 3:
        if (!m_pProgressBar) {
            m_pProgressBar = new QProgressBar(this);
            m_pProgressBar->setFixedWidth(150);
            statusBar()->addPermanentWidget(m_pProgressBar);
        }
        m_pProgressBar->setRange(0, 100);
        m_pProgressBar->setValue(0);
        m_pProgressBar->show();
        m_strCancelPane = QStringLiteral("Cancel : Double-click");
        m_bCancelEnabled = lParam != 0;
        if (m_pCancelLabel) {
            m_pCancelLabel->setText(m_strCancelPane);
            m_pCancelLabel->setEnabled(m_bCancelEnabled);
            m_pCancelLabel->show();
        }
        break;
    case 4:
        if (m_pProgressBar) {
            m_pProgressBar->setRange(0, static_cast<int>(std::max<LPARAM>(0, lParam)));
            m_pProgressBar->setValue(0);
        }
        break;
    case 5:
        if (m_pProgressBar) {
            m_pProgressBar->setValue(
                static_cast<int>(std::clamp<LPARAM>(lParam, m_pProgressBar->minimum(), m_pProgressBar->maximum())));
            m_pProgressBar->repaint();
        }
        break;
    default: break;
    }
}

void CMainFrame::OnRotationNotice(int nCode)
{
    UpdateRotationTree(nCode);
    if (nCode == 4 && m_pQueueList && m_pQueueList->GetItemCount() > 0) {
        // The singer picked in the rotation tree: "[n] name"; anything else shows the whole Queue.
        const QString strLabel = PayloadText();
        if (strLabel.isEmpty() || !strLabel.startsWith(u'['))
            m_pQueueList->ClearSearch();
        else
            m_pQueueList->SearchItems(SEARCH_CUSTOMER, strLabel.mid(strLabel.indexOf(u' ') + 1).trimmed());
    }
    SetRenderEvent();
}

int CMainFrame::ReadCheckedInt(const CIniFile& ini, const QString& strSection, const QString& strKey, int nDefault,
                               int nMin, int nMax)
{
    const QString strValue = ini.ReadString(strSection, strKey).trimmed();
    if (strValue.isEmpty())
        return nDefault;
    static const QRegularExpression kNumber(QStringLiteral("^[-+]?[0-9]"));
    const bool bOk = kNumber.match(strValue).hasMatch();
    const int n = bOk ? ini.GetInt(strSection, strKey, nDefault) : nDefault;
    if (!bOk || n < nMin || n > nMax) {
        PrintMessage("settings [%s] %s: \"%s\" not usable, %d is taken\n", qUtf8Printable(strSection),
                     qUtf8Printable(strKey), qUtf8Printable(strValue.left(80)), nDefault);
        return nDefault;
    }
    return n;
}

void CMainFrame::ReadPanelSettings()
{
    // The panel settings live in the settings file, where the close writes them.
    CIniFile* pIni = GetAppIniFile();
    if (!pIni)
        return;
    auto get = [pIni](const char* szSection, const char* szKey, int nDefault) {
        return ReadCheckedInt(*pIni, QString::fromLatin1(szSection), QString::fromLatin1(szKey), nDefault);
    };
    m_panel.SetRemoteButton(get("Tools", "bRemoteButton", 0));
    m_bShowFileBrowser = get("PanelControl", "bShowFileBrowser", 1) != 0 ? 1 : 0;
    ApplyFileBrowserRow();
    LoadSplitterState();
    m_panel.SetBackgroundMode(get("PanelControl", "bToggleBackG", 1));
    m_panel.SetForeground(get("PanelControl", "bToggleForeG", 1));
    m_panel.SetSinglePlay(get("PanelControl", "bTogglePlayMode", 0));
    m_panel.VolumeLevel(0) = std::clamp(get("PanelControl", "nVolumePos", 50), 0, 100);
    m_panel.SetVolumeMute(get("PanelControl", "nVolumeMute", -1));
    m_panel.VocalLevel() = std::clamp(get("PanelControl", "nVocalPos", 0), 0, 2);  // stereo, left, right
    m_panel.SetControlLight(get("PanelControl", "nControlLight", 0));
    m_panel.VolumeLevel(1) = std::clamp(get("PanelControl", "nInterludePos", 50), 0, 100);
    m_panel.SetInterludeMute(get("PanelControl", "nInterludeMute", -1));
    ReadPrefsSettings();
    LoadStandbyTitleFile();
}

void CMainFrame::ReadPrefsSettings()
{
    CIniFile* pIni = GetAppIniFile();
    if (!pIni)
        return;
    auto get = [pIni](const char* szSection, const char* szKey, int nDefault) {
        return ReadCheckedInt(*pIni, QString::fromLatin1(szSection), QString::fromLatin1(szKey), nDefault);
    };
    m_panel.SetZoomFilter(get("PanelControl", "bZoomFilter", 1));
    m_panel.SetRemoconButton(get("Settings", "RemoconButton", 1));
    m_panel.SetRemoconBasicButton(get("Settings", "RemoconBasicButton", 0));
    m_bReserveDisplay = get("Settings", "ReserveDisplay", 1);
    // A title emptied on the page stays empty; only a missing key keeps the one held.
    const QString kMissing(QChar(1));
    const QString strStandby = pIni->ReadString(QStringLiteral("Settings"), QStringLiteral("StandbyTitle"), kMissing);
    if (strStandby != kMissing)
        m_utilities.SetStandbyTitle(strStandby);
    const QString strSelect = pIni->ReadString(QStringLiteral("Settings"), QStringLiteral("SelectTitle"), kMissing);
    if (strSelect != kMissing)
        m_strSelectTitle = strSelect;
    ReadToolsSettings();
}
