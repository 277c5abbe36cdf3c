// My Record's Clear deletes the recordings the view lists, and only those: other files in the
// recordings folder are the user's and stay.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "assembled/RemoteRoad.h"
#include "library/recording/RecListView.h"
#include "library/recording/RecordList.h"
#include "library/recording/RecordingView.h"

using namespace assembled;

namespace {

class RecordClearRoad : public PlayerFixture {};

TEST_F(RecordClearRoad, ClearDeletesOnlyTheListedRecordings)
{
    ASSERT_TRUE(StartPlayer());
    CRecordingView* pView = Frame()->GetRecordingView();
    ASSERT_NE(pView, nullptr);
    const QString folder = CRecordingView::RecordFolder();
    QDir().mkpath(folder);
    for (const char* name : {"take-1.wav", "take-2.wav", "my own mix.wav"})
        ASSERT_TRUE(WriteToneWav(folder + name, 0.5, 440.0)) << name;
    // Two earlier performances the view lists (as recording them leaves them); the third file is not one.
    CRecordList& list = pView->GetListView()->List();
    list.InsertRecordingRow(0, folder, QStringLiteral("take-1.wav"), QStringLiteral("1"), QStringLiteral("One"),
                            QStringLiteral("Singer"), QString(), QString());
    list.InsertRecordingRow(1, folder, QStringLiteral("take-2.wav"), QStringLiteral("2"), QStringLiteral("Two"),
                            QStringLiteral("Singer"), QString(), QString());
    pView->GetListView()->RefreshList();
    pView->UpdateButtons();
    ASSERT_EQ(ShownRows(pView->GetListView()).size(), 2);

    auto* pClear = qobject_cast<QAbstractButton*>(pView->GetControl(CRecordingView::IDC_CLEAR));
    ASSERT_NE(pClear, nullptr);
    pView->show();
    ASSERT_TRUE(pClear->isEnabled());
    // The view asks first; the person says yes.
    QString strAsked;
    DriveModal([&] { QTest::mouseClick(pClear, Qt::LeftButton); },
               [&](QWidget* pBox) {
                   auto* pMessage = qobject_cast<QMessageBox*>(pBox);
                   ASSERT_NE(pMessage, nullptr);
                   strAsked = pMessage->text();
                   QTest::mouseClick(pMessage->button(QMessageBox::Yes), Qt::LeftButton);
               });
    EXPECT_FALSE(strAsked.isEmpty());
    EXPECT_TRUE(RunUntil([&] { return list.GetItemCount() == 0; }, 5000));
    EXPECT_FALSE(QFile::exists(folder + "take-1.wav"));
    EXPECT_FALSE(QFile::exists(folder + "take-2.wav"));
    EXPECT_TRUE(QFile::exists(folder + "my own mix.wav"));
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
