/*
 * Builds six preference pages that share one working pattern: BuildControls creates the widgets
 * under numeric ids, OnInitDialog loads them from the settings object m_s, click handlers keep
 * dependent controls in step, and OnOK copies the widgets back into m_s. The ids are local to a
 * page: 1054 is the tree item height on CPage1 but the stream volume on CPage4. Most edits
 * therefore stay in the widgets until OnOK, while a few handlers change m_s at once, and a handful
 * of values also go straight to the application INI file. Devices, addresses, message boxes and
 * HTTP requests are reached through m_services, and CPage5 also checks its input in UpdateData
 * before OnOK may store it.
 */
#include "settings/prefs/PrefPages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTableWidget>

#include <curl/curl.h>

#include "settings/prefs/PrefsServices.h"
#include "settings/prefs/PrefsSettings.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"

namespace {

// INI section shared by the home page, duration and schedule values written below; reading and
// writing must use the same section or a saved home page would not come back.
const QString kTools = QStringLiteral("CToolsSetting");

// Writes one string to the application INI file. When GetAppIniFile returns null the value is
// dropped without a message, so callers also keep what they need in m_s.
void WriteAppIni(const QString& strSection, const QString& strKey, const QString& strValue)
{
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteString(strSection, strKey, strValue);
}

// Turns a checkbox state into exactly 0 or 1, the form in which the settings hold their switches.
// CPage5::OnOK also does arithmetic with the result, so no other non-zero value may come out of
// it.
int B(bool b)
{
    return b ? 1 : 0;
}

}  // namespace

// Refills the combo box with this computer's addresses and selects strHost. Both server pages call
// it from OnInitDialog with the stored local host.
void FillAddressList(QComboBox* pList, CPrefsFrameServices& services, const QString& strHost)
{
    // The sort works on strings, not on numbers, so an address ending in .10 comes before one
    // ending in .9. It also fixes the order that the index lookups below depend on.
    QStringList sorted = services.NetworkAddresses();
    sorted.sort();
    pList->clear();
    pList->addItems(sorted);
    // Each address tells the network it reaches by its gateway.
    for (int i = 0; i < pList->count(); ++i) {
        // Item i of the list and sorted[i] are the same address, because the list was cleared and
        // then filled from sorted in one go. Inserting anything else into the list before this
        // loop would attach gateways to the wrong entries.
        const QString strGateway = services.NetworkGateway(sorted[i]);
        if (strGateway.isEmpty())
            continue;
        pList->setItemData(i, QStringLiteral("Gateway ") + strGateway, Qt::ToolTipRole);
        // The same text is given to assistive technology, since a tooltip is only seen by hovering
        // with the mouse.
        pList->setItemData(i, QStringLiteral("Gateway ") + strGateway, Qt::AccessibleDescriptionRole);
    }
    if (sorted.isEmpty()) {
        pList->setCurrentIndex(-1);
        return;
    }
    // indexOf gives -1 when the stored host is no longer among this computer's addresses; the
    // first address is then selected. With the host at position 2 of the sorted list, entry 2 is
    // selected.
    const int n = sorted.indexOf(strHost);
    pList->setCurrentIndex(n >= 0 ? n : 0);
}

// Creates a spin box limited to nMin..nMax and appends it to whatever m_pLayout points at right
// now, which CPage4 changes while it builds its columns. The number is stored as the object name.
// Later setValue calls are clamped to the range, so a stored 40 in a 0..32 box shows as 32. The
// page is the parent and deletes the box.
QSpinBox* CPrefPage::AddSpin(int nId, int nMin, int nMax)
{
    auto* p = new QSpinBox(this);
    p->setObjectName(QString::number(nId));
    p->setRange(nMin, nMax);
    m_pLayout->addWidget(p);
    return p;
}

// ---- General ---------------------------------------------------------------------------------------

void CPage6::BuildControls()
{
    AddCheck(1169, QStringLiteral("Start Karaoke Program at Log-in (Desktop Autostart)"));
    auto* pPassword = AddCheck(1298, QStringLiteral("Enable Password for Setting"));
    // The clicked signal comes from a user's click and not from setChecked, so setting the box
    // from code does not open the password prompt again.
    connect(pPassword, &QCheckBox::clicked, this, &CPage6::OnSettingPassword);
    AddCheck(1289, QStringLiteral("Create '420Mini' Folder on Desktop"));
}

void CPage6::OnInitDialog()
{
    SetCheck(1169, m_s.m_bLaunchOnStartup);
    // The box is derived from the stored code, not from a switch of its own, so it cannot disagree
    // with whether a code exists.
    SetCheck(1298, IsStoredFourCharacterCode(m_s.m_strSettingPassword));
    SetCheck(1289, m_s.m_bCreateFolder);
}

// Turns the setting password on or off as soon as the box is clicked, without waiting for OnOK.
// The box has already changed state when this runs, so IsChecked tells what the user wants, and
// each path that ends without a change must put the box back.
void CPage6::OnSettingPassword()
{
    const bool bEnable = IsChecked(1298);
    // Asks with mode 4 when a password is to be set and mode 3 when it is to be removed. An empty
    // optional means that no code was supplied.
    const std::optional<QString> code = m_services.AskPassword(bEnable ? 4 : 3);
    // Puts the box back to what the stored code says, for the paths where nothing was changed.
    auto matchStored = [this] { SetCheck(1298, IsStoredFourCharacterCode(m_s.m_strSettingPassword)); };
    if (!code) {
        matchStored();
        return;
    }
    if (bEnable) {
        // Only the digest of the code is kept in memory and in the INI file; PasswordMatches later
        // compares a typed code against it.
        m_s.m_strSettingPassword = MakePasswordDigest(*code);
        m_services.MessageBox(QStringLiteral("Setting password enabled."));
        WriteAppIni(QStringLiteral("Settings"), QStringLiteral("strSettingPassword"), m_s.m_strSettingPassword);
        return;
    }
    // Removing the password takes the current code. On a mismatch the tick returns and the stored
    // digest stays as it was.
    if (!PasswordMatches(m_s.m_strSettingPassword, *code)) {
        matchStored();
        m_services.MessageBox(QStringLiteral("Correct password required."));
        return;
    }
    m_s.m_strSettingPassword.clear();
    m_services.MessageBox(QStringLiteral("Diable Setting Password."));
    // The INI entry is overwritten with an empty string so that the removal lasts beyond this
    // session; clearing the member alone would leave the old digest in the file.
    WriteAppIni(QStringLiteral("Settings"), QStringLiteral("strSettingPassword"), QString());
}

void CPage6::OnOK()
{
    const int bLaunch = B(IsChecked(1169));
    // The shortcut is touched only when the choice differs from the stored one, so pressing OK on
    // an unchanged page neither creates nor deletes anything.
    if (bLaunch != m_s.m_bLaunchOnStartup) {
        m_s.m_bLaunchOnStartup = bLaunch;
        if (bLaunch)
            m_services.CreateStartupShortcut();
        else
            m_services.DeleteStartupShortcut();
    }
    m_s.m_bCreateFolder = B(IsChecked(1289));
}

// ---- Control Panel Layout --------------------------------------------------------------------------

void CPage1::BuildControls()
{
    AddLabel(QStringLiteral("Home"));
    AddEdit(1053);
    auto* pHome = AddButton(1037, QStringLiteral("Home"));
    // Only fills the edit box with the built-in address; the INI file is written when OnOK runs.
    connect(pHome, &QPushButton::clicked, this,
            [this] { qobject_cast<QLineEdit*>(GetDlgItem(1053))->setText(QString::fromLatin1(kszHomeAddress)); });
    connect(AddCheck(1069, QStringLiteral("Adjusted Tree Item Height")), &QCheckBox::clicked, this,
            &CPage1::OnHeightCheck);
    auto* pTree = AddSpin(1054, 0, 32);
    connect(AddCheck(1070, QStringLiteral("Adjusted List Line Height")), &QCheckBox::clicked, this,
            &CPage1::OnHeightCheck);
    auto* pList = AddSpin(1055, 0, 32);
    // m_anHeight mirrors the two spin boxes, tree at index 0 and list at index 1. Values typed by
    // the user must arrive here too, because OnHeightDelta steps from the array and not from the
    // box.
    connect(pTree, &QSpinBox::valueChanged, this, [this](int n) { m_anHeight[0] = n; });
    connect(pList, &QSpinBox::valueChanged, this, [this](int n) { m_anHeight[1] = n; });
    auto* pAdvert = AddCheck(1200, QStringLiteral("Enable Advertisement"));
    // The Browse button follows the advertisement switch. OnInitDialog repeats this by hand, since
    // loading the box does not raise clicked.
    connect(pAdvert, &QCheckBox::clicked, this, [this] { EnableItem(1230, IsChecked(1200)); });
    AddCheck(1073, QStringLiteral("Exchange 'Fore.G' with 'Record'"));
    AddCheck(1065, QStringLiteral("Limit Remote Controller Functions"));
    AddCheck(1067, QStringLiteral("Exchange 'Prev' with 'Cancel' in Remote Controller"));
    AddCheck(1071, QStringLiteral("Enable Style UXTheme (Program Restart)"));
    AddCheck(1064, QStringLiteral("Exchange 'Message' with 'Light'"));
    AddCheck(1072, QStringLiteral("Enable Private Collection"));
    AddButton(1230, QStringLiteral("Browse"));
}

void CPage1::OnInitDialog()
{
    // Hidden controls are still loaded below, and OnOK still reads the hidden checkboxes. Dropping
    // the load of one of them would make OnOK overwrite its setting with 0.
    for (int nId : {1230, 1072, 1071, 1064})
        ShowItem(nId, false);
    qobject_cast<QLineEdit*>(GetDlgItem(1053))
        ->setText(ReadIniString(kTools, QStringLiteral("HomePage"), m_services.UpdateServerName()));
    SetCheck(1071, m_s.m_bEnableUxTheme);
    m_anHeight[0] = m_s.m_nTreeItemHeight2;
    m_anHeight[1] = m_s.m_nListItemHeight2;
    // The array is filled before the boxes. If setValue has to clamp and the value changes,
    // valueChanged carries the clamped number back into m_anHeight.
    qobject_cast<QSpinBox*>(GetDlgItem(1054))->setValue(m_anHeight[0]);
    qobject_cast<QSpinBox*>(GetDlgItem(1055))->setValue(m_anHeight[1]);
    SetCheck(1069, m_s.m_nTreeItemHeight);
    SetCheck(1070, m_s.m_nListItemHeight);
    SetCheck(1200, m_s.m_bAdvertisement);
    SetCheck(1073, m_s.m_bEnableRecord);
    SetCheck(1064, m_s.m_bEnableLightAuto);
    SetCheck(1065, m_s.m_bRemoconBasicButton);
    SetCheck(1067, m_s.m_bRemoconButton);
    SetCheck(1072, m_s.m_bRequest);
    EnableItem(1230, IsChecked(1200));
    // Runs after the two height checkboxes are loaded, because it reads them to decide which spin
    // boxes are usable.
    OnHeightCheck();
}

// A disabled spin box keeps its number, and OnOK saves that number even while its checkbox is off,
// so turning the option back on restores the earlier height.
void CPage1::OnHeightCheck()
{
    EnableItem(1054, IsChecked(1069));
    EnableItem(1055, IsChecked(1070));
}

// Moves one height by a single step whatever the size of nDelta. Row 1 is the list, any other row
// the tree. A negative delta raises the value: 18 with a delta of -1 becomes 19. At 32 or at 0 a
// step further outwards does nothing.
void CPage1::OnHeightDelta(int nRow, int nDelta)
{
    int& n = m_anHeight[nRow == 1 ? 1 : 0];
    if (nDelta < 0) {
        if (n >= 32)
            return;
        ++n;
    } else {
        if (n <= 0)
            return;
        --n;
    }
    auto* pSpin = qobject_cast<QSpinBox*>(GetDlgItem(nRow == 1 ? 1055 : 1054));
    // m_anHeight already holds the new number, so the signals of the box are held back while it
    // catches up; they return when the blocker goes out of scope.
    const QSignalBlocker block(pSpin);
    pSpin->setValue(n);
}

void CPage1::OnOK()
{
    // The home page lives only in the INI file here and has no member in m_s, unlike the other
    // values on this page.
    WriteAppIni(kTools, QStringLiteral("HomePage"), qobject_cast<QLineEdit*>(GetDlgItem(1053))->text());
    m_s.m_bEnableUxTheme = B(IsChecked(1071));
    m_s.m_nTreeItemHeight = B(IsChecked(1069));
    m_s.m_nTreeItemHeight2 = qobject_cast<QSpinBox*>(GetDlgItem(1054))->value();
    m_s.m_nListItemHeight = B(IsChecked(1070));
    m_s.m_nListItemHeight2 = qobject_cast<QSpinBox*>(GetDlgItem(1055))->value();
    m_s.m_bAdvertisement = B(IsChecked(1200));
    m_s.m_bEnableRecord = B(IsChecked(1073));
    m_s.m_bEnableLightAuto = B(IsChecked(1064));
    m_s.m_bRemoconButton = B(IsChecked(1067));
    m_s.m_bRemoconBasicButton = B(IsChecked(1065));
    m_s.m_bRequest = B(IsChecked(1072));
}

// ---- CD+G Screen -----------------------------------------------------------------------------------

void CPage2::BuildControls()
{
    AddCheck(1221, QStringLiteral("Enable Standby Title"));
    AddCheck(1246, QStringLiteral("Enable Display Reserved Songs"));
    AddCheck(1251, QStringLiteral("Enable Smart Screen Setting"));
    auto* pFull = new QRadioButton(QStringLiteral("Full Screen"), this);
    // The radio buttons are made by hand, so each gets its id as object name in the same way as
    // AddSpin does. Sharing one parent makes them exclusive: checking one clears the other.
    pFull->setObjectName(QStringLiteral("1058"));
    AddRow(pFull);
    auto* pWindow = new QRadioButton(QStringLiteral("Window mode"), this);
    pWindow->setObjectName(QStringLiteral("1059"));
    AddRow(pWindow);
    AddLabel(QStringLiteral("Standby"));
    // A multi-line edit keeps Enter for itself: it starts a new line instead of pressing OK.
    m_pStandby = new QPlainTextEdit(this);
    m_pStandby->setObjectName(QStringLiteral("1056"));
    // Tab moves on to the next control instead of inserting a tab character, which would otherwise
    // hold keyboard users inside the box.
    m_pStandby->setTabChangesFocus(true);
    AddRow(m_pStandby);
    AddLabel(QStringLiteral("Select"));
    AddEdit(1057);
    AddLabel(QStringLiteral("Duration"));
    AddCombo(1216)->addItems({"None", "3 Seconds", "5 Seconds", "All time"});
    AddLabel(QStringLiteral("Time schedule"));
    AddCombo(1217)->addItems({"Start", "Middle", "End"});
    AddCheck(1170, QStringLiteral("Enable Smooth Filter for Lyrics"));
    AddCheck(1296, QStringLiteral("Enable Secondary CDG Screen"));
}

void CPage2::OnInitDialog()
{
    // Both boxes are hidden but still loaded here and saved in OnOK, so their stored values pass
    // through the page unchanged.
    ShowItem(1170, false);
    ShowItem(1296, false);
    SetCheck(1221, m_s.m_bProgramMode);
    SetCheck(1296, m_s.m_bEnableSecondary);
    SetCheck(1170, m_s.m_bZoomFilter);
    SetCheck(1246, m_s.m_bReserveDisplay);
    SetCheck(1251, m_s.m_bDisplayFixed);
    // Exactly one of the two radio buttons is set. OnOK needs to read only 1058, because the pair
    // is exclusive.
    SetCheck(m_s.m_bFullScreen ? 1058 : 1059, true);
    // The title is stored on one line with a bar for each line break: "Welcome|Sing along" is
    // shown as two lines. The replacement works on a copy, so m_s is not changed by loading. A bar
    // cannot be part of the title itself, as it comes back as a line break.
    m_pStandby->setPlainText(QString(m_s.m_strStandbyTitle).replace(QLatin1Char('|'), QLatin1Char('\n')));
    qobject_cast<QLineEdit*>(GetDlgItem(1057))->setText(m_s.m_strSelectTitle);
    // A stored index outside the list leaves the combo box with no selection.
    auto select = [](QComboBox* p, int n) { p->setCurrentIndex(n >= 0 && n < p->count() ? n : -1); };
    select(qobject_cast<QComboBox*>(GetDlgItem(1216)), m_s.m_nMessageDuration);
    select(qobject_cast<QComboBox*>(GetDlgItem(1217)), m_s.m_nMessageSchedule);
}

void CPage2::OnOK()
{
    m_s.m_bProgramMode = B(IsChecked(1221));
    m_s.m_bZoomFilter = B(IsChecked(1170));
    m_s.m_bEnableSecondary = B(IsChecked(1296));
    m_s.m_bReserveDisplay = B(IsChecked(1246));
    m_s.m_bDisplayFixed = B(IsChecked(1251));
    m_s.m_bFullScreen = B(IsChecked(1058));
    QString strStandby = m_pStandby->toPlainText();
    // The two-character line end is replaced first, so it yields one bar; replacing the single
    // newline first would leave a stray carriage return in the title.
    strStandby.replace(QLatin1String("\r\n"), QLatin1String("|")).replace(QLatin1Char('\n'), QLatin1Char('|'));
    m_s.m_strStandbyTitle = strStandby;
    m_s.m_strSelectTitle = qobject_cast<QLineEdit*>(GetDlgItem(1057))->text();
    m_s.m_nMessageSchedule = qobject_cast<QComboBox*>(GetDlgItem(1217))->currentIndex();
    int nDuration = qobject_cast<QComboBox*>(GetDlgItem(1216))->currentIndex();
    // Index 0 is "None" and -1 means nothing is selected. Without the marker that permits "None",
    // both become 1, "3 Seconds"; with the marker the index is stored as it stands.
    if (nDuration < 1 && !m_services.DurationNoneMarkerExists())
        nDuration = 1;
    m_s.m_nMessageDuration = nDuration;
    // These two are also written to the INI file at once, after the duration has been adjusted, so
    // the file and m_s hold the same number.
    WriteAppIni(kTools, QStringLiteral("Duration"), QString::number(m_s.m_nMessageDuration));
    WriteAppIni(kTools, QStringLiteral("Schedule"), QString::number(m_s.m_nMessageSchedule));
}

// ---- Sound Device ----------------------------------------------------------------------------------

void CPage3::BuildControls()
{
    AddLabel(QStringLiteral("Sound"));
    AddCombo(1160);
    AddLabel(QStringLiteral("Capture"));
    AddCombo(1129);
    AddLabel(QStringLiteral("Camera"));
    AddCombo(1242);
    AddLabel(QStringLiteral("Midi"));
    AddCombo(1244);
}

void CPage3::OnInitDialog()
{
    // Fills one device list and selects the stored entry. nDrop cuts that many leading characters
    // from each name for display: with 3, a ten-character name shows its last seven. The items
    // must keep the order of the service's list, because the stored setting is a bare position in
    // it. The list is not cleared first, so a second call would append the names again.
    auto fill = [this](int nId, const QStringList& names, int nDrop, int nStored) {
        auto* p = qobject_cast<QComboBox*>(GetDlgItem(nId));
        for (const QString& s : names)
            p->addItem(s.mid(nDrop));
        // Qt selects the first item when one is added to an empty list, so the selection is set
        // explicitly here. With two devices and a stored index of 3, nothing is selected rather
        // than a wrong device.
        p->setCurrentIndex(nStored >= 0 && nStored < p->count() ? nStored : -1);
    };
    fill(1160, m_services.SoundOutputNames(), 0, m_s.m_nSoundDriverIndex);
    fill(1129, m_services.SoundCaptureNames(), 0, m_s.m_nCaptureDriverIndex);
    fill(1242, m_services.CameraNames(), 3, m_s.m_nWebcamDriverIndex);
    fill(1244, m_services.MidiOutputNames(), 2, m_s.m_nMidiDriverIndex);
}

void CPage3::OnOK()
{
    // An index of -1 is stored when nothing is selected, and OnInitDialog reads it back as no
    // selection.
    m_s.m_nSoundDriverIndex = qobject_cast<QComboBox*>(GetDlgItem(1160))->currentIndex();
    m_s.m_nCaptureDriverIndex = qobject_cast<QComboBox*>(GetDlgItem(1129))->currentIndex();
    m_s.m_nWebcamDriverIndex = qobject_cast<QComboBox*>(GetDlgItem(1242))->currentIndex();
    m_s.m_nMidiDriverIndex = qobject_cast<QComboBox*>(GetDlgItem(1244))->currentIndex();
}

// ---- Server & Browser ------------------------------------------------------------------------------

void CPage4::BuildControls()
{
    // Two columns: the server's switches and address on the left, the join codes on the right.
    QVBoxLayout* pPage = m_pLayout;
    // Controls go to wherever m_pLayout points, so the function steers it through the columns and
    // rows and puts the page's own layout back at the end. The order of the Add calls is the order
    // on screen.
    auto* pColumns = new QHBoxLayout;
    auto* pLeft = new QVBoxLayout;
    auto* pRight = new QVBoxLayout;
    pColumns->addLayout(pLeft, 3);
    pColumns->addLayout(pRight, 2);
    pPage->addLayout(pColumns);
    // A row of controls side by side inside the current column.
    auto row = [this](QVBoxLayout* pColumn) {
        auto* pRow = new QVBoxLayout;
        // m_pLayout can only hold a QVBoxLayout, so a vertical layout is turned to run left to
        // right instead of using a QHBoxLayout.
        pRow->setDirection(QBoxLayout::LeftToRight);
        pColumn->addLayout(pRow);
        m_pLayout = pRow;
    };

    m_pLayout = pLeft;
    AddCheck(1288, QStringLiteral("Start Trellis"))->setToolTip(QStringLiteral("The web back end for phones"));
    connect(AddCheck(1291, QStringLiteral("Start Audio Streaming")), &QCheckBox::clicked, this, [this] {
        for (int nId : {1054, 1202, 1293})
            EnableItem(nId, IsChecked(1291));
    });
    AddCheck(1293, QStringLiteral("For All"));
    AddCheck(1292, QStringLiteral("Enable Video Streaming For All"));
    row(pLeft);
    connect(AddCheck(1295, QStringLiteral("Maximum Number of Connections")), &QCheckBox::clicked, this, [this] {
        EnableItem(1220, IsChecked(1295));
        EnableItem(1256, IsChecked(1295));
    });
    AddSpin(1256, 0, 32);
    // The buddy pair is one spin box here; 1220 names the same control for enabling.
    GetDlgItem(1256)->setProperty("kt_buddy", 1220);
    // Ends the row. Without this the next checkbox would be placed beside the spin box instead of
    // below it.
    m_pLayout = pLeft;
    AddCheck(1068, QStringLiteral("Auto Start in Continuous mode"));
    row(pLeft);
    AddLabel(QStringLiteral("Address"));
    auto* pAddress = AddCombo(1287);
    pAddress->setEditable(true);
    pAddress->setMinimumContentsLength(15);
    AddEdit(1255)->setMaximumWidth(80);
    m_pLayout = pLeft;
    AddCheck(1052, QStringLiteral("Enable Customer Interface"));
    AddCheck(1147, QStringLiteral("Enable Controls (PLAY,STOP, ... PITCH,TEMPO,VOCAL)"));
    AddCheck(1151, QStringLiteral("Hide Reserve Control."));
    AddCheck(1150, QStringLiteral("Hide Mixer Control."));
    AddCheck(1149, QStringLiteral("Preview Time Duration Unlimited."));
    AddCheck(1066, QStringLiteral("Start Lyriva Server"));
    AddCheck(1290, QStringLiteral("Enable Karaoke mode in Player"));
    AddSpin(1054, 0, 100);
    pLeft->addStretch(1);

    m_pLayout = pRight;
    connect(AddCheck(1067, QStringLiteral("Enable Join Code")), &QCheckBox::clicked, this, &CPage4::OnJoinCheck);
    AddEdit(1053);
    m_pJoinList = new QTableWidget(0, 2, this);
    m_pJoinList->setObjectName(QStringLiteral("1121"));
    m_pJoinList->setHorizontalHeaderLabels({"No.", "Join Code"});
    m_pJoinList->setColumnWidth(0, 30);
    m_pJoinList->setColumnWidth(1, 140);
    m_pJoinList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Codes enter the table through the Add button only; cells cannot be edited in place.
    m_pJoinList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pJoinList->verticalHeader()->hide();
    m_pJoinList->setMinimumHeight(120);
    AddRow(m_pJoinList);
    row(pRight);
    connect(AddButton(1037, QStringLiteral("Generate")), &QPushButton::clicked, this, &CPage4::OnGenerate);
    connect(AddButton(1038, QStringLiteral("Add")), &QPushButton::clicked, this, &CPage4::OnAdd);
    row(pRight);
    connect(AddButton(1039, QStringLiteral("Delete")), &QPushButton::clicked, this, &CPage4::OnDelete);
    connect(AddButton(1040, QStringLiteral("Delete All")), &QPushButton::clicked, this, &CPage4::OnDeleteAll);
    m_pLayout = pRight;
    AddEdit(1055);
    AddButton(1041, QStringLiteral("SendMail"));
    connect(qobject_cast<QPushButton*>(GetDlgItem(1041)), &QPushButton::clicked, this, &CPage4::OnSendMail);
    pRight->addStretch(1);
    // Puts the page layout back, so anything added later lands below the two columns and not
    // inside the right one.
    m_pLayout = pPage;
}

void CPage4::OnInitDialog()
{
    FillAddressList(qobject_cast<QComboBox*>(GetDlgItem(1287)), m_services, m_s.m_strLocalHost);
    qobject_cast<QLineEdit*>(GetDlgItem(1255))->setText(m_s.m_strLocalPort);
    // The web back end the player carries is a server program on every computer, so the server's
    // switches are live here even where no reservation server is installed.
    for (int nId : {1066, 1288, 1290, 1291, 1293, 1292})
        EnableItem(nId, m_s.m_nServerMode != 0 || m_s.IsWebModel());
    SetCheck(1066, m_s.m_bServerStart);
    // Two settings can tick this box: the web server switch in any mode, or the Trellis switch in
    // server mode 2. With the web server off and Trellis on, mode 2 shows a tick and mode 1 does
    // not.
    SetCheck(1288, m_s.m_bEnableWebServer || (m_s.m_nServerMode == 2 && m_s.m_bTrellis));
    SetCheck(1290, m_s.m_bWebKaraokeMode);
    SetCheck(1291, m_s.m_bAudioStreaming);
    qobject_cast<QSpinBox*>(GetDlgItem(1054))->setValue(m_s.m_nStreamVolume);
    SetCheck(1293, m_s.m_bAudioNetcast);
    SetCheck(1292, m_s.m_bCameraStreaming);
    SetCheck(1068, m_s.m_bAutoContinuous);
    qobject_cast<QSpinBox*>(GetDlgItem(1256))->setValue(m_s.m_nUserMaximum);
    SetCheck(1295, m_s.m_bEnableMaximum);
    SetCheck(1052, m_s.m_bWebBrowser);
    SetCheck(1147, m_s.m_bMediaControls);
    SetCheck(1151, m_s.m_bHiddenReserve);
    SetCheck(1150, m_s.m_bHiddenMixer);
    SetCheck(1149, m_s.m_bPreviewUnlimited);
    SetCheck(1067, m_s.m_bJoinCode);
    qobject_cast<QLineEdit*>(GetDlgItem(1053))->clear();
    qobject_cast<QLineEdit*>(GetDlgItem(1055))->setText(m_s.m_strMailAddress);

    // Adds one row per code from a list separated by semicolons. "111111;222222;" splits into
    // three pieces, and the last, empty one is dropped, leaving two rows. One trailing separator
    // is removed this way; an empty piece in the middle still becomes a row.
    auto addCodes = [this](const QString& strCodes) {
        if (strCodes.isEmpty())
            return;
        QStringList pieces = strCodes.split(QLatin1Char(';'));
        if (pieces.last().isEmpty())
            pieces.removeLast();
        for (const QString& s : pieces)
            AddJoinRow(s);
    };
    addCodes(m_s.m_strMailCodes);
    addCodes(m_s.m_strJoinCodes);

    // Loading the boxes does not raise clicked, so the dependent controls are set by hand. This
    // has to follow the SetCheck calls, whose results it reads.
    EnableItem(1054, IsChecked(1291));
    EnableItem(1293, IsChecked(1291));
    EnableItem(1256, IsChecked(1295));
    OnJoinCheck();
    // Hidden last and still loaded: OnOK reads 1054 and 1290 back, so both need their stored
    // values.
    for (int nId : {1066, 1054, 1290})
        ShowItem(nId, false);
}

// The join code box governs the whole right column: edit box, table, buttons and mail address.
// Switching it off only disables them; the codes stay in the table and are still saved.
void CPage4::OnJoinCheck()
{
    for (int nId : {1053, 1121, 1037, 1038, 1039, 1040, 1055, 1041})
        EnableItem(nId, IsChecked(1067));
}

void CPage4::AddJoinRow(const QString& strCode)
{
    const int nRow = m_pJoinList->rowCount();
    // The row has to exist before setItem can place anything in it. The table takes ownership of
    // the items.
    m_pJoinList->insertRow(nRow);
    m_pJoinList->setItem(nRow, 0, new QTableWidgetItem(QString::number(nRow + 1)));
    m_pJoinList->setItem(nRow, 1, new QTableWidgetItem(strCode));
}

// Gives a six-digit string from 000000 to 999999. Small draws are padded with zeros, so 42 becomes
// "000042"; the fixed length matters because OnDelete looks for codes of six characters.
QString CPage4::MakeJoinCode()
{
    // bounded() draws without modulo bias from the operating system's generator.
    return QString::asprintf("%06u", QRandomGenerator::system()->bounded(1000000u));
}

// Puts the code in the edit box for the user to see or change; it joins the table only through
// OnAdd.
void CPage4::OnGenerate()
{
    qobject_cast<QLineEdit*>(GetDlgItem(1053))->setText(MakeJoinCode());
}

// Takes whatever text is in the box, generated or typed, with emptiness as the only check. The row
// reaches m_s when OnOK runs.
void CPage4::OnAdd()
{
    auto* pEdit = qobject_cast<QLineEdit*>(GetDlgItem(1053));
    if (pEdit->text().isEmpty()) {
        m_services.MessageBox(QStringLiteral("Input Empty"));
        return;
    }
    AddJoinRow(pEdit->text());
    pEdit->clear();
}

// Deletes the selected rows in two passes: first decide which rows go, then remove them, so that
// removal does not disturb the row numbers still being examined.
void CPage4::OnDelete()
{
    QList<int> rows;
    for (const QModelIndex& index : m_pJoinList->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model does not promise row order, and both the stop rule and the backward
    // removal below need ascending rows.
    std::sort(rows.begin(), rows.end());
    QList<int> doomed;
    for (int nRow : rows) {
        const QTableWidgetItem* pItem = m_pJoinList->item(nRow, 1);
        // The scan ends at the first code that is not six characters long; rows accepted before it
        // are still deleted. With rows 0, 1 and 2 selected and eight characters in row 1, only row
        // 0 goes.
        if (!pItem || pItem->text().size() != 6)
            break;
        doomed.append(nRow);
    }
    // Removal runs from the bottom up, because taking out a row shifts the ones below it. Removing
    // row 1 first would turn row 3 into row 2 and a later removal would hit the wrong code.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_pJoinList->removeRow(*it);
}

// Empties the table and then puts the codes of m_strMailCodes back, so those survive this button.
// The early return also ensures that the list has a last piece to look at.
void CPage4::OnDeleteAll()
{
    m_pJoinList->setRowCount(0);
    if (m_s.m_strMailCodes.isEmpty())
        return;
    QStringList pieces = m_s.m_strMailCodes.split(QLatin1Char(';'));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString& s : pieces)
        AddJoinRow(s);
}

// Builds the request address piece by piece with libcurl's URL API, which rejects unusable parts
// instead of gluing them together. The result is an empty string on any failure, which OnSendMail
// treats as a failed send.
QString CPage4::MailRequestUrl(const QString& strHost, const QString& strPort, const QString& strMail)
{
    CURLU* pUrl = curl_url();
    if (!pUrl)
        return QString();
    QString strResult;
    const QByteArray host = strHost.toUtf8();
    const QByteArray port = strPort.toUtf8();
    const QByteArray query = "mail=" + strMail.toUtf8();
    // The byte arrays are named variables because constData points into them and they must outlive
    // these calls. The chain stops at the first part that is refused, such as a port that is not a
    // number.
    if (curl_url_set(pUrl, CURLUPART_SCHEME, "http", 0) == CURLUE_OK &&
        curl_url_set(pUrl, CURLUPART_HOST, host.constData(), 0) == CURLUE_OK &&
        curl_url_set(pUrl, CURLUPART_PORT, port.constData(), 0) == CURLUE_OK &&
        curl_url_set(pUrl, CURLUPART_PATH, "/samples/server/tools/sender", 0) == CURLUE_OK &&
        curl_url_set(pUrl, CURLUPART_QUERY, query.constData(), CURLU_APPENDQUERY | CURLU_URLENCODE) == CURLUE_OK) {
        char* psz = nullptr;
        if (curl_url_get(pUrl, CURLUPART_URL, &psz, 0) == CURLUE_OK && psz) {
            strResult = QString::fromUtf8(psz);
            // The string was allocated by libcurl and has to be released with curl_free, after the
            // copy into strResult.
            curl_free(psz);
        }
    }
    // Success and failure both pass through here, so the handle is released on each path once it
    // has been created.
    curl_url_cleanup(pUrl);
    return strResult;
}

void CPage4::OnSendMail()
{
    const QString strMail = qobject_cast<QLineEdit*>(GetDlgItem(1055))->text();
    // Text without an at sign ends the click quietly, with no message box and no request.
    if (strMail.isEmpty() || !strMail.contains(QLatin1Char('@')))
        return;
    // Caps the length at 254 characters and refuses control characters such as line breaks before
    // the text goes into a request.
    if (strMail.size() > 254 ||
        std::any_of(strMail.begin(), strMail.end(), [](QChar c) { return c.unicode() < 0x20; })) {
        PrintMessage("Join codes: the mail address is not usable\n");
        m_services.MessageBox(QStringLiteral("ERROR : Failed to send email"));
        return;
    }
    // Host and port come from m_s and not from the widgets, so an address changed on this page is
    // used here only after OnOK has stored it.
    const QString strUrl = MailRequestUrl(m_s.m_strLocalHost, m_s.m_strLocalPort, strMail);
    // The empty check comes first, so no request is made when the address could not be built.
    const bool bOk = !strUrl.isEmpty() && m_services.HttpGet(strUrl, QStringLiteral("QUORANDEL WEB"));
    m_services.MessageBox(bOk ? QStringLiteral("Email sent successfully")
                              : QStringLiteral("ERROR : Failed to send email"));
}

void CPage4::OnOK()
{
    auto* pAddress = qobject_cast<QComboBox*>(GetDlgItem(1287));
    // With no address listed or selected, the host already stored is kept rather than replaced by
    // an empty one.
    if (pAddress->count() > 0 && pAddress->currentIndex() >= 0)
        m_s.m_strLocalHost = pAddress->itemText(pAddress->currentIndex());
    m_s.m_strLocalPort = qobject_cast<QLineEdit*>(GetDlgItem(1255))->text();
    m_s.m_bAutoContinuous = B(IsChecked(1068));
    // One checkbox drives three settings so that they agree after saving. The hidden box 1066 is
    // loaded but not read here.
    m_s.m_bTrellis = B(IsChecked(1288));
    m_s.m_bServerStart = m_s.m_bTrellis;
    m_s.m_bEnableWebServer = m_s.m_bTrellis;
    m_s.m_bWebKaraokeMode = B(IsChecked(1290));
    m_s.m_bAudioStreaming = B(IsChecked(1291));
    m_s.m_nStreamVolume = qobject_cast<QSpinBox*>(GetDlgItem(1054))->value();
    m_s.m_bAudioNetcast = B(IsChecked(1293));
    m_s.m_bCameraStreaming = B(IsChecked(1292));
    m_s.m_bEnableMaximum = B(IsChecked(1295));
    m_s.m_nUserMaximum = qobject_cast<QSpinBox*>(GetDlgItem(1256))->value();
    m_s.m_bWebBrowser = B(IsChecked(1052));
    m_s.m_bMediaControls = B(IsChecked(1147));
    m_s.m_bHiddenReserve = B(IsChecked(1151));
    m_s.m_bHiddenMixer = B(IsChecked(1150));
    m_s.m_bPreviewUnlimited = B(IsChecked(1149));
    m_s.m_bJoinCode = B(IsChecked(1067));
    QStringList codes;
    for (int n = 0; n < m_pJoinList->rowCount(); ++n)
        codes.append(m_pJoinList->item(n, 1) ? m_pJoinList->item(n, 1)->text() : QString());
    // Codes are joined in table order with a semicolon between them and none at the end; addCodes
    // accepts the list with or without a trailing one.
    m_s.m_strJoinCodes = codes.join(QLatin1Char(';'));
}

// ---- Server & Touch --------------------------------------------------------------------------------

void CPage5::BuildControls()
{
    AddCheck(1066, QStringLiteral("Start Lyriva Server"));
    connect(AddCheck(1288, QStringLiteral("Start Trellis")), &QCheckBox::clicked, this, &CPage5::OnTrellis);
    AddCheck(1291, QStringLiteral("Enable Audio streaming"));
    AddCheck(1293, QStringLiteral("For All"));
    AddCheck(1292, QStringLiteral("Enable Video streaming For All"));
    AddCheck(1290, QStringLiteral("Enable Karaoke mode in preview"));
    AddCheck(1294, QStringLiteral("960x540"));
    connect(AddCheck(1295, QStringLiteral("Maximum Number of Connections")), &QCheckBox::clicked, this,
            [this] { EnableItem(1256, IsChecked(1295)); });
    AddSpin(1256, 0, 32);
    AddEdit(1255);
    AddCheck(1068, QStringLiteral("Auto Start in Continuous mode"));
    AddLabel(QStringLiteral("IP Address"));
    AddCombo(1287)->setEditable(true);
    connect(AddCheck(1147, QStringLiteral("Enable 3D Customer Interface")), &QCheckBox::clicked, this,
            &CPage5::OnTapboard);
    // The heading gets an id so that OnTapboard can disable it together with the option it belongs
    // to.
    auto* pGroup = new QLabel(QStringLiteral("3D Customer Interface"), this);
    pGroup->setObjectName(QStringLiteral("1155"));
    AddRow(pGroup);
    AddCheck(1149, QStringLiteral("Start with Full Screen."));
    AddCheck(1158, QStringLiteral("Enable Display Lyric."));
    AddCheck(1150, QStringLiteral("Enable Play, Pause, Stop, Next"));
    AddCheck(1151, QStringLiteral("Enable Cancel button (Queue)."));
    connect(AddCheck(1157, QStringLiteral("Enable Touch Screen Keyboard.")), &QCheckBox::clicked, this,
            [this] { EnableItem(1297, IsChecked(1157)); });
    AddCheck(1297, QStringLiteral("(OSK)"));
    connect(AddCheck(1152, QStringLiteral("Lock Password")), &QCheckBox::clicked, this,
            [this] { EnableItem(1154, IsChecked(1152)); });
    auto* pPassword = AddEdit(1154);
    // Typing stops at four characters, so the length test in UpdateData is there for codes that
    // are too short.
    pPassword->setMaxLength(4);
    pPassword->setEchoMode(QLineEdit::Password);
    AddCheck(1161, QStringLiteral("Secondary 3D Customer Interface."));
    connect(AddCheck(1171, QStringLiteral("Exchange index with")), &QCheckBox::clicked, this, [this] {
        // The index list responds to its checkbox only while the customer interface is on;
        // OnInitDialog applies the same condition.
        if (IsChecked(1147))
            EnableItem(1172, IsChecked(1171));
    });
    AddCombo(1172)->addItems({"Filename", "Track", "Genre", "Year", "Memo", "Album"});
    AddLabel(QStringLiteral("Enable button"));
    AddCheck(1061, QStringLiteral("(Disc)"));
    AddCheck(1062, QStringLiteral("(Call)"));
    AddCheck(1063, QStringLiteral("(Record)"));
    AddCheck(1286, QStringLiteral("Enable Singing Lesson Interface"));
}

void CPage5::OnInitDialog()
{
    FillAddressList(qobject_cast<QComboBox*>(GetDlgItem(1287)), m_services, m_s.m_strLocalHost);
    qobject_cast<QLineEdit*>(GetDlgItem(1255))->setText(m_s.m_strLocalPort);
    for (int nId : {1066, 1288, 1290, 1291, 1293, 1292, 1294})
        EnableItem(nId, m_s.m_nServerMode != 0);
    const bool bWebControls = m_s.IsWebModel() && m_services.TrellisInstalled();
    // Without the web model and an installed Trellis, the streaming and connection controls are
    // hidden. The setting is cleared in m_s straight away, even if the user never presses OK, and
    // this must come before box 1288 is loaded from it.
    if (!bWebControls) {
        m_s.m_bTrellis = 0;
        for (int nId : {1292, 1288, 1290, 1291, 1293, 1255, 1295, 1256})
            ShowItem(nId, false);
    }
    ShowItem(1290, false);
    ShowItem(1294, false);
    // The plain server switch takes the place of the Trellis switch: exactly one of 1066 and 1288
    // is shown.
    ShowItem(1066, !bWebControls);

    SetCheck(1066, m_s.m_bServerStart);
    SetCheck(1288, m_s.m_bTrellis);
    SetCheck(1291, m_s.m_bAudioStreaming);
    SetCheck(1293, m_s.m_bAudioNetcast);
    SetCheck(1292, m_s.m_bCameraStreaming);
    SetCheck(1290, m_s.m_bWebKaraokeMode);
    SetCheck(1294, m_s.m_bSmallWindow);
    SetCheck(1068, m_s.m_bAutoContinuous);
    SetCheck(1147, m_s.m_bTapboard);
    SetCheck(1149, m_s.m_bStartMaximize);
    SetCheck(1158, m_s.m_bDisplayLyric);
    SetCheck(1150, m_s.m_bControlPanel);
    SetCheck(1151, m_s.m_bCancelButton);
    SetCheck(1157, m_s.m_bEnableKeyboard);
    SetCheck(1297, m_s.m_bOSK);
    SetCheck(1152, m_s.m_bQuitPassword);
    SetCheck(1161, m_s.m_bSecondaryScreen);
    SetCheck(1286, m_s.m_bNewControlPanel);
    // A stored code is a digest: the box stays empty, and left empty it keeps that code.
    auto* pPassword = qobject_cast<QLineEdit*>(GetDlgItem(1154));
    // A stored code that is not yet a digest is placed in the masked box, and OnOK then saves it
    // as one. Showing a digest would be useless, as the box holds four characters.
    pPassword->setText(IsPasswordDigest(m_s.m_szPassword) ? QString() : m_s.m_szPassword);
    pPassword->setPlaceholderText(m_s.m_szPassword.isEmpty() ? QString() : QStringLiteral("(unchanged)"));
    SetCheck(1171, (m_s.m_nIndexPosition & 0xF) != 0);
    auto* pIndex = qobject_cast<QComboBox*>(GetDlgItem(1172));
    // The setting packs two values: the low four bits say whether the exchange is on, the next
    // four hold the list entry. 33 is 2 * 16 + 1, so the box is ticked and entry 2, "Genre", is
    // selected.
    const int nIndexEntry = (m_s.m_nIndexPosition >> 4) & 0xF;
    pIndex->setCurrentIndex(nIndexEntry < pIndex->count() ? nIndexEntry : -1);
    // Three switches share one number, one bit each: 5 is 1 + 4 and ticks Disc and Record but not
    // Call.
    SetCheck(1061, m_s.m_bControlButton & 1);
    SetCheck(1062, m_s.m_bControlButton & 2);
    SetCheck(1063, m_s.m_bControlButton & 4);
    qobject_cast<QSpinBox*>(GetDlgItem(1256))->setValue(m_s.m_nUserMaximum);
    SetCheck(1295, m_s.m_bEnableMaximum);

    // The handlers run by hand after loading, since setting a box does not raise clicked.
    // OnTrellis goes first because it sets 1256 from the Trellis box alone; the last line of this
    // function then decides 1256 by the connection limit box.
    OnTrellis();
    OnTapboard();
    EnableItem(1154, IsChecked(1152));
    if (IsChecked(1147))
        EnableItem(1172, IsChecked(1171));
    EnableItem(1256, IsChecked(1295));
}

void CPage5::OnTrellis()
{
    for (int nId : {1068, 1153, 1287, 1156, 1290, 1291, 1293, 1292, 1294, 1255, 1295, 1256, 1220})
        EnableItem(nId, IsChecked(1288));
}

// Called on a click and also from OnInitDialog. Opening the page with the customer interface
// already on therefore turns singer rotation off at once, without OK.
void CPage5::OnTapboard()
{
    EnableItem(1155, IsChecked(1147));
    if (IsChecked(1147) && m_s.m_bRotation) {
        // The touch list and singer rotation exclude each other.
        m_s.m_bRotation = 0;
        // The member is cleared before this call, so the service finds the new state when it
        // updates.
        m_services.UpdateRotationState();
    }
    EnableItem(1297, IsChecked(1157));
}

// Validates the lock password when data is being saved and returns false to refuse. Loading, and
// saving with the lock off, pass without a check.
bool CPage5::UpdateData(bool bSaveAndValidate)
{
    if (!bSaveAndValidate || !IsChecked(1152))
        return true;
    const QString strPassword = qobject_cast<QLineEdit*>(GetDlgItem(1154))->text();
    // An empty box is accepted only when a code is already stored; turning the lock on for the
    // first time needs four digits.
    if (strPassword.isEmpty() && !m_s.m_szPassword.isEmpty())
        return true;  // the stored code stays
    if (strPassword.size() != 4) {
        m_services.MessageBox(QStringLiteral("Invalid Password  !!!"));
        return false;
    }
    for (QChar c : strPassword) {
        // Compares against the characters 0 to 9 directly, which also refuses digits of other
        // scripts that a general digit test would let through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            m_services.MessageBox(QStringLiteral("Not a numeric character !!!"));
            return false;
        }
    }
    return true;
}

void CPage5::OnOK()
{
    m_s.m_bServerStart = B(IsChecked(1066));
    m_s.m_bAutoContinuous = B(IsChecked(1068));
    m_s.m_bTrellis = B(IsChecked(1288));
    m_s.m_bAudioStreaming = B(IsChecked(1291));
    m_s.m_bAudioNetcast = B(IsChecked(1293));
    m_s.m_bCameraStreaming = B(IsChecked(1292));
    m_s.m_bSmallWindow = B(IsChecked(1294));
    m_s.m_bEnableMaximum = B(IsChecked(1295));
    m_s.m_nUserMaximum = qobject_cast<QSpinBox*>(GetDlgItem(1256))->value();
    m_s.m_bTapboard = B(IsChecked(1147));
    m_s.m_bStartMaximize = B(IsChecked(1149));
    m_s.m_bDisplayLyric = B(IsChecked(1158));
    m_s.m_bControlPanel = B(IsChecked(1150));
    m_s.m_bCancelButton = B(IsChecked(1151));
    m_s.m_bEnableKeyboard = B(IsChecked(1157));
    m_s.m_bOSK = B(IsChecked(1297));
    m_s.m_bQuitPassword = B(IsChecked(1152));
    // UpdateData has checked the password already; a bad one never reaches this point.
    const QString strTyped = qobject_cast<QLineEdit*>(GetDlgItem(1154))->text();
    // Three outcomes: lock off forgets the code, lock on with typed text stores a new digest, and
    // lock on with an empty box keeps the stored one, matching what UpdateData lets through.
    if (!IsChecked(1152))
        m_s.m_szPassword.clear();
    else if (!strTyped.isEmpty())
        m_s.m_szPassword = MakePasswordDigest(strTyped);
    m_s.m_bSecondaryScreen = B(IsChecked(1161));
    // Packs the entry and the switch in the form OnInitDialog unpacks: entry 2 gives 2 * 16 + 1 =
    // 33. No selection is -1 and is raised to 0, giving 1; without that the result would be -15.
    // With the box off the chosen entry is not kept.
    m_s.m_nIndexPosition = IsChecked(1171)
                               ? std::max(0, qobject_cast<QComboBox*>(GetDlgItem(1172))->currentIndex()) * 16 + 1
                               : 0;
    // Packs the three buttons into bits 1, 2 and 4; this relies on B returning exactly 0 or 1, as
    // a larger value would spill into a neighbouring bit.
    m_s.m_bControlButton = B(IsChecked(1061)) + 2 * B(IsChecked(1062)) + 4 * B(IsChecked(1063));
    m_s.m_bNewControlPanel = B(IsChecked(1286));
}
