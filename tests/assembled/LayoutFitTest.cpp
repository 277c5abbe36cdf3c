// Every view, dialog, page and the control pane at the window sizes people use: each label, field
// and button shows its whole text, sits inside its parent and has at least the size it asks for.
#include "assembled/AssembledPlayer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTest>
#include <QTreeWidget>

#include "announce/AdvertiseDialog.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryView.h"
#include "controls/MiniCalendarCtrl.h"
#include "lists/PlaylistView.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorHeaderCtrl.h"

using namespace assembled;

namespace {

// Measures the running player's widgets against their own text, parent and size hint, and gives
// each misfit as a line of text. Faults walks the visible children, with Exempt passing over
// scrolled content and TextArea telling where the text is drawn; CutHeaders does the like for list
// columns. EXPECT_FITS joins both lists and fails with them. The tests start the player at one
// window size, bring up a view, page or dialog and let events run before measuring, as geometry
// settles only once the layout has run.
QString Name(const QWidget* w)
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += u'#' + w->objectName();
    return s;
}

// Gives the text as Qt draws it, where a single ampersand only marks the shortcut letter and a
// double one shows as one. The pairs are parked as \x01 so that the removal does not take them
// too: "Save && &Exit" becomes "Save & Exit".
QString ShownText(const QString& s)
{
    QString t = s;
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(u'&');
    t.replace(u'\x01', u'&');
    return t;
}

// The rectangle a widget draws its text in and the text, by the kind of widget; no text, no rectangle.
std::pair<QRect, QString> TextArea(const QWidget* w)
{
    if (auto* p = qobject_cast<const QLabel*>(w)) {
        // Wrapped and rich text cannot be measured as one plain line, so such labels are left out
        // of the text check. Text that merely looks like rich text is left out too, whatever the
        // label's format.
        if (p->text().isEmpty() || p->wordWrap() || p->textFormat() == Qt::RichText || Qt::mightBeRichText(p->text()))
            return {};
        // A negative indent leaves the choice to Qt and counts as 0 here.
        const int m = p->margin() + std::max(p->indent(), 0);
        return {p->contentsRect().adjusted(m, m, -m, -m), ShownText(p->text())};
    }
    if (auto* p = qobject_cast<const QAbstractButton*>(w)) {
        if (p->text().isEmpty())
            return {};
        QStyleOptionButton opt;
        opt.initFrom(p);
        opt.text = p->text();
        opt.icon = p->icon();
        opt.iconSize = p->iconSize();
        QStyle::SubElement e = QStyle::SE_PushButtonContents;
        // This control and the next are measured by offsets of their own instead of by the style.
        // A colour button of 100x30, for example, leaves 95x25 for its text.
        if (auto* pCheck = qobject_cast<const CAdvCheckBox*>(w))
            return {QRect(CAdvCheckBox::kTextOffset, 0, pCheck->width() - CAdvCheckBox::kTextOffset, pCheck->height()),
                    ShownText(p->text())};
        if (auto* pColor = qobject_cast<const CColorButton*>(w))
            return {pColor->rect().adjusted(2, 2, -3, -3), ShownText(p->text())};
        // The element has to match the kind of button, since the contents of a check box or radio
        // button start after the indicator. A button of no known kind gives its whole contents
        // rectangle.
        if (qobject_cast<const QCheckBox*>(w))
            e = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(w))
            e = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<const QPushButton*>(w))
            return {p->contentsRect(), ShownText(p->text())};
        QRect r = p->style()->subElementRect(e, &opt, p);
        // The text shares the contents with the icon, so a 16 pixel icon and the gap of 4 take 20
        // pixels from the left.
        if (!p->icon().isNull() && e == QStyle::SE_PushButtonContents)
            r.setLeft(r.left() + p->iconSize().width() + 4);
        return {r, ShownText(p->text())};
    }
    if (auto* p = qobject_cast<const QGroupBox*>(w)) {
        if (p->title().isEmpty())
            return {};
        // The title may take the box's whole width but its caption line only.
        return {QRect(0, 0, p->width() - 8, p->fontMetrics().height()), ShownText(p->title())};
    }
    return {};
}

// Looks through all ancestors for an item view, spin box or combo box, but for a scroll area only
// when its viewport is the direct parent. A label deeper inside a scrolled page is therefore still
// checked against its own parent.
bool Exempt(const QWidget* w)
{
    // The rows of a list and the page of a scroll area are scrolled, not laid out.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p))
            return true;
        if (auto* a = qobject_cast<const QAbstractScrollArea*>(p); a && a->viewport() == w->parentWidget())
            return true;
    }
    // A widget opts out with this dynamic property; where it was never set, the empty variant
    // reads as false.
    return w->property("kt_overflow").toBool();
}

// What is wrong with the widgets shown inside the top widget, one line each.
QStringList Faults(QWidget* pTop)
{
    QStringList faults;
    for (QWidget* w : pTop->findChildren<QWidget*>()) {
        // A widget is visible only if its ancestors are, so the hidden pages of a stack drop out
        // here. A window of its own has its position in screen coordinates and cannot be compared
        // with its parent.
        if (!w->isVisible() || w->isWindow() || Exempt(w))
            continue;
        QWidget* pParent = w->parentWidget();
        // One pixel of overhang is allowed on each side.
        if (pParent && !pParent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            faults << QStringLiteral("%1 at %2,%3 %4x%5 outside its parent %6 %7x%8")
                          .arg(Name(w))
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(Name(pParent))
                          .arg(pParent->width())
                          .arg(pParent->height());
        // A stack asks for its largest page; the page shown is checked itself. A list chooser may be
        // narrower than its longest entry.
        QSize least = qobject_cast<QStackedWidget*>(w) ? QSize() : w->minimumSizeHint();
        if (qobject_cast<QComboBox*>(w))
            least.setWidth(0);
        // An Ignored policy says that the size hint does not count in that direction, so each
        // direction is excused by itself.
        const bool bIgnoredW = w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored;
        const bool bIgnoredH = w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored;
        // A widget without a hint gives an invalid size and passes, which is also how the empty
        // QSize above excuses a stack.
        if (least.isValid() &&
            ((!bIgnoredW && w->width() < least.width()) || (!bIgnoredH && w->height() < least.height())))
            faults << QStringLiteral("%1 is %2x%3, below its least %4x%5")
                          .arg(Name(w))
                          .arg(w->width())
                          .arg(w->height())
                          .arg(least.width())
                          .arg(least.height());
        const auto [rText, strText] = TextArea(w);
        if (strText.isEmpty())
            continue;
        const QFontMetrics fm(w->font());
        const int nWidth = fm.horizontalAdvance(strText);
        // The width must fit to the pixel, while the height has 2 pixels of grace: a font 17 high
        // passes in a rectangle 15 high and fails in one of 14.
        if (nWidth > rText.width() || fm.height() > rText.height() + 2)
            faults << QStringLiteral("%1 \"%2\" needs %3x%4, has %5x%6")
                          .arg(Name(w), strText)
                          .arg(nWidth)
                          .arg(fm.height())
                          .arg(rText.width())
                          .arg(rText.height());
    }
    return faults;
}

// The column headers of the lists shown inside the top widget whose caption is cut where they are on screen.
QStringList CutHeaders(QWidget* pTop)
{
    QStringList faults;
    for (QHeaderView* pHeader : pTop->findChildren<QHeaderView*>()) {
        if (!pHeader->isVisible() || pHeader->orientation() != Qt::Horizontal || !pHeader->model())
            continue;
        // The dark lists' headers paint in a bold font of their own, a quarter of their height in.
        auto* pColor = qobject_cast<CColorHeaderCtrl*>(pHeader);
        const QFontMetrics fm(pColor ? pColor->GetHeaderFont() : pHeader->font());
        // The margin counts on both sides of the caption. A dark header 24 high has 24 / 4 = 6 on
        // each side, so 12 in all.
        const int nMargin = pColor ? 2 * (pColor->height() / 4)
                                   : 2 * pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
        for (int i = 0; i < pHeader->count(); ++i) {
            if (pHeader->isSectionHidden(i) || pHeader->sectionSize(i) == 0)
                continue;
            // A column scrolled out of sight is not read; one that ends past the edge shows its start.
            const int nLeft = pHeader->sectionViewportPosition(i);
            // A section whose left edge is scrolled off is skipped even if its right part still
            // shows.
            if (nLeft < 0 || nLeft >= pHeader->viewport()->width())
                continue;
            const QString strText = pHeader->model()->headerData(i, Qt::Horizontal).toString();
            const int nNeeds = fm.horizontalAdvance(strText) + nMargin;
            if (!strText.isEmpty() && nNeeds > pHeader->sectionSize(i))
                faults << QStringLiteral("%1 column \"%2\" needs %3, has %4")
                              .arg(Name(pHeader->parentWidget()), strText)
                              .arg(nNeeds)
                              .arg(pHeader->sectionSize(i));
        }
    }
    return faults;
}

// The loop that runs once makes the macro a single statement. It expects rather than asserts, so a
// misfit in one view does not keep the following ones from being measured.
#define EXPECT_FITS(top) \
    do { \
        const QStringList faults_ = Faults(top) + CutHeaders(top); \
        EXPECT_TRUE(faults_.isEmpty()) << qPrintable(faults_.join(u'\n')); \
    } while (0)

// Searches all levels of the tree for the exact text. The first match wins, and null means there
// is none.
QTreeWidgetItem* FindItem(QTreeWidget* pTree, const QString& strText)
{
    const QList<QTreeWidgetItem*> found = pTree->findItems(strText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

class LayoutFit : public PlayerFixture, public ::testing::WithParamInterface<QSize> {
protected:
    // The setting is written before the start so that it is in the ini file when the player comes
    // up. The events pumped after the resize let the layouts take the new size before a test
    // measures.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        SetIni("Settings", "bAdvertisement", "1");
        ASSERT_TRUE(StartPlayer());
        Frame()->resize(GetParam());
        Pump(300);
    }

    // Clicks the source tree's node of that name, as a person picks a view.
    bool ClickNode(const QString& strText)
    {
        // Trees that are hidden or lack the node are passed over. The result is true only if the
        // click really made the node current, so a click that went astray fails the caller.
        for (CDirTreeView* pTree : Frame()->findChildren<CDirTreeView*>()) {
            QTreeWidgetItem* pItem = FindItem(pTree, strText);
            if (!pItem || !pTree->isVisible())
                continue;
            pTree->scrollToItem(pItem);
            // The rectangle is in viewport coordinates, so the node has to be scrolled into view
            // first, or the click would land outside the viewport.
            const QRect r = pTree->visualItemRect(pItem);
            QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
            Pump(200);
            return pTree->currentItem() == pItem;
        }
        return false;
    }
};

}  // namespace

TEST_P(LayoutFit, EveryViewAndTheControlPaneFit)
{
    EXPECT_FITS(Frame());
    // The whole frame is measured after each pick, so the panes around the view are checked again
    // beside every one of them.
    for (const char* szNode :
         {"Playlist", "Picture", "Message", "History", "Homepage", "Interlude", "Contest", "Advertisement", "My Server",
          "Karaoke Cloud", "Starlane Karaoke", "My Record", "My Playlist", "My Documents", "My Computer"}) {
        SCOPED_TRACE(szNode);
        ASSERT_TRUE(ClickNode(QString::fromLatin1(szNode)));
        EXPECT_FITS(Frame());
    }
}

TEST_P(LayoutFit, EverySettingPageFits)
{
    QAction* pSetting = MenuAction(Frame(), QStringLiteral("Tools"), QStringLiteral("Setting"));
    ASSERT_NE(pSetting, nullptr);
    int nPages = 0;
    DriveModal([&] { pSetting->trigger(); },
               [&](QWidget* pDialog) {
                   auto* pTree = pDialog->findChild<QTreeWidget*>();
                   ASSERT_NE(pTree, nullptr);
                   // The items are gathered before the first click, so no tree iterator is held
                   // while clicks change the dialog.
                   QList<QTreeWidgetItem*> items;
                   for (QTreeWidgetItemIterator it(pTree); *it; ++it)
                       items << *it;
                   for (QTreeWidgetItem* pItem : items) {
                       SCOPED_TRACE(qPrintable(pItem->text(0)));
                       pTree->scrollToItem(pItem);
                       QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                                         pTree->visualItemRect(pItem).center());
                       Pump(150);
                       EXPECT_FITS(pDialog);
                       ++nPages;
                   }
                   static_cast<QDialog*>(pDialog)->reject();
               });
    // A failed assertion inside the lambda leaves only the lambda, so the count is checked out
    // here to prove that pages were really visited.
    EXPECT_GE(nPages, 5);
}

TEST_P(LayoutFit, TheAdvertScheduleShowsAllTwelveMonthsAndItsArrows)
{
    CAdvertiseDialog dialog(Frame());
    dialog.m_strExchange = QStringLiteral("10,");
    DriveModal([&] { dialog.DoModal(); },
               [&](QWidget*) {
                   Pump(200);
                   EXPECT_FITS(&dialog);
                   CFPSMiniCalendarCtrl* pCalendar = dialog.Calendar();
                   ASSERT_NE(pCalendar, nullptr);
                   // The header cells and arrows are compared in the calendar's own coordinates,
                   // whereas geometry() further down is in those of its parent.
                   const QRect shown = pCalendar->rect();
                   for (int nCell = 0; nCell < 12; ++nCell)
                       EXPECT_TRUE(shown.contains(pCalendar->HeaderRect(nCell))) << "month " << nCell + 1;
                   // The arrows must have a size at all; whether they lie inside the calendar is
                   // asked separately.
                   EXPECT_FALSE(pCalendar->LeftArrowRect().isEmpty());
                   EXPECT_FALSE(pCalendar->RightArrowRect().isEmpty());
                   EXPECT_TRUE(shown.contains(pCalendar->LeftArrowRect()));
                   EXPECT_TRUE(shown.contains(pCalendar->RightArrowRect()));
                   // The calendar's last row of days is inside the dialog too.
                   EXPECT_TRUE(dialog.rect().contains(pCalendar->geometry()));
                   dialog.reject();
               });
}

// SetUp has already started the player and resized it. The second start gets no resize, so the
// size found must come from what the first run saved when it stopped.
TEST_P(LayoutFit, TheWindowStillFitsAfterASaveAndARestart)
{
    EXPECT_EQ(StopPlayer(), 0);
    ASSERT_TRUE(StartPlayer());
    Pump(300);
    EXPECT_EQ(Frame()->size(), GetParam());
    EXPECT_FITS(Frame());
    // Each pane shows a few rows at least.
    const QList<QWidget*> panes{Frame()->findChild<CDirTreeView*>(), Frame()->findChild<CPlaylistView*>(),
                                Frame()->findChild<CDirectoryView*>()};
    // A pane squeezed to almost nothing could still pass the fit check, so each must also keep
    // 150x80 pixels.
    for (QWidget* p : panes) {
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->height(), 80) << Name(p).toStdString();
        EXPECT_GE(p->width(), 150) << Name(p).toStdString();
    }
}

// Each test above runs once for every size, which makes 4 x 3 = 12 runs.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, LayoutFit, ::testing::Values(QSize(1100, 720), QSize(1280, 800), QSize(1920, 1080)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        // Test names may hold only letters, digits and underscores, so the size is spelled like
        // W1100x720.
        return QStringLiteral("W%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });
