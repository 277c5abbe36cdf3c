#pragma once
// The player as an event source of the system log: on Linux, syslog under the source name. One
// program-wide instance is registered at start and reports one information event per start.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

// Event types.
constexpr WORD EVENTLOG_SUCCESS = 0x0000;
constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

class CEventLog {
public:
    CEventLog() = default;
    virtual ~CEventLog();
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    // Opens the source; TRUE in every case.
    BOOL Register(const QString& strSourceName);
    // Reports the texts up to the first empty one, with the user's name; FALSE when no source is open.
    BOOL Report(WORD wType, WORD wCategory, DWORD dwEventId, const QStringList& arrTexts);
    template <typename... Texts>
    BOOL Report(WORD wType, WORD wCategory, DWORD dwEventId, const Texts&... texts)
    {
        return Report(wType, wCategory, dwEventId, QStringList{QString(texts)...});
    }
    bool IsOpen() const { return m_bOpen; }

    // The program-wide instance.
    static CEventLog& Instance();

protected:
    // Hands one formatted entry to the system log; tests look at it here.
    virtual void Emit(int nPriority, const QByteArray& message);

private:
    QByteArray m_ident;  // syslog keeps the pointer, so the text lives here
    bool m_bOpen = false;
};

// The current user's login name, empty when there is none.
QString CurrentUserName();
