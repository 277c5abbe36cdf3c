// The frame as the cloud side sees it: the worker's results come back as WM_CLOUD_RESULT and as cloud
// commands of the web handler; the results act on the songbook, the Queue and the playback. The
// catalogue logins are the cloud views' settings ([CCloudView\<tag>]).
#include <QStatusBar>

#include "library/hosts/ServerView.h"
#include "lists/FrameMessageServices.h"
#include "lists/ItemLine.h"
#include "lists/ListFrameServices.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "mainframe/views/CloudView.h"
#include "platform/Messages.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/RegisteredMessages.h"
#include "shell/TunedeckApp.h"

namespace {
QString CloudSetting(const QString& strCompany, const char* pszKey)
{
    CTunedeckApp* p = TheApp();
    return p && p->m_pIniFile
               ? p->m_pIniFile->ReadString(QStringLiteral("CCloudView\\") + strCompany, QString::fromLatin1(pszKey))
               : QString();
}
}  // namespace

// ---- ICloudFrame (the worker) ----------------------------------------------------------------------

bool CFrameCloudServices::CanLogin(const QString& strCompany) const
{
    if (CCloudView* pView = m_frame.GetCloudView(strCompany))
        return pView->Catalog().CanAutoLogin();
    const CloudCredentials c = GetCredentials(strCompany);
    return CloudSetting(strCompany, "bServerAppend") != QLatin1String("0") && !c.strName.isEmpty() &&
           !c.strPassword.isEmpty();
}

CloudCredentials CFrameCloudServices::GetCredentials(const QString& strCompany) const
{
    CloudCredentials c;
    if (CCloudView* pView = m_frame.GetCloudView(strCompany)) {
        c.strName = pView->Catalog().m_strMail;
        c.strPassword = pView->Catalog().m_strPassword;
        return c;
    }
    c.strName = CloudSetting(strCompany, "strMail");
    if (CTunedeckApp* p = TheApp(); p && p->m_pIniFile)
        c.strPassword = cloud::ReadCloudPassword(*p->m_pIniFile, QStringLiteral("CCloudView\\") + strCompany);
    return c;
}

bool CFrameCloudServices::IsOnline() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_bUpdateServerReachable != 0;
}

void CFrameCloudServices::OnCatalogSkipped(const QString& strCompany)
{
    PrintMessage("Cloud : %s has no login; its catalogue is left out\n", qUtf8Printable(strCompany));
}

void CFrameCloudServices::PostCloudResult(const QString& strEvent, int nValue, const QByteArray& errorJson)
{
    m_frame.PostMessage(WM_CLOUD_RESULT, 0, 0,
                        platform::MakePayload<CCloudEventPayload>(CCloudEventPayload{strEvent, nValue, errorJson}));
}

void CFrameCloudServices::SendWebCommandJson(const std::string& strOperation, const std::string& strJson)
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->WebSender().SendWebCommandJson(strOperation, strJson);
}

void CFrameCloudServices::PostCloudCommand(const std::string& strJson)
{
    m_frame.PostMessage(regmsg::UPM_WEBSOCKET_FRAME, 0, 0,
                        platform::MakePayload<CInternalWebFrame>(
                            CInternalWebFrame{QByteArray::fromStdString(strJson)}));
}

void CFrameCloudServices::SetCloudReconnectTimer(int nMinutes)
{
    CFrameRemote* p = m_frame.GetRemote();
    const bool bLoggedIn = p && p->CloudWorker() && p->CloudWorker()->IsLoggedIn();
    PrintMessage("CALL_RECONNECT_TIMER = %d, %d\n", nMinutes, bLoggedIn ? 1 : 0);
    // Asked on the worker's thread too; the timer is this thread's.
    if (p)
        QMetaObject::invokeMethod(
            p, [p, nMinutes] { p->StartCloudRetry(std::max(1, nMinutes) * 60 * 1000); }, Qt::QueuedConnection);
}

CloudKeepAlive CloudKeepAliveStep(bool bOnline, bool bToken, bool bCanLogin, bool bBusy)
{
    if (!bOnline || !bToken || !bCanLogin)
        return CloudKeepAlive::Nothing;
    // The session is not renewed under a song or an open login dialog; it is tried again soon.
    return bBusy ? CloudKeepAlive::Later : CloudKeepAlive::Logget;
}

// ---- ICloudResultsFrame (the results, on the user-interface thread) -----------------------------------

void CFrameCloudServices::ShowTimedMessage(const QString& strText, int)
{
    m_frame.statusBar()->showMessage(strText, 10000);
    PrintMessage("Cloud : %s\n", qUtf8Printable(strText));
}

_ITEMINFO* CFrameCloudServices::FindCloudRecord(int nListId, const QString& strTag, int nCloudNumber)
{
    CSongList* pList = CloudList(nListId, strTag);
    if (!pList)
        return nullptr;
    for (int i = 0; i < pList->GetItemCount(); ++i) {
        _ITEMINFO* p = pList->MutableItemAt(i);
        if (p && (p->dwFlags & ITEM_CLOUD) && p->nCloudNumber == nCloudNumber &&
            itemlist::Text(p->szLanguage) == strTag)
            return p;
    }
    return nullptr;
}

QString CFrameCloudServices::ResolveMediaFileName(int nListId, const _ITEMINFO& item)
{
    CSongList* pList = CloudList(nListId, itemlist::Text(item.szLanguage));
    return pList ? pList->ResolveMediaFileName(item) : QString();
}

CSongList* CFrameCloudServices::CloudList(int nListId, const QString& strTag) const
{
    // "My Server" (-2) holds the cloud songs that joined the songbook; -3 is the tag's catalogue view.
    if (nListId == LIST_ID_LIBRARY)
        return m_frame.GetServerList();
    if (CCloudView* pView = nListId == LIST_ID_CLOUD ? m_frame.GetCloudView(strTag) : nullptr)
        return pView->List() ? &pView->List()->List() : nullptr;
    return nullptr;
}

void CFrameCloudServices::RedrawCloudRecord(int, const QString&, int)
{
    m_frame.PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_SWITCH_VIEW, 0), 0);
}

void CFrameCloudServices::PlayCloudRecord(int, const _ITEMINFO& item)
{
    const QString strPath = itemlist::LocalPath(
        itemlist::JoinFolderFile(itemlist::Text(item.szFolder), itemlist::Text(item.szFileName).section(u';', 0, 0)));
    m_frame.SetPendingPlayItem(item);
    if (SUCCEEDED(m_frame.OpenSoundFile(0, strPath, 0)))
        m_frame.PlaySoundFile(0);
}

void CFrameCloudServices::QueueCloudRecord(const _ITEMINFO& item)
{
    if (!m_frame.GetQueueList())
        return;
    _ITEMINFO copy = item;
    copy.pObject = nullptr;
    copy.pBlock = nullptr;
    itemlist::SetText(copy.szCustomer, m_frame.ListServices().GetPlaylistEntryText());
    m_frame.GetQueueList()->InsertItemAt(m_frame.GetQueueList()->GetItemCount(), copy);
    m_frame.RebuildQueueNumbers();
}

void CFrameCloudServices::ReserveSong(int nNumber, int nKey, int nTempo, const QString& strSinger)
{
    m_frame.ReserveSong(nNumber, nKey, nTempo, strSinger, 0, 0);
}

void CFrameCloudServices::SendQueueDelete(const _ITEMINFO& item)
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->SendQueueDelete(item);
}

void CFrameCloudServices::RemoveReservation(int nNumber)
{
    m_frame.RemoveReservation(nNumber);
}

void CFrameCloudServices::PostCloudRequest(const QString& strRequest, const QString& strTag, const std::string& strJson)
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->PostCloudRequest(strRequest, strTag, strJson);
}

// ---- ICloudLoginHost (the login dialogs, on the user-interface thread) -----------------------------------

bool CFrameCloudServices::TestCloudLogin(const QString& strCompany, const CloudCredentials& cred, QString& strError)
{
    CFrameRemote* p = m_frame.GetRemote();
    return p && p->CloudWorker() && p->CloudWorker()->TestCloudLogin(strCompany, cred, strError);
}

void CFrameCloudServices::CloudLogout()
{
    if (CFrameRemote* p = m_frame.GetRemote(); p && p->CloudWorker())
        p->CloudWorker()->CloudLogout();
}

bool CFrameCloudServices::IsCloudLoggedIn() const
{
    CFrameRemote* p = m_frame.GetRemote();
    return p && p->CloudWorker() && p->CloudWorker()->IsLoggedIn();
}

void CFrameCloudServices::ForgetCloudCatalogLoaded(const QString& strCompany)
{
    CTunedeckApp* pApp = TheApp();
    const int nBit = strCompany == QLatin1String(kszCloudKca) ? 1 : strCompany == QLatin1String(kszCloudPtk) ? 2 : 0;
    if (CFrameRemote* p = m_frame.GetRemote(); p && pApp && (pApp->m_nCloudCatalogEnable & nBit))
        p->m_nCloudLoaded &= ~nBit;
}

void CFrameCloudServices::RequestMissingCloudCatalogs()
{
    if (CFrameRemote* p = m_frame.GetRemote())
        p->RequestMissingCloudCatalogs();
}

// ---- the frame's side ------------------------------------------------------------------------------------

void CFrameRemote::CreateCloud()
{
    CTunedeckApp* pApp = TheApp();
    CloudConfig cfg;
    cfg.strLyrivaFolder = GetSystemDriveAppPath(QStringLiteral("Lyriva"));
    cfg.strNodePath = WebBackendNodePath();
    cfg.strCloudFolder = GetSystemDriveAppPath(QStringLiteral("Lyriva/cloud"));
    if (pApp && pApp->m_pIniFile) {
        // The installation's keys of the catalogue services; the defaults are the services' own.
        cfg.strDeviceId = pApp->m_pIniFile->ReadString(QStringLiteral("Cloud"), QStringLiteral("strDeviceId"));
        cfg.strDeveloperKey = pApp->m_pIniFile->ReadString(QStringLiteral("Cloud"), QStringLiteral("strDeveloperKey"),
                                                           QString::fromLatin1(kszDefaultDeveloperKey));
        cfg.strDecodeUuid = pApp->m_pIniFile->ReadString(QStringLiteral("Cloud"), QStringLiteral("strDecodeUuid"),
                                                         QString::fromLatin1(kszDefaultDecodeUuid));
        cfg.strServerUrl = cloud::CloudServerAddress(
            pApp->m_pIniFile->ReadString(QStringLiteral("Cloud"), QStringLiteral("strServerUrl")));
    }
    // The runs, their replies and the partial downloads are the worker's thread's work; the results
    // come back to this thread as posted messages.
    m_pCloudWorker = std::make_unique<CCloudWorker>(&m_cloud, cfg);
    m_cloudThread.setObjectName(QStringLiteral("cloud worker"));
    m_pCloudWorker->moveToThread(&m_cloudThread);
    m_cloudThread.start();
    // The catalogue views' own requests (their Setting and catalogue loads) go to the same worker.
    for (CCloudView* pView : {m_frame.GetCloudViewKca(), m_frame.GetCloudViewPtk()})
        if (pView) {
            pView->m_fnCloudRequest = [this](const QString& strRequest, const QString& strCompany) {
                PostCloudRequest(strRequest, strCompany, std::string());
            };
            pView->m_pLoginHost = &m_cloud;
        }
    m_cloudRetryTimer.setSingleShot(true);
    connect(&m_cloudRetryTimer, &QTimer::timeout, this, [this] { OnCloudKeepAlive(); });
}

void CFrameRemote::OnCloudKeepAlive()
{
    const QString strPtk = QStringLiteral("ptk");
    const bool bToken = m_pCloudWorker && m_pCloudWorker->HasSession();
    const bool bBusy = m_frame.GetPlayState() != 0 || m_cloud.m_bCloudDialogOpen;
    switch (CloudKeepAliveStep(m_cloud.IsCloudOnline(), bToken, m_cloud.CanLogin(strPtk), bBusy)) {
    case CloudKeepAlive::Later: m_cloud.SetCloudReconnectTimer(5); break;
    case CloudKeepAlive::Logget: PostCloudRequest(QStringLiteral("logget"), strPtk, std::string()); break;
    case CloudKeepAlive::Nothing: break;
    }
}

void CFrameRemote::StopCloud()
{
    if (!m_pCloudWorker)
        return;
    if (m_cloudThread.isRunning()) {
        CCloudWorker* pWorker = m_pCloudWorker.get();
        QThread* pOwner = thread();
        QMetaObject::invokeMethod(
            pWorker, [pWorker, pOwner] { pWorker->Shutdown(pOwner); }, Qt::BlockingQueuedConnection);
        m_cloudThread.quit();
        m_cloudThread.wait();
    }
    m_pCloudWorker.reset();
}

void CFrameRemote::PostCloudRequest(const QString& strRequest, const QString& strTag, const std::string& strJson)
{
    if (m_pCloudWorker && !m_bStopped)
        m_pCloudWorker->PostCloudRequest(strRequest, strTag, strJson.empty() ? nullptr : &strJson);
}

void CFrameRemote::RequestMissingCloudCatalogs()
{
    CTunedeckApp* pApp = TheApp();
    const int nEnabled = pApp ? pApp->m_nCloudCatalogEnable : 0;
    const char* aszTags[2] = {"kca", "ptk"};
    for (int i = 0; i < 2; ++i) {
        if (!(nEnabled & (1 << i)) || (m_nCloudLoaded & (1 << i)))
            continue;
        const QString strTag = QString::fromLatin1(aszTags[i]);
        // One catalogue at a time: the next is asked for when this one's result is in.
        if (m_cloud.CanLogin(strTag)) {
            PostCloudRequest(QStringLiteral("catalog"), strTag, std::string());
            return;
        }
        m_nCloudLoaded |= 1 << i;
        m_cloud.OnCatalogSkipped(strTag);
    }
    if (m_bCloudChanged && nEnabled && (m_nCloudLoaded & nEnabled) == nEnabled) {
        m_bCloudChanged = false;
        if (m_frame.GetServerView())
            m_frame.GetServerView()->LoadMasterList();
    }
}

LRESULT CFrameRemote::OnCloudResult()
{
    if (const CCloudEventPayload* p = platform::CurrentPayloadAs<CCloudEventPayload>())
        m_cloudResults.OnEvent(p->strEvent, p->errorJson, p->nValue);
    else if (const CListCloudRequest* pItem = platform::CurrentPayloadAs<CListCloudRequest>())
        m_cloudResults.OnItemEvent(pItem->strWhat, pItem->item);
    return 0;
}

LRESULT CMainFrame::OnCloudResult(WPARAM, LPARAM)
{
    return m_pRemote ? m_pRemote->OnCloudResult() : 0;
}
