/*
 * Builds six vertical sliders, a master and five parts, and keeps their positions in one array
 * where a smaller number is a louder level. A user's drag and an outside call both end in
 * SetLevel, which settles how master and parts limit each other, moves the sliders to match and
 * then reports all six positions once. m_bMoving marks the dialog's own slider moves, so that they
 * do not start another round.
 */
#include "engines/midi/AudioDialog.h"

#include <QGroupBox>

#include "platform/Messages.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorStatic.h"

#include <algorithm>

namespace {

// The template is laid out in dialog units of an 8-point dialog font.
QRect Dlu(int x, int y, int w, int h)
{
    // A unit is 1.5 pixels across and 13/8 down, cut to whole pixels: 132 x 76 units give 198 x
    // 123.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

const char* const kLabels[6] = {"M-Vol", "Trk1", "Trk2", "Trk3", "Trk4", "TrkS"};
const int kSliderX[6] = {2, 32, 52, 72, 92, 112};
const int kLabelX[6] = {1, 31, 52, 72, 92, 112};
const int kSliderId[6] = {1265, 1266, 1267, 1268, 1269, 1270};
const int kLabelId[6] = {1162, 1163, 1164, 1166, 1167, 1165};

}  // namespace

CAudioDialog::CAudioDialog(QWidget* pParent) : QDialog(pParent, Qt::Widget)
{
    setObjectName(QStringLiteral("CAudioDialog"));
    setFixedSize(Dlu(0, 0, 132, 76).size());
    // The dark brush of the control pane: COLORREF 0x262525.
    setStyleSheet(QStringLiteral("QDialog#CAudioDialog, QGroupBox { background-color: #252526; color: #ffffff; }"));
    m_pGroup = new QGroupBox(this);
    m_pGroup->setProperty("ctrlId", 1124);
    m_pGroup->setGeometry(Dlu(0, 3, 132, 72));
    for (int i = 0; i < 6; ++i) {
        auto* s = new CColorSlider(Qt::Vertical, this);
        s->setProperty("ctrlId", kSliderId[i]);
        s->setObjectName(QString::fromLatin1(kLabels[i]));
        s->setAccessibleName(QString::fromLatin1(kLabels[i]));
        s->setGeometry(Dlu(kSliderX[i], 7, 16, 54));
        s->setInvertedAppearance(true);  // position 0 at the top
        s->setInvertedControls(true);
        s->setTickPosition(QSlider::TicksBothSides);
        m_pSlider[i] = s;
        auto* l = new CColorStatic(this);
        l->m_crBackground = 0x262525;
        l->m_bOwnBackground = true;
        l->SetText(QString::fromLatin1(kLabels[i]));
        l->setProperty("ctrlId", kLabelId[i]);
        l->setGeometry(Dlu(kLabelX[i], 61, 20, 10));
        m_pLabel[i] = l;
        connect(s, &QSlider::valueChanged, this, [this, i](int v) {
            if (!m_bMoving)
                OnVScroll(i, v);
        });
    }
    OnInitDialog();
}

void CAudioDialog::OnInitDialog()
{
    m_nPrevMaster = 50;
    // setValue emits valueChanged, so without the flag filling in the start values would already
    // notify the receivers.
    m_bMoving = true;
    for (int i = 0; i < 6; ++i) {
        m_nPos[i] = 50;
        CColorSlider* s = m_pSlider[i];
        s->setRange(0, 100);
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setTickInterval(1);
        s->setValue(50);
        s->SetToolTipText(QStringLiteral("50"));
    }
    m_bMoving = false;
}

void CAudioDialog::MoveSlider(int nIndex, int nPosition)
{
    m_bMoving = true;
    m_pSlider[nIndex]->setValue(nPosition);
    // Needed even when a drag has already put the slider there. The tip shows the level, so
    // position 30 reads 70.
    m_pSlider[nIndex]->UpdateToolTipText(QString::number(100 - nPosition));
    m_bMoving = false;
}

void CAudioDialog::OnVScroll(int nIndex, int nPosition)
{
    SetLevel(nIndex, nPosition);
}

void CAudioDialog::SetLevel(int nIndex, int nValue)
{
    nValue = std::clamp(nValue, 0, 100);
    if (nIndex == -1) {
        // nValue is a level here; every slider goes to its position.
        for (int i = 0; i < 6; ++i) {
            m_nPos[i] = 100 - nValue;
            MoveSlider(i, m_nPos[i]);
        }
        Notify();
        update();
        return;
    }
    if (nIndex < 0 || nIndex > 5)
        return;
    if (nIndex > 0) {
        // With the master at 50, a part moved to 20 takes the master to 20 and leaves the other
        // parts where they are.
        m_nPos[nIndex] = nValue;
        MoveSlider(nIndex, nValue);
        if (nValue < m_nPos[0]) {
            // A part above the master drags the master up with it.
            m_nPos[0] = nValue;
            MoveSlider(0, nValue);
            m_nPrevMaster = m_nPos[0];
        }
    } else {
        m_nPos[0] = nValue;
        MoveSlider(0, nValue);
        for (int i = 1; i < 6; ++i) {
            if (m_nPos[i] < nValue) {
                m_nPos[i] = nValue;  // no part above the master
                MoveSlider(i, nValue);
            }
        }
        // Raising the master from 50 to 30 takes parts at 50 along and leaves one at 70 alone. A
        // part that was pushed down by the master counts as level with it, so it comes back up
        // with the master and does not stop at its earlier position.
        if (nValue < m_nPrevMaster) {
            for (int i = 1; i < 6; ++i) {
                if (m_nPos[i] == m_nPrevMaster) {
                    m_nPos[i] = nValue;  // parts level with the master rise with it
                    MoveSlider(i, nValue);
                }
            }
        }
        m_nPrevMaster = nValue;
    }
    Notify();
}

void CAudioDialog::Notify()
{
    if (m_hNotify) {
        // The posted message is handled later and so carries a copy, while the callback and the
        // signal get the live array, which the next move overwrites.
        MixerLevels levels;
        std::copy(m_nPos, m_nPos + 6, levels.begin());
        platform::PostMessage(m_hNotify, WM_USER_THREAD_NOTIFY, AUDIODIALOG_NOTIFY, reinterpret_cast<LPARAM>(m_nPos),
                              platform::MakePayload<MixerLevels>(levels));
    }
    if (m_fnNotify)
        m_fnNotify(AUDIODIALOG_NOTIFY, reinterpret_cast<LPARAM>(m_nPos));
    emit levelsChanged(m_nPos);
}
