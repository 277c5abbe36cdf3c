#pragma once
// The stored forms of [Comm-Settings]: the serial control port (CommPort), the bill acceptor's
// credit rules (BillAccepter) and the power code (PowerCode). The power code is kept as a salted
// PBKDF2 digest ("Enable, pbkdf2=<rounds>$<salt>$<digest>"); a plain legacy "power=NNNN" is still
// read and is replaced by the digest form the next time the settings are written.
#include <QString>
#include <QStringList>

#include "shell/PasswordDigest.h"

namespace commsettings {

inline constexpr const char kszSection[] = "Comm-Settings";
inline constexpr int kDefaultBaudIndex = 9;  // 115200

struct PortSettings {
    bool bEnabled = false;
    QString strPort = QStringLiteral("COM3");
    int nBaudIndex = kDefaultBaudIndex;
    int nDataIndex = 3;  // "8 bits"
    int nParity = 0;
    int nStopBits = 0;
    int nFlow = 0;

    // An empty text leaves the values as they are.
    void Parse(const QString& strText);
    QString Format() const;
};

struct BillSettings {
    bool bEnabled = false;
    int nCreditPerDollar = 0;
    int nKaraokeDebit = 1;
    int nMusicDebit = 1;
    int nDiscDebit = 5;

    void Parse(const QString& strText);
    QString Format() const;
};

// The power code: off and unset until the operator sets one (there is no built-in code).
struct PowerSettings {
    bool bEnabled = false;
    // The stored digest part ("pbkdf2=..."), or a legacy plain code; empty when none is set.
    QString strStored;

    void Parse(const QString& strText);
    QString Format() const;
    bool HasCode() const { return !strStored.isEmpty(); }
    // Sets a new code: stores its digest with a fresh salt.
    void SetCode(const QString& strCode);
    // True when strCode is the stored code (constant-time comparison of the digests).
    bool Matches(const QString& strCode) const;
    bool IsLegacyPlain() const { return HasCode() && !IsPasswordDigest(strStored); }
};

// The dialog's rule for a typed code: exactly four characters whose leading decimal number (none
// counts as 0) is not negative.
bool IsAcceptablePowerCode(const QString& strCode);

// The port list from the frame's ";"-joined friendly names: each reduced to its text inside the
// last parentheses, kept when it is a "COM" port or a device path. nSelected is the entry equal to
// strPort, else 0 (-1 for an empty list).
QStringList PortList(const QString& strComPorts, const QString& strPort, int& nSelected);

// True when a port name may be stored: a "COMn" name or a device path that resolves to a character
// device under /dev (as the mixer link checks it).
bool IsValidPortName(const QString& strPort);

}  // namespace commsettings
