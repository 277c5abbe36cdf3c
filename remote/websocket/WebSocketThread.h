#pragma once
// The thread that owns the websocket client link to the local web back end. It connects (sub-protocol
// "ws-connect"), reconnects 3 s after every close, sends what any thread queued, and posts every
// frame that arrives to the main frame as UPM_WEBSOCKET_FRAME:
//   wParam 0x10001  link up          (no payload)
//   wParam 1        link closed      (no payload; also after a failed attempt)
//   wParam 0        a received frame; its bytes travel as a platform::PayloadOf<QByteArray> that the
//                   receiver reads with platform::CurrentPayloadAs<QByteArray>() (freed with the message)
//
// Every attempt presents the key of the back end the player started (CWebRedirector::PlayerKey), by
// which the back end knows the link for the player's; without it the link is only a phone there.
//
// The link thread runs its own Qt event loop in place of a poll loop: queued messages leave as soon
// as the thread wakes (an append wakes it; a 50 ms timer keeps it draining).
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class QTcpSocket;
class CWebSocketLink;

// One queued outgoing message.
struct websocket_message {
    QByteArray data;
    BYTE kind = 1;  // 1 text frame, 2 binary frame
};

class CWebSocketThread : public QThread {
public:
    static constexpr WPARAM kFrameConnected = 0x10001;
    static constexpr WPARAM kFrameClosed = 1;
    static constexpr WPARAM kFrameText = 0;

    CWebSocketThread();
    ~CWebSocketThread() override;

    // The single instance, or null.
    static CWebSocketThread* Instance();

    // Sets the client id and the URL from host and port (decided by the caller before the thread
    // starts, so the thread never reads settings that the frame may still change) and the running flag.
    BOOL InitInstance(const QString& strHost, const QString& strPort);
    // Rebuilds the URL; an open connection stays, the next attempt uses the new one.
    void SetServerUrl(const QString& strHost, const QString& strPort);
    std::string GetServerUrl() const;
    const std::string& GetClientId() const { return m_strClientId; }

    // Where the notices go; without one they go to every top-level window of the program.
    void SetNotifyWindow(HWND hWnd) { m_hNotify.store(hWnd); }

    // Ends the loop and joins the thread; true when it has ended.
    bool Stop();

    // In reservation-server mode the frame holds the link: nothing is sent, received frames are not
    // passed on and no new attempt is made until it is resumed. What was queued stays queued. (A flag
    // in place of suspending the thread, which could stop it while it holds the queue lock.)
    void SuspendLink();
    void ResumeLink();
    bool IsSuspended() const { return m_bSuspended.load(); }

    // Append to the outgoing queue (any thread). 0 for an empty text or block, or when the queue is
    // over its byte limit; 1 when queued. They do not look at the connected flag.
    int SendText(const char* pszUtf8);
    int SendText(const std::string& strUtf8);
    int SendBinary(const void* pData, size_t nLength);

    // Queue messages built from a queue record; 0 for no record.
    int SendQueueInsert(const _ITEMINFO* pItem);
    int SendQueueDelete(const _ITEMINFO* pItem);
    int SendQueueOrder(const std::vector<LONGLONG>& arrIds);

    // Live audio of the playing song.
    void EnableAudioStream(int nChannels, int nSampleRate);
    void DisableAudioStream();
    bool IsAudioStreamEnabled() const { return m_bLiveAudio.load() != 0; }
    // PCM as the sound source reads it (the sound source's thread). With a camera streamer: "Wave" +
    // PCM to it, returns 0. Without: one binary message, unless the link is down (PCM is not kept
    // for later).
    int SendAudio(const void* pPcm, size_t nBytes);

    // The camera-streamer socket (owned by the frame, on the frame's thread). The frame clears it here
    // before it deletes the socket; writes reach the socket on its own thread.
    void SetCameraStreamerSocket(QTcpSocket* pSocket);
    bool HasCameraStreamerSocket() const;

    bool IsConnected() const { return m_bConnected.load() != 0; }
    bool IsRunning() const { return m_bRunning.load() != 0; }
    size_t QueuedCount() const;
    size_t QueuedBytes() const;

    // What a run can change (tests): the pause before a new attempt, the drain period, the byte limit
    // of the outgoing queue and of one received frame.
    int m_msReconnect = 3000;
    int m_msDrainPeriod = 1000;  // only a backstop: every append wakes the link at once
    size_t m_nQueueByteLimit = 64u * 1024u * 1024u;
    qint64 m_nMaxIncomingBytes = 4 * 1024 * 1024;

protected:
    void run() override;

private:
    friend class CWebSocketLink;

    int Append(QByteArray data, BYTE kind);
    bool TakeHead(websocket_message& msg);
    void WakeLink();
    void WriteToStreamer(const QByteArray& bytes);
    void Notify(WPARAM wParam, const QByteArray* pFrame);
    void SetConnected(int nConnected) { m_bConnected.store(nConnected); }

    std::atomic<int> m_bRunning{0};
    std::atomic<bool> m_bSuspended{false};
    std::atomic<int> m_bConnected{0};
    std::atomic<HWND> m_hNotify{nullptr};
    std::string m_strClientId{"localhost"};

    mutable std::mutex m_urlLock;
    std::string m_strUrl;

    mutable std::mutex m_queueLock;  // guards the queue, its byte count and the link pointer
    std::deque<websocket_message> m_queue;
    size_t m_nQueuedBytes = 0;
    bool m_bOverLimitLogged = false;
    CWebSocketLink* m_pLink = nullptr;
    std::atomic<bool> m_bWakePending{false};

    std::atomic<BYTE> m_bLiveAudio{0};
    mutable std::mutex m_streamerLock;
    QPointer<QTcpSocket> m_pStreamer;
};
