/*
 * Reads and writes RIFF WAVE data, backed by a file, a built-in resource or a block of memory;
 * m_bMemory decides which branch the methods take. Opening for reading walks the chunks twice,
 * first in ReadHeader for the format and then in ResetFile for the samples, after which Read hands
 * out bytes until m_nDataLeft is used up. Opening for writing puts down a header with provisional
 * sizes, Write appends samples, and ResetQueue fills in the real sizes and closes the file. A
 * written file is therefore complete only after ResetQueue, which the destructor and both ways of
 * opening also run.
 */
#include "engines/audio/WaveFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {
// The cast through BYTE keeps a char of 0x80 or more from spreading its sign into the higher
// bytes. The bytes 10 01 00 00 (hex) give 0x110, which is 272.
DWORD Le32(const char* p)
{
    return static_cast<DWORD>(static_cast<BYTE>(p[0])) | (static_cast<DWORD>(static_cast<BYTE>(p[1])) << 8) |
           (static_cast<DWORD>(static_cast<BYTE>(p[2])) << 16) | (static_cast<DWORD>(static_cast<BYTE>(p[3])) << 24);
}
void PutLe32(char* p, DWORD v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    p[2] = static_cast<char>((v >> 16) & 0xFF);
    p[3] = static_cast<char>((v >> 24) & 0xFF);
}
// id must supply four characters; size counts the chunk's body without these eight bytes.
bool WriteChunkHeader(QFile& f, const char* id, DWORD size)
{
    char h[8];
    std::memcpy(h, id, 4);
    PutLe32(h + 4, size);
    return f.write(h, 8) == 8;
}
}  // namespace

CWaveFile::CWaveFile() = default;

// ResetQueue comes first because a file being written still needs its chunk sizes filled in.
CWaveFile::~CWaveFile()
{
    ResetQueue();
    m_pMemory.reset();
    FreeFormat();
}

// A null pArg selects reading, any other value writing. The event is ignored.
HRESULT CWaveFile::Open(const QString& strPath, void* pArg, SoundEvent)
{
    return Open(strPath, static_cast<const WAVEFORMATEX*>(pArg), pArg ? WAVEFILE_WRITE : WAVEFILE_READ);
}

HRESULT CWaveFile::Open(const QString& strPath, const WAVEFORMATEX* pwfx, DWORD dwMode)
{
    // Must run before the flags change: ResetQueue looks at the old m_dwFlags to decide whether
    // the previous file needs its sizes written.
    ResetQueue();
    m_dwFlags = dwMode;
    // ResetQueue only rewinds a memory block and leaves this flag set, so it is cleared here;
    // otherwise Read would go on serving the block.
    m_bMemory = false;
    if (dwMode == WAVEFILE_READ) {
        if (strPath.isEmpty())
            return E_INVALIDARG;
        FreeFormat();
        m_pFile = std::make_unique<QFile>(strPath);
        if (!m_pFile->open(QIODevice::ReadOnly)) {
            // Not a file: one of the program's own sounds.
            const QString strName = QFileInfo(strPath).fileName();
            bool bFound = false;
            // Only the last part of the path counts: "a/b/ding" is tried as ":/sounds/ding" and
            // then as ":/sounds/ding.wav".
            for (const QString& strRes :
                 {QStringLiteral(":/sounds/") + strName, QStringLiteral(":/sounds/") + strName + ".wav"}) {
                m_pFile = std::make_unique<QFile>(strRes);
                if (m_pFile->open(QIODevice::ReadOnly)) {
                    bFound = true;
                    break;
                }
            }
            if (!bFound) {
                m_pFile.reset();
                return E_FAIL;
            }
        }
        const HRESULT hr = ReadHeader();
        if (FAILED(hr)) {
            CloseFile();
            return hr;
        }
        // ReadHeader stops at the format, so the start and length of the samples are known only
        // after this call.
        const HRESULT hrReset = ResetFile("Open");
        if (FAILED(hrReset)) {
            CloseFile();
            return hrReset;
        }
        // The size is what can really be read. A data chunk that claims 1000 bytes with 600 left
        // in the file gives 600.
        m_dwSize = static_cast<DWORD>(m_nDataLeft);
        return S_OK;
    }

    if (!pwfx || strPath.isEmpty())
        return E_INVALIDARG;
    m_pFile = std::make_unique<QFile>(strPath);
    // Truncate discards the contents of an existing file at this path.
    if (!m_pFile->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_pFile.reset();
        return E_FAIL;
    }
    // The extra bytes of a non-PCM format are expected directly behind the structure, so the
    // caller must pass one block holding the structure and cbSize more bytes.
    const BYTE* pExtra = pwfx->wFormatTag == WAVE_FORMAT_PCM ? nullptr : reinterpret_cast<const BYTE*>(pwfx + 1);
    const HRESULT hr = WriteHeader(*pwfx, pExtra);
    if (FAILED(hr)) {
        CloseFile();
        return hr;
    }
    return ResetFile("Open");
}

// Takes ownership of pBuffer, which must come from new[] because a unique_ptr to an array deletes
// it. With a null pBuffer the call returns before the current source is touched.
HRESULT CWaveFile::OpenFromMemory(BYTE* pBuffer, DWORD nSize, const WAVEFORMATEX* pwfx, DWORD dwMode)
{
    if (!pBuffer)
        return E_NOTIMPL;
    // Has to precede m_bMemory = true; with the flag already set, ResetQueue would merely rewind
    // and a file open for writing would not get its sizes.
    ResetQueue();
    m_pMemory.reset(pBuffer);
    m_nMemorySize = nSize;
    m_nMemoryRead = m_nMemoryWrite = 0;
    m_bMemory = true;
    m_dwFlags = dwMode;
    m_dwSize = nSize;
    if (pwfx)
        SetFormat(*pwfx);
    return S_OK;
}

// Looks for the first "fmt " chunk and stores its format. The file position afterwards has no
// meaning for Read; ResetFile sets it.
HRESULT CWaveFile::ReadHeader()
{
    QFile& f = *m_pFile;
    const qint64 nFileSize = f.size();
    char h[12];
    if (f.read(h, 12) != 12 || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return E_FAIL;
    m_nRiffStart = 4;
    // Chunk sizes may lie; the walk is bounded by the real file.
    qint64 pos = 12;
    bool bFmt = false;
    while (!bFmt && pos + 8 <= nFileSize) {
        if (!f.seek(pos))
            return E_FAIL;
        char c[8];
        if (f.read(c, 8) != 8)
            return E_FAIL;
        const qint64 nSize = Le32(c + 4);
        const qint64 nBody = pos + 8;
        if (std::memcmp(c, "fmt ", 4) == 0 && !bFmt) {
            if (nSize < 16 || nBody + 16 > nFileSize)
                return E_FAIL;
            char fmt[18] = {};
            if (f.read(fmt, 16) != 16)
                return E_FAIL;
            WAVEFORMATEX wfx{};
            // These 16 bytes are the part that PCM and other formats share. cbSize lies behind
            // them and is read separately below.
            std::memcpy(&wfx, fmt, 16);
            wfx.cbSize = 0;
            if (wfx.wFormatTag == WAVE_FORMAT_PCM) {
                SetFormat(wfx);
            } else {
                char cb[2];
                if (nSize < 18 || f.read(cb, 2) != 2)
                    return E_FAIL;
                const WORD nExtra = static_cast<WORD>(static_cast<BYTE>(cb[0]) | (static_cast<BYTE>(cb[1]) << 8));
                // The extra bytes must lie within the chunk: with nSize 20, a count of 2 fits and
                // a count of 3 fails.
                if (18 + static_cast<qint64>(nExtra) > nSize) {
                    FreeFormat();
                    return E_FAIL;
                }
                QByteArray extra = f.read(nExtra);
                if (extra.size() != nExtra) {
                    FreeFormat();
                    return E_FAIL;
                }
                SetFormat(wfx, reinterpret_cast<const BYTE*>(extra.constData()), nExtra);
            }
            bFmt = true;
        }
        if (nSize > nFileSize)
            break;
        // Chunks start at even offsets, and the padding byte is not part of the size. A 5-byte
        // chunk at 12 has its body at 20 and the next header at 26.
        pos = nBody + nSize + (nSize & 1);
    }
    return bFmt ? S_OK : E_FAIL;
}

// In memory and read mode this rewinds to the first sample byte. In write mode it appends an empty
// data chunk at the end of the file, so the header must be written before it.
HRESULT CWaveFile::ResetFile(const char*)
{
    if (m_bMemory) {
        if (!m_pMemory)
            return CO_E_NOTINITIALIZED;
        m_nMemoryRead = m_nMemoryWrite = 0;
        return S_OK;
    }
    if (!m_pFile)
        return CO_E_NOTINITIALIZED;
    QFile& f = *m_pFile;
    if (m_dwFlags == WAVEFILE_READ) {
        const qint64 nFileSize = f.size();
        qint64 pos = 12;
        while (pos + 8 <= nFileSize) {
            char c[8];
            if (!f.seek(pos) || f.read(c, 8) != 8)
                return E_FAIL;
            const qint64 nSize = Le32(c + 4);
            if (std::memcmp(c, "data", 4) == 0) {
                // Reading the eight header bytes has left the file exactly at this offset, which
                // lets Read continue without a seek.
                m_nDataStart = pos + 8;
                // A data size beyond the end of the file (a cut download) reads what is there.
                m_nDataLeft = std::min(nSize, nFileSize - m_nDataStart);
                return S_OK;
            }
            pos += 8 + nSize + (nSize & 1);
        }
        return E_FAIL;
    }
    // Write mode: the data chunk starts empty; its size is written when the file is closed.
    if (!f.seek(f.size()) || !WriteChunkHeader(f, "data", 0))
        return E_FAIL;
    // The size field to be filled in later is the four bytes just before this offset.
    m_nDataStart = f.pos();
    m_nDataWritten = 0;
    return S_OK;
}

// A short count is not an error: at the end of the data the result is S_OK with *pnRead at 0, so
// callers must look at the count.
HRESULT CWaveFile::Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead)
{
    if (m_bMemory) {
        if (!pBuffer || !pnRead)
            return E_INVALIDARG;
        // The inner minimum keeps the unsigned subtraction from wrapping. With a size of 100, a
        // position of 80 and 50 bytes wanted, n is 20.
        const DWORD n = std::min(nBytes, m_nMemorySize - std::min(m_nMemoryRead, m_nMemorySize));
        std::memcpy(pBuffer, m_pMemory.get() + m_nMemoryRead, n);
        m_nMemoryRead += n;
        *pnRead = n;
        return S_OK;
    }
    if (!m_pFile)
        return CO_E_NOTINITIALIZED;
    if (!pBuffer || !pnRead)
        return E_INVALIDARG;
    *pnRead = 0;
    const qint64 n = std::min<qint64>(nBytes, m_nDataLeft);
    if (n <= 0)
        return S_OK;
    const qint64 got = m_pFile->read(reinterpret_cast<char*>(pBuffer), n);
    // m_nDataLeft says there is more, so getting nothing here counts as a failure and not as the
    // end.
    if (got <= 0)
        return E_FAIL;
    m_nDataLeft -= got;
    *pnRead = static_cast<DWORD>(got);
    return S_OK;
}

// A memory block does not grow: what does not fit is dropped, with S_OK and a smaller count. A
// short write to a file returns E_FAIL, with the count still set.
HRESULT CWaveFile::Write(DWORD nBytes, const BYTE* pData, DWORD* pnWritten)
{
    if (m_bMemory) {
        if (!pData || !pnWritten)
            return E_INVALIDARG;
        const DWORD n = std::min(nBytes, m_nMemorySize - std::min(m_nMemoryWrite, m_nMemorySize));
        std::memcpy(m_pMemory.get() + m_nMemoryWrite, pData, n);
        m_nMemoryWrite += n;
        *pnWritten = n;
        return S_OK;
    }
    if (!pData || !pnWritten)
        return E_INVALIDARG;
    *pnWritten = 0;
    if (!m_pFile || m_dwFlags == WAVEFILE_READ)
        return CO_E_NOTINITIALIZED;
    const qint64 n = m_pFile->write(reinterpret_cast<const char*>(pData), nBytes);
    if (n < 0)
        return E_FAIL;
    m_nDataWritten += n;
    *pnWritten = static_cast<DWORD>(n);
    return n == nBytes ? S_OK : E_FAIL;
}

HRESULT CWaveFile::WriteHeader(const WAVEFORMATEX& wfx, const BYTE* pExtra)
{
    QFile& f = *m_pFile;
    const bool bPcm = wfx.wFormatTag == WAVE_FORMAT_PCM;
    // 16 bytes for PCM, which has no cbSize field; otherwise 18 plus the extra bytes, so a cbSize
    // of 32 gives 50.
    const DWORD nFmt = bPcm ? 16 : 18 + wfx.cbSize;
    m_nRiffStart = 4;
    if (f.write("RIFF\0\0\0\0WAVE", 12) != 12 || !WriteChunkHeader(f, "fmt ", nFmt))
        return E_FAIL;
    WAVEFORMATEX copy = wfx;
    if (f.write(reinterpret_cast<const char*>(&copy), bPcm ? 16 : 18) != (bPcm ? 16 : 18))
        return E_FAIL;
    if (!bPcm && wfx.cbSize && f.write(reinterpret_cast<const char*>(pExtra), wfx.cbSize) != wfx.cbSize)
        return E_FAIL;
    // The padding byte keeps the next chunk at an even offset and is left out of nFmt.
    if (nFmt & 1)
        f.write("\0", 1);
    if (!WriteChunkHeader(f, "fact", 4))
        return E_FAIL;
    m_nFactOffset = f.pos();
    char v[4];
    // A provisional value; ResetQueue overwrites it at m_nFactOffset.
    PutLe32(v, 0xFFFFFFFFu);
    if (f.write(v, 4) != 4)
        return E_FAIL;
    SetFormat(wfx, bPcm ? nullptr : pExtra, bPcm ? 0 : wfx.cbSize);
    return S_OK;
}

// Closes without filling in any sizes, which is why a finished recording goes through ResetQueue
// instead.
void CWaveFile::CloseFile()
{
    if (m_pFile)
        m_pFile->close();
    m_pFile.reset();
}

HRESULT CWaveFile::ResetQueue()
{
    // A memory block is only rewound; it stays owned and readable.
    if (m_bMemory) {
        m_nMemoryRead = m_nMemoryWrite = 0;
        return S_OK;
    }
    if (!m_pFile)
        return S_OK;
    HRESULT hr = S_OK;
    if (m_dwFlags != WAVEFILE_READ) {
        QFile& f = *m_pFile;
        char v[4];
        // Pad the data chunk to even length, then the chunk sizes the readers rely on.
        if (m_nDataWritten & 1)
            f.write("\0", 1);
        // Taken after the padding, so the RIFF size includes that byte while the data size does
        // not. Five PCM bytes follow 56 bytes of headers: the padded file has 62 bytes, the data
        // size is 5 and the RIFF size 54.
        const qint64 nEnd = f.size();
        bool bOk = f.seek(m_nDataStart - 4);
        PutLe32(v, static_cast<DWORD>(m_nDataWritten));
        bOk = bOk && f.write(v, 4) == 4;
        bOk = bOk && f.seek(m_nRiffStart ? m_nRiffStart : 4);
        PutLe32(v, static_cast<DWORD>(nEnd - 8));
        bOk = bOk && f.write(v, 4) == 4;
        if (m_nFactOffset > 0) {
            PutLe32(v, 0);
            bOk = bOk && f.seek(m_nFactOffset) && f.write(v, 4) == 4;
        }
        bOk = bOk && f.flush();
        if (!bOk)
            hr = E_FAIL;
    }
    // The file is closed even if a size could not be written; the caller learns of it from hr.
    CloseFile();
    return hr;
}
