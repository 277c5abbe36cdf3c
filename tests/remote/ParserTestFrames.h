#pragma once
// Frames for the parser tests and fuzz targets of the remote links: a web frame whose every song is a
// cloud song with a long file name, and a companion frame that says yes to everything.
#include <QString>
#include <QStringList>

#include "lists/ItemInfo.h"
#include "remote/companions/CompanionMessages.h"
#include "remote/websocket/WebFrameHandler.h"

namespace remotetest {

class CCloudItemFrame : public IWebFrameActions {
public:
    CCloudItemFrame() { m_item.dwFlags |= ITEM_CLOUD; }
    _ITEMINFO* FindServerItemByNumber(int) override { return &m_item; }
    QString ResolveMediaFileName(const _ITEMINFO&) override { return QString(600, QLatin1Char('f')); }
    bool PrepareWebMedia(const QString&, QStringList& lines) override
    {
        lines = {QStringLiteral("MusicFile:"), QStringLiteral("LyricFile:x"), QString()};
        return true;
    }
    int GetMixerLinkType() const override { return 0; }
    _ITEMINFO m_item = itemlist::MakeItem();
};

struct CCompanionTestFrame : ICompanionFrame {
    int FindServerSongIndex(int n) override { return n % 3; }
    bool IsCloudSong(int) override { return true; }
    bool IsMixerLinkOn() override { return true; }
    bool SecondaryCustomerInterface() override { return true; }
    QString PlaylistIndexPath() override { return QStringLiteral("/x"); }
};

}  // namespace remotetest
