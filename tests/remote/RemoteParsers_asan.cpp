// Outside input of the remote links under AddressSanitizer: frames from the web back end, addresses,
// and the camera streamer's read pattern, with generated hostile inputs.
#include <gtest/gtest.h>

#include <random>

#include "ParserTestFrames.h"
#include "lists/ItemInfo.h"
#include "remote/http/HTTPClient.h"
#include "remote/websocket/WebFrameHandler.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebStateMessages.h"

namespace {

// The length runs from 0 to nMax inclusive, so the result may be empty, and it may contain null
// bytes. nMax must not be negative.
QByteArray RandomBytes(std::mt19937& rng, int nMax)
{
    std::uniform_int_distribution<int> len(0, nMax);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray b(len(rng), '\0');
    for (auto& c : b)
        c = static_cast<char>(byte(rng));
    return b;
}

}  // namespace

TEST(RemoteParsersAsan, WebMessagesOfAnyShape)
{
    // A fixed seed repeats the same inputs in every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    // The numbers in the last seed pass the usual limits: 18446744073709551615 is 2^64 - 1, beyond
    // a signed 64-bit integer, and 1e400 is beyond a double.
    const QByteArray seeds[] = {
        "{\"clientId\":\"b\",\"key\":\"queue\",\"operation\":\"insert\",\"id\":1,\"data\":{\"id\":1,\"title\":\"x\"}}",
        "{\"clientId\":\"b\",\"key\":\"command\",\"operation\":\"code\",\"data\":{\"type\":\"play\",\"click\":\"stop\"}}",
        "{\"key\":\"queue\",\"operation\":\"order\",\"data\":[1,2,3,18446744073709551615,-1,1e400]}",
    };
    for (int i = 0; i < 20000; ++i) {
        QByteArray text = seeds[i % 3];
        std::uniform_int_distribution<int> pos(0, static_cast<int>(text.size()) - 1);
        const int nEdits = 1 + i % 8;
        for (int e = 0; e < nEdits; ++e) {
            const int p = pos(rng);
            // Overwrites one byte, removes up to four, or inserts up to six. Nothing is expected
            // of the parse result in this loop; the sanitizer judges the memory accesses.
            switch (rng() % 3) {
            case 0: text[p] = static_cast<char>(rng() % 256); break;
            case 1: text.remove(p, 1 + static_cast<int>(rng() % 4)); break;
            default: text.insert(p, RandomBytes(rng, 6)); break;
            }
            // Leaves the edit loop, as no position is left to edit; the empty text still goes to
            // the parser.
            if (text.isEmpty())
                break;
            // The edit may have changed the length, so the range is rebuilt; with the old one p
            // could lie past the end.
            pos = std::uniform_int_distribution<int>(0, std::max(0, static_cast<int>(text.size()) - 1));
        }
        WebMessage msg;
        if (webmsg::ParseWebMessage(text, msg)) {
            (void)webmsg::GetInt64(msg.data, "id");
            (void)webmsg::GetString(msg.data, "title");
            (void)webmsg::GetBool(msg.data, "x");
            (void)webmsg::WriteJson(msg.data);
        }
    }
    // Deep nesting is refused, not recursed into.
    WebMessage msg;
    EXPECT_FALSE(webmsg::ParseWebMessage(QByteArray(100000, '[') + QByteArray(100000, ']'), msg));
    EXPECT_FALSE(webmsg::ParseWebMessage(QByteArray(100000, '{'), msg));
}

TEST(RemoteParsersAsan, AddressesOfAnyShape)
{
    std::mt19937 rng(99);
    const char alphabet[] = ":/h9x.%?";
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int n = static_cast<int>(rng() % 24);
        // Lengths run from 0 to 23.
        for (int k = 0; k < n; ++k)
            s += QLatin1Char(alphabet[rng() % (sizeof alphabet - 1)]);
        const HttpUrlParts parts = SplitUrl(s);
        // Host and path may not outgrow the input. For an empty address both must be empty, so not
        // even a default slash may be added.
        EXPECT_LE(parts.strHost.size(), s.size());
        EXPECT_LE(parts.strPath.size(), s.size());
    }
    (void)SplitUrl(QString(40000, QLatin1Char(':')));
    (void)SplitUrl(QStringLiteral("http://h:99999999999999999999/x"));
}

TEST(RemoteParsersAsan, FrameHandlerWithAnyMessage)
{
    // Sender and frame are declared before the handler that receives their addresses, so they are
    // destroyed after it.
    remotetest::CCloudItemFrame frame;
    CWebStateSender sender(nullptr, nullptr);
    CWebFrameHandler handler(&sender, &frame);
    std::mt19937 rng(7);
    // The picks below use the fixed counts 10 for ops and 12 for datas; an entry added without
    // raising them would not be reached.
    const char* ops[] = {"insert", "update", "delete", "order", "send", "code", "text", "load", "cloud", ""};
    const char* datas[] = {
        "{\"id\":1}",
        "[1,2]",
        "null",
        "7",
        "\"x\"",
        "{\"type\":\"song\",\"lang\":\"kca\",\"number\":\"123\",\"clientId\":\"c\"}",
        "{\"type\":\"video\",\"lang\":\"ptk\",\"number\":\"999999999\"}",
        "{\"type\":\"mixer\",\"click\":\"pitch-99999999999999\",\"value\":1e300}",
        "{\"type\":\"play\",\"click\":\"\\\"\"}",
        "{\"type\":\"connect\",\"userMaximum\":1e20,\"joinString\":5}",
        "{\"type\":\"catalog\",\"company\":\"ptk\",\"result\":2}",
        "{\"type\":\"song\",\"file\":\"a\"}",
    };
    for (int i = 0; i < 5000; ++i) {
        const bool bOwn = rng() % 2;
        std::string text = std::string("{\"clientId\":\"") + (bOwn ? "localhost" : "b") + "\",\"key\":\"" +
                           (rng() % 2 ? "queue" : "command") + "\",\"operation\":\"" + ops[rng() % 10] +
                           "\",\"data\":" + datas[rng() % 12] + "}";
        // Cuts every third frame to between 0 and size - 1 bytes, so the handler also meets JSON
        // that breaks off anywhere.
        if (i % 3 == 0 && !text.empty())
            text.resize(rng() % text.size());
        const QByteArray bytes = QByteArray::fromStdString(text);
        handler.HandleFrame(0, &bytes, rng() % 2);
    }
    // A call without a payload must be tolerated as well.
    handler.HandleFrame(0x10001, nullptr, true);
}
