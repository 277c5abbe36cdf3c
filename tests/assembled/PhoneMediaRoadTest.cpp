// Song media for the phones: a phone asks the player (through its web back end) for a song of the
// songbook that lives in an archive or on a song disc, and then fetches the song's music from the back
// end as any web page would.
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <unzip.h>
#include <zip.h>

#include "assembled/RemoteRoad.h"
#include "screen/SongDiscFixture.h"

using namespace assembled;

namespace {

struct MediaSong {
    int nNumber;
    QString strFolder;
    QString strName;
};

bool WriteMediaSongbook(const QString& strRoot, const std::vector<MediaSong>& songs)
{
    if (!QDir().mkpath(strRoot + QStringLiteral("/Playlist")))
        return false;
    CSongList list(LIST_ID_LIBRARY);
    for (const MediaSong& s : songs) {
        const int nRow = list.AddMediaFile(s.strName, s.strFolder);
        _ITEMINFO* p = nRow >= 0 ? list.MutableItemAt(nRow) : nullptr;
        if (!p)
            return false;
        itemlist::SetText(p->szIndex, QString::number(s.nNumber));
        itemlist::SetText(p->szTitle, QStringLiteral("Song %1").arg(s.nNumber));
    }
    return list.SaveListFile(strRoot + QStringLiteral("/Playlist/Master Playlist.txt"));
}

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
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("ws-connect")});
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_nPort)));
        request.setRawHeader("Origin", Url(QString()).toUtf8());
        m_phone.open(request, options);
        ASSERT_TRUE(RunUntil([&] { return m_phone.state() == QAbstractSocket::ConnectedState; }, 10000));
    }

    QString Url(const QString& strPath) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_nPort).arg(strPath); }

    // A GET as the phone's page makes it; the status and the body.
    std::pair<int, QByteArray> Get(const QString& strUrl)
    {
        QNetworkReply* pReply = m_net.get(QNetworkRequest(QUrl(strUrl)));
        RunUntil([&] { return pReply->isFinished(); }, 30000);
        const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = pReply->readAll();
        pReply->deleteLater();
        return {nStatus, body};
    }

    // The phone asks for the song's media, then reads the music the back end serves for it.
    QByteArray FetchMusic(int nNumber)
    {
        m_phone.sendTextMessage(QStringLiteral(R"({"clientId":"phone-m","key":"command","operation":"send","data":{"number":"%1"}})")
                                    .arg(nNumber));
        QJsonArray music;
        RunUntil([&] {
            const auto [nStatus, body] = Get(Url(QStringLiteral("/samples/server/media/%1").arg(nNumber)));
            music = nStatus == 200 ? QJsonDocument::fromJson(body).object().value("music").toArray() : QJsonArray();
            return !music.isEmpty();
        }, 30000);
        if (music.isEmpty())
            return QByteArray();
        const auto [nStatus, bytes] = Get(Url(music.at(0).toString()));
        return nStatus == 200 ? bytes : QByteArray();
    }

    quint16 m_nPort = 0;
    QWebSocket m_phone;
    QNetworkAccessManager m_net;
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
    ASSERT_TRUE(WriteMediaSongbook(Root(), {{301, strSongs, "archive song.zip"}, {302, strDisc, "000001.scdg"}}));
    StartWithBackEnd();

    for (int nNumber : {301, 302}) {
        SCOPED_TRACE(nNumber);
        const QByteArray music = FetchMusic(nNumber);
        ASSERT_GE(music.size(), mp3.size());
        EXPECT_EQ(music.left(mp3.size()), mp3);
    }
    m_phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}
