/*
 * Couples a cloud catalogue to the list-host view: the catalogue works on the list's items, while
 * the bar's controls and the settings file work on the catalogue. The constructor builds the
 * parts; OnInitialUpdate must follow it to read the stored settings and load the songs. OnSetting
 * runs the login dialog, passes a complete entry to TryLogin, and then saves whatever mail and
 * password the catalogue holds by that point. The company tag selects the settings section, the
 * prefix of the downloaded files and the names shown.
 */
#include "mainframe/views/CloudView.h"

#include <QDir>
#include <QResizeEvent>

#include "remote/cloud/CloudDialog.h"
#include "shell/Algorithms.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/BarLayout.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSplitButton.h"

namespace {
constexpr CListHostView::ControlIds kIds{CCloudView::IDC_SEARCH_BOX, CCloudView::IDC_SEARCH, 0, 0, 0, 0,
                                         CCloudView::IDC_ALL};
}

CCloudView::CCloudView(CListFrameServices* pServices, QString strCompany, QWidget* pParent)
    : CListHostView(pServices, kIds, pParent), m_strCompany(std::move(strCompany))
{
    m_strSearchCaption = QStringLiteral("Search - My Cloud");
    m_bClearBoxOnAll = true;
    m_pList = new CRevListView(LIST_ID_CLOUD, pServices, this);
    connect(m_pList, &CRevListView::ListChanged, this, [this] { UpdateButtons(); });
    SetCurrentList(m_pList);
    // The host interface is a private base, so the conversion has to be made here, inside the
    // class; make_unique could not do it. The list must already exist, because the catalogue is
    // given the address of its items.
    m_pCatalog = std::make_unique<CCloudCatalog>(static_cast<ICloudCatalogHost*>(this), &m_pList->List(), m_strCompany);
    // The catalogue is read only: the list-file buttons of the host have no use here.
    for (CColorButton* p : {m_pNew, m_pLoad, m_pSave, m_pSaveAs})
        p->hide();
    m_pSetting = new CColorButton(this);
    m_pSetting->setText(QStringLiteral("Setting"));
    connect(m_pSetting, &QPushButton::clicked, this, &CCloudView::OnSetting);
    m_pStatus = new CColorStatic(this);
    m_pStatus->m_crBackground = 0x262525;
    m_pStatus->m_bOwnBackground = true;
    m_pServerAppend = new CAdvCheckBox(QStringLiteral("My Server"), 0x3, this);
    connect(m_pServerAppend, &QAbstractButton::toggled, this, [this](bool b) {
        m_pCatalog->m_bServerAppend = b;
        SaveSettings();
    });
}

CCloudView::~CCloudView()
{
    // The catalogue is a member and is destroyed right after this body, whereas the list is a
    // child widget and lives until the QWidget base is destroyed. Emptying the list here happens
    // while both still exist.
    m_pList->DeleteAllItems();
}

void CCloudView::OnInitialUpdate()
{
    // The catalogue's list is a song list like the library's: its dark header and column widths.
    m_pList->OnInitialUpdate();
    // The catalogue's settings are the settings file's [CCloudView\<tag>], where the web side and
    // the cloud side read them too.
    if (CIniFile* pIni = GetAppIniFile()) {
        // A missing entry counts as 1, so the box starts ticked.
        m_pCatalog->m_bServerAppend = pIni->GetInt(Section(), QStringLiteral("bServerAppend"), 1) != 0;
        m_pCatalog->m_strMail = pIni->ReadString(Section(), QStringLiteral("strMail"));
        m_pCatalog->m_strPassword = cloud::ReadCloudPassword(*pIni, Section());
    }
    {
        // Without the blocker, setChecked could emit toggled, and its handler would write the
        // settings just read straight back to the file.
        QSignalBlocker block(m_pServerAppend);
        m_pServerAppend->setChecked(m_pCatalog->m_bServerAppend);
    }
    LoadCatalog();
}

void CCloudView::SaveSettings()
{
    CIniFile* pIni = GetAppIniFile();
    if (!pIni)
        return;
    pIni->WriteInt(Section(), QStringLiteral("bServerAppend"), m_pCatalog->m_bServerAppend ? 1 : 0);
    pIni->WriteString(Section(), QStringLiteral("strMail"), m_pCatalog->m_strMail);
    cloud::WriteCloudPassword(*pIni, Section(), m_pCatalog->m_strPassword);
}

// Only the password goes; the mail stays, so the next login dialog still has the name filled in.
// Clearing the copy in memory also keeps a later SaveSettings from writing the old password back.
void CCloudView::ForgetPassword()
{
    m_pCatalog->m_strPassword.clear();
    if (CIniFile* pIni = GetAppIniFile())
        cloud::WriteCloudPassword(*pIni, Section(), QString());
}

int CCloudView::LoadCatalog(const QString& strPath)
{
    const int n = strPath.isEmpty() ? m_pCatalog->LoadCatalog() : m_pCatalog->LoadCatalog(&strPath);
    m_pList->RefreshList();
    UpdateButtons();
    return n;
}

QString CCloudView::StatusText() const
{
    return m_pStatus->GetText();
}

// Runs on the list's ListChanged signal and after LoadCatalog. The number is the item count at
// this moment: with 120 items the line ends in "(120) - " and the cloud's name.
void CCloudView::UpdateButtons()
{
    CListHostView::UpdateButtons();
    // The catalogue's name ends the line: the two clouds' views are told apart at a glance.
    const QString strName = m_strCompany == QLatin1String(kszCloudPtk) ? QStringLiteral("Starlane Karaoke")
                                                                       : QStringLiteral("Karaoke Cloud");
    m_pStatus->SetText(QStringLiteral("%1 (%2) - %3")
                           .arg(m_pCatalog->GetStatusText())
                           .arg(m_pList->List().GetItemCount())
                           .arg(strName));
}

void CCloudView::OnSetting()
{
    // The online check needs a host. Without one the dialog still opens, but TryLogin then ends as
    // a refusal.
    if (m_pLoginHost && !m_pLoginHost->IsCloudOnline())
        return;
    const bool bPtk = m_strCompany == QLatin1String(kszCloudPtk);
    CCloudDialog dlg(this);
    dlg.m_strTitle = bPtk ? QStringLiteral("Starlane Karaoke Dialog") : QStringLiteral("Karaoke Cloud Dialog");
    dlg.m_strName = m_pCatalog->m_strMail;
    dlg.m_strPassword = m_pCatalog->m_strPassword;
    if (m_pLoginHost)
        m_pLoginHost->SetCloudDialogOpen(true);
    // The dialog lives on this stack frame and exec runs its own event loop, so other code can
    // reach it through ActiveDialog meanwhile. The pointer must be cleared before the function
    // returns.
    m_pDialog = &dlg;
    const int nResult = dlg.exec();
    m_pDialog = nullptr;
    if (nResult != QDialog::Accepted) {
        // Each way out after SetCloudDialogOpen(true) has to reset it, this early return included.
        if (m_pLoginHost)
            m_pLoginHost->SetCloudDialogOpen(false);
        return;
    }
    const CloudCredentials cred{dlg.m_strName, dlg.m_strPassword};
    // Stays true when the login was emptied; otherwise TryLogin decides. After a refusal the host
    // therefore keeps its note that this catalogue was loaded.
    bool bAskAgain = true;
    if (cred.strName.isEmpty() || cred.strPassword.isEmpty()) {
        m_pCatalog->m_strMail.clear();
        m_pCatalog->m_strPassword.clear();
    } else {
        // Must be compared before TryLogin, which overwrites the catalogue's mail and password. An
        // unchanged pair is tested as well, but its downloaded files are kept.
        const bool bChanged = cred.strName != m_pCatalog->m_strMail || cred.strPassword != m_pCatalog->m_strPassword;
        bAskAgain = TryLogin(cred, bChanged);
    }
    if (bAskAgain && m_pLoginHost)
        m_pLoginHost->ForgetCloudCatalogLoaded(m_strCompany);
    // TryLogin leaves either the accepted pair or two empty strings, so a refused login also wipes
    // the stored one. Saving comes before the request below because the cloud side reads the login
    // from the settings file.
    SaveSettings();
    if (CIniFile* pIni = GetAppIniFile()) {
        const QString strOffline = QStringLiteral("CCloudView\\offline_") + m_strCompany;
        pIni->WriteString(strOffline, QStringLiteral("strMail"), QString());
        cloud::WriteCloudPassword(*pIni, strOffline, QString());
    }
    if (m_pLoginHost) {
        m_pLoginHost->RequestMissingCloudCatalogs();
        m_pLoginHost->SetCloudDialogOpen(false);
    }
}

// Returns true with the new pair stored in the catalogue, or false with both fields cleared; a
// mixture of old and new cannot remain.
bool CCloudView::TryLogin(const CloudCredentials& cred, bool bChanged)
{
    const bool bPtk = m_strCompany == QLatin1String(kszCloudPtk);
    if (bChanged) {
        // Another account: what the old one fetched goes.
        QDir db(GetSystemDriveAppPath(QStringLiteral("Lyriva/cloud/database")));
        // entryList returns a finished list of bare names, so deleting during the loop does not
        // disturb it, and db.remove resolves each name against the folder. The underscore keeps
        // out files of a longer tag that merely starts with this one.
        for (const QString& f : db.entryList({m_strCompany + QStringLiteral("_*.*")}, QDir::Files))
            db.remove(f);
    }
    // The songs go before the test, even for an unchanged login, so a refusal leaves an empty
    // list.
    m_pCatalog->Empty();
    m_pList->RefreshList();
    QString strError;
    bool bOk = false;
    if (m_pLoginHost) {
        if (bPtk)
            m_pLoginHost->CloudLogout();
        bOk = m_pLoginHost->TestCloudLogin(m_strCompany, cred, strError);
        if (bOk && bChanged && bPtk && m_pLoginHost->IsCloudLoggedIn())
            m_pLoginHost->SetCloudReconnectTimer(60);
    }
    if (bOk) {
        m_pCatalog->m_strMail = cred.strName;
        m_pCatalog->m_strPassword = cred.strPassword;
        return true;
    }
    PrintMessage("CCloudView %s : login refused\n", qUtf8Printable(m_strCompany));
    m_pCatalog->m_strMail.clear();
    m_pCatalog->m_strPassword.clear();
    const QString strText = strError.isEmpty() ? QStringLiteral("User login failure, please try again.") : strError;
    if (CTunedeckApp* pApp = TheApp(); pApp && pApp->m_fnMessageBox)
        pApp->m_fnMessageBox(strText);
    else
        MessageBoxWithTimeout(strText, 30);
    return false;
}

// The key is built from the tag passed in, not from m_strCompany, and SetListLoadFile must build
// it the same way. Without a settings file the result is an empty string.
QString CCloudView::GetListLoadFile(const QString& strCompany) const
{
    const CIniFile* pIni = GetAppIniFile();
    return pIni ? pIni->ReadString(QStringLiteral("ListLoadFile"), QStringLiteral("CCloudView_") + strCompany)
                : QString();
}

void CCloudView::SetListLoadFile(const QString& strCompany, const QString& strPath)
{
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CCloudView_") + strCompany, strPath);
}

void CCloudView::PostCloudRequest(const QString& strRequest, const QString& strCompany)
{
    if (m_fnCloudRequest)
        m_fnCloudRequest(strRequest, strCompany);
    else
        PrintMessage("CCloudView %s : request %s\n", qUtf8Printable(strCompany), qUtf8Printable(strRequest));
}

void CCloudView::resizeEvent(QResizeEvent* pEvent)
{
    // The base class lays out first, so the geometry set below wins for the controls both of them
    // place.
    CListHostView::resizeEvent(pEvent);
    const int cx = width(), cy = height();
    const int y = cy - kBar;
    const int x = ctl::PlaceLeftward(cx - 2, y, kBar,
                                     {{m_pSetting, kUnit},
                                      {m_pSearch, kUnit + kUnit / 2},
                                      {m_pAll, kUnit / 2},
                                      {m_pSearchBox, 2 * kUnit},
                                      {m_pServerAppend, 2 * kUnit}});
    // The status line gets what the controls leave: with x at 300 it is 296 wide. The clamp to 0
    // keeps a narrow window from giving a negative width.
    m_pStatus->setGeometry(0, y, std::max(0, x - 4), kBar);
    m_pList->setGeometry(0, 0, cx, std::max(0, cy - kBar));
}
