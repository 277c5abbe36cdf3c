/*
 * Keeps the messages as rows, reads and writes their list files and passes a called row to the
 * frame. InsertMessage is the common way in for file lines, new messages and rows moved inside the
 * list; it sets the flags by which GetFontForMessage later finds placeholder rows. A file line, a
 * moved row and the writer share the field order index, message, seconds, font spec, so a change
 * to one needs the same change in the others. The plain list and the call text each have their own
 * order.
 */
#include "announce/MsgList.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

namespace {
// Colours are hexadecimal without "#": "ff" gives 0x0000FF, which is red because a COLORREF keeps
// red in its low byte. Text that does not parse gives 0, black.
COLORREF HexColor(const QString& s)
{
    bool bOk = false;
    const uint n = s.trimmed().toUInt(&bOk, 16);
    return bOk ? static_cast<COLORREF>(n) : 0;
}

// A plain (8-bit) list from this system is UTF-8; one from older systems is in the ANSI page.
bool IsUtf8File(const QString& strPath)
{
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Stateless makes an incomplete sequence at the end of the data count as an error too. Plain
    // ASCII passes as UTF-8, which reads the same.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is taken as a string.
    const QString text = utf8.decode(file.read(1024 * 1024));
    return !utf8.hasError();
}
}  // namespace

MessageFont ParseMessageFontSpec(const QString& strSpec)
{
    // Fields are taken by position, and value() gives an empty text past the end.
    // "Arial,24,ffffff,0" becomes Arial, 24 points, white on black, neither bold nor italic.
    const QStringList f = strSpec.split(QLatin1Char(','));
    MessageFont font;
    font.strFace = f.value(0);
    font.nPoints = LeadingNumber(f.value(1));
    font.crText = HexColor(f.value(2));
    font.crBack = HexColor(f.value(3));
    font.bBold = LeadingNumber(f.value(4)) != 0;
    font.bItalic = LeadingNumber(f.value(5)) != 0;
    return font;
}

QString FormatMessageFontSpec(const MessageFont& font)
{
    // All six fields are written, so the short spec "Arial,24,ffffff,0" comes back as
    // "Arial,24,ffffff,0,0,0".
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(font.strFace)
        .arg(font.nPoints)
        .arg(QString::number(font.crText, 16), QString::number(font.crBack, 16))
        .arg(font.bBold ? 1 : 0)
        .arg(font.bItalic ? 1 : 0);
}

CMsgList::CMsgList(CAnnounceServices* pServices) : CAnnounceList(2, pServices) {}

DWORD CMsgList::MessageFlags(const QString& strMessage)
{
    if (!strMessage.contains(QLatin1Char('{')) || !strMessage.contains(QLatin1Char('}')))
        return 0;
    // The search is case-sensitive: "{Next Song}" gets MSG_NEXT_SONG, while "{next song}" counts
    // as an ordinary placeholder. The two flags exclude each other.
    return strMessage.contains(QStringLiteral("Next Song")) ? MSG_NEXT_SONG : MSG_PLACEHOLDER;
}

int CMsgList::InsertMessage(int nPosition, const QString& strMessage, const QString& strSeconds,
                            const QString& strFontSpec)
{
    _ITEMINFO* p = NewRecord();
    if (!p) {
        PrintMessage("Message list: no memory for a row\n");
        return 0;
    }
    // A position outside the list is pulled to its nearest end: with 3 rows, -1 becomes 0 and 9
    // becomes 3. Rows below keep their old index text, which is why InsertNewMessage renumbers.
    const int nPos = std::clamp(nPosition, 0, GetItemCount());
    p->dwFlags |= MessageFlags(strMessage);
    SetText(p->szIndex, Index3(nPos + 1));
    // The record's song fields are reused: title holds the message, artist the seconds and album
    // the font spec.
    SetText(p->szTitle, strMessage);
    SetText(p->szArtist, strSeconds);
    SetText(p->szAlbum, strFontSpec);
    InsertRecord(nPos, p);
    return 1;
}

QString CMsgList::FontColumnText(const _ITEMINFO& item)
{
    const QStringList f = RowFontSpec(item).split(QLatin1Char(','));
    return f.value(0) + QLatin1Char(',') + f.value(1);
}

QString CMsgList::GetFontForMessage(const QString& strText) const
{
    // For "{Singer} to the stage" the key is "{Singer}". A row matches when its whole message
    // equals the key, ignoring case, and the first such row wins. Text without "}" has no key, so
    // no row is searched.
    const qsizetype nBrace = strText.indexOf(QLatin1Char('}'));
    const QString strKey = nBrace < 0 ? QString() : strText.left(nBrace + 1).trimmed();
    if (strKey.isEmpty())
        return QString();
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & MSG_PLACEHOLDER) && RowMessage(*p).compare(strKey, Qt::CaseInsensitive) == 0)
            return RowFontSpec(*p);
    return QString();
}

// ---- list files ----------------------------------------------------------------------------------

void CMsgList::OpenListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    // An empty path has returned by now and kept the rows; from here on the old rows are gone,
    // whichever way the opening ends.
    DeleteAllRows();
    if (IsDummyListPath(strPath)) {
        // With no file name kept, the panel's next Save asks for one instead of overwriting the
        // previous list.
        m_strListFile.clear();
        Refresh();
        return;
    }
    if (!QFileInfo::exists(NativePath(strPath)))
        return;
    const BOOL bRead = CStdioFileEx::GetFileEncoding(strPath) != 0 ? ReadUnicodeList(strPath) : ReadPlainList(strPath);
    if (bRead) {
        SetListFile(strPath);
        Refresh();
    }
}

bool CMsgList::IsMessageListFile(const QString& strPath)
{
    return IsCallMessageListFile(strPath) ||
           (HasTxtExtension(strPath) &&
            GetListFileHeaderType(strPath).compare(QStringLiteral("Message"), Qt::CaseInsensitive) == 0);
}

BOOL CMsgList::ReadUnicodeList(const QString& strPath)
{
    return ReadRowLines(strPath, QStringLiteral("Message"), true, [this](const QStringList& f) {
        // The stored index in field 0 is ignored and the row is numbered by its place:
        // "007|Hello|30|Arial,24" read into an empty list becomes row 001. Missing fields arrive
        // as empty texts.
        InsertMessage(GetItemCount(), f.value(1), f.value(2), f.value(3));
    });
}

BOOL CMsgList::ReadPlainList(const QString& strPath)
{
    CStdioFileEx file;
    // 65001 is the UTF-8 code page. It is set before the file is opened and read; for other files
    // the default conversion stays.
    if (IsUtf8File(strPath))
        file.SetCodePage(65001);
    if (!file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return FALSE;
    QString line;
    while (file.ReadString(line)) {
        const QString t = line.trimmed();
        if (!t.contains(QLatin1Char('|')))
            continue;
        const QStringList f = t.split(QLatin1Char('|'));
        // The plain form keeps the colour ahead of the font, so the two are swapped into spec
        // order: "Hello|30|ffffff|Arial,24" gives the spec "Arial,24,ffffff". Lines without "|"
        // were skipped above.
        InsertMessage(GetItemCount(), f.value(0), f.value(1), f.value(3) + QLatin1Char(',') + f.value(2));
    }
    return TRUE;
}

BOOL CMsgList::SaveListFile(const QString& strPath)
{
    return WriteUnicodeList(strPath, FALSE);
}

BOOL CMsgList::WriteUnicodeList(const QString& strPath, BOOL bAppend)
{
    return WriteRowLines(strPath, bAppend, QString::fromUtf16(kMessageHeaderLine),
                         QStringLiteral("Cannot save Text PlayList"), [](int nRow, const _ITEMINFO& item) {
                             // The number comes from the row's position, not from its index text,
                             // so the numbers written do not depend on an earlier Renumber.
                             return QStringLiteral("%1|%2|%3|%4")
                                 .arg(Index3(nRow + 1), RowMessage(item), RowSeconds(item), RowFontSpec(item));
                         });
}

// ---- row operations ------------------------------------------------------------------------------

void CMsgList::CallRow(int nRow)
{
    const _ITEMINFO* p = GetRow(nRow);
    if (!p)
        return;
    // Here the seconds come first and the message second, unlike in the list file, and there is no
    // index.
    m_strShowRequest = RowSeconds(*p) + QLatin1Char('|') + RowMessage(*p) + QLatin1Char('|') + RowFontSpec(*p);
    Services().PostThreadNotify(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE, m_strShowRequest);
}

bool CMsgList::SetMessageText(int nRow, const QString& strText)
{
    _ITEMINFO* p = GetRow(nRow);
    // "|" would split the row in its list file.
    if (!p || strText.isEmpty() || !IsStorablePath(strText))
        return false;
    SetText(p->szTitle, strText);
    Refresh();
    return true;
}

bool CMsgList::SetFont(int nRow, const MessageFont& font)
{
    _ITEMINFO* p = GetRow(nRow);
    // A comma in the face name would shift the spec's fields, so "My,Font" would have its points
    // read from "Font"; "|" would split the row in its file.
    if (!p || font.strFace.contains(QLatin1Char('|')) || font.strFace.contains(QLatin1Char(',')))
        return false;
    SetText(p->szAlbum, FormatMessageFontSpec(font));
    Refresh();
    return true;
}

void CMsgList::Renumber(int nFrom)
{
    for (int i = std::max(nFrom, 0); i < GetItemCount(); ++i)
        SetText(m_arrRows[static_cast<size_t>(i)]->szIndex, Index3(i + 1));
}

bool CMsgList::InsertNewMessage(int nRow)
{
    // The row must exist, so an empty list refuses even row 0; AppendNewMessage is the way to its
    // first message.
    if (nRow < 0 || nRow >= GetItemCount())
        return false;
    if (!InsertMessage(nRow, QStringLiteral("New message"), QStringLiteral("30"),
                       QString::fromUtf16(kNewMessageFontSpec)))
        return false;
    // After an insert at row 1 of three, the new row is 002 and the old 002 and 003 become 003 and
    // 004.
    Renumber(nRow);
    Refresh();
    return true;
}

void CMsgList::AppendNewMessage()
{
    InsertMessage(GetItemCount(), QStringLiteral("New message"), QStringLiteral("30"),
                  QString::fromUtf16(kNewMessageFontSpec));
    Refresh();
}

QStringList CMsgList::BuildRowTexts(const std::vector<int>& arrRows) const
{
    QStringList texts;
    // The texts have the field order that AddFiles splits; row numbers for which GetRow finds
    // nothing are left out.
    for (int nRow : arrRows)
        if (const _ITEMINFO* p = GetRow(nRow))
            texts << QStringLiteral("%1|%2|%3|%4").arg(RowIndex(*p), RowMessage(*p), RowSeconds(*p), RowFontSpec(*p));
    return texts;
}

void CMsgList::AddFiles(bool bInternal, const QStringList& arrTexts)
{
    if (!bInternal) {
        // A message list file from the desktop is opened through the source tree's message folder, as
        // a chosen list is; no other file has a place in a message list.
        for (const QString& strFile : arrTexts)
            if (IsMessageListFile(strFile)) {
                // The first message list among the files is opened and the rest are ignored, since
                // opening replaces the whole list.
                Services().SelectVirtualFolder(VIRTUAL_FOLDER_MESSAGE, strFile);
                return;
            }
        return;
    }
    int nPos = GetItemCount();
    if (m_nDropRow >= 0) {
        // A move: the rows already travel as texts in arrTexts, so the originals can go first. The
        // selection is cleared because its row numbers no longer fit, and the target is limited to
        // the shorter list: dropping two of five rows at 4 leaves three, so they go in at 3.
        DeleteSelectedRows(m_arrSelection);
        m_arrSelection.clear();
        nPos = std::min(m_nDropRow, GetItemCount());
    } else if (m_nLastFocused >= 0) {
        nPos = std::min(m_nLastFocused, GetItemCount());
    }
    // Both targets serve one insertion; left set, they would steer the next paste to an old place
    // instead of the end.
    m_nDropRow = -1;
    m_nLastFocused = -1;
    for (const QString& text : arrTexts) {
        const QStringList f = text.split(QLatin1Char('|'));
        // The position moves on only after a successful insert, so the texts keep their order and
        // a failed one leaves no gap.
        if (InsertMessage(nPos, f.value(1), f.value(2), f.value(3)))
            ++nPos;
    }
    Refresh();
}
