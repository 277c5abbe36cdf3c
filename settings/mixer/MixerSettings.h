#pragma once
// The stored forms of the mixer link's settings in [Mixer-Settings], apart from the pages that edit
// them: reading and writing the SerialPort, SerialValue, SerialProfile, ClientPort and ClientValue
// texts, and the port-name list of the serial page.
#include <QString>
#include <QStringList>

#include <array>

namespace mixersettings {

inline constexpr const char kszSection[] = "Mixer-Settings";
inline constexpr const char kszClientValue[] = "0x3f111";
inline constexpr unsigned kClientMask = 0x3f111;
// The network page's address when none is stored.
inline constexpr const char kszDefaultAddress[] = "192.168.1.100";

const QStringList& BaudTexts();     // "1200" ... "256000"
const QStringList& DataBitTexts();  // "5 bits" ... "8 bits"
const QStringList& ParityTexts();
const QStringList& StopBitTexts();
const QStringList& FlowTexts();
const QStringList& ClientPortTexts();  // "5001" ... "5006"

// The program's settings file: read through the application's file, written at once.
QString Read(const QString& strKey);
bool Write(const QString& strKey, const QString& strValue);

// The serial page's data.
struct SerialSettings {
    bool bEnabled = false;
    QString strPort = QStringLiteral("COM1");
    int nBaudIndex = 6;
    int nDataIndex = 3;
    int nParity = 0;
    int nStopBits = 0;
    int nFlow = 0;
    int nInput = 0;
    // "show" flags, bit n for parameter n; the defaults of the page's "Defaults" button.
    std::array<int, 19> abShow{1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0};

    // From a SerialPort text; an empty text leaves the defaults.
    void ParsePort(const QString& strText);
    void ParseValue(const QString& strText);
    QString FormatPort() const;
    QString FormatValue() const;
};

// The port name inside a SerialPort text: from "COM" up to ":", or a device path in its place.
QString PortNameOfSetting(const QString& strText);

// The 19 profile values of a SerialProfile text; false when it is not 38 hexadecimal digits.
bool ParseProfile(const QString& strText, std::array<int, 19>& anValues);
QString FormatProfile(const std::array<int, 19>& anValues);

// The serial page's port list from the frame's ";"-joined friendly names: the text inside the last
// parentheses (or the whole name), kept when it is a "COM" port or a device path. nSelected is the
// last entry equal to strPort, else 0; an empty list gives "COM1".
QStringList PortList(const QString& strComPorts, const QString& strPort, int& nSelected);

// The network page's data.
struct ClientSettings {
    bool bEnabled = false;
    int nPort = 0;       // as stored; 0 when missing
    QString strAddress;  // as stored, trimmed; empty when missing
    std::array<int, 12> abShow{};

    void ParsePort(const QString& strText);
    // Entry of the port list: port - 5001, 0 for a missing port, -1 outside 5001-5006.
    int PortIndex() const;
    // "Enable, 5001: 192.0.2.10" with the port list's text and the four address bytes.
    static QString FormatPort(bool bEnable, const QString& strPortText, const std::array<int, 4>& anAddress);
};

// The four bytes of a dotted IPv4 address; false when the text is not one.
bool ParseAddress(const QString& strText, std::array<int, 4>& anAddress);
// A mask as the settings keep it, "0x3f111" or "3f111"; 0 when the text is no hexadecimal number.
unsigned HexMaskOf(const QString& strText);
// The network page's boxes from a client mask: a box with a range of bits is on when any is set.
std::array<int, 12> ClientBoxesOfMask(unsigned nMask);

}  // namespace mixersettings
