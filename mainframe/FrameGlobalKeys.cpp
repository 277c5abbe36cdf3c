/*
 * Takes the player's keys from the X11 desktop and turns each press into a call of the frame's
 * OnHotKey. Register looks up the keycode of each table row, grabs it on the root window once per
 * lock state and notes each success in m_grabs; nativeEventFilter matches incoming key events
 * against that list, and Unregister gives the grabs back. The connection is borrowed from Qt, so
 * it is flushed and forgotten here, never closed.
 */
#include "mainframe/FrameGlobalKeys.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "mainframe/MainFrame.h"
#include "shell/Log.h"

namespace {

constexpr uint16_t kShift = XCB_MOD_MASK_SHIFT;
constexpr uint16_t kCtrl = XCB_MOD_MASK_CONTROL;
// Caps Lock and Num Lock do not change a key's meaning: each key is grabbed with them too.
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Function keys have consecutive keysyms, so F(4) gives 0xffbe + 3 = 0xffc1.
constexpr uint32_t F(int n)
{
    return 0xffbe + static_cast<uint32_t>(n - 1);
}  // keysym of Fn

struct KeyRow {
    int nId;
    uint16_t nModifiers;
    uint32_t nKeysym;
};

// The hot keys the player registers: id, modifiers, key.
const KeyRow kKeys[] = {
    {12, kShift, F(4)}, {10, kShift, F(5)}, {11, kShift, F(6)}, {13, kShift, F(7)}, {9, kShift, F(8)},
    {14, kShift, F(9)}, {40, kCtrl, F(4)},  {41, kCtrl, F(5)},  {38, kCtrl, F(6)},  {39, kCtrl, F(7)},
    {36, kCtrl, F(8)},  {37, kCtrl, F(9)},  {7, 0, F(4)},       {3, 0, F(5)},       {4, 0, F(6)},
    {6, 0, F(7)},       {8, 0, F(8)},       {19, 0, F(9)},      {20, 0, F(10)},     {21, 0, F(11)},
    {84, 0, F(3)},      {45, kCtrl, F(3)},  {61, kCtrl, '1'},   {62, kCtrl, '2'},   {63, kCtrl, '3'},
    {64, kCtrl, '4'},   {65, kCtrl, '5'},   {66, kCtrl, '6'},   {67, kCtrl, '7'},   {68, kCtrl, '8'},
    {69, kCtrl, '9'},   {70, kCtrl, '0'},   {71, kCtrl, '-'},   {27, kCtrl, 'm'},   {48, kCtrl | kShift, 'm'},
    {30, kCtrl, 'n'},
};

// xcb replies and errors are allocated with malloc, so unique_ptr must release them with free
// rather than delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

CGlobalHotKeys::CGlobalHotKeys(CMainFrame& frame) : m_frame(frame) {}

CGlobalHotKeys::~CGlobalHotKeys()
{
    // The filter must be removed before the object goes, as Qt may still hold a pointer to it.
    Unregister();
}

int CGlobalHotKeys::Register()
{
    const QString strPlatform = QGuiApplication::platformName();
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (strPlatform != QLatin1String("xcb") || !pX11 || !pX11->connection()) {
        PrintMessage(
            "Global hot keys : none registered on the \"%s\" desktop; the keys work while a player "
            "window has the focus\n",
            qUtf8Printable(strPlatform));
        return 0;
    }
    m_pConnection = pX11->connection();
    const xcb_setup_t* pSetup = xcb_get_setup(m_pConnection);
    m_root = xcb_setup_roots_iterator(pSetup).data->root;
    const xcb_keycode_t nMin = pSetup->min_keycode, nMax = pSetup->max_keycode;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeReply> pMap(xcb_get_keyboard_mapping_reply(
        m_pConnection, xcb_get_keyboard_mapping(m_pConnection, nMin, static_cast<uint8_t>(nMax - nMin + 1)), nullptr));
    if (!pMap) {
        PrintMessage("Global hot keys : the keyboard map is not readable\n");
        return 0;
    }
    const xcb_keysym_t* pSyms = xcb_get_keyboard_mapping_keysyms(pMap.get());
    const int nPerCode = pMap->keysyms_per_keycode;
    // The map is a flat array of nPerCode keysyms per keycode, starting at nMin: with 7 per code
    // and nMin 8, code 10 begins at index 14. The search covers at most the first two columns,
    // plain and shifted, and the lowest matching code wins. 0 means not found, since X keycodes
    // start at 8.
    auto keycodeOf = [&](uint32_t nKeysym) -> xcb_keycode_t {
        for (int code = nMin; code <= nMax; ++code)
            for (int col = 0; col < std::min(nPerCode, 2); ++col)
                if (pSyms[(code - nMin) * nPerCode + col] == nKeysym)
                    return static_cast<xcb_keycode_t>(code);
        return 0;
    };
    int nTaken = 0;
    for (const KeyRow& row : kKeys) {
        const xcb_keycode_t nCode = keycodeOf(row.nKeysym);
        if (nCode == 0)
            continue;
        bool bAll = true;
        for (uint16_t nLock : kLockVariants) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_pConnection, 0, m_root, row.nModifiers | nLock,
                                                                  nCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (std::unique_ptr<xcb_generic_error_t, FreeReply> pError(xcb_request_check(m_pConnection, cookie));
                pError) {
                // One refused variant does not undo the others: those granted stay in m_grabs and
                // still work, but the key is reported and left out of the count.
                bAll = false;
                continue;
            }
            m_grabs.push_back({nCode, static_cast<uint16_t>(row.nModifiers | nLock), row.nId});
        }
        if (bAll)
            ++nTaken;
        else
            PrintMessage("Global hot keys : key %d is held by another program\n", row.nId);
    }
    xcb_flush(m_pConnection);
    if (!m_bFiltering && qGuiApp) {
        qGuiApp->installNativeEventFilter(this);
        m_bFiltering = true;
    }
    PrintMessage("Global hot keys : %d of %d keys registered with the X11 desktop\n", nTaken,
                 static_cast<int>(std::size(kKeys)));
    return nTaken;
}

void CGlobalHotKeys::Unregister()
{
    if (m_bFiltering && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    m_bFiltering = false;
    if (!m_pConnection)
        return;
    for (const Grab& g : m_grabs)
        xcb_ungrab_key(m_pConnection, g.nKeycode, m_root, g.nModifiers);
    xcb_flush(m_pConnection);
    m_grabs.clear();
    m_pConnection = nullptr;
}

bool CGlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* pMessage, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !pMessage)
        return false;
    const auto* pEvent = static_cast<const xcb_generic_event_t*>(pMessage);
    const uint8_t nType = pEvent->response_type & 0x7f;
    if (nType != XCB_KEY_PRESS && nType != XCB_KEY_RELEASE)
        return false;
    const auto* pKey = static_cast<const xcb_key_press_event_t*>(pMessage);
    // The grabs are made with owner_events 0, so their events name the root window even while a
    // player window has the focus; other key events are left to Qt.
    if (pKey->event != m_root)
        return false;
    for (const Grab& g : m_grabs) {
        // The low byte of the state holds the modifiers, the bits above it the mouse buttons and
        // keyboard group. Ctrl+F4 with Num Lock on arrives as 0x04 | 0x10 = 0x14 and matches the
        // variant stored for that lock state.
        if (g.nKeycode != pKey->detail || g.nModifiers != (pKey->state & 0xff))
            continue;
        if (nType == XCB_KEY_PRESS)
            m_frame.OnHotKey(g.nId, 0);
        // The release is swallowed as well, without a call, so Qt does not see half of a key
        // stroke.
        return true;
    }
    return false;
}
