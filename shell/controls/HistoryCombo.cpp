/*
 * An editable combo that keeps a history. Texts enter through AddString, which sets order,
 * uniqueness and capacity. While the user types, each key first passes NoteKey, which decides
 * whether completion may run, and the line edit's textEdited signal then lets OnEditTextEdited
 * complete the text from the entries. Serialize moves the whole history through a little-endian
 * data stream with the two archive-string helpers, and loading touches the widget after everything
 * has been read.
 */
#include "shell/controls/HistoryCombo.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "shell/Log.h"
#include "platform/CodePage.h"

CHistoryCombo::CHistoryCombo(QWidget* pParent, bool bAllowSortStyle)
    : QComboBox(pParent), m_bAllowSortStyle(bAllowSortStyle)
{
    setEditable(true);
    // The combo keeps its own order (most recent first) unless sorting was allowed, and completes by
    // itself; Qt's inserting and completing would fight it.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setDuplicatesEnabled(false);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CHistoryCombo::OnEditTextEdited);
}

int CHistoryCombo::AddString(const QString& strText)
{
    // The comparison below works on trimmed text, so " abc " and "abc" count as the same entry.
    const QString strItem = strText.trimmed();
    if (strItem.isEmpty())
        return -1;
    insertItem(0, strItem);
    // The search starts at 1 because index 0 is the new entry itself. The new spelling wins: with
    // "abc" listed, adding "ABC" leaves "ABC" on top and removes "abc".
    for (int i = 1; i < count(); ++i) {
        if (itemText(i).compare(strItem, Qt::CaseInsensitive) == 0) {
            removeItem(i);
            break;
        }
    }
    // The cut comes before the sort: the new entry is still at index 0, so it cannot be the one
    // dropped while the capacity is at least 1.
    while (count() > m_nMaxHistoryItems && count() > 0)
        removeItem(count() - 1);
    if (m_bAllowSortStyle)
        model()->sort(0);
    // Sorting may have moved the entry, so its index is looked up again, by exact case.
    const int nIndex = findText(strItem, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(nIndex);
    return nIndex;
}

// Deleting must not complete: otherwise Backspace on a completed tail would bring the same tail
// straight back. Any other key switches completion on again.
void CHistoryCombo::NoteKey(int nKey)
{
    if (!m_bAutoComplete)
        return;
    m_bDoCompletion = !(nKey == Qt::Key_Delete || nKey == Qt::Key_Backspace);
}

bool CHistoryCombo::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == lineEdit() && pEvent->type() == QEvent::KeyPress)
        NoteKey(static_cast<QKeyEvent*>(pEvent)->key());
    return QComboBox::eventFilter(pWatched, pEvent);
}

// The flag has to be set before the base class handles the key, because that handling changes the
// text and raises textEdited.
void CHistoryCombo::keyPressEvent(QKeyEvent* pEvent)
{
    NoteKey(pEvent->key());
    QComboBox::keyPressEvent(pEvent);
}

void CHistoryCombo::OnEditTextEdited(const QString& strText)
{
    if (!m_bAutoComplete || !m_bDoCompletion || strText.isEmpty())
        return;
    QLineEdit* pEdit = lineEdit();
    // Read before setText, which moves the caret to the end.
    const int nCursor = pEdit->cursorPosition();
    for (int i = 0; i < count(); ++i) {
        const QString strEntry = itemText(i);
        if (strEntry.startsWith(strText, Qt::CaseInsensitive)) {
            // Take the entry and leave its completed tail selected for overtyping.
            QSignalBlocker block(pEdit);
            // The negative length selects backwards from the end, so the caret lands right after
            // the typed part. Typing "he" with the entry "Hello" gives setSelection(5, -3): "llo"
            // is selected, the caret is at 2 and the next key replaces the tail. After an edit in
            // the middle the caret goes back to where it was, without a selection.
            pEdit->setText(strEntry);
            if (nCursor >= strText.size())
                pEdit->setSelection(int(strEntry.size()), int(strText.size()) - int(strEntry.size()));
            else
                pEdit->setCursorPosition(nCursor);
            return;
        }
    }
}

// "Hi" becomes FF FE FF 02 48 00 69 00: the marker, the length, then two UTF-16 units. The length
// counts units, so a character outside the basic plane counts as two.
void CHistoryCombo::WriteArchiveString(QDataStream& ar, const QString& str)
{
    ar.setByteOrder(QDataStream::LittleEndian);
    const quint64 nLength = quint64(str.size());
    ar << quint8(0xFF) << quint16(0xFFFE);
    if (nLength < 0xFF) {
        ar << quint8(nLength);
    } else {
        ar << quint8(0xFF);
        // 0xFFFE itself must not be written as a 16-bit length, since the reader would take it for
        // the wide marker; lengths from 65534 up therefore use the 32-bit form.
        if (nLength < 0xFFFE) {
            ar << quint16(nLength);
        } else {
            ar << quint16(0xFFFF) << quint32(nLength);
        }
    }
    for (QChar ch : str)
        ar << quint16(ch.unicode());
}

bool CHistoryCombo::ReadArchiveString(QDataStream& ar, QString& str)
{
    ar.setByteOrder(QDataStream::LittleEndian);
    // The length: one byte, or 0xFF and a 16-bit length, or 0xFF 0xFFFF and a 32-bit length; a
    // 0xFF 0xFFFE in front of it marks wide text.
    auto readLength = [&ar](bool* pbWideMarker) -> quint64 {
        // A failed read leaves zeros here; the stream status is tested after the length is
        // complete.
        quint8 b = 0;
        ar >> b;
        if (b < 0xFF)
            return b;
        quint16 w = 0;
        ar >> w;
        // Without a pointer, as in the second call, 0xFFFE is not treated as a marker again, so
        // markers cannot nest.
        if (w == 0xFFFE && pbWideMarker) {
            *pbWideMarker = true;
            return 0;
        }
        if (w < 0xFFFF)
            return w;
        quint32 d = 0;
        ar >> d;
        return d;
    };
    bool bWide = false;
    quint64 nLength = readLength(&bWide);
    if (bWide)
        nLength = readLength(nullptr);
    // A history entry is a short line; a huge length is a broken stream, not a real entry.
    if (ar.status() != QDataStream::Ok || nLength > (1u << 20))
        return false;
    if (bWide) {
        // Built in a local so that str stays unchanged when the stream ends early.
        QString strOut;
        strOut.reserve(qsizetype(nLength));
        for (quint64 i = 0; i < nLength; ++i) {
            quint16 ch = 0;
            ar >> ch;
            strOut.append(QChar(ch));
        }
        if (ar.status() != QDataStream::Ok)
            return false;
        str = strOut;
        return true;
    }
    QByteArray bytes(qsizetype(nLength), '\0');
    if (nLength && ar.readRawData(bytes.data(), int(nLength)) != int(nLength))
        return false;
    str = platform::DecodeCodePage(bytes, CP_ACP);
    return true;
}

bool CHistoryCombo::Serialize(QDataStream& ar, bool bStoring)
{
    ar.setByteOrder(QDataStream::LittleEndian);
    if (bStoring) {
        // AddString also selects the trimmed text, so the current text written last matches an
        // entry whenever it was not blank.
        const QString strCurrent = currentText();
        if (!strCurrent.trimmed().isEmpty())
            AddString(strCurrent);
        ar << quint16(count());
        for (int i = 0; i < count(); ++i)
            WriteArchiveString(ar, itemText(i));
        WriteArchiveString(ar, currentText());
        return ar.status() == QDataStream::Ok;
    }

    quint16 nCount = 0;
    ar >> nCount;
    if (ar.status() != QDataStream::Ok) {
        PrintMessage("CHistoryCombo: history stream too short\n");
        return false;
    }
    // Everything is read into locals first, and clear() comes after the last possible failure.
    QStringList aItems;
    for (int i = 0; i < nCount; ++i) {
        QString str;
        if (!ReadArchiveString(ar, str)) {
            PrintMessage("CHistoryCombo: history entry %d of %d is broken\n", i + 1, int(nCount));
            return false;
        }
        aItems.append(str);
    }
    QString strCurrent;
    if (!ReadArchiveString(ar, strCurrent)) {
        PrintMessage("CHistoryCombo: history current text is broken\n");
        return false;
    }
    clear();
    addItems(aItems);
    // A saved text that is not among the entries goes back into the edit field without becoming an
    // entry.
    const int nIndex = findText(strCurrent, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (nIndex >= 0)
        setCurrentIndex(nIndex);
    else
        setEditText(strCurrent);
    return true;
}
