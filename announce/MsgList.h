#pragma once
// The singer-call message list: texts shown on the karaoke screen with a display time and their own
// font and colours, placeholder messages ("{...}") that the frame fills in, and the message list
// files. The message list view (CMsgListView) holds one and draws it.
#include <QString>
#include <QStringList>

#include "announce/AnnounceList.h"
#include "platform/WinTypes.h"

inline constexpr char16_t kMessageHeaderLine[] =
    u";header : Message, format(|) : index,message,interval,font-control \r\n";
inline constexpr char16_t kNewMessageFontSpec[] = u"Arial,24,ffffff,0";

// Row flags of the message list.
constexpr DWORD MSG_PLACEHOLDER = 0x10;  // holds "{" and "}" and not "Next Song"
constexpr DWORD MSG_NEXT_SONG = 0x08;    // holds braces and "Next Song"

// The font spec "face,points,text colour,background colour,bold,italic" (colours "%x" COLORREF);
// missing fields are 0.
struct MessageFont {
    QString strFace;
    int nPoints = 0;
    COLORREF crText = 0;
    COLORREF crBack = 0;
    bool bBold = false;
    bool bItalic = false;
};
MessageFont ParseMessageFontSpec(const QString& strSpec);
QString FormatMessageFontSpec(const MessageFont& font);

class CMsgList : public CAnnounceList {
public:
    explicit CMsgList(CAnnounceServices* pServices = nullptr);

    // A row ("%03d" of the position + 1) inserted at the position; 0 when none could be made.
    int InsertMessage(int nPosition, const QString& strMessage, const QString& strSeconds, const QString& strFontSpec);

    static QString RowMessage(const _ITEMINFO& item) { return itemlist::Text(item.szTitle); }
    static QString RowFontSpec(const _ITEMINFO& item) { return itemlist::Text(item.szAlbum); }
    // The "Font&Color" column: face and points.
    static QString FontColumnText(const _ITEMINFO& item);

    // The font spec of the placeholder message the text begins with (up to its first "}"); empty
    // when none.
    QString GetFontForMessage(const QString& strText) const;

    // ---- list files ----
    void OpenListFile(const QString& strPath);
    // The frame's save command. Always the Unicode form: the plain form cannot hold the background
    // colour, bold, italic or text outside the 8-bit page.
    BOOL SaveListFile(const QString& strPath);
    BOOL WriteUnicodeList(const QString& strPath, BOOL bAppend);

    // ---- row operations of the view ----
    // The row's "Call" button: the call text "seconds|message|font spec" to the frame (case 4, 25).
    void CallRow(int nRow);
    bool SetMessageText(int nRow, const QString& strText);
    bool SetFont(int nRow, const MessageFont& font);
    // Menu Insert (at the row, renumbering it and the rows below) and Append (at the end).
    bool InsertNewMessage(int nRow);
    void AppendNewMessage();
    // Rows moved or pasted inside the list ("index|message|seconds|spec"); of other files only a
    // message list file is taken, and it is opened as the list.
    void AddFiles(bool bInternal, const QStringList& arrTexts) override;
    // A ".txt" that is a call-message list or carries the message list's own header.
    static bool IsMessageListFile(const QString& strPath);
    QStringList BuildRowTexts(const std::vector<int>& arrRows) const override;

private:
    // A committed number entry calls the row that matched.
    void ActOnRow(int nRow) override { CallRow(nRow); }
    BOOL ReadUnicodeList(const QString& strPath);
    BOOL ReadPlainList(const QString& strPath);
    static DWORD MessageFlags(const QString& strMessage);
    void Renumber(int nFrom);
};
