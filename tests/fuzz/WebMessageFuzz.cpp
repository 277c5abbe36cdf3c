// Websocket messages from the web back end: parsed, their fields read, and handed to the frame handler
// as the link thread does.
#include "FuzzSupport.h"

#include "remote/ParserTestFrames.h"
#include "remote/websocket/WebFrameHandler.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebStateMessages.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = fuzz::Bytes(data, size);
    WebMessage msg;
    if (webmsg::ParseWebMessage(text, msg)) {
        (void)webmsg::GetInt64(msg.data, "id");
        (void)webmsg::GetString(msg.data, "title");
        (void)webmsg::GetBool(msg.data, "x");
        (void)webmsg::WriteJson(msg.data);
    }
    static remotetest::CCloudItemFrame frame;
    static CWebStateSender sender(nullptr, nullptr);
    static CWebFrameHandler handler(&sender, &frame);
    handler.HandleFrame(0, &text, size % 2);
    return 0;
}
