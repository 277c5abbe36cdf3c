#include "remote/companions/ChildProcessMessages.h"

#include <algorithm>

namespace {
// The integer at the start of the text after leading blanks (stops at the first non-digit).
int64_t LeadingInteger(const QString& s, qsizetype* pnEnd = nullptr)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    int64_t v = 0;
    for (; i < s.size() && s[i].isDigit() && v < (int64_t(1) << 56); ++i)
        v = v * 10 + s[i].digitValue();
    if (pnEnd)
        *pnEnd = i;
    return v;
}

// The share done, in whole percent; a tool's figure past its total (or a wild one) shows as 100.
int Percent(double dDone, double dTotal)
{
    return static_cast<int>(std::clamp(dDone / dTotal * 100, 0.0, 100.0));
}
}  // namespace

LRESULT CChildProcessProgress::OnCmdProcessHandle(WPARAM wParam)
{
    m_dwToolProcessId = static_cast<DWORD>(wParam);
    return 0;
}

LRESULT CChildProcessProgress::OnCmdFinished()
{
    m_dwToolProcessId = 0;
    return 0;
}

bool CChildProcessProgress::OnCmdLine(const QString& strLine, bool bDvdModel)
{
    if (!bDvdModel)
        return false;
    int nPercent = 0, nRow = 0;
    switch (m_nJobKind) {
    case kJobStreamDump: {
        // A job started without its size shows no figure: the share of 0 bytes has no meaning.
        if (!strLine.startsWith(QLatin1String("dump:")) || m_nJobTotalBytes <= 0)
            return false;
        const int64_t n = LeadingInteger(strLine.mid(5));
        nPercent = Percent(static_cast<double>(n), static_cast<double>(m_nJobTotalBytes));
        nRow = static_cast<int>(nPercent / 100.0 * 50);
        break;
    }
    case kJobSecondPass: {
        if (!strLine.startsWith(QLatin1String("frame=")) || m_nJobTotalFrames <= 0)
            return false;
        const int64_t n = LeadingInteger(strLine.mid(6));
        nPercent = Percent(static_cast<double>(n), m_nJobTotalFrames);
        nRow = static_cast<int>(nPercent / 100.0 * 50) + 50;
        break;
    }
    case kJobSingleEncoding:
        if (m_nJobTotalFrames != 0) {
            if (!strLine.startsWith(QLatin1String("frame=")))
                return false;
            const int64_t n = LeadingInteger(strLine.mid(6));
            nPercent = Percent(static_cast<double>(n), m_nJobTotalFrames);
            nRow = nPercent;
            break;
        } else {
            if (!strLine.contains(QLatin1String("Duration:")))
                return false;
            const qsizetype i1 = strLine.indexOf(u':');
            const QString s1 = strLine.mid(i1 + 1);
            const int64_t h = LeadingInteger(s1);
            const qsizetype i2 = s1.indexOf(u':');
            const QString s2 = i2 < 0 ? QString() : s1.mid(i2 + 1);
            const int64_t m = LeadingInteger(s2);
            const qsizetype i3 = s2.indexOf(u':');
            const int64_t sec = i3 < 0 ? 0 : LeadingInteger(s2.mid(i3 + 1));
            // Held where its frame count still fits.
            const double dSeconds = static_cast<double>(h) * 3600 + static_cast<double>(m) * 60 +
                                    static_cast<double>(sec);
            m_nJobDurationSeconds = static_cast<int>(std::min(dSeconds, INT32_MAX / 30.0));
            m_nJobTotalFrames = static_cast<int32_t>(m_nJobDurationSeconds * 29.97);
            return false;
        }
    default: return false;
    }
    m_strStatus = QStringLiteral("%1 , %2 Percent Complete.").arg(m_strJobName).arg(nPercent);
    if (m_fnPostStatus)
        m_fnPostStatus(m_strStatus);
    if (m_bJobRow) {
        m_strJobProgress = QStringLiteral("%1%").arg(nRow).left(15);
        if (m_fnRedrawRow)
            m_fnRedrawRow();
    }
    return true;
}
