#pragma once
// The main frame's handler of UPM_WEBSOCKET_FRAME: on the link's connected notice it pushes the
// player's state; for each received WebMessage it decides by sender, key and operation and acts on
// the queue, the player buttons, the mixer, the web settings, song-media requests and cloud results.
// What it does to the frame goes through IWebFrameActions; its answers go out through the web state
// sender.
//
// Frames from the socket are outside input: a message that only claims the player's own client id
// cannot deliver cloud results (those come only from the cloud worker's own posts), song numbers are
// accepted as plain numbers only, and the computer is restarted or shut down from a browser only when
// [Settings] bWebSystemPower allows it.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <json/json.h>

#include <cstdint>
#include <string>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class CWebStateSender;

// A frame the cloud worker posts to the frame itself (never from the socket).
struct CInternalWebFrame {
    QByteArray text;
};

// The web settings of [Settings] that browsers change.
struct WebSettings {
    int bAudioStreaming = 0;
    int bAudioNetcast = 0;
    int bCameraStreaming = 0;
    int bWebKaraokeMode = 0;
    int bEnableMaximum = 0;
    int nUserMaximum = 8;
    int bWebBrowser = 0;
    int bMediaControls = 0;
    int bHiddenReserve = 0;
    int bHiddenMixer = 0;
    int bPreviewUnlimited = 0;
    int bJoinCode = 0;
    QString strJoinCodes;
    QString strMail;        // held in memory only
    QString strMailString;  // held in memory only
};

class IWebFrameActions {
public:
    virtual ~IWebFrameActions() = default;

    // Connected notice.
    virtual QString GetBackEndConfigPath() const { return QString(); }  // the back end's cached config.json
    virtual bool HasServerOrCloudListFile() const { return false; }
    virtual QString GetServerListTitle() const { return QString(); }
    virtual void ClearCloudLoadedBits() {}  // and the refresh flag
    virtual void RequestMissingCloudCatalogs() {}

    // Queue.
    virtual void SelectList(int nList) {}
    virtual void RemoveQueueItemById(int64_t llId) {}
    virtual void RebuildQueueNumbers() {}
    virtual void InsertWebQueueEntry(const std::string& strJson, bool bRefresh) {}
    virtual void UpdateWebQueueEntry(const std::string& strJson, bool bCopyClientId) {}
    virtual void ReorderWebQueue(const std::string& strJson) {}
    virtual void LoadWebQueue() {}

    // "code" commands.
    virtual void CloseMainWindow() {}
    virtual void RunSystemPower(bool bReboot) {}
    virtual void OnRestartProgram() {}
    virtual void OnRestartViewcast() {}
    virtual void OnRestartTrellis() {}
    virtual int GetMemoryLoad() const { return 0; }
    virtual void SetRemoteEdit(bool bOn) {}
    virtual void OnHotKey(int nCode) {}
    virtual void SetRemoteNotice(const QString& strText, int nValue) {}
    virtual void SetVocalMode(int nMode) {}  // stores it in the frame and applies it
    virtual void NotifyClientCommand(const QString& strNotice, int nValue) {}
    // -1 no linked mixer, 0 serial, other values TCP.
    virtual int GetMixerLinkType() const { return -1; }
    virtual void SendMixerParameter(int nKey, int nValue) {}
    virtual void SendMixerClientCommand(int nKey, int nValue) {}

    // Web settings.
    virtual WebSettings GetWebSettings() const { return {}; }
    virtual void SetWebSettings(const WebSettings& s) {}
    virtual bool IsTrellisEnabled() const { return false; }  // [Settings] bTrellis
    virtual void StartCameraStreamer() {}
    virtual void StopCameraStreamer() {}
    virtual void StartCustomerBrowser() {}
    virtual void CloseCustomerBrowser() {}
    virtual void Wait(int ms) {}

    // Song media for a browser.
    virtual _ITEMINFO* FindServerItemByNumber(int nNumber) { return nullptr; }
    virtual QString ResolveMediaFileName(const _ITEMINFO& item) { return QString(); }
    // Keeps the requester with the entry and posts WM_CLOUD_RESULT "song" for it.
    virtual void PostCloudSongRequest(const _ITEMINFO& item, const QString& strRequester) {}
    virtual void PostCloudRequest(const QString& strRequest, const QString& strCompany, const std::string& strJson) {}
    virtual bool PrepareWebMedia(const QString& strNumber, QStringList& arrLines) { return false; }

    // Cloud results.
    virtual void ReportCloudLogin(const QString& strCompany) {}
    virtual void SetCloudLoadedBit(int nBit) {}
    virtual void SetCloudRefreshFlag() {}
    virtual QString GetCloudViewListFile(const QString& strCompany) const { return QString(); }
    virtual void LoadCloudCatalog(const QString& strCompany, const QString& strFile) {}
    virtual void ClearCloudViewPassword(const QString& strCompany) {}
    virtual void PostCloudResultCode(int nCode) {}  // WM_CLOUD_RESULT "result"
};

class CWebFrameHandler {
public:
    CWebFrameHandler(CWebStateSender* pSender, IWebFrameActions* pFrame) : m_pSender(pSender), m_pFrame(pFrame) {}

    // The message as it reaches the frame: reads the posted bytes (link frames) or the cloud worker's
    // frame from the current message's payload. Returns 0.
    LRESULT OnWebSocketFrame(WPARAM wParam, LPARAM lParam);
    // The same with the text given; bFromLink when it came from the socket.
    LRESULT HandleFrame(WPARAM wParam, const QByteArray* pText, bool bFromLink);

    // Click words of "play" codes and of mixer codes; 0 when the word means nothing.
    static int PlayClickCode(const std::string& strClick);
    static int MixerClickKey(const std::string& strClick);
    // "text" trimmed of blanks and surrounding double quotes.
    static QString CleanWord(const std::string& strText);

private:
    void OnConnected();
    void OnMessage(const QByteArray& text, bool bFromLink);
    void OnCode(const Json::Value& data, const std::string& strSender);
    void OnWebSettings(const Json::Value& data);
    void OnMediaRequest(const Json::Value& root, const Json::Value& data);
    void OnCloudResult(const Json::Value& data);

    CWebStateSender* m_pSender;
    IWebFrameActions* m_pFrame;
};
