// The handheld remote control beside the player: a stand-in remote-control program listens on the
// player's local bridge under the remote's window class, answers the player's requests as the
// remote does and records every LCD text and lamp command it is sent while a person types a number,
// plays, pauses and stops a song, the remote's coin slot takes a coin and the window closes.
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QThread>

#include <mutex>

#include "assembled/RemoteRoad.h"
#include "platform/LocalBridge.h"
#include "library/hosts/ServerView.h"
#include "platform/WinTypes.h"

using namespace assembled;

namespace {

// One frame of the bridge as another program writes it: a WM_COPYDATA sent with its bytes.
QByteArray CopyDataFrame(quint64 nCode, const QByteArray& data)
{
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        s << quint8(2) << quint32(WM_COPYDATA) << nCode << qint64(0) << quint16(0);
        s << quint32(data.size());
        s.writeRawData(data.constData(), static_cast<int>(data.size()));
    }
    QByteArray out("KTWM");
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint32(body.size());
    return out + body;
}

QString Utf16Text(const QByteArray& bytes)
{
    QString s;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (!c)
            break;
        s.append(QChar(c));
    }
    return s;
}

// The remote-control program as the player meets it: a window of class "PadlinkClass" that other
// programs reach over their local sockets. It answers every request but "disable" with its
// "enabled" response to the player's window, and keeps what it was sent as "code:text".
class PadlinkStandIn : public QThread {
public:
    explicit PadlinkStandIn(QString strPlayerClass) : m_strPlayerClass(std::move(strPlayerClass)) {}
    ~PadlinkStandIn() override
    {
        quit();
        wait();
    }

    QStringList Received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    bool IsListening() const { return m_bListening.load(); }
    int AnswersDelivered() const { return m_nDelivered.load(); }
    // Sends a message of the remote to the player (its keys, code 2003) from the remote's own thread.
    void SendToPlayer(quint64 nCode, const QString& strText)
    {
        QMetaObject::invokeMethod(m_pContext, [this, nCode, strText] { Send(nCode, strText); });
    }

protected:
    void run() override
    {
        QObject context;
        m_pContext = &context;
        QLocalServer server;
        const QString strPath = platform::WindowClassSocketPath(QStringLiteral("PadlinkClass"));
        QLocalServer::removeServer(strPath);
        if (!server.listen(strPath))
            return;
        QObject::connect(&server, &QLocalServer::newConnection, &context, [&] {
            while (QLocalSocket* pSock = server.nextPendingConnection()) {
                auto pBuf = std::make_shared<QByteArray>();
                QObject::connect(pSock, &QLocalSocket::readyRead, &context, [this, pSock, pBuf] {
                    *pBuf += pSock->readAll();
                    Serve(pSock, *pBuf);
                });
                QObject::connect(pSock, &QLocalSocket::disconnected, pSock, &QObject::deleteLater);
            }
        });
        m_bListening = true;
        exec();
        m_pContext = nullptr;
    }

private:
    void Serve(QLocalSocket* pSock, QByteArray& buf)
    {
        while (buf.size() >= 8) {
            QDataStream h(buf.mid(4, 4));
            h.setByteOrder(QDataStream::LittleEndian);
            quint32 nBody = 0;
            h >> nBody;
            if (buf.size() < 8 + static_cast<qsizetype>(nBody))
                return;
            QDataStream s(buf.mid(8, nBody));
            buf.remove(0, 8 + nBody);
            s.setByteOrder(QDataStream::LittleEndian);
            quint8 kind = 0;
            quint32 message = 0, nData = 0;
            quint64 wParam = 0;
            qint64 lParam = 0;
            quint16 nName = 0;
            s >> kind >> message >> wParam >> lParam >> nName;
            s.skipRawData(nName);
            s >> nData;
            QByteArray data(nData, Qt::Uninitialized);
            s.readRawData(data.data(), static_cast<int>(nData));
            QByteArray reply("KTWR");
            QDataStream r(&reply, QIODevice::WriteOnly | QIODevice::Append);
            r.setByteOrder(QDataStream::LittleEndian);
            r << quint32(0) << qint64(0);
            pSock->write(reply);
            if (message != WM_COPYDATA)
                continue;
            const QString strText = Utf16Text(data);
            {
                std::lock_guard lock(m_mutex);
                m_received << QStringLiteral("%1:%2").arg(wParam).arg(strText);
            }
            if (wParam == 2001 && strText.startsWith(QLatin1String("Request:")) &&
                strText != QLatin1String("Request:disable"))
                Send(2001, QStringLiteral("Response:Padlink,1,1"));
        }
    }

    // Without waiting: the player may be sending to this window at the same time.
    void Send(quint64 nCode, const QString& strText)
    {
        auto* pSock = new QLocalSocket(m_pContext);
        QObject::connect(pSock, &QLocalSocket::readyRead, pSock, [this, pSock] {
            if (pSock->bytesAvailable() >= 16) {
                m_nDelivered.fetch_add(1);
                pSock->disconnectFromServer();
                pSock->deleteLater();
            }
        });
        QObject::connect(pSock, &QLocalSocket::errorOccurred, pSock, &QObject::deleteLater);
        pSock->connectToServer(platform::WindowClassSocketPath(m_strPlayerClass));
        pSock->write(CopyDataFrame(nCode, Utf16z(strText)));
    }

    const QString m_strPlayerClass;
    QObject* m_pContext = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_received;
    std::atomic<bool> m_bListening{false};
    std::atomic<int> m_nDelivered{0};
};

class RemoteControlRoad : public PlayerFixture {
protected:
    // Waits until the remote was sent this text (code 2002 unless it names its own) after index nFrom.
    bool Got(PadlinkStandIn& remote, const QString& strMessage, int nFrom = 0, int msLimit = 15000)
    {
        const QString s = strMessage.startsWith(QLatin1String("2001:")) ? strMessage
                                                                        : QStringLiteral("2002:") + strMessage;
        return RunUntil([&] { return remote.Received().indexOf(s, nFrom) >= 0; }, msLimit);
    }
};

TEST_F(RemoteControlRoad, TheRemotesLcdAndLampsFollowWhatThePersonDoes)
{
    ASSERT_TRUE(
        WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 30.0}, {102, "Green Valley", "Owls", 30.0}}));
    SetIni("Comm-Settings", "BillAccepter", "Enable,credit=1,karaoke=1");
    PadlinkStandIn remote(QString::fromLatin1(CMainFrame::kszWindowClass));
    remote.start();
    ASSERT_TRUE(RunUntil([&] { return remote.IsListening(); }, 5000));
    ASSERT_TRUE(StartPlayer());
    // The player looks for the remote at its start; the remote answers that it is on.
    ASSERT_TRUE(Got(remote, QStringLiteral("2001:Request:detect")));
    ASSERT_TRUE(RunUntil([&] { return remote.AnswersDelivered() >= 1; }, 10000));
    ASSERT_TRUE(RunUntil(
        [&] { return Frame()->GetServerView() && Frame()->GetServerView()->GetList()->List().GetItemCount() == 2; }));

    // A number typed on the window is looked up: an unknown one and a known one.
    Type("999");
    EXPECT_TRUE(Got(remote, QStringLiteral("(7,1)000999 xx|50"))) << remote.Received().join("\n").toStdString();
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Backspace);
    Pump(200);
    int nMark = static_cast<int>(remote.Received().size());
    Type("101");
    EXPECT_TRUE(Got(remote, QStringLiteral("(7,1)000101 ok|50"), nMark)) << remote.Received().join("\n").toStdString();

    // Return plays it: the song's number, the play lamp and word, then the time every second.
    nMark = static_cast<int>(remote.Received().size());
    Press(Qt::Key_Return);
    EXPECT_TRUE(Got(remote, QStringLiteral("(0,0)000101|50"), nMark)) << remote.Received().join("\n").toStdString();
    EXPECT_TRUE(Got(remote, QStringLiteral("HI00|50"), nMark));
    EXPECT_TRUE(Got(remote, QStringLiteral("(0,1)Play |50"), nMark));
    ASSERT_TRUE(Got(remote, QStringLiteral("(10,0) 00:03|50"), nMark, 20000))
        << remote.Received().join("\n").toStdString();
    {
        const QStringList got = remote.Received();
        const qsizetype i1 = got.indexOf(QStringLiteral("2002:(10,0) 00:01|50"), nMark);
        const qsizetype i2 = got.indexOf(QStringLiteral("2002:(10,0) 00:02|50"), nMark);
        const qsizetype i3 = got.indexOf(QStringLiteral("2002:(10,0) 00:03|50"), nMark);
        EXPECT_TRUE(i1 >= 0 && i1 < i2 && i2 < i3) << got.join("\n").toStdString();
    }

    // Pause and play again (F6), then stop (F7): the state word, and the time blanked at the stop.
    nMark = static_cast<int>(remote.Received().size());
    Press(Qt::Key_F6);
    EXPECT_TRUE(Got(remote, QStringLiteral("(0,1)Pause|50"), nMark)) << remote.Received().join("\n").toStdString();
    nMark = static_cast<int>(remote.Received().size());
    Press(Qt::Key_F6);
    EXPECT_TRUE(Got(remote, QStringLiteral("(0,1)Play |50"), nMark)) << remote.Received().join("\n").toStdString();
    nMark = static_cast<int>(remote.Received().size());
    Press(Qt::Key_F7);
    EXPECT_TRUE(Got(remote, QStringLiteral("(0,1)Stop |50"), nMark)) << remote.Received().join("\n").toStdString();
    EXPECT_TRUE(Got(remote, QStringLiteral("(10,0) --:--|50"), nMark));

    // Two coins in the remote's slot: the credit on its LCD.
    nMark = static_cast<int>(remote.Received().size());
    remote.SendToPlayer(2003, QStringLiteral("3:2"));
    EXPECT_TRUE(Got(remote, QStringLiteral("(7,0)02|50"), nMark)) << remote.Received().join("\n").toStdString();

    // The window closes: every lamp off, the power-off text, and the remote told to disable.
    nMark = static_cast<int>(remote.Received().size());
    EXPECT_EQ(StopPlayer(), 0);
    const QStringList tail = remote.Received().mid(nMark);
    const QStringList expected{"2002:HDF|-1",
                               "2002:HAN|-1",
                               "2002:HMN|-1",
                               "2002:HOF|-1",
                               "2002:HPN|-1",
                               "2002:(0,0)Digital Jukebox |-1",
                               "2002:(0,1)    Power OFF   |-1",
                               "2001:Request:disable"};
    ASSERT_GE(tail.size(), expected.size()) << tail.join("\n").toStdString();
    EXPECT_EQ(tail.mid(tail.size() - expected.size()), expected) << tail.join("\n").toStdString();
}

}  // namespace
