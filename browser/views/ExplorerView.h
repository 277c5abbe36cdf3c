#pragma once
// The web page view: a navigation bar ("Home", back, forward, reload or stop, an address box,
// " Go ") and the page's title over an embedded browser. The browser sits behind IWebBrowserPane;
// the program's pane is Qt WebEngine's Chromium, made on the first navigation so that a run that
// never shows a page never starts it.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CColorButton;
class CColorComboBox;
class CIniFile;
class QLabel;
class QWebEngineView;
class CWebPage;

class IWebBrowserPane {
public:
    virtual ~IWebBrowserPane() = default;
    virtual QWidget* Widget() = 0;
    virtual void Navigate(const QString& strAddress) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    virtual void Stop() = 0;
    // Script errors and the pages' console stay out of the log.
    virtual void SetSilent(bool bSilent) = 0;

    // What the page tells the bar; set by the view that holds the pane.
    std::function<void(const QString&)> m_fnAddressChanged;
    std::function<void(const QString&)> m_fnTitleChanged;
    std::function<void(bool)> m_fnLoading;
    std::function<void(const QString&)> m_fnNotice;
};

// Qt WebEngine in a holder widget. Links open in the same view (a link that asks for a new window
// too); downloads are refused and said; certificate errors and the pages' requests for camera,
// microphone or place are refused as Qt WebEngine does by default.
class CWebEnginePane : public IWebBrowserPane {
public:
    explicit CWebEnginePane(QWidget* pParent);
    ~CWebEnginePane() override;
    QWidget* Widget() override;
    void Navigate(const QString& strAddress) override;
    void GoBack() override;
    void GoForward() override;
    void Reload() override;
    void Stop() override;
    void SetSilent(bool bSilent) override;
    // Null until the first navigation.
    QWebEngineView* View() const { return m_pView; }

private:
    void MakeView();
    QWidget* m_pHolder;
    QWebEngineView* m_pView = nullptr;
    CWebPage* m_pPage = nullptr;
    bool m_bSilent = true;
};

class CExplorerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 52;
    static constexpr int kBarHeight = 28;
    static constexpr int kTitleHeight = 20;
    static constexpr int IDC_HOME = 1033, IDC_BACK = 1034, IDC_FORWARD = 1035, IDC_RELOAD = 1036, IDC_GO = 1201,
                         IDC_ADDRESS = 1220;

    // pBrowser: the embedded browser (null: Qt WebEngine).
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
    void OnReloadOrStop();
    void OnGo();
    void ShowManual();
    void ShowHelpPage();
    void ShowServicePage();
    void LayoutControls(int cx, int cy);

    QString CurrentPage() const { return m_strCurrentPage; }
    CColorComboBox* AddressBox() const { return m_pAddress; }
    IWebBrowserPane* Browser() const { return m_pBrowser.get(); }
    CColorButton* Button(int nId) const;
    // The line under the bar: the page's title, or what the view refused.
    QLabel* TitleLine() const { return m_pTitle; }
    // The reachability test; default IsInternetReachable.
    std::function<bool()> m_fnOnline;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool Online() const;
    void ShowCurrent();
    void ShowTitle(const QString& strTitle);

    std::unique_ptr<IWebBrowserPane> m_pBrowser;
    CColorComboBox* m_pAddress = nullptr;
    CColorButton* m_pHome = nullptr;
    CColorButton* m_pBack = nullptr;
    CColorButton* m_pForward = nullptr;
    CColorButton* m_pReload = nullptr;
    CColorButton* m_pGo = nullptr;
    QLabel* m_pTitle = nullptr;
    bool m_bLoading = false;
    bool m_bNavigated = false;
    QString m_strHomePage;
    QString m_strCurrentPage;
};
