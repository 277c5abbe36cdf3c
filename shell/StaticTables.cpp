/*
 * Looks up and slices the constant text tables of the header, and keeps a naming pattern as an
 * ordered list of placeholders.
 */
#include "shell/StaticTables.h"

namespace tables {

QString MultiFilerMimeType()
{
    return QStringLiteral("application/x-kt420-") + QString::fromLatin1(kszMultiFilerFormatName);
}

int FindCaptureTagPlaceholder(const QString& strText)
{
    for (size_t i = 0; i < kCaptureTagPlaceholders.size(); ++i)
        if (strText.compare(QLatin1String(kCaptureTagPlaceholders[i]), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

bool CNamingPattern::Tick(const QString& strPlaceholder)
{
    // Duplicates are not refused: a placeholder ticked twice takes two of the places, and Untick
    // frees them one at a time.
    if (m_entries.size() >= kMaxEntries)
        return false;
    m_entries << strPlaceholder;
    return true;
}

bool CNamingPattern::Untick(const QString& strPlaceholder)
{
    const qsizetype n = m_entries.indexOf(strPlaceholder);
    if (n < 0)
        return false;
    m_entries.removeAt(n);
    return true;
}

QStringList FileTypeFilterDescriptions()
{
    QStringList out;
    for (const char* p : kFileTypeFilters) {
        if (!*p)
            break;
        out << QString::fromLatin1(p).section(u'|', 0, 0);
    }
    return out;
}

QString FileTypeFilterPattern(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(kFileTypeFilters.size()))
        return QString();
    // Index 3, "MP3 Files (*.mp3)|*.mp3|", gives "*.mp3"; index 12, the closing "", passes the
    // range test and gives an empty string.
    return QString::fromLatin1(kFileTypeFilters[static_cast<size_t>(nIndex)]).section(u'|', 1, 1);
}

}  // namespace tables
