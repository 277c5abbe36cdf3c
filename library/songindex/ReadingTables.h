#pragma once
// Pronunciation tables for sorting Chinese titles and artists: pinyin (Latin letters with tone digits)
// for songs tagged "chi"/"zhs", zhuyin (phonetic symbols with tone marks) for "zht", and the text
// normalisers of Chinese and Japanese titles. The song library view holds one and loads it once.
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

class CSortedStringArray;

class CReadingTables {
public:
    static constexpr int kDictionarySize = 70003;
    static constexpr int kToneFirst = 224;
    static constexpr int kToneLast = 476;
    static constexpr int kLetterSlots = 32;

    static constexpr const char* kDictionaryFile = "dict-zi.js";
    static constexpr const char* kSyllableFile = "cjst.js";

    // Reads "dict-zi.js" and "cjst.js" of the folder (the Utility folder of the documents folder).
    // A missing file leaves its tables empty; the conversions then give empty texts.
    void LoadReadingTables(const QString& strUtilityFolder);
    // Copies the tables the program ships in "Utility" beside itself into the folder where it has
    // none of its own (a table there, made or edited by the user, is kept).
    static void InstallShippedTables(const QString& strUtilityFolder);
    // The folder the tables were last loaded from.
    const QString& Folder() const { return m_strFolder; }

    // Dictionary index of a code point, or -1 when it has no entry.
    static int DictionaryIndex(char32_t c);
    // A UTF-16 unit that titles are looked up by (supplementary ideographs are not).
    static bool IsSupportedIdeograph(QChar c);

    QString ToPinyin(const QString& strText, const QString& strSeparator) const;
    QString ToZhuyin(const QString& strText, const QString& strSeparator) const;
    QString ToPinyinAllReadings(const QString& strText) const;
    QString ToZhuyinSpaced(const QString& strText) const;
    QString SplitTone(const QString& strReading, bool bAsMark, QString& strTone) const;
    QString ToneOf(QChar c) const;
    QString LookupZhuyin(const QString& strSyllable) const;

    static QString NormalizeChineseText(const QString& strText);
    static QString NormalizeJapaneseText(const QString& strText);
    static QString StripReadingPrefix(const QString& strText);

    bool HasDictionary() const { return !m_dictionary.isEmpty(); }
    bool HasSyllables() const { return !m_syllables.isEmpty(); }
    const QStringList& Syllables() const { return m_syllables; }
    DWORD LetterSlot(int n) const { return m_letterIndex[n]; }
    const QString& ToneMarks() const { return m_strToneMarks; }
    // Hands the tables to a sort so that it compares Chinese lines by the same readings.
    void FillSortTables(CSortedStringArray& arr) const;

private:
    void LoadDictionary(const QString& strPath);
    void LoadSyllables(const QString& strPath);
    QString FirstReading(QChar c) const;
    QString PinyinOf(const QString& strReading) const;
    QString ZhuyinOf(const QString& strReading) const;

    QString m_strFolder;
    QStringList m_dictionary;
    QStringList m_syllables;  // "key:value"
    DWORD m_letterIndex[kLetterSlots] = {};
    char16_t m_tones[(kToneLast - kToneFirst + 1) * 2] = {};
    QString m_strToneMarks;
};
