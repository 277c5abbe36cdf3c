/*
 * Turns Chinese characters into pinyin or zhuyin with tables read from two text files, and tidies
 * title and name text. A character leads to a slot in m_dictionary, whose accented reading is
 * split into plain letters and a tone; zhuyin then looks the plain syllable up in m_syllables
 * through a per-letter index. LoadReadingTables must run before the conversions, and
 * InstallShippedTables before that if the files may be missing. An unloaded table stays empty,
 * which the conversions check before using it. FillSortTables hands copies of the same tables to a
 * sorted array.
 */
#include "library/songindex/ReadingTables.h"

#include "platform/DataRoot.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SortedStringArray.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Trimmed, non-empty lines of a UTF-8 text file (a byte-order mark is skipped).
bool ReadUtf8Lines(const QString& strPath, QStringList& lines)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList raw = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    lines.clear();
    for (const QString& s : raw) {
        // Trimming also removes the carriage return of Windows line ends, and it lets the tone
        // block be read by fixed positions whatever the indentation.
        const QString t = s.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return true;
}

// wcstol with base 16: optional "0x", stops at the first character that is no hex digit.
long HexAt(const QString& s, int nFrom)
{
    int i = nFrom;
    if (i + 1 < s.size() && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X')))
        i += 2;
    long v = 0;
    for (; i < s.size(); ++i) {
        const int d = QChar(s[i]).isDigit()                                    ? s[i].unicode() - '0'
                      : (s[i] >= QLatin1Char('a') && s[i] <= QLatin1Char('f')) ? s[i].unicode() - 'a' + 10
                      : (s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('F')) ? s[i].unicode() - 'A' + 10
                                                                               : -1;
        // Stopping above 0x7FFFFFF before multiplying keeps the value within 32 bits: the largest
        // result is 0x7FFFFFF * 16 + 15 = 0x7FFFFFFF.
        if (d < 0 || v > 0x7FFFFFF)
            break;
        v = v * 16 + d;
    }
    return v;
}

QString TrimChars(QString s, QChar c)
{
    while (!s.isEmpty() && s.front() == c)
        s.remove(0, 1);
    while (!s.isEmpty() && s.back() == c)
        s.chop(1);
    return s;
}

int LetterSlotOf(QChar c)
{
    // 'a' gives slot 0 and 'h' slot 7; capitals, accented letters and the null character give -1.
    const int n = c.unicode() - 'a';
    return n >= 0 && n < CReadingTables::kLetterSlots ? n : -1;
}

}  // namespace

int CReadingTables::DictionaryIndex(char32_t c)
{
    // The three ranges are packed without gaps: 0x9FCC ends at slot 27596, 0xFA1E takes 27597,
    // 0xFA29 takes 27608, 131072 follows at 27609 and 0x2A599 ends at 70002. kDictionarySize has
    // to cover that last slot, and a changed range shifts the offsets of those behind it.
    if (c >= 0x3400 && c <= 0x9FCC)
        return static_cast<int>(c - 0x3400);
    if (c >= 0xFA1E && c <= 0xFA29)
        return static_cast<int>(c - 36433);
    if (c >= 131072 && c <= 0x2A599)
        return static_cast<int>(c - 103463);
    return -1;
}

bool CReadingTables::IsSupportedIdeograph(QChar c)
{
    const char16_t u = c.unicode();
    // The same ranges as in DictionaryIndex except the third, which a single 16-bit QChar cannot
    // hold. A character this accepts therefore has a dictionary slot.
    return (u >= 0x3400 && u <= 0x9FCC) || (u >= 0xFA1E && u <= 0xFA29);
}

void CReadingTables::LoadReadingTables(const QString& strUtilityFolder)
{
    m_strFolder = strUtilityFolder;
    const QDir dir(strUtilityFolder);
    // The two files load independently: without the dictionary there are no readings at all, while
    // without the syllables pinyin still works.
    LoadDictionary(dir.filePath(QLatin1String(kDictionaryFile)));
    LoadSyllables(dir.filePath(QLatin1String(kSyllableFile)));
}

void CReadingTables::InstallShippedTables(const QString& strUtilityFolder)
{
    const QDir shipped(platform::ProgramFolder() + QStringLiteral("/Utility"));
    for (const char* psz : {kDictionaryFile, kSyllableFile}) {
        // A file already in the folder is kept, even if the shipped one differs, so a changed
        // table has to be deleted before the shipped one is copied again.
        const QString strTarget = QDir(strUtilityFolder).filePath(QLatin1String(psz));
        if (QFileInfo::exists(strTarget))
            continue;
        const QString strSource = shipped.filePath(QLatin1String(psz));
        const QByteArray bytes = ReadFileToBuffer(strSource);
        if (bytes.isEmpty()) {
            PrintMessage("InstallShippedTables : the program ships no %s\n", qUtf8Printable(strSource));
            continue;
        }
        QDir().mkpath(strUtilityFolder);
        if (!WriteBufferToFile(strTarget, bytes))
            PrintMessage("InstallShippedTables : %s not installed\n", qUtf8Printable(strTarget));
    }
}

void CReadingTables::LoadDictionary(const QString& strPath)
{
    // Cleared before reading, so a failed load leaves an empty table and not the previous one.
    m_dictionary.clear();
    QStringList lines;
    if (!ReadUtf8Lines(strPath, lines))
        return;
    // Once the file could be read, the list has its full size, with empty strings for characters
    // without a reading. Empty therefore means not loaded, and ToPinyinAllReadings can index it
    // without a range check.
    m_dictionary.reserve(kDictionarySize);
    for (int i = 0; i < kDictionarySize; ++i)
        m_dictionary << QString();
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("dict")))
            continue;
        // The number starts at position 5, one character behind "dict": dict[0x4E00] yields 0x4E00
        // and slot 0x4E00 - 0x3400 = 6656. A line without a number yields 0 and is skipped.
        const long c = HexAt(line, 5);
        const int n = c ? DictionaryIndex(static_cast<char32_t>(c)) : -1;
        if (n < 0)
            continue;
        const int q1 = static_cast<int>(line.indexOf(QLatin1Char('"')));
        const int q2 = q1 < 0 ? -1 : static_cast<int>(line.indexOf(QLatin1Char('"'), q1 + 1));
        // Takes the text between the first two quotes; a line without both leaves its slot alone,
        // and a later line for the same character replaces the earlier one.
        if (q2 > q1)
            m_dictionary[n] = line.mid(q1 + 1, q2 - q1 - 1);
    }
}

void CReadingTables::LoadSyllables(const QString& strPath)
{
    m_syllables.clear();
    std::fill(std::begin(m_letterIndex), std::end(m_letterIndex), 0u);
    std::fill(std::begin(m_tones), std::end(m_tones), u'\0');
    m_strToneMarks.clear();
    QStringList lines;
    if (!ReadUtf8Lines(strPath, lines))
        return;

    qsizetype i = 0;
    // Moves to the line after the next one with an opening brace; without such a line i ends at
    // the list's size and the loops below do nothing.
    auto skipToOpen = [&] {
        while (i < lines.size() && !lines[i].contains(QLatin1Char('{')))
            ++i;
        if (i < lines.size())
            ++i;
    };

    // Syllable block: pinyin key, ":", zhuyin value.
    skipToOpen();
    std::vector<std::pair<int, int>> starts;  // letter slot, first position
    QChar prevFirst;
    for (; i < lines.size() && !lines[i].contains(QLatin1Char('}')); ++i) {
        const QString& line = lines[i];
        const int c1 = static_cast<int>(line.indexOf(QLatin1Char(':')));
        const QString strKey = c1 < 0 ? line : line.left(c1);
        QString strValue;
        if (c1 >= 0) {
            const int c2 = static_cast<int>(line.indexOf(QLatin1Char(':'), c1 + 1));
            strValue = c2 < 0 ? line.mid(c1 + 1) : line.mid(c1 + 1, c2 - c1 - 1);
        }
        // The comma stands outside the quotes, so it has to go first: a:'x', has the value 'x',
        // with its comma, then 'x', then x, and is stored as "a:x".
        strValue = TrimChars(TrimChars(strValue, QLatin1Char(',')), QLatin1Char('\''));
        const int nPos = static_cast<int>(m_syllables.size());
        m_syllables << strKey + QLatin1Char(':') + strValue;
        const QChar first = strKey.isEmpty() ? QChar() : strKey[0];
        // The first entry always opens a group; comparing alone would miss one with an empty key,
        // as prevFirst starts out null too.
        if (nPos == 0 || first != prevFirst)
            starts.emplace_back(LetterSlotOf(first), nPos);
        prevFirst = first;
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        const int nSlot = starts[k].first;
        if (nSlot < 0)
            continue;  // keys that do not begin with a lower-case letter are not indexed
        const int nFirst = starts[k].second;
        const int nEnd = k + 1 < starts.size() ? starts[k + 1].second : static_cast<int>(m_syllables.size());
        // Packs the group's first position into the low 16 bits and its length into the high 16:
        // five entries from position 0 give 0x00050000. Keys with the same first letter must stand
        // together in the file, since a second group of that letter replaces the first.
        m_letterIndex[nSlot] = static_cast<DWORD>(nFirst & 0xFFFF) |
                               (static_cast<DWORD>((nEnd - nFirst) & 0xFFFF) << 16);
    }
    if (i < lines.size())
        ++i;

    // Tone block: accented letter at the second character, base letter and tone digit at the sixth and seventh.
    skipToOpen();
    for (; i < lines.size() && !lines[i].contains(QLatin1Char('}')); ++i) {
        const QString& line = lines[i];
        if (line.size() < 7)
            continue;
        const int c = line[1].unicode();
        if (c < kToneFirst || c > kToneLast)
            continue;
        // A line such as "ā":"a1", quotes included, has ā at 1, a at 5 and the digit at 6. Each
        // accented letter owns two neighbouring cells, base letter and digit.
        m_tones[(c - kToneFirst) * 2] = line[5].unicode();
        m_tones[(c - kToneFirst) * 2 + 1] = line[6].unicode();
    }

    for (; i < lines.size(); ++i) {
        if (!lines[i].contains(QLatin1String("__zhuyinTones")))
            continue;
        const int q1 = static_cast<int>(lines[i].indexOf(QLatin1Char('\'')));
        const int q2 = q1 < 0 ? -1 : static_cast<int>(lines[i].indexOf(QLatin1Char('\''), q1 + 1));
        if (q2 > q1) {
            const QString strMarks = lines[i].mid(q1 + 1, q2 - q1 - 1);
            // SplitTone uses the tone digit as a position in this string, so the mark of tone 3
            // must be its fourth character. A longer string is ignored.
            if (strMarks.size() <= 7)
                m_strToneMarks = strMarks;
        }
    }
}

QString CReadingTables::ToneOf(QChar c) const
{
    const int u = c.unicode();
    if (u >= kToneFirst && u <= kToneLast) {
        const char16_t* p = &m_tones[(u - kToneFirst) * 2];
        // A zero base letter means the file had no entry for this character; a zero digit gives
        // the base letter alone.
        if (p[0] == 0)
            return QString();
        return QString(reinterpret_cast<const QChar*>(p), p[1] ? 2 : 1);
    }
    // This private-use code point has its own fixed answer, so it works without a loaded tone
    // table.
    if (u == 0xE7C7)
        return QStringLiteral("m2");
    return QString();
}

QString CReadingTables::SplitTone(const QString& strReading, bool bAsMark, QString& strTone) const
{
    QString strPlain;
    QChar digit;
    for (const QChar c : strReading) {
        // Where the table gives "a3" for ǎ, "hǎo" becomes "hao" with tone 3. If several letters
        // carry a tone, the last one counts.
        const QString t = ToneOf(c);
        if (t.isEmpty()) {
            strPlain += c;
            continue;
        }
        strPlain += t[0];
        if (t.size() > 1)
            digit = t[1];
    }
    strTone.clear();
    if (!digit.isNull() && digit != QLatin1Char('0') && digit.isDigit()) {
        const int n = digit.digitValue();
        if (bAsMark)
            strTone = n < m_strToneMarks.size() ? QString(m_strToneMarks[n]) : QString();
        else
            strTone = QString::number(n);
    }
    // A blank in the marks string thus means a tone that is written without a mark.
    strTone = strTone.trimmed();
    return strPlain;
}

QString CReadingTables::FirstReading(QChar c) const
{
    const int n = DictionaryIndex(c.unicode());
    // The upper bound also catches an unloaded dictionary, which ToZhuyin and ToZhuyinSpaced do
    // not test for; the reading is then empty.
    if (n < 0 || n >= m_dictionary.size())
        return QString();
    const QString& entry = m_dictionary[n];
    const int nComma = static_cast<int>(entry.indexOf(QLatin1Char(',')));
    return nComma < 0 ? entry : entry.left(nComma);
}

QString CReadingTables::PinyinOf(const QString& strReading) const
{
    QString strTone;
    QString strPlain = SplitTone(strReading, false, strTone);
    // The replacement comes after the split, because an accented ü shows its base letter only
    // then: with "ü4" in the table, "lǜ" becomes "lv4". ZhuyinOf looks up the letters unreplaced,
    // so the syllable keys must use the tone table's spelling.
    strPlain.replace(QChar(0x00FC), QLatin1Char('v'));
    return strPlain + strTone;
}

QString CReadingTables::ZhuyinOf(const QString& strReading) const
{
    QString strTone;
    const QString strPlain = SplitTone(strReading, true, strTone);
    return LookupZhuyin(strPlain) + strTone;
}

QString CReadingTables::ToPinyin(const QString& strText, const QString& strSeparator) const
{
    if (m_dictionary.isEmpty())
        return QString();
    QString out;
    // The loop sees 16-bit units, so characters above U+FFFF arrive as surrogate halves and are
    // copied unchanged. The separator goes in front of every converted character, the first
    // included.
    for (const QChar c : strText) {
        if (!IsSupportedIdeograph(c))
            out += c;
        else
            out += strSeparator + PinyinOf(FirstReading(c));
    }
    return out;
}

QString CReadingTables::ToZhuyin(const QString& strText, const QString& strSeparator) const
{
    if (m_syllables.isEmpty())
        return QString();
    QString out;
    for (const QChar c : strText) {
        if (!IsSupportedIdeograph(c))
            out += c;
        else
            out += strSeparator + ZhuyinOf(FirstReading(c));
    }
    return out;
}

QString CReadingTables::ToPinyinAllReadings(const QString& strText) const
{
    if (m_dictionary.isEmpty())
        return QString();
    QString out;
    for (const QChar c : strText) {
        if (!IsSupportedIdeograph(c))
            continue;
        const int n = DictionaryIndex(c.unicode());
        // An entry "hǎo,hào" comes out as "HAO3,HAO4": commas part the readings of one character,
        // blanks the characters. Anything that is not a supported ideograph is left out.
        QStringList readings = m_dictionary[n].split(QLatin1Char(','));
        for (QString& r : readings)
            r = PinyinOf(r);
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += readings.join(QLatin1Char(',')).toUpper();
    }
    return out;
}

QString CReadingTables::ToZhuyinSpaced(const QString& strText) const
{
    if (m_syllables.isEmpty())
        return QString();
    QString out;
    for (const QChar c : strText) {
        // Unlike ToZhuyin, this drops other characters and puts blanks only between syllables.
        if (!IsSupportedIdeograph(c))
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += ZhuyinOf(FirstReading(c));
    }
    return out;
}

QString CReadingTables::LookupZhuyin(const QString& strSyllable) const
{
    // Tries the whole syllable first and then ever shorter endings, so a stray letter in front
    // does not prevent a match: "xhao" can still find "hao". Only the group of the ending's first
    // letter is searched, and no match gives an empty string.
    for (int i = 0; i < strSyllable.size(); ++i) {
        const int nSlot = LetterSlotOf(strSyllable[i]);
        if (nSlot < 0)
            continue;
        const DWORD v = m_letterIndex[nSlot];
        const int nFirst = static_cast<int>(v & 0xFFFF);
        const int nCount = static_cast<int>(v >> 16);
        const QString strRest = strSyllable.mid(i);
        for (int k = nFirst; k < nFirst + nCount && k < m_syllables.size(); ++k) {
            const QString& entry = m_syllables[k];
            const int nColon = static_cast<int>(entry.indexOf(QLatin1Char(':')));
            if (entry.left(nColon) == strRest)
                return entry.mid(nColon + 1);
        }
    }
    return QString();
}

QString CReadingTables::StripReadingPrefix(const QString& strText)
{
    if (!strText.startsWith(QLatin1Char('<')))
        return strText;
    const int n = static_cast<int>(strText.indexOf(QLatin1Char('>')));
    // "<ai> 愛" becomes "愛"; without a closing bracket the text stays whole.
    return n < 0 ? strText : strText.mid(n + 1).trimmed();
}

QString CReadingTables::NormalizeChineseText(const QString& strText)
{
    QString s = strText.trimmed();
    // The length test keeps a lone quote, which is both start and end of its text, from being
    // trimmed away.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = TrimChars(s, QLatin1Char('"')).trimmed();
    s.replace(QLatin1String("( "), QLatin1String("("));
    s.replace(QLatin1String("/ "), QLatin1String("/"));
    s.replace(QLatin1String(" /"), QLatin1String("/"));
    QString out;
    out.reserve(s.size());
    bool bAfterWide = false;
    for (const QChar c : s) {
        // The flag is not touched when a blank is skipped, so the whole run goes. "愛 你 a" becomes
        // "愛你a", but "a 你" keeps its blank because the letter before it lies below 256.
        if (c == QLatin1Char(' ') && bAfterWide)
            continue;  // a run of blanks after a wide character goes entirely
        out += c;
        bAfterWide = c.unicode() >= 256;
    }
    return out;
}

QString CReadingTables::NormalizeJapaneseText(const QString& strText)
{
    const QString s = strText.trimmed();
    // The reading has to go before the blanks are tidied, so that the title behind it is trimmed
    // and treated like any other.
    if (s.startsWith(QLatin1Char('<')) && s.contains(QLatin1Char('>')))
        return NormalizeChineseText(StripReadingPrefix(s));
    return NormalizeChineseText(s);
}

void CReadingTables::FillSortTables(CSortedStringArray& arr) const
{
    arr.m_arrReading = m_dictionary;
    arr.m_arrToneTable.clear();
    for (int c = kToneFirst; c <= kToneLast; ++c) {
        const char16_t* p = &m_tones[(c - kToneFirst) * 2];
        // Letters without an entry are added as empty strings, so that position c - kToneFirst
        // stays right for the ones behind them.
        arr.m_arrToneTable.append(p[0] ? QString::fromUtf16(p, p[1] ? 2 : 1) : QString());
    }
    arr.m_arrToneMarks.clear();
    for (QChar c : m_strToneMarks)
        arr.m_arrToneMarks.append(QString(c));
    // The index holds positions in m_syllables, so both must come from the same load; after a
    // reload this method has to be called again.
    arr.m_arrSyllableIndex.assign(std::begin(m_letterIndex), std::end(m_letterIndex));
    arr.m_arrSyllables = m_syllables;
}
