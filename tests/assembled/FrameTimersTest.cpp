// The main window's delayed work as a user meets it: the temporary copies that playing songs leaves
// behind go away once the next song runs, and a copy that cannot be removed is tried again later;
// a new port in Tools > Setting moves the web back end and the player's link to it.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

#include "assembled/RemoteRoad.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/websocket/WebSocketThread.h"
#include "settings/prefs/PrefPages.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/WebRedirector.h"

using namespace assembled;

namespace {

class FrameTimers : public PlayerFixture {
protected:
    static bool WriteFile(const QString& strPath)
    {
        QFile f(strPath);
        return f.open(QIODevice::WriteOnly) && f.write("copy of a song") > 0;
    }
    // The first demo song that plays as sound (the others need no copy either, but one is enough).
    QString DemoSong()
    {
        const QStringList songs = DemoSongs(Folder("demo"));
        return songs.isEmpty() ? QString() : songs.front();
    }
};

TEST_F(FrameTimers, CopiesOfEarlierSongsGoAwayWhileTheNextSongPlaysAndStuckOnesAreKept)
{
    const QString strSong = DemoSong();
    ASSERT_FALSE(strSong.isEmpty());
    // Two plain copies and one that cannot be removed (a folder with something in it stands for a
    // file the system holds on to).
    const QString strTemp = Folder("temp");
    const QStringList plain = {strTemp + "/first.mp3", strTemp + "/second.mp3"};
    for (const QString& s : plain)
        ASSERT_TRUE(WriteFile(s));
    const QString strStuck = Folder("temp/stuck.mp3");
    ASSERT_TRUE(WriteFile(strStuck + "/inside"));

    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
    // Listed just before the play: while nothing plays the copies would go at once.
    Frame()->SetTemporarySongs(plain + QStringList{strStuck});
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 20000));
    // Nothing goes before the song has run its first seconds.
    EXPECT_TRUE(QFileInfo::exists(plain[0]));
    bool bPlayingWhenGone = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            bPlayingWhenGone = Frame()->GetPlayState() == 1;
            return !QFileInfo::exists(plain[0]) && !QFileInfo::exists(plain[1]);
        },
        15000));
    EXPECT_TRUE(bPlayingWhenGone);
    EXPECT_TRUE(QFileInfo::exists(strStuck + "/inside"));
    // The playing song's own copy (when it needed one) stays as well.
    const QStringList& left = Frame()->GetTemporarySongs();
    EXPECT_TRUE(left.contains(strStuck));
    EXPECT_FALSE(left.contains(plain[0]));
    EXPECT_FALSE(left.contains(plain[1]));
}

TEST_F(FrameTimers, ANewPortInTheSettingsMovesTheWebBackEndAndTheLinkThere)
{
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 4.0}}));
    const quint16 nOldPort = FreeLoopbackPort();
    ASSERT_NE(nOldPort, 0);
    SetIni("Settings", "bEnableWebServer", "1");
    SetIni("Settings", "strLocalHost", "127.0.0.1");
    SetIni("Settings", "strLocalPort", QString::number(nOldPort));
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(App()->m_pWebRedirector, nullptr) << "the player did not start its web back end";
    ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
    const pid_t pidOld = App()->m_pWebRedirector->ChildProcessId();

    quint16 nNewPort = 0;
    for (int i = 0; i < 20 && (nNewPort == 0 || nNewPort == nOldPort); ++i)
        nNewPort = FreeLoopbackPort();
    ASSERT_NE(nNewPort, nOldPort);
    QAction* pSetting = MenuAction(Frame(), "Tools", "Setting");
    ASSERT_NE(pSetting, nullptr);
    DriveModal([&] { pSetting->trigger(); },
               [&](QWidget* p) {
                   auto* pDlg = qobject_cast<CSAPrefsDialog*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   ASSERT_TRUE(pDlg->ShowPage(4));
                   CPage4* pPage = pDlg->findChild<CPage4*>();
                   ASSERT_NE(pPage, nullptr);
                   auto* pPort = qobject_cast<QLineEdit*>(pPage->GetDlgItem(1255));
                   ASSERT_NE(pPort, nullptr);
                   pPort->setText(QString::number(nNewPort));
                   pDlg->GetOkButton()->click();
               });
    EXPECT_EQ(GetAppIniFile()->ReadString("Settings", "strLocalPort"), QString::number(nNewPort));
    ASSERT_NE(App()->m_pWebRedirector, nullptr);
    EXPECT_NE(App()->m_pWebRedirector->ChildProcessId(), pidOld);
    EXPECT_EQ(Frame()->GetRemote()->WebSocketThread()->GetServerUrl(), "ws://127.0.0.1:" + std::to_string(nNewPort));
    // The link finds the back end at its new address.
    EXPECT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, nNewPort);
    EXPECT_TRUE(probe.waitForConnected(5000));
    EXPECT_EQ(StopPlayer(), 0);
}

}  // namespace
