#pragma once
// The line-oriented text file behind every list, history, queue, cache and index file.
//
// Three encodings, told apart by their byte-order marks:
//   - UTF-16LE, mark FF FE (the default for files this program writes: open with modeWriteUnicode);
//   - UTF-8, mark EF BB BF (code page 65001);
//   - 8-bit text in a code page (-1 = the "ANSI" page, a setting that defaults to 1252).
// The file is binary: callers write their own "\r\n"; ReadString removes the line feed and one
// carriage return before it, so CRLF and LF files read alike.
//
// Writing is crash-safe: a file opened with modeWrite (new or for appending) is written to a temporary
// file in the same folder and renamed over the old one by Close() (or the destructor). Until then the
// old file is untouched; Abort() throws the new text away. Read-write files (scratch files written,
// rewound and read back) are written in place.
#include <QString>

#include <memory>

#include "platform/WinTypes.h"

class QFileDevice;

class CStdioFileEx {
public:
    // Open flags: the usual file mode bits plus this class's Unicode flag.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        modeWriteUnicode = 0x200000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;
    // Closes the file; a file being written is committed (as Close()).
    virtual ~CStdioFileEx();

    // Opens the file. For reading (no modeCreate, no modeWrite) the byte-order mark decides the
    // encoding: FF FE sets the Unicode flag, EF BB BF sets code page 65001. modeCreate|modeWrite starts
    // a new file; modeWrite alone opens an existing file for appending (the caller seeks to the end
    // first). Non-zero on success; a failure is logged.
    virtual BOOL Open(const QString& strPath, UINT nOpenFlags);
    // Writes a pending file through to its place. FALSE when that failed (the old file is kept).
    virtual BOOL Close();
    // Closes without keeping what was written since Open (only for files opened with modeWrite).
    void Abort();
    bool IsOpen() const;

    // Moves the position; the next read at position 0 skips the byte-order mark again.
    virtual qint64 Seek(qint64 nOffset, int nFrom);
    qint64 SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    qint64 GetPosition() const;
    qint64 GetLength() const;

    // One line without its line end. FALSE at the end of the file (the string is emptied).
    virtual BOOL ReadString(QString& str);
    // The plain byte form: up to nMax - 1 bytes, through the line feed, zero-terminated; no mark
    // handling, no conversion. nullptr at the end of the file.
    virtual char* ReadString(char* pBuffer, int nMax);
    // Writes the text as it is (no line end added), after the byte-order mark when the file is new.
    virtual void WriteString(const QString& str);
    // Raw bytes, for callers that need them.
    qint64 Write(const QByteArray& bytes);

    // 1 for a file starting with FF FE, 65001 for EF BB BF, 0 otherwise or when it cannot be read.
    static int GetFileEncoding(const QString& strPath);

    bool IsFileUnicodeText() const { return m_bIsUnicodeText; }
    // -1: the "ANSI" page; 65001: UTF-8; any other Windows page number (949, 932, 936, 1251, ...).
    void SetCodePage(int nCodePage) { m_nFileCodePage = nCodePage; }
    int GetCodePage() const { return m_nFileCodePage; }
    void SetWriteBOM(bool bWrite) { m_bWriteBOM = bWrite; }
    QString GetFilePath() const { return m_strPath; }
    // A write failed since Open (disk full, ...); Close() then keeps the old file. Text is written in
    // pieces of about a megabyte, so a failure may show only at the next piece or at Close().
    bool HasWriteError() const { return m_bWriteError; }
    // Bytes of 8-bit text that did not decode in the code page since Open (mixed-encoding files).
    int GetUndecodableCount() const { return m_nUndecodable; }

    // This file's 8-bit text (code page -1 means the "ANSI" page). Characters the page lacks are
    // written as the default character "#".
    QByteArray EncodeMultiByte(const QString& str) const;

    // Members as the rest of the program knows them.
    bool m_bIsUnicodeText = false;
    UINT m_nFlags = 0;
    int m_nFileCodePage = -1;
    char m_chDefault = '#';
    bool m_bWriteBOM = true;
    bool m_bCheckBOM = true;

private:
    BOOL ReadUtf16Line(QString& str);
    BOOL ReadMultiByteLine(QString& str);
    void WriteMultiByte(const QString& str);
    bool WriteBytes(const char* p, qint64 n);
    // Files written through a temporary file gather their text and write it in large pieces.
    bool FlushWrites();
    qint64 Pos() const;
    // UTF-16 lines are read from a read-ahead piece; any other access first puts the file back at
    // the next unread byte.
    void DropReadAhead();

    std::unique_ptr<QFileDevice> m_pFile;
    QString m_strPath;
    bool m_bPendingCommit = false;
    bool m_bWriteError = false;
    bool m_bOddByteLogged = false;
    int m_nUndecodable = 0;
    QByteArray m_pending;
    QByteArray m_readAhead;
    qsizetype m_nReadOff = 0;
};
