/*
 * Keeps a copy of the player's state, shows it in a touch window and sends the singer's requests
 * back. Incoming WM_COPYDATA messages go through WindowProc to CTapboardState::Apply, and Refresh
 * then redraws the labels and lists from m_state and m_songs. Outgoing words are queued by
 * PostToPlayer and sent one at a time by a sender thread, with m_sendLock guarding the queue and
 * the quit flag. The screen picture takes a separate road: a timer calls PollScreen, which copies
 * it out of shared memory when its counter has moved. Announce belongs after construction, because
 * its texts carry the window number chosen there.
 */
#include "remote/companions/TapboardWindow.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPushButton>

#include <cstring>

#include "remote/companions/CompanionMessages.h"
#include "shell/Log.h"
#include "shell/StdioFileEx.h"

namespace {
// Ten looks a second; a look that finds the counter unchanged ends before any pixels are copied.
constexpr int kScreenPollMs = 100;
}

// ---- state ----------------------------------------------------------------------------------------

QList<CTapboardState::QueueEntry> CTapboardState::ParseQueue(const QString& strText)
{
    // Records end with ";" and fields are split at "|". "12|Title|Artist|(2,-1,Ann,Bob);" gives
    // number 12, key 2, tempo -1 and singer "Ann,Bob". QStringList::value returns an empty string
    // for a missing field, so a short record still makes an entry.
    QList<QueueEntry> entries;
    for (const QString& record : strText.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = record.split(u'|');
        QueueEntry e;
        e.nNumber = CompanionAtoI(f.value(0));
        e.strTitle = f.value(1);
        e.strArtist = f.value(2);
        QString s = f.value(3);
        if (s.startsWith(u'('))
            s = s.mid(1);
        if (s.endsWith(u')'))
            s.chop(1);
        const QStringList settings = s.split(u',');
        e.nKey = CompanionAtoI(settings.value(0));
        e.nTempo = CompanionAtoI(settings.value(1));
        // The singer is the rest of the settings, joined again, so a comma within the name
        // survives.
        e.strSinger = settings.mid(2).join(u',');
        entries << e;
    }
    return entries;
}

bool CTapboardState::Apply(UINT_PTR nCode, const QString& strText)
{
    // True tells WindowProc that the code is known and the window needs a refresh, even when the
    // text matched none of the forms below and changed nothing.
    switch (nCode) {
    case 1005: strSelect = strText; return true;
    case 1006:
        if (strText.startsWith(QLatin1String("PLAY_TIME:"))) {
            nPlayTime = CompanionAtoI(strText.mid(10));
        } else if (strText.startsWith(QLatin1String("PLAY_DURATION:"))) {
            const QString s = strText.mid(14);
            nPlayDuration = CompanionAtoI(s);
            // Takes all after the first comma: "240,Love, Again" gives the title "Love, Again".
            strPlayTitle = s.section(u',', 1);
        } else if (strText.startsWith(QLatin1String("PLAY_STATE:"))) {
            strPlayState = strText.mid(11).section(u',', 0, 0);
        }
        return true;
    case 1007:
        if (strText.startsWith(QLatin1String(";StandbyTitle("))) {
            // Only the one closing bracket of the wrapper goes: ";StandbyTitle(Song (Live))"
            // leaves "Song (Live)".
            strStandbyTitle = strText.mid(14);
            strStandbyTitle.chop(strStandbyTitle.endsWith(u')') ? 1 : 0);
        } else if (!strText.startsWith(u';')) {
            strDeviceState = strText;
        }
        return true;
    case 1008: queue = ParseQueue(strText); return true;
    case 1009: strIndexPath = strText; return true;
    case 1010:
        nScreenWidth = CompanionAtoI(strText);
        nScreenHeight = CompanionAtoI(strText.section(u',', 1));
        return true;
    default: return false;
    }
}

QList<QStringList> ReadSongIndexList(const QString& strPath, int nMaxRecords)
{
    // A file that cannot be opened gives the same empty list as a file without records.
    QList<QStringList> records;
    CStdioFileEx file;
    if (strPath.isEmpty() || !file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return records;
    QString strLine;
    // Skipped blank and ";" lines do not count towards nMaxRecords.
    while (records.size() < nMaxRecords && file.ReadString(strLine)) {
        if (strLine.isEmpty() || strLine.startsWith(u';'))
            continue;
        records << strLine.split(u'|');
    }
    file.Close();
    return records;
}

// ---- window ---------------------------------------------------------------------------------------

CTapboardWindow::CTapboardWindow(bool bListen, QWidget* pParent) : QWidget(pParent)
{
    setWindowTitle(QStringLiteral("Tapboard"));
    // The second copy of the program takes the second window's class.
    for (int w = 0; w < 2; ++w) {
        const QString strClass = w == 0 ? QStringLiteral("ZemoTapboardClass") : QStringLiteral("ZemoTapboard1Class");
        // Looking for the window first skips a class already in use. Another copy can still take
        // the name between this look and the listening below, so a failed listen gives the window
        // up and goes on to the next class.
        if (bListen && platform::FindWindow(strClass))
            continue;
        m_nWindow = w;
        CreateMessageWindow(this, {strClass, windowTitle(), true});
        if (!bListen || platform::ListenForOtherPrograms(GetSafeHwnd()))
            break;
        DestroyMessageWindow();
    }

    auto* pLayout = new QVBoxLayout(this);
    m_pState = new QLabel(this);
    m_pScreen = new QLabel(this);
    m_pScreen->setMinimumSize(320, 180);
    m_pScreen->setAlignment(Qt::AlignCenter);
    auto* pLists = new QHBoxLayout;
    m_pSongs = new QListWidget(this);
    m_pQueue = new QListWidget(this);
    pLists->addWidget(m_pSongs, 2);
    pLists->addWidget(m_pQueue, 1);
    auto* pButtons = new QHBoxLayout;
    for (const char* psz : {"Prev", "Play", "Pause", "Stop", "Next"}) {
        auto* pButton = new QPushButton(QString::fromLatin1(psz), this);
        pButton->setMinimumHeight(48);
        const QString strWord = QString::fromLatin1(psz);
        // The word is captured by value, since the lambda runs long after the loop. It posts
        // instead of sending so that a slow player cannot freeze the button.
        connect(pButton, &QPushButton::clicked, this, [this, strWord] { PostToPlayer(COPYDATA_KEY_COMMAND, strWord); });
        pButtons->addWidget(pButton);
    }
    auto* pReserve = new QPushButton(QStringLiteral("Reserve"), this);
    pReserve->setMinimumHeight(48);
    connect(pReserve, &QPushButton::clicked, this, [this] { RequestSelectedSong(); });
    pButtons->addWidget(pReserve);
    pLayout->addWidget(m_pState);
    pLayout->addWidget(m_pScreen, 1);
    pLayout->addLayout(pLists, 2);
    pLayout->addLayout(pButtons);

    connect(&m_screenTimer, &QTimer::timeout, this, [this] { PollScreen(); });
    m_screenTimer.start(kScreenPollMs);
    // Refresh writes to the labels and lists, so it comes after they are made.
    Refresh();
}

CTapboardWindow::~CTapboardWindow()
{
    {
        // The flag is set under the lock: otherwise the sender could test it, miss the notify and
        // then wait for good, and the join below would hang.
        std::lock_guard lock(m_sendLock);
        m_bSenderQuit = true;
    }
    m_sendCv.notify_all();
    // The join may last as long as a send already under way. The message window is destroyed only
    // afterwards, because SendToPlayer passes its handle.
    if (m_sender.joinable())
        m_sender.join();
    DestroyMessageWindow();
}

void CTapboardWindow::PostToPlayer(UINT_PTR nCode, const QString& strText)
{
    {
        std::lock_guard lock(m_sendLock);
        m_sendQueue.emplace_back(nCode, strText);
        // The thread starts with the first message. Testing and starting under the lock keeps two
        // callers from starting two senders.
        if (!m_sender.joinable())
            m_sender = std::thread([this] { SenderLoop(); });
    }
    m_sendCv.notify_all();
}

void CTapboardWindow::SenderLoop()
{
    std::unique_lock lock(m_sendLock);
    for (;;) {
        m_sendCv.wait(lock, [this] { return m_bSenderQuit || !m_sendQueue.empty(); });
        // Quit is tested before the queue, so messages still waiting at shutdown are dropped.
        if (m_bSenderQuit)
            return;
        // The pair is copied, not referenced, because the next line removes it from the queue.
        const auto [nCode, strText] = m_sendQueue.front();
        m_sendQueue.pop_front();
        m_bSending = true;
        // The lock is released during the send, which can block until its timeout; PostToPlayer
        // would otherwise wait along with it. A failed message is logged and not tried again.
        lock.unlock();
        if (!SendToPlayer(nCode, strText))
            PrintMessage("Tapboard : the player did not take code %lu\n", static_cast<unsigned long>(nCode));
        lock.lock();
        m_bSending = false;
        m_sendCv.notify_all();
    }
}

LRESULT CTapboardWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* pCds = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
        if (pCds && m_state.Apply(pCds->dwData, CopyDataText(pCds))) {
            // Apply has already run, so strIndexPath holds the latest path when the file is read.
            if (pCds->dwData == COPYDATA_STATE_REQUEST)
                m_songs = ReadSongIndexList(m_state.strIndexPath);
            Refresh();
        }
        return 0;
    }
    return CMessageWindow::WindowProc(message, wParam, lParam);
}

bool CTapboardWindow::SendToPlayer(UINT_PTR nCode, const QString& strText)
{
    // The window is looked up for each message, so a player that was started later or restarted is
    // found without any reconnecting.
    const HWND hPlayer = platform::FindWindow(QString::fromLatin1(kszPlayerClass));
    if (!hPlayer)
        return false;
    QByteArray bytes;
    // The text travels as UTF-16 with the low byte first, closed by a zero unit that cbData
    // includes: "Hi" becomes 48 00 69 00 00 00, 6 bytes.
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
    return platform::SendMessageTimeout(hPlayer, WM_COPYDATA, reinterpret_cast<WPARAM>(GetSafeHwnd()),
                                        reinterpret_cast<LPARAM>(&cds), platform::kRemoteSendTimeoutMs,
                                        &lResult) != FALSE;
}

void CTapboardWindow::Announce()
{
    // For the second window these are "Setting_1_1" and "State_1". The sender thread keeps their
    // order.
    PostToPlayer(COPYDATA_SETTING, QStringLiteral("Setting_%1_1").arg(m_nWindow));
    PostToPlayer(COPYDATA_STATE_REQUEST, QStringLiteral("State_%1").arg(m_nWindow));
}

void CTapboardWindow::RequestSelectedSong()
{
    const int nRow = m_pSongs->currentRow();
    // currentRow is -1 when nothing is selected, and the button then does nothing.
    if (nRow < 0 || nRow >= m_songs.size())
        return;
    const QStringList& f = m_songs[nRow];
    PostToPlayer(COPYDATA_KEY_COMMAND, QStringLiteral("Play(%1)").arg(CompanionAtoI(f.value(0))));
}

bool CTapboardWindow::PollScreen()
{
    if (!m_pShared) {
        // Made at the first look, and the prefix is read at each attempt to open, so
        // m_strSharedPrefix can still be set after construction.
        m_pShared = std::make_unique<SharedScreenMemory>();
        m_pShared->m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
        m_pShared->m_bQuietWhenMissing = true;
    }
    if (!m_pShared->IsOpen() && !m_pShared->Open(m_strSharedPrefix, true)) {
        // Until the player runs there is no block; say so once, not at every look.
        if (!m_bWaitLogged) {
            m_bWaitLogged = true;
            PrintMessage("Tapboard : waiting for the player's screen\n");
        }
        return false;
    }
    m_bWaitLogged = false;
    const quint32 nCounter = m_pShared->ReadU32(0, SharedScreenMemory::kOffCounter);
    if (nCounter == m_nSeenCounter)
        return false;
    // Noted before the picture is checked, so one that is rejected below is not examined again
    // until the counter moves.
    m_nSeenCounter = nCounter;
    if (m_pShared->ReadI32(0, SharedScreenMemory::kOffState) == -1)
        return false;
    // The picture header: width at 4, height at 8 (negative: top row first), bit count at 14.
    const QByteArray bih = m_pShared->ReadBytes(0, SharedScreenMemory::kOffFormat, 40);
    int32_t nWidth = 0, nHeight = 0;
    uint16_t nBits = 0;
    std::memcpy(&nWidth, bih.constData() + 4, 4);
    std::memcpy(&nHeight, bih.constData() + 8, 4);
    std::memcpy(&nBits, bih.constData() + 14, 2);
    const quint32 nBytes = m_pShared->ReadU32(0, SharedScreenMemory::kOffByteCount);
    // Widened before the sign changes, because the lowest 32-bit value has no positive
    // counterpart.
    const qint64 nRows = nHeight < 0 ? -static_cast<qint64>(nHeight) : nHeight;
    // These bounds keep the size arithmetic small and the read within the byte count the block
    // states: 1920 by 1080 needs 8294400 bytes.
    if (nBits != 32 || nWidth <= 0 || nWidth > 8192 || nRows <= 0 || nRows > 8192 ||
        static_cast<qint64>(nWidth) * nRows * 4 > nBytes)
        return false;
    const QByteArray pixels = m_pShared->ReadBytes(0, SharedScreenMemory::kOffPayload,
                                                   static_cast<std::size_t>(nWidth * nRows * 4));
    if (pixels.isEmpty())
        return false;
    QImage image(reinterpret_cast<const uchar*>(pixels.constData()), nWidth, static_cast<int>(nRows), nWidth * 4,
                 QImage::Format_RGB32);
    // The QImage above only borrows the memory of pixels, so both branches make a picture that
    // owns its data and outlives this call. A positive height means the bottom row comes first,
    // hence the flip.
    m_picture = (nHeight > 0 ? image.mirrored() : image.copy());
    m_pScreen->setPixmap(QPixmap::fromImage(m_picture.scaled(m_pScreen->size(), Qt::KeepAspectRatio)));
    return true;
}

void CTapboardWindow::Refresh()
{
    // Seconds are padded to two digits: a play time of 125 shows as "2:05".
    m_pState->setText(QStringLiteral("%1  %2  %3:%4 / %5:%6")
                          .arg(m_state.strPlayState, m_state.strPlayTitle)
                          .arg(m_state.nPlayTime / 60)
                          .arg(m_state.nPlayTime % 60, 2, 10, QChar(u'0'))
                          .arg(m_state.nPlayDuration / 60)
                          .arg(m_state.nPlayDuration % 60, 2, 10, QChar(u'0')));
    m_pQueue->clear();
    for (const auto& e : m_state.queue)
        m_pQueue->addItem(QStringLiteral("%1  %2 - %3  (%4)").arg(e.nNumber).arg(e.strTitle, e.strArtist, e.strSinger));
    if (m_pSongs->count() != m_songs.size()) {
        m_pSongs->clear();
        // Rows are added in the order of m_songs, because RequestSelectedSong uses the row number
        // as an index into it.
        for (const QStringList& f : m_songs)
            m_pSongs->addItem(f.mid(0, 3).join(QStringLiteral("  ")));
    }
}
