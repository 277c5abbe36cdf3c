/*
 * Formats events as single syslog entries under a registered source name. Register has to come
 * first, since Report refuses without an open source; Report builds the text and passes it to
 * Emit, the one place that calls syslog.
 */
#include "shell/EventLog.h"

#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <vector>

CEventLog::~CEventLog()
{
    if (m_bOpen)
        ::closelog();
}

BOOL CEventLog::Register(const QString& strSourceName)
{
    // Closed before m_ident changes, because syslog still points into the old text.
    if (m_bOpen)
        ::closelog();
    m_ident = strSourceName.toUtf8();
    ::openlog(m_ident.constData(), LOG_PID, LOG_USER);
    m_bOpen = true;
    return TRUE;
}

BOOL CEventLog::Report(WORD wType, WORD wCategory, DWORD dwEventId, const QStringList& arrTexts)
{
    QStringList texts;
    // An empty text ends the list: "a", "", "b" reports only "a".
    for (const QString& t : arrTexts) {
        if (t.isEmpty())
            break;
        texts.append(t);
    }
    if (!m_bOpen)
        return FALSE;
    int priority = LOG_INFO;
    switch (wType) {
    case EVENTLOG_ERROR_TYPE: priority = LOG_ERR; break;
    case EVENTLOG_WARNING_TYPE: priority = LOG_WARNING; break;
    case EVENTLOG_AUDIT_FAILURE: priority = LOG_NOTICE; break;
    // Success, information and audit success all arrive here.
    default: priority = LOG_INFO; break;
    }
    const QString user = CurrentUserName();
    QString message = QStringLiteral("event 0x%1 category %2").arg(dwEventId, 8, 16, QChar(u'0')).arg(wCategory);
    if (!user.isEmpty())
        message += QStringLiteral(" user ") + user;
    if (!texts.isEmpty())
        message += QStringLiteral(": ") + texts.join(QStringLiteral("; "));
    Emit(priority, message.toUtf8());
    return TRUE;
}

// The message goes through "%s", so percent signs in it are not read as formats.
void CEventLog::Emit(int nPriority, const QByteArray& message)
{
    ::syslog(nPriority, "%s", message.constData());
}

CEventLog& CEventLog::Instance()
{
    static CEventLog s_log;
    return s_log;
}

QString CurrentUserName()
{
    // getpwuid_r places the strings of pw in this buffer, so the name is copied out before
    // returning.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return qEnvironmentVariable("USER");
}
