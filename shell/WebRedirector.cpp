/*
 * Cuts the back end's raw output into lines and sorts them into a failure reason, reported process
 * ids, progress counts and log text. Chunks may end anywhere, so m_strPending carries an
 * unfinished line over to the next call. m_mutex guards the strings that the getters copy out,
 * while the player key is shared by the whole process under a mutex of its own.
 */
#include "shell/WebRedirector.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <chrono>
#include <cstring>

#include "shell/RedirectorLog.h"

namespace {
CRedirectorLog g_log(&CWebRedirector::LogPath);

std::mutex g_keyMutex;
QByteArray g_playerKey;

// Steady clock, so setting the system time cannot distort the gap between progress lines.
qint64 NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

CWebRedirector::CWebRedirector() : m_msLastProgress(NowMs()) {}

CWebRedirector::~CWebRedirector()
{
    // Close ends the back end's process group, which holds the processes it reported.
    Close();
    std::lock_guard lock(m_mutex);
    m_strPidList.clear();
}

QByteArray CWebRedirector::NewPlayerKey()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray CWebRedirector::NewNonce()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// The key is used as the bytes passed in: for one from NewPlayerKey these are the 64 hex
// characters, not the 32 bytes behind them, and the other side must do the same to get an equal
// proof.
QByteArray CWebRedirector::PlayerProof(const QByteArray& key, const QByteArray& nonce)
{
    return QMessageAuthenticationCode::hash(nonce, key, QCryptographicHash::Sha256).toHex();
}

QByteArray CWebRedirector::PlayerKey()
{
    std::lock_guard lock(g_keyMutex);
    return g_playerKey;
}

void CWebRedirector::SetPlayerKey(const QByteArray& key)
{
    std::lock_guard lock(g_keyMutex);
    g_playerKey = key;
}

void CWebRedirector::ResetLog()
{
    g_log.Reset();
}

QString CWebRedirector::LogPath()
{
    return RedirectorUtilityFolder() + QStringLiteral("/webserver.log");
}

QString CWebRedirector::GetPidList() const
{
    std::lock_guard lock(m_mutex);
    return m_strPidList;
}

QString CWebRedirector::GetFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_strFailure;
}

void CWebRedirector::WriteStdOut(const char* pszOutput)
{
    // With logging off the chunk is dropped before parsing, so ids, failures and progress are not
    // recorded either.
    if (!m_bLogging.load())
        return;
    QString text = QString::fromUtf8(pszOutput);
    // "\r\n" turns into "\n\n" and then into one "\n"; a lone "\r" also ends a line.
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    QString toLog;
    {
        std::lock_guard lock(m_mutex);
        m_strPending += text;
        for (qsizetype n = m_strPending.indexOf(u'\n'); n >= 0; n = m_strPending.indexOf(u'\n')) {
            const QString line = m_strPending.left(n);
            m_strPending.remove(0, n + 1);
            const qsizetype nFailure = line.indexOf(QLatin1String(kszFailurePrefix));
            if (nFailure >= 0)
                m_strFailure =
                    line.mid(nFailure + static_cast<qsizetype>(std::strlen(kszFailurePrefix))).trimmed().left(300);
            const qsizetype nPid = line.indexOf(QLatin1String("PID: "));
            if (nPid >= 0) {
                // The id ends at the first blank: "PID: 4711 ready" adds "4711".
                QString id = line.mid(nPid + 5);
                const qsizetype nBlank = id.indexOf(u' ');
                if (nBlank >= 0)
                    id.truncate(nBlank);
                if (!m_strPidList.isEmpty())
                    m_strPidList += u',';
                m_strPidList += id;
            } else if (line.contains(QLatin1String(" fps:"))) {
                const qint64 now = NowMs();
                m_nProgressGapMs = static_cast<int>(now - m_msLastProgress);
                ++m_nProgressLines;
                m_msLastProgress = now;
                continue;
            }
            // The line that reports an id stays out of the log itself.
            if (nPid < 0 && !m_strPidList.isEmpty())
                toLog += line + u'\n';
        }
    }
    // Written after m_mutex is released, so the getters need not wait for the log.
    if (!toLog.isEmpty())
        g_log.Write(toLog);
}

void CWebRedirector::WriteStdError(const char* pszError)
{
    // The leading line break completes any pending output line, so the message starts on its own.
    WriteStdOut("\r\nError message: ");
    WriteStdOut(pszError);
}
