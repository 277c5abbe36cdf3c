#pragma once
// Small helpers the index builder's files share.
#include <QLatin1String>
#include <QString>
#include <QStringList>

namespace songindex {

inline QString Field(const QStringList& f, int n)
{
    return n >= 0 && n < f.size() ? f[n] : QString();
}

inline bool IsChinese(const QString& code)
{
    return code == QLatin1String("chi") || code == QLatin1String("zhs") || code == QLatin1String("zht");
}

}  // namespace songindex
