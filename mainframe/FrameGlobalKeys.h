#pragma once
// The player's keys registered with the desktop, so they reach the player while another program is
// in front: on X11 each key is grabbed on the root window; other desktops (Wayland, offscreen) give
// no such grab and the keys work only while a player window has the focus.
#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

class CMainFrame;
struct xcb_connection_t;

class CGlobalHotKeys : public QAbstractNativeEventFilter {
public:
    // A grabbed key goes to the frame's hot-key handler as its key code.
    explicit CGlobalHotKeys(CMainFrame& frame);
    ~CGlobalHotKeys() override;
    CGlobalHotKeys(const CGlobalHotKeys&) = delete;
    CGlobalHotKeys& operator=(const CGlobalHotKeys&) = delete;

    // Grabs the keys of the table; the number grabbed (0 where the desktop has no grabs).
    int Register();
    bool nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr* pResult) override;

private:
    struct Grab {
        uint8_t nKeycode;
        uint16_t nModifiers;
        int nId;
    };
    void Unregister();

    CMainFrame& m_frame;
    std::vector<Grab> m_grabs;
    xcb_connection_t* m_pConnection = nullptr;
    uint32_t m_root = 0;
    bool m_bFiltering = false;
};
