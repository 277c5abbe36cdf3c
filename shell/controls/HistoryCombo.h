#pragma once
// A most-recently-used combo box with automatic completion: new texts go to the top, duplicates
// (any case) move up instead of repeating, the oldest fall off beyond the capacity; the entries can
// be stored in and restored from an archive stream.
#include <QComboBox>
#include <QDataStream>

class CHistoryCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CHistoryCombo(QWidget* pParent = nullptr, bool bAllowSortStyle = false);

    int m_nMaxHistoryItems = 10;
    bool m_bAutoComplete = true;
    bool m_bDoCompletion = true;
    bool m_bAllowSortStyle = false;
    // For the owner's use (where it keeps the history).
    QString m_strSection;
    QString m_strKeyPrefix;
    QString m_strKeyCurItem;

    // Trims the text, puts it at the top, drops an older equal entry and entries past the capacity,
    // selects it; returns its index (0), or -1 for an empty text.
    int AddString(const QString& strText);
    // Storing adds the current text first, then writes the count (16 bits), the entries and the
    // current text; loading replaces the entries and restores the current text. false on a short or
    // malformed stream, which leaves the entries as they were.
    bool Serialize(QDataStream& ar, bool bStoring);

    // Archive strings: the wide-string form of the desktop program's archives (a 0xFF, 0xFFFE marker,
    // then the length in 1, 3 or 7 bytes, then UTF-16LE), which also reads their 8-bit form.
    static void WriteArchiveString(QDataStream& ar, const QString& str);
    static bool ReadArchiveString(QDataStream& ar, QString& str);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void OnEditTextEdited(const QString& strText);
    void NoteKey(int nKey);
};
