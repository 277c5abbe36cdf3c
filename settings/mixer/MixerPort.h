#pragma once
// The serial mixer port: the command queue with one command awaiting its reply at a time, the writer
// of command and key frames, the dump blocks and the table of the mixer's 20 parameters.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <mutex>

#include "platform/WinTypes.h"
#include "settings/mixer/SerialWnd.h"

class CMixerView;

class CMixerPort : public CSerialWnd {
public:
    static constexpr int kParameterCount = 20;
    static constexpr int kDumpBlocks = 8;
    // Commands waiting behind the awaited reply; further ones are dropped with a log line.
    static constexpr int kMaxQueue = 512;
    static constexpr int kFrameReplyMs = 50;

    CMixerPort();
    ~CMixerPort() override;

    using CSerialWnd::Open;
    LONG Open(const QString& strPort, CMixerView* pOwner, UINT nComMsg = 0, LPARAM lParam = 0, DWORD dwInQueue = 0,
              DWORD dwOutQueue = 0);
    // Also drops the queue and the wait: nothing can answer them once the port is closed.
    LONG Close() override;

    // Command frame 11 22 33 03 01 cmd L data chk 44 55 66, reply time 50 ms.
    void SendFrame(BYTE nCommand, BYTE nLength, const BYTE* pData);
    // Key frame 99 aa bb key cc dd ee.
    void SendKey(BYTE nKey, int msReply);
    // Writes at once, or queues while a reply is awaited.
    void QueueHex(const QString& strHex, int msReply);
    // Ends the reply wait; the milliseconds since the command went out (0 when nothing was awaited).
    int EndWait(const QString& strName);
    // Writes the first queued command, when there is one.
    void SendNext();

    // The frames as hexadecimal text, for the queue and the trace.
    static QString FrameHex(BYTE nCommand, BYTE nLength, const BYTE* pData);
    static QString KeyHex(BYTE nKey);

    // Where traces go, and how the link tells its errors; the clock in milliseconds (timeGetTime).
    HWND m_hOwner = nullptr;
    std::function<void(const QString&)> m_fnErrorBox;
    std::function<DWORD()> m_fnClock;

    int m_bWaiting = 0;
    DWORD m_dwSentTime = 0;
    DWORD m_dwDeadline = 0;
    QStringList m_aQueue;
    std::mutex m_csQueue;
    int m_bPauseAfterByte = 1;
    int m_nPauseMs = 0;
    int m_bDumping = 0;
    std::array<std::array<BYTE, 128>, kDumpBlocks> m_abDump{};
    std::array<int, kParameterCount> m_anValue{};

    DWORD Now() const;
    void Trace(const QString& strText) const;

private:
    void WriteHex(const QString& strHex, int msReply);
};

// Value of parameter nParam in the units of the settings page and the clients (raw minus the floor).
int MixerValueToDb(const CMixerPort* pPort, int nParam);
// Display text of value nValue of parameter nParam.
QString FormatMixerValue(int nParam, int nValue);

// The parameters' value ranges, page defaults and raw offsets.
struct MixerParameterInfo {
    const char* pszLabel;
    int nOffset;  // value = raw - nOffset
    int nMin;
    int nMax;
    int nDefault;
};
const MixerParameterInfo& GetMixerParameterInfo(int nParam);
