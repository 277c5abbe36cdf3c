#pragma once
// What the remote roads share: a songbook of short generated songs in the player's master list, a
// free loopback port, waiting on another program while the player serves its events, and a player
// that runs its own web back end with a phone's link to it.
#include <QAccessible>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QNetworkRequest>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <cmath>
#include <cstdint>
#include <vector>

#include "assembled/AssembledPlayer.h"
#include "common/TestUtil.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/Log.h"
#include "shell/WebRedirector.h"

namespace assembled {

struct RoadSong {
    int nNumber;
    const char* pszTitle;
    const char* pszArtist;
    double fSeconds;
};

// A mono 16-bit WAV of a quiet tone.
inline bool WriteToneWav(const QString& strPath, double fSeconds, double fHz)
{
    constexpr int kRate = 22050;
    const auto nFrames = static_cast<uint32_t>(fSeconds * kRate);
    QByteArray pcm;
    pcm.resize(static_cast<qsizetype>(nFrames) * 2);
    for (uint32_t i = 0; i < nFrames; ++i) {
        const auto v = static_cast<int16_t>(3000 * std::sin(2 * M_PI * fHz * i / kRate));
        pcm[2 * i] = static_cast<char>(v & 0xFF);
        pcm[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray wav = "RIFF" + u32(36 + static_cast<uint32_t>(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                     u32(kRate) + u32(kRate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(pcm.size())) +
                     pcm;
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// The songs as WAV files in <root>/Songs and the master list "Playlist/Master Playlist.txt" naming
// them by number, title and artist.
inline bool WriteSongbook(const QString& strRoot, const std::vector<RoadSong>& songs)
{
    const QString strSongs = strRoot + QStringLiteral("/Songs");
    if (!QDir().mkpath(strSongs) || !QDir().mkpath(strRoot + QStringLiteral("/Playlist")))
        return false;
    CSongList list(LIST_ID_LIBRARY);
    for (const RoadSong& s : songs) {
        const QString strName = QStringLiteral("%1.wav").arg(s.nNumber);
        if (!WriteToneWav(strSongs + u'/' + strName, s.fSeconds, 440.0 + s.nNumber))
            return false;
        const int nRow = list.AddMediaFile(strName, strSongs);
        _ITEMINFO* p = nRow >= 0 ? list.MutableItemAt(nRow) : nullptr;
        if (!p)
            return false;
        itemlist::SetText(p->szIndex, QString::number(s.nNumber));
        itemlist::SetText(p->szTitle, QString::fromUtf8(s.pszTitle));
        itemlist::SetText(p->szArtist, QString::fromUtf8(s.pszArtist));
    }
    return list.SaveListFile(strRoot + QStringLiteral("/Playlist/Master Playlist.txt"));
}

// The player's Queue (the playlist host's list 10).
inline const CSongList& QueueOf(const CMainFrame* pFrame)
{
    return pFrame->GetPlaylistView()->GetList(CPlaylistView::kQueueTab)->List();
}

// The title of the song that plays ("number : title - artist"), empty while none does.
inline QString PlayingTitle(CMainFrame* pFrame)
{
    std::lock_guard lock(pFrame->MediaSourceLock());
    CMediaSource* p = pFrame->GetHead();
    return p && pFrame->GetPlayState() == 1 ? p->m_strTitle : QString();
}

inline quint16 FreeLoopbackPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// Waits for the program to end while the player's event loop keeps running.
inline bool WaitForProgram(QProcess& p, int msLimit)
{
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning) {
        if (t.elapsed() > kttest::WaitLimitMs(msLimit))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// What this run logged so far. The log file stays open for the whole test program while the data
// root of the test that opened it may be gone: it is read through the open descriptor.
inline QByteArray RunLog()
{
    const QString strLog = GetLogFilePath();
    if (strLog.isEmpty())
        return {};
    QString strPath = strLog;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(strLog))
            strPath = fd.absoluteFilePath();
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The rows a list view shows, each its cells' texts joined by " | ", as assistive technology reads them.
inline QStringList ShownRows(QAbstractItemView* pView)
{
    QStringList rows;
    QAccessibleInterface* pTable = pView ? QAccessible::queryAccessibleInterface(pView) : nullptr;
    QAccessibleTableInterface* pCells = pTable ? pTable->tableInterface() : nullptr;
    if (!pCells)
        return rows;
    for (int r = 0; r < pCells->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < pCells->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pCells->cellAt(r, c))
                cells << pCell->text(QAccessible::Name);
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

// A player that starts its own web back end on a free loopback port with the songs as its songbook.
class BackEndRoad : public PlayerFixture {
protected:
    // The songbook and the settings that start the back end, on the given port text (empty: a free port).
    void PrepareBackEnd(const std::vector<RoadSong>& songs, const QString& strPort = QString())
    {
        ASSERT_TRUE(WriteSongbook(Root(), songs));
        UseBackEndPort(strPort);
    }
    // The settings that start the back end on the given port text (empty: a free port).
    void UseBackEndPort(const QString& strPort = QString())
    {
        if (strPort.isEmpty()) {
            m_nPort = FreeLoopbackPort();
            ASSERT_NE(m_nPort, 0);
        }
        SetIni("Settings", "bEnableWebServer", "1");
        SetIni("Settings", "strLocalHost", "127.0.0.1");
        SetIni("Settings", "strLocalPort", strPort.isEmpty() ? QString::number(m_nPort) : strPort);
    }

    // Starts the player and waits until its link is up and start-up stage 5 took the back end's
    // queue as the player's.
    void StartLinked()
    {
        ASSERT_TRUE(StartPlayer());
        ASSERT_NE(App()->m_pWebRedirector, nullptr) << "the player did not start its web back end";
        // The link is up once the back end listens (the link tries every few seconds).
        ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
        ASSERT_TRUE(RunUntil([&] { return Frame()->GetQueueRestore() == 2; }, 30000));
    }

    // The back end on a free port, the jukebox playing on by itself, linked.
    void StartWithWebBackEnd()
    {
        UseBackEndPort();
        SetIni("Settings", "bAutoContinuous", "1");
        StartLinked();
    }

    QString Url(const QString& strPath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_nPort).arg(strPath);
    }

    // A phone's link: the page's own origin and the link's sub-protocol; false when it did not open.
    bool OpenPhone(QWebSocket& ws) const
    {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("ws-connect")});
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_nPort)));
        request.setRawHeader("Origin", Url(QString()).toUtf8());
        ws.open(request, options);
        return RunUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000);
    }

    quint16 m_nPort = 0;
};

}  // namespace assembled
