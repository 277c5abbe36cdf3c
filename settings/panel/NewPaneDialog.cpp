/*
 * Arranges five child dialogs side by side and decides from the available width how many of the
 * three on the right are visible. A resize of the pane or of the panel runs OnSize, which places
 * the children, stores the result of LayoutForWidth in m_nLayout and calls the matching show
 * method. SelectTab stores the tab and repeats that show method without moving anything. Each show
 * method ends by giving the focus to the dialog of the current tab.
 */
#include "settings/panel/NewPaneDialog.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include "settings/panel/PanelDialog.h"
#include "settings/panel/FanfarePanel.h"
#include "shell/controls/ControlTypes.h"

CNewPaneDialog::CNewPaneDialog(CPanelFrameServices& services, const ChildMakers& makers, QWidget* pParent)
    : QWidget(pParent)
{
    setObjectName(QStringLiteral("CNewPaneDialog"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ctl::ToQColor(kBackground));
    setPalette(pal);

    // Created in this order; shown preview, panel, equaliser, part mixer, fanfare panel.
    m_pPreview = MakeSlot(makers.fnPreview, QSize(145, 110), "preview");
    m_pPanel = new CPanelDialog(services, this);
    m_pEqualizer = MakeSlot(makers.fnEqualizer, kEqualizerSlot, "equalizer");
    m_pFanfare = new CSearchDialog(services, this);
    m_pAudio = MakeSlot(makers.fnAudio, kAudioSlot, "audio");
    for (QWidget* p :
         {m_pPreview, static_cast<QWidget*>(m_pPanel), m_pEqualizer, m_pAudio, static_cast<QWidget*>(m_pFanfare)})
        p->show();
    // The panel sizes itself to its captions ("Mute", "12.Sync"): what stands beside it moves along.
    m_pPanel->installEventFilter(this);
}

CNewPaneDialog::~CNewPaneDialog() = default;

// The size is used for the empty placeholder alone; a widget from a maker keeps its own.
// Reparenting with setParent hides a widget, so the show loop in the constructor has to come after
// the slots are made.
QWidget* CNewPaneDialog::MakeSlot(const std::function<QWidget*(QWidget*)>& fn, QSize size, const char* pszName)
{
    QWidget* pWidget = fn ? fn(this) : nullptr;
    if (!pWidget) {
        pWidget = new QWidget(this);
        pWidget->resize(size);
    } else if (pWidget->parentWidget() != this) {
        pWidget->setParent(this, Qt::Widget);
    }
    if (pWidget->objectName().isEmpty())
        pWidget->setObjectName(QString::fromLatin1(pszName));
    return pWidget;
}

int CNewPaneDialog::LayoutForWidth(int cx, int nFirstFree, int nEqualizerWidth)
{
    // An equaliser without a width cannot share the strip: one dialog at a time.
    if (nEqualizerWidth <= 0)
        return 1;
    // Counts the whole equaliser widths that fit after the panel. With cx 1100, first free x 548
    // and width 270, 552 / 270 gives 2; with cx 1358, 810 / 270 gives 3. A pane narrower than the
    // panel gives 0 or less and ends in layout 1.
    const int n = (cx - nFirstFree) / nEqualizerWidth;
    if (n == 2)
        return 2;
    if (n > 2)
        return 3;
    return 1;
}

void CNewPaneDialog::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    OnSize(pEvent->size().width());
}

bool CNewPaneDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // OnSize moves the panel but never resizes it, so this cannot trigger itself again.
    if (pWatched == m_pPanel && pEvent->type() == QEvent::Resize)
        OnSize(width());
    return QWidget::eventFilter(pWatched, pEvent);
}

void CNewPaneDialog::OnSize(int cx)
{
    if (!m_pPreview)
        return;
    m_pPreview->setGeometry(1, 10, 145, 110);
    m_pPanel->move(148, 0);
    const int b = m_pPanel->width() + 148;
    const int w = m_pEqualizer->width();
    m_nLayout = LayoutForWidth(cx, b, w);
    switch (m_nLayout) {
    case 1:
        m_pEqualizer->move(b, 0);
        m_pAudio->move(b, 0);
        m_pFanfare->move(b, 0);
        ShowPanelOnly();
        break;
    case 2:
        m_pEqualizer->move(b, 0);
        m_pAudio->move(b, 0);
        // The left slot holds the equaliser or the part mixer: the fanfare panel goes past the wider.
        m_pFanfare->move(b + std::max(m_pAudio->width(), m_pEqualizer->width()) + 6, 0);
        ShowEqualizerLayout();
        break;
    default:
        m_pEqualizer->move(b, 0);
        m_pAudio->move(b + m_pEqualizer->width() + 6, 0);
        m_pFanfare->move(m_pAudio->x() + m_pAudio->width() + 6, 0);
        ShowAllLayout();
        break;
    }
}

QWidget* CNewPaneDialog::TabDialog() const
{
    switch (m_nTab) {
    case TAB_EQUALIZER: return m_pEqualizer;
    case TAB_FANFARE: return m_pFanfare;
    case TAB_AUDIO: return m_pAudio;
    default: return nullptr;
    }
}

// Counts every request, also when the widget already has the focus, so each OnSize with a valid
// tab adds one.
void CNewPaneDialog::Focus(QWidget* pWidget)
{
    if (!pWidget)
        return;
    m_pFocusTarget = pWidget;
    ++m_nFocusMoves;
    pWidget->setFocus(Qt::OtherFocusReason);
}

void CNewPaneDialog::ShowPanelOnly()
{
    m_pEqualizer->setVisible(m_nTab == TAB_EQUALIZER);
    m_pFanfare->setVisible(m_nTab == TAB_FANFARE);
    m_pAudio->setVisible(m_nTab == TAB_AUDIO);
    Focus(TabDialog());
}

void CNewPaneDialog::ShowEqualizerLayout()
{
    m_pFanfare->setVisible(true);
    // Only the MIDI part mixer's tab displaces the equaliser; with the fanfare tab the equaliser
    // stays in the left slot and the focus goes to the fanfare panel.
    const bool bAudio = m_nTab == TAB_AUDIO;
    m_pEqualizer->setVisible(!bAudio);
    m_pAudio->setVisible(bAudio);
    Focus(TabDialog());
}

void CNewPaneDialog::ShowAllLayout()
{
    m_pEqualizer->setVisible(true);
    m_pFanfare->setVisible(true);
    m_pAudio->setVisible(true);
    Focus(TabDialog());
}

void CNewPaneDialog::SelectTab(int nTab)
{
    if (nTab == m_nTab)
        return;
    m_nTab = nTab;
    // Before the first OnSize the layout is 0: the tab is only stored, and that OnSize then shows
    // it.
    switch (m_nLayout) {
    case 1: ShowPanelOnly(); break;
    case 2: ShowEqualizerLayout(); break;
    case 3: ShowAllLayout(); break;
    default: break;
    }
}

void CNewPaneDialog::paintEvent(QPaintEvent* pEvent)
{
    QWidget::paintEvent(pEvent);
    if (!m_pPreview)
        return;
    // The frame one pixel outside the preview; no attention source is offered, so it keeps the
    // background colour.
    QPainter painter(this);
    painter.setPen(QPen(ctl::ToQColor(kBackground), 1));
    // The preview at (1, 10), 145 by 110, gives the rectangle (0, 9), 146 by 111. A one-pixel pen
    // draws its right and bottom edges at x 146 and y 120, just past the preview's last pixels at
    // 145 and 119.
    painter.drawRect(m_pPreview->geometry().adjusted(-1, -1, 0, 0));
}
