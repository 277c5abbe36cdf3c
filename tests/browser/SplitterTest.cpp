// The pane switcher: views by id in each pane, hiding and showing row 1, and the saved sizes.
#include <gtest/gtest.h>

#include <QLabel>

#include "browser/list/ColumnState.h"
#include "browser/tree/DirSplitterView.h"
#include "shell/IniFile.h"

namespace {
// Returns a factory, so the splitter decides when the label is made and which widget is its
// parent. The text is captured as a pointer and must outlive the factory, which string literals
// do.
auto Label(const char* text)
{
    return [text](QWidget* p) -> QWidget* { return new QLabel(QString::fromLatin1(text), p); };
}
}  // namespace

TEST(DirSplitterView, ViewsByIdPerPane)
{
    CDirSplitterView s;
    ASSERT_TRUE(s.CreateStatic(2, 1));
    const int a = s.AddView(0, 0, Label("a"));
    const int b = s.AddView(0, 0, Label("b"));
    // Column 5 does not exist in a splitter of one column. The view is still added, and
    // GetViewPane reports column 0 for it further down.
    const int c = s.AddView(1, 5, Label("c"));  // column ignored
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(s.AddView(1, 0, [](QWidget*) -> QWidget* { return nullptr; }), -1);
    EXPECT_EQ(s.AddView(1, 0, Label("d")), 3) << "a failed view uses no id";
    int id = -1;
    // Row 1 shows the view added last, not the first one it was given.
    EXPECT_EQ(s.GetPaneView(1, 0, &id), s.GetViewWindow(3));
    EXPECT_EQ(id, 3);
    s.ShowPane(c);
    s.ShowPane(a);  // row 0 change leaves row 1 alone
    EXPECT_EQ(s.GetPaneView(0, 0, &id), s.GetViewWindow(a));
    EXPECT_EQ(s.GetPaneView(1, 0, &id), s.GetViewWindow(c));
    s.ShowPane(a);  // the shown view stays shown
    EXPECT_EQ(s.GetPaneView(0, 0, &id), s.GetViewWindow(a));
    s.ShowPane(99);  // never returned: nothing
    EXPECT_EQ(s.GetPaneView(0, 0, &id), s.GetViewWindow(a));
    EXPECT_EQ(s.GetViewWindow(99), nullptr);
    int row = -1, col = -1;
    s.GetViewPane(c, &row, &col);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    // The row is set to a value the splitter would not return, so an unknown id can be seen to
    // leave the output untouched.
    row = 7;
    s.GetViewPane(42, &row, &col);
    EXPECT_EQ(row, 7);
}

TEST(DirSplitterView, HideAndShowRowKeepsItsSizeAndView)
{
    CDirSplitterView s;
    ASSERT_TRUE(s.CreateStatic(2, 1));
    s.AddView(0, 0, Label("top"));
    const int low = s.AddView(1, 0, Label("low"));
    // The panes share 500 of the 506 pixels, and the other 6 go to the handle between them. That
    // lets the sizes 300 and 200 hold exactly.
    s.resize(400, 506);
    s.show();
    s.setSizes({300, 200});
    ASSERT_EQ(s.sizes(), (QList<int>{300, 200}));
    // No row is named: row 1 is the one that gets hidden, and HiddenRow is -1 again once it is
    // shown.
    s.HideRow();
    EXPECT_EQ(s.HiddenRow(), 1);
    EXPECT_TRUE(s.widget(1)->isHidden());
    s.ShowRow();
    EXPECT_EQ(s.HiddenRow(), -1);
    EXPECT_EQ(s.sizes(), (QList<int>{300, 200}));
    int id = -1;
    s.GetPaneView(1, 0, &id);
    EXPECT_EQ(id, low);
}

TEST(DirSplitterView, SavedSizesPackSixteenBitsPerPane)
{
    // The last pane is left out, as it takes whatever remains. So {300, 200} packs to 300 and a
    // single pane to 0.
    EXPECT_EQ(CDirSplitterView::PackSizes({300, 200}), 300);
    // The first size fills the low 16 bits and the second the next 16: 160 * 65536 + 150 =
    // 10485910.
    EXPECT_EQ(CDirSplitterView::PackSizes({150, 160, 999}), 10485910);
    EXPECT_EQ(CDirSplitterView::PackSizes({5}), 0);
    EXPECT_EQ(CDirSplitterView::UnpackSize(10485910, 0), 150);
    EXPECT_EQ(CDirSplitterView::UnpackSize(10485910, 1), 160);
    // A second size of 0x8000 or more sets the top bit, so the packed int is negative and is
    // written to the ini file with a minus sign.
    EXPECT_EQ(CDirSplitterView::PackSizes({0x9000, 0x9000, 1}), static_cast<int>(0x90009000u)) << "negative text";

    CDirSplitterView s;
    ASSERT_TRUE(s.CreateStatic(2, 1));
    s.AddView(0, 0, Label("top"));
    s.AddView(1, 0, Label("low"));
    s.resize(400, 506);
    s.show();
    s.setSizes({300, 200});
    s.SaveState("RightSplitterTest");
    EXPECT_EQ(BrowserIniFile()->ReadString("RightSplitterTest", "Settings"), "300");
    // The sizes are changed after saving, so getting 300 and 200 back proves that LoadState
    // applied the stored value.
    s.setSizes({100, 400});
    s.LoadState("RightSplitterTest");
    EXPECT_EQ(s.sizes(), (QList<int>{300, 200}));
    // Zero or missing changes nothing.
    BrowserIniFile()->WriteString("RightSplitterTest", "Settings", "0");
    s.setSizes({100, 400});
    // A stored 0 must not be taken as a size, since it would collapse the first pane. The missing
    // section is treated the same way.
    s.LoadState("RightSplitterTest");
    s.LoadState("NoSuchSection");
    EXPECT_EQ(s.sizes(), (QList<int>{100, 400}));
}
