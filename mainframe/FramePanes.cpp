// The window's bars and docked pane: the control pane with its hosted dialogs, the status bar's
// panes, the title, and the window's placement from the settings.
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>

#include "browser/tree/DirSplitterView.h"
#include "browser/tree/DirTreeView.h"
#include "engines/eq/EqualizerDialog.h"
#include "engines/midi/AudioDialog.h"
#include "mainframe/FrameDrawScreen.h"
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameSettingsServices.h"
#include "platform/KeptFile.h"
#include "remote/cloud/ServerSettings.h"
#include "screen/d3d/DrawDialog.h"
#include "settings/panel/NewPaneDialog.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Version.h"

void CMainFrame::CreateControlPane()
{
    if (m_pControlDock)
        return;
    CNewPaneDialog::ChildMakers makers;
    makers.fnPreview = [this](QWidget* pParent) -> QWidget* {
        auto* p = new CDrawDialog(pParent);
        p->OnInitDialog();
        if (m_pScreenLayers)
            m_pScreenLayers->SetPreview(p);
        return p;
    };
    makers.fnEqualizer = [this](QWidget* pParent) -> QWidget* {
        auto* p = new CEqualizerDialog(pParent);
        p->setWindowFlags(Qt::Widget);
        p->SetNotifyWindow(GetSafeHwnd());
        m_pEqualizerDialog = p;
        return p;
    };
    makers.fnAudio = [this](QWidget* pParent) -> QWidget* {
        auto* p = new CAudioDialog(pParent);
        p->setWindowFlags(Qt::Widget);
        p->SetNotifyWindow(GetSafeHwnd());
        m_pAudioDialog = p;
        return p;
    };
    m_pControlDock = new QDockWidget(QStringLiteral("KT420Mini Control panel"), this);
    m_pControlDock->setObjectName(QStringLiteral("ControlPane"));
    // Docked for good: it can be resized, not floated, hidden or closed.
    m_pControlDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_pControlDock->setAllowedAreas(Qt::TopDockWidgetArea);
    m_pControlPane = new CNewPaneDialog(SettingsServices().Panel(), makers, m_pControlDock);
    m_pControlPane->setMinimumHeight(150);
    m_pControlDock->setWidget(m_pControlPane);
    addDockWidget(Qt::TopDockWidgetArea, m_pControlDock);
}

void CMainFrame::CreateStatusPanes()
{
    statusBar()->showMessage(QStringLiteral("Ready"));
    // A settings, list, queue or history file that could not be saved is said where the user looks.
    platform::SetKeptFileNotice([this](const QString& strText) { ShowStatusMessage(strText); });
    m_pCancelLabel = new QLabel(this);
    m_pCancelLabel->setObjectName(QStringLiteral("CancelPane"));
    m_pCancelLabel->hide();
    m_pCancelLabel->installEventFilter(this);
    statusBar()->addPermanentWidget(m_pCancelLabel);
    m_pLoadPane = new QLabel(QStringLiteral("Mem  0% CPU  0% FPS  0"), this);
    m_pLoadPane->setObjectName(QStringLiteral("LoadPane"));
    m_pLoadPane->setMinimumWidth(180);
    statusBar()->addPermanentWidget(m_pLoadPane);
    m_pCapsPane = new QLabel(this);
    m_pCapsPane->setFixedWidth(30);
    statusBar()->addPermanentWidget(m_pCapsPane);
    m_pNumPane = new QLabel(this);
    m_pNumPane->setFixedWidth(35);
    statusBar()->addPermanentWidget(m_pNumPane);
}

void CMainFrame::ShowStatusMessage(const QString& strText)
{
    // Safe from any thread: the text reaches the bar on the window's own thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, strText] { statusBar()->showMessage(strText); }, Qt::QueuedConnection);
        return;
    }
    statusBar()->showMessage(strText);
}

QString CMainFrame::FrameTitle() const
{
    // The server the player updates from and its cloud talks to; the version is the build's, as About shows.
    const QString strAddress = QStringLiteral("%1://%2").arg(GetUpdateServerScheme(), GetUpdateServerName());
    return QStringLiteral("%1 - %2 ").arg(strAddress, QStringLiteral("KT420 Mini")) + QStringLiteral("Cloud v") +
           GetBuildVersionString();
}

void CMainFrame::OnUpdateFrameTitle()
{
    setWindowTitle(FrameTitle());
}

void CMainFrame::RestoreWindowPlacement()
{
    const CIniFile* pIni = GetAppIniFile();
    if (!pIni || ReadCheckedInt(*pIni, QStringLiteral("Settings"), QStringLiteral("SavePosition"), 1) == 0)
        return;
    const QString fr = QStringLiteral("CMainFrame\\Frame");
    auto get = [pIni, &fr](const char* szKey, int nDefault) {
        return ReadCheckedInt(*pIni, fr, QString::fromLatin1(szKey), nDefault);
    };
    QRect r(get("nLeft", 24), get("nTop", 12), get("nWidth", 1100), get("nHeight", 720));
    // A window that would open off every screen, or of no size, opens at the defaults.
    bool bOnScreen = false;
    for (QScreen* s : QGuiApplication::screens())
        bOnScreen = bOnScreen || s->availableGeometry().intersects(r);
    if (r.width() < 200 || r.height() < 150 || r.width() > 20000 || r.height() > 20000 ||
        (!QGuiApplication::screens().isEmpty() && !bOnScreen)) {
        PrintMessage("CMainFrame : window position %d,%d %dx%d not usable, defaults taken\n", r.left(), r.top(),
                     r.width(), r.height());
        r = QRect(24, 12, 1100, 720);
    }
    setGeometry(r);
    const QString strBars = pIni->ReadString(QStringLiteral("DockBarState"), QStringLiteral("State"));
    // The bar state holds the dock's height beside the central area's: it comes back right only once
    // the window's new geometry has been laid out.
    QMetaObject::invokeMethod(
        this, [this, strBars] { RestoreBarState(strBars); }, Qt::QueuedConnection);
    if (m_pMainSplitter)
        ApplyDefaultSplitterSizes();
    if (pIni->GetInt(QStringLiteral("CMainFrame"), QStringLiteral("WndStatus"), 1) == 3)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::RestoreBarState(const QString& strBars)
{
    if (layout())
        layout()->activate();
    if (!strBars.isEmpty() && !restoreState(QByteArray::fromBase64(strBars.toLatin1())))
        PrintMessage("settings [DockBarState] State not usable, the bars keep their places\n");
    LoadSplitterState();
}

namespace {

// Sizes of a splitter's shown panes so each gets at least its minimum and together they fill the
// splitter: what a short pane lacks comes from the largest ones. Hidden panes keep their value.
QList<int> ClampedSizes(const QSplitter& splitter, const QList<int>& arrMinimum)
{
    QList<int> s = splitter.sizes();
    QList<int> shown;
    int nTotal = 0, nMinimum = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (!splitter.widget(i) || splitter.widget(i)->isHidden())
            continue;
        shown << i;
        nTotal += std::max(s[i], 0);
        nMinimum += arrMinimum.value(i, arrMinimum.isEmpty() ? 0 : arrMinimum.last());
    }
    const int nExtent = splitter.orientation() == Qt::Horizontal ? splitter.width() : splitter.height();
    const int nSpace = nExtent > 0 ? nExtent - splitter.handleWidth() * std::max<int>(shown.size() - 1, 0) : nTotal;
    if (shown.isEmpty() || nSpace <= 0)
        return s;
    auto minimumOf = [&](int i) {
        const int m = arrMinimum.value(i, arrMinimum.isEmpty() ? 0 : arrMinimum.last());
        // A window too small for every minimum shares its space by the minimums' proportions.
        return nMinimum > nSpace ? m * nSpace / std::max(nMinimum, 1) : m;
    };
    int nSum = 0;
    for (int i : shown) {
        s[i] = std::clamp(s[i], minimumOf(i), nSpace);
        nSum += s[i];
    }
    while (nSum > nSpace) {
        int nLargest = -1;
        for (int i : shown)
            if (s[i] > minimumOf(i) && (nLargest < 0 || s[i] - minimumOf(i) > s[nLargest] - minimumOf(nLargest)))
                nLargest = i;
        if (nLargest < 0)
            break;
        const int nTake = std::min(nSum - nSpace, s[nLargest] - minimumOf(nLargest));
        s[nLargest] -= nTake;
        nSum -= nTake;
    }
    if (nSum < nSpace)
        s[shown.last()] += nSpace - nSum;
    return s;
}

}  // namespace

void CMainFrame::ClampPaneSizes()
{
    // The dock keeps its panel's own height at least and leaves most of the window to the lists.
    if (m_pControlDock && m_pControlDock->isVisible()) {
        const int nLeast = std::max(m_pControlDock->minimumSizeHint().height(), m_pControlDock->minimumHeight());
        const int nMost = std::max(nLeast, height() * 2 / 5);
        const int nHeight = m_pControlDock->height();
        if (nHeight < nLeast || nHeight > nMost)
            resizeDocks({m_pControlDock}, {std::clamp(nHeight, nLeast, nMost)}, Qt::Vertical);
        if (layout())
            layout()->activate();
    }
    // The source tree, rotation and favourites rows; the list host and the file browser beside them.
    // The left column never takes more than half the window.
    const int nListsWidth = m_pMainSplitter ? std::max(400, m_pMainSplitter->width() / 2) : 400;
    // The tree is wide enough for its catalogue names two levels in, and tall enough for its eight views.
    const std::pair<QSplitter*, QList<int>> splitters[] = {{m_pMainSplitter, {200, nListsWidth}},
                                                           {m_pLeftSplitter, {172, 80, 150}},
                                                           {m_pRightSplitter, {150, 130}}};
    for (const auto& [pSplitter, arrMinimum] : splitters) {
        if (!pSplitter)
            continue;
        const QList<int> s = ClampedSizes(*pSplitter, arrMinimum);
        if (s != pSplitter->sizes())
            pSplitter->setSizes(s);
    }
}

void CMainFrame::ApplyFileBrowserRow()
{
    if (!m_pRightSplitter)
        return;
    if (m_bShowFileBrowser) {
        if (m_pRightSplitter->HiddenRow() == 1)
            m_pRightSplitter->ShowRow();
        m_pRightSplitter->ShowPane(m_nLowerViewId);
        ClampPaneSizes();
    } else if (m_pRightSplitter->HiddenRow() != 1) {
        m_pRightSplitter->HideRow();
    }
}

void CMainFrame::SaveSplitterState()
{
    if (m_pLeftSplitter)
        m_pLeftSplitter->SaveState(QStringLiteral("LeftSplitter"));
    if (m_pRightSplitter)
        m_pRightSplitter->SaveState(QStringLiteral("RightSplitter"));
    if (m_pMainSplitter)
        m_pMainSplitter->SaveState(QStringLiteral("MainSplitter"));
}

void CMainFrame::LoadSplitterState()
{
    if (m_pLeftSplitter)
        m_pLeftSplitter->LoadState(QStringLiteral("LeftSplitter"));
    if (m_pRightSplitter)
        m_pRightSplitter->LoadState(QStringLiteral("RightSplitter"));
    if (m_pMainSplitter)
        m_pMainSplitter->LoadState(QStringLiteral("MainSplitter"));
    ClampPaneSizes();
}
