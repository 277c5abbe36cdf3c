// The TCP side of the mixer view: one line awaiting its reply at a time, the replies and value
// reports, and the value table kept by the socket.
#include <QHostAddress>

#include <algorithm>

#include "settings/mixer/MixerMessages.h"
#include "settings/mixer/MixerSocket.h"
#include "settings/mixer/MixerView.h"
#include "shell/Log.h"

namespace {

// The leading decimal number of a text (blanks and a sign allowed), 0 when there is none.
int LeadingInt(const QString& str, int nFrom = 0)
{
    int i = nFrom;
    while (i < str.size() && str[i] == QLatin1Char(' '))
        ++i;
    int nSign = 1;
    if (i < str.size() && (str[i] == QLatin1Char('-') || str[i] == QLatin1Char('+'))) {
        nSign = str[i] == QLatin1Char('-') ? -1 : 1;
        ++i;
    }
    // 64 bits wide so that n * 10 cannot overflow: n is held at 0x7FFFFFFF after each digit, so
    // "99999999999" gives 2147483647 and the result fits an int with either sign.
    long long n = 0;
    for (; i < str.size() && str[i].isDigit(); ++i) {
        n = n * 10 + str[i].digitValue();
        if (n > 0x7FFFFFFF)
            n = 0x7FFFFFFF;
    }
    return static_cast<int>(nSign * n);
}

// The value after the first "-" of a reply or report.
int ValueAfterDash(const QString& str)
{
    // The search stops at the first dash, so a second one is read as the sign: "*GV03-75!" gives
    // 75 and "*GV03--1!" gives -1. A text without a dash gives 0, the same as a dash with no
    // number behind it.
    const int dash = str.indexOf(QLatin1Char('-'));
    return dash < 0 ? 0 : LeadingInt(str, dash + 1);
}

// One name of the protocol and where its value goes. For a channel name nKind is an offset inside
// a block of five entries and nEntry is unused; for a single value nEntry is the table index
// itself and nChannelAt is unused.
struct NamedEntry {
    const char* pszName;
    int nKind;       // channel kind, or -1 for a single value
    int nEntry;      // the entry of a single value
    int nChannelAt;  // text position of the two-digit channel
};

// Longer names first, as "*GM" would also match "*GMEQ".
constexpr NamedEntry kNames[] = {
    {"RGB", -1, CMixerSocket::kRGB, 0}, {"LEQ", CMixerSocket::kLEQ, 0, 5},  {"MEQ", CMixerSocket::kMEQ, 0, 5},
    {"HEQ", CMixerSocket::kHEQ, 0, 5},  {"CAL", -1, CMixerSocket::kCAL, 0}, {"CAM", -1, CMixerSocket::kCAM, 0},
    {"REC", -1, CMixerSocket::kREC, 0}, {"EFT", -1, CMixerSocket::kEFT, 0}, {"HL", -1, CMixerSocket::kHL, 0},
    {"V", CMixerSocket::kV, 0, 3},      {"M", CMixerSocket::kM, 0, 3},      {"K", -1, CMixerSocket::kK, 0},
};

// The table entry that a text names: the name after nPrefix characters ("*GV03-75!" with 2, "SV01-80!"
// with 1), the channel at text position 3 or 5; -1 for none. nChannel receives the channel (1-6), 0
// for single values.
int EntryOfName(const QString& strText, int nPrefix, int& nChannel)
{
    nChannel = 0;
    for (const NamedEntry& e : kNames) {
        if (strText.mid(nPrefix).startsWith(QLatin1String(e.pszName), Qt::CaseInsensitive)) {
            if (e.nKind < 0)
                return e.nEntry;
            // The fixed position lands on the first channel digit in a report and on the second in
            // an echo, because the echo text has lost its "*". With the channels written 01 to 06
            // both agree: "*GV03" is read as 03 and "SV03" as 3, each giving channel 3.
            nChannel = LeadingInt(strText, e.nChannelAt);
            // Outside input: only the six channels the table has.
            if (nChannel < 1 || nChannel > 6)
                return -1;
            return 5 * (nChannel - 1) + e.nKind;
        }
    }
    return -1;
}

// Where the 28 values of a read-all reply go in the table.
int EntryOfReadAllValue(int i)
{
    // The reply lists one kind of value for all its channels and then the next kind, while the
    // table keeps the values of a channel together. So i = 8, the third value of the second group,
    // lands at 5 * 2 + kM. i must stay below kReadAllCount, as the tail has seven entries for 21
    // to 27.
    if (i < 6)
        return 5 * i + CMixerSocket::kV;
    if (i < 12)
        return 5 * (i - 6) + CMixerSocket::kM;
    if (i < 15)
        return 5 * (i - 12) + CMixerSocket::kLEQ;
    if (i < 18)
        return 5 * (i - 15) + CMixerSocket::kMEQ;
    if (i < 21)
        return 5 * (i - 18) + CMixerSocket::kHEQ;
    constexpr int kTail[] = {CMixerSocket::kK,   CMixerSocket::kEFT, CMixerSocket::kRGB, CMixerSocket::kHL,
                             CMixerSocket::kREC, CMixerSocket::kCAM, CMixerSocket::kCAL};
    return kTail[i - 21];
}

constexpr int kReadAllCount = 28;

}  // namespace

void CMixerView::OpenClient(const QString& strAddress, UINT nPort)
{
    PrintMessage("ClientOpen(%s, %d)\n", qUtf8Printable(strAddress), static_cast<int>(nPort));
    auto* pSocket = new CMixerSocket(this);
    if (!pSocket->Connect(strAddress, nPort)) {
        PrintMessage("Mixer address %s port %u is not an IPv4 address and port\n", qUtf8Printable(strAddress), nPort);
        delete pSocket;
        return;
    }
    // The member is set and the poll timer started after Connect took the address, so a bad
    // address leaves neither a half-made socket nor a running timer.
    m_pSocket = pSocket;
    SetTimer(kTimerClientPoll, kClientPollMs);
}

int CMixerView::CloseClient()
{
    if (m_pSocket) {
        KillTimer(kTimerClientPoll);
        m_pSocket->Close();
        // It may be inside one of its own signals.
        m_pSocket->m_pOwner = nullptr;
        m_pSocket->deleteLater();
        m_pSocket = nullptr;
    }
    m_bConnected = 0;
    m_nGreeting = 0;
    return 0;
}

void CMixerView::SendClientCommand(int nId, unsigned nValue)
{
    const int nValueOut = static_cast<int>(std::min(nValue, 0x7FFFFFFFu));
    QString line;
    if (nId >= 640 && nId <= 663) {
        static const char* const kFormats[] = {"*SV%02d-%d!\r", "*SLEQ%02d-%d!\r", "*SMEQ%02d-%d!\r",
                                               "*SHEQ%02d-%d!\r"};
        // Ids run in fours per channel: 646 gives (646 - 640) / 4 + 1 = 2 and the remainder 2, so
        // the line is "*SMEQ02-...!".
        const int c = (nId - 640) / 4 + 1;
        line = QString::asprintf(kFormats[(nId - 640) % 4], c, nValueOut);
    } else if (nId >= 664 && nId <= 670) {
        static const char* const kFormats[] = {"*SK-%d!\r",   "*SHL-%d!\r",  "*SEFT-%d!\r", "*SRGB-%d!\r",
                                               "*SREC-%d!\r", "*SCAM-%d!\r", "*SCAL-%d!\r"};
        line = QString::asprintf(kFormats[nId - 664], nValueOut);
    } else {
        // Id 0 sends nothing; other ids have no line.
        return;
    }
    QueueClientLine(line, 500);
}

void CMixerView::QueueClientLine(const QString& strLine, int msReply)
{
    if (m_nPending != 0) {
        if (m_aLineQueue.size() >= kMaxLineQueue) {
            PrintMessage("Mixer line queue full, %s dropped\n", qUtf8Printable(strLine.trimmed()));
            return;
        }
        // The reply time travels in front of the line, as in "500|*SV01-80!", and
        // SendNextClientLine splits the two at the first bar.
        m_aLineQueue.append(QStringLiteral("%1|%2").arg(msReply).arg(strLine));
        return;
    }
    WriteClientLine(strLine, msReply);
}

void CMixerView::WriteClientLine(const QString& strLine, int msReply)
{
    // The second character decides which reply ends the wait: 2 for a "*G..." query, 1 for other
    // lines. HandleClientLine treats an "*ok" differently for the two.
    m_nPending = strLine.size() > 1 && strLine[1] == QLatin1Char('G') ? 2 : 1;
    m_strPendingLine = strLine.trimmed();
    m_dwSentTime = Now();
    m_nTimeout = msReply;
    if (!strLine.isEmpty() && m_pSocket) {
        m_pSocket->Send(strLine.toLatin1());
        Trace(QStringLiteral("< ") + m_strPendingLine + QLatin1Char('\n'));
    }
}

void CMixerView::SendNextClientLine()
{
    if (m_aLineQueue.isEmpty())
        return;
    const QString entry = m_aLineQueue.takeFirst();
    const int bar = entry.indexOf(QLatin1Char('|'));
    const int ms = bar < 0 ? 500 : entry.left(bar).toInt();
    WriteClientLine(bar < 0 ? entry : entry.mid(bar + 1), ms);
}

void CMixerView::ClearPending()
{
    m_nPending = 0;
    m_dwSentTime = 0;
    m_nTimeout = 0;
    m_strPendingLine.clear();
}

void CMixerView::OnClientReceive()
{
    if (!m_pSocket)
        return;
    // Each read is one batch; what one event did not take is read on.
    while (m_pSocket && m_pSocket->BytesAvailable() > 0) {
        const QByteArray bytes = m_pSocket->Receive(8191);
        if (bytes.isEmpty())
            break;
        ProcessClientBytes(bytes);
    }
}

void CMixerView::ProcessClientBytes(const QByteArray& bytes)
{
    m_strClientInput.append(bytes);
    m_strClientInput.replace('\r', '\n');
    // One pass of replace turns four line ends into two, so it repeats until single ones are left.
    // A pair split over two batches still yields an empty line, which HandleClientLine passes
    // over.
    while (m_strClientInput.contains("\n\n"))
        m_strClientInput.replace("\n\n", "\n");
    bool bFirstValues = false;
    int nl;
    while ((nl = m_strClientInput.indexOf('\n')) >= 0) {
        const QString line = QString::fromLatin1(m_strClientInput.left(nl));
        m_strClientInput.remove(0, nl + 1);
        HandleClientLine(line, bFirstValues);
    }
    // Measured after the complete lines were taken out, so a large batch of whole lines is not
    // dropped.
    if (m_strClientInput.size() > kMaxClientInput) {
        PrintMessage("Mixer sent %d bytes without a line end, dropped\n", static_cast<int>(m_strClientInput.size()));
        m_strClientInput.clear();
    }
    // The greeting is answered once, after the lines of the batch were handled: 1 means seen, 2
    // means the read-all was requested, and ReadAllValues sets it back to 0.
    if (m_nGreeting == 1) {
        m_nGreeting = 2;
        QueueClientLine(QStringLiteral("*GALL!\r"), 3000);
    }
    if (bFirstValues)
        AnnounceValues(QString());
}

void CMixerView::HandleClientLine(const QString& strLine, bool& bFirstValues)
{
    if (!strLine.isEmpty()) {
        PrintMessage("> %s\n", qUtf8Printable(strLine));
        Trace(QStringLiteral("> ") + strLine + QLatin1Char('\n'));
    }
    if (strLine.contains(QLatin1String("Welcome to DRAVOLT-ZEMO"))) {
        m_nGreeting = 1;
    } else if (strLine.startsWith(QLatin1String("*ok"), Qt::CaseInsensitive)) {
        if (strLine.startsWith(QLatin1String("*okS")))
            StoreEcho(strLine);
        // ClearPending has to come before SendNextClientLine, here and below: sending sets the
        // pending state anew, and clearing afterwards would wipe the state of the line just sent.
        if (m_nPending == 1) {
            ClearPending();
            SendNextClientLine();
        } else if (m_nPending == 2) {
            // While a query is pending, an "*ok" ends the wait if it carries the read-all values.
            // Another "*ok" leaves the query pending and doubles its wait, for example from 3000
            // to 6000 ms.
            if (strLine.startsWith(QLatin1String("*okGALL-"), Qt::CaseInsensitive)) {
                ClearPending();
                if (ReadAllValues(strLine))
                    bFirstValues = true;
                // Lines queued behind the read-all go on now rather than wait for another reply.
                SendNextClientLine();
            } else {
                // Cap the doubling: the wait can grow, but not overflow.
                m_nTimeout = std::min(m_nTimeout * 2, 0x3FFFFFFF);
            }
        }
    } else if (strLine.startsWith(QLatin1String("*Nack"), Qt::CaseInsensitive)) {
        // The refused line is not sent again; the next one in the queue takes its turn.
        if (m_nPending)
            ClearPending();
        SendNextClientLine();
    } else if (strLine.startsWith(QLatin1Char('*')) && strLine.contains(QLatin1Char('!'))) {
        StoreReport(strLine);
        if (m_nPending)
            ClearPending();
        SendNextClientLine();
    }
}

void CMixerView::StoreReport(const QString& strLine)
{
    if (!strLine.startsWith(QLatin1String("*G"), Qt::CaseInsensitive) || !m_pSocket)
        return;
    int nChannel = 0;
    const int nEntry = EntryOfName(strLine, 2, nChannel);
    if (nEntry < 0 || nEntry >= CMixerSocket::kUsedValues)
        return;
    const int nValue = ValueAfterDash(strLine);
    m_pSocket->m_anValue[nEntry] = nValue;
    // A value of -1 goes into the table, but the frame is not told of it.
    if (nValue != -1) {
        PrintMessage("GET i = %d, nPos %d\n", nChannel > 0 ? nChannel - 1 : nEntry, nValue);
        m_pFrame->PostMixerUpdate(0);
    }
}

void CMixerView::StoreEcho(const QString& strLine)
{
    // Drops "*ok", so "*okSV01-80!" becomes "SV01-80!". The frame is told of an echo even when its
    // name matched no entry.
    const QString text = strLine.mid(3);
    if (text.size() >= 2 && m_pSocket) {
        int nChannel = 0;
        const int nEntry = EntryOfName(text, 1, nChannel);
        if (nEntry >= 0 && nEntry < CMixerSocket::kUsedValues)
            m_pSocket->m_anValue[nEntry] = ValueAfterDash(text);
    }
    m_pFrame->PostMixerUpdate(0);
}

bool CMixerView::ReadAllValues(const QString& strLine)
{
    if (!m_pSocket)
        return false;
    // Skips the eight characters of "*okGALL-". A value counts when a backslash follows it, also
    // the last one before the "!", so "75\80\!" gives two values; places that are not filled keep
    // 0.
    QString rest = strLine.mid(8);
    std::array<int, CMixerSocket::kValueCount> anValues{};
    int nCount = 0;
    while (nCount < CMixerSocket::kValueCount) {
        const int slash = rest.indexOf(QLatin1Char('\\'));
        if (slash < 0)
            break;
        anValues[nCount++] = LeadingInt(rest.left(slash));
        rest = rest.mid(slash + 1);
        if (rest.startsWith(QLatin1Char('!')))
            break;
    }
    // The first read-all after a greeting fills the table without comparing and returns true,
    // which leads to AnnounceValues. Later ones post an update when at least one value differs, so
    // an unchanged reply causes no message.
    if (m_nGreeting != 0) {
        m_nGreeting = 0;
        for (int i = 0; i < kReadAllCount; ++i)
            m_pSocket->m_anValue[EntryOfReadAllValue(i)] = anValues[i];
        m_bValuesKnown = 1;
        return true;
    }
    bool bChanged = false;
    for (int i = 0; i < kReadAllCount; ++i)
        bChanged = bChanged || m_pSocket->m_anValue[EntryOfReadAllValue(i)] != anValues[i];
    if (bChanged) {
        for (int i = 0; i < kReadAllCount; ++i)
            m_pSocket->m_anValue[EntryOfReadAllValue(i)] = anValues[i];
        m_pFrame->PostMixerUpdate(0);
    }
    return false;
}

QString CMixerView::BuildClientValueText() const
{
    if (!m_bValuesKnown || !m_pSocket)
        return QString();
    const auto& v = m_pSocket->m_anValue;
    QString text;
    // Two hex digits per value: 75 becomes "4b", and the mask keeps -1 at "ff" instead of eight
    // digits. The entry at offset 1 of each channel is left out, so the text is 6 * 8 + 7 * 2 = 62
    // characters long.
    for (int c = 0; c < 6; ++c)
        text += QString::asprintf("%02x%02x%02x%02x", v[5 * c] & 0xFF, v[5 * c + 2] & 0xFF, v[5 * c + 3] & 0xFF,
                                  v[5 * c + 4] & 0xFF);
    text += QString::asprintf("%02x%02x%02x%02x%02x%02x%02x", v[30] & 0xFF, v[31] & 0xFF, v[32] & 0xFF, v[33] & 0xFF,
                              v[34] & 0xFF, v[35] & 0xFF, v[36] & 0xFF);
    return text;
}
