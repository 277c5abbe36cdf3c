#include "remote/cloud/CloudWorker.h"

#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"

namespace {

bool IsKnownCompany(const QString& c)
{
    return c == QLatin1String(kszCloudKca) || c == QLatin1String(kszCloudPtk);
}

std::string Text(const Json::Value& v)
{
    std::string s = webmsg::WriteJson(v);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

bool ReplySuccess(const Json::Value& reply)
{
    const Json::Value& v = reply.isObject() ? reply["Success"] : Json::Value();
    if (v.isBool())
        return v.asBool();
    return v.isNumeric() && v.asDouble() != 0;
}

}  // namespace

CCloudWorker::CCloudWorker(ICloudFrame* pFrame, CloudConfig cfg, QObject* pParent)
    : QObject(pParent), m_pFrame(pFrame), m_cfg(std::move(cfg))
{
    // A child of the worker, so it moves to the worker's thread with it.
    m_timeLimit.setParent(this);
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, &CCloudWorker::OnTimeLimit);
}

CCloudWorker::~CCloudWorker()
{
    if (m_pChild) {
        m_pChild->disconnect(this);
        m_pChild->kill();
        m_pChild->waitForFinished(5000);
        delete m_pChild;
    }
}

void CCloudWorker::Shutdown(QThread* pOwner)
{
    m_timeLimit.stop();
    if (m_pChild) {
        m_pChild->disconnect(this);
        m_pChild->kill();
        m_pChild->waitForFinished(5000);
        delete m_pChild;
        m_pChild = nullptr;
        m_bBusy = false;
    }
    moveToThread(pOwner);
}

void CCloudWorker::RunOnWorkerThread(const std::function<void()>& fn)
{
    QThread* pWorker = thread();
    if (QThread::currentThread() == pWorker || !pWorker || !pWorker->isRunning()) {
        fn();
        return;
    }
    // The caller (the login dialog on the user-interface thread) keeps serving its events meanwhile.
    QEventLoop loop;
    QMetaObject::invokeMethod(
        this,
        [&] {
            fn();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    loop.exec();
}

CloudCredentials CCloudWorker::CredentialsFor(const QString& strCompany) const
{
    const auto it = m_credentials.find(strCompany);
    return it != m_credentials.end() ? it->second : CloudCredentials{};
}

int CCloudWorker::PostCloudRequest(const QString& strRequest, const QString& strCompany, const std::string* pJson)
{
    if (!m_pFrame->IsOnline() || !IsKnownCompany(strCompany))
        return 0;
    if (!m_pFrame->CanLogin(strCompany)) {
        m_pFrame->OnCatalogSkipped(strCompany);
        return 0;
    }
    int nNumber = 0;
    std::string strClientId;
    const bool bKca = strCompany == QLatin1String(kszCloudKca);
    const bool bReadArgs = bKca ? strRequest != QLatin1String("catalog")
                                : (strRequest == QLatin1String("song") || strRequest == QLatin1String("link") ||
                                   strRequest == QLatin1String("logset"));
    Json::Value args;
    if (bReadArgs && pJson && webmsg::ParseJson(QByteArray::fromStdString(*pJson), args) && args.isObject()) {
        strClientId = webmsg::GetString(args, "clientId");
        nNumber = webmsg::GetInt(args, bKca ? "ID" : "track");
    }
    // The client id comes from a browser: it must not split the line.
    QString clientId = QString::fromStdString(strClientId).left(64);
    clientId.remove(u'|');
    QString request = strRequest;
    request.remove(u'|');
    const CloudCredentials cred = m_pFrame->GetCredentials(strCompany);
    {
        std::lock_guard<std::mutex> lock(m_csRequests);
        m_credentials[strCompany] = cred;
        m_arrCloudRequests << QStringLiteral("%1|%2|%3|%4").arg(strCompany, request).arg(nNumber).arg(clientId);
    }
    Wake();
    return 0;
}

void CCloudWorker::Wake()
{
    QMetaObject::invokeMethod(this, &CCloudWorker::ProcessNext, Qt::QueuedConnection);
}

int CCloudWorker::GetQueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_csRequests);
    return static_cast<int>(m_arrCloudRequests.size());
}

QStringList CCloudWorker::GetQueuedLines() const
{
    std::lock_guard<std::mutex> lock(m_csRequests);
    return m_arrCloudRequests;
}

bool CCloudWorker::HasSession() const
{
    std::lock_guard<std::mutex> lock(m_csRequests);
    return !m_strCloudSessionToken.isEmpty();
}

int CCloudWorker::GetRequestId() const
{
    std::lock_guard<std::mutex> lock(m_csRequests);
    return m_nCloudRequestId;
}

void CCloudWorker::ProcessNext()
{
    if (m_pChild)
        return;
    CloudCommand cmd;
    {
        std::lock_guard<std::mutex> lock(m_csRequests);
        while (true) {
            if (m_arrCloudRequests.isEmpty())
                return;
            const QStringList f = m_arrCloudRequests.first().split(u'|');
            m_strCompany = f.value(0);
            m_strType = f.value(1);
            m_nNumber = f.value(2).toInt();
            m_strClientId = f.value(3);
            if (m_strType.isEmpty()) {
                m_arrCloudRequests.removeFirst();
                continue;
            }
            break;
        }
        const CloudCredentials cred = CredentialsFor(m_strCompany);
        if (m_strCompany == QLatin1String(kszCloudKca)) {
            cmd = cloud::BuildRequest(m_cfg, m_strCompany, m_strType, m_nNumber, cred);
            m_arrCloudRequests.removeFirst();
        } else {
            const bool bToken = !m_strCloudSessionToken.isEmpty();
            const bool bLogin = m_strType == QLatin1String("login");
            const bool bLogout = m_strType == QLatin1String("logout");
            if (bLogin || bLogout)
                m_arrCloudRequests.removeFirst();
            if ((bLogin && bToken) || (bLogout && !bToken)) {
                // Nothing to do for this line.
            } else if (bLogin || !bToken) {
                // Without a session the request stays queued behind its login.
                m_strType = QStringLiteral("login");
                cmd = cloud::BuildPtkLogin(m_cfg, cred);
            } else {
                cmd = cloud::BuildRequest(m_cfg, m_strCompany, m_strType, m_nNumber, cred, m_strCloudSessionToken,
                                          m_nCloudRequestId);
                if (!bLogout)
                    m_arrCloudRequests.removeFirst();
            }
        }
    }
    if (cmd.arrArgs.isEmpty()) {
        Wake();
        return;
    }
    StartChild(cmd);
}

void CCloudWorker::StartChild(const CloudCommand& cmd)
{
    const QString node = m_cfg.strNodePath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("node"))
                                                     : m_cfg.strNodePath;
    m_output.clear();
    m_pChild = new QProcess(this);
    m_bBusy = true;
    m_pChild->setProcessChannelMode(QProcess::MergedChannels);
    m_pChild->setWorkingDirectory(m_cfg.strLyrivaFolder);
    connect(m_pChild, &QProcess::readyRead, this, [this] { m_output += m_pChild->readAll(); });
    connect(m_pChild, &QProcess::finished, this, &CCloudWorker::OnChildDone);
    connect(m_pChild, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            PrintMessage("Redirect console error: %x\r\n", static_cast<unsigned>(e));
            OnChildDone();
        }
    });
    const bool bTimed = m_strType == QLatin1String("song") || m_strType == QLatin1String("link");
    m_timeLimit.start(bTimed ? m_msSongLimit : m_msOtherLimit);
    PrintMessage("Cloud request %s %s %d\n", qUtf8Printable(m_strCompany), qUtf8Printable(m_strType), m_nNumber);
    m_pChild->start(node.isEmpty() ? QStringLiteral("node") : node, cmd.arrArgs);
    if (m_pChild && m_pChild->state() != QProcess::NotRunning) {
        m_pChild->write(cmd.secrets);
        m_pChild->closeWriteChannel();
    }
}

void CCloudWorker::OnChildDone()
{
    if (!m_pChild)
        return;
    m_timeLimit.stop();
    m_output += m_pChild->readAll();
    QProcess* p = m_pChild;
    m_pChild = nullptr;
    m_bBusy = false;
    p->disconnect(this);
    p->deleteLater();
    QString text = QString::fromUtf8(m_output);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    HandleReply(text);
    emit RequestDone();
    if (GetQueuedCount() > 0)
        Wake();
}

void CCloudWorker::OnTimeLimit()
{
    StopChild(true);
}

void CCloudWorker::Cancel()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { StopChild(false); }, Qt::QueuedConnection);
        return;
    }
    StopChild(false);
}

void CCloudWorker::StopChild(bool bTimeout)
{
    if (!m_pChild)
        return;
    m_timeLimit.stop();
    QProcess* p = m_pChild;
    m_pChild = nullptr;
    m_bBusy = false;
    p->disconnect(this);
    p->write("q");
    p->closeWriteChannel();
    if (!p->waitForFinished(bTimeout ? 200 : 200)) {
        p->kill();
        p->waitForFinished(5000);
    }
    delete p;
    if (m_strType == QLatin1String("song")) {
        QStringList files;
        if (m_strCompany == QLatin1String(kszCloudKca))
            files << QStringLiteral("%1/database/%2_%3.zip.enc").arg(m_cfg.strCloudFolder, m_strCompany).arg(m_nNumber);
        files << QStringLiteral("%1/database/%2_%3.mp4.enc").arg(m_cfg.strCloudFolder, m_strCompany).arg(m_nNumber);
        for (const QString& f : files)
            if (QFile::exists(f))
                QFile::remove(f);
        PrintMessage("strCompany %s, strType %s, strNumber %d, strOutput %s\n", qUtf8Printable(m_strCompany),
                     qUtf8Printable(m_strType), m_nNumber,
                     qUtf8Printable(cloud::MaskSecrets(QString::fromUtf8(m_output))));
        m_pFrame->PostCloudResult(QStringLiteral("cancel"), 0);
    } else if (m_strType == QLatin1String("link")) {
        Json::Value data(Json::objectValue);
        data["clientId"] = m_strClientId.toStdString();
        data["result"] = false;
        data["url"] = "";
        data["preview"] = "";
        data["error"] = bTimeout ? "Cloud Request Timeout" : "Cloud Request Cancel";
        m_pFrame->SendWebCommandJson("send", Text(data));
    }
    emit RequestDone();
    if (GetQueuedCount() > 0)
        Wake();
}

void CCloudWorker::TakeSession(const Json::Value& reply)
{
    std::lock_guard<std::mutex> lock(m_csRequests);
    if (webmsg::Has(reply, "sessionToken"))
        m_strCloudSessionToken = QString::fromStdString(webmsg::GetString(reply, "sessionToken"));
    if (webmsg::Has(reply, "requestId"))
        m_nCloudRequestId = webmsg::GetInt(reply, "requestId");
}

void CCloudWorker::PostCatalogCommand(const QString& strType, const Json::Value& result, const std::string& strFile)
{
    Json::Value root(Json::objectValue);
    root["clientId"] = kszWebClientId;
    root["key"] = "command";
    root["operation"] = "cloud";
    Json::Value data(Json::objectValue);
    data["type"] = strType.toStdString();
    data["company"] = m_strCompany.toStdString();
    data["result"] = result;
    data["file"] = strFile;
    root["data"] = data;
    m_pFrame->PostCloudCommand(webmsg::WriteJson(root));
}

void CCloudWorker::SendToClient(Json::Value data, bool bResult)
{
    data["clientId"] = m_strClientId.toStdString();
    data["result"] = bResult;
    if (!bResult)
        data["error"] = "This song is not supported.";
    m_pFrame->SendWebCommandJson("send", Text(data));
}

void CCloudWorker::HandleReply(const QString& strOutput)
{
    const QString text = cloud::CutAtCompany(strOutput);
    const QString marker = cloud::FirstMarker(text, m_strCompany);
    if (marker.isEmpty()) {
        if (text.contains(QLatin1String(" err")) || !IsKnownCompany(m_strCompany)) {
            PrintMessage("strType %s, strNumber %d, strOutput %s\n", qUtf8Printable(m_strType), m_nNumber,
                         qUtf8Printable(cloud::MaskSecrets(text)));
            m_pFrame->PostCloudResult(QStringLiteral("cancel"), 0);
        }
        return;
    }
    const cloud::CloudReply r = cloud::ReadReply(text, marker);
    const bool bPtk = m_strCompany == QLatin1String(kszCloudPtk);
    const bool bOk = !r.bError && r.bParsed && ReplySuccess(r.json);
    if (r.bError && bPtk) {
        if (!r.errorJson.isEmpty()) {
            m_pFrame->PostCloudResult(QStringLiteral("error"), 0, r.errorJson);
        } else if (r.bSessionExpired && marker != QLatin1String("Login") && marker != QLatin1String("Logget") &&
                   marker != QLatin1String("Logout")) {
            std::lock_guard<std::mutex> lock(m_csRequests);
            m_strCloudSessionToken.clear();
            m_nCloudRequestId = 0;
        }
    }
    if (!r.bError && r.bParsed)
        TakeSession(r.json);

    if (marker == QLatin1String("Login") || marker == QLatin1String("Logget")) {
        if (!r.bError) {
            m_bCloudLoggedIn = true;
            PrintMessage("Cloud login: request id %d, session %s\n", GetRequestId(), HasSession() ? "held" : "none");
            m_pFrame->SetCloudReconnectTimer(60);
        } else if (marker == QLatin1String("Login")) {
            {
                std::lock_guard<std::mutex> lock(m_csRequests);
                for (int i = static_cast<int>(m_arrCloudRequests.size()) - 1; i >= 0; --i)
                    if (m_arrCloudRequests[i].section(u'|', 0, 0) == m_strCompany)
                        m_arrCloudRequests.removeAt(i);
            }
            PostCatalogCommand(QStringLiteral("catalog"), Json::Value(2), "");
        } else {
            PostCatalogCommand(QStringLiteral("catalog"), Json::Value(true), "");
        }
    } else if (marker == QLatin1String("Logout")) {
        {
            std::lock_guard<std::mutex> lock(m_csRequests);
            m_strCloudSessionToken.clear();
            m_nCloudRequestId = 0;
        }
        m_bCloudLoggedIn = false;
        PrintMessage("Cloud logout: session cleared\n");
    } else if (marker == QLatin1String("LoadCatalog")) {
        PostCatalogCommand(m_strType == QLatin1String("login") ? QStringLiteral("catalog") : m_strType,
                           Json::Value(bOk), bOk ? webmsg::GetString(r.json, "File") : std::string());
    } else if (marker == QLatin1String("LoadSong")) {
        // Only a reply that says it succeeded counts, whatever file name it gives.
        m_pFrame->PostCloudResult(QStringLiteral("result"), bOk ? 1 : 0);
        if (!m_strClientId.isEmpty()) {
            Json::Value data(Json::objectValue);
            data["file"] = bOk ? webmsg::GetString(r.json, "File") : std::string();
            SendToClient(data, bOk);
        }
    } else if (marker == QLatin1String("LoadLink")) {
        Json::Value data(Json::objectValue);
        std::string url, preview;
        if (bOk && bPtk) {
            url = webmsg::GetString(r.json, "Url");
            preview = webmsg::GetString(r.json, "Preview");
        } else if (bOk) {
            const Json::Value& d = r.json["Data"];
            url = preview = d.isObject() ? webmsg::GetString(d, "URL") : std::string();
        }
        data["url"] = url;
        data["preview"] = preview;
        SendToClient(data, bOk);
    }
    // "LoadLogset": the session members only.
}

QString CCloudWorker::RunSync(const CloudCommand& cmd)
{
    return cloud::RunScript(m_cfg, cmd);
}

QString CCloudWorker::DecodeCloudSong(const QString& strFile) const
{
    const QString strTag = QFileInfo(strFile).fileName().left(3);
    return cloud::RunDecode(m_cfg, strFile, m_pFrame->GetCredentials(strTag));
}

void CCloudWorker::CloudLogout()
{
    RunOnWorkerThread([this] { LogoutNow(); });
}

void CCloudWorker::LogoutNow()
{
    QString token;
    int nId = 0;
    {
        std::lock_guard<std::mutex> lock(m_csRequests);
        token = m_strCloudSessionToken;
        nId = m_nCloudRequestId;
    }
    if (token.isEmpty())
        return;
    RunSync(cloud::BuildLogout(m_cfg, token, nId));
    std::lock_guard<std::mutex> lock(m_csRequests);
    m_bCloudLoggedIn = false;
    m_strCloudSessionToken.clear();
    m_nCloudRequestId = 0;
}

bool CCloudWorker::TestCloudLogin(const QString& strCompany, const CloudCredentials& cred, QString& strError)
{
    bool bOk = false;
    QString strWorkerError;
    RunOnWorkerThread([&] { bOk = TestLoginNow(strCompany, cred, strWorkerError); });
    strError = strWorkerError;
    return bOk;
}

bool CCloudWorker::TestLoginNow(const QString& strCompany, const CloudCredentials& cred, QString& strError)
{
    strError.clear();
    if (strCompany == QLatin1String(kszCloudKca)) {
        const cloud::CloudReply r = cloud::ReadReply(RunSync(cloud::BuildKcaLogin(m_cfg, cred)),
                                                     QStringLiteral("Login"));
        return r.bFound && !r.bError && r.bParsed && ReplySuccess(r.json);
    }
    if (strCompany != QLatin1String(kszCloudPtk) || HasSession())
        return false;
    const QString out = RunSync(cloud::BuildPtkLogin(m_cfg, cred));
    const cloud::CloudReply r = cloud::ReadReply(out, QStringLiteral("Login"));
    if (r.bFound && !r.bError && r.bParsed) {
        TakeSession(r.json);
        m_bCloudLoggedIn = true;
        return ReplySuccess(r.json);
    }
    if (r.bError && !r.errorJson.isEmpty()) {
        Json::Value e;
        if (webmsg::ParseJson(r.errorJson, e) && e.isObject())
            strError = QStringLiteral("Server responded with error: %1\n\n%2 : %3")
                           .arg(webmsg::GetInt(e, "code"))
                           .arg(QString::fromStdString(webmsg::GetString(e, "string")),
                                QString::fromStdString(webmsg::GetString(e, "details")));
    }
    return false;
}
