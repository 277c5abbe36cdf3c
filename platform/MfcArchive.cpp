/*
 * Moves bytes, words, dwords, strings and string lists in and out of one in-memory buffer. The
 * typed calls go through WriteRaw or ReadRaw, which check the mode and, when loading, the bytes
 * left. A read error sticks: later raw reads yield zeros and leave the position alone, so a caller
 * may read a run of fields and test Failed() at the end.
 */
#include "platform/MfcArchive.h"

#include <cstring>

#include "platform/CodePage.h"

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the archive layout is little-endian");

void CArchive::WriteRaw(const void* p, int n)
{
    if (m_mode != store) {
        m_error = readOnly;
        return;
    }
    m_data.append(static_cast<const char*>(p), n);
}

void CArchive::ReadRaw(void* p, int n)
{
    if (m_mode != load) {
        m_error = writeOnly;
        return;
    }
    if (m_error != none || m_nPos + n > m_data.size()) {
        if (m_error == none)
            m_error = endOfFile;
        // Zeroing matters to the callers: a failed ReadByte gives 0, which ends the tag loop in
        // ReadString, and a failed ReadWord makes ReadCount return 0.
        std::memset(p, 0, static_cast<size_t>(n));
        return;
    }
    std::memcpy(p, m_data.constData() + m_nPos, static_cast<size_t>(n));
    m_nPos += n;
}

void CArchive::WriteString(const QString& s)
{
    // The length counts UTF-16 units, not bytes. "abc" is stored as FF FE FF 03 plus six bytes,
    // 300 units start with FF FE FF FF 2C 01. A length of 0xFFFE needs the dword form, as that
    // word is the marker.
    const qsizetype n = s.size();
    WriteByte(0xFF);
    WriteWord(0xFFFE);
    if (n < 0xFF) {
        WriteByte(static_cast<BYTE>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
    WriteRaw(s.utf16(), static_cast<int>(n * 2));
}

QString CArchive::ReadString()
{
    bool bUnicode = false;
    qsizetype n = 0;
    for (int nTags = 0;; ++nTags) {
        const BYTE b = ReadByte();
        if (b < 0xFF) {
            n = b;
            break;
        }
        const WORD w = ReadWord();
        if (w == 0xFFFE) {
            // The Unicode marker comes once, before the length.
            if (bUnicode || nTags > 0) {
                m_error = badFormat;
                return QString();
            }
            bUnicode = true;
            continue;
        }
        if (w < 0xFFFF) {
            n = w;
            break;
        }
        const DWORD d = ReadDword();
        if (d == 0xFFFFFFFFu) {
            m_error = badFormat;  // lengths past 4 G characters are no list text
            return QString();
        }
        n = d;
        break;
    }
    if (Failed())
        return QString();
    const qsizetype nBytes = bUnicode ? n * 2 : n;
    // Tested before the data is touched, so a damaged length cannot cause a read past the buffer.
    if (nBytes > m_data.size() - m_nPos) {
        m_error = endOfFile;
        return QString();
    }
    QString s;
    if (bUnicode) {
        s = QString(reinterpret_cast<const QChar*>(m_data.constData() + m_nPos), n);
    } else {
        s = platform::DecodeCodePage(QByteArray(m_data.constData() + m_nPos, n), CP_ACP);
    }
    m_nPos += nBytes;
    return s;
}

// 0xFFFF is the escape to the dword form, so 65534 still takes two bytes while 65535 becomes FF FF
// FF FF 00 00.
void CArchive::WriteCount(qsizetype n)
{
    if (n < 0xFFFF) {
        WriteWord(static_cast<WORD>(n));
    } else {
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(n));
    }
}

qsizetype CArchive::ReadCount()
{
    const WORD w = ReadWord();
    if (w != 0xFFFF)
        return w;
    const DWORD d = ReadDword();
    if (d == 0xFFFFFFFFu) {
        m_error = badFormat;
        return 0;
    }
    return d;
}

void CArchive::WriteStringList(const QStringList& list)
{
    WriteCount(list.size());
    for (const QString& s : list)
        WriteString(s);
}

QStringList CArchive::ReadStringList()
{
    QStringList list;
    const qsizetype n = ReadCount();
    // A damaged, huge count stops at the first string that fails, and the partial list is dropped.
    for (qsizetype i = 0; i < n && !Failed(); ++i)
        list << ReadString();
    return Failed() ? QStringList() : list;
}
