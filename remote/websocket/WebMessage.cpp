#include "remote/websocket/WebMessage.h"

#include <memory>
#include <sstream>

#include "shell/TextConvert.h"

namespace webmsg {

namespace {

std::string Trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

Json::Value EscapedValue(const QString& strText)
{
    return Utf8Value(HtmlEscape(strText));
}

}  // namespace

std::string WriteJson(const Json::Value& root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    builder["commentStyle"] = "None";
    builder["precision"] = 15;  // 12.34 stays 12.34
    std::string text = Json::writeString(builder, root);
    text += '\n';
    return text;
}

bool ParseJson(const QByteArray& text, Json::Value& out, std::string* pstrError)
{
    out = Json::Value();
    if (text.isEmpty()) {
        if (pstrError)
            *pstrError = "empty text";
        return false;
    }
    if (text.size() > kWebMessageMaxBytes) {
        if (pstrError)
            *pstrError = "text of " + std::to_string(text.size()) + " bytes is too large";
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = kWebMessageMaxDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string strErrors;
    bool bOk = false;
    try {
        bOk = reader->parse(text.constData(), text.constData() + text.size(), &out, &strErrors);
    } catch (const std::exception& e) {
        // The depth limit is reported by an exception.
        strErrors = e.what();
        bOk = false;
    }
    if (!bOk) {
        out = Json::Value();
        if (pstrError)
            *pstrError = Trimmed(strErrors);
    }
    return bOk;
}

bool ParseWebMessage(const QByteArray& text, WebMessage& msg, std::string* pstrError)
{
    msg = WebMessage();
    Json::Value root;
    if (!ParseJson(text, root, pstrError))
        return false;
    if (!root.isObject()) {
        if (pstrError)
            *pstrError = "not a JSON object";
        return false;
    }
    msg.strClientId = GetString(root, "clientId");
    msg.strKey = GetString(root, "key");
    msg.strOperation = Trimmed(GetString(root, "operation"));
    if (root.isMember("id") && (root["id"].isInt64() || root["id"].isUInt64())) {
        msg.bHasId = true;
        msg.llId = root["id"].isInt64() ? root["id"].asInt64() : static_cast<int64_t>(root["id"].asUInt64());
    }
    if (root.isMember("data"))
        msg.data = root["data"];
    return true;
}

bool Has(const Json::Value& obj, const char* pszName)
{
    return obj.isObject() && obj.isMember(pszName);
}

std::string GetString(const Json::Value& obj, const char* pszName, const std::string& strDefault)
{
    if (!Has(obj, pszName))
        return strDefault;
    const Json::Value& v = obj[pszName];
    return v.isString() ? v.asString() : strDefault;
}

int64_t GetInt64(const Json::Value& obj, const char* pszName, int64_t nDefault)
{
    if (!Has(obj, pszName))
        return nDefault;
    const Json::Value& v = obj[pszName];
    if (v.isInt64())
        return v.asInt64();
    if (v.isUInt64())
        return static_cast<int64_t>(v.asUInt64());
    if (v.isDouble() && v.asDouble() >= -9.2e18 && v.asDouble() <= 9.2e18)
        return static_cast<int64_t>(v.asDouble());
    return nDefault;
}

int GetInt(const Json::Value& obj, const char* pszName, int nDefault)
{
    if (!Has(obj, pszName))
        return nDefault;
    const Json::Value& v = obj[pszName];
    if (v.isInt())
        return v.asInt();
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    if (v.isDouble() && v.asDouble() >= -2147483648.0 && v.asDouble() <= 2147483647.0)
        return static_cast<int>(v.asDouble());
    return nDefault;
}

bool GetBool(const Json::Value& obj, const char* pszName, bool bDefault)
{
    if (!Has(obj, pszName))
        return bDefault;
    const Json::Value& v = obj[pszName];
    if (v.isBool())
        return v.asBool();
    if (v.isInt64())
        return v.asInt64() != 0;
    if (v.isUInt64())
        return v.asUInt64() != 0;
    if (v.isDouble())
        return v.asDouble() != 0.0;
    return bDefault;
}

Json::Value Utf8Value(const QString& strText)
{
    const QByteArray utf8 = strText.toUtf8();
    return Json::Value(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

Json::Value QueueEntryData(const _ITEMINFO& item, bool bInsert)
{
    using itemlist::Text;
    const QString strNumber = Text(item.szSourceTag);
    Json::Value data(Json::objectValue);
    data["id"] = Json::Int64(item.llUniqueId);
    data["rank"] = 99;
    data["pitch"] = static_cast<int>(static_cast<int8_t>(item.nSettings[SET_PITCH] & 0xFF));
    data["tempo"] = static_cast<int>(static_cast<int8_t>(item.nSettings[SET_TEMPO] & 0xFF));
    data["number"] = Utf8Value(strNumber);
    data["title"] = EscapedValue(Text(item.szTitle));
    data["artist"] = EscapedValue(Text(item.szArtist));
    data["customer"] = EscapedValue(Text(item.szCustomer));
    if (bInsert && (strNumber == QLatin1String("Diskdata") || strNumber == QLatin1String("LocalData"))) {
        data["album"] = EscapedValue(Text(item.szAlbum));
        data["file"] = EscapedValue(Text(item.szFileName));
        data["path"] = EscapedValue(Text(item.szFolder));
    }
    return data;
}

namespace {

std::string QueueEntryText(const _ITEMINFO& item, bool bInsert, const std::string& strClientId)
{
    Json::Value root(Json::objectValue);
    root["clientId"] = strClientId;
    root["key"] = "queue";
    root["operation"] = bInsert ? "insert" : "delete";
    root["id"] = Json::Int64(item.llUniqueId);
    root["data"] = QueueEntryData(item, bInsert);
    return WriteJson(root);
}

}  // namespace

std::string QueueInsertText(const _ITEMINFO& item, const std::string& strClientId)
{
    return QueueEntryText(item, true, strClientId);
}

std::string QueueDeleteText(const _ITEMINFO& item, const std::string& strClientId)
{
    return QueueEntryText(item, false, strClientId);
}

std::string QueueOrderText(const std::vector<int64_t>& arrIds, const std::string& strClientId)
{
    Json::Value root(Json::objectValue);
    root["clientId"] = strClientId;
    root["key"] = "queue";
    root["operation"] = "order";
    Json::Value ids(Json::arrayValue);
    for (int64_t id : arrIds)
        ids.append(Json::Int64(id));
    root["data"] = ids;
    return WriteJson(root);
}

std::string CommandText(const std::string& strOperation, const Json::Value& data, const std::string& strClientId)
{
    Json::Value root(Json::objectValue);
    root["clientId"] = strClientId;
    root["key"] = "command";
    root["operation"] = strOperation;
    root["data"] = data;
    return WriteJson(root);
}

}  // namespace webmsg
