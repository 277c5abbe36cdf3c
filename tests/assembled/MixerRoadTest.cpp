// The hardware mixer as its clients meet it on the running player: the reservation server and the
// touch list change mixer values through the player, the mixer gets the matching set lines, and the
// new values come back to the server in the mixer and state packets. Without read values nothing
// is passed on.
#include <QtEndian>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "assembled/AssembledPlayer.h"
#include "mainframe/MainFrame.h"
#include "peers/ReservationServerPeer.h"
#include "peers/SimMixer.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerProperty.h"
#include "settings/mixer/MixerView.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

using namespace assembled;

namespace {

class MixerRoad : public PlayerFixture {
protected:
    // The player with the network mixer of the settings and the reservation server connected.
    void Start()
    {
        for (int i = 0; i < 28; ++i)
            m_mixer.m_anValues[static_cast<size_t>(i)] = 10 + i;
        SetIni("Mixer-Settings", "ClientPort", QStringLiteral("Enable, %1: 127.0.0.1").arg(m_mixer.Port()));
        SetIni("Mixer-Settings", "ClientValue", "0x3f111");
        ASSERT_TRUE(m_server.Listen());
        ASSERT_TRUE(StartPlayer());
        Frame()->ServerLink().SetServerPort(m_server.Port());
        Frame()->ConnectServerSocket();
        ASSERT_TRUE(RunUntil([&] { return m_server.HasPlayer() && Frame()->IsServerConnected(); }, 10000));
        ASSERT_TRUE(RunUntil([&] { return m_mixer.HasClient(); }, 10000)) << "the player did not connect to the mixer";
    }
    bool ValuesKnown() const { return Frame()->GetMixerView() && Frame()->GetMixerView()->m_bValuesKnown; }
    // A key command of the server: the code in the low half of the argument, the value in the high.
    void ServerKey(uint32_t nCode, uint32_t nValue)
    {
        m_server.Send(peers::ReservationServerPeer::Header("ZEM2", 0x400, 0, (nValue << 16) | nCode));
    }
    // What the touch list sends: WM_COPYDATA 1004 to the player's window.
    bool TouchListSays(const QString& strText)
    {
        const HWND hPlayer = platform::FindWindow(QString::fromLatin1(CMainFrame::kszWindowClass));
        if (!hPlayer)
            return false;
        const QByteArray bytes = Utf16z(strText);
        platform::COPYDATASTRUCT cds;
        cds.dwData = 1004;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT r = -1;
        return platform::SendMessageTimeout(hPlayer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 10000, &r) !=
               FALSE;
    }
    bool MixerGot(const QString& strLine) const { return m_mixer.m_arrLines.contains(strLine); }

    CSimTcpMixer m_mixer;
    peers::ReservationServerPeer m_server;
};

}  // namespace

TEST_F(MixerRoad, ClientsSetMixerValuesAndTheServerHearsTheNewOnes)
{
    Start();
    ASSERT_TRUE(RunUntil([&] { return ValuesKnown(); }, 10000)) << "the mixer's values were not read";
    struct Case {
        const char* pszName;
        std::function<void()> fnSend;
        const char* pszLine;  // what the mixer gets
        int nEntry;           // the byte of the value text that the line sets
        int nValue;
    };
    const Case cases[] = {
        {"server key: room volume of channel 1", [&] { ServerKey(640, 55); }, "*SV01-55!", 0, 55},
        {"server key: low EQ of channel 2", [&] { ServerKey(645, 61); }, "*SLEQ02-61!", 5, 61},
        {"touch list: room volume of channel 1", [&] { ASSERT_TRUE(TouchListSays("Mixer(640-30)")); }, "*SV01-30!", 0,
         30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_mixer.m_arrLines.clear();
        m_server.ClearReceived();
        c.fnSend();
        ASSERT_TRUE(RunUntil([&] { return MixerGot(c.pszLine); }, 10000)) << m_mixer.m_arrLines.join(" ").toStdString();
        // The mixer's echo stores the value, and the server is told the new state.
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const peers::PeerPacket& p : m_server.ReceivedOf(0x20A))
                    if (p.payload.size() == 38 && static_cast<uint8_t>(p.payload[6 + c.nEntry]) == c.nValue)
                        return true;
                return false;
            },
            10000))
            << "no mixer packet with the new value";
        const peers::PeerPacket packet = m_server.ReceivedOf(0x20A).back();
        EXPECT_EQ(packet.nArgument, 0xFFFFFFFFu);
        EXPECT_EQ(static_cast<uint8_t>(packet.payload[0]), 2) << "a network mixer";
        EXPECT_EQ(qFromLittleEndian<uint32_t>(packet.payload.constData() + 2), 0x3f111u);
    }

    // The server asks for the mixer; the state packet carries it too.
    m_server.ClearReceived();
    m_server.Send(peers::ReservationServerPeer::Header("ZEM2", 0x20A, 0, 0));
    ASSERT_TRUE(RunUntil([&] { return !m_server.ReceivedOf(0x20A).empty(); }, 10000));
    EXPECT_EQ(static_cast<uint8_t>(m_server.ReceivedOf(0x20A).back().payload[6]), 30);
    Frame()->SendServerState();
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto states = m_server.ReceivedOf(0x208);
            return !states.empty() && states.back().payload.size() == 54 &&
                   static_cast<uint8_t>(states.back().payload[22]) == 30;
        },
        10000))
        << "no state packet with the mixer's value";
    const QByteArray state = m_server.ReceivedOf(0x208).back().payload;
    ASSERT_EQ(state.size(), 54);
    EXPECT_EQ(static_cast<uint8_t>(state[16]), 2);
    EXPECT_EQ(static_cast<uint8_t>(state[22]), 30);
    // The touch lists' state line names the mixer and its values.
    const QString strLine = Frame()->FormatDeviceState(0, 0, QStringLiteral("Mixer"));
    EXPECT_TRUE(strLine.contains(QStringLiteral("Mixer(2,1,0x3f111)Volume(1e"))) << strLine.toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(MixerRoad, BeforeTheMixerValuesAreReadClientCommandsAreNotPassedOn)
{
    m_mixer.m_bAutoReply = false;
    Start();
    ASSERT_TRUE(RunUntil([&] { return MixerGot("*GALL!"); }, 10000));
    ServerKey(640, 55);
    ASSERT_TRUE(TouchListSays("Mixer(640-30)"));
    m_server.ClearReceived();
    m_server.Send(peers::ReservationServerPeer::Header("ZEM2", 0x20A, 0, 0));
    RunUntil([&] { return !m_mixer.m_arrLines.isEmpty(); }, 10000);
    Pump(1500);
    EXPECT_EQ(m_mixer.m_arrLines, QStringList{"*GALL!"});
    EXPECT_FALSE(ValuesKnown());
    EXPECT_TRUE(m_server.ReceivedOf(0x20A).empty());
    Frame()->SendServerState();
    ASSERT_TRUE(RunUntil([&] { return !m_server.ReceivedOf(0x208).empty(); }, 10000));
    EXPECT_EQ(m_server.ReceivedOf(0x208).back().payload.size(), 16) << "no mixer in the state";
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(MixerRoad, TheMixerSettingsShowTheLinkAndSwitchingItOffClosesIt)
{
    Start();
    ASSERT_TRUE(RunUntil([&] { return ValuesKnown(); }, 10000));
    QAction* pMixer = MenuAction(Frame(), "Tools", "Mixer");
    ASSERT_NE(pMixer, nullptr);
    m_server.ClearReceived();
    DriveModal([&] { pMixer->trigger(); },
               [&](QWidget* p) {
                   auto* pSheet = dynamic_cast<CMixerProperty*>(p);
                   ASSERT_NE(pSheet, nullptr);
                   ASSERT_EQ(pSheet->windowTitle(), QStringLiteral("Mixer Settings"));
                   CClientDialog* pPage = pSheet->ClientPage();
                   // The network page of the link in use is shown, on, with the address it uses.
                   ASSERT_TRUE(pPage->IsInitialized());
                   EXPECT_TRUE(pPage->m_pEnable->isChecked());
                   EXPECT_EQ(pPage->m_pAddress->text(), QStringLiteral("127.0.0.1"));
                   EXPECT_TRUE(pPage->m_apShow[0]->isEnabled());
                   pPage->m_pEnable->click();
                   EXPECT_FALSE(pPage->m_apShow[0]->isEnabled());
                   pSheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
               });
    EXPECT_TRUE(GetAppIniFile()->ReadString("Mixer-Settings", "ClientPort").startsWith("Disable"));
    EXPECT_FALSE(Frame()->GetMixerView()->IsLinkOpen());
    EXPECT_FALSE(ValuesKnown());
    // The server hears that no mixer is linked any more, and mixer commands go nowhere.
    // (A state the player sent while the dialog was open may come first.)
    EXPECT_TRUE(RunUntil(
        [&] {
            const auto states = m_server.ReceivedOf(0x208);
            return !states.empty() && states.back().payload.size() == 16;
        },
        10000));
    m_mixer.m_arrLines.clear();
    ServerKey(640, 20);
    Pump(1000);
    EXPECT_TRUE(m_mixer.m_arrLines.isEmpty());
    EXPECT_EQ(StopPlayer(), 0);
}

// The serial mixer on a terminal: a server key steps the master volume, the mixer gets one key frame
// per step, and the server hears the new level in dB.
TEST_F(MixerRoad, AServerKeyStepsTheSerialMixerAndTheServerHearsTheNewLevel)
{
    CSimSerialMixer serial;
    ASSERT_TRUE(serial.IsOpen());
    serial.m_anRaw = CSimSerialMixer::kMasterAtMinus20;
    SetIni("Mixer-Settings", "SerialPort", serial.SettingsLine());
    SetIni("Mixer-Settings", "SerialValue", "1,0x7ffff");
    ASSERT_TRUE(m_server.Listen());
    ASSERT_TRUE(StartPlayer());
    Frame()->ServerLink().SetServerPort(m_server.Port());
    Frame()->ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return m_server.HasPlayer() && Frame()->IsServerConnected(); }, 10000));
    ASSERT_TRUE(RunUntil([&] { return ValuesKnown(); }, 15000)) << "the serial mixer was not read out";
    EXPECT_EQ(Frame()->MixerLinkKind(), 1);
    serial.m_arrFrames.clear();
    m_server.ClearReceived();
    ServerKey(529, 3);
    const QString strUp = CMixerPort::KeyHex(0x6E);
    ASSERT_TRUE(RunUntil([&] { return serial.m_arrFrames.count(strUp) == 3; }, 10000))
        << serial.m_arrFrames.join(" ").toStdString();
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const peers::PeerPacket& p : m_server.ReceivedOf(0x20A))
                if (p.payload.size() == 38 && static_cast<int8_t>(p.payload[6]) == -17)
                    return true;
            return false;
        },
        10000))
        << "no mixer packet with the new master level";
    const QByteArray packet = m_server.ReceivedOf(0x20A).back().payload;
    EXPECT_EQ(static_cast<uint8_t>(packet[0]), 1) << "a serial mixer";
    EXPECT_EQ(static_cast<uint8_t>(packet[1]), 1) << "the input of the settings";
    EXPECT_EQ(qFromLittleEndian<uint32_t>(packet.constData() + 2), 0x7ffffu);
    Frame()->SendServerState();
    // A state packet sent before the mixer's new level may still be on its way: wait for the newest
    // one to carry the level.
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto states = m_server.ReceivedOf(0x208);
            return !states.empty() && states.back().payload.size() == 41 &&
                   static_cast<int8_t>(states.back().payload[22]) == -17;
        },
        10000))
        << "no state packet with the mixer's new level";
    const QByteArray state = m_server.ReceivedOf(0x208).back().payload;
    ASSERT_EQ(state.size(), 41);
    EXPECT_EQ(static_cast<uint8_t>(state[16]), 1);
    EXPECT_EQ(static_cast<int8_t>(state[22]), -17);
    EXPECT_EQ(StopPlayer(), 0);
}
