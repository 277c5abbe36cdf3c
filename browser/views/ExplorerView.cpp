#include "browser/views/ExplorerView.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

#include "platform/DataRoot.h"
#include "platform/KeptFile.h"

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

// ---- light pane ----

namespace {
bool IsWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// xdg-open takes the address as its one argument (no shell); where it is missing, Qt's own opener.
bool OpenInDesktopBrowser(const QUrl& url)
{
    const QString strOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!strOpen.isEmpty())
        return QProcess::startDetached(strOpen, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}
}  // namespace

CLightBrowserPane::CLightBrowserPane(QWidget* pParent) : m_pView(new QTextBrowser(pParent))
{
    m_fnOpenExternal = OpenInDesktopBrowser;
    m_pView->setOpenLinks(false);
    QObject::connect(m_pView, &QTextBrowser::anchorClicked, m_pView, [this](const QUrl& url) {
        // A link of a shown page is taken relative to that page (its own anchors included).
        const QUrl base = m_pView->source();
        Navigate((url.isRelative() && base.isValid() ? base.resolved(url) : url).toString());
    });
}

QWidget* CLightBrowserPane::Widget()
{
    return m_pView;
}

void CLightBrowserPane::Navigate(const QString& strAddress)
{
    while (m_arrHistory.size() > m_nPosition + 1)
        m_arrHistory.removeLast();
    m_arrHistory.append(strAddress);
    m_nPosition = static_cast<int>(m_arrHistory.size()) - 1;
    Show(strAddress, true);
}

void CLightBrowserPane::GoBack()
{
    if (m_nPosition > 0)
        Show(m_arrHistory[--m_nPosition], false);
}

void CLightBrowserPane::GoForward()
{
    if (m_nPosition + 1 < m_arrHistory.size())
        Show(m_arrHistory[++m_nPosition], false);
}

void CLightBrowserPane::Show(const QString& strAddress, bool bOpen)
{
    const QUrl url = QUrl::fromUserInput(strAddress);
    if (url.isLocalFile()) {
        if (QFileInfo(url.toLocalFile()).isFile()) {
            m_pView->setSource(url);
            return;
        }
        m_pView->setPlainText(QStringLiteral("%1\n\nThis page was not found.").arg(strAddress));
        PrintMessage("ExplorerView : %s not found\n", qUtf8Printable(strAddress));
        return;
    }
    if (!IsWebAddress(url)) {
        m_pView->setPlainText(QStringLiteral("%1\n\nThis address cannot be shown.").arg(strAddress));
        return;
    }
    // The view shows local pages only: web pages open in the desktop's browser.
    if (!bOpen) {
        m_pView->setPlainText(QStringLiteral("%1\n\nThis page opens in the system web browser.").arg(strAddress));
        return;
    }
    const bool bOpened = m_fnOpenExternal && m_fnOpenExternal(url);
    PrintMessage("ExplorerView : %s %s\n", qUtf8Printable(url.toString()),
                 bOpened ? "opened in the system web browser" : "could not be opened");
    m_pView->setPlainText(bOpened ? QStringLiteral("%1\n\nThis page opened in the system web browser.").arg(strAddress)
                                  : QStringLiteral("%1\n\nThis page could not be opened: no web browser was found "
                                                   "(install one, for example the firefox-esr package).")
                                        .arg(strAddress));
}

// ---- view ----

CExplorerView::CExplorerView(QWidget* pParent, std::unique_ptr<IWebBrowserPane> pBrowser)
    : QWidget(pParent), m_pBrowser(std::move(pBrowser))
{
    if (!m_pBrowser)
        m_pBrowser = std::make_unique<CLightBrowserPane>(this);
    m_pBrowser->Widget()->setParent(this);
    m_pBrowser->Widget()->setObjectName(QStringLiteral("0xE900"));
    m_pBrowser->Widget()->show();
    m_pHome = new CColorButton(QStringLiteral("Home"), this);
    m_pBack = new CColorButton(QStringLiteral(" < "), this);
    m_pForward = new CColorButton(QStringLiteral(" > "), this);
    m_pGo = new CColorButton(QStringLiteral(" Go "), this);
    m_pAddress = new CColorComboBox(this);
    m_pAddress->setEditable(true);
    m_pAddress->setInsertPolicy(QComboBox::NoInsert);
    connect(m_pHome, &QPushButton::clicked, this, &CExplorerView::OnHome);
    connect(m_pBack, &QPushButton::clicked, this, &CExplorerView::OnBack);
    connect(m_pForward, &QPushButton::clicked, this, &CExplorerView::OnForward);
    connect(m_pGo, &QPushButton::clicked, this, &CExplorerView::OnGo);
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

QHash<QString, QByteArray> ReadShippedRecord(const QString& strFolder)
{
    QHash<QString, QByteArray> record;
    QFile f(strFolder + u'/' + QLatin1String(kszShippedRecord));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return record;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype i = line.indexOf(' ');
        if (i == 64)
            record.insert(QString::fromUtf8(line.mid(65)), line.left(64));
    }
    return record;
}

QByteArray Sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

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
            to.close();
            if (present == bytes) {
                record.insert(strName, hash);
                continue;
            }
            // Only the copy a release put there, untouched, gives way to this release's.
            if (Sha256Hex(present) != installed.value(strName)) {
                PrintMessage("InstallManual : %s was edited; kept\n", qUtf8Printable(strPath));
                continue;
            }
        }
        if (platform::ReplaceKeptFile(strPath, bytes))
            record.insert(strName, hash);
    }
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
    return m_strHomePage.isEmpty() ? QStringLiteral("%1://%2").arg(m_strServerScheme, m_strServerName) : m_strHomePage;
}

CColorButton* CExplorerView::Button(int nId) const
{
    switch (nId) {
    case IDC_HOME: return m_pHome;
    case IDC_BACK: return m_pBack;
    case IDC_FORWARD: return m_pForward;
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
    m_pAddress->setEditText(m_strCurrentPage);
    m_pBrowser->Navigate(m_strCurrentPage);
}

void CExplorerView::OnInitialUpdate()
{
    PrintMessage("%s\n", "ExplorerView");
    InstallManual();
    if (Online())
        m_strCurrentPage = HomePage();
    m_pAddress->setEditText(m_strCurrentPage);
    m_pBrowser->SetSilent(true);
    const QFont font = CApplicationFont().GetNormalFont();
    for (QWidget* w :
         {static_cast<QWidget*>(m_pHome), static_cast<QWidget*>(m_pBack), static_cast<QWidget*>(m_pForward),
          static_cast<QWidget*>(m_pGo), static_cast<QWidget*>(m_pAddress)})
        w->setFont(font);
}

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

void CExplorerView::OnGo()
{
    QString address = m_pAddress->currentText();
    if (address.isEmpty())
        return;
    if (address[0] == u'w' || address[0] == u'W')
        address = QStringLiteral("%1://").arg(m_strServerScheme) + address;
    if (m_pAddress->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_pAddress->insertItem(0, address);
    m_strCurrentPage = address;
    ShowCurrent();
}

void CExplorerView::ShowManual()
{
    m_strCurrentPage = ManualPage();
    ShowCurrent();
}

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

void CExplorerView::LayoutControls(int cx, int cy)
{
    m_pHome->setGeometry(2, 0, kButtonWidth, kBarHeight);
    m_pBack->setGeometry(kButtonWidth + 2, 0, kButtonWidth, kBarHeight);
    m_pForward->setGeometry(2 * kButtonWidth + 2, 0, kButtonWidth, kBarHeight);
    const int goX = cx - kButtonWidth - 2;
    m_pGo->setGeometry(goX, 0, kButtonWidth, kBarHeight);
    const int boxWidth = std::max(0, cx - 4 * kButtonWidth - 4);
    m_pAddress->setGeometry(goX - boxWidth, 0, boxWidth, kBarHeight);
    m_pBrowser->Widget()->setGeometry(0, kBarHeight, cx, std::max(0, cy - kBarHeight));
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
