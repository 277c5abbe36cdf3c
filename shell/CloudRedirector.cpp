#include "shell/CloudRedirector.h"

#include <QMetaObject>
#include <QTextCursor>

CCloudRedirector::~CCloudRedirector()
{
    Close();
}

QString CCloudRedirector::GetOutput() const
{
    std::lock_guard lock(m_mutex);
    return m_strOutput;
}

void CCloudRedirector::ClearOutput()
{
    std::lock_guard lock(m_mutex);
    m_strOutput.clear();
}

void CCloudRedirector::WriteStdOut(const char* pszOutput)
{
    // The decoder keeps a character split between two chunks until its rest arrives.
    QString text = m_decoder.decode(QByteArrayView(pszOutput));
    if (m_bPendingCR)
        text.prepend(u'\r');
    m_bPendingCR = text.endsWith(u'\r');
    if (m_bPendingCR)
        text.chop(1);  // it may be the first half of a CR LF
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    if (text.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_strOutput += text;
    }
    if (QPlainTextEdit* pEdit = m_pEdit.data()) {
        // The box belongs to the UI thread.
        QMetaObject::invokeMethod(pEdit, [pEdit, text] {
            QTextCursor c = pEdit->textCursor();
            c.movePosition(QTextCursor::End);
            c.insertText(text);
            pEdit->setTextCursor(c);
            pEdit->ensureCursorVisible();
        }, Qt::QueuedConnection);
    }
}

void CCloudRedirector::WriteStdError(const char* pszError)
{
    WriteStdOut("\r\nError message: ");
    WriteStdOut(pszError);
}
