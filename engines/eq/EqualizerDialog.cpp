/*
 * Keeps the gains, the two flags and the selected preset in step with the controls, the settings
 * file and a receiver. The constructor builds and connects the controls before OnInitDialog fills
 * them from the settings, and the destructor writes the state back through OnDestroy. A slider
 * move, a box click or the choice of a built-in preset updates the members first and then goes out
 * through Post. Where the dialog moves its own sliders or list, it sets m_bUpdating, which their
 * connections test, so such a move is not taken for the user's. Construction posts nothing;
 * PostSettings sends the state on request.
 */
#include "engines/eq/EqualizerDialog.h"

#include <QAbstractItemView>
#include <QFileDialog>

#include <algorithm>
#include <cmath>

#include "platform/Messages.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorStatic.h"

namespace {

const char* const kSection = "CEqualizer";
const char* const kBandNames[CEqualizerDialog::kBands] = {"170", "500", "1k", "2k", "3.5k", "6k", "10k", "17k"};
const int kSliderId[CEqualizerDialog::kBands] = {1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045};
const int kLabelId[CEqualizerDialog::kBands] = {1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079};

// The template is laid out in dialog units of an 8-point dialog font.
QRect Dlu(int x, int y, int w, int h)
{
    // Multiplying before dividing keeps the fraction until the end, where it is cut off: Dlu(4, 3,
    // 44, 10) gives x 6, y 4, width 66 and height 16.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// The application's settings file, or the default one when none was set up.
class CSettingsFile {
public:
    // The application's object is only borrowed. The fallback is owned by m_pOwn and ends with
    // this wrapper, so the pointer must not be kept beyond it.
    CSettingsFile()
    {
        m_pIni = GetAppIniFile();
        if (!m_pIni) {
            m_pOwn = std::make_unique<CIniFile>(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
            m_pIni = m_pOwn.get();
        }
    }
    CIniFile* operator->() const { return m_pIni; }

private:
    CIniFile* m_pIni = nullptr;
    std::unique_ptr<CIniFile> m_pOwn;
};

int PositionOf(float fGain)
{
    // The scale runs downwards from +20 dB: +20 is position 0, 0 dB is 20 and -20 is 40. A gain
    // between two steps is rounded, so 3.4 gives 16.6 and then position 17, the place of +3 dB.
    return std::clamp(static_cast<int>(std::lround(20.0f - fGain)), 0, 40);
}

QString GainTip(float fGain)
{
    // The sign is always printed and the value is rounded to whole dB: 6.5 reads "+7" and zero
    // reads "+0".
    return QString::asprintf("%+d", static_cast<int>(std::lround(fGain)));
}

}  // namespace

CEqualizerDialog::CEqualizerDialog(QWidget* pParent) : QDialog(pParent, Qt::Widget)
{
    setObjectName(QStringLiteral("CEqualizerDialog"));
    setProperty("resourceId", 144);
    setFixedSize(Dlu(0, 0, 200, 92).size());
    // White text on the dark brush, COLORREF 0x262525.
    setStyleSheet(QStringLiteral("QDialog#CEqualizerDialog { background-color: #252526; color: #ffffff; }"));

    m_pEnable = new CAdvCheckBox(QStringLiteral("Enable"), 0x3, this);
    m_pEnable->setProperty("ctrlId", 1062);
    m_pEnable->setGeometry(Dlu(4, 3, 44, 10));
    m_pEnable->setToolTip(QStringLiteral("Equalizer Enable/Disable"));
    m_pPreamp = new CAdvCheckBox(QStringLiteral("Preamplifier level"), 0x3, this);
    m_pPreamp->setProperty("ctrlId", 1052);
    // The caption's whole width, however wide the font draws it; the level follows it.
    QRect rcPreamp = Dlu(52, 3, 80, 10);
    rcPreamp.setWidth(std::max(rcPreamp.width(), m_pPreamp->sizeHint().width()));
    m_pPreamp->setGeometry(rcPreamp);
    m_pPreamp->setToolTip(QStringLiteral("Preamplifier level"));
    m_pLevel = new CColorStatic(this);
    m_pLevel->m_crBackground = 0x262525;
    m_pLevel->m_bOwnBackground = true;
    m_pLevel->setProperty("ctrlId", 1061);
    QRect rcLevel = Dlu(136, 3, 20, 10);
    rcLevel.moveLeft(std::max(rcLevel.left(), rcPreamp.right() + 3));
    m_pLevel->setGeometry(rcLevel);

    for (int i = 0; i < kBands; ++i) {
        auto* s = new CColorSlider(Qt::Vertical, this);
        s->setProperty("ctrlId", kSliderId[i]);
        s->setObjectName(QString::fromLatin1(kBandNames[i]));
        // A screen reader names the slider by the band its label shows.
        s->setAccessibleName(QStringLiteral("Band ") + QString::fromLatin1(kBandNames[i]));
        s->setGeometry(Dlu(4 + i * 20, 16, 16, 54));
        s->setInvertedAppearance(true);  // position 0 (+20 dB) at the top
        s->setInvertedControls(true);
        s->setTickPosition(QSlider::TicksBothSides);
        m_pSlider[i] = s;
        auto* l = new CColorStatic(this);
        l->m_crBackground = 0x262525;
        l->m_bOwnBackground = true;
        l->SetText(QString::fromLatin1(kBandNames[i]));
        l->setProperty("ctrlId", kLabelId[i]);
        l->setGeometry(Dlu(2 + i * 20, 71, 20, 10));
        m_pBandLabel[i] = l;
        // The band index is captured by value, so each slider reports its own band. Without the
        // flag test, setValue in ShowGains would come back through OnVScroll, which would replace
        // a loaded gain of 3.4 with the slider's whole 3 and post it.
        connect(s, &QSlider::valueChanged, this, [this, i](int v) {
            if (!m_bUpdating)
                OnVScroll(i, v);
        });
    }

    m_pPresetLabel = new CColorStatic(this);
    m_pPresetLabel->m_crBackground = 0x262525;
    m_pPresetLabel->m_bOwnBackground = true;
    m_pPresetLabel->SetText(QStringLiteral("Preset"));
    m_pPresetLabel->setGeometry(Dlu(166, 16, 32, 10));
    m_pPresets = new CColorComboBox(this);
    m_pPresets->setProperty("ctrlId", 1065);
    m_pPresets->setGeometry(Dlu(166, 27, 32, 12));
    // The box is as narrow as the template's; its open list shows the whole names.
    int nList = 0;
    for (const QString& strName : eqf::PresetNames())
        nList = std::max(nList, m_pPresets->fontMetrics().horizontalAdvance(strName) + 24);
    m_pPresets->view()->setMinimumWidth(nList);
    // The closed box shows a built-in preset's whole name ("Default", "PC Speakers"); the dialog grows
    // to the right by what that takes. The list's own frame needs a few pixels more than the template's line.
    int nShown = 0;
    for (const QString& strName : eqf::PresetNames().mid(0, eqf::kBuiltInCount))
        nShown = std::max(nShown, m_pPresets->fontMetrics().horizontalAdvance(strName) + 28);
    // Zero when the names already fit. If a name needs 110 pixels and the box has the template's
    // 48, nGrow is 62, and the dialog widens from 300 to 362 so that the box stays inside it.
    const int nGrow = std::max(0, nShown - m_pPresets->width());
    m_pPresets->resize(m_pPresets->width() + nGrow,
                       std::max(m_pPresets->height(), m_pPresets->minimumSizeHint().height()));
    setFixedSize(width() + nGrow, height());
    m_pLoad = new CColorButton(QStringLiteral("Load"), this);
    m_pLoad->setProperty("ctrlId", 1063);
    m_pLoad->setGeometry(Dlu(166, 44, 32, 12));
    m_pLoad->setToolTip(QStringLiteral("Profile Load"));
    m_pSave = new CColorButton(QStringLiteral("Save"), this);
    m_pSave->setProperty("ctrlId", 1064);
    m_pSave->setGeometry(Dlu(166, 58, 32, 12));
    m_pSave->setToolTip(QStringLiteral("Profile Save"));

    connect(m_pEnable, &QAbstractButton::clicked, this, [this] { OnEnableBox(); });
    connect(m_pPreamp, &QAbstractButton::clicked, this, [this] { OnPreampBox(); });
    // This signal also fires when the program fills the list or sets its index, not just when the
    // user picks an entry, hence the flag test.
    connect(m_pPresets, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bUpdating)
            OnPresetChanged(n);
    });
    connect(m_pLoad, &QAbstractButton::clicked, this, [this] { OnLoad(); });
    connect(m_pSave, &QAbstractButton::clicked, this, [this] { OnSave(); });

    m_fnChoose = [this](bool bSave, const QString& strFolder) {
        const QString strFilter = QStringLiteral("EQ Setting File (*.EQF *.eqf)");
        if (bSave) {
            // The save dialog is built by hand because the static helper cannot set a default
            // suffix; with it, a name typed without an extension gets ".EQF".
            QFileDialog dlg(this, QString(), strFolder, strFilter);
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setDefaultSuffix(QStringLiteral("EQF"));
            return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                     : QString();
        }
        return QFileDialog::getOpenFileName(this, QString(), strFolder, strFilter);
    };
    OnInitDialog();
}

CEqualizerDialog::~CEqualizerDialog()
{
    OnDestroy();
}

// Runs at the end of the constructor, since it sets controls that must already exist. The stored
// selection is turned into gains here: a built-in index takes its fixed curve, the file entry
// reads the remembered file again.
void CEqualizerDialog::OnInitDialog()
{
    // Held while ranges, start values and list entries are set. Adding entries to the empty list
    // makes the first one current, which would otherwise run OnPresetChanged before the settings
    // are read.
    m_bUpdating = true;
    for (CColorSlider* s : m_pSlider) {
        s->setRange(0, 40);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setTickInterval(1);
        s->setValue(20);
    }
    m_pLevel->SetText(QStringLiteral("+0.0"));
    m_pPresets->clear();
    m_pPresets->addItems(eqf::PresetNames());

    const CSettingsFile pIni;
    m_bEqEnable = pIni->GetInt(kSection, "bEquEnable", 0) != 0;
    m_bPreampEnable = pIni->GetInt(kSection, "bPreampEnable", 0) != 0;
    int nSelected = pIni->GetInt(kSection, "nSelectedEquBands", 0);
    m_strPresetPath = pIni->ReadString(kSection, "EQ Setting", QString());
    m_pEnable->SetState(m_bEqEnable ? 1 : 0);
    m_pPreamp->SetState(m_bPreampEnable ? 1 : 0);
    m_bUpdating = false;

    // Checked before the index is used, so that m_nSelected and the entry shown in the list agree:
    // a stored 7 or -1 becomes 0.
    if (nSelected < 0 || nSelected > kFileEntry)
        nSelected = 0;  // a damaged setting
    EqGains gains{};
    if (nSelected == kFileEntry) {
        // When the remembered file is gone or unusable, the dialog falls back to "Default" and
        // forgets the path, so OnDestroy then stores index 0 and no path.
        if (!eqf::Load(m_strPresetPath, &gains)) {
            nSelected = 0;
            m_strPresetPath.clear();
            gains = eqf::BuiltInGains(0);
        }
    } else {
        gains = eqf::BuiltInGains(nSelected);
    }
    SelectEntry(nSelected);
    ShowGains(gains);
    EnableControls();
}

// Writes the settings once; the flag makes a second call do nothing. The gains themselves are not
// stored, just the index and the path, so sliders moved by hand return to the selected preset's
// gains the next time the dialog is made.
void CEqualizerDialog::OnDestroy()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    const CSettingsFile pIni;
    pIni->WriteInt(kSection, "bEquEnable", m_bEqEnable ? 1 : 0);
    pIni->WriteInt(kSection, "bPreampEnable", m_bPreampEnable ? 1 : 0);
    pIni->WriteInt(kSection, "nSelectedEquBands", m_nSelected);
    pIni->WriteString(kSection, "EQ Setting", m_strPresetPath);
}

// Moves the list without running OnPresetChanged. It clears m_bUpdating at the end rather than
// restoring the earlier value, as ShowGains does too, so a caller that still needs the flag set
// must set it again after either call.
void CEqualizerDialog::SelectEntry(int nIndex)
{
    m_nSelected = nIndex;
    m_bUpdating = true;
    m_pPresets->setCurrentIndex(nIndex);
    m_bUpdating = false;
}

// Stores the exact gains and shows them rounded. With 3.4 dB, m_fGains keeps 3.4 for posting and
// saving while the slider stands at +3. It does not post; the caller does that when the receiver
// has to know.
void CEqualizerDialog::ShowGains(const EqGains& gains)
{
    m_bUpdating = true;
    for (int i = 0; i < kBands; ++i) {
        m_fGains[i] = gains[i];
        m_pSlider[i]->setValue(PositionOf(gains[i]));
        m_pSlider[i]->SetToolTipText(GainTip(gains[i]));
    }
    m_bUpdating = false;
}

// The two check boxes are left out: the enable box must stay usable to switch the rest on again,
// and the preamplifier flag does not depend on it.
void CEqualizerDialog::EnableControls()
{
    for (CColorSlider* s : m_pSlider)
        s->setEnabled(m_bEqEnable);
    m_pPresets->setEnabled(m_bEqEnable);
    m_pLoad->setEnabled(m_bEqEnable);
    m_pSave->setEnabled(m_bEqEnable);
}

// The window and the direct callback are independent, and when both are set both are told. A
// posted message may be handled after the sliders have moved again, so the gains travel as a copy
// made now; the flag messages need no payload because lParam holds their value.
void CEqualizerDialog::Post(WPARAM wParam, LPARAM lParam)
{
    if (m_hNotify) {
        std::unique_ptr<platform::MessagePayload> pPayload;
        if (wParam == EQDIALOG_NOTIFY_GAINS)
            pPayload = platform::MakePayload<EqGains>(m_fGains);
        platform::PostMessage(m_hNotify, WM_USER_THREAD_NOTIFY, wParam, lParam, std::move(pPayload));
    }
    if (m_fnNotify)
        m_fnNotify(wParam, lParam);
}

// The enable flag goes last, so a receiver that works through the messages in order has the gains
// and the preamplifier flag before the equaliser is switched.
void CEqualizerDialog::PostSettings()
{
    Post(EQDIALOG_NOTIFY_GAINS, reinterpret_cast<LPARAM>(m_fGains.data()));
    Post(EQDIALOG_NOTIFY_PREAMP, m_bPreampEnable ? 1 : 0);
    Post(EQDIALOG_NOTIFY_ENABLE, m_bEqEnable ? 1 : 0);
}

// Position 14 gives 20 - 14 = +6 dB. Just this band takes the whole-dB value; the others keep any
// fraction they were loaded with. The selected preset is not changed, so the list goes on showing
// the entry the sliders started from.
void CEqualizerDialog::OnVScroll(int nBand, int nPosition)
{
    m_fGains[nBand] = static_cast<float>(20 - nPosition);
    m_pSlider[nBand]->UpdateToolTipText(GainTip(m_fGains[nBand]));
    Post(EQDIALOG_NOTIFY_GAINS, reinterpret_cast<LPARAM>(m_fGains.data()));
}

// Switching off greys the controls but keeps the gains and the selection, so the flag alone has to
// be sent.
void CEqualizerDialog::OnEnableBox()
{
    m_bEqEnable = m_pEnable->m_nState == 1;
    EnableControls();
    Post(EQDIALOG_NOTIFY_ENABLE, m_bEqEnable ? 1 : 0);
}

void CEqualizerDialog::OnPreampBox()
{
    m_bPreampEnable = m_pPreamp->m_nState == 1;
    Post(EQDIALOG_NOTIFY_PREAMP, m_bPreampEnable ? 1 : 0);
}

void CEqualizerDialog::OnPresetChanged(int nIndex)
{
    // The list reports -1 when no entry is current.
    if (nIndex < 0)
        return;
    // The list has already moved when this runs, so it is put back: picking entry 5 while 2 is
    // selected shows 2 again, with no gains changed or posted.
    if (nIndex == kFileEntry) {
        // A file is chosen with Load, not from the list.
        SelectEntry(m_nSelected);
        return;
    }
    // The remembered file path is kept, although a built-in curve is now in use.
    m_nSelected = nIndex;
    ShowGains(eqf::BuiltInGains(nIndex));
    Post(EQDIALOG_NOTIFY_GAINS, reinterpret_cast<LPARAM>(m_fGains.data()));
}

bool CEqualizerDialog::LoadPresetFile(const QString& strPath)
{
    // A file that cannot be used changes nothing, not even the remembered path.
    EqGains gains;
    if (!eqf::Load(strPath, &gains))
        return false;
    m_strPresetPath = strPath;
    SelectEntry(kFileEntry);
    ShowGains(gains);
    Post(EQDIALOG_NOTIFY_GAINS, reinterpret_cast<LPARAM>(m_fGains.data()));
    return true;
}

void CEqualizerDialog::OnLoad()
{
    const QString strPath = m_fnChoose ? m_fnChoose(false, eqf::DefaultFolder()) : QString();
    if (!strPath.isEmpty())
        LoadPresetFile(strPath);
}

void CEqualizerDialog::OnSave()
{
    const QString strPath = m_fnChoose ? m_fnChoose(true, eqf::DefaultFolder()) : QString();
    if (strPath.isEmpty())
        return;
    // Saving does not select the file entry. With built-in preset 2 selected, the settings still
    // record 2 together with this path.
    m_strPresetPath = strPath;
    if (!eqf::Save(strPath, m_fGains))
        PrintMessage("Equalizer preset %s could not be written\n", qUtf8Printable(strPath));
}
