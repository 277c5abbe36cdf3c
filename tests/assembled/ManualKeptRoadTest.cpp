// The user manual in the data root across releases and the venue's own edits: a start replaces the
// copy a release installed while it is untouched, pictures and all, and keeps one the user changed.
#include <QCryptographicHash>
#include <QFile>

#include "assembled/AssembledPlayer.h"
#include "platform/DataRoot.h"
#include "shell/CommandRunner.h"

using namespace assembled;

namespace {

class ManualKeptRoad : public PlayerFixture {};

QByteArray Bytes(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(ManualKeptRoad, AnUntouchedManualOfAnOlderReleaseIsReplacedWithItsPictures)
{
    SetConnectedStateCheck([] { return false; });
    const QByteArray oldManual("<html><body><h1>Old manual</h1></body></html>");
    {
        QFile old(Folder("Manual") + "/Manual.htm");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldManual);
        QFile record(Folder("Manual") + "/.shipped");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QCryptographicHash::hash(oldManual, QCryptographicHash::Sha256).toHex() + " Manual.htm\n");
    }
    ASSERT_TRUE(StartPlayer());
    const QString shipped = platform::ProgramFolder() + "/Manual/";
    const QString kept = Root() + "/Manual/";
    for (const char* name : {"Manual.htm", "view-Playlist.png", "view-Server.png"}) {
        EXPECT_FALSE(Bytes(shipped + name).isEmpty()) << name;
        EXPECT_EQ(Bytes(kept + name), Bytes(shipped + name)) << name;
    }
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ManualKeptRoad, TheUsersOwnEditOfTheManualIsKeptAtTheNextStart)
{
    SetConnectedStateCheck([] { return false; });
    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(StopPlayer(), 0);
    const QString kept = Root() + "/Manual/Manual.htm";
    ASSERT_EQ(Bytes(kept), Bytes(platform::ProgramFolder() + "/Manual/Manual.htm"));
    // The operator writes the venue's own notes into the manual.
    const QByteArray venue("<html><body><h1>Our venue's manual</h1></body></html>");
    {
        QFile edited(kept);
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        edited.write(venue);
    }
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(StopPlayer(), 0);
    EXPECT_EQ(Bytes(kept), venue);
}
