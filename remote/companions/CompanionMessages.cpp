#include "remote/companions/CompanionMessages.h"

#include "platform/Messages.h"
#include "shell/Log.h"

namespace {
constexpr int kLcdAttribute = 50;
constexpr int kBothTouchWindows = 3;
constexpr int kTouchCountdownTicks = 12;

// The text from the first occurrence of ch (exclusive) on; empty when ch is missing.
QString After(const QString& s, QChar ch, qsizetype nFrom = 0)
{
    const qsizetype i = s.indexOf(ch, nFrom);
    return i < 0 ? QString() : s.mid(i + 1);
}
}  // namespace

int CompanionAtoI(const QString& strText)
{
    qsizetype i = 0;
    while (i < strText.size() && (strText[i] == u' ' || strText[i] == u'\t'))
        ++i;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == u'-' || strText[i] == u'+'))
        bNegative = strText[i++] == u'-';
    long long v = 0;
    for (; i < strText.size() && strText[i] >= u'0' && strText[i] <= u'9'; ++i) {
        v = v * 10 + (strText[i].unicode() - u'0');
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
    }
    return static_cast<int>(bNegative ? -v : v);
}

QString CopyDataText(const platform::COPYDATASTRUCT* pCds)
{
    if (!pCds || !pCds->lpData)
        return {};
    const auto* p = static_cast<const char*>(pCds->lpData);
    const qsizetype nChars = pCds->cbData / 2;
    QString s;
    s.reserve(nChars);
    for (qsizetype i = 0; i < nChars; ++i) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(p[2 * i]) |
                                                 (static_cast<unsigned char>(p[2 * i + 1]) << 8));
        if (!c)
            break;
        s.append(QChar(c));
    }
    return s;
}

LRESULT CCompanionMessages::OnCopyData(HWND, const platform::COPYDATASTRUCT* pCds)
{
    if (!pCds)
        return 0;
    const QString strText = CopyDataText(pCds);
    switch (pCds->dwData) {
    case COPYDATA_QUEUE_CONTROL: OnQueueControl(strText); break;
    case COPYDATA_LIST_SELECT: OnListSelect(strText); break;
    case COPYDATA_KEY_COMMAND: OnKeyCommand(strText); break;
    case COPYDATA_SETTING: OnSetting(strText); break;
    case COPYDATA_STATE_REQUEST: OnStateRequest(strText); break;
    case COPYDATA_REMOTE_REQUEST: OnRemoteRequest(strText); break;
    case COPYDATA_REMOTE_KEY: OnRemoteKey(strText); break;
    default: break;
    }
    return 0;
}

void CCompanionMessages::OnQueueControl(const QString& strText)
{
    const QStringList fields = strText.split(u'|');
    const int nNumber = CompanionAtoI(fields.value(0));
    const QString strSettings = fields.value(3);
    const QString strPitch = After(strSettings, u'(');
    const int nPitch = CompanionAtoI(strPitch);
    const QString strTempo = After(strPitch, u',');
    const int nTempo = CompanionAtoI(strTempo);
    QString strSinger = After(strTempo, u',');
    strSinger = strSinger.left(strSinger.indexOf(u')') < 0 ? strSinger.size() : strSinger.indexOf(u')'));

    const int nIndex = m_frame.FindServerSongIndex(nNumber);
    if (nIndex == 0 || !m_frame.IsCloudSong(nIndex))
        return;
    const QString strLocal = m_frame.LocalMediaFile(nIndex);
    if (!strLocal.isEmpty()) {
        m_frame.SetRecordFileName(nIndex, strLocal);
        m_frame.SetRecordFileFound(nIndex, true);
        m_frame.ReserveSong(nNumber, nPitch, nTempo, strSinger);
        return;
    }
    m_frame.SetRecordFileFound(nIndex, false);
    // The request field holds 64 bytes with its terminating zero.
    QByteArray request =
        QStringLiteral("control:%1,%2,%3,%4").arg(nNumber).arg(nPitch).arg(nTempo).arg(strSinger).toLocal8Bit();
    request.truncate(63);
    m_frame.SetRecordRequest(nIndex, request);
    m_frame.PostCloudQueue(nIndex);
}

void CCompanionMessages::OnListSelect(const QString& strText)
{
    const qsizetype iSemi = strText.indexOf(u';');
    const QString strEntry = iSemi < 0 ? strText : strText.left(iSemi);
    const int nOperation = iSemi < 0 ? 0 : CompanionAtoI(strText.mid(iSemi + 1));
    const int nNumber = strEntry.isEmpty() ? 0 : CompanionAtoI(strEntry.section(u'|', 0, 0));
    m_frame.SelectList(10);
    if (nOperation == -1)
        m_frame.DeleteAllQueueItems();
    else
        m_frame.MoveQueueItemByNumber(nNumber, nOperation);
    m_frame.DpfServerUpdateKey(1, 0, m_frame.QueueCount());
}

void CCompanionMessages::OnKeyCommand(const QString& strText)
{
    static const struct {
        const char* psz;
        int nKey;
    } kButtons[] = {{"Record", 86}, {"Prev", 7}, {"Play", 3}, {"Pause", 4}, {"Stop", 6}, {"Next", 8}};
    for (const auto& b : kButtons)
        if (strText.compare(QLatin1String(b.psz), Qt::CaseInsensitive) == 0)
            m_frame.OnHotKey(b.nKey);
    if (strText.compare(QLatin1String("Call"), Qt::CaseInsensitive) == 0) {
        const QString strRoom = m_frame.RoomName();
        if (!strRoom.isEmpty()) {
            const QString strCall = QStringLiteral("%1: %2").arg(strRoom, QStringLiteral("Call me"));
            QByteArray bytes;
            for (QChar c : strCall) {
                bytes.append(static_cast<char>(c.unicode() & 0xFF));
                bytes.append(static_cast<char>(c.unicode() >> 8));
            }
            m_frame.SendStaffCall(bytes);
        }
    }

    const qsizetype iOpen = strText.indexOf(u'(');
    if (iOpen < 0)
        return;
    const QString strWord = strText.left(iOpen);
    const QString strArg = strText.mid(iOpen + 1);
    const int n = CompanionAtoI(strArg);
    auto Is = [&](const char* psz) { return strWord.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0; };
    if (Is("Play")) {
        m_frame.SetEnteredSongNumber(n);
        m_frame.OnHotKey(3);
    } else if (Is("Disc")) {
        if (m_frame.ProgramMode() && m_frame.CoinMode())
            m_frame.UpdateCoinCredit(0, 2);
    } else if (Is("Vocal")) {
        m_frame.SetRemoteNotice(QStringLiteral("Vocal"), 0);
        m_frame.SetVocalPosition(n);
        m_frame.SetVocalMode(n);
        m_frame.NotifyClientCommand(QStringLiteral("vocal"), -1);
    } else if (Is("Pitch")) {
        m_frame.PostThreadNotify(0x220004,
                                 static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(6 - n) << 16) | 1)));
    } else if (Is("Tempo")) {
        m_frame.PostThreadNotify(0x210004,
                                 static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(10 - n) << 16) | 1)));
    } else if (Is("Capture")) {
        m_frame.SetRecordMode(n);
    } else if (Is("Mixer")) {
        if (!m_frame.IsMixerLinkOn())
            return;
        if (strArg.startsWith(QLatin1String("sync-update"))) {
            m_frame.PostThreadNotify(14, 0);
            return;
        }
        const qsizetype iDash = strArg.indexOf(u'-');
        const int nDelta = iDash < 0 ? 0 : CompanionAtoI(strArg.mid(iDash + 1));
        m_frame.ChangeMixerParameter(n, nDelta);
    } else if (Is("Fade")) {
        m_frame.SetSlowFade(n);
    } else if (Is("Seek")) {
        if (m_frame.IsPlayingOrPaused())
            m_frame.SeekSoundFile(n);
        else
            m_frame.SetPositionSlider(n);
    } else if (Is("EditFocus")) {
        m_frame.SetEditFocus(n != 0);
    }
}

void CCompanionMessages::OnSetting(const QString& strText)
{
    m_frame.SendToTapboard(COPYDATA_SETTING, m_frame.FormatDeviceState(QStringLiteral("Setting State")),
                           kBothTouchWindows);
    if (strText.startsWith(QLatin1String("Setting"))) {
        const qsizetype i1 = strText.indexOf(u'_');
        if (i1 >= 0) {
            const int nWindow = CompanionAtoI(strText.mid(i1 + 1));
            const qsizetype i2 = strText.indexOf(u'_', i1 + 1);
            const int nValue = i2 < 0 ? 0 : CompanionAtoI(strText.mid(i2 + 1));
            if (nWindow == 0 || nWindow == 1) {
                m_nTouchActive[nWindow] = nValue;
                if (nWindow != 0) {
                    m_nTouchCountdown = kTouchCountdownTicks;
                    m_bTouchCountdown = true;
                } else if (m_frame.SecondaryCustomerInterface()) {
                    m_frame.StartSecondTapboard();
                } else {
                    m_frame.CloseSecondTapboard();
                }
            } else {
                // Only two touch-list windows exist; another number changes nothing.
                PrintMessage("TOUCH-setting : window %d ignored\n", nWindow);
            }
        }
    }
    m_frame.PostThreadNotify(0x7000a, 0);
}

void CCompanionMessages::OnSecondTimer()
{
    if (!m_bTouchCountdown || --m_nTouchCountdown > 0)
        return;
    m_bTouchCountdown = false;
    const QString strPath = m_frame.PlaylistIndexPath();
    // Without a song index there is nothing to point the touch lists at.
    for (int w = 0; w < 2 && !strPath.isEmpty(); ++w) {
        const bool bEnabled = w == 0 || m_frame.SecondaryCustomerInterface();
        if (bEnabled && m_nTouchActive[w] == 0)
            m_frame.SendToTapboard(COPYDATA_STATE_REQUEST, strPath, 1 << w);
    }
    PrintMessage("TOUCH-active : [%d, %d] %s\n", m_nTouchActive[0], m_nTouchActive[1], qUtf8Printable(strPath));
}

void CCompanionMessages::OnStateRequest(const QString& strText)
{
    const QString strPath = m_frame.PlaylistIndexPath();
    int nWidth = 0, nHeight = 0;
    if (m_frame.SmartScreenSetting() && m_frame.TakeScreenSizeNotice(nWidth, nHeight))
        m_frame.SendToTapboard(COPYDATA_SCREEN_SIZE, QStringLiteral("%1,%2").arg(nWidth).arg(nHeight),
                               kBothTouchWindows);
    if (!strPath.isEmpty()) {
        const qsizetype i = strText.indexOf(u'_');
        const int nMask = i < 0 ? kBothTouchWindows : CompanionAtoI(strText.mid(i + 1)) + 1;
        m_frame.SendToTapboard(COPYDATA_STATE_REQUEST, strPath, nMask);
    }
    m_frame.SendToTapboard(COPYDATA_SETTING, m_frame.FormatDeviceState(QStringLiteral("OnCopyData")),
                           kBothTouchWindows);
    m_frame.SendToTapboard(COPYDATA_SETTING, QStringLiteral(";StandbyTitle(") + m_frame.StandbyTitle() + u')',
                           kBothTouchWindows);
    m_frame.SendToTapboard(COPYDATA_SETTING, QStringLiteral(";SelectNumber(") + m_frame.SelectTitle() + u')',
                           kBothTouchWindows);
    m_frame.PostThreadNotify(0x8000a, 0);
}

void CCompanionMessages::OnRemoteRequest(const QString& strText)
{
    const qsizetype iColon = strText.indexOf(u':');
    if (iColon < 0 || strText.left(iColon) != QLatin1String("Response"))
        return;
    --m_nPendingRequests;
    m_bRemoteEnable = CompanionAtoI(strText.section(u',', 1, 1));
}

void CCompanionMessages::OnRemoteKey(const QString& strText)
{
    const qsizetype iColon = strText.indexOf(u':');
    if (!m_bRemoteEnable || iColon < 0)
        return;
    const int nKind = CompanionAtoI(strText.left(iColon));
    int nCode = CompanionAtoI(strText.mid(iColon + 1));
    if (nKind == 1) {
        if (nCode == 95)
            nCode = 47;
        if (m_frame.RemoconButton() && nCode == 7)
            nCode = 45;
        if (m_frame.RemoconBasicButton())
            nCode = m_frame.FilterLockedKey(nCode);
        if (nCode == 94 && m_frame.HasEnteredSongNumber())
            nCode = 44;
        m_frame.OnHotKey(nCode);
    } else if (nKind == 2) {
        if (nCode == 3 && m_frame.IsPlayingOrPaused() && m_frame.PlayKind() == 0)
            nCode = 4;
        else if (nCode == 98)
            nCode = 39;
        else if (nCode == 99)
            nCode = 40;
        else if (nCode == 101)
            nCode = 41;
        else if (nCode == 103)
            nCode = 38;
        m_frame.OnHotKey(nCode);
    } else if (nKind == 3) {
        if (nCode >= 1 && nCode <= 2000)
            m_frame.UpdateCoinCredit(1, nCode);
    }
}

// ---- to the remote control ------------------------------------------------------------------------

BOOL CCompanionMessages::SendToRemoteControl(UINT_PTR nCode, const QString& strText)
{
    const HWND hRemote = platform::FindWindow(QStringLiteral("PadlinkClass"));
    if (!hRemote)
        return FALSE;
    QByteArray bytes;
    bytes.reserve((strText.size() + 1) * 2);
    for (QChar c : strText) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.append('\0').append('\0');
    platform::COPYDATASTRUCT cds;
    cds.dwData = nCode;
    cds.cbData = static_cast<DWORD>(bytes.size());
    cds.lpData = bytes.constData();
    LRESULT lResult = 0;
    platform::SendMessageTimeout(hRemote, WM_COPYDATA, reinterpret_cast<WPARAM>(m_frame.FrameHwnd()),
                                 reinterpret_cast<LPARAM>(&cds), platform::kRemoteSendTimeoutMs, &lResult);
    return TRUE;
}

void CCompanionMessages::ControlEnable(const QString& strWord)
{
    ++m_nPendingRequests;
    if (!SendToRemoteControl(COPYDATA_REMOTE_REQUEST, QStringLiteral("Request:") + strWord))
        PrintMessage("ControlEnable : %s\n", qUtf8Printable(strWord));
}

void CCompanionMessages::CommandString(const QString& strCommand, int nNumber)
{
    const QString s = QStringLiteral("%1|%2").arg(strCommand).arg(nNumber);
    if (!SendToRemoteControl(COPYDATA_REMOTE_DISPLAY, s))
        PrintMessage("CommandString : %s\n", qUtf8Printable(s));
}

void CCompanionMessages::LcdGotoString(int nColumn, int nRow, const QString& strText, int nAttribute)
{
    const QString s = QStringLiteral("(%1,%2)%3|%4").arg(nColumn).arg(nRow).arg(strText).arg(nAttribute);
    if (!SendToRemoteControl(COPYDATA_REMOTE_DISPLAY, s))
        PrintMessage("LcdGotoString : %s\n", qUtf8Printable(s));
}

void CCompanionMessages::ShowLcdField(LcdField field, const QString& strCacheValue, const QString& strShown,
                                      int nColumn, int nRow)
{
    if (!m_bRemoteEnable)
        return;
    if (!m_lcdCache)
        ResetRemoteLcd();
    if (!m_lcdCache)
        m_lcdCache.emplace();
    if ((*m_lcdCache)[field] == strCacheValue)
        return;
    (*m_lcdCache)[field] = strCacheValue;
    LcdGotoString(nColumn, nRow, strShown, kLcdAttribute);
}

void CCompanionMessages::ShowRemoteSongNumber(const QString& strText)
{
    ShowLcdField(LCD_SONG_NUMBER, strText, strText.left(6), 0, 0);
}

void CCompanionMessages::ShowRemoteCredits(int bShown, int nCount)
{
    const QString s = bShown ? QStringLiteral("%1").arg(nCount, 2, 10, QChar(u'0')) : QStringLiteral("--");
    ShowLcdField(LCD_CREDITS, s, s, 7, 0);
}

void CCompanionMessages::ShowRemoteTime(int nSeconds, int nFlag)
{
    const QString s =
        nFlag == -1
            ? QStringLiteral(" --:--")
            : QStringLiteral(" %1:%2").arg(nSeconds / 60, 2, 10, QChar(u'0')).arg(nSeconds % 60, 2, 10, QChar(u'0'));
    ShowLcdField(LCD_TIME, s, s, 10, 0);
}

void CCompanionMessages::ShowRemotePlayState(const QString& strWord)
{
    bool bKnown = false;
    for (const char* psz : {"Play", "Stop", "Pause", "prev", "next"})
        bKnown = bKnown || strWord.compare(QLatin1String(psz), Qt::CaseInsensitive) == 0;
    if (!bKnown)
        return;
    if (strWord.compare(QLatin1String("Stop"), Qt::CaseInsensitive) == 0)
        ShowRemoteTime(0, -1);
    const QString s = strWord.left(5).leftJustified(5, u' ');
    ShowLcdField(LCD_PLAY_STATE, s, s, 0, 1);
}

void CCompanionMessages::ShowRemoteLookupResult(int nNumber, const QString& strResult)
{
    QString strCode = QStringLiteral("ok");
    if (nNumber == 0)
        strCode = QStringLiteral("??");
    else if (strResult == QLatin1String("Song not found"))
        strCode = QStringLiteral("xx");
    else if (strResult == QLatin1String("File not found"))
        strCode = QStringLiteral("fx");
    else if (strResult == QLatin1String("Disc not found"))
        strCode = QStringLiteral("dx");
    const QString s = QStringLiteral("%1 %2").arg(m_frame.FormatSongNumber(nNumber), strCode);
    ShowLcdField(LCD_LOOKUP, s, s, 7, 1);
}

void CCompanionMessages::ResetRemoteLcd()
{
    if (!m_bRemoteEnable)
        return;
    m_lcdCache.emplace();
    LcdGotoString(0, 0, QStringLiteral("000000 --  --:--"), kLcdAttribute);
    LcdGotoString(0, 1, QStringLiteral("Stop   ------ ??"), kLcdAttribute);
}

void CCompanionMessages::SendRemotePlayIndicator(const QString& strWord)
{
    if (m_frame.ControlLight() != 0)
        return;
    CommandString(strWord == QLatin1String("play") ? QStringLiteral("HI00") : QStringLiteral("HI01"), 50);
}

void CCompanionMessages::SendRemotePowerOff()
{
    if (!m_bRemoteEnable)
        return;
    for (const char* psz : {"HDF", "HAN", "HMN", "HOF", "HPN"})
        CommandString(QString::fromLatin1(psz), -1);
    LcdGotoString(0, 0, QStringLiteral("Digital Jukebox "), -1);
    LcdGotoString(0, 1, QStringLiteral("    Power OFF   "), -1);
    ControlEnable(QStringLiteral("disable"));
    // The remote was told the player is off: the stop that the close posts must not overwrite its LCD.
    m_bRemoteEnable = 0;
}
