#include "shell/CommandLine.h"

void CmdLineParser::Parse(const QString& strText)
{
    m_arrArgs.clear();
    bool bInside = false;
    bool bQuoted = false;
    QString current;
    for (QChar c : strText) {
        if (!bInside) {
            if (c == u' ')
                continue;
            bInside = true;
            if (c == u'"') {
                bQuoted = true;
                continue;
            }
            bQuoted = false;
            current = c;
            continue;
        }
        if ((bQuoted && c == u'"') || (!bQuoted && c == u' ')) {
            m_arrArgs.append(current);
            current.clear();
            bInside = false;
            continue;
        }
        current += c;
    }
    if (bInside)
        m_arrArgs.append(current);
}

QString CmdLineParser::GetArgument(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_arrArgs.size())
        return QString();
    return m_arrArgs[nIndex];
}

CCommandLineSwitches CCommandLineSwitches::FromArguments(const CmdLineParser& parser)
{
    CCommandLineSwitches s;
    for (int i = 1; i < parser.GetCount(); ++i) {
        const QString arg = parser.GetArgument(i);
        if (arg.compare(QStringLiteral("-iPatchwell"), Qt::CaseInsensitive) == 0)
            s.bIPatchwell = true;
        else if (arg.contains(QStringLiteral("-restart_whdump")))
            s.bRestartWhdump = true;
        else if (s.strDocument.isEmpty() && !arg.startsWith(u'-'))
            s.strDocument = arg;
    }
    return s;
}

QString JoinCommandLine(const QStringList& arrArgs)
{
    QStringList parts;
    for (const QString& a : arrArgs)
        parts.append(a.contains(u' ') || a.isEmpty() ? u'"' + a + u'"' : a);
    return parts.join(u' ');
}
