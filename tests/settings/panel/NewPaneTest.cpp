// The control pane: layouts by width, what each layout shows and focuses per tab, and the tab
// selection rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "settings/panel/PanelTestUtil.h"
#include "settings/panel/FanfarePanel.h"

using namespace paneltest;

namespace {

// Checks how the control pane arranges itself as it is resized and as tabs are selected. Plain
// widgets of fixed width stand in for the equalizer and audio dialogs, while the panel, the
// preview and the fanfare panel are the pane's own. Most tests show the pane, resize it to a width
// counted from FirstFree(), and then read the layout number, the visible dialogs and the focus
// moves. The two widths differ so that a position worked out from the wrong dialog shows up.
constexpr int kEqWidth = 200;
constexpr int kAudioWidth = 180;

// The width is captured by value because the pane calls the maker after this function has
// returned. StrongFocus lets the plain widgets be focus targets like real dialogs.
CNewPaneDialog::ChildMakers Makers(int nEqWidth = kEqWidth)
{
    CNewPaneDialog::ChildMakers makers;
    makers.fnEqualizer = [nEqWidth](QWidget* pParent) {
        auto* p = new QWidget(pParent);
        p->setFocusPolicy(Qt::StrongFocus);
        p->resize(nEqWidth, 120);
        return p;
    };
    makers.fnAudio = [](QWidget* pParent) {
        auto* p = new QWidget(pParent);
        p->setFocusPolicy(Qt::StrongFocus);
        p->resize(kAudioWidth, 125);
        return p;
    };
    return makers;
}

// Members are destroyed in reverse order, so the pane goes first, while the frame it refers to and
// the settings file still exist.
class PaneTest : public ::testing::Test {
protected:
    CPanelTestIni m_ini{QStringLiteral("pane")};
    CRecordingPanelFrame m_frame;
    CNewPaneDialog m_pane{m_frame, Makers()};
    // The x where the right-hand dialogs begin: the panel stands at 148 and they follow its right
    // edge. The layout limits are counted from here.
    int FirstFree() const { return m_pane.GetPanel()->width() + 148; }
    // A hidden widget gets its size events only once shown.
    void Show() { m_pane.show(); }

    // Visible right-hand dialogs as "E", "F", "A".
    QString Visible() const
    {
        // isVisibleTo() answers for the child relative to the pane, so it works before the pane is
        // shown. The letters come in a fixed order, not in screen order: layout 3 places the audio
        // dialog before the fanfare panel.
        QString s;
        if (m_pane.GetEqualizer()->isVisibleTo(&m_pane))
            s += 'E';
        if (m_pane.GetFanfare()->isVisibleTo(&m_pane))
            s += 'F';
        if (m_pane.GetAudio()->isVisibleTo(&m_pane))
            s += 'A';
        return s;
    }
};

TEST(PaneLayout, LayoutForWidthTable)
{
    const int b = 552;
    struct Case {
        int cx, w, nLayout;
    };
    // With b = 552 and w = 200, two dialogs need cx >= 952 and three need cx >= 1152, so 951 still
    // gives 1 and 1151 still gives 2. A width of zero or less gives layout 1 however wide the pane
    // is.
    const Case cases[] = {{b + 2 * 200 - 1, 200, 1}, {b + 2 * 200, 200, 2}, {b + 3 * 200 - 1, 200, 2},
                          {b + 3 * 200, 200, 3},     {b + 10000, 200, 3},   {b - 500, 200, 1},
                          {b + 200, 200, 1},         {b + 1000, 0, 1},      {b + 1000, -5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(CNewPaneDialog::LayoutForWidth(c.cx, b, c.w), c.nLayout) << c.cx << " " << c.w;
}

TEST_F(PaneTest, BeforeTheFirstSizeSelectingOnlyStoresTheTab)
{
    // Layout 0 means that no size has arrived yet. Until then nothing is hidden, which is why all
    // three dialogs count as visible.
    EXPECT_EQ(m_pane.GetLayout(), 0);
    m_pane.SelectTab(CNewPaneDialog::TAB_FANFARE);
    EXPECT_EQ(m_pane.GetTab(), 1);
    EXPECT_EQ(m_pane.GetFocusMoves(), 0);
    EXPECT_EQ(Visible(), QStringLiteral("EFA"));
}

TEST_F(PaneTest, PlacesThePreviewAndThePanel)
{
    Show();
    // Exactly three equalizer widths, the smallest size that gives layout 3.
    m_pane.resize(FirstFree() + 3 * kEqWidth, 130);
    EXPECT_EQ(m_pane.GetPreview()->geometry(), QRect(1, 10, 145, 110));
    EXPECT_EQ(m_pane.GetPanel()->pos(), QPoint(148, 0));
    EXPECT_EQ(m_pane.GetLayout(), 3);
    const int b = FirstFree();
    EXPECT_EQ(m_pane.GetEqualizer()->pos(), QPoint(b, 0));
    // Neighbours are 6 pixels apart: audio at b + 206, fanfare at b + 206 + 186 = b + 392.
    EXPECT_EQ(m_pane.GetAudio()->pos(), QPoint(b + kEqWidth + 6, 0));
    EXPECT_EQ(m_pane.GetFanfare()->pos(), QPoint(b + kEqWidth + 6 + kAudioWidth + 6, 0));
    EXPECT_EQ(Visible(), QStringLiteral("EFA"));

    m_pane.resize(b + 2 * kEqWidth, 130);
    EXPECT_EQ(m_pane.GetLayout(), 2);
    EXPECT_EQ(m_pane.GetAudio()->pos(), QPoint(b, 0));
    // The left slot holds either dialog: the fanfare panel stands past the wider of the two.
    EXPECT_EQ(m_pane.GetFanfare()->pos(), QPoint(b + std::max(kAudioWidth, kEqWidth) + 6, 0));
    // The equalizer ends at b + 200. Placed past the narrower audio dialog, at b + 186, the
    // fanfare panel would cover its edge.
    EXPECT_FALSE(m_pane.GetFanfare()->geometry().intersects(m_pane.GetEqualizer()->geometry()));

    m_pane.resize(b + 2 * kEqWidth - 1, 130);
    EXPECT_EQ(m_pane.GetLayout(), 1);
    EXPECT_EQ(m_pane.GetFanfare()->pos(), QPoint(b, 0));
    EXPECT_TRUE(m_pane.GetPreview()->isVisibleTo(&m_pane));
    EXPECT_TRUE(m_pane.GetPanel()->isVisibleTo(&m_pane));
}

TEST_F(PaneTest, EachLayoutShowsAndFocusesByTab)
{
    Show();
    struct Case {
        int nLayout, nTab;
        const char* pszVisible;
    };
    // Layout 1 shows the selected dialog alone. Layout 2 keeps the fanfare panel and puts the
    // equalizer beside it, or the audio dialog for tab 2. Layout 3 shows all three, so there the
    // tab decides only the focus.
    const Case cases[] = {{1, 0, "E"},  {1, 1, "F"},   {1, 2, "A"},   {2, 0, "EF"}, {2, 1, "EF"},
                          {2, 2, "FA"}, {3, 0, "EFA"}, {3, 1, "EFA"}, {3, 2, "EFA"}};
    const int b = FirstFree();
    for (const Case& c : cases) {
        m_pane.SelectTab(c.nTab);
        // The extra 10 pixels keep each width inside its band: 210, 410 and 610 past the free
        // edge.
        m_pane.resize(b + (c.nLayout == 1 ? 1 : c.nLayout) * kEqWidth + 10, 130);
        ASSERT_EQ(m_pane.GetLayout(), c.nLayout);
        EXPECT_EQ(Visible(), QString::fromLatin1(c.pszVisible)) << c.nLayout << "/" << c.nTab;
        QWidget* pExpected = c.nTab == 0   ? m_pane.GetEqualizer()
                             : c.nTab == 1 ? static_cast<QWidget*>(m_pane.GetFanfare())
                                           : m_pane.GetAudio();
        EXPECT_EQ(m_pane.GetFocusTarget(), pExpected) << c.nLayout << "/" << c.nTab;
    }
}

TEST_F(PaneTest, SelectingTheCurrentTabDoesNothing)
{
    Show();
    m_pane.resize(FirstFree() + 2 * kEqWidth, 130);
    m_pane.SelectTab(1);
    // The baseline is taken after tab 1 is current, so the moves made by showing, resizing and the
    // first selection do not count.
    const int nMoves = m_pane.GetFocusMoves();
    m_pane.SelectTab(1);
    EXPECT_EQ(m_pane.GetFocusMoves(), nMoves);
    m_pane.SelectTab(2);
    EXPECT_EQ(m_pane.GetFocusMoves(), nMoves + 1);
    EXPECT_EQ(Visible(), QStringLiteral("FA"));
}

TEST_F(PaneTest, TabOutsideTheRangeMovesNoFocus)
{
    Show();
    m_pane.resize(FirstFree() + 3 * kEqWidth, 130);
    const int nMoves = m_pane.GetFocusMoves();
    m_pane.SelectTab(5);
    EXPECT_EQ(m_pane.GetFocusMoves(), nMoves);
    EXPECT_EQ(Visible(), QStringLiteral("EFA"));
}

TEST(PaneLayout, AnEqualizerWithoutWidthGivesOneDialog)
{
    CPanelTestIni ini(QStringLiteral("pane-zero"));
    CRecordingPanelFrame frame;
    CNewPaneDialog pane(frame, Makers(0));
    pane.show();
    // The width would be ample for three dialogs, so only the zero equalizer width can force
    // layout 1.
    pane.resize(3000, 130);
    EXPECT_EQ(pane.GetLayout(), 1);
}

TEST(PaneLayout, MissingMakersGiveEmptySlots)
{
    CPanelTestIni ini(QStringLiteral("pane-slots"));
    CRecordingPanelFrame frame;
    CNewPaneDialog pane(frame);
    EXPECT_EQ(pane.GetEqualizer()->size(), CNewPaneDialog::kEqualizerSlot);
    EXPECT_EQ(pane.GetPreview()->size(), QSize(145, 110));
    pane.show();
    // Without a maker the empty slot's own width sets the limits, so three slot widths are enough
    // for layout 3.
    pane.resize(148 + pane.GetPanel()->width() + 3 * CNewPaneDialog::kEqualizerSlot.width(), 130);
    EXPECT_EQ(pane.GetLayout(), 3);
}

}  // namespace
