/*
 * Converts the stored texts of the serial port, bill acceptor and power code settings to structs
 * and back, and checks port names and typed codes. Each Parse takes the word before the first
 * comma as the on/off state, then finds the other values by their "key=" names, so Format has to
 * keep writing those names. A newly set power code is held as a digest, so it can be compared but
 * not read back.
 */
#include "settings/prefs/CommSettings.h"

#include <QRegularExpression>

#include "settings/mixer/MixerSettings.h"
#include "settings/mixer/SerialWnd.h"
#include "settings/panel/FanfarePanel.h"
#include "shell/PasswordDigest.h"

namespace commsettings {

namespace {

// Reads the signed number right after the first occurrence of pszKey, which includes its "=". The
// default applies only when the key is absent; a key with no digits after it gives 0. For
// "music=-3 disc=5" and "music=" the result is -3.
int NumberAfter(const QString& strText, const char* pszKey, int nDefault, bool* pbFound = nullptr)
{
    const int n = strText.indexOf(QLatin1String(pszKey));
    if (pbFound)
        *pbFound = n >= 0;
    if (n < 0)
        return nDefault;
    int i = n + static_cast<int>(qstrlen(pszKey));
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '-' || strText[i] == '+'))
        bNegative = strText[i++] == '-';
    qint64 v = 0;
    while (i < strText.size() && strText[i].isDigit() && v < 0x7FFFFFFF)
        v = v * 10 + strText[i++].digitValue();
    return static_cast<int>(bNegative ? -v : v);
}

QString FirstField(const QString& strText)
{
    const int comma = strText.indexOf(QLatin1Char(','));
    return (comma < 0 ? strText : strText.left(comma)).trimmed();
}

}  // namespace

void PortSettings::Parse(const QString& strText)
{
    if (strText.isEmpty())
        return;
    bEnabled = FirstField(strText) == QLatin1String("Enable");
    strPort = mixersettings::PortNameOfSetting(strText);
    // A missing or unlisted baud rate gives index -1, which the next step replaces with the
    // default.
    nBaudIndex = mixersettings::BaudTexts().indexOf(QString::number(NumberAfter(strText, "baud=", 0)));
    if (nBaudIndex < 0)
        nBaudIndex = kDefaultBaudIndex;
    const int nData = NumberAfter(strText, "data=", 8);
    // The index counts from 5 data bits: data=7 gives 2, and anything outside 5 to 7 gives 3, the
    // 8-bit entry.
    nDataIndex = nData >= 5 && nData <= 7 ? nData - 5 : 3;
    const int nPar = NumberAfter(strText, "parity=", 0);
    nParity = nPar >= 1 && nPar <= 4 ? nPar : 0;
    const int nStop = NumberAfter(strText, "stop=", 0);
    nStopBits = nStop == 1 || nStop == 2 ? nStop : 0;
    const int nFl = NumberAfter(strText, "flow=", 0);
    nFlow = nFl == 1 || nFl == 2 ? nFl : 0;
}

QString PortSettings::Format() const
{
    // An index outside the lists falls back to 115200 and 8 bits. Only the first character of the
    // data text is written, so "8 bits" becomes data=8, which Parse can read.
    const QString baud = mixersettings::BaudTexts().value(nBaudIndex, QStringLiteral("115200"));
    const QString data = mixersettings::DataBitTexts().value(nDataIndex, QStringLiteral("8 bits"));
    return QStringLiteral("%1, %2: baud=%3 data=%4 parity=%5 stop=%6 flow=%7")
        .arg(bEnabled ? "Enable" : "Disable", strPort, baud, data.left(1))
        .arg(nParity)
        .arg(nStopBits)
        .arg(nFlow);
}

void BillSettings::Parse(const QString& strText)
{
    if (strText.isEmpty())
        return;
    bEnabled = FirstField(strText) == QLatin1String("Enable");
    // The present value is passed as the default, so a key missing from the text leaves its member
    // unchanged.
    nCreditPerDollar = NumberAfter(strText, "credit=", nCreditPerDollar);
    nKaraokeDebit = NumberAfter(strText, "karaoke=", nKaraokeDebit);
    nMusicDebit = NumberAfter(strText, "music=", nMusicDebit);
    nDiscDebit = NumberAfter(strText, "disc=", nDiscDebit);
}

QString BillSettings::Format() const
{
    return QString::asprintf("%s, credit=%d karaoke=%d music=%d disc=%d", bEnabled ? "Enable" : "Disable",
                             nCreditPerDollar, nKaraokeDebit, nMusicDebit, nDiscDebit);
}

void PowerSettings::Parse(const QString& strText)
{
    if (strText.isEmpty())
        return;
    bEnabled = FirstField(strText) == QLatin1String("Enable");
    // A digest wins over a plain code. It is kept with its "pbkdf2=" prefix through to the end of
    // the text, while a plain code is the four characters after "power=".
    const int nDigest = strText.indexOf(QLatin1String("pbkdf2="));
    const int nPlain = strText.indexOf(QLatin1String("power="));
    if (nDigest >= 0)
        strStored = strText.mid(nDigest).trimmed();
    else if (nPlain >= 0)
        strStored = strText.mid(nPlain + 6, 4);
    else
        strStored.clear();
    // An older plain code counts only as four digits, as the dialog and the frame always took it.
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]{4}$"));
    if (IsLegacyPlain() && !kDigits.match(strStored).hasMatch())
        strStored.clear();
    // The state word alone can't switch the lock on: "Enable, power=12" fails the four-digit test,
    // loses its code and loads as disabled.
    if (!HasCode())
        bEnabled = false;
}

QString PowerSettings::Format() const
{
    const QString strDigest = PasswordDigestOf(strStored);
    // The code is checked again here because bEnabled is a public member and can be set without
    // one.
    const char* pszState = bEnabled && HasCode() ? "Enable" : "Disable";
    // Without a code the legacy shape stays, with nothing after "power=".
    return strDigest.isEmpty() ? QStringLiteral("%1, power=").arg(QString::fromLatin1(pszState))
                               : QStringLiteral("%1, %2").arg(QString::fromLatin1(pszState), strDigest);
}

void PowerSettings::SetCode(const QString& strCode)
{
    strStored = MakePasswordDigest(strCode);
}

bool PowerSettings::Matches(const QString& strCode) const
{
    return PasswordMatches(strStored, strCode);
}

bool IsAcceptablePowerCode(const QString& strCode)
{
    // "12ab" passes with 12 and "abcd" with 0, but "-123" is refused. The digits-only test in
    // Parse applies just to plain stored codes.
    return strCode.size() == 4 && CSearchDialog::LeadingNumber(strCode) >= 0;
}

QStringList PortList(const QString& strComPorts, const QString& strPort, int& nSelected)
{
    QStringList list;
    for (const QString& strName : strComPorts.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString s = strName;
        // Searching from the end skips earlier parentheses: "Adapter (B) (COM4)" yields COM4. A
        // name without any is tested whole.
        const int open = s.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            s = s.mid(open + 1);
            s.remove(QLatin1Char(')'));
        }
        s = s.trimmed();
        if (s.startsWith(QLatin1String("COM")) || s.startsWith(QLatin1String("/dev/")))
            list.append(s);
    }
    // A strPort that isn't listed gives -1 from indexOf, raised to 0 so the first entry is
    // selected.
    nSelected = list.isEmpty() ? -1 : std::max(0, static_cast<int>(list.indexOf(strPort)));
    return list;
}

bool IsValidPortName(const QString& strPort)
{
    // Accepts COM1 to COM999, in capitals and without leading zeros; COM0 and COM01 fail.
    static const QRegularExpression reCom(QStringLiteral("^COM[1-9][0-9]{0,2}$"));
    if (reCom.match(strPort).hasMatch())
        return true;
    return strPort.startsWith(QLatin1String("/dev/")) && !CSerialWnd::DevicePath(strPort).isEmpty();
}

}  // namespace commsettings
