#include "remote/cloud/CloudLogin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "remote/cloud/ServerSettings.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

namespace cloud {

namespace {
const QString kPasswordKey = QStringLiteral("strPassword");

// Any copy in the settings file goes, an empty one too.
void DropSettingsCopy(CIniFile& ini, const QString& strSection)
{
    if (ini.GetKeyNames(strSection).contains(kPasswordKey, Qt::CaseInsensitive))
        ini.DeleteKey(strSection, kPasswordKey);
}
}  // namespace

QString CloudPasswordFile(const CIniFile& ini, const QString& strSection)
{
    QString name = strSection;
    name.replace(u'\\', u'_').replace(u'/', u'_');
    return QFileInfo(ini.GetPath()).absoluteDir().filePath(QStringLiteral("CloudPassword_") + name);
}

QString ReadCloudPassword(CIniFile& ini, const QString& strSection)
{
    const QString strFile = CloudPasswordFile(ini, strSection);
    if (QString strLine; ReadPrivateFileLine(strFile, strLine)) {
        DropSettingsCopy(ini, strSection);
        return strLine;
    }
    const QString strOld = ini.ReadString(strSection, kPasswordKey);
    if (strOld.isEmpty())
        return QString();
    if (WritePrivateFile(strFile, strOld.toUtf8() + "\n"))
        DropSettingsCopy(ini, strSection);
    else
        PrintMessage("Cloud : the password of %s could not be moved out of the settings file\n",
                     qUtf8Printable(strSection));
    return strOld;
}

bool WriteCloudPassword(CIniFile& ini, const QString& strSection, const QString& strPassword)
{
    const QString strFile = CloudPasswordFile(ini, strSection);
    bool bOk = true;
    if (strPassword.isEmpty())
        bOk = !QFileInfo::exists(strFile) || QFile::remove(strFile);
    else
        bOk = WritePrivateFile(strFile, strPassword.toUtf8() + "\n");
    DropSettingsCopy(ini, strSection);
    if (!bOk)
        PrintMessage("Cloud : the password of %s could not be stored\n", qUtf8Printable(strSection));
    return bOk;
}

QString CloudServerAddress(const QString& strSetting)
{
    const QString s = strSetting.trimmed();
    if (!s.isEmpty())
        return s;
    return GetUpdateServerScheme() + QStringLiteral("://") + GetUpdateServerName();
}

}  // namespace cloud
