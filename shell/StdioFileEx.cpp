/*
 * Reads and writes text files line by line in UTF-16LE, UTF-8 or an 8-bit code page, over a Qt
 * file device. Open picks the device: a QSaveFile for write-only access, whose bytes gather in
 * m_pending until a piece is full or Close commits them, or a plain QFile for reading and
 * read-write access. UTF-16 lines are cut from m_readAhead, so the device may stand further on
 * than the caller's position; Pos corrects for both buffers, and DropReadAhead and FlushWrites
 * bring the device back in step. Seek sets m_bCheckBOM again, so a rewound file has its mark
 * skipped once more.
 */
#include "shell/StdioFileEx.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <utility>

#include "platform/CodePage.h"
#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

constexpr char kUtf16Bom[] = {'\xFF', '\xFE'};
constexpr char kUtf8Bom[] = {'\xEF', '\xBB', '\xBF'};
constexpr qint64 kReadAhead = 1 << 20;
constexpr qsizetype kWritePiece = 1 << 20;

UINT ResolveCodePage(int nCodePage)
{
    return nCodePage < 0 ? CP_ACP : static_cast<UINT>(nCodePage);
}

}  // namespace

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::~CStdioFileEx()
{
    Close();
}

bool CStdioFileEx::IsOpen() const
{
    return m_pFile && m_pFile->isOpen();
}

BOOL CStdioFileEx::Open(const QString& strPath, UINT nOpenFlags)
{
    Close();
    // The error state belongs to one open file. Left set from an earlier one, it would make
    // FlushWrites drop the new text and Close cancel the new file.
    m_bWriteError = false;
    m_bOddByteLogged = false;
    m_nUndecodable = 0;
    if (nOpenFlags & modeWriteUnicode)
        m_bIsUnicodeText = true;
    m_nFlags = (nOpenFlags & ~static_cast<UINT>(typeText)) | typeBinary;
    m_strPath = strPath;
    // Stored paths may carry Windows separators; they are read as separators here.
    const QString strFile = NativePath(strPath);

    const UINT nAccess = m_nFlags & 3;
    const bool bCreate = (m_nFlags & modeCreate) != 0;
    const bool bTruncate = bCreate && !(m_nFlags & modeNoTruncate);

    if (nAccess == modeWrite) {
        // Written beside the old file and renamed over it on Close, so a crash never leaves half a list.
        auto pSave = std::make_unique<QSaveFile>(strFile);
        QByteArray oldBytes;
        // The commit replaces the whole file, so appending first copies the old bytes into the
        // temporary one. With modeCreate and modeNoTruncate a missing file is accepted and starts
        // empty; with modeWrite alone it is an error.
        if (!bTruncate) {
            QFile old(strFile);
            if (old.exists()) {
                if (!old.open(QIODevice::ReadOnly)) {
                    PrintMessage("CStdioFileEx: cannot read %s for appending: %s\n", qUtf8Printable(strPath),
                                 qUtf8Printable(old.errorString()));
                    return FALSE;
                }
                oldBytes = old.readAll();
            } else if (!bCreate) {
                PrintMessage("CStdioFileEx: cannot open %s: no such file\n", qUtf8Printable(strPath));
                return FALSE;
            }
        }
        if (!pSave->open(QIODevice::WriteOnly)) {
            PrintMessage("CStdioFileEx: cannot write %s: %s\n", qUtf8Printable(strPath),
                         qUtf8Printable(pSave->errorString()));
            return FALSE;
        }
        if (!oldBytes.isEmpty() && pSave->write(oldBytes) != oldBytes.size()) {
            PrintMessage("CStdioFileEx: cannot copy %s for appending\n", qUtf8Printable(strPath));
            pSave->cancelWriting();
            return FALSE;
        }
        // As with any file opened for writing, the position starts at 0; appenders seek to the end.
        pSave->seek(0);
        m_pFile = std::move(pSave);
        m_bPendingCommit = true;
    } else {
        auto pFile = std::make_unique<QFile>(strFile);
        QIODevice::OpenMode mode = QIODevice::ReadOnly;
        if (nAccess == modeReadWrite) {
            mode = QIODevice::ReadWrite;
            // modeCreate with modeNoTruncate adds neither flag: ReadWrite alone keeps the contents
            // of an existing file and creates a missing one.
            if (bTruncate)
                mode |= QIODevice::Truncate;
            else if (!bCreate)
                mode |= QIODevice::ExistingOnly;
        }
        if (!pFile->open(mode)) {
            PrintMessage("CStdioFileEx: cannot open %s: %s\n", qUtf8Printable(strPath),
                         qUtf8Printable(pFile->errorString()));
            return FALSE;
        }
        m_pFile = std::move(pFile);
        m_bPendingCommit = false;
        // Peeking leaves the position at 0, so ReadString still meets the mark and skips it. With
        // modeCreate no mark is looked for, and the encoding stays as the caller set it.
        if (!bCreate) {
            // The mark decides how the text is read. A file shorter than a mark has none.
            const QByteArray head = m_pFile->peek(3);
            if (head.startsWith(QByteArray(kUtf16Bom, 2)))
                m_bIsUnicodeText = true;
            else if (head == QByteArray(kUtf8Bom, 3))
                m_nFileCodePage = CP_UTF8;
        }
    }
    m_bCheckBOM = true;
    return TRUE;
}

BOOL CStdioFileEx::Close()
{
    if (!m_pFile)
        return TRUE;
    // The last flush must come before m_bWriteError is tested, since a full disk may show only in
    // this write.
    FlushWrites();
    m_readAhead.clear();
    m_nReadOff = 0;
    BOOL bOk = TRUE;
    if (m_bPendingCommit) {
        // The cast holds because m_bPendingCommit is true only while m_pFile is a QSaveFile.
        auto* pSave = static_cast<QSaveFile*>(m_pFile.get());
        if (m_bWriteError) {
            // After cancelWriting the commit discards the temporary file, so the old file stays as
            // it was.
            pSave->cancelWriting();
            pSave->commit();
            platform::ReportKeptFileFailure(m_strPath, QStringLiteral("the disk is full or cannot be written"));
            bOk = FALSE;
        } else if (!platform::CommitKeptFile(*pSave)) {
            bOk = FALSE;
        }
    } else {
        m_pFile->close();
    }
    m_pFile.reset();
    m_bPendingCommit = false;
    return bOk;
}

// Drops the gathered bytes instead of flushing them. A read-write file keeps what was already
// written, since its writes go straight to it.
void CStdioFileEx::Abort()
{
    // An uncommitted QSaveFile removes its temporary file when it goes.
    m_pending.clear();
    m_readAhead.clear();
    m_nReadOff = 0;
    if (m_pFile && !m_bPendingCommit)
        m_pFile->close();
    m_pFile.reset();
    m_bPendingCommit = false;
}

qint64 CStdioFileEx::Seek(qint64 nOffset, int nFrom)
{
    m_bCheckBOM = true;
    if (!IsOpen())
        return -1;
    // Both buffers are emptied before the position is used: pending bytes belong at the old
    // position, and pos() equals the caller's position only once the read-ahead is dropped.
    FlushWrites();
    DropReadAhead();
    qint64 nTarget = nOffset;
    if (nFrom == current)
        nTarget = m_pFile->pos() + nOffset;
    else if (nFrom == end)
        nTarget = m_pFile->size() + nOffset;
    if (nTarget < 0 || !m_pFile->seek(nTarget))
        return -1;
    return nTarget;
}

// The caller's position; the file must be open. Example: after 1000 bytes are read ahead from
// offset 0 and 200 of them used, pos() is 1000 and the result is 1000 + 0 - (1000 - 200) = 200.
qint64 CStdioFileEx::Pos() const
{
    return m_pFile->pos() + m_pending.size() - (m_readAhead.size() - m_nReadOff);
}

void CStdioFileEx::DropReadAhead()
{
    if (m_readAhead.isEmpty())
        return;
    const qint64 nBack = m_readAhead.size() - m_nReadOff;
    m_readAhead.clear();
    m_nReadOff = 0;
    if (nBack > 0 && m_pFile)
        m_pFile->seek(m_pFile->pos() - nBack);
}

qint64 CStdioFileEx::GetPosition() const
{
    return IsOpen() ? Pos() : -1;
}

qint64 CStdioFileEx::GetLength() const
{
    // Pending bytes are not yet in the device's size, so while new text is gathering at the end
    // the position is the larger value.
    return IsOpen() ? std::max(m_pFile->size(), Pos()) : 0;
}

BOOL CStdioFileEx::ReadString(QString& str)
{
    str.clear();
    if (!IsOpen() || !m_pFile->isReadable())
        return FALSE;
    // Only a run of UTF-16 lines may go on using the read-ahead. When the mark is to be checked,
    // pos() must be the caller's true position for the test against 0.
    if (m_bCheckBOM || !m_bIsUnicodeText)
        DropReadAhead();
    if (m_bCheckBOM && m_pFile->pos() == 0) {
        // Skip the mark only when it is there: a scratch file may have been written without one.
        const QByteArray head = m_pFile->peek(3);
        if (m_bIsUnicodeText && head.startsWith(QByteArray(kUtf16Bom, 2)))
            m_pFile->skip(2);
        else if (!m_bIsUnicodeText && m_nFileCodePage == static_cast<int>(CP_UTF8) && head == QByteArray(kUtf8Bom, 3))
            m_pFile->skip(3);
    }
    const BOOL bRead = m_bIsUnicodeText ? ReadUtf16Line(str) : ReadMultiByteLine(str);
    if (!bRead)
        return FALSE;
    // Removed after decoding, so one test serves all encodings. Only one goes: "A\r\r\n" gives
    // "A\r".
    if (str.endsWith(QChar(0x0D)))
        str.chop(1);
    m_bCheckBOM = false;
    return TRUE;
}

char* CStdioFileEx::ReadString(char* pBuffer, int nMax)
{
    if (!pBuffer || nMax <= 0 || !IsOpen() || !m_pFile->isReadable())
        return nullptr;
    if (nMax == 1) {
        pBuffer[0] = '\0';
        return pBuffer;
    }
    DropReadAhead();
    const qint64 n = m_pFile->readLine(pBuffer, nMax);
    if (n <= 0) {
        pBuffer[0] = '\0';
        return nullptr;
    }
    return pBuffer;
}

BOOL CStdioFileEx::ReadUtf16Line(QString& str)
{
    // A line break is "\n" as a whole UTF-16 unit; lines start on even offsets.
    QByteArray carry;
    qint64 nConsumed = 0;
    for (;;) {
        if (m_nReadOff >= m_readAhead.size()) {
            m_readAhead = m_pFile->read(kReadAhead);
            m_nReadOff = 0;
            if (m_readAhead.isEmpty())
                break;
        }
        const char* d = m_readAhead.constData();
        const qsizetype n = m_readAhead.size();
        const qsizetype nFrom = m_nReadOff;
        qsizetype i = nFrom;
        // Both bytes of a unit are compared and the step is 2, so a character that merely contains
        // the byte 0A does not end the line: U+010A is stored as 0A 01.
        while (i + 1 < n && !(d[i] == '\x0A' && d[i + 1] == '\0'))
            i += 2;
        if (i + 1 < n) {
            nConsumed += i + 2 - nFrom;
            m_nReadOff = i + 2;
            if (carry.isEmpty()) {
                str = QString(reinterpret_cast<const QChar*>(d + nFrom), (i - nFrom) / 2);
                return TRUE;
            }
            carry.append(d + nFrom, i - nFrom);
            break;
        }
        // Only whole units are carried over: 7 unread bytes give nEven = 6, and the seventh waits
        // in the read-ahead for its other half.
        const qsizetype nEven = (n - nFrom) & ~qsizetype(1);
        carry.append(d + nFrom, nEven);
        nConsumed += nEven;
        m_nReadOff = nFrom + nEven;
        if (m_nReadOff < n) {
            // One byte over: it pairs with the first byte of the next piece.
            const QByteArray next = m_pFile->read(kReadAhead);
            if (next.isEmpty()) {
                // A lone byte at the end: the file was cut in the middle of a character.
                ++nConsumed;
                m_readAhead.clear();
                m_nReadOff = 0;
                if (!m_bOddByteLogged) {
                    PrintMessage("CStdioFileEx: %s ends in half a UTF-16 character\n", qUtf8Printable(m_strPath));
                    m_bOddByteLogged = true;
                }
                break;
            }
            m_readAhead = m_readAhead.mid(m_nReadOff) + next;
            m_nReadOff = 0;
        }
    }
    // Nothing consumed means the end of the file. A last line without a line feed has consumed
    // bytes and is returned from carry, as is a line that spans two pieces.
    if (nConsumed == 0)
        return FALSE;
    str = QString(reinterpret_cast<const QChar*>(carry.constData()), carry.size() / 2);
    return TRUE;
}

BOOL CStdioFileEx::ReadMultiByteLine(QString& str)
{
    DropReadAhead();
    QByteArray line = m_pFile->readLine();
    // readLine keeps the line feed, so an empty line arrives as "\n" and an empty result means
    // there is nothing more to read.
    if (line.isEmpty())
        return FALSE;
    if (line.endsWith('\n'))
        line.chop(1);
    int nBad = 0;
    str = platform::DecodeCodePage(line, ResolveCodePage(m_nFileCodePage), &nBad);
    m_nUndecodable += nBad;
    return TRUE;
}

QByteArray CStdioFileEx::EncodeMultiByte(const QString& str) const
{
    const UINT nCodePage = ResolveCodePage(m_nFileCodePage);
    if (nCodePage == CP_UTF8)
        return str.toUtf8();
    // Decomposed accents are joined first, so "e" + combining acute becomes one 8-bit character.
    const QString text = str.normalized(QString::NormalizationForm_C);
    bool bLossless = true;
    QByteArray out = platform::EncodeCodePage(text, nCodePage, &bLossless);
    if (bLossless)
        return out;
    // Some characters are missing from the page: convert one character at a time, "#" for those.
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tried as one character, so it yields a single default character, not
        // two, when the page lacks it.
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        bool bOne = true;
        const QByteArray one = platform::EncodeCodePage(text.mid(i, n), nCodePage, &bOne);
        if (bOne)
            out.append(one);
        else
            out.append(m_chDefault);
        i += n - 1;
    }
    return out;
}

bool CStdioFileEx::FlushWrites()
{
    if (m_pending.isEmpty() || !m_pFile)
        return true;
    // The buffer is emptied before the outcome is known, so a failed piece is not tried twice.
    // After an error later pieces are dropped, as Close will discard the file anyway.
    const QByteArray bytes = std::exchange(m_pending, QByteArray());
    if (m_bWriteError)
        return false;
    if (m_pFile->write(bytes) != bytes.size()) {
        PrintMessage("CStdioFileEx: write to %s failed: %s\n", qUtf8Printable(m_strPath),
                     qUtf8Printable(m_pFile->errorString()));
        m_bWriteError = true;
        return false;
    }
    return true;
}

bool CStdioFileEx::WriteBytes(const char* p, qint64 n)
{
    if (n <= 0)
        return true;
    if (m_bPendingCommit) {
        // FlushWrites gives the buffer away, so each piece reserves afresh. The extra 4096 bytes
        // leave room for the string that crosses kWritePiece.
        if (m_pending.isEmpty())
            m_pending.reserve(kWritePiece + 4096);
        m_pending.append(p, static_cast<qsizetype>(n));
        return m_pending.size() < kWritePiece || FlushWrites();
    }
    if (m_pFile->write(p, n) != n) {
        if (!m_bWriteError)
            PrintMessage("CStdioFileEx: write to %s failed: %s\n", qUtf8Printable(m_strPath),
                         qUtf8Printable(m_pFile->errorString()));
        m_bWriteError = true;
        return false;
    }
    return true;
}

qint64 CStdioFileEx::Write(const QByteArray& bytes)
{
    if (!IsOpen() || !m_pFile->isWritable())
        return -1;
    DropReadAhead();
    return WriteBytes(bytes.constData(), bytes.size()) ? bytes.size() : -1;
}

void CStdioFileEx::WriteString(const QString& str)
{
    if (!IsOpen() || !m_pFile->isWritable())
        return;
    DropReadAhead();
    // Pos counts pending bytes, so a second string written before the first flush sees a position
    // above 0 and adds no second mark.
    if (m_bWriteBOM && Pos() == 0) {
        if (m_nFlags & modeWriteUnicode)
            WriteBytes(kUtf16Bom, 2);
        else if (m_nFileCodePage == static_cast<int>(CP_UTF8))
            WriteBytes(kUtf8Bom, 3);
    }
    if (m_bIsUnicodeText) {
        // QString is UTF-16 in host order; this program runs on little-endian machines only.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "list files are UTF-16LE");
        WriteBytes(reinterpret_cast<const char*>(str.utf16()), str.size() * 2);
    } else {
        WriteMultiByte(str);
    }
}

void CStdioFileEx::WriteMultiByte(const QString& str)
{
    const QByteArray bytes = EncodeMultiByte(str);
    WriteBytes(bytes.constData(), bytes.size());
}

int CStdioFileEx::GetFileEncoding(const QString& strPath)
{
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Two bytes are enough for the UTF-16 mark, so a file holding only FF FE gives 1; the UTF-8
    // mark needs all three.
    const QByteArray head = file.read(3);
    if (head.startsWith(QByteArray(kUtf16Bom, 2)))
        return 1;
    if (head == QByteArray(kUtf8Bom, 3))
        return CP_UTF8;
    return 0;
}
