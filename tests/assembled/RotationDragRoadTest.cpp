// In rotation the Queue's rows of one singer move together: a person drags one of them with the
// mouse onto another singer's songs. The drag is a real one (the X server's own mouse, moved by
// xdotool), so the test runs under an X server; the CTest entry rotation_drag_xvfb gives it Xvfb.
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include "assembled/RemoteRoad.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {101, "Ann One", "The Library", 20.0},
    {102, "Ann Two", "The Library", 20.0},
    {103, "Bob One", "The Library", 20.0},
    {104, "Bob Two", "The Library", 20.0},
};

class RotationDragRoad : public PlayerFixture {
protected:
    QStringList Singers() const
    {
        QStringList out;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            out << itemlist::Text(item.szCustomer) + u' ' + itemlist::Text(item.szTitle);
        return out;
    }
};

}  // namespace

TEST_F(RotationDragRoad, DraggingOneOfASingersSongsOntoAnotherSingersMovesAllOfThemAfterIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs an X server and xdotool (the CTest entry rotation_drag_xvfb runs it under Xvfb)";
    ASSERT_TRUE(WriteSongbook(Root(), kSongs));
    QDir().mkpath(Root() + "/History");
    QStringList lines;
    for (const auto& [nNumber, pszSinger] : {std::pair{101, "Ann"}, {102, "Ann"}, {103, "Bob"}, {104, "Bob"}})
        lines << QString::asprintf("%06d|x|y|(0,0,%s)|0|", nNumber, pszSinger) + Root() + "/Songs|" +
                     QString::number(nNumber) + ".wav|0|0";
    QFile f(Root() + "/History/Queue.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = lines.join("\r\n");
    f.write(QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    f.close();
    SetIni("Settings", "bRotation", "1");
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetQueueRestore() == 2 && Queue().GetItemCount() == 4; }, 30000));
    ASSERT_EQ(Singers(), (QStringList{"Ann x", "Ann x", "Bob x", "Bob x"}));
    Frame()->showMaximized();
    CRevListView* pView = Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab);
    ASSERT_TRUE(RunUntil([&] { return pView->isVisible() && pView->visualRect(pView->model()->index(3, 1)).isValid(); },
                         10000));
    Pump(1000);
    const auto at = [&](int nRow) {
        return pView->viewport()->mapToGlobal(pView->visualRect(pView->model()->index(nRow, 1)).center());
    };
    const QPoint from = at(0), to = at(2);
    // Ann's first song pressed, moved in steps, let go over Bob's first song.
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"};
    for (int i = 1; i <= 10; ++i)
        args << "sleep"
             << "0.05"
             << "mousemove" << QString::number(from.x()) << QString::number(from.y() + (to.y() - from.y()) * i / 10);
    args << "sleep"
         << "0.3"
         << "mouseup"
         << "1";
    QProcess mouse;
    mouse.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(mouse.waitForStarted(5000));
    ASSERT_TRUE(WaitForProgram(mouse, 30000));
    EXPECT_TRUE(RunUntil([&] { return Singers().value(0).startsWith("Bob"); }, 10000))
        << Singers().join(", ").toStdString();
    // Both of Ann's songs went after Bob's, in their order.
    const QStringList rows = Singers();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows, (QStringList{"Bob x", "Bob x", "Ann x", "Ann x"})) << rows.join(", ").toStdString();
    std::vector<QString> files;
    for (const _ITEMINFO& item : QueueOf(Frame()).Items())
        files.push_back(itemlist::MainFileName(item));
    EXPECT_EQ(files, (std::vector<QString>{"103.wav", "104.wav", "101.wav", "102.wav"}));
    EXPECT_EQ(StopPlayer(), 0);
}
