#include "shell/RecRedirector.h"

#include "platform/CodePage.h"
#include "shell/RedirectorLog.h"

namespace {
CRedirectorLog g_log(&CRecRedirector::LogPath);
}

CRecRedirector::~CRecRedirector()
{
    Close();
}

void CRecRedirector::ResetLog()
{
    g_log.Reset();
}

QString CRecRedirector::LogPath()
{
    return RedirectorUtilityFolder() + QStringLiteral("/encoding.log");
}

void CRecRedirector::WriteStdOut(const char* pszOutput)
{
    if (!m_bLogging.load())
        return;
    QString text = platform::DecodeCodePage(QByteArray(pszOutput), CP_ACP);
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    g_log.Write(text);
}

void CRecRedirector::WriteStdError(const char* pszError)
{
    WriteStdOut("\r\nError message: ");
    WriteStdOut(pszError);
}
