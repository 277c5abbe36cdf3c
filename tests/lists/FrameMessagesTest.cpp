/*
 * Drives a CSongList through CFrameMessageServices and checks which messages arrive at a fake
 * frame window. The list calls the services, the services address the window handle, and
 * WindowProc records each message with the text of its payload. The checks then compare the
 * records in the order of arrival.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>

#include "lists/FrameMessageServices.h"
#include "lists/SongList.h"
#include "ListTestUtil.h"

namespace {
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    QString text;
};

class FakeFrameWindow : public QObject, public platform::CMessageWindow {
public:
    FakeFrameWindow() { CreateMessageWindow(this); }
    ~FakeFrameWindow() override { DestroyMessageWindow(); }
    std::vector<Received> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The text is copied out of the payload while the message is being handled, because the
        // checks run after delivery has ended. A cloud request is stored as its word and title
        // joined by a colon, as in enter:Cloudy.
        Received r{message, wParam, lParam, QString()};
        if (auto* p = platform::CurrentPayloadAs<CListNoticeText>())
            r.text = p->strText;
        if (auto* p = platform::CurrentPayloadAs<CListCloudRequest>())
            r.text = p->strWhat + u':' + itemlist::Text(p->item.szTitle);
        received.push_back(r);
        return 0;
    }
};
}  // namespace

TEST(FrameMessages, ListNoticesReachTheFrame)
{
    FakeFrameWindow frame;
    CFrameMessageServices services(frame.GetSafeHwnd());
    CSongList list(3);
    list.SetServices(&services);
    _ITEMINFO song = listtest::Song("000042", "Posted");
    itemlist::SetText(song.szFolder, QStringLiteral("D:\\Songs"));
    list.AppendItem(song);
    list.RefreshList();
    _ITEMINFO cloud = listtest::Song("1", "Cloudy");
    cloud.dwFlags |= ITEM_CLOUD;
    list.AppendItem(cloud);
    EXPECT_TRUE(list.ResolveItemPath(1).isEmpty());
    services.PostThreadNotify(4, 2, 0, QStringLiteral("D:\\Songs\\000042.mp3|000042"));
    QApplication::processEvents();
    // The exact count also proves that nothing else was sent to the frame.
    ASSERT_EQ(frame.received.size(), 3u);
    EXPECT_EQ(frame.received[0].message, WM_USER_THREAD_NOTIFY);
    EXPECT_EQ(frame.received[0].wParam, static_cast<WPARAM>(0x40008));  // case 8, code 4
    EXPECT_EQ(frame.received[0].lParam, 3);
    EXPECT_EQ(frame.received[1].message, WM_CLOUD_RESULT);
    EXPECT_EQ(frame.received[1].text, QStringLiteral("enter:Cloudy"));
    // The first argument, 4, is the low word and the second, 2, the high word.
    EXPECT_EQ(frame.received[2].wParam, static_cast<WPARAM>(0x20004));
    EXPECT_EQ(frame.received[2].text, QStringLiteral("D:\\Songs\\000042.mp3|000042"));
}

TEST(FrameMessages, NoFrameIsNoCrash)
{
    CFrameMessageServices services;
    CSongList list(LIST_ID_QUEUE);
    list.SetServices(&services);
    list.AppendItem(listtest::Song("1", "x"));
    list.RefreshList();
    EXPECT_EQ(list.GetItemCount(), 1);
}
