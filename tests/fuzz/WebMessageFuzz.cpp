// Websocket messages from the web back end: parsed, their fields read, and handed to the frame handler
// as the link thread does.
#include "FuzzSupport.h"

#include "lists/ItemInfo.h"
#include "remote/websocket/WebFrameHandler.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebStateMessages.h"

namespace {

class CFuzzFrame : public IWebFrameActions {
public:
    CFuzzFrame() { m_item.dwFlags |= ITEM_CLOUD; }
    _ITEMINFO* FindServerItemByNumber(int n) override { return n % 2 ? &m_item : nullptr; }
    QString ResolveMediaFileName(const _ITEMINFO&) override { return QStringLiteral("f.mp3"); }
    bool PrepareWebMedia(const QString&, QStringList& lines) override
    {
        lines = {QStringLiteral("MusicFile:"), QStringLiteral("LyricFile:x"), QString()};
        return true;
    }
    int GetMixerLinkType() const override { return 0; }
    _ITEMINFO m_item = itemlist::MakeItem();
};

}  // namespace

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
    static CFuzzFrame frame;
    static CWebStateSender sender(nullptr, nullptr);
    static CWebFrameHandler handler(&sender, &frame);
    handler.HandleFrame(0, &text, size % 2);
    return 0;
}
