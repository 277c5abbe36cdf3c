/*
 * Converts the mixer settings between their stored text and the list indexes, flags and numbers
 * used by the settings pages. Read and Write move single entries of one section, and the Parse and
 * Format functions of each settings type translate them. The parsers keep the existing members
 * when the text is empty, and most bad fields fall back to a fixed choice, so a damaged entry
 * still gives a usable page. The order of the text lists is part of the format, because positions
 * in them are stored or computed from.
 */
#include "settings/mixer/MixerSettings.h"

#include <QHostAddress>

#include "shell/IniFile.h"
#include "shell/Paths.h"

namespace mixersettings {

namespace {

// Reads the digits that directly follow the key: "baud=" in "baud=38400 data=8" gives 38400. A
// missing key, a space or a sign in that place gives the default.
int NumberAfter(const QString& str, const char* pszKey, int nDefault)
{
    const int at = str.indexOf(QLatin1String(pszKey));
    if (at < 0)
        return nDefault;
    int i = at + static_cast<int>(qstrlen(pszKey));
    int n = 0;
    bool bAny = false;
    // The limit stops the loop after nine significant digits, at most 999999999, so n cannot
    // overflow an int.
    for (; i < str.size() && str[i].isDigit() && n < 100000000; ++i) {
        n = n * 10 + str[i].digitValue();
        bAny = true;
    }
    // The flag keeps a written 0 apart from a missing number.
    return bAny ? n : nDefault;
}

}  // namespace

const QStringList& BaudTexts()
{
    static const QStringList list{"1200",  "2400",  "4800",  "9600",   "14400",  "19200",
                                  "38400", "56000", "57600", "115200", "128000", "256000"};
    return list;
}

const QStringList& DataBitTexts()
{
    static const QStringList list{"5 bits", "6 bits", "7 bits", "8 bits"};
    return list;
}

// The position is written to the settings as the parity number, so entries must not be moved; the
// same holds for the stop bit and flow lists.
const QStringList& ParityTexts()
{
    static const QStringList list{"None", "Odd", "Even", "Mark", "Space"};
    return list;
}

const QStringList& StopBitTexts()
{
    static const QStringList list{"1 bit", "1.5 bit", "2 bits"};
    return list;
}

const QStringList& FlowTexts()
{
    static const QStringList list{"Off", "Software(Xon/Xoff)", "Hadware(TRS/CTS)"};
    return list;
}

const QStringList& ClientPortTexts()
{
    // PortIndex computes positions by subtracting 5001, so this list has to stay consecutive from
    // that number.
    static const QStringList list{"5001", "5002", "5003", "5004", "5005", "5006"};
    return list;
}

QString Read(const QString& strKey)
{
    // A missing entry comes back as an empty string, which the parsers take as "keep the
    // defaults".
    return ReadIniString(QString::fromLatin1(kszSection), strKey, QString());
}

bool Write(const QString& strKey, const QString& strValue)
{
    // The application's open settings object is used when there is one; otherwise the value goes
    // straight to the file in the documents folder.
    if (CIniFile* pIni = GetAppIniFile())
        return pIni->WriteString(QString::fromLatin1(kszSection), strKey, strValue);
    return WritePrivateProfileString(QString::fromLatin1(kszSection), strKey, strValue,
                                     GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
}

QString PortNameOfSetting(const QString& strText)
{
    // "Enable, COM3: baud=38400" gives "COM3". A name without COM, as in "Enable, /dev/ttyS0:
    // baud=9600", is taken from between the comma and the colon instead.
    const int com = strText.indexOf(QLatin1String("COM"));
    if (com >= 0) {
        const int colon = strText.indexOf(QLatin1Char(':'), com);
        return (colon < 0 ? strText.mid(com) : strText.mid(com, colon - com)).trimmed();
    }
    const int comma = strText.indexOf(QLatin1Char(','));
    // Without a comma the index is -1, so this search and the cut below both start at 0.
    const int colon = strText.indexOf(QLatin1Char(':'), comma + 1);
    return (colon < 0 ? strText.mid(comma + 1) : strText.mid(comma + 1, colon - comma - 1)).trimmed();
}

void SerialSettings::ParsePort(const QString& strText)
{
    if (strText.isEmpty())
        return;
    const int comma = strText.indexOf(QLatin1Char(','));
    bEnabled = (comma < 0 ? strText : strText.left(comma)) == QLatin1String("Enable");
    strPort = PortNameOfSetting(strText);
    const int nBaud = NumberAfter(strText, "baud=", 0);
    // The rate is looked up as text, so a missing or unlisted one gives -1 and then position 6,
    // which is 38400.
    nBaudIndex = BaudTexts().indexOf(QString::number(nBaud));
    if (nBaudIndex < 0)
        nBaudIndex = 6;
    const int nData = NumberAfter(strText, "data=", 8);
    // 5 to 7 bits become positions 0 to 2; everything else, including a missing number, becomes
    // position 3, 8 bits.
    nDataIndex = nData >= 5 && nData <= 7 ? nData - 5 : 3;
    const int nPar = NumberAfter(strText, "parity=", 0);
    nParity = nPar >= 1 && nPar <= 4 ? nPar : 0;
    const int nStop = NumberAfter(strText, "stop=", 0);
    nStopBits = nStop == 1 || nStop == 2 ? nStop : 0;
    const int nFl = NumberAfter(strText, "flow=", 0);
    nFlow = nFl == 1 || nFl == 2 ? nFl : 0;
}

unsigned HexMaskOf(const QString& strText)
{
    QString hex = strText.trimmed();
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    // Text that is not hexadecimal gives 0, an empty mask.
    return hex.toUInt(nullptr, 16);
}

void SerialSettings::ParseValue(const QString& strText)
{
    if (strText.isEmpty())
        return;
    nInput = strText.trimmed().section(QLatin1Char(','), 0, 0).trimmed().toInt();
    const int comma = strText.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    const unsigned nMask = HexMaskOf(strText.mid(comma + 1));
    // Bit n stands for parameter n: "1,0x5" selects input 1 and shows parameters 0 and 2. Without
    // a comma the function has returned above and the flags are kept.
    for (int n = 0; n < 19; ++n)
        abShow[n] = (nMask >> n) & 1u;
}

QString SerialSettings::FormatPort() const
{
    // The fallback covers an index outside the list, such as -1 from a box without a selection,
    // and guarantees a first character for data.at(0), which writes "8 bits" as 8.
    const QString data = DataBitTexts().value(nDataIndex, QStringLiteral("8 bits"));
    return QString::asprintf("%s, %s: baud=%s data=%c parity=%d stop=%d flow=%d", bEnabled ? "Enable" : "Disable",
                             qUtf8Printable(strPort), qUtf8Printable(BaudTexts().value(nBaudIndex, "38400")),
                             data.at(0).toLatin1(), nParity, nStopBits, nFlow);
}

QString SerialSettings::FormatValue() const
{
    unsigned nMask = 0;
    for (int n = 0; n < 19; ++n)
        if (abShow[n])
            nMask |= 1u << n;
    return QString::asprintf("%d,0x%x", nInput, nMask);
}

bool ParseProfile(const QString& strText, std::array<int, 19>& anValues)
{
    const QString text = strText.trimmed();
    // 38 characters are two hexadecimal digits for each of the 19 values; anything beyond them is
    // ignored.
    if (text.size() < 38)
        return false;
    for (int n = 0; n < 19; ++n) {
        bool bOk = false;
        const int nByte = text.mid(2 * n, 2).toInt(&bOk, 16);
        if (!bOk)
            return false;
        // The byte is read as signed: "e2" is 226 and becomes -30. FormatProfile does the reverse,
        // so a value must lie between -128 and 127 to survive the round trip.
        anValues[n] = static_cast<signed char>(nByte);
    }
    return true;
}

QString FormatProfile(const std::array<int, 19>& anValues)
{
    QString text;
    for (int v : anValues)
        text += QString::asprintf("%02x", v & 0xFF);
    return text;
}

QStringList PortList(const QString& strComPorts, const QString& strPort, int& nSelected)
{
    QStringList list;
    nSelected = 0;
    for (const QString& name : strComPorts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString port = name;
        // The last bracket is used, because a description may contain brackets of its own:
        // "Adapter (A) (COM3)" gives "COM3".
        const int open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            port = name.mid(open + 1);
            port.remove(QLatin1Char(')'));
        }
        port = port.trimmed();
        if (!port.startsWith(QLatin1String("COM")) && !port.startsWith(QLatin1String("/dev/")))
            continue;
        list.append(port);
        // The position is counted in the filtered list, so skipped names do not shift it. If the
        // port is absent, nSelected stays 0.
        if (port == strPort)
            nSelected = static_cast<int>(list.size()) - 1;
    }
    // COM1 is offered when no names were passed at all; names that were all filtered out leave the
    // list empty, which the caller has to handle.
    if (strComPorts.isEmpty())
        list.append(QStringLiteral("COM1"));
    return list;
}

void ClientSettings::ParsePort(const QString& strText)
{
    if (strText.isEmpty())
        return;
    const int comma = strText.indexOf(QLatin1Char(','));
    bEnabled = (comma < 0 ? strText : strText.left(comma)) == QLatin1String("Enable");
    // Without a comma just the enable flag is taken, and port and address keep their values.
    if (comma < 0)
        return;
    const QString rest = strText.mid(comma + 1);
    const int colon = rest.indexOf(QLatin1Char(':'));
    nPort = (colon < 0 ? rest : rest.left(colon)).trimmed().toInt();
    strAddress = colon < 0 ? QString() : rest.mid(colon + 1).trimmed();
}

int ClientSettings::PortIndex() const
{
    if (nPort == 0)
        return 0;
    // 5003 gives position 2, and a port outside the list gives -1, no selection. Port 0 was
    // handled above as the first entry.
    return nPort >= 5001 && nPort <= 5006 ? nPort - 5001 : -1;
}

QString ClientSettings::FormatPort(bool bEnable, const QString& strPortText, const std::array<int, 4>& anAddress)
{
    return QString::asprintf("%s, %s: %d.%d.%d.%d", bEnable ? "Enable" : "Disable", qUtf8Printable(strPortText),
                             anAddress[0], anAddress[1], anAddress[2], anAddress[3]);
}

bool ParseAddress(const QString& strText, std::array<int, 4>& anAddress)
{
    const QStringList parts = strText.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool bOk = false;
        const int n = parts[i].toInt(&bOk);
        if (!bOk || n < 0 || n > 255)
            return false;
        // The parts are stored as they are checked, so after a false result the array may be
        // partly changed and must not be used.
        anAddress[i] = n;
    }
    return true;
}

std::array<int, 12> ClientBoxesOfMask(unsigned nMask)
{
    // First and last bit of each box, in the page's order.
    static const int kBits[12][2] = {{0, 0},   {1, 3},   {4, 4},   {5, 7},   {8, 8},   {9, 11},
                                     {12, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17}};
    // A box is set if at least one bit of its range is set: mask 0x4 has bit 2, which lies in the
    // range 1 to 3 and sets box 1.
    std::array<int, 12> boxes{};
    for (int b = 0; b < 12; ++b)
        for (int bit = kBits[b][0]; bit <= kBits[b][1]; ++bit)
            if (nMask & (1u << bit))
                boxes[b] = 1;
    return boxes;
}

}  // namespace mixersettings
