/*
 * Puts a navigation bar and a title line over an embedded web browser, and keeps a local copy of
 * the manual to show when the network is out of reach. The commands choose an address into
 * m_strCurrentPage, and ShowCurrent hands it to the pane, which builds its web engine view on the
 * first Navigate. News flows back through the pane's callbacks, which update the address box,
 * title line and Reload/Stop button. LoadSettings has to run before OnInitialUpdate for a
 * configured home page to become the first page.
 */
#include "browser/views/ExplorerView.h"

#include <QCryptographicHash>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/DataRoot.h"
#include "platform/KeptFile.h"
#include "platform/WebEngineSetup.h"

#include "shell/CommandRunner.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

namespace {
const QColor kBack(0x25, 0x25, 0x26);  // 0x262525 as COLORREF (blue 0x26, green 0x25, red 0x25)
}

// ---- web engine pane ----

// Stands for the new window a link or script asks for: its first address goes to the view's own page
// (which keeps its history), and it goes away unloaded.
class CNewWindowPage : public QWebEnginePage {
public:
    // Shares the owner's profile and is its child, so a window that never asks for an address is
    // still freed with the owner.
    explicit CNewWindowPage(QWebEnginePage* pOwner) : QWebEnginePage(pOwner->profile(), pOwner), m_pOwner(pOwner) {}

protected:
    // Refuses each request, so nothing loads here. The first main-frame address is passed to the
    // owner, and m_bForwarded keeps a second request from steering the owner again before
    // deleteLater takes effect.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool bMainFrame) override
    {
        if (bMainFrame && m_pOwner && !m_bForwarded) {
            m_bForwarded = true;
            m_pOwner->setUrl(url);
            deleteLater();
        }
        return false;
    }

private:
    // Becomes null by itself if the owner is destroyed first, which the test before setUrl relies
    // on.
    QPointer<QWebEnginePage> m_pOwner;
    bool m_bForwarded = false;
};

// The page shown in the pane. m_bSilent decides whether scripts may open boxes and whether their
// errors are logged; the pane copies its own flag here when it makes the page and on each later
// SetSilent.
class CWebPage : public QWebEnginePage {
public:
    CWebPage(QWebEngineProfile* pProfile, QObject* pParent) : QWebEnginePage(pProfile, pParent) {}
    bool m_bSilent = true;

protected:
    // A link or script that asks for a new window opens in this view: the view has no windows of its own.
    QWebEnginePage* createWindow(WebWindowType) override { return new CNewWindowPage(this); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& strMessage, int nLine,
                                  const QString& strSource) override
    {
        // Warnings and info messages are dropped in either mode; only errors of a page that is not
        // silent are logged.
        if (!m_bSilent && level == ErrorMessageLevel)
            PrintMessage("ExplorerView : script error %s:%d %s\n", qUtf8Printable(strSource), nLine,
                         qUtf8Printable(strMessage));
    }
    // Silent, as the view is: a page's alert, confirm and prompt boxes would stop a venue's screen;
    // an alert is logged, a question answered no.
    void javaScriptAlert(const QUrl& url, const QString& strMessage) override
    {
        if (!m_bSilent)
            return QWebEnginePage::javaScriptAlert(url, strMessage);
        PrintMessage("ExplorerView : alert of %s: %s\n", qUtf8Printable(url.toString()), qUtf8Printable(strMessage));
    }
    bool javaScriptConfirm(const QUrl& url, const QString& strMessage) override
    {
        // False is what Cancel would give, so the script carries on without waiting for anyone.
        return m_bSilent ? false : QWebEnginePage::javaScriptConfirm(url, strMessage);
    }
    bool javaScriptPrompt(const QUrl& url, const QString& strMessage, const QString& strDefault,
                          QString* pResult) override
    {
        // When silent, pResult is left untouched; the false result tells the script that the
        // prompt was cancelled.
        return m_bSilent ? false : QWebEnginePage::javaScriptPrompt(url, strMessage, strDefault, pResult);
    }
};

// The holder exists from the start, so the owner can place and size it before there is any web
// view. It belongs to its Qt parent, not to this pane, which deletes only the view; the pane must
// therefore go before the holder does.
CWebEnginePane::CWebEnginePane(QWidget* pParent) : m_pHolder(new QWidget(pParent))
{
    auto* pLayout = new QVBoxLayout(m_pHolder);
    pLayout->setContentsMargins(0, 0, 0, 0);
}

CWebEnginePane::~CWebEnginePane()
{
    // The view goes first: its signals call into this pane.
    delete m_pView;
}

QWidget* CWebEnginePane::Widget()
{
    return m_pHolder;
}

// Builds the view and its page once; later calls return at once. Only Navigate calls this, so the
// other commands have to cope with a null view.
void CWebEnginePane::MakeView()
{
    if (m_pView)
        return;
    platform::PrepareWebEngine();
    m_pView = new QWebEngineView(m_pHolder);
    m_pView->setObjectName(QStringLiteral("ExplorerBrowser"));
    // The default profile keeps nothing on disk: no cookies or cache of the pages in the user's folders.
    m_pPage = new CWebPage(QWebEngineProfile::defaultProfile(), m_pView);
    // SetSilent may have been called before the page existed, as OnInitialUpdate does, so the
    // remembered flag is applied here.
    m_pPage->m_bSilent = m_bSilent;
    m_pView->setPage(m_pPage);
    m_pHolder->layout()->addWidget(m_pView);
    // The view is the context object of these connections, so they end with it and cannot call
    // into a pane whose view is gone.
    QObject::connect(m_pView, &QWebEngineView::urlChanged, m_pView, [this](const QUrl& url) {
        // A local page is shown as a plain path instead of a file: URL; Navigate accepts that form
        // again if the user presses Enter on it.
        if (m_fnAddressChanged)
            m_fnAddressChanged(url.isLocalFile() ? url.toLocalFile() : url.toString());
    });
    QObject::connect(m_pView, &QWebEngineView::titleChanged, m_pView, [this](const QString& strTitle) {
        if (m_fnTitleChanged)
            m_fnTitleChanged(strTitle);
    });
    QObject::connect(m_pView, &QWebEngineView::loadStarted, m_pView, [this] {
        if (m_fnLoading)
            m_fnLoading(true);
    });
    // The success flag is ignored: a failed or stopped load must also turn the button back to
    // "Reload".
    QObject::connect(m_pView, &QWebEngineView::loadFinished, m_pView, [this](bool) {
        if (m_fnLoading)
            m_fnLoading(false);
    });
    // Nothing is saved from a page: the view is the venue's window, not a browser for files.
    QObject::connect(m_pPage->profile(), &QWebEngineProfile::downloadRequested, m_pView,
                     [this](QWebEngineDownloadRequest* pDownload) {
                         // The profile is shared, so downloads of other pages using it are
                         // announced here too; those are left alone.
                         if (!pDownload || pDownload->page() != m_pPage)
                             return;
                         const QString strName = pDownload->downloadFileName();
                         pDownload->cancel();
                         PrintMessage("ExplorerView : download of %s refused\n",
                                      qUtf8Printable(pDownload->url().toString()));
                         if (m_fnNotice)
                             m_fnNotice(
                                 QStringLiteral("Download refused: \"%1\" (this view saves no files)").arg(strName));
                     });
}

void CWebEnginePane::Navigate(const QString& strAddress)
{
    MakeView();
    // fromUserInput turns an absolute path, such as the one from ManualPage, into a file: URL and
    // completes an address typed without a scheme.
    m_pView->setUrl(QUrl::fromUserInput(strAddress));
}

void CWebEnginePane::GoBack()
{
    if (m_pView)
        m_pView->back();
}

void CWebEnginePane::GoForward()
{
    if (m_pView)
        m_pView->forward();
}

void CWebEnginePane::Reload()
{
    if (m_pView)
        m_pView->reload();
}

void CWebEnginePane::Stop()
{
    if (m_pView)
        m_pView->stop();
}

// Kept in the pane as well as in the page, so that it works before and after the first navigation.
void CWebEnginePane::SetSilent(bool bSilent)
{
    m_bSilent = bSilent;
    if (m_pPage)
        m_pPage->m_bSilent = bSilent;
}

// ---- view ----

CExplorerView::CExplorerView(QWidget* pParent, std::unique_ptr<IWebBrowserPane> pBrowser)
    : QWidget(pParent), m_pBrowser(std::move(pBrowser))
{
    if (!m_pBrowser)
        m_pBrowser = std::make_unique<CWebEnginePane>(this);
    // A pane passed in may have been built under another parent. Changing the parent hides a
    // widget, hence the show() below.
    m_pBrowser->Widget()->setParent(this);
    m_pBrowser->Widget()->setObjectName(QStringLiteral("0xE900"));
    m_pBrowser->Widget()->show();
    m_pHome = new CColorButton(QStringLiteral("Home"), this);
    m_pBack = new CColorButton(QStringLiteral(" < "), this);
    m_pForward = new CColorButton(QStringLiteral(" > "), this);
    m_pReload = new CColorButton(QStringLiteral("Reload"), this);
    m_pGo = new CColorButton(QStringLiteral(" Go "), this);
    m_pBack->setAccessibleName(QStringLiteral("Back"));
    m_pForward->setAccessibleName(QStringLiteral("Forward"));
    m_pAddress = new CColorComboBox(this);
    m_pAddress->setEditable(true);
    // OnGo adds the entries itself, after completing the address and checking for duplicates.
    m_pAddress->setInsertPolicy(QComboBox::NoInsert);
    m_pAddress->setAccessibleName(QStringLiteral("Address"));
    m_pTitle = new QLabel(this);
    m_pTitle->setAccessibleDescription(QStringLiteral("Page title"));
    // The text comes from web pages; without this the label would render markup found in a title.
    m_pTitle->setTextFormat(Qt::PlainText);
    QPalette pal = m_pTitle->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_pTitle->setPalette(pal);
    // The 4 pixels on each side are the 8 that ShowTitle takes off the width.
    m_pTitle->setContentsMargins(4, 0, 4, 0);
    connect(m_pHome, &QPushButton::clicked, this, &CExplorerView::OnHome);
    connect(m_pBack, &QPushButton::clicked, this, &CExplorerView::OnBack);
    connect(m_pForward, &QPushButton::clicked, this, &CExplorerView::OnForward);
    connect(m_pReload, &QPushButton::clicked, this, &CExplorerView::OnReloadOrStop);
    connect(m_pGo, &QPushButton::clicked, this, &CExplorerView::OnGo);
    // Enter in the address box goes there, as " Go " does, and goes no further (the window's Enter plays).
    m_pAddress->lineEdit()->installEventFilter(this);
    // Following a link changes only the text in the box. m_strCurrentPage keeps the last address
    // asked for through the bar or a command.
    m_pBrowser->m_fnAddressChanged = [this](const QString& strAddress) { m_pAddress->setEditText(strAddress); };
    m_pBrowser->m_fnTitleChanged = [this](const QString& strTitle) { ShowTitle(strTitle); };
    // The notice leaves the "fullTitle" property alone, so the next title, or a new layout once a
    // title is known, puts the page's title back.
    m_pBrowser->m_fnNotice = [this](const QString& strNotice) {
        m_pTitle->setText(strNotice);
        m_pTitle->setToolTip(strNotice);
    };
    // The flag and the caption change together, so that OnReloadOrStop does what the button says.
    m_pBrowser->m_fnLoading = [this](bool bLoading) {
        m_bLoading = bLoading;
        m_pReload->setText(bLoading ? QStringLiteral("Stop") : QStringLiteral("Reload"));
    };
    // The starting page until a command or OnInitialUpdate finds the network reachable.
    m_strCurrentPage = ManualPage();
}

CExplorerView::~CExplorerView() = default;

QString CExplorerView::ManualPage()
{
    return GetDocumentsAppPath(QStringLiteral("Manual")) + QStringLiteral("/Manual.htm");
}

namespace {

// What the player put in the data root's manual folder, by name: the SHA-256 of each file as shipped.
// A file that still has its recorded hash is the user's untouched copy and may be replaced; one that
// differs is the user's own edit and stays.
constexpr const char* kszShippedRecord = ".shipped";

// Reads lines of the form hash, space, file name. A missing, unreadable or over 1 MiB record gives
// an empty table, and InstallManual then treats every differing file as the user's own.
QHash<QString, QByteArray> ReadShippedRecord(const QString& strFolder)
{
    QHash<QString, QByteArray> record;
    QFile f(strFolder + u'/' + QLatin1String(kszShippedRecord));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return record;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype i = line.indexOf(' ');
        // The first space must follow exactly 64 hash characters, so names may contain spaces
        // themselves. The empty piece after the last newline gives -1 and is skipped.
        if (i == 64)
            record.insert(QString::fromUtf8(line.mid(65)), line.left(64));
    }
    return record;
}

// 32 bytes become 64 lowercase hex characters, the length ReadShippedRecord checks for.
QByteArray Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

// Each shipped file meets one of four cases: absent in the target, it is written; identical, it is
// only recorded; different but still matching its recorded hash, it is replaced; different
// otherwise, it is kept as the user's edit.
void CExplorerView::InstallManual()
{
    const QDir shipped(platform::ProgramFolder() + QStringLiteral("/Manual"));
    const QString strTarget = GetDocumentsAppPath(QStringLiteral("Manual"));
    const QStringList arrNames = shipped.entryList(QDir::Files);
    if (arrNames.isEmpty()) {
        PrintMessage("InstallManual : no manual in %s\n", qUtf8Printable(shipped.path()));
        return;
    }
    QDir().mkpath(strTarget);
    const QHash<QString, QByteArray> installed = ReadShippedRecord(strTarget);
    // Starts from the old record, so entries for names that are no longer shipped survive.
    QHash<QString, QByteArray> record = installed;
    for (const QString& strName : arrNames) {
        QFile from(shipped.filePath(strName));
        if (!from.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = from.readAll();
        const QByteArray hash = Sha256Hex(bytes);
        const QString strPath = strTarget + u'/' + strName;
        QFile to(strPath);
        if (to.open(QIODevice::ReadOnly)) {
            const QByteArray present = to.readAll();
            // Closed before the replacement below, since an open handle can block replacing a file
            // on Windows.
            to.close();
            if (present == bytes) {
                // An identical file without an entry gains one here, so a later release can
                // recognise it as untouched.
                record.insert(strName, hash);
                continue;
            }
            // Only the copy a release put there, untouched, gives way to this release's.
            if (Sha256Hex(present) != installed.value(strName)) {
                // A name without an entry yields an empty hash, which never equals a real one, so
                // unknown files end up here as well.
                PrintMessage("InstallManual : %s was edited; kept\n", qUtf8Printable(strPath));
                continue;
            }
        }
        // The new hash is recorded only after a successful write. After a failure the old entry
        // still matches the old file, and the next run tries again.
        if (platform::ReplaceKeptFile(strPath, bytes))
            record.insert(strName, hash);
    }
    // Saves the record only when something changed, so an ordinary start writes nothing. The line
    // order is arbitrary, as the reader does not depend on it.
    if (record != installed) {
        QByteArray text;
        for (auto it = record.cbegin(); it != record.cend(); ++it)
            text += it.value() + ' ' + it.key().toUtf8() + '\n';
        platform::ReplaceKeptFile(strTarget + u'/' + QLatin1String(kszShippedRecord), text);
    }
}

void CExplorerView::LoadSettings(const CIniFile& ini)
{
    m_strHomePage = ini.ReadString(QStringLiteral("CToolsSetting"), QStringLiteral("HomePage"));
}

QString CExplorerView::HomePage() const
{
    // Without a configured page, home is the server's root, built from the scheme and host
    // members.
    return m_strHomePage.isEmpty() ? QStringLiteral("%1://%2").arg(m_strServerScheme, m_strServerName) : m_strHomePage;
}

// Looks up a bar button by its command id. Other ids, including IDC_ADDRESS, which is no button,
// give null.
CColorButton* CExplorerView::Button(int nId) const
{
    switch (nId) {
    case IDC_HOME: return m_pHome;
    case IDC_BACK: return m_pBack;
    case IDC_FORWARD: return m_pForward;
    case IDC_RELOAD: return m_pReload;
    case IDC_GO: return m_pGo;
    default: return nullptr;
    }
}

bool CExplorerView::Online() const
{
    return m_fnOnline ? m_fnOnline() : IsInternetReachable(FALSE) != 0;
}

void CExplorerView::ShowCurrent()
{
    // Set here, whichever command led to this, so that showEvent does not load the page a second
    // time.
    m_bNavigated = true;
    m_pAddress->setEditText(m_strCurrentPage);
    m_pBrowser->Navigate(m_strCurrentPage);
}

// Shows the title cut to the label's width, with the whole text in the tooltip. The "fullTitle"
// property keeps the uncut text, so LayoutControls can cut it afresh after a resize instead of
// shortening an already shortened one.
void CExplorerView::ShowTitle(const QString& strTitle)
{
    m_pTitle->setToolTip(strTitle);
    // A label 300 pixels wide leaves 292 for text; max keeps the width from going negative before
    // the first layout.
    m_pTitle->setText(m_pTitle->fontMetrics().elidedText(strTitle, Qt::ElideRight, std::max(0, m_pTitle->width() - 8)));
    m_pTitle->setProperty("fullTitle", strTitle);
}

// Prepares the first page but does not load it; showEvent or a command does that, so the web
// engine stays unstarted until then.
void CExplorerView::OnInitialUpdate()
{
    PrintMessage("%s\n", "ExplorerView");
    // Runs before the page is chosen, because offline the manual stays the current page and its
    // file should be in place by then.
    InstallManual();
    if (Online())
        m_strCurrentPage = HomePage();
    m_pAddress->setEditText(m_strCurrentPage);
    m_pBrowser->SetSilent(true);
    const QFont font = CApplicationFont().GetNormalFont();
    for (QWidget* w :
         {static_cast<QWidget*>(m_pHome), static_cast<QWidget*>(m_pBack), static_cast<QWidget*>(m_pForward),
          static_cast<QWidget*>(m_pReload), static_cast<QWidget*>(m_pGo), static_cast<QWidget*>(m_pAddress),
          static_cast<QWidget*>(m_pTitle)})
        w->setFont(font);
}

// Offline, the current page is loaded again instead: the manual, if nothing else has been chosen
// yet.
void CExplorerView::OnHome()
{
    if (Online())
        m_strCurrentPage = HomePage();
    ShowCurrent();
}

void CExplorerView::OnBack()
{
    m_pBrowser->GoBack();
}

void CExplorerView::OnForward()
{
    m_pBrowser->GoForward();
}

void CExplorerView::OnReloadOrStop()
{
    if (m_bLoading)
        m_pBrowser->Stop();
    else
        m_pBrowser->Reload();
}

void CExplorerView::OnGo()
{
    QString address = m_pAddress->currentText();
    // Also guards the address[0] below, which needs at least one character.
    if (address.isEmpty())
        return;
    if (address[0] == u'w' || address[0] == u'W')
        address = QStringLiteral("%1://").arg(m_strServerScheme) + address;
    // Compared after the scheme is added, so the short and the completed form share one entry. New
    // addresses go on top; known ones keep their place.
    if (m_pAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_pAddress->insertItem(0, address);
    m_strCurrentPage = address;
    ShowCurrent();
}

// Needs no reachability test, since the page is a local file.
void CExplorerView::ShowManual()
{
    m_strCurrentPage = ManualPage();
    ShowCurrent();
}

// Offline, the current page is shown again in place of the help page; ShowServicePage works the
// same way.
void CExplorerView::ShowHelpPage()
{
    if (Online())
        m_strCurrentPage = QStringLiteral("%1://%2/help/kt420iiivelmora.htm").arg(m_strServerScheme, m_strServerName);
    ShowCurrent();
}

void CExplorerView::ShowServicePage()
{
    if (Online())
        m_strCurrentPage = QStringLiteral("%1://%2/service.htm").arg(m_strServerScheme, m_strServerName);
    ShowCurrent();
}

// Four buttons run from the left, " Go " sits at the right and the address box fills the gap. With
// cx = 600 the buttons end at 210, " Go " starts at 546 and the box is 336 wide, exactly between
// them. Below 264 the box has no width left.
void CExplorerView::LayoutControls(int cx, int cy)
{
    m_pHome->setGeometry(2, 0, kButtonWidth, kBarHeight);
    m_pBack->setGeometry(kButtonWidth + 2, 0, kButtonWidth, kBarHeight);
    m_pForward->setGeometry(2 * kButtonWidth + 2, 0, kButtonWidth, kBarHeight);
    m_pReload->setGeometry(3 * kButtonWidth + 2, 0, kButtonWidth, kBarHeight);
    const int goX = cx - kButtonWidth - 2;
    m_pGo->setGeometry(goX, 0, kButtonWidth, kBarHeight);
    const int boxWidth = std::max(0, cx - 5 * kButtonWidth - 4);
    m_pAddress->setGeometry(goX - boxWidth, 0, boxWidth, kBarHeight);
    m_pTitle->setGeometry(0, kBarHeight, cx, kTitleHeight);
    // Must follow the setGeometry above, because ShowTitle cuts the text to the label's new width.
    // The property is invalid until the first title arrives, and then nothing is redone.
    if (const QVariant title = m_pTitle->property("fullTitle"); title.isValid())
        ShowTitle(title.toString());
    const int top = kBarHeight + kTitleHeight;
    // The browser starts at 48, under the bar and the title line; a window shorter than that gives
    // it zero height.
    m_pBrowser->Widget()->setGeometry(0, top, cx, std::max(0, cy - top));
}

void CExplorerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBack);
}

void CExplorerView::resizeEvent(QResizeEvent* pEvent)
{
    LayoutControls(pEvent->size().width(), pEvent->size().height());
}

bool CExplorerView::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The filter sits on the combo box's inner line edit, which is what receives the typing.
    if (pWatched == m_pAddress->lineEdit() && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad.
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            OnGo();
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// Only the first showing without an earlier navigation loads a page; hiding and showing the view
// again leaves the page as it is. OnInitialUpdate should have run by then, or the manual is shown
// even when online.
void CExplorerView::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // Opened from the tree before any page was asked for: the current page (the home page online,
    // else the manual) rather than an empty pane.
    if (!m_bNavigated)
        ShowCurrent();
}
