#include "remote/cloud/CloudCatalog.h"

#include <QFile>
#include <QFileInfo>

#include <unzip.h>

#include "lists/SongList.h"
#include "remote/cloud/CloudCommand.h"
#include "shell/Log.h"

namespace cloud {

CloudCatalogRead ReadCatalogFile(const QString& strCompany, const QString& strPath, QByteArray& text)
{
    text.clear();
    if (strPath.isEmpty() || !QFileInfo(strPath).isFile())
        return CloudCatalogRead::Missing;
    if (strCompany == QLatin1String(kszCloudKca)) {
        unzFile zip = unzOpen64(QFile::encodeName(strPath).constData());
        if (!zip)
            return CloudCatalogRead::BadArchive;
        CloudCatalogRead result = CloudCatalogRead::NoEntry;
        // Case-sensitive: the entry is named exactly "catalog".
        if (unzLocateFile(zip, "catalog", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
            unz_file_info64 info{};
            unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
            if (info.uncompressed_size > static_cast<ZPOS64_T>(CCloudCatalog::kMaxCatalogBytes)) {
                result = CloudCatalogRead::TooLarge;
            } else {
                char buf[65536];
                int n = 0;
                result = CloudCatalogRead::Ok;
                while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) {
                    text.append(buf, n);
                    if (text.size() > CCloudCatalog::kMaxCatalogBytes) {
                        result = CloudCatalogRead::TooLarge;
                        break;
                    }
                }
                if (n < 0)
                    result = CloudCatalogRead::BadArchive;
            }
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        if (result != CloudCatalogRead::Ok) {
            text.clear();
            return result;
        }
    } else {
        QFile f(strPath);
        if (f.size() > CCloudCatalog::kMaxCatalogBytes)
            return CloudCatalogRead::TooLarge;
        if (!f.open(QIODevice::ReadOnly))
            return CloudCatalogRead::Missing;
        text = f.readAll();
    }
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return CloudCatalogRead::Ok;
}

}  // namespace cloud

void CCloudCatalog::Empty()
{
    m_pList->ClearSearch();
    m_pList->DeleteAllItems();
    m_pList->SetListFile(QString());
    m_pHost->SetListLoadFile(m_strCompany, QString());
}

int CCloudCatalog::LoadCatalog(const QString* pPath)
{
    const QString file = pPath ? *pPath : m_pHost->GetListLoadFile(m_strCompany);
    QByteArray text;
    const CloudCatalogRead r = cloud::ReadCatalogFile(m_strCompany, file, text);
    if (r == CloudCatalogRead::Missing) {
        Empty();
        return 0;
    }
    if (r == CloudCatalogRead::BadArchive) {
        PrintMessage("LoadCatalog %s: %s is not a readable archive; fetched again\n", qUtf8Printable(m_strCompany),
                     qUtf8Printable(file));
        QFile::remove(file);
        m_pHost->PostCloudRequest(QStringLiteral("catalog"), m_strCompany);
        return 0;
    }
    int n = 0;
    if (r == CloudCatalogRead::Ok) {
        n = m_strCompany == QLatin1String(kszCloudPtk) ? m_pList->ImportCloudCatalogRows(text)
                                                       : m_pList->ImportCloudCatalogObjects(text);
    } else {
        PrintMessage("LoadCatalog %s: %s holds no usable catalogue\n", qUtf8Printable(m_strCompany),
                     qUtf8Printable(file));
    }
    if (n <= 0) {
        Empty();
        return 0;
    }
    m_strStatus = QStringLiteral("My Server (+%1)").arg(n);
    m_pList->SetListFile(file);
    m_pHost->SetListLoadFile(m_strCompany, file);
    return n;
}
