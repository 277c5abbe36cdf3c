#pragma once
// The local web back end run directly: its output goes to "Utility/webserver.log" (lines before the
// first "PID: " line are dropped, progress lines with " fps:" are counted, not logged). The process ids
// it reports are kept for display only; the back end and everything it started end with its process
// group when the redirector closes.
//
// The player key: a secret made afresh for every start of the back end and handed to it on its
// standard input (never on its command line); the player's websocket link presents it in the
// kPlayerKeyHeader header of its upgrade, and only that connection counts as the player's.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

#include "shell/Redirector.h"

class CWebRedirector : public CRedirector {
public:
    CWebRedirector();
    ~CWebRedirector() override;

    std::atomic<int> m_nProgressLines{0};
    std::atomic<int> m_nProgressGapMs{0};
    std::atomic<int> m_bLogging{1};

    // The ids the back end reported, "," separated.
    QString GetPidList() const;
    // Why the back end could not serve: the text of its last line that began with kszFailurePrefix
    // (also one written before its "PID: " line); empty when it said none.
    QString GetFailure() const;
    static constexpr const char* kszFailurePrefix = "cannot start: ";

    static constexpr const char* kPlayerKeyHeader = "X-KT420-Player-Key";
    // The link also sends a fresh nonce; the back end that was given the key answers its first
    // message, the "command" "welcome", with PlayerProof of the two. Another back end on the same
    // address (a second player's) cannot, and the link leaves it before it reads or sends a thing.
    static constexpr const char* kPlayerNonceHeader = "X-KT420-Player-Nonce";
    static QByteArray NewNonce();
    // HMAC-SHA256 of the nonce under the key, as lower-case hex.
    static QByteArray PlayerProof(const QByteArray& key, const QByteArray& nonce);
    // A new random key (64 hex digits).
    static QByteArray NewPlayerKey();
    // The key of the back end this process started last (empty: none); any thread.
    static QByteArray PlayerKey();
    static void SetPlayerKey(const QByteArray& key);

    static QString LogPath();
    // Closes the log, so that the next line empties it again as at the start of a run.
    static void ResetLog();

    // The parsing step, also for tests: feeds one chunk of the back end's output.
    void ParseOutput(const char* pszOutput) { WriteStdOut(pszOutput); }

protected:
    void WriteStdOut(const char* pszOutput) override;
    void WriteStdError(const char* pszError) override;

private:
    mutable std::mutex m_mutex;
    QString m_strPidList;
    QString m_strFailure;
    QString m_strPending;
    qint64 m_msLastProgress = 0;
};
