// Pixel checks of the dark controls in each state, where their colours are fixed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

#include "shell/controls/3DBar.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/ColorListBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ColorSplitButton.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ColorTabCtrl.h"
#include "shell/controls/ControlStateKit.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/PanelStatic.h"

using namespace ctltest;

namespace {

// Colour literals here are COLORREFs, laid out 0x00BBGGRR with red in the low byte. So 0x262525 is
// red 37, green 37, blue 38, and 0x0000FF further down is pure red, not blue.
constexpr COLORREF kDark = 0x262525;
constexpr COLORREF kWhite = 0xFFFFFF;

// Pixels within nTol of the colour in every channel (antialiased text has few exact pixels).
int CountNear(const QImage& img, const QRect& rc, COLORREF cr, int nTol = 40)
{
    // Each channel is compared on its own. With the default tolerance of 40, white takes in any
    // pixel whose three channels are all 215 or more.
    int n = 0;
    // Clipping keeps PixelAt inside the image. A rectangle wholly outside gives an empty
    // intersection whose bottom is above its top, so neither loop runs and the count is 0.
    const QRect r = rc.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            COLORREF c = PixelAt(img, x, y);
            if (std::abs(GetRValue(c) - GetRValue(cr)) <= nTol && std::abs(GetGValue(c) - GetGValue(cr)) <= nTol &&
                std::abs(GetBValue(c) - GetBValue(cr)) <= nTol)
                ++n;
        }
    return n;
}

// Takes over a freshly made widget and frees it at the end of the scope. Pass one without a
// parent, because a parent destroyed first would delete it as well.
template <typename T>
std::unique_ptr<T> Sized(T* p, int w, int h)
{
    p->resize(w, h);
    return std::unique_ptr<T>(p);
}

}  // namespace

TEST(ColorButtonPixels, FillFrameAndTextPerState)
{
    struct Case {
        EState state;
        COLORREF crFill;
        // Colour of the top-left corner pixel of the frame. It turns dark only when pressed, while
        // the bottom-right corner keeps the same dark shadow in each case, which gives the sunken
        // look.
        COLORREF crTopLeftFrame;
        COLORREF crText;  // a colour the caption must show in
    } cases[] = {
        {EState::Normal, 0x000000, kWhite, kWhite},
        {EState::Hover, 0x808080, kWhite, kWhite},
        {EState::Pressed, 0x000000, ctl::GetSysColor(ctl::COLOR_3DDKSHADOW), kWhite},
        {EState::Disabled, 0x808080, kWhite, 0x000000},
        {EState::Focused, 0x000000, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StateName(c.state));
        // A new button for each state, so that no hover, focus or pressed flag from one case can
        // colour the next.
        auto p = Sized(new CColorButton(QStringLiteral("Play")), 90, 26);
        QImage img = RenderInState(p.get(), c.state);
        EXPECT_EQ(PixelAt(img, 2, 2), c.crFill);
        // The button is 90 by 26, so (88, 24) is one pixel in from the last corner (89, 25). The
        // fill has to reach right up to a one-pixel frame there.
        EXPECT_EQ(PixelAt(img, 88, 24), c.crFill);
        EXPECT_EQ(PixelAt(img, 0, 0), c.crTopLeftFrame);
        EXPECT_EQ(PixelAt(img, 89, 25), ctl::GetSysColor(ctl::COLOR_3DDKSHADOW));
        // Rows 4 to 21 hold the caption but leave out the focus rectangle, whose lines run in rows
        // 3 and 22. Its white dots therefore can't be counted as caption pixels.
        EXPECT_GT(CountNear(img, QRect(20, 4, 50, 18), c.crText, 10), 5);
        // The dotted focus rectangle 3 pixels in shows only with the focus.
        const int nFocusDots = CountColor(img, QRect(10, 3, 70, 1), kWhite);
        if (c.state == EState::Focused)
            EXPECT_GT(nFocusDots, 10);
        else
            EXPECT_EQ(nFocusDots, 0);
    }
}

TEST(ColorButtonPixels, HoverEndsWhenThePointerLeaves)
{
    auto p = Sized(new CColorButton(QStringLiteral("Stop")), 90, 26);
    QImage img = RenderInState(p.get(), EState::Hover);
    // Without a hover fill to begin with, the checks after the leave event would pass even if that
    // event did nothing, so the test stops here.
    ASSERT_EQ(PixelAt(img, 2, 2), 0x808080u);
    QEvent leave(QEvent::Leave);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and m_bHovering can be read at once.
    QApplication::sendEvent(p.get(), &leave);
    EXPECT_FALSE(p->m_bHovering);
    EXPECT_EQ(PixelAt(p->grab().toImage(), 2, 2), 0x000000u);
}

TEST(ColorComboPixels, WhiteBrushesUntilColoursAreSet)
{
    // Both forms are run because an editable combo has a line edit as a child over its field,
    // while the plain list form paints the field itself.
    for (bool bEditable : {false, true}) {
        SCOPED_TRACE(bEditable ? "editable" : "drop-down list");
        auto p = Sized(new CColorComboBox(), 120, 24);
        p->setEditable(bEditable);
        p->addItem(QStringLiteral("x"));
        QImage img = RenderInState(p.get(), EState::Normal);
        // SetColors has not been called, so this is the default background. The point is near the
        // top and well to the right of the short "x".
        EXPECT_EQ(PixelAt(img, 60, 3), kWhite);
    }
}

TEST(ColorComboPixels, ListHostColoursNormalAndHover)
{
    for (bool bEditable : {false, true}) {
        for (EState state : {EState::Normal, EState::Hover}) {
            SCOPED_TRACE(std::string(bEditable ? "editable " : "list ") + StateName(state));
            auto p = Sized(new CColorComboBox(), 120, 24);
            p->setEditable(bEditable);
            p->addItem(QStringLiteral("a"));
            // The second and fourth arguments are the normal and the hover background. They are
            // the two brushes the expected colour below is chosen from.
            p->SetColors(0xFFFFFF, kDark, 0x000000, 0xEFE8E5);
            QImage img = RenderInState(p.get(), state);
            const COLORREF crBrush = state == EState::Hover ? 0xEFE8E5 : kDark;
            EXPECT_EQ(PixelAt(img, 70, 12), crBrush);
            // A second height, near the top edge, catches a brush that fills only the middle of
            // the field.
            EXPECT_EQ(PixelAt(img, 70, 3), crBrush);
        }
    }
}

TEST(ColorComboPixels, DropDownIsAsWideAsTheWidestEntry)
{
    CColorComboBox combo;
    // The field is made much narrower than the second entry, so a list width taken from the
    // control itself would fail.
    combo.resize(60, 24);
    combo.addItems({QStringLiteral("a"), QStringLiteral("A much, much longer entry of the list")});
    // Measured in the combo's own font, because the advance of the same string differs from font
    // to font.
    QFontMetrics fm(combo.font());
    // The width must exceed the longest text by at least one pixel; a list exactly as wide as the
    // text isn't enough.
    EXPECT_GE(combo.DropDownWidth(), fm.horizontalAdvance(combo.itemText(1)) + 1);
    EXPECT_GT(combo.DropDownWidth(), fm.horizontalAdvance(combo.itemText(1)));
}

TEST(ColorEditPixels, NormalHoverAndDisabled)
{
    // Focus alone doesn't change the fill: Focused expects the same dark background as Normal.
    struct Case {
        EState state;
        COLORREF crFill;
    } cases[] = {{EState::Normal, kDark},
                 {EState::Hover, 0xEFE8E5},
                 {EState::Disabled, 0x404040},
                 {EState::Focused, kDark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(StateName(c.state));
        auto p = Sized(new CColorEdit(), 120, 24);
        p->setText(QStringLiteral("abc"));
        p->SetColors(kWhite, kDark, 0x000000, 0xEFE8E5);
        // The disabled colours are not part of SetColors. They are plain members and have to be
        // set before the control is rendered.
        p->m_crDisabledBackground = 0x404040;
        p->m_crDisabledText = 0xC0C0C0;
        QImage img = RenderInState(p.get(), c.state);
        EXPECT_EQ(PixelAt(img, 100, 12), c.crFill);
        if (c.state == EState::Disabled) {
            // The text colour is 192 in each channel, so a tolerance of 8 accepts 184 to 200. The
            // disabled background, at 64, is far outside that range and only glyph pixels count.
            EXPECT_GT(CountNear(img, QRect(2, 2, 30, 20), 0xC0C0C0, 8), 3);
        }
    }
}

TEST(ColorHeaderPixels, GreyItemsWhiteTextAndSortArrow)
{
    QTableView table;
    QStandardItemModel model(2, 3);
    for (int i = 0; i < 3; ++i)
        model.setHorizontalHeaderItem(i, new QStandardItem(QStringLiteral("Col%1").arg(i)));
    // Made without a parent and never deleted here: setHorizontalHeader hands it to the table.
    auto* pHeader = new CColorHeaderCtrl();
    table.setHorizontalHeader(pHeader);
    table.setModel(&model);
    table.resize(400, 120);
    // Sections exist only once the model has supplied its columns, so the widths are set after
    // setModel. At 100 pixels each, column 1 covers x 100 to 199 and the empty part of the header
    // starts at 300.
    for (int i = 0; i < 3; ++i)
        pHeader->resizeSection(i, 100);
    table.show();
    // Lets the table lay itself out, so that the header has its real height before it is measured
    // and grabbed.
    QApplication::processEvents();
    EXPECT_EQ(pHeader->height(), CColorHeaderCtrl::kHeaderHeight);

    for (bool bAscending : {true, false}) {
        SCOPED_TRACE(bAscending ? "ascending" : "descending");
        pHeader->SetSort(1, bAscending);
        QImage img = pHeader->grab().toImage();
        const COLORREF crGrey = CColorHeaderCtrl::kHeaderColor;
        EXPECT_EQ(PixelAt(img, 50, 3), crGrey);    // inside the first item
        EXPECT_EQ(PixelAt(img, 350, 14), crGrey);  // beyond the last item
        EXPECT_GT(CountNear(img, QRect(5, 4, 60, 20), kWhite, 30), 5);
        // The arrow of the sort column: a margin (28 / 4 = 7) from the right, top and bottom.
        const int nMargin = 28 / 4;
        // With a margin of 7 this is x 185 to 193 and y 7 to 20: nine pixels wide, near the right
        // end of column 1.
        const QRect rcArrow(200 - 2 * nMargin - 1, nMargin, nMargin + 2, 28 - 2 * nMargin);
        // Counts whatever is not header grey, so arrow pixels of any shade are included. A top row
        // with one arrow pixel has eight grey ones and gives 9 - 8 = 1.
        const int nTopRow = rcArrow.width() -
                            CountColor(img, QRect(rcArrow.left(), nMargin, rcArrow.width(), 1), crGrey);
        // The same count for the lowest row of the arrow, y = 28 - 1 - 7 = 20.
        const int nBottomRow = rcArrow.width() -
                               CountColor(img, QRect(rcArrow.left(), 28 - 1 - nMargin, rcArrow.width(), 1), crGrey);
        // Ascending points up: at most 2 pixels at the top and at least 7 of the 9 at the bottom.
        // Descending swaps the two limits.
        if (bAscending) {
            EXPECT_LE(nTopRow, 2);           // apex
            EXPECT_GE(nBottomRow, nMargin);  // base
        } else {
            EXPECT_GE(nTopRow, nMargin);
            EXPECT_LE(nBottomRow, 2);
        }
        EXPECT_GT(CountColor(img, rcArrow, ctl::GetSysColor(ctl::COLOR_HIGHLIGHT)), 0);
        // No arrow on the other columns.
        EXPECT_EQ(CountColor(img, QRect(100 - 2 * nMargin - 1, nMargin, nMargin + 2, 28 - 2 * nMargin),
                             ctl::GetSysColor(ctl::COLOR_HIGHLIGHT)),
                  0);
    }
}

TEST(ColorListBoxPixels, EntriesInTheirOwnColoursSelectionInHighlight)
{
    auto p = Sized(new CColorListBox(), 140, 70);
    // Each entry carries its own text colour, here red and then green. Two different channels are
    // used so that one entry's pixels can't be counted as the other's.
    p->AddString(QStringLiteral("RRRRRRRR"), 0x0000FF);
    p->AddString(QStringLiteral("GGGGGGGG"), 0x00A000);
    EXPECT_GE(p->ItemHeight(), 15);
    QImage img = RenderInState(p.get(), EState::Normal);
    // visualItemRect answers in viewport coordinates, but the image covers the whole widget with
    // its frame, so the rectangle is moved by the viewport's position.
    const QRect rc0 = p->visualItemRect(p->item(0)).translated(p->viewport()->pos());
    const QRect rc1 = p->visualItemRect(p->item(1)).translated(p->viewport()->pos());
    EXPECT_GT(CountNear(img, rc0, 0x0000FF, 20), 10);
    EXPECT_EQ(CountNear(img, rc0, 0x00A000, 20), 0);
    EXPECT_GT(CountNear(img, rc1, 0x00A000, 20), 10);

    p->setCurrentRow(1);
    img = p->grab().toImage();
    // More than half of the row must be in the highlight colour, which shows that the row is
    // filled and not merely outlined. The rest is left for the text.
    EXPECT_GT(CountColor(img, rc1, ctl::GetSysColor(ctl::COLOR_HIGHLIGHT)), rc1.width() * rc1.height() / 2);
    EXPECT_EQ(CountNear(img, rc1, 0x00A000, 20), 0);  // selected text is in the highlight-text colour
}

TEST(ColorSplitButtonPixels, DarkBrush)
{
    auto p = Sized(new CColorSplitButton(), 90, 26);
    p->setText(QStringLiteral("Save"));
    EXPECT_EQ(PixelAt(RenderInState(p.get(), EState::Normal), 3, 3), kDark);
    // Hover is tried on a second button, so that the dark result above can't depend on what an
    // earlier render left behind.
    auto q = Sized(new CColorSplitButton(), 90, 26);
    q->setText(QStringLiteral("Save"));
    EXPECT_EQ(PixelAt(RenderInState(q.get(), EState::Hover), 3, 3), 0x808080u);
}

TEST(ColorTabPixels, TextOnBackgroundColour)
{
    for (EState state : {EState::Normal, EState::Checked, EState::Focused}) {
        SCOPED_TRACE(StateName(state));
        auto p = Sized(new CColorTabCtrl(), 240, 26);
        p->addTab(QStringLiteral("Queue"));
        p->addTab(QStringLiteral("List 1"));
        // The callback receives a plain QWidget pointer, hence the cast, and picks the second tab.
        // The pixels checked below belong to the first tab and to the strip past both.
        QImage img = RenderInState(p.get(), state, nullptr,
                                   [](QWidget* w) { static_cast<CColorTabCtrl*>(w)->setCurrentIndex(1); });
        const QRect rcTab = p->tabRect(0);
        EXPECT_EQ(PixelAt(img, rcTab.left() + 2, rcTab.center().y()), kDark);
        EXPECT_GT(CountNear(img, rcTab, kWhite, 30), 5);
        EXPECT_EQ(PixelAt(img, 235, 13), kDark);  // the strip beyond the tabs
    }
}

TEST(ColorStaticPixels, OwnBackgroundOrButtonFace)
{
    for (bool bOwn : {true, false}) {
        auto p = Sized(new CColorStatic(), 160, 20);
        p->m_bOwnBackground = bOwn;
        // A fixed font height keeps the four letters near the left edge, so that x = 150 shows
        // background whatever the default font is.
        p->m_nFontHeight = -12;
        p->SetText(QStringLiteral("MMMM"));
        QImage img = RenderInState(p.get(), EState::Normal);
        EXPECT_EQ(PixelAt(img, 150, 10), bOwn ? kDark : ctl::GetSysColor(ctl::COLOR_BTNFACE));
        // The caption is white on either background; m_bOwnBackground changes only what lies
        // behind it.
        EXPECT_GT(CountNear(img, QRect(0, 0, 60, 20), kWhite, 30), 5);
    }
}

TEST(PanelStaticPixels, LampOutlinesAndLitLabels)
{
    auto p = Sized(new CPanelStatic(), 300, 60);
    p->m_bOwnBackground = true;
    // This lamp sits in the leftmost of the six cells, which is why the lit label is looked for at
    // x 3 to 47 and an unlit one at x 53 to 97.
    p->m_nLamp[CPanelStatic::LAMP_SCREEN] = 1;
    QImage img = RenderInState(p.get(), EState::Normal);
    const COLORREF crGrey = ctl::GetSysColor(ctl::COLOR_GRAYTEXT);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Six cells of 300 / 6 = 50 pixels put the samples at x = 2, 52, 102 and so on. The
        // outline's top is in row 1 and its bottom in row 60 / 3 - 3 = 17.
        EXPECT_EQ(PixelAt(img, i * 300 / 6 + 2, 1), crGrey);
        EXPECT_EQ(PixelAt(img, i * 300 / 6 + 2, 60 / 3 - 3), crGrey);
    }
    // A lit lamp's label is in the button-face colour, an unlit one grey.
    EXPECT_GT(CountNear(img, QRect(3, 2, 45, 16), ctl::GetSysColor(ctl::COLOR_BTNFACE), 20), 5);
    EXPECT_EQ(CountNear(img, QRect(53, 2, 45, 16), ctl::GetSysColor(ctl::COLOR_BTNFACE), 20), 0);
    EXPECT_EQ(PixelAt(img, 150, 58), kDark);
}

TEST(AdvCheckBoxPixels, BoxMarksPerStateAndHover)
{
    struct Case {
        DWORD nStyle;
        EState state;
        // Mark to show: 0 is unmarked, 1 is checked and 2 is the third state. The plain tick is
        // left to the next test, since it is made of strokes and doesn't fill the box.
        int nState;
        COLORREF crCentre;
    } cases[] = {
        {ctl::BS_AUTOCHECKBOX, EState::Normal, 0, kWhite},
        {ctl::BS_AUTO3STATE, EState::Checked, 2, 0x21A121},
        {ctl::BS_AUTORADIOBUTTON, EState::Checked, 1, 0x21A121},
        {ctl::BS_AUTOCHECKBOX, EState::Focused, 0, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StateName(c.state));
        auto p = Sized(new CAdvCheckBox(QStringLiteral("Repeat"), c.nStyle), 120, 21);
        QImage img = RenderInState(p.get(), c.state, nullptr,
                                   [&](QWidget* w) { static_cast<CAdvCheckBox*>(w)->SetState(c.nState); });
        const QRect rcBox = p->BoxRect();
        // The box is 13 pixels square and centred in the height: (21 - 13) / 2 = 4.
        EXPECT_EQ(rcBox, QRect(0, 4, 13, 13));
        EXPECT_EQ(PixelAt(img, rcBox.left() + 6, rcBox.top()), ctl::GetSysColor(ctl::COLOR_HIGHLIGHT));
        EXPECT_EQ(PixelAt(img, rcBox.left() + 6, rcBox.top() + 6), c.crCentre);
        EXPECT_EQ(PixelAt(img, 115, 10), kDark);  // opaque text background
        // Counting starts at x = 18, clear of the box, which ends at x = 12. Its white inside is
        // therefore not taken for text.
        EXPECT_GT(CountNear(img, QRect(18, 0, 60, 21), kWhite, 30), 5);
    }
}

TEST(AdvCheckBoxPixels, TickAndHoverRings)
{
    auto p = Sized(new CAdvCheckBox(QStringLiteral("Tick"), ctl::BS_AUTOCHECKBOX), 120, 21);
    p->SetState(1);
    QImage img = RenderInState(p.get(), EState::Normal);
    const QRect rcBox = p->BoxRect();
    EXPECT_GE(CountColor(img, rcBox, 0x21A121), 15);  // three strokes
    // A white pixel near the lower right corner of the box tells a tick from a box that is filled
    // with green.
    EXPECT_EQ(PixelAt(img, rcBox.left() + 10, rcBox.top() + 10), kWhite);

    auto q = Sized(new CAdvCheckBox(QStringLiteral("Hover"), ctl::BS_AUTOCHECKBOX), 120, 21);
    img = RenderInState(q.get(), EState::Hover);
    // The two rings differ by one step in green and in blue, so only exact comparison can tell
    // them apart. The box rectangle of the first control serves here too, as size and style are
    // the same.
    EXPECT_EQ(PixelAt(img, rcBox.left() + 6, rcBox.top() + 1), 0x79CBFFu);
    EXPECT_EQ(PixelAt(img, rcBox.left() + 6, rcBox.top() + 2), 0x7ACCFFu);
}

TEST(AdvCheckBoxPixels, LeftTextPutsTheBoxAtTheRight)
{
    auto p = Sized(new CAdvCheckBox(QStringLiteral("Left"), ctl::BS_AUTOCHECKBOX | ctl::BS_LEFTTEXT), 120, 13);
    // The box moves to 120 - 13 = 107, and with a height of 13 there is no room left above or
    // below it.
    EXPECT_EQ(p->BoxRect(), QRect(107, 0, 13, 13));
}

TEST(ColorSliderPixels, BarFillsFromNineInProportion)
{
    auto p = Sized(new CColorSlider(Qt::Horizontal), 216, 28);
    p->setRange(0, 100);
    p->setValue(100);  // keep the thumb away from the bar's start
    const int nChannel = p->ChannelRect().width();
    // The channel is 16 pixels shorter than the 216-pixel control. The bar widths and sample
    // points below are worked out from 200, so nothing after this holds if it differs.
    ASSERT_EQ(nChannel, 200);

    p->SetBarValue(100);
    QRect rc = p->BarRect(100);
    EXPECT_EQ(rc.left(), CColorSlider::kBarStart);
    EXPECT_EQ(rc.width(), nChannel);
    rc = p->BarRect(50);
    EXPECT_EQ(rc.width(), nChannel / 2);

    p->SetBarValue(50);
    QImage img = RenderInState(p.get(), EState::Normal);
    C3DBar bar(CColorSlider::kBarColor);
    const int y = rc.center().y();
    EXPECT_EQ(PixelAt(img, 40, y), bar.m_crLight3);
    EXPECT_EQ(PixelAt(img, CColorSlider::kBarStart, y), bar.m_crBase);
    // At 50 of 100 the bar covers x 9 to 108, so x = 109 is the first column past it, where the
    // end shadow begins.
    EXPECT_EQ(PixelAt(img, CColorSlider::kBarStart + nChannel / 2, y), bar.m_crMidShadow);
    EXPECT_EQ(PixelAt(img, 150, y), CColorSlider::kBackground);  // beyond the bar: the groove
    EXPECT_EQ(PixelAt(img, 2, 2), CColorSlider::kBackground);
}

TEST(ColorSliderPixels, ZeroValueOrZeroMaximumDrawsOnlyTheGroove)
{
    // Two ways to have no bar: a value of 0 out of 100, and a value of 5 with a maximum of 0,
    // where the proportion would mean dividing by zero.
    for (int nMax : {100, 0}) {
        auto p = Sized(new CColorSlider(Qt::Horizontal), 216, 28);
        p->setRange(0, nMax);
        p->setValue(nMax);
        p->SetBarValue(nMax == 0 ? 5 : 0);
        EXPECT_TRUE(p->BarRect(p->m_nBarValue).isEmpty());
        QImage img = RenderInState(p.get(), EState::Normal);
        EXPECT_EQ(PixelAt(img, 40, 14), CColorSlider::kBackground);
    }
}

TEST(ColorSliderPixels, DisabledBarIsGreySecondBarUnderneath)
{
    auto p = Sized(new CColorSlider(Qt::Horizontal), 216, 28);
    p->setRange(0, 100);
    p->setValue(100);
    p->SetSecondBarValue(80);  // ignored: the second bar is off
    EXPECT_EQ(p->m_nSecondValue, 0);
    // The switch has to come before the value, because SetSecondBarValue drops what it is given
    // while the second bar is off.
    p->m_bSecondBar = true;
    p->SetSecondBarValue(80);
    p->SetBarValue(40);
    const int y = p->BarRect(40).center().y();
    QImage img = RenderInState(p.get(), EState::Disabled);
    EXPECT_EQ(PixelAt(img, 40, y), C3DBar(CColorSlider::kDisabledBarColor).m_crLight3);
    // The first bar ends at 9 + 80 = 89 and the second at 9 + 160 = 169, so x = 130 is on the
    // second bar alone. It keeps its own colour when the control is disabled.
    EXPECT_EQ(PixelAt(img, 130, y), C3DBar(CColorSlider::kSecondBarColor).m_crLight3);
}

TEST(ColorSliderPixels, VerticalBarRunsDownFromNine)
{
    auto p = Sized(new CColorSlider(Qt::Vertical), 28, 216);
    p->setRange(0, 10);
    p->SetBarValue(5);
    QRect rc = p->BarRect(5);
    EXPECT_EQ(rc.top(), CColorSlider::kBarStart);
    EXPECT_EQ(rc.height(), 100);
    // With the minimum at the top, the maximum puts the thumb at the bottom, away from the sample
    // at y = 50.
    p->setValue(10);
    QImage img = RenderInState(p.get(), EState::Normal);
    EXPECT_EQ(PixelAt(img, rc.center().x(), 50), C3DBar(CColorSlider::kBarColor).m_crLight3);
}

TEST(ThreeDBar, ShadesFromTheBaseColour)
{
    // Each shade moves every channel by 51 from the shade before it. A channel above 204 is no
    // longer raised and one below 51 no longer lowered, so none leaves 0 to 255. Green 100 rises
    // to 151, 202 and 253, but falls only once, to 49.
    struct Case {
        COLORREF crBase, crLight1, crLight2, crLight3, crDark1, crDark2;
    } cases[] = {
        // Blue 150: raised 201, then 252, then kept (above 204); others 0 -> 51 -> 102 -> 153.
        {RGB(0, 0, 150), RGB(51, 51, 201), RGB(102, 102, 252), RGB(153, 153, 252), RGB(0, 0, 99), RGB(0, 0, 48)},
        // 205 is never raised; 50 is never lowered.
        {RGB(205, 50, 51), RGB(205, 101, 102), RGB(205, 152, 153), RGB(205, 203, 204), RGB(154, 50, 0),
         RGB(103, 50, 0)},
        {0x006400, RGB(51, 151, 51), RGB(102, 202, 102), RGB(153, 253, 153), RGB(0, 49, 0), RGB(0, 49, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crBase);
        C3DBar bar(c.crBase);
        EXPECT_EQ(bar.m_crLight1, c.crLight1);
        EXPECT_EQ(bar.m_crLight2, c.crLight2);
        EXPECT_EQ(bar.m_crLight3, c.crLight3);
        EXPECT_EQ(bar.m_crDark1, c.crDark1);
        EXPECT_EQ(bar.m_crDark2, c.crDark2);
        EXPECT_EQ(bar.m_crMidShadow, RGB(133, 133, 133));  // half way from 160 to 105
    }
    // Without an argument the bar takes the same dark green as the third case above.
    C3DBar bar;
    EXPECT_EQ(bar.m_crBase, 0x006400u);
    bar.SetColor(0x960000);
    // The pens are made once the new colour is in, so the base pen must show 0x960000 and not the
    // default green. The shadow pen follows the system colour, whatever the base is.
    bar.CreatePens();
    EXPECT_EQ(ctl::ToColorref(bar.m_pens[C3DBar::kPenBase]), 0x960000u);
    EXPECT_EQ(ctl::ToColorref(bar.m_pens[C3DBar::kPenShadow]), ctl::GetSysColor(ctl::COLOR_BTNSHADOW));
}

TEST(ThreeDBar, EndShadowColumnsBeyondTheBar)
{
    QImage img(40, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&img);
        C3DBar(0x960000).DrawHorizontal(painter, QRect(0, 0, 20, 10));
    }
    C3DBar bar(0x960000);
    for (int y = 0; y < 10; ++y) {
        // The rectangle covers columns 0 to 19, yet columns 20 and 21 are painted too and 22 stays
        // black. A caller has to leave two pixels free to the right of the bar.
        EXPECT_EQ(PixelAt(img, 20, y), bar.m_crMidShadow);
        EXPECT_EQ(PixelAt(img, 21, y), bar.m_crShadow);
        EXPECT_EQ(PixelAt(img, 22, y), 0u);
    }
    EXPECT_EQ(PixelAt(img, 10, 5), bar.m_crLight3);
}

TEST(AdvCheckBoxPixels, ImageListPicksHoverPlusTwiceStatePlusSixForRadio)
{
    struct Case {
        DWORD nStyle;
        EState state;
        int nState;
        // Expected index into the list. An unchecked radio under the pointer gives 1 + 2 * 0 + 6 =
        // 7, and a check box in its third state gives 0 + 2 * 2 + 0 = 4.
        int nImage;
    } cases[] = {
        {ctl::BS_AUTOCHECKBOX, EState::Normal, 0, 0},     {ctl::BS_AUTOCHECKBOX, EState::Hover, 0, 1},
        {ctl::BS_AUTOCHECKBOX, EState::Checked, 1, 2},    {ctl::BS_AUTO3STATE, EState::Checked, 2, 4},
        {ctl::BS_AUTORADIOBUTTON, EState::Normal, 0, 6},  {ctl::BS_AUTORADIOBUTTON, EState::Hover, 0, 7},
        {ctl::BS_AUTORADIOBUTTON, EState::Checked, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nImage);
        auto p = Sized(new CAdvCheckBox(QStringLiteral("Img"), c.nStyle), 100, 13);
        for (int i = 0; i < 12; ++i) {
            QPixmap pm(13, 13);
            // Each image gets a colour of its own, so one pixel tells which was drawn. Index 7,
            // for instance, is (70, 185, 49).
            pm.fill(QColor(10 * i, 255 - 10 * i, 7 * i));
            p->m_imageList.append(pm);
        }
        QImage img = RenderInState(p.get(), c.state, nullptr,
                                   [&](QWidget* w) { static_cast<CAdvCheckBox*>(w)->SetState(c.nState); });
        EXPECT_EQ(QColor(img.pixel(6, 6)), QColor(10 * c.nImage, 255 - 10 * c.nImage, 7 * c.nImage));
    }
}

TEST(ColorHeaderPixels, PressedItemTextMovesOneRightTwoDown)
{
    QTableView table;
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("IIII")));
    model.setHorizontalHeaderItem(1, new QStandardItem(QStringLiteral("IIII")));
    auto* pHeader = new CColorHeaderCtrl();
    table.setHorizontalHeader(pHeader);
    table.setModel(&model);
    table.resize(300, 100);
    table.show();
    QApplication::processEvents();
    // Scans column by column from the left, so it returns the topmost white pixel of the leftmost
    // column that has one, or (-1, -1) if none is found.
    auto firstWhite = [](const QImage& img, int nFrom, int nTo) {
        for (int x = nFrom; x < nTo; ++x)
            for (int y = 2; y < 26; ++y)
                if (PixelAt(img, x, y) == kWhite)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    const QImage before = pHeader->grab().toImage();
    const QPoint ptBefore = firstWhite(before, 3, pHeader->sectionSize(0) - 3);
    QTest::mousePress(pHeader->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Grabbed while the button is still held down, since the text is shifted only during the
    // press.
    const QImage pressed = pHeader->grab().toImage();
    QTest::mouseRelease(pHeader->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    const QPoint ptPressed = firstWhite(pressed, 3, pHeader->sectionSize(0) - 3);
    // If no white pixel was found, -1 would be compared as if it were a position.
    ASSERT_NE(ptBefore.x(), -1);
    EXPECT_EQ(ptPressed.x(), ptBefore.x() + 1);
    // The second item is not pressed and stays put.
    const int x1 = pHeader->sectionPosition(1);
    EXPECT_EQ(firstWhite(pressed, x1 + 3, x1 + 60), firstWhite(before, x1 + 3, x1 + 60));
}

TEST(ColorListBoxPixels, EmptyFocusedListShowsAFocusRectangle)
{
    auto p = Sized(new CColorListBox(), 100, 60);
    QImage img = RenderInState(p.get(), EState::Focused);
    // The frame puts the viewport a little inside the widget. The row checked is the viewport's
    // top one, shortened by the frame on both sides.
    const QPoint vp = p->viewport()->pos();
    int nDots = CountColor(img, QRect(vp.x(), vp.y(), 100 - 2 * vp.x(), 1), 0x000000);
    EXPECT_GT(nDots, 5);
    img = RenderInState(p.get(), EState::Normal);
    nDots = CountColor(img, QRect(vp.x(), vp.y(), 100 - 2 * vp.x(), 1), 0x000000);
    EXPECT_EQ(nDots, 0);
}

TEST(ColorComboPixels, OpenedListTakesTheFittedWidth)
{
    CColorComboBox combo;
    combo.resize(60, 24);
    combo.addItems({QStringLiteral("a"), QStringLiteral("An entry far wider than the field")});
    combo.show();
    combo.showPopup();
    // The width is read while the list is open, because showPopup is where the fitted width has to
    // take effect.
    EXPECT_GE(combo.view()->width(), combo.DropDownWidth());
    combo.hidePopup();
}

TEST(ColorComboPixels, DisablingEndsTheHover)
{
    auto p = Sized(new CColorComboBox(), 120, 24);
    p->SetColors(kWhite, kDark, 0x000000, 0xEFE8E5);
    p->addItem(QStringLiteral("a"));
    QImage img = RenderInState(p.get(), EState::Hover);
    ASSERT_EQ(PixelAt(img, 70, 12), 0xEFE8E5u);
    // Enabling again at once brings back the normal painting, so the last check sees whether the
    // hover colour returns with it.
    p->setEnabled(false);
    p->setEnabled(true);
    EXPECT_FALSE(p->m_bHovering);
    EXPECT_EQ(PixelAt(p->grab().toImage(), 70, 12), kDark);
}
