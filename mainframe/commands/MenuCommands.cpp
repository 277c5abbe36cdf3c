// The frame's menu: View (status bar, file browser, screen), Help (configuration files, restart,
// about), the status bar's cancel, and the input-hook keys.
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <atomic>

#include "mainframe/MainFrame.h"
#include "platform/RegistryStore.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"
#include "shell/Paths.h"

std::atomic<int> g_bCancelJob{0};

namespace {
const char kszConfigFilter[] = "KT420 Mini Config File (*.INI);;All Files (*)";
}

void CMainFrame::CreateFrameMenus()
{
    menuBar()->clear();
    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    pFile->addAction(QStringLiteral("E&xit"), this, [this] { close(); });

    QMenu* pView = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* pStatus = pView->addAction(QStringLiteral("&Status Bar"));
    pStatus->setCheckable(true);
    pStatus->setChecked(true);
    connect(pStatus, &QAction::toggled, this, [this](bool b) { statusBar()->setVisible(b); });
    QAction* pBrowser = pView->addAction(QStringLiteral("File Browser"));
    pBrowser->setCheckable(true);
    connect(pBrowser, &QAction::triggered, this, [this] { OnViewFileBrowser(); });
    QAction* pScreen = pView->addAction(QStringLiteral("Screen View"));
    pScreen->setCheckable(true);
    connect(pScreen, &QAction::triggered, this, [this] { OnViewScreen(); });
    QAction* pPanel = pView->addAction(QStringLiteral("Panel Bar"));
    pPanel->setCheckable(true);
    connect(pPanel, &QAction::triggered, this, [this] { OnViewPanelBar(); });
    connect(pView, &QMenu::aboutToShow, this, [this, pBrowser, pScreen, pPanel] {
        pPanel->setChecked(m_pControlDock && m_pControlDock->isVisible());
        pPanel->setEnabled(m_pControlDock != nullptr);
        pBrowser->setChecked(m_bShowFileBrowser != 0);
        pScreen->setChecked(m_panel.GetShowScreen() != 0);
        pScreen->setEnabled(m_pDrawScreen != nullptr);
    });

    CreateToolsMenu();

    QMenu* pHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    AddHelpPageCommands(pHelp);
    AddHelpUpdateCommands(pHelp);
    // Both replace or copy the whole settings file, its password too: they ask for it like the Tools dialogs.
    pHelp->addAction(QStringLiteral("Save Config"), this, [this] {
        if (!CheckSettingPassword())
            return;
        const QString strStart = RememberedConfig().isEmpty()
                                     ? GetDocumentsAppPath(QStringLiteral("History\\Default KT420Mini.ini"))
                                     : RememberedConfig();
        const QString strPath = QFileDialog::getSaveFileName(this, QStringLiteral("Save Config"), strStart,
                                                             QString::fromLatin1(kszConfigFilter));
        if (!strPath.isEmpty())
            SaveConfigTo(strPath);
    });
    QAction* pLoad = pHelp->addAction(QStringLiteral("Load Config"), this, [this] {
        if (!QFileInfo::exists(RememberedConfig()) || !CheckSettingPassword())
            return;
        const QString strPath = QFileDialog::getOpenFileName(this, QStringLiteral("Load Config"), RememberedConfig(),
                                                             QString::fromLatin1(kszConfigFilter));
        if (strPath.isEmpty())
            return;
        if (QMessageBox::question(this, windowTitle(), QStringLiteral("Do you want to close the program?")) ==
                QMessageBox::Yes &&
            LoadConfigFrom(strPath))
            PostMessage(WM_CLOSE, 0, 0);
    });
    connect(pHelp, &QMenu::aboutToShow, this,
            [this, pLoad] { pLoad->setEnabled(QFileInfo::exists(RememberedConfig())); });
    pHelp->addAction(QStringLiteral("Restart KT420 Mini Program"), this, [this] { OnHelpRestart(); });
    AddHelpRestartCommands(pHelp);
    pHelp->addSeparator();
    pHelp->addAction(QStringLiteral("&About KT420 Mini"), this, [] {
        if (CTunedeckApp* pApp = TheApp())
            pApp->OnAppAbout();
    });
}

void CMainFrame::OnViewScreen()
{
    if (!m_pDrawScreen)
        return;
    m_panel.ToggleShowScreen();
    m_pDrawScreen->setVisible(m_panel.GetShowScreen() != 0);
    SetRenderEvent();
}

QString CMainFrame::RememberedConfig() const
{
    QString strPath;
    platform::RegReadString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey(QStringLiteral("Settings")),
                            QStringLiteral("Config"), strPath);
    return strPath;
}

bool CMainFrame::SaveConfigTo(const QString& strPath)
{
    const QString strIni = GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
    QFile::remove(strPath + QStringLiteral(".tmp"));
    // The copy lands beside the target first, so a failed copy leaves the old file whole.
    if (!QFile::copy(strIni, strPath + QStringLiteral(".tmp"))) {
        PrintMessage("Save Config : cannot copy %s to %s\n", qUtf8Printable(strIni), qUtf8Printable(strPath));
        return false;
    }
    QFile::remove(strPath);
    if (!QFile::rename(strPath + QStringLiteral(".tmp"), strPath))
        return false;
    platform::RegWriteString(platform::RegistryRoot::CurrentUser, CTunedeckApp::ProfileKey(QStringLiteral("Settings")),
                             QStringLiteral("Config"), strPath);
    return true;
}

bool CMainFrame::LoadConfigFrom(const QString& strPath)
{
    if (!QFileInfo(strPath).isFile())
        return false;
    return platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                    CTunedeckApp::ProfileKey(QStringLiteral("Settings")), QStringLiteral("Change"),
                                    strPath);
}

void CMainFrame::OnStatusCancel()
{
    if (g_bCancelJob)
        return;
    if (m_dwCmdProcessId != 0 &&
        QMessageBox::question(this, windowTitle(), QStringLiteral("Do you really want to cancel(Yes/No)?")) !=
            QMessageBox::Yes)
        return;
    g_bCancelJob = 1;
}

int CMainFrame::HookKeyToHotKey(int nVirtualKey)
{
    if (nVirtualKey >= 48 && nVirtualKey <= 57)
        return nVirtualKey + 2;
    switch (nVirtualKey) {
    case 8: return 60;
    case 13:
    case 181: return 3;
    case 33: return 44;
    case 34: return 45;
    case 37: return 38;
    case 38: return 41;
    case 39: return 39;
    case 40: return 40;
    case 113: return 6;
    case 179: return 13;
    case 180: return 4;
    default: return 0;
    }
}

LRESULT CMainFrame::OnKeyboardUserMsg(LPARAM lParam)
{
    const int nKey = static_cast<int>(lParam);
    if (nKey == 93) {
        if (m_comm.bPowerMode && m_numberEntry.StartPowerEntry())
            SetRenderEvent();
        return 1;
    }
    if (nKey == 172) {
        OnHotKey(49, 0);
        return 1;
    }
    // The hook's keys act only while the karaoke screen covers the desktop.
    if (m_pDrawScreen && m_panel.GetShowScreen() && m_pDrawScreen->IsFullScreen())
        if (const int nCode = HookKeyToHotKey(nKey))
            OnHotKey(nCode, 0);
    return 1;
}
