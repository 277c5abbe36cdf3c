// The window's bars and docked pane: the control pane with its hosted dialogs, the status bar's
// panes, the title, and the window's placement from the settings.
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QThread>

#include "browser/tree/DirSplitterView.h"
#include "browser/tree/DirTreeView.h"
#include "engines/eq/EqualizerDialog.h"
#include "engines/midi/AudioDialog.h"
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameSettingsServices.h"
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
    makers.fnPreview = [](QWidget* pParent) -> QWidget* {
        auto* p = new CDrawDialog(pParent);
        p->OnInitDialog();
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
        QMetaObject::invokeMethod(this, [this, strText] { statusBar()->showMessage(strText); }, Qt::QueuedConnection);
        return;
    }
    statusBar()->showMessage(strText);
}

QString CMainFrame::FrameTitle() const
{
    // The server the player updates from and its cloud talks to; the version is the build's, as About shows.
    const QString strAddress = QStringLiteral("%1://%2").arg(GetUpdateServerScheme(), GetUpdateServerName());
    return QStringLiteral("%1 - %2 ").arg(strAddress, QStringLiteral("KT420 Mini")) + QStringLiteral("Cloud v")
           + GetBuildVersionString();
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
    auto get = [pIni, &fr](const char* szKey, int nDefault) { return ReadCheckedInt(*pIni, fr, QString::fromLatin1(szKey), nDefault); };
    QRect r(get("nLeft", 24), get("nTop", 12), get("nWidth", 1100), get("nHeight", 720));
    // A window that would open off every screen, or of no size, opens at the defaults.
    bool bOnScreen = false;
    for (QScreen* s : QGuiApplication::screens())
        bOnScreen = bOnScreen || s->availableGeometry().intersects(r);
    if (r.width() < 200 || r.height() < 150 || r.width() > 20000 || r.height() > 20000
        || (!QGuiApplication::screens().isEmpty() && !bOnScreen)) {
        PrintMessage("CMainFrame : window position %d,%d %dx%d not usable, defaults taken\n", r.left(), r.top(),
                     r.width(), r.height());
        r = QRect(24, 12, 1100, 720);
    }
    setGeometry(r);
    const QString strBars = pIni->ReadString(QStringLiteral("DockBarState"), QStringLiteral("State"));
    if (!strBars.isEmpty() && !restoreState(QByteArray::fromBase64(strBars.toLatin1())))
        PrintMessage("settings [DockBarState] State not usable, the bars keep their places\n");
    if (m_pMainSplitter)
        ApplyDefaultSplitterSizes();
    if (pIni->GetInt(QStringLiteral("CMainFrame"), QStringLiteral("WndStatus"), 1) == 3)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::ApplyFileBrowserRow()
{
    if (!m_pRightSplitter)
        return;
    if (m_bShowFileBrowser) {
        if (m_pRightSplitter->HiddenRow() == 1)
            m_pRightSplitter->ShowRow();
        m_pRightSplitter->ShowPane(m_nLowerViewId);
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
}
