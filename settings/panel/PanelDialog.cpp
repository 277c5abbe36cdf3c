/*
 * Builds the operator's control panel and translates between its controls and the command codes of
 * the main frame. Controls are registered by number in m_mapControls; clicks go through OnCommand
 * and slider movements through OnSliderScroll, and both mostly end in Post. The panel does not
 * treat a posted value as applied: the Show methods write the resulting position, caption and
 * tooltip back with the slider's signals blocked, so no command echoes. Vertical sliders count
 * from the top, so a smaller position means a higher value. The silence setting is kept here and
 * is read from and written to the ini file.
 */
#include "settings/panel/PanelDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QStringList>

#include <algorithm>

#include "settings/panel/PanelCommands.h"
#include "settings/panel/PanelServices.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/PanelStatic.h"

using namespace panelcmd;

namespace {
const QString kSection = QStringLiteral("CPanelDialog");
// The status panel's font: its cell height in pixels.
constexpr int kStatusFontHeight = 14;

// A COLORREF keeps red in its lowest byte and blue in its third, so its hex digits read in the
// reverse order of an RGB colour.
QColor ColorOf(COLORREF cr)
{
    return QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr));
}
}  // namespace

// slider, "+", "-", caption button, command, maximum
const CPanelDialog::StepRow CPanelDialog::kRows[5] = {
    {1008, 1033, 1024, 1017, VOLUME, 100}, {1028, 1040, 1037, 1030, INTERLUDE_VOLUME, 100},
    {1010, 1023, 1006, 1019, TEMPO, 20},   {1009, 1004, 1002, 1018, PITCH, 12},
    {1011, 1029, 1003, 1027, SYNC, 150},
};

CPanelDialog::CPanelDialog(CPanelFrameServices& services, QWidget* pParent) : QWidget(pParent), m_services(services)
{
    setObjectName(QStringLiteral("CPanelDialog"));
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorOf(kBackground));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    OnInitDialog();
}

CPanelDialog::~CPanelDialog()
{
    OnDestroy();
}

// Only the size of rc is used; LayOutControls decides the place. The number serves as object name,
// as map key and as the argument OnCommand gets on a click.
CColorButton* CPanelDialog::AddButton(int nId, const QString& strCaption, const QString& strTip, const QRect& rc)
{
    auto* pButton = new CColorButton(strCaption, this);
    pButton->setObjectName(QString::number(nId));
    // Clicking or tabbing does not move the focus to a button, so a click leaves it in the field
    // being typed in. FocusStateButton can still set it by an explicit call, which the focus
    // policy does not prevent.
    pButton->setFocusPolicy(Qt::NoFocus);
    // The template's small dialog font, so that the captions fit the narrow buttons.
    QFont font = pButton->font();
    font.setPixelSize(10);
    pButton->setFont(font);
    // The given size is a minimum: a font that needs more room makes the button larger instead of
    // cutting the caption.
    pButton->setFixedSize(rc.size().expandedTo(pButton->minimumSizeHint()));
    if (!strTip.isEmpty())
        pButton->setToolTip(strTip);
    connect(pButton, &QAbstractButton::clicked, this, [this, nId] { OnCommand(nId); });
    m_mapControls.insert(nId, pButton);
    return pButton;
}

void CPanelDialog::SetCaption(QAbstractButton* pButton, const QString& strCaption)
{
    // The Show methods pass the result of GetButton straight in, so a number without a button is
    // tolerated here.
    if (!pButton)
        return;
    pButton->setText(strCaption);
    // A caption that changes while the player runs ("Light Auto", "100.Vol") may need more room than
    // the one the button was made with; it grows and never shrinks, so the panel does not jump.
    const int nNeed = pButton->minimumSizeHint().width();
    // A 36 pixel button whose new caption needs 44 is fixed at 44 and stays there when a shorter
    // caption returns. The wider button also widens the panel, and the pane reacts to that resize
    // by moving its neighbours.
    if (nNeed > pButton->width() || nNeed > pButton->minimumWidth())
        pButton->setFixedWidth(std::max({nNeed, pButton->width(), pButton->minimumWidth()}));
}

// User input arrives through three signals: sliderMoved during a drag, sliderReleased at its end
// and actionTriggered for line, page and end steps. valueChanged is left unconnected because
// setValue from the Show methods would raise it too.
CColorSlider* CPanelDialog::AddSlider(int nId, Qt::Orientation o, int nMax, int nLine, int nPage, int nStart,
                                      const QString& strTip, const QRect& rc)
{
    auto* pSlider = new CColorSlider(o, this);
    pSlider->setObjectName(QString::number(nId));
    // A vertical slider is fixed in both directions; the horizontal one only in height, so the
    // layout can stretch it to the width of the left column.
    if (o == Qt::Vertical)
        pSlider->setFixedSize(rc.size().expandedTo(pSlider->minimumSizeHint()));
    else
        pSlider->setFixedHeight(std::max(rc.height(), pSlider->minimumSizeHint().height()));
    pSlider->setRange(0, nMax);
    pSlider->setSingleStep(nLine);
    pSlider->setPageStep(nPage);
    pSlider->setValue(nStart);
    // The frame moves the slider back when it applied a value; the panel only reports.
    pSlider->setTracking(true);
    pSlider->SetToolTipText(strTip);
    connect(pSlider, &QAbstractSlider::sliderMoved, this,
            [this, nId](int nPos) { OnSliderScroll(nId, SB_THUMBTRACK, nPos); });
    connect(pSlider, &QAbstractSlider::sliderReleased, this,
            [this, nId, pSlider] { OnSliderScroll(nId, SB_THUMBPOSITION, pSlider->sliderPosition()); });
    // Qt emits this after updating sliderPosition but before value, which is why OnSliderScroll
    // asks for sliderPosition. The 0 passed here is ignored for the vertical sliders.
    connect(pSlider, &QAbstractSlider::actionTriggered, this, [this, nId](int nAction) {
        switch (nAction) {
        case QAbstractSlider::SliderSingleStepSub: OnSliderScroll(nId, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnSliderScroll(nId, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnSliderScroll(nId, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnSliderScroll(nId, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderToMinimum: OnSliderScroll(nId, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: OnSliderScroll(nId, SB_BOTTOM, 0); break;
        // With tracking on, a drag also raises SliderMove. It is dropped here because sliderMoved
        // has already reported the same position.
        default: break;
        }
    });
    m_mapControls.insert(nId, pSlider);
    return pSlider;
}

// Creates every control before LayOutControls runs, because the layout finds them through
// m_mapControls. The sliders start at fixed default positions; the saved silence settings are the
// only values loaded here.
void CPanelDialog::OnInitDialog()
{
    // Status panel: time, mode words and the scrolling banner (its own default banner).
    m_pStatus = new CPanelStatic(this);
    m_pStatus->setObjectName(QStringLiteral("1005"));
    // Three rows of the panel's font: lamps, banner, times and mode words.
    m_pStatus->setFixedSize(206, 44);
    m_pStatus->m_strFaceName = QStringLiteral("MS Shell Dlg");
    m_pStatus->m_nFontHeight = kStatusFontHeight;
    m_pStatus->m_crText = 0xFFFFFF;
    // Blue is the high byte of a COLORREF, so this is RGB (0, 0, 150), the dark blue that the dim
    // colour below must stay readable on.
    m_pStatus->m_crBackground = 0x960000;
    m_pStatus->m_bOwnBackground = true;
    // Off lamps, the default banner and the mode word's dark blink stay readable on the dark blue.
    m_pStatus->m_crDim = RGB(170, 170, 170);
    // Screen on, picture background, foreground on: the frame writes its own state in once it runs.
    m_pStatus->m_nLamp[CPanelStatic::LAMP_SCREEN] = 1;
    m_pStatus->m_nLamp[CPanelStatic::LAMP_BACKGROUND] = 1;
    m_pStatus->m_nLamp[CPanelStatic::LAMP_FOREGROUND] = 1;
    m_mapControls.insert(1005, m_pStatus);

    // The position slider's bar shows the second played, its second bar how far the song is decoded.
    AddSlider(1007, Qt::Horizontal, 180, 1, 3, 0, QStringLiteral("0"), QRect(2, 40, 206, 18))->m_bSecondBar = true;

    const int bw = 40, bh = 18;
    // cell(1, 2) gives x 2 + 1 * 41 = 43 and y 60 + 2 * 19 = 98, 40 by 18. AddButton takes only
    // the 40 by 18 from it.
    auto cell = [&](int col, int row) { return QRect(2 + col * (bw + 1), 60 + row * (bh + 1), bw, bh); };
    AddButton(1012, "Play", "Play (F5)", cell(0, 0));
    AddButton(1038, "Pause", "Pause (F6)", cell(1, 0));
    AddButton(1015, "Stop", "Stop (F7)", cell(2, 0));
    AddButton(1013, "Prev", "Previous Song (F4)", cell(3, 0));
    AddButton(1014, "Next", "Next Song (F8)", cell(4, 0));
    AddButton(1031, "Repeat", "Repeat One/All/Off (Shift+F8)", cell(0, 1));
    AddButton(1016, "Back.G", "Background Image On/Off (Shift+F5)", cell(1, 1));
    AddButton(1022, "Fore.G", "Foreground Graphic On/Off (Shift+F6)", cell(2, 1));
    AddButton(1032, "Screen", "Screen On/Off (Shift+F4)", cell(3, 1));
    AddButton(1020, "Vocal", "Stereo/Left/Right (Shift+F7)", cell(4, 1));
    AddButton(1021, "Random", "Random On/Off (Shift+F9)", cell(0, 2));
    AddButton(1124, "Eq/Audio", "Equalizer/Audio", cell(1, 2));
    AddButton(1039, "Continue", "Single/Continuous", cell(2, 2));
    AddButton(1123, "Fanfare", "Fanfar Play/Stop", cell(3, 2));
    AddButton(1034, "Playlist", "Select Playlist (F9)", cell(4, 2));
    AddButton(1035, "Picture", "Select Picture (F10)", cell(0, 3));
    AddButton(1036, "Message", "Select Message (F11)", cell(1, 3));

    // The five vertical sliders with their caption, "+" and "-" buttons.
    struct Column {
        const char* pszCaption;
        const char* pszPlusTip;
        const char* pszMinusTip;
        const char* pszCaptionTip;
        int nLine, nPage, nStart;
        const char* pszTip;
    };
    // The order must match kRows, since the loop below reads both tables with the same index.
    // Tempo, pitch and sync start at the middle of their ranges, 10 of 20, 6 of 12 and 75 of 150,
    // which the Show methods display as 0.
    const Column cols[5] = {
        {"Volume", "Volume + (Ctrl+F9)", "Volume - (Ctrl+F8)", "Volume mute/on", 1, 5, 50, "50"},
        {"Volume", "Interlude Volume +", "Interlude Volume -", "Interlude Volume mute/on", 1, 5, 50, "50"},
        {"Tempo", "Tempo + (Ctrl+F7)", "Tempo - (Ctrl+F6)", "Tempo off", 1, 1, 10, "0"},
        {"Pitch", "Pitch + (Ctrl+F5)", "Pitch - (Ctrl+F4)", "Pitch off", 1, 1, 6, "0"},
        {"Sync", "Sync +", "Sync -", "Sync Defult", 1, 1, 75, "0"},
    };
    for (int i = 0; i < 5; ++i) {
        const StepRow& row = kRows[i];
        const Column& c = cols[i];
        const int x = 212 + i * 38;
        AddButton(row.nCaption, c.pszCaption, c.pszCaptionTip, QRect(x, 2, 36, 16));
        AddButton(row.nPlus, "+", c.pszPlusTip, QRect(x, 19, 36, 14));
        AddSlider(row.nSlider, Qt::Vertical, row.nMax, c.nLine, c.nPage, c.nStart, c.pszTip, QRect(x + 6, 34, 24, 78));
        AddButton(row.nMinus, "-", c.pszMinusTip, QRect(x, 113, 36, 14));
    }

    // Silence: check box, value text and spin; the two caption-less check boxes stay hidden.
    m_bSilenceEnable = 0;
    m_nSilencePos = 0;
    // Without an ini file the silence setting stays off with value 0.
    if (CIniFile* pIni = GetAppIniFile()) {
        m_bSilenceEnable = pIni->GetInt(kSection, QStringLiteral("bSilenceEnable"), 0) ? 1 : 0;
        m_nSilencePos = pIni->GetInt(kSection, QStringLiteral("nSilencePos"), 0);
    }
    // A stored value outside the range is replaced by 0, not moved to the nearest limit: 9 becomes
    // 0, not 5.
    if (m_nSilencePos < -5 || m_nSilencePos > 5) {
        PrintMessage("Panel: silence value %d out of -5..+5, using 0\n", m_nSilencePos);
        m_nSilencePos = 0;
    }
    m_pSilence = new CAdvCheckBox(QStringLiteral("Silence"), ctl::BS_AUTOCHECKBOX, this);
    m_pSilence->setObjectName(QStringLiteral("1085"));
    m_pSilence->setMinimumSize(62, 13);
    m_pSilence->SetState(m_bSilenceEnable);
    connect(m_pSilence, &QAbstractButton::clicked, this, [this] { OnSilenceCheck(); });
    m_mapControls.insert(1085, m_pSilence);

    m_pSilenceText = new CColorStatic(this);
    m_pSilenceText->setObjectName(QStringLiteral("1087"));
    m_pSilenceText->m_crBackground = kBackground;
    m_pSilenceText->m_bOwnBackground = true;
    m_pSilenceText->setMinimumSize(18, 13);
    m_mapControls.insert(1087, m_pSilenceText);

    m_pSilenceSpin = new QSpinBox(this);
    m_pSilenceSpin->setObjectName(QStringLiteral("1083"));
    // The range has to be set before the value: a new QSpinBox accepts 0 to 99 and would turn a
    // saved -3 into 0.
    m_pSilenceSpin->setRange(-5, 5);
    m_pSilenceSpin->setValue(m_nSilencePos);
    m_pSilenceSpin->setMinimumWidth(40);
    m_pSilenceSpin->setToolTip(QStringLiteral("-5 ~ +5"));
    m_pSilenceSpin->setEnabled(m_bSilenceEnable != 0);
    // Connected after setValue, so loading the saved number does not run OnSilenceSpin, which
    // would write the number into the text even while silence is off.
    connect(m_pSilenceSpin, &QSpinBox::valueChanged, this, [this](int n) { OnSilenceSpin(n); });
    m_mapControls.insert(1083, m_pSilenceSpin);

    // Hidden, and in no layout, but still found by number in m_mapControls.
    for (int nId : {1080, 1082}) {
        auto* pHidden = new CAdvCheckBox(QString(), ctl::BS_AUTOCHECKBOX, this);
        pHidden->setObjectName(QString::number(nId));
        pHidden->hide();
        m_mapControls.insert(nId, pHidden);
    }
    // Brings the text and the enabled state of the spin box in line with the loaded check state,
    // since SetState was called before any handler was connected.
    OnSilenceCheck();
    LayOutControls();
}

// Places the controls by looking them up by number, so each one must already be in m_mapControls.
// The coordinates given at creation play no part here.
void CPanelDialog::LayOutControls()
{
    auto* pMain = new QHBoxLayout(this);
    pMain->setContentsMargins(2, 2, 2, 2);
    pMain->setSpacing(4);
    // Left: the status display, the position slider and the button block with the silence row.
    auto* pLeft = new QVBoxLayout;
    pLeft->setSpacing(2);
    pLeft->addWidget(m_pStatus);
    pLeft->addWidget(m_mapControls.value(1007));
    auto* pGrid = new QGridLayout;
    pGrid->setSpacing(1);
    // A 0 marks a cell without a button: the map returns null for it and the loop skips it. Those
    // three cells of the last row take the silence controls, added below at row 3, column 2,
    // spanning three columns.
    const int buttons[4][5] = {{1012, 1038, 1015, 1013, 1014},
                               {1031, 1016, 1022, 1032, 1020},
                               {1021, 1124, 1039, 1123, 1034},
                               {1035, 1036, 0, 0, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            if (QWidget* p = m_mapControls.value(buttons[r][c]))
                pGrid->addWidget(p, r, c);
    auto* pSilence = new QHBoxLayout;
    pSilence->setSpacing(2);
    pSilence->addWidget(m_pSilence);
    pSilence->addWidget(m_pSilenceText);
    pSilence->addWidget(m_pSilenceSpin);
    pGrid->addLayout(pSilence, 3, 2, 1, 3);
    pLeft->addLayout(pGrid);
    pLeft->addStretch(1);
    pMain->addLayout(pLeft);
    // Right: the five slider columns, each caption, "+", slider and "-".
    for (const StepRow& row : kRows) {
        auto* pColumn = new QVBoxLayout;
        pColumn->setSpacing(1);
        pColumn->addWidget(m_mapControls.value(row.nCaption));
        pColumn->addWidget(m_mapControls.value(row.nPlus));
        pColumn->addWidget(m_mapControls.value(row.nSlider), 1, Qt::AlignHCenter);
        pColumn->addWidget(m_mapControls.value(row.nMinus));
        pMain->addLayout(pColumn);
    }
    // The pane places the panel by its width: it keeps the size its controls need.
    pMain->setSizeConstraint(QLayout::SetFixedSize);
}

// Null for an unknown number and also for a control of another kind, so callers test the result
// instead of the number.
CColorSlider* CPanelDialog::GetSlider(int nId) const
{
    return qobject_cast<CColorSlider*>(m_mapControls.value(nId));
}

QAbstractButton* CPanelDialog::GetButton(int nId) const
{
    return qobject_cast<QAbstractButton*>(m_mapControls.value(nId));
}

void CPanelDialog::Post(WORD nCode, LPARAM lParam)
{
    m_services.PostPanelCommand(nCode, lParam);
}

// Buttons with a fixed meaning are handled in the switch; the "+" and "-" buttons are looked up in
// kRows afterwards. A number found in neither does nothing.
void CPanelDialog::OnCommand(int nId)
{
    switch (nId) {
    case 1012: Post(PLAY, 1); return;
    case 1038: Post(PAUSE, 1); return;
    case 1015: Post(STOP, 1); return;
    case 1013: Post(PREV, 1); return;
    case 1014: Post(NEXT, 1); return;
    case 1031: Post(REPEAT, 0); return;
    case 1016: Post(BACKGROUND, 0); return;
    case 1022: OnForeGround(); return;
    case 1032: Post(SCREEN, 0); return;
    case 1020: Post(VOCAL, 0); return;
    case 1021: Post(RANDOM, 0); return;
    case 1124: Post(EQ_AUDIO, 0); return;
    case 1039: Post(PLAY_MODE, 0); return;
    case 1123: Post(FANFARE_TAB, 0); return;
    case 1034: m_services.SelectVirtualFolder(0, QString()); return;
    case 1035: m_services.SelectKaraokeFolder(QStringLiteral("ZEMO Karaoke/Picture/"), 1); return;
    case 1036: OnMessageButton(); return;
    case 1017: OnMute(0); return;
    case 1030: OnMute(1); return;
    // Returns to the neutral middle, with flag 1 so that it is applied. MAKELONG puts the flag in
    // the low word and the position in the high word: position 10 gives 10 * 65536 + 1 = 655361.
    case 1019: Post(TEMPO, SliderLParam(1, 10)); return;
    case 1018: Post(PITCH, SliderLParam(1, 6)); return;
    case 1027: Post(SYNC, SliderLParam(1, 75)); return;
    default: break;
    }
    for (const StepRow& row : kRows) {
        // "+" lowers the position because position 0 is the top of a vertical slider and stands
        // for the highest value.
        if (nId == row.nPlus)
            return OnStep(row, -1);
        if (nId == row.nMinus)
            return OnStep(row, +1);
    }
}

// Turns a scroll event into one command. Dragging the volume slider from 50 to 48 posts VOLUME
// with flag 0 for each new position, and letting go posts it once more with flag 1 and 48.
void CPanelDialog::OnSliderScroll(int nId, int nCode, int nPos)
{
    // The line, page and thumb codes are 0 to 5 and pass; SB_TOP and SB_BOTTOM are larger and post
    // nothing.
    if (nCode > SB_THUMBTRACK)
        return;
    const bool bHorizontal = nId == 1007;
    CColorSlider* pSlider = GetSlider(nId);
    if (!pSlider)
        return;
    int nPosition = nPos;
    if (!bHorizontal) {
        // The vertical sliders are asked for their position (it is already the new one while a
        // step or drag is in progress).
        nPosition = pSlider->sliderPosition();
        if (nPosition < 0)
            return;
    }
    // POSITION holds for slider 1007; a vertical slider takes its code from its row in kRows.
    WORD nCode16 = POSITION;
    if (!bHorizontal) {
        for (const StepRow& row : kRows)
            if (row.nSlider == nId)
                nCode16 = row.nCode;
    }
    // The five vertical sliders share one remembered position. It is cleared when a drag ends, so
    // a value from one slider does not suppress the first report of the next.
    int& nLast = bHorizontal ? m_nLastTrackH : m_nLastTrackV;
    if (nCode == SB_THUMBTRACK) {
        // Drops repeated reports of the same position, so the frame gets one message per change
        // during a drag.
        if (nPosition != nLast) {
            nLast = nPosition;
            Post(nCode16, SliderLParam(0, nPosition));
        }
        return;
    }
    // No slider position is negative, so -1 makes the next drag report its first position whatever
    // it is.
    nLast = -1;
    // Line and page steps on the position slider carry 0: the frame puts the slider back.
    Post(nCode16, SliderLParam(1, nPosition));
}

// Steps from the position last written to the slider and posts the result without moving the
// slider itself. At volume position 50, "+" posts 49, which is volume 51. At either end the
// clamped position is still posted.
void CPanelDialog::OnStep(const StepRow& row, int nDir)
{
    CColorSlider* pSlider = GetSlider(row.nSlider);
    int nPos = pSlider ? pSlider->value() : 0;
    nPos = std::clamp(nPos + nDir, 0, row.nMax);
    Post(row.nCode, SliderLParam(1, nPos));
}

// Toggles mute for the main volume (0) or the interlude volume (1). The remembered level lives in
// the services, and -1 there means not muted. It is a volume, not a slider position: level 70 is
// stored, position 100 (silent) is posted, and the next press posts 100 - 70 = 30 and resets it to
// -1.
void CPanelDialog::OnMute(int nWhich)
{
    const WORD nCode = nWhich == 1 ? INTERLUDE_VOLUME : VOLUME;
    int& nRemembered = m_services.RememberedLevel(nWhich);
    if (nRemembered == -1) {
        // The level is read before the mute command is posted; read afterwards, it could already
        // be the silenced one.
        nRemembered = m_services.GetVolumeLevel(nWhich);
        Post(nCode, SliderLParam(1, 100));
    } else {
        Post(nCode, SliderLParam(1, 100 - nRemembered));
        nRemembered = -1;
    }
}

void CPanelDialog::OnForeGround()
{
    QAbstractButton* pButton = GetButton(1022);
    // The caption is the switch between the two commands. SetRecordMode writes it, so the text
    // "Fore.G" must stay identical in both places.
    if (pButton && pButton->text() == QLatin1String("Fore.G"))
        Post(FOREGROUND, 0);
    else
        Post(RECORD, 0);
}

void CPanelDialog::OnVolumeMute()
{
    OnMute(0);
}
void CPanelDialog::OnVolumeUp()
{
    // Row 0 of kRows is the main volume. The tempo and pitch methods below use rows 2 and 3 in the
    // same way, so reordering the table would redirect all of them.
    OnStep(kRows[0], -1);
}
void CPanelDialog::OnVolumeDown()
{
    OnStep(kRows[0], +1);
}
void CPanelDialog::OnTempoUp()
{
    OnStep(kRows[2], -1);
}
void CPanelDialog::OnTempoDown()
{
    OnStep(kRows[2], +1);
}
void CPanelDialog::OnPitchUp()
{
    OnStep(kRows[3], -1);
}
void CPanelDialog::OnPitchDown()
{
    OnStep(kRows[3], +1);
}

// The button has two roles. Without automatic light control it opens the message folder; with it,
// each press advances the light state by one.
void CPanelDialog::OnMessageButton()
{
    QAbstractButton* pButton = GetButton(1036);
    if (!m_services.IsLightAuto()) {
        m_services.SelectKaraokeFolder(QStringLiteral("ZEMO Karaoke/Message/"), 2);
        SetCaption(pButton, QStringLiteral("Message"));
        return;
    }
    int& nState = m_services.LightState();
    // Cycles 0, 1, 2, 0. From 0 the first press sends HI00 and shows "Light Off", the second sends
    // HI01 and shows "Light On", and the third sends nothing and shows "Light Auto".
    nState = (nState + 1) % 3;
    if (nState == 1) {
        m_services.CommandString(QStringLiteral("HI00"), 50);
        SetCaption(pButton, QStringLiteral("Light Off"));
    } else if (nState == 2) {
        m_services.CommandString(QStringLiteral("HI01"), 50);
        SetCaption(pButton, QStringLiteral("Light On"));
    } else {
        SetCaption(pButton, QStringLiteral("Light Auto"));
    }
}

void CPanelDialog::OnSilenceCheck()
{
    m_bSilenceEnable = m_pSilence->m_nState == 1 ? 1 : 0;
    // While silence is off a dot replaces the number; m_nSilencePos keeps its value and reappears
    // when the box is checked again.
    ShowSilenceText(m_bSilenceEnable ? QString::number(m_nSilencePos) : QStringLiteral("."));
    m_pSilenceText->setEnabled(m_bSilenceEnable != 0);
    m_pSilenceSpin->setEnabled(m_bSilenceEnable != 0);
}

void CPanelDialog::OnSilenceSpin(int nValue)
{
    m_nSilencePos = std::clamp(nValue, -5, 5);
    ShowSilenceText(QString::number(m_nSilencePos));
}

void CPanelDialog::ShowSilenceText(const QString& strText)
{
    m_pSilenceText->SetText(strText);
    // The painted text is what a screen reader reads too.
    m_pSilenceText->setAccessibleName(strText);
}

// Writes an applied value back to a slider. The tooltip is updated even during a drag, when the
// position is left alone.
void CPanelDialog::ShowSlider(int nId, int nPos, const QString& strTip)
{
    CColorSlider* pSlider = GetSlider(nId);
    if (!pSlider)
        return;
    // A slider held by the user is not moved, or it would jump away from the mouse while the song
    // position advances.
    if (!pSlider->isSliderDown()) {
        // Blocks the signals so that the write is not reported as user input; the slider still
        // repaints, because Qt does that through virtual calls and not signals.
        const QSignalBlocker block(pSlider);
        pSlider->setValue(nPos);
    }
    pSlider->UpdateToolTipText(strTip);
}

// Prepares slider and status display for a song of the given length; a negative length counts as
// 0. The second bar starts at full length, and ShowDecoded sets it to the part decoded so far.
void CPanelDialog::SetPositionRange(int nSeconds)
{
    if (CColorSlider* pSlider = GetSlider(1007)) {
        const QSignalBlocker block(pSlider);
        pSlider->setRange(0, std::max(0, nSeconds));
        pSlider->SetBarValue(0);
        pSlider->SetSecondBarValue(std::max(0, nSeconds));
    }
    m_pStatus->m_nDuration = std::max(0, nSeconds);
    m_pStatus->m_nElapsed = 0;
    m_pStatus->update();
}

void CPanelDialog::ShowPosition(int nSeconds)
{
    // 125 seconds gives the tooltip "2:05". The bar is set separately below, so it keeps following
    // the song while the user holds the slider.
    ShowSlider(1007, nSeconds, QString::asprintf("%d:%02d", nSeconds / 60, nSeconds % 60));
    if (CColorSlider* pSlider = GetSlider(1007))
        pSlider->SetBarValue(nSeconds);
    m_pStatus->m_nElapsed = std::max(0, nSeconds);
    m_pStatus->update();
}

QString CPanelDialog::GetWelcomeText() const
{
    return m_pStatus ? m_pStatus->GetWelcomeText() : QString();
}

void CPanelDialog::ShowDecoded(int nSeconds)
{
    if (CColorSlider* pSlider = GetSlider(1007))
        pSlider->SetSecondBarValue(std::max(0, nSeconds));
}

int CPanelDialog::GetPositionRange() const
{
    const CColorSlider* pSlider = GetSlider(1007);
    return pSlider ? pSlider->maximum() : 0;
}

// Moves the focus to the button named by a state word, ignoring case. An unknown word changes
// nothing, and so does a focus that is in a text field.
void CPanelDialog::FocusStateButton(const QString& strWord)
{
    static const std::pair<const char*, int> kButtons[] = {
        {"stop", 1015}, {"play", 1012}, {"pause", 1038}, {"next", 1014}, {"prev", 1013}};
    for (const auto& [szWord, nId] : kButtons)
        if (strWord.compare(QLatin1String(szWord), Qt::CaseInsensitive) == 0) {
            // Keys typed into a field stay there: a button given the focus then would take them.
            const QWidget* pFocus = window()->focusWidget();
            // Spin boxes and editable combo boxes are tested by their own type because their inner
            // line edit hands the focus to them, so the QLineEdit test alone would miss them. A
            // null focus widget fails every cast and passes on to the button.
            if (qobject_cast<const QLineEdit*>(pFocus) || qobject_cast<const QAbstractSpinBox*>(pFocus) ||
                qobject_cast<const QTextEdit*>(pFocus) || qobject_cast<const QPlainTextEdit*>(pFocus) ||
                (qobject_cast<const QComboBox*>(pFocus) && static_cast<const QComboBox*>(pFocus)->isEditable()))
                return;
            if (QAbstractButton* pButton = GetButton(nId))
                pButton->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void CPanelDialog::ShowTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    m_pStatus->SetWelcomeText(strTitle);
}

void CPanelDialog::ShowStates(const std::array<int, 6>& anLamps, int nRecording)
{
    // The index is the lamp number of CPanelStatic, so the caller must fill the array in the order
    // of its LAMP_ constants.
    for (size_t i = 0; i < anLamps.size(); ++i)
        m_pStatus->m_nLamp[i] = anLamps[i];
    m_pStatus->m_nRecording = nRecording;
    m_pStatus->update();
}

void CPanelDialog::ShowSliderTip(int nSlider, const QString& strTip)
{
    if (CColorSlider* pSlider = GetSlider(nSlider))
        pSlider->UpdateToolTipText(strTip);
}

// Uses the same numbering as OnMessageButton, but only shows the state: it sends no command and
// does not change the stored light state.
void CPanelDialog::ShowLightState(int nState)
{
    if (QAbstractButton* pButton = GetButton(1036))
        SetCaption(pButton, nState == 0   ? QStringLiteral("Light Auto")
                            : nState == 1 ? QStringLiteral("Light Off")
                                          : QStringLiteral("Light On"));
}

// Converts the position back to a volume: position 30 shows "70.Vol" and the tip "70", while
// position 100 is volume 0 and shows "Mute".
void CPanelDialog::ShowVolume(int nPos)
{
    const int nVolume = 100 - nPos;
    SetCaption(GetButton(1017), nPos == 100 ? QStringLiteral("Mute") : QString::asprintf("%d.Vol", nVolume));
    ShowSlider(1008, nPos, QString::number(nVolume));
}

void CPanelDialog::ShowInterludeVolume(int nPos)
{
    const int nVolume = 100 - nPos;
    SetCaption(GetButton(1030), nPos == 100 ? QStringLiteral("Mute") : QString::asprintf("%d.Vol", nVolume));
    ShowSlider(1028, nPos, QString::number(nVolume));
}

// Position 10 is the normal tempo. Position 7 shows "3.Temp" with the tip "+3", position 12 shows
// "-2.Temp" with "-2"; at 10 the plain word returns and the tip reads "+0".
void CPanelDialog::ShowTempo(int nPos)
{
    const int n = 10 - nPos;
    SetCaption(GetButton(1019), n == 0 ? QStringLiteral("Tempo") : QString::asprintf("%d.Temp", n));
    ShowSlider(1010, nPos, QString::asprintf("%+d", n));
}

// Positions 0 to 12 stand for +6 to -6: position 4 shows "2.Pitch" and the tip "+2".
void CPanelDialog::ShowPitch(int nPos)
{
    const int n = 6 - nPos;
    SetCaption(GetButton(1018), n == 0 ? QStringLiteral("Pitch") : QString::asprintf("%d.Pitch", n));
    ShowSlider(1009, nPos, QString::asprintf("%+d", n));
}

// Positions 0 to 150 stand for +75 to -75: position 63 shows "12.Sync" and the tip "+12".
void CPanelDialog::ShowSync(int nPos)
{
    const int n = 75 - nPos;
    SetCaption(GetButton(1027), n == 0 ? QStringLiteral("Sync") : QString::asprintf("%d.Sync", n));
    ShowSlider(1011, nPos, QString::asprintf("%+d", n));
}

void CPanelDialog::ShowModeText(const QString& strModes)
{
    // The end of a song reads as a word, not as the engine's end-of-stream mark.
    m_pStatus->SetModeText(strModes.compare(QLatin1String("EOS"), Qt::CaseInsensitive) == 0 ? QStringLiteral("End")
                                                                                            : strModes);
}

// Sets the button caption and the status display together, so the two cannot show different play
// modes.
void CPanelDialog::SetPlayModeText(int bSingle)
{
    update();
    SetCaption(GetButton(1039), bSingle ? QStringLiteral("Single") : QStringLiteral("Continue"));
    m_pStatus->m_nPlayMode = bSingle ? 1 : 0;
    m_pStatus->update();
}

// Changes what button 1022 does as well as how it looks, since OnForeGround chooses between RECORD
// and FOREGROUND by this caption.
void CPanelDialog::SetRecordMode(int bRecord)
{
    QAbstractButton* pButton = GetButton(1022);
    pButton->setToolTip(QString());
    if (bRecord) {
        SetCaption(pButton, QStringLiteral("Record"));
        pButton->setToolTip(QStringLiteral("Record On/Off (Shift+F6)"));
    } else {
        SetCaption(pButton, QStringLiteral("Fore.G"));
        pButton->setToolTip(QStringLiteral("Foreground Graphic On/Off (Shift+F6)"));
    }
}

void CPanelDialog::OnDestroy()
{
    // The destructor calls this too, so after an earlier explicit call the settings are not
    // written a second time; silence changes made after that first call are not saved.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    if (CIniFile* pIni = GetAppIniFile()) {
        pIni->WriteInt(kSection, QStringLiteral("bSilenceEnable"), m_bSilenceEnable);
        pIni->WriteInt(kSection, QStringLiteral("nSilencePos"), m_nSilencePos);
    }
}
