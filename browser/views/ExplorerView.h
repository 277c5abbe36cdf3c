#pragma once
// The web page view: a navigation bar ("Home", back, forward, an address box, " Go ") over an
// embedded browser. The browser sits behind IWebBrowserPane; the program's pane is a light one: a
// rich-text viewer for local pages (the user manual, with its links and pictures) that keeps its own
// history, and hands web addresses to the desktop's browser.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CColorButton;
class CColorComboBox;
class CIniFile;
class QTextBrowser;
class QUrl;

class IWebBrowserPane {
public:
    virtual ~IWebBrowserPane() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QString& strAddress) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    // Script-error dialogs off.
    virtual void SetSilent(bool bSilent) = 0;
};

// The light pane: local files are shown; http and https addresses open in the desktop's web browser
// and the page says so; anything else is named as not shown.
class CLightBrowserPane : public IWebBrowserPane {
public:
    explicit CLightBrowserPane(QWidget* pParent);
    QWidget* Widget() override;
    void Navigate(const QString& strAddress) override;
    void GoBack() override;
    void GoForward() override;
    void SetSilent(bool) override {}
    QStringList History() const { return m_arrHistory; }
    int Position() const { return m_nPosition; }
    QString Current() const { return m_nPosition >= 0 ? m_arrHistory.value(m_nPosition) : QString(); }
    // Opens a web address outside the program; false when it could not be handed on.
    std::function<bool(const QUrl&)> m_fnOpenExternal;  // default: the desktop's opener

private:
    // bOpen: a web address is handed to the desktop's browser (not when going back or forward to it).
    void Show(const QString& strAddress, bool bOpen);
    QTextBrowser* m_pView;
    QStringList m_arrHistory;
    int m_nPosition = -1;
};

class CExplorerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 52;
    static constexpr int kBarHeight = 28;
    static constexpr int IDC_HOME = 1033, IDC_BACK = 1034, IDC_FORWARD = 1035, IDC_GO = 1201, IDC_ADDRESS = 1220;

    // pBrowser: the embedded browser (null: the light pane).
    explicit CExplorerView(QWidget* pParent = nullptr, std::unique_ptr<IWebBrowserPane> pBrowser = nullptr);
    ~CExplorerView() override;

    // The manual's page under the data root (copied there from "Manual" beside the program).
    static QString ManualPage();
    // Copies the shipped manual into the data root where a file there is missing or differs.
    static void InstallManual();

    // The settings: [CToolsSetting] HomePage; the maker server's scheme and host.
    void LoadSettings(const CIniFile& ini);
    QString m_strServerScheme = QStringLiteral("https");
    QString m_strServerName = QStringLiteral("www.kt420mini.com");
    QString HomePage() const;

    void OnInitialUpdate();
    void OnHome();
    void OnBack();
    void OnForward();
    void OnGo();
    void ShowManual();
    void ShowHelpPage();
    void ShowServicePage();
    void LayoutControls(int cx, int cy);

    QString CurrentPage() const { return m_strCurrentPage; }
    CColorComboBox* AddressBox() const { return m_pAddress; }
    IWebBrowserPane* Browser() const { return m_pBrowser.get(); }
    CColorButton* Button(int nId) const;
    // The reachability test; default IsInternetReachable.
    std::function<bool()> m_fnOnline;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    bool Online() const;
    void ShowCurrent();

    std::unique_ptr<IWebBrowserPane> m_pBrowser;
    CColorComboBox* m_pAddress = nullptr;
    CColorButton* m_pHome = nullptr;
    CColorButton* m_pBack = nullptr;
    CColorButton* m_pForward = nullptr;
    CColorButton* m_pGo = nullptr;
    QString m_strHomePage;
    QString m_strCurrentPage;
};
