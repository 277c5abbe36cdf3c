// Song media for the phones: a phone asks the player (through its web back end) for a song of the
// songbook that lives in an archive or on a song disc, and then fetches the song's music from the back
// end as any web page would.
#include <QDir>
#include <QProcess>

#include <unzip.h>
#include <zip.h>

#include "assembled/PhonePeer.h"
#include "assembled/RemoteRoad.h"
#include "screen/SongDiscFixture.h"

using namespace assembled;

namespace {

QByteArray ToneMp3(const QString& strFolder)
{
    const QString strPath = strFolder + QStringLiteral("/tone.mp3");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "sine=frequency=550:sample_rate=44100:duration=2", strPath});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteZip(const QString& strPath, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    zipFile z = zipOpen64(QFile::encodeName(strPath).constData(), APPEND_STATUS_CREATE);
    if (!z)
        return false;
    bool bOk = true;
    for (const auto& e : entries) {
        zip_fileinfo zi{};
        bOk = bOk && zipOpenNewFileInZip64(z, e.first.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        bOk = bOk && zipWriteInFileInZip(z, e.second.constData(), static_cast<unsigned>(e.second.size())) == ZIP_OK;
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK && bOk;
}

class PhoneMediaRoad : public PlayerFixture {
protected:
    void StartWithBackEnd()
    {
        m_nPort = FreeLoopbackPort();
        ASSERT_NE(m_nPort, 0);
        SetIni("Settings", "bEnableWebServer", "1");
        SetIni("Settings", "strLocalHost", "127.0.0.1");
        SetIni("Settings", "strLocalPort", QString::number(m_nPort));
        ASSERT_TRUE(StartPlayer());
        ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        m_pPhone = std::make_unique<PhonePeer>(m_nPort, &PlayerFixture::RunUntil);
        ASSERT_TRUE(m_pPhone->Connect());
    }

    quint16 m_nPort = 0;
    std::unique_ptr<PhonePeer> m_pPhone;
};

}  // namespace

TEST_F(PhoneMediaRoad, APhoneGetsTheMusicOfAnArchiveSongAndOfASongDiscSong)
{
    const QByteArray mp3 = ToneMp3(Folder("work"));
    ASSERT_FALSE(mp3.isEmpty());
    const QByteArray cdg(24000, '\x09');
    // An archive of the music and its graphics.
    const QString strSongs = Folder("Songs");
    ASSERT_TRUE(WriteZip(strSongs + "/archive song.zip", {{"Song.cdg", cdg}, {"Song.mp3", mp3}}));
    // A song disc whose first song is the same music with its graphics.
    const QString strDisc = Folder("ZEMO_MCG");
    ASSERT_TRUE(disctest::WriteOneSongDisc(strDisc, cdg, mp3, "DISC SONG", "TESTER"));
    ASSERT_TRUE(WriteSongbookRows(Root(), {{301, strSongs, "archive song.zip"}, {302, strDisc, "000001.scdg"}}));
    StartWithBackEnd();

    for (int nNumber : {301, 302}) {
        SCOPED_TRACE(nNumber);
        const QByteArray music = m_pPhone->FetchMedia(nNumber, "music");
        ASSERT_GE(music.size(), mp3.size());
        EXPECT_EQ(music.left(mp3.size()), mp3);
    }
    m_pPhone->Close();
    EXPECT_EQ(StopPlayer(), 0);
}
