#include "shell/RedirectorLog.h"

#include <QDir>
#include <QFile>

#include "shell/Paths.h"

QString RedirectorUtilityFolder()
{
    return GetDocumentsAppPath(QStringLiteral("Utility"));
}

bool CRedirectorLog::Write(const QString& strText)
{
    std::lock_guard lock(m_mutex);
    if (!m_pFile) {
        const QString path = m_fnPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_pFile = std::fopen(QFile::encodeName(path).constData(), "w+e");
        if (!m_pFile)
            return false;
    }
    const QByteArray bytes = strText.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_pFile);
    std::fflush(m_pFile);
    return true;
}

void CRedirectorLog::Reset()
{
    std::lock_guard lock(m_mutex);
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
}
