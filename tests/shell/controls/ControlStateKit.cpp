/*
 * Puts a widget into one visual state with Qt calls and events, then turns it into an image whose
 * pixels can be read or counted as COLORREF values. RenderInState() works in a fixed order: show,
 * drop the focus, apply the state, let pending events run, grab the picture. It does not undo the
 * state afterwards, so a widget meant for another state should be made anew. GallerySamples()
 * supplies what it needs for each entry: a maker for the top widget, optionally a finder for the
 * control inside, a check function and the keep-focus flag. The size in an entry is not read here,
 * so the caller has to apply it. A QApplication must exist before any widget is made.
 */
#include "shell/controls/ControlStateKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabBar>

#include "shell/controls/3DBar.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BitmapDC.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/ColorListBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorSplitButton.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ColorTabCtrl.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/EditList.h"
#include "shell/controls/HistoryCombo.h"
#include "shell/controls/InPlaceEdit.h"
#include "shell/controls/PanelStatic.h"
#include "shell/controls/PicBox.h"

namespace ctltest {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when EState grows. A value outside the enum falls through to "?" and never gives a null pointer.
const char* StateName(EState state)
{
    switch (state) {
    case EState::Normal: return "normal";
    case EState::Hover: return "hover";
    case EState::Pressed: return "pressed";
    case EState::Checked: return "checked";
    case EState::Disabled: return "disabled";
    case EState::Focused: return "focused";
    }
    return "?";
}

// The order is that of the enum. The list is built on the first call and lives until the program
// ends, so callers may keep the reference.
const std::vector<EState>& AllStates()
{
    static const std::vector<EState> kStates = {EState::Normal,  EState::Hover,    EState::Pressed,
                                                EState::Checked, EState::Disabled, EState::Focused};
    return kStates;
}

// Without pTarget the state goes to pTop itself. The picture shows the whole of pTop in either
// case, so pixel positions count from its corner even when the control is a child.
QImage RenderInState(QWidget* pTop, EState state, QWidget* pTarget, const std::function<void(QWidget*)>& fnCheck,
                     bool bKeepFocus)
{
    QWidget* pCtl = pTarget ? pTarget : pTop;
    // Keep the pointer away until a hover is wanted, so no stray enter or leave arrives.
    QCursor::setPos(-1000, -1000);
    // Showing comes first because hover needs a position on screen and focus needs a visible
    // window.
    pTop->show();
    // Lets the show, layout and first focus events run, so that width() and height() below are
    // final.
    QApplication::processEvents();
    // A window may hand the focus to a child as it appears, which would put a focus mark into the
    // other pictures. bKeepFocus leaves it alone for editors that end when they lose it.
    if (state != EState::Focused && !bKeepFocus) {
        if (QWidget* pFocus = QApplication::focusWidget())
            pFocus->clearFocus();
    }
    switch (state) {
    case EState::Normal: break;
    case EState::Hover: {
        // The centre in the control's own coordinates: a 90 x 26 button gives (45, 13).
        const QPointF pt(pCtl->width() / 2.0, pCtl->height() / 2.0);
        QCursor::setPos(pCtl->mapToGlobal(pt.toPoint()));
        QApplication::processEvents();
        // underMouse() tells whether moving the cursor has already produced an enter event; only
        // if not is one sent, so the control doesn't get two. The attribute is set before the
        // event because styles read it, through underMouse(), to choose the hover look.
        if (!pCtl->underMouse()) {
            // A platform without a pointer: deliver the enter by hand.
            pCtl->setAttribute(Qt::WA_UnderMouse, true);
            QEnterEvent enter(pt, pt, pCtl->mapToGlobal(pt));
            QApplication::sendEvent(pCtl, &enter);
        }
        break;
    }
    case EState::Pressed:
        // setDown() changes the look without emitting pressed() or clicked(), so no action runs. A
        // control that is neither a button nor a slider stays as it was, and its pressed picture
        // equals the normal one.
        if (auto* pButton = qobject_cast<QAbstractButton*>(pCtl))
            pButton->setDown(true);
        else if (auto* pSlider = qobject_cast<QSlider*>(pCtl))
            pSlider->setSliderDown(true);
        break;
    case EState::Checked:
        // Calling an empty std::function throws, hence the test. With no function given, the
        // checked picture is the normal one.
        if (fnCheck)
            fnCheck(pCtl);
        break;
    case EState::Disabled: pCtl->setEnabled(false); break;
    case EState::Focused:
        // Activation comes before setFocus(), since a widget in an inactive window is only
        // remembered as the focus widget and gets no focus event yet. The Tab reason makes it
        // count as keyboard focus, which some styles require before they draw a focus frame.
        pTop->activateWindow();
        QApplication::setActiveWindow(pTop);
        pCtl->setFocus(Qt::TabFocusReason);
        break;
    }
    // Focus changes and style updates caused by the state may still be queued; they have to run
    // before the grab.
    QApplication::processEvents();
    // RGB32 has no transparency, so every picture has one pixel layout and colours can be compared
    // for exact equality.
    return pTop->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// QImage keeps red in the higher byte and COLORREF in the lowest, so the pixel qRgb(0xE5, 0xE8,
// 0xEF) comes back as 0xEFE8E5. The position must lie inside the image.
COLORREF PixelAt(const QImage& image, int x, int y)
{
    return ctl::ColorrefFromPixel(image.pixel(x, y));
}

// The rectangle is clipped to the image first, so it may reach outside: (80, 20) sized 20 x 20 on
// a 90 x 26 image counts over 10 x 6 pixels. With no overlap the clipped rectangle is empty, the
// loops don't run and the result is 0.
int CountColor(const QImage& image, const QRect& rc, COLORREF cr)
{
    int n = 0;
    const QRect r = rc.intersected(image.rect());
    // QRect's right() and bottom() are the last pixels inside, hence <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += PixelAt(image, x, y) == cr ? 1 : 0;
    return n;
}

namespace {

// The caller owns the header. The model is its child and the items belong to the model, so
// deleting the header frees them all.
QWidget* HeaderSample()
{
    auto* pHeader = new CColorHeaderCtrl();
    auto* pModel = new QStandardItemModel(0, 3, pHeader);
    const char* kNames[] = {"No", "Title", "Artist"};
    for (int i = 0; i < 3; ++i)
        pModel->setHorizontalHeaderItem(i, new QStandardItem(QString::fromLatin1(kNames[i])));
    pModel->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignRight);
    // A header has no sections until it has a model, so the resizing below must follow this call.
    // The widths add up to 210 of the entry's 240 pixels.
    pHeader->setModel(pModel);
    pHeader->resizeSection(0, 40);
    pHeader->resizeSection(1, 90);
    pHeader->resizeSection(2, 80);
    return pHeader;
}

// Columns go in before rows, because SetItemText(0, 1, ...) needs column 1. Row 0 is filled and
// unchecked, row 1 is checked with an empty second cell, so one picture shows both.
QWidget* EditListSample()
{
    auto* pList = new CEditList();
    pList->InsertColumn(0, QStringLiteral("Field"), Qt::AlignLeft, 90);
    pList->InsertColumn(1, QStringLiteral("Value"), Qt::AlignRight, 80);
    pList->m_aChoices = {QStringLiteral("Skip"), QStringLiteral("Title"), QStringLiteral("Artist")};
    pList->InsertItem(0, QStringLiteral("Title"));
    pList->SetItemText(0, 1, QStringLiteral("12"));
    pList->InsertItem(1, QStringLiteral("Skip"));
    pList->SetCheck(1, true);
    return pList;
}

// A gradient that reveals flips and scaling: red grows to 63 * 4 = 252 to the right and green to
// 31 * 8 = 248 downwards, both within a byte. Its 2:1 shape differs from the 80 x 60 box that
// shows it.
QImage SamplePicture()
{
    QImage img(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 8, 128));
    return img;
}

}  // namespace

// Each call of a maker builds a new widget that the caller has to delete. An empty {} leaves the
// function null. The check functions cast without testing, so they must only get the control from
// their own entry.
std::vector<ControlSample> GallerySamples()
{
    std::vector<ControlSample> v;
    v.push_back({QStringLiteral("CColorButton"),
                 QSize(90, 26),
                 [] { return new CColorButton(QStringLiteral("Play")); },
                 {},
                 [](QWidget* w) {
                     auto* b = static_cast<CColorButton*>(w);
                     // setChecked() is ignored on a button that isn't checkable. It becomes
                     // checkable only here, so the other states show a plain push button.
                     b->setCheckable(true);
                     b->setChecked(true);
                 }});
    v.push_back(
        {QStringLiteral("CColorComboBox"),
         QSize(110, 24),
         [] {
             auto* c = new CColorComboBox();
             c->addItems({QStringLiteral("Title"), QStringLiteral("Artist"), QStringLiteral("A much longer entry")});
             c->SetColors(0xFFFFFF, 0x262525, 0x000000, 0xEFE8E5);
             return c;
         },
         {},
         {}});
    v.push_back({QStringLiteral("CColorComboBox edit"),
                 QSize(110, 24),
                 [] {
                     auto* c = new CColorComboBox();
                     c->setEditable(true);
                     c->addItems({QStringLiteral("Singer"), QStringLiteral("Guest")});
                     c->SetColors(0xFFFFFF, 0x262525, 0x000000, 0xEFE8E5);
                     return c;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CColorEdit"),
                 QSize(110, 24),
                 [] {
                     auto* e = new CColorEdit();
                     e->setText(QStringLiteral("Search text"));
                     e->SetColors(0xFFFFFF, 0x262525, 0x000000, 0xEFE8E5);
                     return e;
                 },
                 {},
                 {}});
    // A header has no check mark; a sort on section 1 takes its place.
    v.push_back({QStringLiteral("CColorHeaderCtrl"),
                 QSize(240, 28),
                 [] { return HeaderSample(); },
                 {},
                 [](QWidget* w) { static_cast<CColorHeaderCtrl*>(w)->SetSort(1, false); }});
    v.push_back({QStringLiteral("CColorListBox"),
                 QSize(110, 52),
                 [] {
                     auto* l = new CColorListBox();
                     // Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
                     l->AddString(QStringLiteral("Red entry"), 0x0000FF);
                     l->AddString(QStringLiteral("Green entry"), 0x00A000);
                     l->AddString(QStringLiteral("Blue entry"), 0xFF0000);
                     return l;
                 },
                 {},
                 [](QWidget* w) { static_cast<CColorListBox*>(w)->setCurrentRow(1); }});
    v.push_back({QStringLiteral("CColorSplitButton"),
                 QSize(90, 26),
                 [] {
                     auto* s = new CColorSplitButton();
                     s->setText(QStringLiteral("Save"));
                     // setMenu() doesn't take ownership, so the button is made the menu's parent.
                     auto* m = new QMenu(s);
                     m->addAction(QStringLiteral("Save as"));
                     s->setMenu(m);
                     return s;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CColorTabCtrl"),
                 QSize(220, 26),
                 [] {
                     auto* t = new CColorTabCtrl();
                     for (const char* s : {"Queue", "List 1", "Write"})
                         t->addTab(QString::fromLatin1(s));
                     return t;
                 },
                 {},
                 [](QWidget* w) { static_cast<CColorTabCtrl*>(w)->setCurrentIndex(1); }});
    v.push_back({QStringLiteral("CAdvCheckBox"),
                 QSize(110, 20),
                 [] { return new CAdvCheckBox(QStringLiteral("Repeat"), ctl::BS_AUTOCHECKBOX); },
                 {},
                 [](QWidget* w) { static_cast<CAdvCheckBox*>(w)->SetState(1); }});
    // The only check box entry that goes to state 2; the other two stop at 1.
    v.push_back({QStringLiteral("CAdvCheckBox 3-state"),
                 QSize(110, 20),
                 [] { return new CAdvCheckBox(QStringLiteral("Mixed"), ctl::BS_AUTO3STATE); },
                 {},
                 [](QWidget* w) { static_cast<CAdvCheckBox*>(w)->SetState(2); }});
    v.push_back({QStringLiteral("CAdvCheckBox radio"),
                 QSize(110, 20),
                 [] { return new CAdvCheckBox(QStringLiteral("Left"), ctl::BS_AUTORADIOBUTTON); },
                 {},
                 [](QWidget* w) { static_cast<CAdvCheckBox*>(w)->SetState(1); }});
    v.push_back({QStringLiteral("CColorSlider"),
                 QSize(150, 28),
                 [] {
                     auto* s = new CColorSlider(Qt::Horizontal);
                     // The range precedes the value because a slider clamps its value to the
                     // current range. Thumb 40, bar 60 and second bar 80 differ, so each can be
                     // told apart in the picture.
                     s->setRange(0, 100);
                     s->setValue(40);
                     s->m_bSecondBar = true;
                     s->SetSecondBarValue(80);
                     s->SetBarValue(60);
                     return s;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CColorSlider vertical"),
                 QSize(28, 90),
                 [] {
                     auto* s = new CColorSlider(Qt::Vertical);
                     s->setRange(0, 10);
                     s->setValue(3);
                     s->SetBarValue(7);
                     return s;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CColorStatic ~"),
                 QSize(150, 20),
                 [] {
                     auto* s = new CColorStatic();
                     s->m_bOwnBackground = true;
                     s->m_nFontHeight = -12;
                     // Over 50 characters in 150 pixels, so the picture shows how text that
                     // doesn't fit is treated.
                     s->SetText(QStringLiteral("/home/venue/Karaoke Songs/Artist - A very long title.mp3"), true);
                     return s;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CPanelStatic"),
                 QSize(260, 60),
                 [] {
                     // The fields are written directly, which is enough because the widget isn't
                     // visible yet and will paint later. Fixed numbers for tick and time keep the
                     // picture repeatable; 75 of 200 is 37.5 percent.
                     auto* p = new CPanelStatic();
                     p->m_bOwnBackground = true;
                     p->m_crText = 0xFFFFFF;
                     p->m_nFontHeight = -11;
                     p->m_nLamp[CPanelStatic::LAMP_SCREEN] = 1;
                     p->m_nLamp[CPanelStatic::LAMP_BACKGROUND] = 2;
                     p->m_nLamp[CPanelStatic::LAMP_REPEAT] = 2;
                     p->m_nElapsed = 75;
                     p->m_nDuration = 200;
                     p->m_nRecording = 2;
                     p->m_nTick = 2;
                     p->SetModeText(QStringLiteral("Play"));
                     return p;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CEditList"),
                 QSize(190, 80),
                 [] { return EditListSample(); },
                 {},
                 [](QWidget* w) { static_cast<CEditList*>(w)->selectRow(0); }});
    v.push_back({QStringLiteral("CHistoryCombo"),
                 QSize(120, 24),
                 [] {
                     auto* h = new CHistoryCombo();
                     h->AddString(QStringLiteral("older search"));
                     h->AddString(QStringLiteral("last search"));
                     return h;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("SPicBox"),
                 QSize(80, 60),
                 [] {
                     auto* p = new SPicBox();
                     p->SetPicture(SamplePicture());
                     return p;
                 },
                 {},
                 {}});
    v.push_back({QStringLiteral("CInPlaceEdit"),
                 QSize(150, 24),
                 [] {
                     // The editor needs a parent, so the host is the top widget and the finder
                     // below returns the editor as target. The final true keeps RenderInState()
                     // from clearing the focus, which would end the edit before the picture is
                     // taken.
                     auto* host = new QWidget();
                     host->setAutoFillBackground(true);
                     auto* e = new CInPlaceEdit(host, 0, 1, QStringLiteral("Edited cell"));
                     e->setGeometry(0, 0, 150, 24);
                     return host;
                 },
                 [](QWidget* top) -> QWidget* { return top->findChild<CInPlaceEdit*>(); },
                 {},
                 true});
    return v;
}

}  // namespace ctltest
