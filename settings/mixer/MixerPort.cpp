/*
 * Builds command and key frames as hexadecimal text and writes them to the serial port one at a
 * time. SendFrame and SendKey both go through QueueHex, which writes at once when no reply is
 * awaited and otherwise stores the text with its reply time. A completed write sets m_bWaiting and
 * the deadline, and the wait lasts until EndWait or Close clears it. Nothing here sends the next
 * command by itself: the caller ends the wait with EndWait and then calls SendNext. The free
 * functions turn the raw values in m_anValue into page units and display text through one
 * parameter table.
 */
#include "settings/mixer/MixerPort.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

#include "platform/Messages.h"
#include "settings/mixer/MixerMessages.h"
#include "settings/mixer/MixerView.h"
#include "shell/Log.h"

namespace {

// The row index is the parameter number, so rows must keep their order. For the volumes nMin is
// -nOffset, which makes raw 0 the lowest value.
const MixerParameterInfo kParameters[CMixerPort::kParameterCount] = {
    {"Master Volume", 61, -61, 0, 0},   {"Music Balance", 0, 0, 40, 20},    {"Music Volume", 61, -61, 0, -30},
    {"MIC Volume", 51, -51, 12, -18},   {"Effect Volume", 61, -61, 0, -24}, {"Sub Volume", 41, -41, 20, -16},
    {"Center Volume", 61, -61, 0, -20}, {"MIC1 Volume", 51, -51, 12, -20},  {"MIC2 Volume", 51, -51, 12, -20},
    {"MIC3 Volume", 51, -51, 12, -20},  {"MIC4 Volume", 51, -51, 12, -20},  {"MIC5 Volume", 51, -51, 12, -20},
    {"Echo Volume", 61, -61, 0, -7},    {"Reverb Volume", 61, -61, 0, -15}, {"Left Delay", 0, 0, 50, 0},
    {"Right Delay", 0, 0, 50, 0},       {"Center Delay", 0, 0, 50, 0},      {"Sub Delay", 0, 0, 50, 0},
    {"Pitch Control", 0, 0, 14, 7},     {"Input Source", 0, 0, 2, 0},
};

DWORD SteadyMs()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps; times from it are to be compared by
    // subtraction, as EndWait does.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

const MixerParameterInfo& GetMixerParameterInfo(int nParam)
{
    // A number out of range gets the last row, so the returned reference is valid for any input.
    if (nParam < 0 || nParam >= CMixerPort::kParameterCount)
        nParam = CMixerPort::kParameterCount - 1;
    return kParameters[nParam];
}

int MixerValueToDb(const CMixerPort* pPort, int nParam)
{
    if (!pPort || nParam < 0 || nParam >= CMixerPort::kParameterCount)
        return 0;
    // Music Volume with raw 31 gives 31 - 61 = -30, which FormatMixerValue shows as "-15.0dB"
    // because one step is half a decibel.
    return pPort->m_anValue[nParam] - kParameters[nParam].nOffset;
}

QString FormatMixerValue(int nParam, int nValue)
{
    if (nParam < 0 || nParam > 18)
        return QString();
    // The balance runs 0 to 40 with the centre at 20, in steps of 5 percent: 18 gives "R 10%" and
    // 23 gives "L 15%".
    if (nParam == 1) {
        if (nValue < 20)
            return QString::asprintf("R %d%c", 100 - 5 * nValue, '%');
        if (nValue == 20)
            return QStringLiteral("LR100%");
        return QString::asprintf("L %d%c", 5 * nValue - 100, '%');
    }
    if (nParam >= 14 && nParam <= 17)
        return QString::asprintf("%+.1fms", nValue * 0.1);
    if (nParam == 18) {
        // 7 is the unshifted pitch; 5 gives "b2" and 9 gives "#2".
        const char c = nValue < 7 ? 'b' : (nValue == 7 ? ' ' : '#');
        return QString::asprintf("%c%d", c, nValue < 7 ? 7 - nValue : nValue - 7);
    }
    if (nValue == kParameters[nParam].nMin)
        return QStringLiteral("Mute");
    return QString::asprintf("%+.1fdB", nValue * 0.5);
}

CMixerPort::CMixerPort()
{
    // Balance has offset 0 and its centre at 20, so a zero here would read as fully right before
    // any value has arrived.
    m_anValue[1] = 20;
}

CMixerPort::~CMixerPort()
{
    CMixerPort::Close();
}

LONG CMixerPort::Open(const QString& strPort, CMixerView* pOwner, UINT nComMsg, LPARAM lParam, DWORD dwInQueue,
                      DWORD dwOutQueue)
{
    m_hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    return CSerialWnd::Open(strPort, m_hOwner, nComMsg, lParam, dwInQueue, dwOutQueue);
}

LONG CMixerPort::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_aQueue.clear();
    }
    m_bWaiting = 0;
    m_bDumping = 0;
    return CSerialWnd::Close();
}

DWORD CMixerPort::Now() const
{
    return m_fnClock ? m_fnClock() : SteadyMs();
}

void CMixerPort::Trace(const QString& strText) const
{
    if (m_hOwner)
        platform::PostMessage(m_hOwner, WM_MIXER_LOG, 0, 0, platform::MakePayload<QString>(strText));
}

QString CMixerPort::FrameHex(BYTE nCommand, BYTE nLength, const BYTE* pData)
{
    QString hex = QStringLiteral("1122330301");
    // The check is the low seven bits of 1 + command + length + data. Command 0x10 with the single
    // byte 0x05 gives 1 + 16 + 1 + 5 = 23, sent as 17 in hexadecimal.
    unsigned nCheck = 0x01u + nCommand + nLength;
    hex += QString::asprintf("%02x%02x", nCommand, nLength);
    for (int i = 0; i < nLength; ++i) {
        hex += QString::asprintf("%02x", pData[i]);
        nCheck += pData[i];
    }
    hex += QString::asprintf("%02x", nCheck & 0x7Fu);
    hex += QStringLiteral("445566");
    return hex;
}

QString CMixerPort::KeyHex(BYTE nKey)
{
    return QString::asprintf("99aabb%02xccddee", nKey);
}

void CMixerPort::SendFrame(BYTE nCommand, BYTE nLength, const BYTE* pData)
{
    if (nLength > 249)
        return;
    QueueHex(FrameHex(nCommand, nLength, pData), kFrameReplyMs);
}

void CMixerPort::SendKey(BYTE nKey, int msReply)
{
    QueueHex(KeyHex(nKey), msReply);
}

void CMixerPort::QueueHex(const QString& strHex, int msReply)
{
    if (m_bWaiting) {
        if (m_aQueue.size() >= kMaxQueue) {
            PrintMessage("Mixer queue full, command %s dropped\n", qUtf8Printable(strHex));
            return;
        }
        // The reply time travels behind a bar, as in "99aabb05ccddee|50"; SendNext splits the
        // entry there again.
        m_aQueue.append(QStringLiteral("%1|%2").arg(strHex).arg(msReply));
        return;
    }
    WriteHex(strHex, msReply);
}

void CMixerPort::WriteHex(const QString& strHex, int msReply)
{
    if (!IsOpen()) {
        PrintMessage("Mixer port is not open, command %s dropped\n", qUtf8Printable(strHex));
        return;
    }
    const QByteArray bytes = QByteArray::fromHex(strHex.toLatin1());
    for (char c : bytes) {
        if (WriteByte(static_cast<BYTE>(c)) != 0) {
            // One box per command: the rest of a broken frame would only confuse the mixer, and no
            // reply can come for it, so the link does not wait.
            if (m_fnErrorBox)
                m_fnErrorBox(QStringLiteral("Error, send COM-port"));
            return;
        }
        if (m_bPauseAfterByte) {
            if (m_nPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_nPauseMs));
            else
                std::this_thread::yield();
        }
    }
    Trace(strHex + QLatin1Char('\n'));
    // The reply time counts from after the last byte, so the pauses between bytes do not use it
    // up.
    m_dwSentTime = Now();
    m_dwDeadline = m_dwSentTime + static_cast<DWORD>(msReply);
    m_bWaiting = 1;
}

int CMixerPort::EndWait(const QString& strName)
{
    if (!m_bWaiting)
        return 0;
    const DWORD now = Now();
    const int nElapsed = static_cast<int>(now - m_dwSentTime);
    // The signed difference stays right when the clock wraps. Sent at 1000 with 50 ms allowed, a
    // reply at 1050 gives 0 and no trace; one at 1060 gives 10 and traces "(50 -> 60) ms".
    if (static_cast<LONG>(now - m_dwDeadline) > 0)
        Trace(QString::asprintf(" == TIMEOVER - %s : (%d -> %d) ms\n", qUtf8Printable(strName),
                                static_cast<int>(m_dwDeadline - m_dwSentTime), nElapsed));
    m_bWaiting = 0;
    return nElapsed;
}

void CMixerPort::SendNext()
{
    QString entry;
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        if (m_aQueue.isEmpty())
            return;
        // The entry is taken under the lock but written after its release, since WriteHex may
        // sleep after each byte. WriteHex does not test m_bWaiting, so the earlier wait must have
        // ended before this call.
        entry = m_aQueue.takeFirst();
    }
    const int bar = entry.indexOf(QLatin1Char('|'));
    const QString hex = bar < 0 ? entry : entry.left(bar);
    const int ms = bar < 0 ? kFrameReplyMs : entry.mid(bar + 1).toInt();
    WriteHex(hex, ms);
}
