/*
 * Checks that registered window messages have distinct numbers and carry a payload from one thread
 * to a window on another, and that the fixed lookup tables of the shell keep their order, sizes
 * and limits. The delivery test posts from a second thread and then runs the Qt event loop until
 * the window procedure has stored the text. The table tests are plain calls with no shared state.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <set>
#include <thread>

#include "platform/Messages.h"
#include "shell/RegisteredMessages.h"
#include "shell/StaticTables.h"

namespace {

// Registered messages get numbers from 0xC000 up, clear of the WM_USER and WM_APP ranges below.
// Two names with one number would send a message to the wrong handler.
TEST(RegisteredMessages, AllNamesHaveDistinctNumbersFromC000)
{
    // The check covers what is listed here, so a newly registered message needs an entry as well.
    const UINT all[] = {regmsg::UPM_HANDLE,
                        regmsg::UPM_LINE,
                        regmsg::UPM_FINISHED,
                        regmsg::UPM_CMD_PROCESS_HANDLE,
                        regmsg::UPM_CMD_LINE,
                        regmsg::UPM_CMD_FINISHED,
                        regmsg::UPM_MSG_PROCESS_HANDLE,
                        regmsg::UPM_MSG_LINE,
                        regmsg::UPM_MSG_FINISHED,
                        regmsg::UWM_KEYBOARD_USER_MSG,
                        regmsg::UWM_TOUCH_HANDLE,
                        regmsg::UPM_WEBSERVER_HANDLE_MSG,
                        regmsg::UPM_MAILDIALOG_HANDLE_MSG,
                        regmsg::UPM_WEBSOCKET_FRAME,
                        regmsg::UPM_WHDUMP_HANDLE_MSG,
                        regmsg::CSerialWnd_DefaultComMsg};
    std::set<UINT> seen;
    for (UINT n : all) {
        EXPECT_GE(n, 0xC000u);
        // insert reports false in second when the number is already in the set, and the failure
        // then prints that number.
        EXPECT_TRUE(seen.insert(n).second) << n;
    }
    EXPECT_EQ(platform::RegisteredMessageName(regmsg::UWM_KEYBOARD_USER_MSG), QString("UWM_KEYBOARD_USER_MSG"));
}

// A window that collects the text payloads of one registered message and leaves other messages to
// the base class.
class LineHost : public QObject, public platform::CMessageWindow {
public:
    LineHost() { CreateMessageWindow(this, {"KtLineHost", {}, true}); }
    // The host's own registration of the name, as another module makes it.
    const UINT m_nLine = platform::RegisterWindowMessage("UPM_LINE-{D741F7E1-9F58-11d5-A043-006067718D04}");
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The number is known only at run time, so it can't be a case label in a switch.
        if (message == m_nLine) {
            // The pointer is null when the message carries no QString, and such a message is still
            // treated as handled.
            if (QString* p = platform::CurrentPayloadAs<QString>())
                m_lines << *p;
            return 0;
        }
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
    QStringList m_lines;
};

TEST(RegisteredMessages, LinePostedByOneModuleReachesAnotherModulesHandler)
{
    LineHost host;
    const HWND h = host.GetSafeHwnd();
    std::thread runner(
        [h] { platform::PostMessage(h, regmsg::UPM_LINE, 0, 0, platform::MakePayload<QString>("45% done")); });
    // Posting doesn't wait for the handler, so the thread can be joined before any event is
    // processed. The payload has to outlive the thread that made it.
    runner.join();
    QElapsedTimer t;
    t.start();
    // The handler runs inside processEvents on this thread, so m_lines needs no lock.
    while (host.m_lines.isEmpty() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(host.m_lines, QStringList{"45% done"});
}

TEST(StaticTables, CaptureTagLookupIgnoresCase)
{
    EXPECT_EQ(tables::FindCaptureTagPlaceholder("{title}"), 3);
    EXPECT_EQ(tables::FindCaptureTagPlaceholder("{_ARTIST_}"), 5);
    // {Index} isn't a capture tag. It belongs to the burn placeholders, where the filter test
    // finds it at position 4.
    EXPECT_EQ(tables::FindCaptureTagPlaceholder("{Index}"), -1);
    EXPECT_EQ(tables::FindCaptureTagPlaceholder(""), -1);
}

TEST(StaticTables, NamingPatternHoldsSevenAtMost)
{
    tables::CNamingPattern p;
    EXPECT_EQ(p.Entries(), QStringList{"{Filename}"});
    // {Filename} is there from the start, so six more fill the pattern to its limit of seven. The
    // next Tick is refused and leaves the list as it was.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(p.Tick(QString::fromLatin1(tables::kCaptureTagPlaceholders[static_cast<size_t>(i)])));
    EXPECT_EQ(p.Entries().size(), 7);
    EXPECT_FALSE(p.Tick("{_Title_}"));
    EXPECT_EQ(p.Entries().size(), 7);
    EXPECT_FALSE(p.Untick("{album}"));  // case counts when removing
    EXPECT_TRUE(p.Untick("{Album}"));
    EXPECT_FALSE(p.Entries().contains("{Album}"));
    // Removing {Album} freed one place, so the tag refused above is now accepted.
    EXPECT_TRUE(p.Tick("{_Title_}"));
}

TEST(StaticTables, FileTypeFilters)
{
    const QStringList names = tables::FileTypeFilterDescriptions();
    ASSERT_EQ(names.size(), 12);
    EXPECT_EQ(names.first(), QString("All Files (*.*)"));
    // The position comes from the description list and is used in the pattern lookup, which shows
    // that the two run in parallel.
    const int n = static_cast<int>(names.indexOf("Supper CDG Files (*.scdg)"));
    EXPECT_EQ(tables::FileTypeFilterPattern(n), QString("*.scdg"));
    EXPECT_EQ(tables::FileTypeFilterPattern(0), QString("*.*"));
    EXPECT_EQ(tables::FileTypeFilterPattern(4), QString("*.mp3;*.cdg"));
    // With 12 entries the valid positions are 0 to 11. One past the end and -1 both give an empty
    // pattern instead of reading outside the table.
    EXPECT_TRUE(tables::FileTypeFilterPattern(12).isEmpty());
    EXPECT_TRUE(tables::FileTypeFilterPattern(-1).isEmpty());
    EXPECT_EQ(tables::kBurnTagPlaceholders[4], std::string("{Index}"));
}

TEST(StaticTables, SerialChoiceLists)
{
    // Count and last entry together catch a choice that was added, dropped or moved at the end.
    EXPECT_EQ(tables::ChoiceList(tables::kBaudRates).size(), 12);
    EXPECT_EQ(tables::ChoiceList(tables::kBaudRates).last(), QString("256000"));
    EXPECT_EQ(tables::ChoiceList(tables::kDataBits), (QStringList{"5 bits", "6 bits", "7 bits", "8 bits"}));
    EXPECT_EQ(tables::ChoiceList(tables::kParities).size(), 5);
    EXPECT_EQ(tables::ChoiceList(tables::kStopBits), (QStringList{"1 bit", "1.5 bit", "2 bits"}));
    EXPECT_EQ(tables::ChoiceList(tables::kFlowControls).last(), QString("Hadware(TRS/CTS)"));
}

}  // namespace
