// The file browser's FileFilter command opens the program's own dialog and applies what the
// operator chose there to the listing.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QTimer>

#include "browser/list/DirListView.h"
#include "common/TestUtil.h"
#include "disc/tools/FileDialogs.h"
#include "shell/controls/ColorComboBox.h"

namespace {

// Runs the command and hands the modal dialog it opens to fnDrive.
template <class Dialog>
bool DriveCommand(CDirListView& v, int nCommand, const std::function<void(Dialog&)>& fnDrive)
{
    bool bDriven = false;
    std::function<void()> poll = [&] {
        if (auto* p = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            bDriven = true;
            fnDrive(*p);
            return;
        }
        QTimer::singleShot(20, poll);
    };
    QTimer::singleShot(20, poll);
    v.RunRowCommand(nCommand);
    return bDriven;
}

int HiddenRows(const CDirListView& v)
{
    int n = 0;
    for (int r = 0; r < v.model()->rowCount(); ++r)
        n += v.isRowHidden(r) ? 1 : 0;
    return n;
}

}  // namespace

TEST(BrowserDialogs, FileFilterShowsOnlyTheTypeChosenInTheDialog)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("filter"));
    kttest::WriteAll(dir + "/a.mp3", "x");
    kttest::WriteAll(dir + "/b.txt", "x");
    kttest::WriteAll(dir + "/c.mp3", "x");
    CDirListView v;
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
    ASSERT_EQ(HiddenRows(v), 0);
    int nMp3 = -1;
    for (int i = 0; i < CFileFilter::kFileTypes && nMp3 < 0; ++i)
        if (CFileFilter::TypePattern(i).contains("*.mp3") && !CFileFilter::TypePattern(i).contains("*.txt"))
            nMp3 = i;
    ASSERT_GE(nMp3, 0);
    ASSERT_TRUE(DriveCommand<CFileFilter>(v, ID_FILE_FILTER, [&](CFileFilter& d) {
        ASSERT_EQ(d.TypeCombo()->count(), CFileFilter::kFileTypes);
        d.TypeCombo()->setCurrentIndex(nMp3);
        d.accept();
    }));
    // The parent-folder row goes with the filter too; of the files only the MP3s stay.
    QStringList shown;
    for (int r = 0; r < v.model()->rowCount(); ++r)
        if (!v.isRowHidden(r))
            shown << v.model()->index(r, 0).data().toString();
    EXPECT_EQ(shown, QStringList({"a.mp3", "c.mp3"})) << CFileFilter::TypePattern(nMp3).toStdString();
}
