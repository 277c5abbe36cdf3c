/*
 * Turns snapshots of the player's state into JSON and queues them as commands on the websocket
 * link thread. The builders in webmsg work from their arguments and the mixer table alone. The
 * CWebStateSender methods check the link first, fetch a fresh snapshot from m_pState where they
 * need one, pass it to a builder and end in SendWebCommandValue, which adds the operation and
 * client id and hands the text to the thread. The mixer table ties the state list and the click
 * message together: one index selects the control's row, its level and its mask bit.
 */
#include "remote/websocket/WebStateMessages.h"

#include <cstdarg>
#include <cstdio>

#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebSocketThread.h"

// The row order is part of the protocol: row n belongs to arrValues[n] and to bit n of the mixer's
// mask, so moving a row shifts both. The nKey values leave room for the "plus" command at nKey +
// 1.
const std::array<WebMixerControl, kWebMixerControlCount> kWebMixerControls = {{
    {"Master", -61, 0, 0.5f, 528, 0},   {"Balance", 0, 40, 1.0f, 580, 20},  {"Music", -61, 0, 0.5f, 530, -30},
    {"MIC", -51, 12, 0.5f, 536, -18},   {"Effect", -61, 0, 0.5f, 544, -24}, {"Sub", -41, 20, 0.5f, 532, -16},
    {"Center", -61, 0, 0.5f, 534, -20}, {"MIC 1", -51, 12, 0.5f, 546, -20}, {"MIC 2", -51, 12, 0.5f, 548, -20},
    {"MIC 3", -51, 12, 0.5f, 550, -20}, {"MIC 4", -51, 12, 0.5f, 552, -20}, {"MIC 5", -51, 12, 0.5f, 560, -20},
    {"Echo", -61, 0, 0.5f, 562, -7},    {"Reverb", -61, 0, 0.5f, 564, -15}, {"L Delay", 0, 50, 0.1f, 566, 0},
    {"R Delay", 0, 50, 0.1f, 568, 0},   {"C Delay", 0, 50, 0.1f, 576, 0},   {"S Delay", 0, 50, 0.1f, 578, 0},
    {"Pitch", 0, 14, 1.0f, 592, 7},
}};

std::string WebMixerControlId(int n)
{
    // An index outside the table gives an empty id instead of reading past the array.
    if (n < 0 || n >= kWebMixerControlCount)
        return {};
    std::string s;
    // Drops blanks and lower-cases ASCII letters by hand, so the id does not depend on the locale:
    // "L Delay" becomes "ldelay".
    for (const char* p = kWebMixerControls[static_cast<size_t>(n)].pszLabel; *p; ++p)
        if (*p != ' ')
            s += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    return s;
}

namespace webmsg {

std::string MaskedSecret(const QString& strText)
{
    // The length is QString's count of UTF-16 units. An empty text stays empty, which is how the
    // browsers tell that no code is set.
    return std::string(static_cast<size_t>(strText.size()), '*');
}

Json::Value ConnectStateData(const WebConnectState& s)
{
    Json::Value d(Json::objectValue);
    d["type"] = "connect";
    d["enableUser"] = s.bEnableUser;
    d["userMaximum"] = s.nUserMaximum;
    d["karaoke"] = s.bKaraoke;
    d["liveAudio"] = s.bLiveAudio;
    d["netCast"] = s.bNetCast;
    d["liveCamera"] = s.bLiveCamera;
    d["webBrowser"] = s.bWebBrowser;
    d["lockString"] = MaskedSecret(s.strLockString);
    d["mediaControls"] = s.bMediaControls;
    d["hiddenReserve"] = s.bHiddenReserve;
    d["hiddenMixer"] = s.bHiddenMixer;
    d["previewUnlimited"] = s.bPreviewUnlimited;
    d["joinCode"] = s.bJoinCode && !s.strJoinString.isEmpty();
    d["joinString"] = Utf8Value(s.strJoinString);
    d["programMode"] = s.nProgramMode;
    d["recordState"] = s.nRecordState;
    d["passKeys"] = s.nPassKeys;
    d["soundState"] = s.bSoundState;
    d["displayState"] = s.nDisplayState;
    d["standbyTitle"] = Utf8Value(s.strStandbyTitle);
    d["selectTitle"] = Utf8Value(s.strSelectTitle);
    d["billState"] = s.nBillState;
    d["creditCount"] = s.nCreditCount;
    d["karaokeCount"] = s.nKaraokeCount;
    d["musicCount"] = s.nMusicCount;
    d["discCount"] = s.nDiscCount;
    d["coinCount"] = s.nCoinCount;
    d["coinEmpty"] = s.nCoinEmpty;
    d["powerState"] = s.nPowerState;
    // Only the lowest bit is sent: counts of 4 and 5 go out as 0 and 1.
    d["inputCount"] = s.nInputCount & 1;
    d["inputCode"] = MaskedSecret(s.strInputCode);
    return d;
}

Json::Value PlayStateData(const WebPlayState& s, const std::string& strState)
{
    Json::Value d(Json::objectValue);
    d["type"] = "play";
    // The state word is settled in three steps, the later ones winning: the banner, then the word
    // of an open song, then strState when it is not empty.
    std::string strWord = s.strBanner.toUtf8().toStdString();
    if (s.bSongOpen) {
        // The stop flag outranks the play state, so a song still marked Playing or Paused reports
        // "Stop" once the flag is set.
        if (s.nPlayState == WebPlayState::Stopped || s.bStopFlag)
            strWord = "Stop";
        else if (s.nPlayState == WebPlayState::Paused)
            strWord = "Pause";
        else
            strWord = "Play";
    }
    if (!strState.empty())
        strWord = strState;
    d["state"] = strWord;
    if (s.bSongOpen) {
        // The position keeps its fraction while the duration is cut to whole seconds by integer
        // division: 12345 hundredths give a time of 123.45 but a duration of 123.
        d["time"] = s.nPosition100ths / 100.0;
        d["duration"] = s.nDuration100ths / 100;
    } else {
        // Without an open song the stored values are sent as they are, with no division by 100.
        d["time"] = s.nStoredTime;
        d["duration"] = s.nStoredDuration;
    }
    d["pitch"] = s.nPitch;
    d["tempo"] = s.nTempo;
    d["backG"] = s.nBackG;
    d["foreG"] = s.nForeG;
    d["vocal"] = Utf8Value(s.strVocal);
    d["ram"] = s.nRam;
    d["cpu"] = s.nCpu;
    d["fps"] = s.nFps;
    d["soundState"] = s.bSoundState;
    d["displayState"] = s.nDisplayState;
    d["songNumber"] = s.nSongNumber;
    d["songTitle"] = Utf8Value(s.strSongTitle);
    d["jukeState"] = s.nJukeState;
    d["jukeText"] = Utf8Value(s.strJukeText);
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%d", s.nLargestSongNumber);
    // The pad has five digits up to song number 99999 and six from 100000 on; shorter numbers
    // still give 5 and longer ones still give 6.
    d["numberPad"] = std::string(szNumber).size() < 6 ? 5 : 6;
    d["reserveState"] = s.nReserveState;
    Json::Value reserve(Json::arrayValue);
    for (unsigned n : s.arrReserveNumbers)
        reserve.append(Json::UInt(n));
    d["reserveString"] = reserve;
    return d;
}

Json::Value MixerStateData(const WebMixerState& s, const std::string& strText)
{
    const QStringList fields = s.strValueText.split(QLatin1Char(','));
    // QStringList::value yields an empty string for a missing field, so an empty value text gives
    // source 0 and leaves bOk false rather than failing.
    const int nSource = fields.value(0).trimmed().toInt();
    bool bOk = false;
    const uint nMask = fields.value(1).trimmed().toUInt(&bOk, 16);
    Json::Value d(Json::objectValue);
    d["enable"] = s.bEnable;
    d["type"] = s.nType;
    d["source"] = nSource;
    d["text"] = strText;
    Json::Value list(Json::arrayValue);
    for (int n = 0; n < kWebMixerControlCount; ++n) {
        const WebMixerControl& c = kWebMixerControls[static_cast<size_t>(n)];
        Json::Value o(Json::objectValue);
        o["id"] = WebMixerControlId(n);
        o["label"] = c.pszLabel;
        o["min"] = c.nMin;
        o["max"] = c.nMax;
        o["fstep"] = static_cast<double>(c.fStep);
        o["key"] = c.nKey;
        o["value"] = s.arrValues[static_cast<size_t>(n)];
        o["default"] = c.nDefault;
        // A control shows only when the mask parsed and its bit is set. For "2,5" the source is 2
        // and bits 0 and 2 leave Master and Music visible; an unreadable mask hides the whole
        // list.
        o["hidden"] = !(bOk && ((nMask >> n) & 1u));
        list.append(o);
    }
    d["list"] = list;
    return d;
}

Json::Value AudioSourceData(const std::string& strClientId, int nChannels, int nSampleRate, const WebAudioSource& src)
{
    Json::Value d(Json::objectValue);
    d["clientId"] = strClientId;
    d["channels"] = nChannels;
    d["sampleRate"] = nSampleRate;
    // An empty client id means live audio is being turned off, so no song source goes with it.
    if (!strClientId.empty()) {
        Json::Value s(Json::objectValue);
        // The type is the lyric file's extension with its dot, such as ".mid", or empty when the
        // name has no dot.
        const qsizetype nDot = src.strLyricFile.lastIndexOf(QLatin1Char('.'));
        s["type"] = Utf8Value(nDot >= 0 ? src.strLyricFile.mid(nDot) : QString());
        s["number"] = Utf8Value(src.strNumber);
        s["music"] = Utf8Value(src.strMusicFile);
        s["lyric"] = Utf8Value(src.strLyricFile);
        d["source"] = s;
    }
    return d;
}

}  // namespace webmsg

bool CWebStateSender::IsWebSocketConnected() const
{
    return m_pThread && m_pThread->IsConnected();
}

int CWebStateSender::SendWebCommandValue(const std::string& strOperation, const Json::Value& data)
{
    if (!IsWebSocketConnected())
        return 0;
    // The 1 returned below reports the link check alone; SendText's own result is not passed on.
    m_pThread->SendText(webmsg::CommandText(strOperation, data, m_pThread->GetClientId()));
    return 1;
}

int CWebStateSender::SendWebConnectState()
{
    if (!IsWebSocketConnected() || !m_pState)
        return 0;
    // The connect state is queued before the play state, so it leaves first.
    SendWebCommandValue("text", webmsg::ConnectStateData(m_pState->GetWebConnectState()));
    return SendWebPlayState(nullptr);
}

int CWebStateSender::SendWebPlayState(const char* pszState)
{
    if (!IsWebSocketConnected() || !m_pState)
        return 0;
    // A null pointer becomes an empty text here, because a std::string must not be built from
    // null; empty keeps the computed state word.
    return SendWebCommandValue("text", webmsg::PlayStateData(m_pState->GetWebPlayState(), pszState ? pszState : ""));
}

int CWebStateSender::SendWebMixerState(const char* pszText)
{
    if (!IsWebSocketConnected() || !m_pState)
        return 0;
    return SendWebCommandValue("mixer", webmsg::MixerStateData(m_pState->GetWebMixerState(), pszText ? pszText : ""));
}

int CWebStateSender::SendWebMixerClick(int n)
{
    if (!IsWebSocketConnected() || !m_pState)
        return 0;
    // One snapshot serves both the type check and the level, so the two belong to the same moment.
    const WebMixerState mixer = m_pState->GetWebMixerState();
    // A mixer that is not serial, or an index outside the table, queues nothing yet returns 1. The
    // range check also guards the arrValues access below.
    if (mixer.nType != 0 || n < 0 || n >= kWebMixerControlCount)
        return 1;
    Json::Value d(Json::objectValue);
    d["type"] = "mixer";
    d["click"] = WebMixerControlId(n);
    d["value"] = mixer.arrValues[static_cast<size_t>(n)];
    SendWebCommandValue("text", d);
    return 1;
}

int CWebStateSender::SendWebAudioSource(const std::string& strClientId, int nChannels, int nSampleRate,
                                        const WebAudioSource& src)
{
    // With the link down this returns before live audio is switched, so its state stays as it was.
    if (!IsWebSocketConnected())
        return 0;
    // The camera streamer, when linked, learns of the new format before the browsers do.
    if (strClientId.empty())
        m_pThread->DisableAudioStream();
    else
        m_pThread->EnableAudioStream(nChannels, nSampleRate);
    return SendWebCommandValue("client", webmsg::AudioSourceData(strClientId, nChannels, nSampleRate, src));
}

int CWebStateSender::SendWebCommandJson(const std::string& strOperation, const std::string& strDataText)
{
    if (!IsWebSocketConnected())
        return 0;
    // The text is parsed and then written again as part of the command, so malformed text cannot
    // break the JSON around it.
    Json::Value data;
    webmsg::ParseJson(QByteArray::fromStdString(strDataText), data);  // null when it does not parse
    return SendWebCommandValue(strOperation, data);
}

int CWebStateSender::SendWebCommand(const QString& strOperation, const QString& strDataText)
{
    return SendWebCommandJson(strOperation.toLower().toUtf8().toStdString(), strDataText.toUtf8().toStdString());
}

int CWebStateSender::SendWebCommandFormat(const QString& strOperation, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // pszFormat follows printf rules: a percent sign meant literally must be doubled, and text for
    // %s is read as UTF-8.
    const QString strData = QString::vasprintf(pszFormat, args);
    va_end(args);
    return SendWebCommand(strOperation, strData);
}
