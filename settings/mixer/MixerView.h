#pragma once
// The one owner of the hardware mixer link: a hidden window that the main frame keeps for the whole
// run. It opens the serial link or the TCP client from [Mixer-Settings], runs the serial frame
// protocol and the TCP line protocol on the user-interface thread, keeps the values current and tells
// the frame when they change.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "platform/Messages.h"
#include "settings/mixer/MixerFrameServices.h"

class CMixerPort;
class CMixerSocket;

class CMixerView : public QWidget, public platform::CMessageWindow {
public:
    static constexpr const char* kszSection = "Mixer-Settings";
    static constexpr UINT_PTR kTimerHandshake = 1;
    static constexpr UINT_PTR kTimerClientPoll = 2;
    // Waits for the rest of a device frame whose data hold the end bytes.
    static constexpr UINT_PTR kTimerFrameEnd = 3;
    static constexpr UINT kFrameEndWaitMs = 200;
    static constexpr UINT kHandshakeOpenMs = 1250;
    static constexpr UINT kHandshakeKeyMs = 3000;
    static constexpr UINT kClientPollMs = 250;
    // Received bytes kept while a serial frame or a TCP line is incomplete.
    static constexpr int kMaxSerialInput = 512;
    static constexpr int kMaxClientInput = 64 * 1024;
    static constexpr int kMaxLineQueue = 512;
    // Key steps one command may ask for: the widest parameter range.
    static constexpr unsigned kMaxSteps = 63;
    // Complete trace lines kept for a diagnostic display.
    static constexpr int kMaxTraceLines = 200;

    explicit CMixerView(CMixerFrameServices* pFrame = nullptr, QWidget* pParent = nullptr);
    ~CMixerView() override;

    void SetFrameServices(CMixerFrameServices* pFrame);
    // The clock in milliseconds (timeGetTime) of both sides.
    void SetClock(std::function<DWORD()> fnClock);

    // 1 when neither link is enabled, 0 when a link was started (also when it then failed).
    int OpenFromSettings();
    // The main frame's reset before re-opening: closes the port, forgets the values.
    void ResetLink();
    int CloseClient();
    // Whether the configured link is open now: the serial port, or the TCP socket (connecting or
    // connected). OpenFromSettings reports a start even when the open failed.
    bool IsLinkOpen() const;

    // Serial side.
    void OpenSerial(const QString& strPort, const QString& strSettings);
    void SendParameter(int nId, unsigned nCount);
    // Bytes from the port, as the reader hands them over.
    void ParseSerialInput(const QByteArray& bytes);

    // TCP side.
    void OpenClient(const QString& strAddress, UINT nPort);
    void SendClientCommand(int nId, unsigned nValue);
    void QueueClientLine(const QString& strLine, int msReply);
    QString BuildClientValueText() const;
    void OnClientReceive();
    // One batch of received bytes (what one receive call returned).
    void ProcessClientBytes(const QByteArray& bytes);

    // Texts for clients.
    QString BuildUpdateText(const QString& strName = QString()) const;
    QString BuildVolumeText(const QString& strName = QString()) const;
    QString GetValueText() const;
    QString BuildSerialValueText() const;

    CMixerPort* GetPort() const { return m_pPort; }
    CMixerSocket* GetSocket() const { return m_pSocket; }
    // Complete trace lines, oldest first ("hh:mm:ss-mmm text").
    const QStringList& GetTraceLines() const { return m_arrTraceLines; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnMixerLog(const QString* pText);

    // Common.
    int m_bValuesKnown = 0;
    int m_bClientMode = 0;
    QString m_strValue;
    QString m_strTrace;

    // Serial side.
    CMixerPort* m_pPort = nullptr;
    int m_nHandshake = 0;
    QByteArray m_strSerialInput;
    int m_nConsumed = 0;
    int m_bInFrame = 0;

    // TCP side.
    CMixerSocket* m_pSocket = nullptr;
    int m_bConnected = 0;
    int m_nGreeting = 0;
    DWORD m_dwSentTime = 0;
    int m_nTimeout = 0;
    int m_nPending = 0;
    QString m_strPendingLine;
    QStringList m_aLineQueue;
    QByteArray m_strClientInput;

private:
    void OnSerialEvent(WPARAM wParam);
    void ParseDeviceFrame(const QByteArray& frame);
    void RestoreProfile();
    void AnnounceValues(const QString& strState);
    void Trace(const QString& strText);

    void WriteClientLine(const QString& strLine, int msReply);
    void SendNextClientLine();
    void ClearPending();
    void HandleClientLine(const QString& strLine, bool& bFirstValues);
    void StoreEcho(const QString& strLine);
    void StoreReport(const QString& strLine);
    bool ReadAllValues(const QString& strLine);
    DWORD Now() const;

    CMixerFrameServices* m_pFrame;
    bool m_bAcceptFirstEnd = false;
    std::function<DWORD()> m_fnClock;
    UINT m_nComMsg = 0;
    QStringList m_arrTraceLines;
};
