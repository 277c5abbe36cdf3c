#pragma once
// A phone as the player's web back end sees it: its link (a websocket with the page's origin) and its
// page's HTTP requests; and a songbook of given song files for it to ask about.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <functional>
#include <utility>
#include <vector>

#include "assembled/AssembledPlayer.h"
#include "lists/SongList.h"

namespace assembled {

struct SongbookRow {
    int nNumber;
    QString strFolder;
    QString strName;
};

// The player's master list ("Song <number>" each) of the given files.
inline bool WriteSongbookRows(const QString& strRoot, const std::vector<SongbookRow>& rows)
{
    if (!QDir().mkpath(strRoot + QStringLiteral("/Playlist")))
        return false;
    CSongList list(LIST_ID_LIBRARY);
    for (const SongbookRow& s : rows) {
        const int nRow = list.AddMediaFile(s.strName, s.strFolder);
        _ITEMINFO* p = nRow >= 0 ? list.MutableItemAt(nRow) : nullptr;
        if (!p)
            return false;
        itemlist::SetText(p->szIndex, QString::number(s.nNumber));
        itemlist::SetText(p->szTitle, QStringLiteral("Song %1").arg(s.nNumber));
    }
    return list.SaveListFile(strRoot + QStringLiteral("/Playlist/Master Playlist.txt"));
}

class PhonePeer {
public:
    // fnRunUntil serves the player's events while the phone waits (the fixture's RunUntil).
    using RunUntilFn = bool (*)(const std::function<bool()>&, int);
    PhonePeer(quint16 nPort, RunUntilFn fnRunUntil) : m_nPort(nPort), m_fnRunUntil(fnRunUntil) {}

    QString Url(const QString& strPath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_nPort).arg(strPath);
    }

    bool Connect()
    {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("ws-connect")});
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_nPort)));
        request.setRawHeader("Origin", Url(QString()).toUtf8());
        m_link.open(request, options);
        return m_fnRunUntil([&] { return m_link.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    void Close() { m_link.close(); }

    // A GET as the phone's page makes it; the status and the body.
    std::pair<int, QByteArray> Get(const QString& strUrl)
    {
        QNetworkReply* pReply = m_net.get(QNetworkRequest(QUrl(strUrl)));
        m_fnRunUntil([&] { return pReply->isFinished(); }, 30000);
        const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = pReply->readAll();
        pReply->deleteLater();
        return {nStatus, body};
    }

    // Asks for the song's media, then reads the first file of the part ("music" or "lyric") that the
    // back end serves for it; empty when none came.
    QByteArray FetchMedia(int nNumber, const char* pszPart)
    {
        m_link.sendTextMessage(
            QStringLiteral(R"({"clientId":"phone-m","key":"command","operation":"send","data":{"number":"%1"}})")
                .arg(nNumber));
        QJsonArray files;
        m_fnRunUntil(
            [&] {
                const auto [nStatus, body] = Get(Url(QStringLiteral("/samples/server/media/%1").arg(nNumber)));
                files = nStatus == 200 ? QJsonDocument::fromJson(body).object().value(QLatin1String(pszPart)).toArray()
                                       : QJsonArray();
                return !files.isEmpty();
            },
            30000);
        if (files.isEmpty())
            return QByteArray();
        const auto [nStatus, bytes] = Get(Url(files.at(0).toString()));
        return nStatus == 200 ? bytes : QByteArray();
    }

private:
    quint16 m_nPort;
    RunUntilFn m_fnRunUntil;
    QWebSocket m_link;
    QNetworkAccessManager m_net;
};

}  // namespace assembled
