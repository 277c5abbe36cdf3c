#include "remote/websocket/WebFrameHandler.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

#include "platform/Messages.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebStateMessages.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

constexpr qint64 kConfigMaxBytes = 1024 * 1024;

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

int AtoI(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool bNeg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        bNeg = s[i++] == '-';
    long long n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 100000000)
        n = n * 10 + (s[i++] - '0');
    return static_cast<int>(bNeg ? -n : n);
}

// The settings file the handler writes: the application's, or the default one.
class CSettingsWriter {
public:
    CSettingsWriter()
    {
        m_pIni = GetAppIniFile();
        if (!m_pIni) {
            m_pOwn = std::make_unique<CIniFile>(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
            m_pIni = m_pOwn.get();
        }
        m_pBatch = std::make_unique<CIniWriteBatch>(m_pIni->GetPath());
    }
    CIniFile* operator->() { return m_pIni; }

private:
    std::unique_ptr<CIniFile> m_pOwn;
    CIniFile* m_pIni = nullptr;
    std::unique_ptr<CIniWriteBatch> m_pBatch;
};

bool WebPowerAllowed()
{
    if (CIniFile* p = GetAppIniFile())
        return p->GetInt(QStringLiteral("Settings"), QStringLiteral("bWebSystemPower"), 0) != 0;
    return GetPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("bWebSystemPower"), 0,
                                GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"))) != 0;
}

}  // namespace

QString CWebFrameHandler::CleanWord(const std::string& strText)
{
    QString s = QString::fromUtf8(strText.data(), static_cast<qsizetype>(strText.size())).trimmed();
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s.trimmed();
}

int CWebFrameHandler::PlayClickCode(const std::string& strClick)
{
    static const std::map<std::string, int> codes = {
        {"restart", 3}, {"play", 3},  {"stop", 6},  {"pause", 4},   {"next", 8},     {"minus", 38}, {"plus", 39},
        {"num0", 50},   {"num1", 51}, {"num2", 52}, {"num3", 53},   {"num4", 54},    {"num5", 55},  {"num6", 56},
        {"num7", 57},   {"num8", 58}, {"num9", 59}, {"cancel", 45}, {"reserve", 44}, {"flat", 40},  {"sharp", 41},
    };
    auto it = codes.find(strClick);
    return it == codes.end() ? 0 : it->second;
}

int CWebFrameHandler::MixerClickKey(const std::string& strClick)
{
    const size_t nPitch = strClick.find("pitch-");
    if (nPitch != std::string::npos)
        return 592 + (strClick.size() > 6 ? AtoI(strClick.substr(6)) : 0);
    for (int n = 0; n < kWebMixerControlCount - 1; ++n) {  // all but "pitch"
        const std::string strId = WebMixerControlId(n);
        if (strClick == strId + "-minus")
            return kWebMixerControls[static_cast<size_t>(n)].nKey;
        if (strClick == strId + "-plus")
            return kWebMixerControls[static_cast<size_t>(n)].nKey + 1;
    }
    return 0;
}

LRESULT CWebFrameHandler::OnWebSocketFrame(WPARAM wParam, LPARAM lParam)
{
    if (auto* pInternal = platform::CurrentPayloadAs<CInternalWebFrame>())
        return HandleFrame(wParam, &pInternal->text, false);
    return HandleFrame(wParam, platform::CurrentPayloadAs<QByteArray>(), true);
}

LRESULT CWebFrameHandler::HandleFrame(WPARAM wParam, const QByteArray* pText, bool bFromLink)
{
    if (LOWORD(wParam) != 0 && HIWORD(wParam) != 0) {
        OnConnected();
        return 0;
    }
    if (wParam == 0 && pText && !pText->isEmpty())
        OnMessage(*pText, bFromLink);
    return 0;
}

void CWebFrameHandler::OnConnected()
{
    const int nSent = m_pSender->SendWebConnectState();
    m_pSender->SendWebMixerState("");
    if (nSent) {
        std::string strCachedFile;
        bool bHaveFile = false;
        const QString strConfig = m_pFrame->GetBackEndConfigPath();
        QFile file(strConfig);
        if (!strConfig.isEmpty() && file.exists()) {
            if (file.size() > kConfigMaxBytes || !file.open(QIODevice::ReadOnly)) {
                PrintMessage("Web back end configuration not read: %s\n", qUtf8Printable(strConfig));
            } else {
                Json::Value root;
                std::string strError;
                if (webmsg::ParseJson(file.readAll(), root, &strError)) {
                    if (root.isObject() && root.isMember("file") && root["file"].isString()) {
                        strCachedFile = root["file"].asString();
                        bHaveFile = true;
                    }
                } else {
                    PrintMessage("Web back end configuration %s: %s\n", qUtf8Printable(strConfig), strError.c_str());
                }
            }
        }
        if (m_pFrame->HasServerOrCloudListFile()) {
            const std::string strTitle = m_pFrame->GetServerListTitle().toUtf8().toStdString();
            if (!bHaveFile || strTitle != strCachedFile) {
                Json::Value data(Json::objectValue);
                data["file"] = strTitle;
                m_pSender->SendWebCommandValue("load", data);
            }
        }
    }
    m_pFrame->ClearCloudLoadedBits();
    m_pFrame->RequestMissingCloudCatalogs();
}

void CWebFrameHandler::OnMessage(const QByteArray& text, bool bFromLink)
{
    WebMessage msg;
    Json::Value root;
    std::string strError;
    if (!webmsg::ParseJson(text, root, &strError) || !webmsg::ParseWebMessage(text, msg, &strError)) {
        PrintMessage("Web message ignored (%s): %.80s\n", strError.c_str(), text.constData());
        return;
    }
    const bool bOwn = msg.strClientId == kszWebClientId;
    const std::string& key = msg.strKey;
    const std::string& op = msg.strOperation;

    // Queue payloads of the wrong shape are dropped here rather than handed on.
    const bool bEntry = msg.data.isObject();
    const bool bIds = msg.data.isArray();
    if (!bOwn) {
        if (key == "queue") {
            if (op == "delete" && bEntry) {
                m_pFrame->SelectList(10);
                m_pFrame->RemoveQueueItemById(webmsg::GetInt64(msg.data, "id"));
                m_pFrame->RebuildQueueNumbers();
            } else if (op == "insert" && bEntry) {
                m_pFrame->InsertWebQueueEntry(webmsg::WriteJson(msg.data), true);
            } else if (op == "update" && bEntry) {
                m_pFrame->UpdateWebQueueEntry(webmsg::WriteJson(msg.data), false);
            } else if (op == "order" && bIds) {
                m_pFrame->ReorderWebQueue(webmsg::WriteJson(msg.data));
            }
        } else if (key == "command") {
            if (op == "send" && msg.data.isObject())
                OnMediaRequest(root, msg.data);
            else if (op == "code" && msg.data.isObject())
                OnCode(msg.data, msg.strClientId);
            else if (op == "text" && webmsg::GetString(msg.data, "type") == "connect")
                OnWebSettings(msg.data);
        }
        return;
    }

    if (key == "queue") {
        if (op == "insert" && bEntry)
            m_pFrame->UpdateWebQueueEntry(webmsg::WriteJson(msg.data), true);
        else if (op == "order" && bIds)
            m_pFrame->ReorderWebQueue(webmsg::WriteJson(msg.data));
    } else if (key == "command") {
        if (op == "load") {
            m_pFrame->LoadWebQueue();
        } else if (op == "cloud" && msg.data.isObject()) {
            if (bFromLink)
                PrintMessage("Cloud result from the web link refused\n");
            else
                OnCloudResult(msg.data);
        }
    }
}

void CWebFrameHandler::OnCode(const Json::Value& data, const std::string& strSender)
{
    const std::string strType = webmsg::GetString(data, "type");
    const std::string strClick = Lower(CleanWord(webmsg::GetString(data, "click")).toUtf8().toStdString());
    if (strType == "main") {
        if (strClick == "reboot" || strClick == "shutdown") {
            if (!WebPowerAllowed()) {
                PrintMessage("Web %s from %s refused: bWebSystemPower is off\n", strClick.c_str(), strSender.c_str());
                return;
            }
            m_pFrame->CloseMainWindow();
            m_pFrame->RunSystemPower(strClick == "reboot");
        } else if (strClick == "program") {
            m_pFrame->OnRestartProgram();
        } else if (strClick == "camera") {
            m_pFrame->OnRestartViewcast();
        } else if (strClick == "server") {
            m_pFrame->OnRestartTrellis();
        } else if (strClick == "memory") {
            Json::Value reply = data;
            reply["clientId"] = strSender;
            reply["memory"] = std::to_string(m_pFrame->GetMemoryLoad());
            m_pSender->SendWebCommandValue("code", reply);
        }
    } else if (strType == "edit") {
        m_pFrame->SetRemoteEdit(strClick == "focus");
    } else if (strType == "play") {
        int nVocal = -1;
        if (strClick == "stereo")
            nVocal = 0;
        else if (strClick == "left")
            nVocal = 1;
        else if (strClick == "right")
            nVocal = 2;
        if (nVocal >= 0) {
            m_pFrame->SetRemoteNotice(QStringLiteral("Vocal"), 0);
            m_pFrame->SetVocalMode(nVocal);
            m_pFrame->NotifyClientCommand(QStringLiteral("vocal"), -1);
            return;
        }
        if (const int nCode = PlayClickCode(strClick))
            m_pFrame->OnHotKey(nCode);
    } else if (strType == "mixer") {
        const int nValue = webmsg::GetInt(data, "value", 0);
        const int nKey = MixerClickKey(strClick);
        const int nLink = m_pFrame->GetMixerLinkType();
        if (nKey == 0 || nLink < 0)
            return;
        if (nLink == 0)
            m_pFrame->SendMixerParameter(nKey, nValue);
        else
            m_pFrame->SendMixerClientCommand(nKey, nValue);
    }
}

void CWebFrameHandler::OnWebSettings(const Json::Value& data)
{
    WebSettings s = m_pFrame->GetWebSettings();
    const int bCameraBefore = s.bCameraStreaming;
    const int bBrowserBefore = s.bWebBrowser;
    auto flag = [&](const char* pszName, int& nTarget) {
        if (webmsg::Has(data, pszName))
            nTarget = webmsg::GetBool(data, pszName, nTarget != 0) ? 1 : 0;
    };
    flag("liveAudio", s.bAudioStreaming);
    flag("netCast", s.bAudioNetcast);
    flag("liveCamera", s.bCameraStreaming);
    flag("karaoke", s.bWebKaraokeMode);
    flag("enableUser", s.bEnableMaximum);
    if (webmsg::Has(data, "userMaximum"))
        s.nUserMaximum = webmsg::GetInt(data, "userMaximum", s.nUserMaximum);
    flag("webBrowser", s.bWebBrowser);
    flag("mediaControls", s.bMediaControls);
    flag("hiddenReserve", s.bHiddenReserve);
    flag("hiddenMixer", s.bHiddenMixer);
    flag("previewUnlimited", s.bPreviewUnlimited);
    flag("joinCode", s.bJoinCode);
    auto text = [&](const char* pszName, QString& strTarget) {
        if (webmsg::Has(data, pszName) && data[pszName].isString())
            strTarget = QString::fromUtf8(data[pszName].asCString());
    };
    text("joinString", s.strJoinCodes);
    text("mail", s.strMail);
    text("mailString", s.strMailString);
    m_pFrame->SetWebSettings(s);

    if (s.bCameraStreaming != bCameraBefore) {
        if (bCameraBefore) {
            m_pFrame->StopCameraStreamer();
            m_pFrame->Wait(1000);
        }
        if (m_pFrame->IsTrellisEnabled() && s.bCameraStreaming)
            m_pFrame->StartCameraStreamer();
        else
            m_pFrame->StopCameraStreamer();
    }
    if (s.bWebBrowser != bBrowserBefore) {
        if (bBrowserBefore) {
            m_pFrame->CloseCustomerBrowser();
            m_pFrame->Wait(1000);
        }
        if (m_pFrame->IsTrellisEnabled() && s.bWebBrowser)
            m_pFrame->StartCustomerBrowser();
        else
            m_pFrame->CloseCustomerBrowser();
    }
    m_pSender->SendWebConnectState();
    m_pSender->SendWebMixerState("");

    CSettingsWriter ini;
    const QString sec = QStringLiteral("Settings");
    ini->WriteInt(sec, QStringLiteral("bAudioStreaming"), s.bAudioStreaming);
    ini->WriteInt(sec, QStringLiteral("bAudioNetcast"), s.bAudioNetcast);
    ini->WriteInt(sec, QStringLiteral("bCameraStreaming"), s.bCameraStreaming);
    ini->WriteInt(sec, QStringLiteral("bWebKaraokeMode"), s.bWebKaraokeMode);
    ini->WriteInt(sec, QStringLiteral("bEnableMaximum"), s.bEnableMaximum);
    ini->WriteInt(sec, QStringLiteral("nUserMaximum"), s.nUserMaximum);
    ini->WriteInt(sec, QStringLiteral("bWebBrowser"), s.bWebBrowser);
    ini->WriteInt(sec, QStringLiteral("bMediaControls"), s.bMediaControls);
    ini->WriteInt(sec, QStringLiteral("bHiddenReserve"), s.bHiddenReserve);
    ini->WriteInt(sec, QStringLiteral("bHiddenMixer"), s.bHiddenMixer);
    ini->WriteInt(sec, QStringLiteral("bPreviewUnlimited"), s.bPreviewUnlimited);
    ini->WriteInt(sec, QStringLiteral("bJoinCode"), s.bJoinCode);
    ini->WriteString(sec, QStringLiteral("strJoinCodes"), s.strJoinCodes);
}

void CWebFrameHandler::OnMediaRequest(const Json::Value& root, const Json::Value& dataIn)
{
    Json::Value data = dataIn;
    const QString strRequester = CleanWord(webmsg::GetString(data, "clientId"));
    const QString strNumber = CleanWord(webmsg::GetString(data, "number"));
    // A song number names folders and files further on: plain digits only.
    static const QRegularExpression reNumber(QStringLiteral("^[0-9]{1,9}$"));
    const bool bNumberOk = reNumber.match(strNumber).hasMatch();
    bool bMore = true;
    if (bNumberOk && webmsg::Has(data, "lang")) {
        const std::string strType = webmsg::GetString(data, "type");
        const std::string strLang = Lower(webmsg::GetString(data, "lang"));
        _ITEMINFO* pItem = m_pFrame->FindServerItemByNumber(strNumber.toInt());
        if (pItem) {
            const bool bCloud = (pItem->dwFlags & ITEM_CLOUD) != 0;
            if (strType == "song" && (strLang == "kca" || strLang == "ptk")) {
                if (bCloud && !(pItem->dwFlags & ITEM_FILE_FOUND)) {
                    const QString strFile = m_pFrame->ResolveMediaFileName(*pItem);
                    if (!strFile.isEmpty()) {
                        itemlist::SetText(pItem->szFileName, strFile);
                        pItem->dwFlags |= ITEM_FILE_FOUND;
                    }
                }
                if (!bCloud || (pItem->dwFlags & ITEM_FILE_FOUND)) {
                    Json::Value reply = root;
                    reply["clientId"] = strRequester.toUtf8().toStdString();
                    reply["result"] = true;
                    const QString strFolder = itemlist::Text(pItem->szFolder);
                    const QString strFile = itemlist::Text(pItem->szFileName);
                    QString strPath = strFile;
                    if (!strFolder.isEmpty())
                        strPath = strFolder +
                                  (strFolder.endsWith(QLatin1Char('/')) || strFolder.endsWith(QLatin1Char('\\'))
                                       ? QString()
                                       : QStringLiteral("/")) +
                                  strFile;
                    reply["file"] = webmsg::Utf8Value(strPath);
                    m_pSender->SendWebCommandValue("send", reply);
                } else {
                    m_pFrame->PostCloudSongRequest(*pItem, strRequester.left(63 - 9));
                }
                bMore = false;
            } else if (strType != "song" && strLang == "kca" && bCloud) {
                Json::Value req(Json::objectValue);
                req["ID"] = pItem->nCloudNumber;
                req["clientId"] = strRequester.toUtf8().toStdString();
                req["fileType"] = 4;
                req["protocol"] = 1;
                req["use"] = 1;
                m_pFrame->PostCloudRequest(QStringLiteral("link"), QStringLiteral("kca"), webmsg::WriteJson(req));
                bMore = false;
            } else if (strType != "song" && strLang == "ptk" && bCloud) {
                Json::Value req(Json::objectValue);
                req["clientId"] = strRequester.toUtf8().toStdString();
                req["track"] = pItem->nCloudNumber;
                m_pFrame->PostCloudRequest(QStringLiteral("link"), QStringLiteral("ptk"), webmsg::WriteJson(req));
                bMore = false;
            }
        }
    }
    if (!bMore)
        return;
    QStringList arrLines;
    if (!bNumberOk)
        PrintMessage("Web media request refused for the song number \"%s\"\n", qUtf8Printable(strNumber.left(40)));
    if (bNumberOk && m_pFrame->PrepareWebMedia(strNumber, arrLines)) {
        for (const QString& strLine : arrLines) {
            const qsizetype nMusic = strLine.indexOf(QLatin1String("MusicFile:"));
            const qsizetype nLyric = strLine.indexOf(QLatin1String("LyricFile:"));
            if (nMusic >= 0)
                data["music"] = webmsg::Utf8Value(strLine.mid(nMusic + 10));
            else if (nLyric >= 0)
                data["lyric"] = webmsg::Utf8Value(strLine.mid(nLyric + 10));
        }
        data["url"] = webmsg::Utf8Value(QStringLiteral("/samples/server/media/%1").arg(strNumber));
        data["result"] = true;
    } else {
        data["error"] = "This format is not supported.";
        data["result"] = false;
    }
    m_pSender->SendWebCommandValue("send", data);
}

void CWebFrameHandler::OnCloudResult(const Json::Value& data)
{
    const std::string strType = webmsg::GetString(data, "type");
    const QString strCompany = QString::fromStdString(webmsg::GetString(data, "company"));
    const int nResult = webmsg::GetInt(data, "result", 0);
    const QString strFile = QString::fromUtf8(webmsg::GetString(data, "file").c_str());
    if (strType == "catalog") {
        m_pFrame->ReportCloudLogin(strCompany);
        auto load = [&] {
            if (m_pFrame->GetCloudViewListFile(strCompany) != strFile) {
                m_pFrame->LoadCloudCatalog(strCompany, strFile);
                m_pFrame->SetCloudRefreshFlag();
            }
        };
        if (strCompany == QLatin1String("kca") && nResult != 0) {
            m_pFrame->SetCloudLoadedBit(1);
            load();
        } else if (strCompany == QLatin1String("ptk") && nResult != 0) {
            m_pFrame->SetCloudLoadedBit(2);
            if (nResult == 2) {
                m_pFrame->ClearCloudViewPassword(strCompany);
                CSettingsWriter ini;
                ini->WriteString(QStringLiteral("CCloudView\\ptk"), QStringLiteral("strPassword"), QString());
                ini->WriteString(QStringLiteral("CCloudView\\offline_ptk"), QStringLiteral("strPassword"), QString());
            }
            load();
        }
        m_pFrame->RequestMissingCloudCatalogs();
    } else if (strType == "song") {
        const QString strTail = strFile.right(8).toLower();
        int nCode = nResult;
        if (strTail == QLatin1String(".zip.enc"))
            nCode = 5;
        else if (strTail == QLatin1String(".mp4.enc"))
            nCode = 4;
        m_pFrame->PostCloudResultCode(nCode);
    }
}
