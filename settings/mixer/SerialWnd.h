#pragma once
// A serial port whose events reach an owner window as the registered message
// "CSerialWnd_DefaultComMsg" (wParam MAKELONG(event mask, error flags)). Reads are non-blocking; a
// byte write waits a bounded time for the driver. Only terminal devices under /dev are opened: a port
// name from the settings is never taken as an arbitrary path.
#include <QString>

#include "platform/WinTypes.h"

class QSocketNotifier;

class CSerialWnd {
public:
    enum EHandshake { EHandshakeOff = 0, EHandshakeHardware = 1, EHandshakeSoftware = 2 };
    enum EPort { EPortAvailable = 0, EPortNotAvailable = 1, EPortUnknownError = 2 };
    // Event bits of the posted message.
    static constexpr WORD EEventRecv = 0x0001;
    static constexpr WORD EEventBreak = 0x0040;
    static constexpr WORD EEventError = 0x0080;
    static constexpr WORD EErrorHangUp = 0x0001;

    CSerialWnd();
    virtual ~CSerialWnd();
    CSerialWnd(const CSerialWnd&) = delete;
    CSerialWnd& operator=(const CSerialWnd&) = delete;

    // The device a port name stands for: "COMn" is the n-th built-in port (/dev/ttyS<n-1>), "/dev/..."
    // is taken when it resolves to a character device under /dev; empty for anything else.
    static QString DevicePath(const QString& strPort);
    // EPortAvailable when the device can be opened for reading and writing as a terminal.
    static EPort CheckPort(const QString& strPort);

    // 0 on success, else an errno value. nComMsg 0 = the registered default message.
    virtual LONG Open(const QString& strPort, HWND hWndDest, UINT nComMsg = 0, LPARAM lParam = 0, DWORD dwInQueue = 0,
                      DWORD dwOutQueue = 0);
    // Bits per second with 8 data bits, no parity and one stop bit. 0 on success.
    LONG Setup(int nBaudRate);
    LONG SetupHandshaking(EHandshake eHandshake);
    // What the driver holds, at most nLen bytes; 0 on success (also with nothing read).
    LONG Read(void* pData, DWORD nLen, DWORD* pdwRead);
    // Writes one byte, waiting at most msLimit for the driver to take it; 0 when it was written.
    LONG WriteByte(BYTE b, int msLimit = 1000);
    virtual LONG Close();

    bool IsOpen() const { return m_fd >= 0; }
    const QString& GetDevicePath() const { return m_strDevice; }

private:
    void OnActivated();

    int m_fd = -1;
    QString m_strDevice;
    HWND m_hWndDest = nullptr;
    UINT m_nComMsg = 0;
    LPARAM m_lParam = 0;
    QSocketNotifier* m_pNotifier = nullptr;
};

// Sets any bits-per-second rate (also 14400, 56000, 128000, 256000) on an open terminal; 0 on success.
int SetSerialBaudRate(int fd, int nBaudRate);
