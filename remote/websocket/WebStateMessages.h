#pragma once
// What the main frame tells the web back end and its browsers: the connect state (web settings and
// counters), the play state, the mixer state and clicks, the audio source of a starting song and
// free-form commands. The frame fills the plain state records below; CWebStateSender turns them into
// "command" messages on the websocket link, and only while the link is up.
//
// The settings lock code and the power code being typed never leave the player as they are: the
// browsers get a mask of the same length, enough to show that a lock is set or how many digits were
// typed.
#include <QString>

#include <json/json.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CWebSocketThread;

struct WebConnectState {
    bool bEnableUser = false;
    int nUserMaximum = 8;
    bool bKaraoke = false;
    bool bLiveAudio = false;
    bool bNetCast = false;
    bool bLiveCamera = false;
    bool bWebBrowser = false;
    QString strLockString;  // the settings lock code (sent masked)
    bool bMediaControls = false;
    bool bHiddenReserve = false;
    bool bHiddenMixer = false;
    bool bPreviewUnlimited = false;
    bool bJoinCode = false;  // the setting; sent only together with a join-code list
    QString strJoinString;
    int nProgramMode = 0;
    int nRecordState = 0;
    int nPassKeys = 0;
    bool bSoundState = false;
    int nDisplayState = 0;
    QString strStandbyTitle;
    QString strSelectTitle;
    int nBillState = 0;
    int nCreditCount = 0;
    int nKaraokeCount = 0;
    int nMusicCount = 0;
    int nDiscCount = 0;
    int nCoinCount = 0;
    int nCoinEmpty = 0;
    int nPowerState = 0;
    int nInputCount = 0;
    QString strInputCode;  // digits typed so far (sent masked)
};

struct WebPlayState {
    enum PlayState { Stopped = 0, Paused = 1, Playing = 2 };
    QString strBanner;       // the control panel's banner text
    bool bSongOpen = false;  // a media source is at the head of the queue
    PlayState nPlayState = Stopped;
    bool bStopFlag = false;  // the shared stop flag
    int nStoredTime = 0;
    int nStoredDuration = 0;
    int nPosition100ths = 0;  // of the open song
    int nDuration100ths = 0;
    int nPitch = 0;
    int nTempo = 0;
    int nBackG = 0;
    int nForeG = 0;
    QString strVocal;
    int nRam = 0;
    int nCpu = 0;
    int nFps = 0;
    bool bSoundState = false;
    int nDisplayState = 0;
    int nSongNumber = 0;
    QString strSongTitle;
    int nJukeState = 0;
    QString strJukeText;
    int nLargestSongNumber = 99999;
    int nReserveState = 0;
    std::vector<unsigned> arrReserveNumbers;
};

struct WebMixerControl {
    const char* pszLabel;
    int nMin;
    int nMax;
    float fStep;
    int nKey;  // its "minus" command; "plus" is nKey + 1
    int nDefault;
};

inline constexpr int kWebMixerControlCount = 19;
extern const std::array<WebMixerControl, kWebMixerControlCount> kWebMixerControls;

// The control's id on the web: its label without blanks, lower-case ("MIC 1" -> "mic1").
std::string WebMixerControlId(int n);

struct WebMixerState {
    bool bEnable = false;                                // a mixer is linked
    int nType = 0;                                       // 0 serial, else TCP
    QString strValueText;                                // "<source>,<hex mask>"
    std::array<int, kWebMixerControlCount> arrValues{};  // current levels in dB
};

// The source of a starting song, for the audio-source message.
struct WebAudioSource {
    QString strLyricFile;
    QString strMusicFile;
    QString strNumber;
};

namespace webmsg {

Json::Value ConnectStateData(const WebConnectState& s);
// strState (UTF-8, may be empty) replaces the state word.
Json::Value PlayStateData(const WebPlayState& s, const std::string& strState = {});
Json::Value MixerStateData(const WebMixerState& s, const std::string& strText);
Json::Value AudioSourceData(const std::string& strClientId, int nChannels, int nSampleRate, const WebAudioSource& src);
// The text masked for the browsers: one "*" per character.
std::string MaskedSecret(const QString& strText);

}  // namespace webmsg

// What the senders read of the frame.
class IWebFrameState {
public:
    virtual ~IWebFrameState() = default;
    virtual WebConnectState GetWebConnectState() const = 0;
    virtual WebPlayState GetWebPlayState() const = 0;
    virtual WebMixerState GetWebMixerState() const = 0;
};

class CWebStateSender {
public:
    CWebStateSender(const IWebFrameState* pState, CWebSocketThread* pThread) : m_pState(pState), m_pThread(pThread) {}
    void SetThread(CWebSocketThread* pThread) { m_pThread = pThread; }
    CWebSocketThread* GetThread() const { return m_pThread; }

    // All senders return 0 and build nothing while there is no link thread or it is not connected;
    // otherwise they queue their message and return 1.
    bool IsWebSocketConnected() const;
    int SendWebConnectState();  // then the play state; that call's result
    int SendWebPlayState(const char* pszState = nullptr);
    int SendWebMixerState(const char* pszText = "");
    int SendWebMixerClick(int n);  // only for a serial mixer; 1 either way when connected
    // An empty client id turns live audio off, any other on, before the message is queued.
    int SendWebAudioSource(const std::string& strClientId, int nChannels, int nSampleRate, const WebAudioSource& src);
    // Data text that does not parse is sent as null data. Any thread.
    int SendWebCommandJson(const std::string& strOperation, const std::string& strDataText);
    int SendWebCommandValue(const std::string& strOperation, const Json::Value& data);
    // The operation is lower-cased.
    int SendWebCommand(const QString& strOperation, const QString& strDataText);
    int SendWebCommandFormat(const QString& strOperation, const char* pszFormat, ...)
        __attribute__((format(printf, 3, 4)));

private:
    const IWebFrameState* m_pState;
    CWebSocketThread* m_pThread;
};
