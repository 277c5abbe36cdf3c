#pragma once
// String arrays that sort text lines.
//
// CSortStringArray sorts plain lines in code-point order. CSortedStringArray sorts song-list record
// lines ("|"-separated, see SongListTextFile.h) by one field, with language-aware keys: Chinese titles
// by the Latin reading of each ideograph, Japanese titles by a reading number "<n>" or by reading
// columns the song-index builder adds as fields 9 (title) and 10 (artist). The owner fills the reading
// tables; the comparison only looks entries up.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/WinTypes.h"

class QMenu;

class CSortStringArray : public QStringList {
public:
    using QStringList::QStringList;
    static int CompareAscending(const QString& a, const QString& b);
    static int CompareDescending(const QString& a, const QString& b);
    void Sort(bool bAscending = true);
};

class CSortedStringArray : public QStringList {
public:
    using QStringList::QStringList;

    // Option bits.
    static constexpr int kOptionChineseReadingColumns = 0x01;   // "chi", "zhs", "zht": compare fields f + 8
    static constexpr int kOptionJapaneseReadingColumns = 0x02;  // "jpn": compare fields f + 8

    // Sorts by nMode: the low four bits name the field (0 index, 1 title, 2 artist, 3 file, 5 album,
    // 6 ctrl (its memo), 7 info, 8 language tag); for field 7, nMode / 16 picks the "-" part (0 track,
    // 1 genre, 2 year). strKey is the language of the lines ("chi", "zhs", "zht", "jpn", ...). Stable:
    // equal keys keep their order.
    void SortWithKey(int nMode, const QString& strKey, bool bAscending = true);

    // The comparison SortWithKey uses (negative, 0, positive), with this array's mode and key.
    int CompareLines(const QString& a, const QString& b) const;

    bool m_bAscending = true;
    int m_nMode = 0;
    QString m_strKey;
    int m_nOption = 0;

    // Reading tables, filled by the owner.
    // One entry per ideograph U+3400..U+9FCC then U+FA1E..U+FA29; the first ","-part is the reading.
    QStringList m_arrReading;
    // For character codes 224..476: base letter + tone digit ("a1"), or empty.
    QStringList m_arrToneTable;
    // The mark text of each tone digit.
    QStringList m_arrToneMarks;
    // For each first letter from "a": low 16 bits the first entry, high 16 bits the count of that
    // letter's run in m_arrSyllables, whose entries are "syllable:reading".
    std::vector<DWORD> m_arrSyllableIndex;
    QStringList m_arrSyllables;

    // The reading-table index of an ideograph, or -1.
    static int ReadingIndex(char16_t ch);

private:
    QString ChineseReading(const QString& strText) const;
    QString TraditionalReading(const QString& strText) const;
    QString SortText(const QStringList& fields, int nField) const;
};

// The position of the first item of the menu whose text equals strText exactly, or -1.
int FindMenuItemByText(const QMenu* pMenu, const QString& strText);
