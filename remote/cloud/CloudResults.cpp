#include "remote/cloud/CloudResults.h"

#include <cstring>

#include "lists/SongList.h"
#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"

using itemlist::SetText;
using itemlist::Text;

namespace cloudrec {

std::string GetRequestText(const _ITEMINFO& item)
{
    const char* p = reinterpret_cast<const char*>(item.byReserved5 + kRequestOffset);
    return std::string(p, strnlen(p, kRequestBytes));
}

void SetRequestText(_ITEMINFO& item, const std::string& strText)
{
    char* p = reinterpret_cast<char*>(item.byReserved5 + kRequestOffset);
    std::memset(p, 0, kRequestBytes);
    std::memcpy(p, strText.data(), std::min(strText.size(), kRequestBytes - 1));
}

QString GetAction(const _ITEMINFO& item)
{
    return Text(item.szReserved4);
}

void SetAction(_ITEMINFO& item, const QString& strAction)
{
    SetText(item.szReserved4, strAction);
}

int ListIdOf(const _ITEMINFO& item)
{
    const int bits = static_cast<int>((item.dwFlags & ITEM_LIST_ID) >> 8);
    return bits >= 32 ? bits - 64 : bits;
}

}  // namespace cloudrec

namespace {

QString Tag(const _ITEMINFO& r)
{
    return Text(r.szLanguage);
}

int NumberOfIndex(const QString& strIndex)
{
    const int open = strIndex.indexOf(u'(');
    return LeadingNumber(open >= 0 ? strIndex.mid(open + 1) : strIndex);
}

}  // namespace

bool CCloudResults::IsFoundCloud(const _ITEMINFO& r) const
{
    return (r.dwFlags & ITEM_CLOUD) && (r.dwFlags & ITEM_FILE_FOUND);
}

void CCloudResults::TryResolve(_ITEMINFO& r)
{
    if (!(r.dwFlags & ITEM_CLOUD) || (r.dwFlags & ITEM_FILE_FOUND))
        return;
    const QString name = m_pFrame->ResolveMediaFileName(cloudrec::ListIdOf(r), r);
    if (!name.isEmpty()) {
        SetText(r.szFileName, name);
        r.dwFlags |= ITEM_FILE_FOUND;
    }
}

void CCloudResults::SyncCopies(const _ITEMINFO& r)
{
    const int nOwn = cloudrec::ListIdOf(r);
    for (int nList : {LIST_ID_LIBRARY, LIST_ID_CLOUD}) {
        _ITEMINFO* p = m_pFrame->FindCloudRecord(nList, Tag(r), r.nCloudNumber);
        if (p && (p->dwFlags & ITEM_CLOUD) && (nList == nOwn || !(p->dwFlags & ITEM_FILE_FOUND))) {
            if (Text(p->szFileName) != Text(r.szFileName))
                SetText(p->szFileName, Text(r.szFileName));
            p->dwFlags |= ITEM_FILE_FOUND;
        }
        m_pFrame->RedrawCloudRecord(nList, Tag(r), r.nCloudNumber);
    }
}

void CCloudResults::Act(const QString& strAction, _ITEMINFO& r, bool bReserve)
{
    if (strAction == QLatin1String("enter")) {
        m_pFrame->PlayCloudRecord(cloudrec::ListIdOf(r), r);
    } else if (strAction == QLatin1String("queue")) {
        const std::string req = cloudrec::GetRequestText(r);
        if (bReserve && req.rfind("control:", 0) == 0) {
            // "control:number,key,tempo,singer" from the touch-screen list.
            const QStringList f = QString::fromStdString(req.substr(8)).split(u',');
            const QString singer = f.size() > 3 ? f.mid(3).join(u',') : QString();
            cloudrec::SetRequestText(r, std::string());
            m_pFrame->ReserveSong(f.value(0).toInt(), f.value(1).toInt(), f.value(2).toInt(), singer);
        } else {
            m_pFrame->QueueCloudRecord(r);
        }
    }
}

void CCloudResults::OnEvent(const QString& strEvent, const QByteArray& errorJson, int nValue)
{
    if (!m_pFrame->IsOnline())
        return;
    if (strEvent == QLatin1String("error")) {
        Json::Value e;
        if (!webmsg::ParseJson(errorJson, e) || !e.isObject()) {
            PrintMessage("OnCloudResult: error reply not readable\n");
            return;
        }
        const int nSeconds = webmsg::Has(e, "time") ? webmsg::GetInt(e, "time") : 5;
        m_pFrame->ShowTimedMessage(QStringLiteral("Server responded with error: %1\n\n%2 : %3")
                                       .arg(webmsg::GetInt(e, "code"))
                                       .arg(QString::fromStdString(webmsg::GetString(e, "string")),
                                            QString::fromStdString(webmsg::GetString(e, "details"))),
                                   nSeconds);
        return;
    }
    m_pFrame->PrepareProgress(m_pFrame->IsScreenCoveringDesktop());
    if (strEvent != QLatin1String("result") && strEvent != QLatin1String("cancel")) {
        QueueStep();
        return;
    }
    m_bCloudDownloadBusy = false;
    if (!m_arrCloudPending.empty()) {
        _ITEMINFO h = m_arrCloudPending.front();
        m_arrCloudPending.pop_front();
        const QString action = cloudrec::GetAction(h);
        if (strEvent == QLatin1String("result") && nValue != 0) {
            if ((h.dwFlags & ITEM_CLOUD) && !(h.dwFlags & ITEM_FILE_FOUND)) {
                if (nValue == 4 || nValue == 5) {
                    SetText(h.szFileName, QString::fromLatin1(nValue == 5 ? "%1_%2.zip.enc" : "%1_%2.mp4.enc")
                                              .arg(Tag(h))
                                              .arg(h.nCloudNumber));
                    h.dwFlags |= ITEM_FILE_FOUND;
                } else {
                    TryResolve(h);  // the worker's download is on disk now
                }
            }
            if (IsFoundCloud(h)) {
                SyncCopies(h);
                Act(action, h, false);
            }
        } else if (strEvent == QLatin1String("result")) {
            if (action == QLatin1String("cache") && h.llUniqueId != 0) {
                m_pFrame->SendQueueDelete(h);
                m_pFrame->RemoveReservation(NumberOfIndex(Text(h.szIndex)));
            }
        }
    }
    QueueStep();
}

void CCloudResults::OnItemEvent(const QString& strEvent, const _ITEMINFO& item)
{
    if (!m_pFrame->IsOnline())
        return;
    m_pFrame->PrepareProgress(m_pFrame->IsScreenCoveringDesktop());
    _ITEMINFO r = item;
    r.pObject = nullptr;
    r.pBlock = nullptr;
    if (r.dwFlags & ITEM_CLOUD) {
        TryResolve(r);
        if (IsFoundCloud(r)) {
            SyncCopies(r);
            Act(strEvent, r, true);
            QueueStep();
            return;
        }
    }
    cloudrec::SetAction(r, strEvent.left(31));
    m_arrCloudPending.push_back(r);
    QueueStep();
}

void CCloudResults::DropList(int nListId)
{
    std::erase_if(m_arrCloudPending, [nListId](const _ITEMINFO& r) { return cloudrec::ListIdOf(r) == nListId; });
}

void CCloudResults::QueueStep()
{
    // A head that needs no download is acted on (or dropped) now: nothing would ever move it on.
    while (!m_bCloudDownloadBusy && !m_arrCloudPending.empty()) {
        _ITEMINFO& h = m_arrCloudPending.front();
        TryResolve(h);
        if ((h.dwFlags & ITEM_CLOUD) && !(h.dwFlags & ITEM_FILE_FOUND))
            break;
        _ITEMINFO done = h;
        m_arrCloudPending.pop_front();
        if (IsFoundCloud(done)) {
            SyncCopies(done);
            Act(cloudrec::GetAction(done), done, false);
        }
    }
    if (!m_arrCloudPending.empty()) {
        QString text;
        const int n = static_cast<int>(m_arrCloudPending.size());
        for (int i = 0; i < std::min(3, n); ++i) {
            const _ITEMINFO& r = m_arrCloudPending[static_cast<size_t>(i)];
            text += QStringLiteral("%1/%2, %3 %4 '%5' buffering, Please wait\r\n")
                        .arg(i)
                        .arg(n)
                        .arg(cloudrec::GetAction(r), Tag(r))
                        .arg(r.nCloudNumber);
        }
        text += QStringLiteral(",........... Please wait");
        m_pFrame->SetProgressText(text);

        _ITEMINFO& h = m_arrCloudPending.front();
        if (!m_bCloudDownloadBusy) {
            Json::Value args(Json::objectValue);
            const std::string req = cloudrec::GetRequestText(h);
            if (req.rfind("clientId:", 0) == 0) {
                args["clientId"] = req.substr(9);
                cloudrec::SetRequestText(h, std::string());
            }
            const int nNumber = h.nCloudNumber != 0 ? h.nCloudNumber : LeadingNumber(Text(h.szIndex));
            const QString tag = Tag(h);
            if (tag == QLatin1String("kca")) {
                args["ID"] = nNumber;
                args["protocol"] = 1;
                args["use"] = 1;
                args["fileType"] = 2;
            } else {
                args["track"] = nNumber;
            }
            std::string json = webmsg::WriteJson(args);
            if (!json.empty() && json.back() == '\n')
                json.pop_back();
            m_pFrame->PostCloudRequest(QStringLiteral("song"), tag, json);
            m_pFrame->SetProgressPos(0);
            m_bCloudDownloadBusy = true;
        }
        m_pFrame->ShowProgress(true);
    } else {
        m_pFrame->ShowProgress(false);
    }
}
