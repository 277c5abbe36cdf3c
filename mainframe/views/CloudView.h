#pragma once
// A cloud catalogue in the lower row: the catalogue's songs (the file the cloud worker downloaded)
// under a bar with the search box, Search, All, Setting (the login dialog), the status text and the
// "My Server" box that lets the catalogue join the library list.
#include "library/hosts/ListHostView.h"
#include "remote/cloud/CloudCatalog.h"
#include "remote/cloud/CloudLogin.h"

#include <functional>
#include <memory>

class CAdvCheckBox;
class CColorButton;
class CColorStatic;
class CCloudDialog;

class CCloudView : public CListHostView, private ICloudCatalogHost {
    Q_OBJECT
public:
    enum { IDC_SEARCH_BOX = 1254, IDC_SEARCH = 1255, IDC_SETTING = 1296, IDC_ALL = 1277, IDC_SERVER_APPEND = 1299 };

    CCloudView(CListFrameServices* pServices, QString strCompany, QWidget* pParent = nullptr);
    ~CCloudView() override;

    const QString& Company() const { return m_strCompany; }
    CRevListView* List() const { return m_pList; }
    CCloudCatalog& Catalog() { return *m_pCatalog; }
    // [CCloudView\tag] settings and the last catalogue file.
    void OnInitialUpdate();
    void SaveSettings();
    // The catalogue file into the list (the saved one when empty); the number of songs.
    int LoadCatalog(const QString& strPath = QString());
    void UpdateButtons() override;
    // Setting: the login dialog; a new or confirmed login is tried at once, kept when it works and
    // forgotten when it does not, and the catalogue is asked for again.
    void OnSetting();
    // A refused login: the password is forgotten here and in its private file.
    void ForgetPassword();
    QString StatusText() const;
    CColorButton* SettingButton() const { return m_pSetting; }
    CAdvCheckBox* ServerAppendBox() const { return m_pServerAppend; }

    // Asks the cloud worker (null: the request is logged only).
    std::function<void(const QString& strRequest, const QString& strCompany)> m_fnCloudRequest;
    // The frame's cloud side for the login dialog (set by the frame with its cloud worker).
    ICloudLoginHost* m_pLoginHost = nullptr;
    // The login dialog while it runs (null otherwise).
    CCloudDialog* ActiveDialog() const { return m_pDialog; }

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QString GetListLoadFile(const QString& strCompany) const override;
    void SetListLoadFile(const QString& strCompany, const QString& strPath) override;
    void PostCloudRequest(const QString& strRequest, const QString& strCompany) override;
    QString Section() const { return QStringLiteral("CCloudView\\") + m_strCompany; }
    bool TryLogin(const CloudCredentials& cred, bool bChanged);

    QString m_strCompany;
    CRevListView* m_pList;
    std::unique_ptr<CCloudCatalog> m_pCatalog;
    CColorButton* m_pSetting;
    CColorStatic* m_pStatus;
    CAdvCheckBox* m_pServerAppend;
    CCloudDialog* m_pDialog = nullptr;
};
