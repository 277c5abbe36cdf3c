/*
 * Runs the CD capture dialog, which adds bitrate, read speed and CD+G choices to CRipDialog.
 * OnInitDialog reads the stored settings, repairs unusable ones and fills the lists, the speeds
 * coming from the drive. On OK, accept sets the drive's speed, has the folders checked, fills
 * m_jobParams for the job and saves the settings. List entries are turned back into numbers by
 * parsing their text, so the functions that write those texts and the ones that read them must
 * change together.
 */
#include "disc/tools/FileCapture.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "disc/scsi/DiscWriter.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorStatic.h"

const CRipDialog::Layout CFileCapture::kLayout = {
    "FileCapture", IDC_BROWSE, {1097, 1098, 1099, 1100, 1191, 1102, 1103}, ".mp3", true, "ARTIST", "ALBUM",
};

namespace {

CIniFile& Ini()
{
    return *GetAppIniFile();
}

// Only an entry the operator picked counts, never text typed into the list's edit field.
int ChosenEntry(const QComboBox* pCombo)
{
    const int n = pCombo->currentIndex();
    // In an editable list the current index can stay on an entry while the field shows other text,
    // so both are compared.
    if (n < 0 || pCombo->currentText() != pCombo->itemText(n))
        return -1;
    return n;
}

}  // namespace

QString CFileCapture::BitrateText(int nIndex)
{
    static const int kRates[kBitrates] = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64};
    if (nIndex < 0 || nIndex >= kBitrates)
        return QString();
    // The number has to come first, because BitrateOfText reads leading digits only: index 4 gives
    // "160bps", which reads back as 160.
    return QStringLiteral("%1bps").arg(kRates[nIndex]);
}

int CFileCapture::BitrateOfText(const QString& strText)
{
    int n = 0;
    // Stops at the first character that is not a digit; text without leading digits, or empty
    // text, gives 0.
    for (QChar c : strText) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

int CFileCapture::FactorOfSpeedText(const QString& strText)
{
    if (!strText.startsWith(QLatin1String("SPEED_")))
        return 0;
    // Skips the six characters of the prefix: "SPEED_48X" leaves "48X", which gives 48.
    return BitrateOfText(strText.mid(6));
}

int CFileCapture::SpeedEntryFor(const std::vector<int32_t>& factors, int nStoredSpeed)
{
    if (factors.empty())
        return -1;
    int nEntry = 0;
    // The last factor not below the stored speed wins. In the falling list 48, 24, 8 a stored 10
    // selects entry 1 (24X), the slowest that still reaches it. A stored 52 matches none and
    // leaves entry 0.
    for (size_t i = 0; i < factors.size(); ++i)
        if (factors[i] >= nStoredSpeed)
            nEntry = int(i);
    return nEntry;
}

CFileCapture::CFileCapture(QWidget* pParent) : CRipDialog(kLayout, QStringLiteral("Disc Capture"), pParent)
{
    setObjectName(QStringLiteral("CFileCapture"));
    auto* pGroup = new QGroupBox(QStringLiteral("Control Bitrate && Speed"), this);
    auto* pGrid = new QGridLayout(pGroup);
    m_pBitrate = new CColorComboBox(pGroup);
    m_pSpeed = new CColorComboBox(pGroup);
    for (CColorComboBox* pCombo : {m_pBitrate, m_pSpeed}) {
        pCombo->setEditable(true);
        // Typed text never becomes a list entry, so the entries keep the form that the parsers
        // expect.
        pCombo->setInsertPolicy(QComboBox::NoInsert);
    }
    auto* pCdg = new CAdvCheckBox(QStringLiteral("CD+G"), 0x3, pGroup);
    pGrid->addWidget(m_pBitrate, 0, 0);
    pGrid->addWidget(m_pSpeed, 0, 1);
    pGrid->addWidget(pCdg, 0, 2);
    m_pTopLayout->addWidget(pGroup);
    m_controls[IDC_BITRATE] = m_pBitrate;
    m_controls[IDC_SPEED] = m_pSpeed;
    m_controls[IDC_CDG] = pCdg;
    // Keeps the member in step with the box, as accept takes the flag from the member.
    connect(pCdg, &QAbstractButton::clicked, this, [this] { m_bCaptureCDG = BoxChecked(IDC_CDG) ? 1 : 0; });
}

void CFileCapture::OnInitDialog()
{
    m_jobParams.Zero();
    const QString strSection = SectionName();
    m_strFileName = Ini().ReadString(strSection, QStringLiteral("strFileName"), QString());
    m_bSubDir = Ini().GetInt(strSection, QStringLiteral("bSubDir"), 0);
    m_bNameAdvanced = Ini().GetInt(strSection, QStringLiteral("bNameAdvanced"), 0);
    m_bCaptureCDG = Ini().GetInt(strSection, QStringLiteral("bCaptureCDG"), 1);
    m_nBitratePos = Ini().GetInt(strSection, QStringLiteral("nBitratePos"), kDefaultBitratePos);
    // Despite its key this is a speed factor, not a list position: accept stores 48 for SPEED_48X.
    // That way the value still means something with a drive whose list differs.
    m_nReadSpeed = Ini().GetInt(strSection, QStringLiteral("nSpeedPos"), 10);
    m_strBaseFolder = Ini().ReadString(strSection, QStringLiteral("strBrowsePath"), QString());
    // A stored folder that no longer exists is dropped instead of being offered again.
    if (!m_strBaseFolder.isEmpty() && !QFileInfo(m_strBaseFolder).isDir())
        m_strBaseFolder.clear();
    // An empty name is replaced only in simple mode; in advanced mode it stays empty.
    if (m_strFileName.isEmpty() && m_bNameAdvanced == 0)
        m_strFileName = QStringLiteral("{Filename}");
    // A stored or missing 0 is raised to 1, so the dialog never starts with 0 here.
    if (m_bSubDir == 0)
        m_bSubDir = 1;

    ShowSubDirRule();
    SetBox(IDC_ADVANCED, m_bNameAdvanced != 0);
    ShowNameParts();
    SetBox(IDC_CDG, m_bCaptureCDG != 0);

    m_pBitrate->clear();
    for (int i = 0; i < kBitrates; ++i)
        m_pBitrate->addItem(BitrateText(i));
    // A stored position outside the list selects nothing; accept then falls back to the default
    // entry.
    m_pBitrate->setCurrentIndex(m_nBitratePos >= 0 && m_nBitratePos < kBitrates ? m_nBitratePos : -1);

    m_pSpeed->clear();
    if (m_pDrive) {
        const int n = m_pDrive->GetReadSpeedCount();
        const std::vector<int32_t> factors = m_pDrive->GetWriteDevice()->readSpeeds;
        // Bounded by both the drive's count and the list's size, so a count larger than the list
        // reads nothing past its end.
        for (int i = 0; i < n && i < int(factors.size()); ++i)
            m_pSpeed->addItem(QStringLiteral("SPEED_%1X").arg(factors[size_t(i)]));
        m_pSpeed->setCurrentIndex(SpeedEntryFor(factors, m_nReadSpeed));
    } else {
        // Without a drive the list is empty, ChosenEntry gives -1 in accept, and the stored speed
        // is saved again unchanged.
        m_pSpeed->setCurrentIndex(-1);
    }
    UpdateData(false);
}

void CFileCapture::accept()
{
    UpdateData(true);
    const int nSpeed = ChosenEntry(m_pSpeed);
    if (nSpeed >= 0) {
        m_nReadSpeed = FactorOfSpeedText(m_pSpeed->itemText(nSpeed));
        // A refused speed is only logged; the capture goes ahead, and the chosen factor is still
        // saved.
        if (m_pDrive && !m_pDrive->SetReadSpeed(m_nReadSpeed))
            PrintMessage("CFileCapture : the drive did not take SPEED_%dX\n", m_nReadSpeed);
    }
    int nBitrate = 0;
    const int nRate = ChosenEntry(m_pBitrate);
    if (nRate >= 0) {
        m_nBitratePos = nRate;
        nBitrate = BitrateOfText(m_pBitrate->itemText(nRate));
    } else {
        // Nothing picked: the stored position's entry, else the default entry, so the job always
        // gets a bitrate of the list.
        nBitrate = BitrateOfText(
            BitrateText(m_nBitratePos >= 0 && m_nBitratePos < kBitrates ? m_nBitratePos : kDefaultBitratePos));
    }
    // Returning here keeps the dialog open with the settings file untouched, though a chosen drive
    // speed has already been sent.
    if (!CheckAndFillFolders())
        return;
    m_jobParams.dwSampleRate = 44100;
    m_jobParams.dwBitrate = DWORD(nBitrate) & 0xFFFF;
    m_jobParams.dwReserved = DWORD(m_bCaptureCDG);
    m_jobParams.dwJobKind = ENCODE_JOB_CD_CAPTURE;
    // These two fields matter to disc video jobs only, so a CD capture leaves them at 0.
    m_jobParams.dwDvd = 0;
    m_jobParams.dwAudioTrack = 0;

    const QString strSection = SectionName();
    Ini().WriteString(strSection, QStringLiteral("strFileName"), m_strFileName);
    Ini().WriteString(strSection, QStringLiteral("bSubDir"), QString::number(m_bSubDir));
    Ini().WriteString(strSection, QStringLiteral("bNameAdvanced"), QString::number(m_bNameAdvanced));
    Ini().WriteString(strSection, QStringLiteral("bCaptureCDG"), QString::number(m_bCaptureCDG));
    // Saved as a list position, unlike the speed below, so reordering kRates would change what a
    // stored value means.
    Ini().WriteString(strSection, QStringLiteral("nBitratePos"), QString::number(m_nBitratePos));
    Ini().WriteString(strSection, QStringLiteral("nSpeedPos"), QString::number(m_nReadSpeed));
    Ini().WriteString(strSection, QStringLiteral("strBrowsePath"), m_strBaseFolder);
    QDialog::accept();
}
