#pragma once
// The touch-screen song list (our own `Tapboard`): singers browse the song list, see the queue and
// the screen picture, and send requests and transport words to the player. It talks to the player's
// main window ("KT420MiniFrameClass") with WM_COPYDATA over the local bridge and reads the shared
// screen block.
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "remote/companions/SharedScreenMemory.h"

// What the player has told the touch list (codes 1005 to 1010).
struct CTapboardState {
    struct QueueEntry {
        int nNumber = 0;
        QString strTitle, strArtist, strSinger;
        int nKey = 0, nTempo = 0;
    };
    QString strSelect;      // 1005
    int nPlayTime = 0;      // 1006 PLAY_TIME
    int nPlayDuration = 0;  // 1006 PLAY_DURATION
    QString strPlayTitle;
    QString strPlayState;    // 1006 PLAY_STATE
    QString strDeviceState;  // 1007
    QString strStandbyTitle;
    QList<QueueEntry> queue;                  // 1008
    QString strIndexPath;                     // 1009
    int nScreenWidth = 0, nScreenHeight = 0;  // 1010

    // Takes one message from the player; false for a code it does not know.
    bool Apply(UINT_PTR nCode, const QString& strText);
    static QList<QueueEntry> ParseQueue(const QString& strText);
};

// The records of a song-index list file: the "|" fields of every non-comment line.
QList<QStringList> ReadSongIndexList(const QString& strPath, int nMaxRecords = 200000);

class CTapboardWindow : public QWidget, public platform::CMessageWindow {
public:
    static constexpr const char* kszPlayerClass = "KT420MiniFrameClass";

    // Takes the first window class that no other program holds; nWindow is 0 or 1 then.
    explicit CTapboardWindow(bool bListen = true, QWidget* pParent = nullptr);
    ~CTapboardWindow() override;

    int WindowNumber() const { return m_nWindow; }
    const CTapboardState& State() const { return m_state; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // To the player; false when its window does not answer.
    bool SendToPlayer(UINT_PTR nCode, const QString& strText);
    // The same without waiting: the buttons' words and the greeting leave from a sender thread, in
    // order, so this window goes on answering the player while the player answers it.
    void PostToPlayer(UINT_PTR nCode, const QString& strText);
    // The start: the setting message for this window and a state request.
    void Announce();
    // Reads the screen block when its picture changed; true when a new picture was taken.
    bool PollScreen();
    QImage ScreenPicture() const { return m_picture; }

    // The screen block's name prefix ("Tapboard"; tests use their own).
    QString m_strSharedPrefix = SharedScreenMemory::RunPrefix();

    QListWidget* SongList() const { return m_pSongs; }
    QListWidget* QueueList() const { return m_pQueue; }

private:
    void Refresh();
    void RequestSelectedSong();

    int m_nWindow = 0;
    CTapboardState m_state;
    QListWidget* m_pSongs = nullptr;
    QListWidget* m_pQueue = nullptr;
    QLabel* m_pState = nullptr;
    QLabel* m_pScreen = nullptr;
    QTimer m_screenTimer;
    std::unique_ptr<SharedScreenMemory> m_pShared;
    quint32 m_nSeenCounter = 0;
    bool m_bWaitLogged = false;

    void SenderLoop();
    std::mutex m_sendLock;
    std::condition_variable m_sendCv;
    std::deque<std::pair<UINT_PTR, QString>> m_sendQueue;
    bool m_bSending = false;
    bool m_bSenderQuit = false;
    std::thread m_sender;
    QImage m_picture;
    QList<QStringList> m_songs;
};
