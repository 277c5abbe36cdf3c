// Where the karaoke screen opens beside the main window, as a person sees it on a 1920x1080 desktop at
// the normal size and at 1.5x (QT_SCALE_FACTOR): the player runs as a program on a virtual X server and
// the windows' places are read from the X server; Ctrl+M is pressed through the X server's test input.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "assembled/AssembledPlayer.h"

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct XWindow {
    QString strName;
    QRect rc;  // on the root window, in the X server's pixels
};

// The shown top-level windows of the X display, by their names.
QList<XWindow> ShownWindows(xcb_connection_t* c)
{
    QList<XWindow> out;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return out;
    const xcb_window_t* pChildren = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = pChildren[i];
        Reply<xcb_get_window_attributes_reply_t> attr(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attr || attr->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        Reply<xcb_get_property_reply_t> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr));
        Reply<xcb_get_geometry_reply_t> geo(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        Reply<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        if (!name || !geo || !at)
            continue;
        out.append({QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name.get())),
                                      xcb_get_property_value_length(name.get())),
                    QRect(at->dst_x, at->dst_y, geo->width, geo->height)});
    }
    return out;
}

std::optional<QRect> Find(const QList<XWindow>& windows, const QString& strPart)
{
    for (const XWindow& w : windows)
        if (w.strName.contains(strPart))
            return w.rc;
    return std::nullopt;
}

class ScreenPlacementX : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh installs them)";
        ASSERT_TRUE(m_root.isValid() && m_runtime.isValid());
        m_xvfb.setProgram("Xvfb");
        m_xvfb.setArguments({"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        m_xvfb.start();
        ASSERT_TRUE(m_xvfb.waitForStarted(5000));
        QByteArray number;
        for (int n = 0; n < 100 && !number.contains('\n'); ++n) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        ASSERT_TRUE(number.contains('\n')) << "Xvfb named no display";
        m_strDisplay = ":" + QString::fromLatin1(number.trimmed());
        m_pX = xcb_connect(m_strDisplay.toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_pX));
    }
    void TearDown() override
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.terminate();
            if (!m_player.waitForFinished(15000))
                m_player.kill();
            m_player.waitForFinished(3000);
        }
        if (m_pX)
            xcb_disconnect(m_pX);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    QProcessEnvironment Environment(double dScale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", m_strDisplay);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", QString::number(dScale));
        env.insert("KT420_HOME", m_root.path());
        env.insert("KT420_NULL_AUDIO", "1");
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.remove("KT420_LOG_TO_TERMINAL");
        // A sanitized player on X: the keyboard library reads its names with strndup over counted,
        // unterminated buffers, which the strict string check takes for an overflow.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        return env;
    }
    // Serves nothing of its own: the player is another process; waits for the X server to show a state.
    static bool WaitFor(const std::function<bool()>& fnDone, int msLimit = 30000)
    {
        for (int n = 0; n < msLimit / 100; ++n) {
            if (fnDone())
                return true;
            QThread::msleep(100);
        }
        return fnDone();
    }
    QString Log() const
    {
        QString text;
        QDirIterator it(m_root.path() + "/whdump", {"*.log"}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }
    // Both windows shown and still for a moment.
    bool Settled(QRect& rcMain, QRect& rcScreen)
    {
        QRect lastMain, lastScreen;
        return WaitFor([&] {
            const QList<XWindow> shown = ShownWindows(m_pX);
            const auto main = Find(shown, "KT420 Mini");
            const auto scr = Find(shown, "CDG Screen");
            if (!main || !scr)
                return false;
            const bool bSame = *main == lastMain && *scr == lastScreen;
            lastMain = *main;
            lastScreen = *scr;
            rcMain = *main;
            rcScreen = *scr;
            QThread::msleep(400);
            return bSame;
        });
    }
    void CheckPlace(double dScale, const QRect& rcMain, const QRect& rcScreen, const char* pszWhen)
    {
        const QRect desk(0, 0, 1920, 1080);
        EXPECT_TRUE(desk.contains(rcScreen)) << pszWhen;
        EXPECT_GE(rcScreen.width(), 320) << pszWhen;
        // The room beside the window, in the X server's pixels.
        const bool bRoom = desk.width() - rcMain.right() - 1 >= 240 * dScale || rcMain.left() >= 240 * dScale;
        if (bRoom) {
            EXPECT_FALSE(rcScreen.intersects(rcMain)) << pszWhen << ": screen " << rcScreen.x() << "," << rcScreen.y()
                                                      << " " << rcScreen.width() << "x" << rcScreen.height();
        } else {
            // The menus, the tree and the pane's top half stay in sight.
            const QRect upperLeft(rcMain.topLeft(), QSize(rcMain.width() / 2, rcMain.height() / 2));
            EXPECT_FALSE(rcScreen.intersects(upperLeft)) << pszWhen;
            EXPECT_TRUE(Log().contains("no room beside the window")) << pszWhen;
        }
    }
    QTemporaryDir m_root, m_runtime;
    QProcess m_xvfb, m_player;
    QString m_strDisplay;
    xcb_connection_t* m_pX = nullptr;
};

}  // namespace

TEST_P(ScreenPlacementX, TheKaraokeScreenLeavesTheWindowInSightAtStartAndAfterCtrlM)
{
    const double dScale = GetParam();
    m_player.setProcessEnvironment(Environment(dScale));
    m_player.setProgram(QStringLiteral(KT_PLAYER_PROGRAM));
    m_player.start();
    ASSERT_TRUE(m_player.waitForStarted(5000));
    QRect rcMain, rcScreen;
    ASSERT_TRUE(Settled(rcMain, rcScreen))
        << "the two windows never showed: " << m_player.readAllStandardError().right(2000).toStdString();
    // The window opens at its default size: 1100x720 in Qt's units.
    EXPECT_EQ(rcMain.width(), qRound(1100 * dScale));
    CheckPlace(dScale, rcMain, rcScreen, "at start");

    QProcess key;
    key.setProcessEnvironment(Environment(dScale));
    key.start("xdotool", {"key", "ctrl+m"});
    ASSERT_TRUE(key.waitForFinished(5000));
    // Without room the placement says so again.
    if (dScale > 1.0) {
        EXPECT_TRUE(WaitFor([&] { return Log().count("no room beside the window") >= 2; }, 5000));
    }
    QThread::msleep(500);
    ASSERT_TRUE(Settled(rcMain, rcScreen));
    CheckPlace(dScale, rcMain, rcScreen, "after Ctrl+M");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenPlacementX, ::testing::Values(1.0, 1.5));
