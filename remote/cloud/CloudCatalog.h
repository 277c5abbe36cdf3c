#pragma once
// A cloud catalogue view's list without its window: loading the catalogue file that the cloud
// worker downloaded ("kca": the "catalog" entry of a ZIP archive; "ptk": a UTF-8 text file) into the
// view's song list, the status text, and whether the view may log in on its own.
#include <QByteArray>
#include <QString>

class CSongList;

enum class CloudCatalogRead { Missing, BadArchive, NoEntry, TooLarge, Ok };

namespace cloud {
// The catalogue text of a file, byte-order mark skipped.
CloudCatalogRead ReadCatalogFile(const QString& strCompany, const QString& strPath, QByteArray& text);
}  // namespace cloud

class ICloudCatalogHost {
public:
    virtual ~ICloudCatalogHost() = default;
    // [ListLoadFile] "CCloudView_" + tag.
    virtual QString GetListLoadFile(const QString& strCompany) const { return QString(); }
    virtual void SetListLoadFile(const QString& strCompany, const QString& strPath) {}
    virtual void PostCloudRequest(const QString& strRequest, const QString& strCompany) {}
};

class CCloudCatalog {
public:
    CCloudCatalog(ICloudCatalogHost* pHost, CSongList* pList, QString strCompany)
        : m_pHost(pHost), m_pList(pList), m_strCompany(std::move(strCompany))
    {
    }

    // The catalogue file (the saved one when no path is given) into the list; the number of songs.
    // A "kca" file that is not a readable archive is deleted and asked for again.
    int LoadCatalog(const QString* pPath = nullptr);
    bool CanAutoLogin() const { return m_bServerAppend && !m_strMail.isEmpty() && !m_strPassword.isEmpty(); }
    const QString& GetStatusText() const { return m_strStatus; }

    bool m_bServerAppend = true;
    QString m_strMail;
    QString m_strPassword;

    // The largest catalogue read into memory.
    static constexpr qint64 kMaxCatalogBytes = qint64(256) << 20;

    // The list emptied and its file forgotten.
    void Empty();

private:
    ICloudCatalogHost* m_pHost;
    CSongList* m_pList;
    QString m_strCompany;
    QString m_strStatus = QStringLiteral("My Server");
};
