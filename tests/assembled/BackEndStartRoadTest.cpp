// A web back end for phones that cannot start is named, with why, in the player's status bar and
// its log: a port setting that is no number, and a port another program holds.
#include <QStatusBar>
#include <QTcpServer>

#include "assembled/RemoteRoad.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {{301, "Morning Tide", "The Testers", 3.0}};

class BackEndStartRoad : public BackEndRoad {
protected:
    // Starts the player and waits for the status bar to say the text; the test fails when it does not.
    void ExpectSaid(const QString& strText)
    {
        ASSERT_TRUE(StartPlayer());
        EXPECT_TRUE(RunUntil([&] { return Frame()->statusBar()->currentMessage() == strText; }, 30000))
            << "status bar: " << Frame()->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(QString::fromUtf8(RunLog()).contains(strText)) << "not in the log: " << strText.toStdString();
        EXPECT_EQ(StopPlayer(), 0);
    }
};

}  // namespace

TEST_F(BackEndStartRoad, APortThatIsNoNumberIsNamed)
{
    for (const char* pszPort : {"notaport", "70000"}) {
        PrepareBackEnd(kSongs, QString::fromLatin1(pszPort));
        ExpectSaid(QStringLiteral(
                       "The web back end for phones could not start: the port \"%1\" is not a number from 1 to 65535; "
                       "phones are off")
                       .arg(QString::fromLatin1(pszPort)));
    }
}

TEST_F(BackEndStartRoad, APortInUseIsNamed)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const QString strPort = QString::number(holder.serverPort());
    PrepareBackEnd(kSongs, strPort);
    ExpectSaid(QStringLiteral("The web back end for phones could not start: port %1 on 127.0.0.1 is in use by another "
                              "program; phones are off")
                   .arg(strPort));
}
