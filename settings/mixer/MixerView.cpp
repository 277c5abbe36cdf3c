#include "settings/mixer/MixerView.h"

#include <QTime>

#include <algorithm>
#include <chrono>

#include "settings/mixer/MixerMessages.h"
#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerSettings.h"
#include "settings/mixer/MixerSocket.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/RegisteredMessages.h"

namespace {

// A key pair that steps one parameter down (minus id) or up (minus id + 1).
struct StepKeys {
    int nMinusId;
    BYTE nKeyMinus;
    BYTE nKeyPlus;
    int nParam;
};

constexpr StepKeys kStepKeys[] = {
    {528, 0x6F, 0x6E, 0},  {530, 0x02, 0x01, 2},  {532, 0x08, 0x07, 5},  {534, 0x0A, 0x09, 6},  {536, 0x04, 0x03, 3},
    {544, 0x06, 0x05, 4},  {546, 0x61, 0x60, 7},  {548, 0x63, 0x62, 8},  {550, 0x65, 0x64, 9},  {552, 0x67, 0x66, 10},
    {560, 0x69, 0x68, 11}, {562, 0x6B, 0x6A, 12}, {564, 0x6D, 0x6C, 13}, {566, 0x71, 0x70, 14}, {568, 0x73, 0x72, 15},
    {576, 0x75, 0x74, 16}, {578, 0x77, 0x76, 17}, {580, 0x79, 0x78, 1},
};

const StepKeys* FindStepKeys(int nId)
{
    for (const StepKeys& k : kStepKeys)
        if (nId == k.nMinusId || nId == k.nMinusId + 1)
            return &k;
    return nullptr;
}

int MinusIdOfParameter(int nParam)
{
    for (const StepKeys& k : kStepKeys)
        if (k.nParam == nParam)
            return k.nMinusId;
    return 0;
}

// The first comma-separated field of a link setting, as written ("Enable" or "Disable").
QString FirstField(const QString& str)
{
    const int comma = str.indexOf(QLatin1Char(','));
    return comma < 0 ? str : str.left(comma);
}

// The number after "key=" in a settings text; nDefault when it is missing.
int NumberAfter(const QString& str, const QString& key, int nDefault)
{
    const int at = str.indexOf(key);
    if (at < 0)
        return nDefault;
    int i = at + key.size();
    int nSign = 1;
    if (i < str.size() && str[i] == QLatin1Char('-')) {
        nSign = -1;
        ++i;
    }
    int n = 0;
    bool bAny = false;
    for (; i < str.size() && str[i].isDigit() && n < 100000000; ++i) {
        n = n * 10 + str[i].digitValue();
        bAny = true;
    }
    return bAny ? nSign * n : nDefault;
}

constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

// The length of a device frame by its own length byte when it starts 44 55 66 03 01; -1 otherwise.
int LayoutFrameLength(const QByteArray& buf)
{
    if (buf.size() < 7 || buf[3] != 0x03 || buf[4] != 0x01)
        return -1;
    const int nLength = static_cast<BYTE>(buf[6]);
    return nLength <= 249 ? 11 + nLength : -1;
}

// The first nFrame bytes end with 11 22 33 after a matching check byte.
bool IsLayoutFrame(const QByteArray& buf, int nFrame)
{
    if (buf.mid(nFrame - 3, 3) != QByteArrayLiteral("\x11\x22\x33"))
        return false;
    unsigned nCheck = 0;
    for (int k = 4; k < nFrame - 4; ++k)
        nCheck += static_cast<BYTE>(buf[k]);
    return (nCheck & 0x7Fu) == static_cast<BYTE>(buf[nFrame - 4]);
}

DWORD SteadyMs()
{
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

CMixerView::CMixerView(CMixerFrameServices* pFrame, QWidget* pParent)
    : QWidget(pParent), m_pFrame(pFrame ? pFrame : &NullMixerFrameServices())
{
    setAttribute(Qt::WA_DontShowOnScreen);
    CreateMessageWindow(this, {QStringLiteral("CMixerView")});
    m_nComMsg = regmsg::Register(regmsg::kszSerialWndDefaultComMsg);
    m_pPort = new CMixerPort;
    m_pPort->m_hOwner = GetSafeHwnd();
    m_pPort->m_fnErrorBox = [this](const QString& text) { m_pFrame->ShowErrorBox(text); };
}

CMixerView::~CMixerView()
{
    m_pPort->Close();
    delete m_pPort;
    m_pPort = nullptr;
    if (m_pSocket) {
        m_pSocket->Close();
        delete m_pSocket;
        m_pSocket = nullptr;
    }
    DestroyMessageWindow();
}

void CMixerView::SetFrameServices(CMixerFrameServices* pFrame)
{
    m_pFrame = pFrame ? pFrame : &NullMixerFrameServices();
}

void CMixerView::SetClock(std::function<DWORD()> fnClock)
{
    m_fnClock = fnClock;
    m_pPort->m_fnClock = std::move(fnClock);
}

DWORD CMixerView::Now() const
{
    return m_fnClock ? m_fnClock() : SteadyMs();
}

// ---- choosing and opening ----------------------------------------------------------------------

int CMixerView::OpenFromSettings()
{
    m_bClientMode = 0;
    const QString section = QString::fromLatin1(kszSection);
    const QString serial = ReadIniString(section, QStringLiteral("SerialPort"), QString());
    if (FirstField(serial) == QLatin1String("Enable")) {
        const QString port = mixersettings::PortNameOfSetting(serial);
        m_strValue = ReadIniString(section, QStringLiteral("SerialValue"), QString());
        OpenSerial(port, serial);
        return 0;
    }
    const QString client = ReadIniString(section, QStringLiteral("ClientPort"), QString());
    if (FirstField(client) != QLatin1String("Enable"))
        return 1;
    m_bClientMode = 1;
    const QString rest = client.mid(client.indexOf(QLatin1Char(',')) + 1);
    const int colon = rest.indexOf(QLatin1Char(':'));
    const QString portText = (colon < 0 ? rest : rest.left(colon)).trimmed();
    const QString address = colon < 0 ? QString() : rest.mid(colon + 1).trimmed();
    bool bOk = false;
    const int nPort = portText.toInt(&bOk);
    m_strValue = ReadIniString(section, QStringLiteral("ClientValue"), QString());
    OpenClient(address, bOk && nPort > 0 ? static_cast<UINT>(nPort) : 0u);
    return 0;
}

bool CMixerView::IsLinkOpen() const
{
    return m_bClientMode ? m_pSocket != nullptr : m_pPort->IsOpen();
}

void CMixerView::ResetLink()
{
    m_pPort->Close();
    m_bValuesKnown = 0;
    m_strValue.clear();
    CloseClient();
}

void CMixerView::OpenSerial(const QString& strPort, const QString& strSettings)
{
    int nBaud = NumberAfter(strSettings, QStringLiteral("baud="), 0);
    if (std::find(std::begin(kBaudRates), std::end(kBaudRates), nBaud) == std::end(kBaudRates))
        nBaud = 38400;
    PrintMessage("SerialOpen(%s, %d)\n", qUtf8Printable(strPort), nBaud);
    if (CSerialWnd::CheckPort(strPort) != CSerialWnd::EPortAvailable) {
        PrintMessage("Mixer port %s is not available\n", qUtf8Printable(strPort));
        return;
    }
    if (m_pPort->Open(strPort, this) != 0)
        return;
    const int nFlow = NumberAfter(strSettings, QStringLiteral("flow="), 0);
    const CSerialWnd::EHandshake eFlow = nFlow == 1   ? CSerialWnd::EHandshakeSoftware
                                         : nFlow == 2 ? CSerialWnd::EHandshakeHardware
                                                      : CSerialWnd::EHandshakeOff;
    if (const LONG err = m_pPort->Setup(nBaud); err != 0) {
        PrintMessage("Mixer port %s: %d bits per second not set (%d)\n", qUtf8Printable(strPort), nBaud,
                     static_cast<int>(err));
        m_pPort->Close();
        return;
    }
    if (const LONG err = m_pPort->SetupHandshaking(eFlow); err != 0) {
        PrintMessage("Mixer port %s: handshaking not set (%d)\n", qUtf8Printable(strPort), static_cast<int>(err));
        m_pPort->Close();
        return;
    }
    const int n = NumberAfter(m_strValue.trimmed(), QString(), 0);
    if (n >= 0 && n <= 2) {
        m_nHandshake = 0x40 + n;
        m_pPort->SendKey(static_cast<BYTE>(0x40 + n), CMixerPort::kFrameReplyMs);
        SetTimer(kTimerHandshake, kHandshakeOpenMs);
    }
}

// ---- serial commands ---------------------------------------------------------------------------

void CMixerView::SendParameter(int nId, unsigned nCount)
{
    // Remote clients pass the count: keep it within what any parameter can step.
    const unsigned n = std::min(nCount == 0 ? 1u : nCount, kMaxSteps);
    int nParam = -1;
    BYTE nKey = 0;
    if (const StepKeys* pKeys = FindStepKeys(nId)) {
        const bool bPlus = nId == pKeys->nMinusId + 1;
        nParam = pKeys->nParam;
        nKey = bPlus ? pKeys->nKeyPlus : pKeys->nKeyMinus;
        const MixerParameterInfo& info = GetMixerParameterInfo(nParam);
        const int nRaw = m_pPort->m_anValue[nParam] + (bPlus ? static_cast<int>(n) : -static_cast<int>(n));
        m_pPort->m_anValue[nParam] = std::clamp(nRaw, info.nMin + info.nOffset, info.nMax + info.nOffset);
    } else if (nId >= 583 && nId <= 585) {
        nParam = 19;
        nKey = static_cast<BYTE>(0x40 + nId - 583);
        m_pPort->m_anValue[19] = nId - 583;
    } else if (nId >= 592 && nId <= 606) {
        nParam = 18;
        nKey = static_cast<BYTE>(0x20 + nId - 592);
        m_pPort->m_anValue[18] = nId - 592;
    } else if (nId >= 609 && nId <= 617) {
        nKey = static_cast<BYTE>(0x81 + nId - 609);
    } else if (nId >= 625 && nId <= 629) {
        nKey = static_cast<BYTE>(0x91 + nId - 625);
    } else {
        return;
    }
    const int msReply = nId < 592 ? 50 : (nId < 624 ? 400 : 3000);
    if (nId >= 624) {
        m_nHandshake = nKey;
        SetTimer(kTimerHandshake, kHandshakeKeyMs);
    }
    if (nParam == 1) {
        m_pPort->SendFrame(0x02, 0, nullptr);
        const BYTE data[2] = {0x10, static_cast<BYTE>(m_pPort->m_anValue[1] & 0xFF)};
        m_pPort->SendFrame(0x70, 2, data);
        m_pPort->SendFrame(0x03, 0, nullptr);
    } else {
        for (unsigned i = 0; i < n; ++i)
            m_pPort->SendKey(nKey, msReply);
    }
    m_pFrame->PostMixerUpdate(nParam < 0 ? 0 : nParam);
}

void CMixerView::RestoreProfile()
{
    const QString profile =
        ReadIniString(QString::fromLatin1(kszSection), QStringLiteral("SerialProfile"), QString()).trimmed();
    if (profile.isEmpty())
        return;
    const QByteArray hex = profile.toLatin1();
    if (hex.size() < 38) {
        PrintMessage("Mixer profile %s is too short, not restored\n", qUtf8Printable(profile));
        return;
    }
    for (int n = 0; n <= 18; ++n) {
        bool bOk = false;
        const int nByte = QString::fromLatin1(hex.mid(2 * n, 2)).toInt(&bOk, 16);
        if (!bOk) {
            PrintMessage("Mixer profile value %d is not hexadecimal, not restored\n", n);
            continue;
        }
        const int p = static_cast<signed char>(nByte);
        const MixerParameterInfo& info = GetMixerParameterInfo(n);
        // A value outside the parameter's range would step it past its ends, or for the key select
        // one of the mixer's other functions: leave the parameter as it is.
        if (p < info.nMin || p > info.nMax) {
            PrintMessage("Mixer profile value %d of %s is out of range, not restored\n", p, info.pszLabel);
            continue;
        }
        const int v = MixerValueToDb(m_pPort, n);
        if (p == v)
            continue;
        if (n == 18)
            SendParameter(592 + p, 1);
        else
            SendParameter(MinusIdOfParameter(n) + (p > v ? 1 : 0), static_cast<unsigned>(std::abs(p - v)));
    }
}

void CMixerView::AnnounceValues(const QString& strState)
{
    m_pFrame->SendWebMixerState(strState);
    m_pFrame->SendToTapboard(kTapboardMixerCode, m_pFrame->FormatDeviceState(QStringLiteral("Mixer")),
                             kTapboardAllWindows);
    m_pFrame->SendServerState();
    m_pFrame->SetRenderEvent();
}

// ---- serial reader and parser ------------------------------------------------------------------

void CMixerView::OnSerialEvent(WPARAM wParam)
{
    const WORD wEvent = LOWORD(wParam);
    if (wEvent & CSerialWnd::EEventError) {
        PrintMessage("Mixer port event 0x%04x, error 0x%04x\n", wEvent, HIWORD(wParam));
        return;
    }
    if (!(wEvent & CSerialWnd::EEventRecv))
        return;
    char buffer[100];
    for (;;) {
        DWORD nRead = 0;
        const LONG err = m_pPort->Read(buffer, sizeof buffer, &nRead);
        if (nRead > 0)
            ParseSerialInput(QByteArray(buffer, static_cast<int>(nRead)));
        if (err != 0 || nRead < sizeof buffer)
            break;
    }
}

void CMixerView::ParseSerialInput(const QByteArray& bytes)
{
    m_strSerialInput.append(bytes);
    bool bStopped = false;
    while (!m_strSerialInput.isEmpty()) {
        const BYTE b0 = static_cast<BYTE>(m_strSerialInput[0]);
        m_nConsumed = 1;
        if (b0 == 0x5A) {
            const int nElapsed = m_pPort->EndWait(QStringLiteral("Command"));
            const int nNibble = m_nHandshake & 0xF0;
            if (nNibble == 0x40 || nNibble == 0x90)
                m_nHandshake += 0x10;
            Trace(QString::asprintf("<%02x diff(%d ms)\n", b0, nElapsed));
        } else if (b0 == 0x44) {
            if (!m_bInFrame) {
                if (m_strSerialInput.size() < 3) {
                    bStopped = true;
                    break;
                }
                if (static_cast<BYTE>(m_strSerialInput[1]) == 0x55 && static_cast<BYTE>(m_strSerialInput[2]) == 0x66) {
                    m_bInFrame = 1;
                } else {
                    Trace(QString::asprintf("<%02x (Skip Command)\n", b0));
                    m_strSerialInput.remove(0, 1);
                    continue;
                }
            }
            const int i = m_strSerialInput.indexOf(QByteArrayLiteral("\x11\x22\x33"), 3);
            int nEnd = i < 0 ? -1 : i + 3;
            // A frame laid out as ours (03 01 cmd L data check) ends after its data, even when the data
            // hold the end bytes; a frame that does not bear that out ends at the first end bytes.
            const int nLayoutEnd = LayoutFrameLength(m_strSerialInput);
            if (nLayoutEnd > 0 && nEnd > 0 && nEnd < nLayoutEnd) {
                if (m_strSerialInput.size() >= nLayoutEnd) {
                    if (IsLayoutFrame(m_strSerialInput, nLayoutEnd))
                        nEnd = nLayoutEnd;
                } else if (!m_bAcceptFirstEnd) {
                    // Wait a moment for the rest; if it does not come, the first end bytes count.
                    SetTimer(kTimerFrameEnd, kFrameEndWaitMs);
                    bStopped = true;
                    break;
                }
            }
            if (nEnd < 0) {
                if (m_strSerialInput.size() <= kMaxSerialInput) {
                    bStopped = true;
                    break;
                }
                // No end within any frame's length: drop the start and look for the next one.
                Trace(QString::asprintf("<%02x (Skip Command) frame without end\n", b0));
                m_bInFrame = 0;
                m_strSerialInput.remove(0, 1);
                continue;
            }
            KillTimer(kTimerFrameEnd);
            m_nConsumed = nEnd;
            m_bInFrame = 0;
            const QByteArray frame = m_strSerialInput.left(m_nConsumed);
            ParseDeviceFrame(frame);
            const int nElapsed = m_pPort->EndWait(QStringLiteral("Command"));
            QString text = QStringLiteral(" <");
            for (int k = 0; k < frame.size(); ++k)
                text += QString::asprintf(k ? " %02x" : "%02x", static_cast<BYTE>(frame[k]));
            text += QString::asprintf("> diff(%d ms) %d\n", nElapsed, static_cast<int>(frame.size()));
            Trace(text);
        } else {
            Trace(QString::asprintf("<%02x (Skip Command)\n", b0));
        }
        m_strSerialInput.remove(0, m_nConsumed);
    }
    if (!bStopped && !m_pPort->m_bWaiting)
        m_pPort->SendNext();
}

void CMixerView::ParseDeviceFrame(const QByteArray& frame)
{
    const int nLength = frame.size();
    if (nLength < 6)
        return;
    const auto at = [&](int k) { return static_cast<int>(static_cast<BYTE>(frame[k])); };
    const int nCommand = at(5);
    if (nCommand == 0x02 && nLength >= 19) {
        if (m_pPort->m_bDumping)
            for (int blk = 0; blk < CMixerPort::kDumpBlocks; ++blk) {
                const BYTE data[2] = {0x00, static_cast<BYTE>(blk)};
                m_pPort->SendFrame(0xF1, 2, data);
            }
    } else if (nCommand == 0x03 && nLength >= 11) {
        if (m_pPort->m_bDumping) {
            m_pPort->m_bDumping = 0;
            m_bValuesKnown = 1;
            RestoreProfile();
            AnnounceValues(QStringLiteral("active"));
        }
    } else if (nCommand == 0xF1 && nLength >= 77) {
        const int nBlock = at(8);
        if (nBlock > 7)
            return;
        for (int k = 8; k <= 71; ++k)
            m_pPort->m_abDump[nBlock][k - 8] = static_cast<BYTE>(at(k));
        static const std::vector<std::pair<int, int>> kPositions[CMixerPort::kDumpBlocks] = {
            {{25, 3}},
            {{65, 4}},
            {{53, 2}, {32, 12}, {44, 13}, {52, 15}, {58, 18}},
            {{53, 0}, {57, 14}},
            {{42, 5}, {46, 17}},
            {{20, 6}, {24, 16}},
            {},
            {{66, 7}, {67, 8}, {68, 9}, {69, 10}, {70, 11}},
        };
        for (const auto& [nPos, nParam] : kPositions[nBlock])
            m_pPort->m_anValue[nParam] = at(nPos);
        if (nBlock == 7 && m_pPort->m_bDumping)
            m_pPort->SendFrame(0x03, 0, nullptr);
    }
}

// ---- texts for clients -------------------------------------------------------------------------

QString CMixerView::BuildSerialValueText() const
{
    if (!m_bValuesKnown)
        return QString();
    QString text;
    for (int n = 0; n <= 18; ++n)
        text += QString::asprintf("%02x", MixerValueToDb(m_pPort, n) & 0xFF);
    return text;
}

QString CMixerView::BuildUpdateText(const QString&) const
{
    if (m_bClientMode)
        return QStringLiteral(";MixerUpdate(") + BuildClientValueText() + QLatin1Char(')');
    return QString::asprintf(";MixerUpdate(%d,%s)", m_pPort->m_anValue[19], qUtf8Printable(BuildSerialValueText()));
}

QString CMixerView::BuildVolumeText(const QString&) const
{
    return QStringLiteral("Volume(") + (m_bClientMode ? BuildClientValueText() : BuildSerialValueText()) +
           QLatin1Char(')');
}

QString CMixerView::GetValueText() const
{
    const int comma = m_strValue.indexOf(QLatin1Char(','));
    return comma < 0 ? m_strValue : m_strValue.mid(comma + 1);
}

// ---- messages, timers, trace -------------------------------------------------------------------

LRESULT CMixerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == m_nComMsg && m_nComMsg != 0) {
        OnSerialEvent(wParam);
        return 0;
    }
    switch (message) {
    case WM_MIXER_LOG: OnMixerLog(platform::CurrentPayloadAs<QString>()); return 0;
    case WM_SOCKET_STATE: m_bConnected = lParam ? 1 : 0; return 0;
    default: return CMessageWindow::WindowProc(message, wParam, lParam);
    }
}

void CMixerView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerHandshake) {
        KillTimer(kTimerHandshake);
        const int nNibble = m_nHandshake & 0xF0;
        if (nNibble == 0x50 || nNibble == 0xA0) {
            m_pPort->m_bDumping = 1;
            m_pPort->SendFrame(0x02, 0, nullptr);
        }
        m_nHandshake = 0;
    } else if (nIDEvent == kTimerFrameEnd) {
        KillTimer(kTimerFrameEnd);
        m_bAcceptFirstEnd = true;
        ParseSerialInput(QByteArray());
        m_bAcceptFirstEnd = false;
    } else if (nIDEvent == kTimerClientPoll) {
        if (m_bConnected && m_nPending && static_cast<LONG>(Now() - m_dwSentTime) > m_nTimeout + 100) {
            Trace(QStringLiteral(" == TIMEOUT - %1\n").arg(m_strPendingLine));
            ClearPending();
            SendNextClientLine();
        }
    }
}

void CMixerView::Trace(const QString& strText)
{
    platform::PostMessage(GetSafeHwnd(), WM_MIXER_LOG, 0, 0, platform::MakePayload<QString>(strText));
}

void CMixerView::OnMixerLog(const QString* pText)
{
    if (!pText)
        return;
    m_strTrace += *pText;
    m_strTrace.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (m_strTrace.contains(QLatin1String("\n\n")))
        m_strTrace.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    int nl;
    while ((nl = m_strTrace.indexOf(QLatin1Char('\n'))) >= 0) {
        const QTime t = QTime::currentTime();
        m_arrTraceLines.append(QString::asprintf("%02u:%02u:%02u-%03u %s", t.hour(), t.minute(), t.second(), t.msec(),
                                                 qUtf8Printable(m_strTrace.left(nl))));
        if (m_arrTraceLines.size() > kMaxTraceLines)
            m_arrTraceLines.removeFirst();
        m_strTrace.remove(0, nl + 1);
    }
}
