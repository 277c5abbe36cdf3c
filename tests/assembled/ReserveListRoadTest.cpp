// The reserve list the karaoke screen shows, as a screen reader reads it: with the private collection
// on, a number reserved at the player itself is kept off it while a phone's request is on it; with it
// off, both are.
#include <QAccessible>
#include <QWebSocket>

#include "assembled/RemoteRoad.h"
#include "screen/d3d/DrawScreen.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {101, "Blue Harbour", "The Testers", 4.0},
    {102, "Green Valley", "The Testers", 3.0},
};

struct ReserveCase {
    const char* pszPrivate;
    bool bTypedShown;
};

class ReserveListRoad : public BackEndRoad, public ::testing::WithParamInterface<ReserveCase> {
protected:
    QString ScreenDescription() const
    {
        QAccessibleInterface* p = QAccessible::queryAccessibleInterface(Frame()->GetDrawScreen());
        return p ? p->text(QAccessible::Description) : QString();
    }
};

}  // namespace

TEST_P(ReserveListRoad, ThePhonesRequestIsOnTheScreensReserveListAndATypedNumberOnlyWithoutPrivateCollection)
{
    const ReserveCase c = GetParam();
    PrepareBackEnd(kSongs);
    SetIni("Settings", "bPrivateCollection", c.pszPrivate);
    StartLinked();
    ASSERT_NE(Frame()->GetDrawScreen(), nullptr);

    QWebSocket phone;
    ASSERT_TRUE(OpenPhone(phone));
    phone.sendTextMessage(QStringLiteral(
        R"({"key":"queue","operation":"insert","data":{"rank":99,"number":"101","title":"Blue Harbour","artist":"The Testers","customer":"Eve","pitch":0,"tempo":0}})"));
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() == 1; }, 20000));
    // A typed number reserved at the player shows the reserve list on the screen.
    Type(QStringLiteral("102"));
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(RunUntil([&] { return Queue().GetItemCount() == 2; }, 20000));

    // Five digits are drawn for a songbook whose numbers have fewer than six.
    const QString strCount = c.bTypedShown ? QStringLiteral("02") : QStringLiteral("01");
    EXPECT_TRUE(RunUntil([&] { return ScreenDescription().contains(strCount + QStringLiteral(" ")); }))
        << qPrintable(ScreenDescription());
    const QString strText = ScreenDescription();
    EXPECT_TRUE(strText.contains(QStringLiteral("00101"))) << qPrintable(strText);
    EXPECT_EQ(strText.contains(QStringLiteral("00102")), c.bTypedShown) << qPrintable(strText);
    phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(PrivateCollection, ReserveListRoad,
                         ::testing::Values(ReserveCase{"1", false}, ReserveCase{"0", true}),
                         [](const ::testing::TestParamInfo<ReserveCase>& info) {
                             return info.param.bTypedShown ? std::string("Off") : std::string("On");
                         });
