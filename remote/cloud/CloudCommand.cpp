#include "remote/cloud/CloudCommand.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"

namespace cloud {

namespace {

QString Script()
{
    return QStringLiteral("./backend/cloud.js");
}

Json::Value Str(const QString& s)
{
    return Json::Value(s.toStdString());
}

QByteArray SecretsLine(const Json::Value& v)
{
    return QByteArray::fromStdString(webmsg::WriteJson(v));
}

void AddServer(const CloudConfig& cfg, QStringList& args)
{
    if (!cfg.strServerUrl.isEmpty())
        args << QStringLiteral("--server=") + cfg.strServerUrl;
}

void AddLogin(const CloudConfig& cfg, const QString& strCompany, const CloudCredentials& cred, QStringList& args,
              Json::Value& secrets)
{
    args << QStringLiteral("--company=") + strCompany;
    if (strCompany == QLatin1String(kszCloudKca)) {
        secrets["email"] = Str(cred.strName);
        secrets["password"] = Str(cred.strPassword);
        secrets["developerKey"] = Str(cfg.strDeveloperKey);
        args << QStringLiteral("--application=73");
    } else {
        secrets["username"] = Str(cred.strName);
        secrets["password"] = Str(cred.strPassword);
    }
    args << QStringLiteral("--path=") + cfg.strCloudFolder << QStringLiteral("--secrets=stdin");
    AddServer(cfg, args);
}

QStringList Device(const CloudConfig& cfg)
{
    return {QStringLiteral("--deviceName=KT420Mini II"), QStringLiteral("--deviceId=") + cfg.strDeviceId};
}

}  // namespace

CloudCommand BuildRequest(const CloudConfig& cfg, const QString& strCompany, const QString& strRequest, int nNumber,
                          const CloudCredentials& cred, const QString& strToken, int nRequestId)
{
    CloudCommand c;
    Json::Value secrets(Json::objectValue);
    c.arrArgs << Script() << strRequest;
    if (nNumber != 0)
        c.arrArgs << QString::number(nNumber);
    AddLogin(cfg, strCompany, cred, c.arrArgs, secrets);
    if (strCompany == QLatin1String(kszCloudKca) && nNumber != 0) {
        c.arrArgs << QStringLiteral("--protocol=1") << QStringLiteral("--use=1")
                  << (strRequest == QLatin1String("song") ? QStringLiteral("--fileType=2")
                                                          : QStringLiteral("--fileType=4"));
    }
    if (strCompany == QLatin1String(kszCloudPtk) && !strToken.isEmpty()) {
        secrets["sessionToken"] = Str(strToken);
        secrets["requestId"] = nRequestId;
    }
    c.secrets = SecretsLine(secrets);
    return c;
}

CloudCommand BuildPtkLogin(const CloudConfig& cfg, const CloudCredentials& cred)
{
    CloudCommand c;
    Json::Value secrets(Json::objectValue);
    c.arrArgs << Script() << QStringLiteral("login");
    AddLogin(cfg, QString::fromLatin1(kszCloudPtk), cred, c.arrArgs, secrets);
    c.arrArgs << Device(cfg);
    c.secrets = SecretsLine(secrets);
    return c;
}

CloudCommand BuildKcaLogin(const CloudConfig& cfg, const CloudCredentials& cred)
{
    CloudCommand c;
    Json::Value secrets(Json::objectValue);
    c.arrArgs << Script() << QStringLiteral("login");
    AddLogin(cfg, QString::fromLatin1(kszCloudKca), cred, c.arrArgs, secrets);
    c.secrets = SecretsLine(secrets);
    return c;
}

CloudCommand BuildLogout(const CloudConfig& cfg, const QString& strToken, int nRequestId)
{
    CloudCommand c;
    Json::Value secrets(Json::objectValue);
    secrets["sessionToken"] = Str(strToken);
    secrets["requestId"] = nRequestId;
    c.arrArgs << Script() << QStringLiteral("logout") << QStringLiteral("--company=ptk")
              << QStringLiteral("--secrets=stdin");
    AddServer(cfg, c.arrArgs);
    c.secrets = SecretsLine(secrets);
    return c;
}

CloudCommand BuildDecode(const CloudConfig& cfg, const QString& strFileName, const CloudCredentials& cred)
{
    CloudCommand c;
    Json::Value secrets(Json::objectValue);
    const QString name = strFileName.section(u'/', -1).section(u'\\', -1);
    c.arrArgs << Script();
    AddLogin(cfg, name.left(3), cred, c.arrArgs, secrets);
    c.arrArgs << QStringLiteral("dec") << QStringLiteral("--name=") + name;
    secrets["uuid"] = Str(cfg.strDecodeUuid);
    c.secrets = SecretsLine(secrets);
    return c;
}

std::string LoginJson(const QString& strCompany, const CloudCredentials& cred)
{
    Json::Value v(Json::objectValue);
    if (strCompany == QLatin1String(kszCloudKca)) {
        v["company"] = "Karaoke Cloud";
        v["mail"] = Str(cred.strName);
    } else if (strCompany == QLatin1String(kszCloudPtk)) {
        v["company"] = "Party Time Karaoke";
        v["username"] = Str(cred.strName);
    } else {
        return std::string();
    }
    v["password"] = Str(cred.strPassword);
    std::string s = webmsg::WriteJson(v);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

QString CutAtCompany(const QString& strOutput)
{
    const int i = strOutput.indexOf(QLatin1String("company:"));
    return i >= 0 ? strOutput.mid(i) : strOutput;
}

QString FirstMarker(const QString& strText, const QString& strCompany)
{
    static const char* const kca[] = {"LoadCatalog", "LoadSong", "LoadLink"};
    static const char* const ptk[] = {"Login", "Logget", "Logout", "LoadCatalog", "LoadSong", "LoadLink", "LoadLogset"};
    auto pick = [&strText](auto& list) {
        for (const char* m : list)
            if (strText.contains(QLatin1String(m)))
                return QString::fromLatin1(m);
        return QString();
    };
    if (strCompany == QLatin1String(kszCloudKca))
        return pick(kca);
    if (strCompany == QLatin1String(kszCloudPtk))
        return pick(ptk);
    return QString();
}

CloudReply ReadReply(const QString& strOutput, const QString& strMarker)
{
    CloudReply r;
    const QString text = CutAtCompany(strOutput);
    const int at = text.indexOf(strMarker);
    r.bFound = !strMarker.isEmpty() && at >= 0;
    if (!r.bFound)
        return r;
    r.bError = text.contains(strMarker + QStringLiteral(" err"));
    const int last = text.lastIndexOf(u'}');
    if (!r.bError) {
        const int open = text.indexOf(u'{', at + strMarker.size());
        if (open >= 0 && last > open) {
            QByteArray json = text.mid(open, last - open + 1).toUtf8();
            json.replace('\n', "").replace('\r', "");
            r.bParsed = webmsg::ParseJson(json, r.json) && r.json.isObject();
        }
        return r;
    }
    const int first = text.indexOf(u'{');
    if (first >= 0 && last > first) {
        r.errorJson = text.mid(first, last - first + 1).toUtf8();
        r.errorJson.replace('\n', "").replace('\r', "");
    } else if (text.contains(QLatin1String("error: Session expired: Timed out"))) {
        r.bSessionExpired = true;
    }
    return r;
}

QString MaskSecrets(const QString& strText)
{
    static const QRegularExpression re(
        QStringLiteral("(\"?(?:sessionToken|password|developerKey|token)\"?\\s*[:=]\\s*\"?)([^\"\\s,}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = strText;
    out.replace(re, QStringLiteral("\\1***"));
    return out;
}

QString RunScript(const CloudConfig& cfg, const CloudCommand& cmd, int msLimit)
{
    const QString node = cfg.strNodePath.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("node"))
                                                   : cfg.strNodePath;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(cfg.strLyrivaFolder);
    p.start(node.isEmpty() ? QStringLiteral("node") : node, cmd.arrArgs);
    if (!p.waitForStarted(10000)) {
        PrintMessage("Redirect console error: %x\r\n", static_cast<unsigned>(p.error()));
        return QString();
    }
    p.write(cmd.secrets);
    p.closeWriteChannel();
    if (!p.waitForFinished(msLimit)) {
        p.kill();
        p.waitForFinished(5000);
    }
    QString text = QString::fromUtf8(p.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString RunDecode(const CloudConfig& cfg, const QString& strFile, const CloudCredentials& cred)
{
    const QString out = RunScript(cfg, BuildDecode(cfg, strFile, cred));
    if (DecodedFile(out).isEmpty())
        PrintMessage("Cloud : %s did not decipher: %s\n", qUtf8Printable(strFile),
                     qUtf8Printable(MaskSecrets(out.trimmed())));
    return out;
}

QString DecodedFile(const QString& strOutput)
{
    QString text = CutAtCompany(strOutput);
    const int last = text.lastIndexOf(u'}');
    if (last < 0)
        return QString();
    text.truncate(last + 1);
    const int dec = text.indexOf(QLatin1String("Decode "));
    if (dec < 0)
        return QString();
    QByteArray json = text.mid(dec + 7).toUtf8();
    json.replace('\n', "").replace('\r', "");
    Json::Value root;
    if (!webmsg::ParseJson(json, root) || !root.isObject())
        return QString();
    const Json::Value& ok = root["Success"];
    const bool bOk = ok.isBool() ? ok.asBool() : (ok.isNumeric() ? ok.asDouble() != 0 : false);
    return bOk ? QString::fromStdString(webmsg::GetString(root, "File")) : QString();
}

}  // namespace cloud
