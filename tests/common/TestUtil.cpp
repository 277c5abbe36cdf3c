/*
 * Gives tests scratch folders below the data root, whole-file reads and writes, scaled wait limits
 * and a whole-word search. Failures come back as an empty array or false, without an exception.
 */
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>

#include "platform/DataRoot.h"

namespace kttest {

QString DataRoot()
{
    return platform::DataRoot();
}

QString MakeTempFolder(const QString& strName)
{
    QDir root(platform::DataRoot());
    const QString path = root.filePath(QStringLiteral("tmp/") + strName);
    // Clears what an earlier call with the same name left behind.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

int WaitLimitMs(int msLimit)
{
    // Read once per process. Unset or not a number gives 1, and 50 is cut to 20.
    static const int nScale = [] {
        bool bOk = false;
        const int n = qEnvironmentVariableIntValue("KT_TEST_WAIT_SCALE", &bOk);
        return bOk ? std::clamp(n, 1, 20) : 1;
    }();
    // Dividing first avoids an overflow in the product; too large a limit becomes the largest int.
    return msLimit > std::numeric_limits<int>::max() / nScale ? std::numeric_limits<int>::max() : msLimit * nScale;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool WriteAll(const QString& strPath, const QByteArray& bytes)
{
    QFile f(strPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool HoldsCode(const QString& strText, const QString& strCode)
{
    // Tries each occurrence: for "1234" in "a12345 1234" the first is rejected and the second
    // accepted.
    for (qsizetype at = strText.indexOf(strCode); at >= 0; at = strText.indexOf(strCode, at + 1)) {
        const qsizetype end = at + strCode.size();
        const bool bStartsWord = at == 0 || !strText.at(at - 1).isLetterOrNumber();
        const bool bEndsWord = end == strText.size() || !strText.at(end).isLetterOrNumber();
        if (bStartsWord && bEndsWord)
            return true;
    }
    return false;
}

}  // namespace kttest
