/*
 * Sorts lists of text lines, either as whole strings or by one "|" field of a record line.
 * SortWithKey stores the mode, language key and direction in the object, and CompareLines reads
 * them back on each comparison, splitting both lines and deriving their sort texts anew. Titles
 * and artists (fields 1 and 2) may first be turned into readings through the object's tables, so
 * those have to be filled before the sort; the other fields go through SortText. A separate helper
 * looks up a menu entry by its text.
 */
#include "shell/SortedStringArray.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "shell/SongListTextFile.h"

int CSortStringArray::CompareAscending(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

int CSortStringArray::CompareDescending(const QString& a, const QString& b)
{
    return -CompareAscending(a, b);
}

// Stable, so equal strings keep their earlier order in both directions; a descending sort is
// therefore not simply the ascending result reversed.
void CSortStringArray::Sort(bool bAscending)
{
    std::stable_sort(begin(), end(), [bAscending](const QString& a, const QString& b) {
        return (bAscending ? CompareAscending(a, b) : CompareDescending(a, b)) < 0;
    });
}

int CSortedStringArray::ReadingIndex(char16_t ch)
{
    if (ch >= 0x3400 && ch <= 0x9FCC)
        return ch - 0x3400;
    if (ch >= 0xFA1E && ch <= 0xFA29)
        return ch - 36433;  // straight after U+9FCC's entry
    return -1;
}

QString CSortedStringArray::ChineseReading(const QString& strText) const
{
    QString out;
    out.reserve(strText.size() * 3);
    for (QChar c : strText) {
        const int n = ReadingIndex(c.unicode());
        // With an empty or short table the character stays as it is, so the text is still sortable
        // by code point.
        if (n >= 0 && n < m_arrReading.size())
            out += m_arrReading[n].section(QLatin1Char(','), 0, 0);
        else
            out += c;
    }
    return out;
}

// Builds each character's reading in three steps: split the tone marks off the letters, look the
// bare syllable up in m_arrSyllables, then append the mark for the tone. Characters without a
// table entry pass through unchanged.
QString CSortedStringArray::TraditionalReading(const QString& strText) const
{
    QString out;
    for (QChar c : strText) {
        const int n = ReadingIndex(c.unicode());
        if (n < 0 || n >= m_arrReading.size()) {
            out += c;
            continue;
        }
        // Tone-marked letters become their base letter; the last tone seen is kept for the mark.
        QString syllable;
        int nTone = 0;
        for (QChar r : m_arrReading[n].section(QLatin1Char(','), 0, 0)) {
            const int code = r.unicode();
            const int t = code - 224;
            if (code >= 224 && code <= 476 && t < m_arrToneTable.size() && m_arrToneTable[t].size() >= 2) {
                syllable += m_arrToneTable[t][0];
                // digitValue gives -1 for a non-digit, which the nTone > 0 test below rejects, so
                // no mark is added.
                nTone = m_arrToneTable[t][1].digitValue();
            } else {
                syllable += r;
            }
        }
        QString strReading;
        bool bFound = false;
        // Tries the whole syllable first, then ever shorter endings, so the longest ending that
        // has an entry wins.
        for (qsizetype p = 0; p < syllable.size() && !bFound; ++p) {
            const int nLetter = syllable[p].unicode() - 'a';
            if (nLetter < 0 || nLetter >= static_cast<int>(m_arrSyllableIndex.size()))
                continue;
            const DWORD dwRun = m_arrSyllableIndex[nLetter];
            // One value packs a run of m_arrSyllables: start in the low word, length in the high
            // word. 0x0003000A means entries 10, 11 and 12. Entries for a letter must therefore
            // stay contiguous, and reordering the array means rebuilding this index.
            const qsizetype nFirst = dwRun & 0xFFFF, nCount = dwRun >> 16;
            const QString rest = syllable.mid(p);
            for (qsizetype e = nFirst; e < nFirst + nCount && e < m_arrSyllables.size(); ++e) {
                const QString& entry = m_arrSyllables[e];
                const qsizetype nColon = entry.indexOf(QLatin1Char(':'));
                if (nColon >= 0 && QStringView(entry).left(nColon) == rest) {
                    strReading = entry.mid(nColon + 1);
                    bFound = true;
                    break;
                }
            }
        }
        if (!bFound)
            strReading = syllable;
        if (nTone > 0 && nTone < m_arrToneMarks.size() && !m_arrToneMarks[nTone].trimmed().isEmpty())
            strReading += m_arrToneMarks[nTone];
        out += strReading;
    }
    return out;
}

// Fields missing from a short line count as empty, so such lines still compare.
QString CSortedStringArray::SortText(const QStringList& fields, int nField) const
{
    const auto field = [&](int n) { return n < fields.size() ? fields[n] : QString(); };
    QString s = field(nField);
    switch (nField) {
    case 3: {
        const QString first = s.section(QLatin1Char(';'), 0, 0);
        // Cuts at the first dot, not the last: "song.v2.mp3;x" sorts as "song".
        return first.section(QLatin1Char('.'), 0, 0);
    }
    case 5: return s.toUpper();
    case 6: {
        const qsizetype nOpen = s.indexOf(QLatin1Char('('));
        if (nOpen < 0)
            return QString();
        const qsizetype nClose = s.indexOf(QLatin1Char(')'), nOpen + 1);
        return nClose < 0 ? s.mid(nOpen + 1) : s.mid(nOpen + 1, nClose - nOpen - 1);
    }
    // The mode's upper bits pick the "-" part: mode 0x17 on "7-Pop-1999-0" gives part 1, "Pop",
    // and 0x27 gives "1999".
    case 7: return s.section(QLatin1Char('-'), m_nMode / 16, m_nMode / 16);
    case 8: {
        const qsizetype nLang = s.indexOf(QStringLiteral("lang="));
        // A line without a language tag sorts together with the "eng" lines.
        return nLang < 0 ? QStringLiteral("eng") : s.mid(nLang + 5, 3).trimmed();
    }
    default: return s;
    }
}

int CSortedStringArray::CompareLines(const QString& a, const QString& b) const
{
    const int nField = m_nMode & 0x0F;
    const QStringList fa = a.split(QLatin1Char('|')), fb = b.split(QLatin1Char('|'));
    QString ta, tb;
    if (nField == 1 || nField == 2) {
        const auto field = [](const QStringList& f, int n) { return n < f.size() ? f[n] : QString(); };
        ta = field(fa, nField);
        tb = field(fb, nField);
        if (m_strKey == QLatin1String("chi") || m_strKey == QLatin1String("zhs")) {
            if (m_nOption & kOptionChineseReadingColumns) {
                // Ready-made readings sit eight columns further on: field 9 for the title, 10 for
                // the artist. Lines lacking them compare as empty and so as equal.
                ta = field(fa, nField + 8);
                tb = field(fb, nField + 8);
            } else {
                ta = ChineseReading(ta);
                tb = ChineseReading(tb);
            }
        } else if (m_strKey == QLatin1String("zht")) {
            if (m_nOption & kOptionChineseReadingColumns) {
                ta = field(fa, nField + 8);
                tb = field(fb, nField + 8);
            } else {
                ta = TraditionalReading(ta);
                tb = TraditionalReading(tb);
            }
        } else if (m_strKey == QLatin1String("jpn")) {
            if (ta.startsWith(QLatin1Char('<')) && tb.startsWith(QLatin1Char('<'))) {
                // Reading numbers: compared as numbers and nothing else.
                const qint64 na = LeadingNumber(ta.mid(1)), nb = LeadingNumber(tb.mid(1));
                // The 64-bit difference cannot overflow, even between the smallest and largest
                // int.
                const qint64 d = m_bAscending ? na - nb : nb - na;
                return d < 0 ? -1 : (d > 0 ? 1 : 0);
            }
            if (m_nOption & kOptionJapaneseReadingColumns) {
                ta = field(fa, nField + 8);
                tb = field(fb, nField + 8);
            }
        }
        ta = ta.toUpper();
        tb = tb.toUpper();
    } else {
        ta = SortText(fa, nField);
        tb = SortText(fb, nField);
    }
    // A byte-order mark left at the start of a text would otherwise outrank nearly every other
    // character and move that line out of place.
    if (ta.startsWith(QChar(0xFEFF)))
        ta.remove(0, 1);
    if (tb.startsWith(QChar(0xFEFF)))
        tb.remove(0, 1);
    const int c = QString::compare(ta, tb, Qt::CaseSensitive);
    const int n = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return m_bAscending ? n : -n;
}

void CSortedStringArray::SortWithKey(int nMode, const QString& strKey, bool bAscending)
{
    // The comparison reads this object's members only, so sorts of different arrays may overlap.
    m_bAscending = bAscending;
    // Low four bits are the field number, the rest the part used by field 7. All three members
    // must be set before the sort starts, and must not change while it runs, or the ordering
    // becomes inconsistent.
    m_nMode = nMode;
    m_strKey = strKey;
    std::stable_sort(begin(), end(), [this](const QString& a, const QString& b) { return CompareLines(a, b) < 0; });
}

// Returns the position among all actions of the menu, separators included, or -1. Submenus are not
// searched, and the text must match exactly, including case and any "&".
int FindMenuItemByText(const QMenu* pMenu, const QString& strText)
{
    if (!pMenu)
        return -1;
    const QList<QAction*> actions = pMenu->actions();
    // Only the first 1024 characters of an entry are compared, so a longer strText never matches.
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->text().left(1024) == strText)
            return i;
    return -1;
}
