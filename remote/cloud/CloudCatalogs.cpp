#include "remote/cloud/CloudCatalogs.h"

#include <QUrl>
#include <QUrlQuery>

#include "remote/websocket/WebMessage.h"

namespace cloud {

QString LoginReportUrl(const QString& strScheme, const QString& strHost, const QString& strCompany)
{
    if (strScheme != QLatin1String("https") || strHost.isEmpty())
        return QString();
    QUrl url;
    url.setScheme(strScheme);
    url.setHost(strHost);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    url.setPath(QStringLiteral("/patchwell/cloud/index.php"));
    Json::Value data(Json::objectValue);
    if (strCompany == QLatin1String(kszCloudKca))
        data["company"] = "Karaoke Cloud";
    else if (strCompany == QLatin1String(kszCloudPtk))
        data["company"] = "Party Time Karaoke";
    else
        return QString();
    std::string json = webmsg::WriteJson(data);
    json.pop_back();
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("model"), QStringLiteral("kt420mini"));
    q.addQueryItem(QStringLiteral("method"), QStringLiteral("login"));
    q.addQueryItem(QStringLiteral("data"), QString::fromStdString(json));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

bool ReadLoginReport(const std::string& strBody)
{
    const size_t last = strBody.rfind('}');
    const size_t first = strBody.find('{');
    if (last == std::string::npos || first == std::string::npos || first > last)
        return false;
    std::string text = strBody.substr(first, last - first + 1);
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    Json::Value v;
    if (!webmsg::ParseJson(QByteArray::fromStdString(text), v) || !v.isObject())
        return false;
    return v["result"].isBool() && v["result"].asBool();
}

}  // namespace cloud
