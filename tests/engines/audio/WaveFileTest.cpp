/*
 * Checks CWaveFile on files, on a compiled-in sound and on memory. Small helpers put RIFF files
 * together byte by byte, so that a test can state a chunk size that does not match its body. The
 * round-trip tests write through CWaveFile and read back, the table of bad files checks what
 * opening refuses and where reading is cut, and the memory test checks similar limits on a plain
 * array.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "engines/audio/WaveFile.h"
#include "tests/common/TestUtil.h"
#include "tests/engines/audio/AudioTestUtil.h"

namespace {

// Shifts give the low byte first on any host, as RIFF needs: 44100 = 0xAC44 becomes 44 AC 00 00.
QByteArray Le32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray Le16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>(v >> 8);
    return b;
}

// id must have four characters. nClaimed replaces the true size in the header, and -1 means no
// replacement; it is 64 bits wide so that values such as 0xFFFFFFF0 do not turn negative. An odd
// body gets a pad byte that the size does not count.
QByteArray Chunk(const char* id, const QByteArray& body, qint64 nClaimed = -1)
{
    QByteArray c(id, 4);
    c += Le32(static_cast<quint32>(nClaimed >= 0 ? nClaimed : body.size()));
    c += body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

QByteArray Riff(const QByteArray& chunks)
{
    // The size counts the four bytes of WAVE and the chunks, but not the first eight bytes.
    return QByteArray("RIFF") + Le32(static_cast<quint32>(chunks.size() + 4)) + "WAVE" + chunks;
}

QByteArray PcmFmt(quint16 nChannels, quint32 nRate, quint16 nBits)
{
    // Bytes per frame: 2 channels of 16 bits give 4, and 44100 x 4 = 176400 bytes per second.
    const quint16 nAlign = static_cast<quint16>(nChannels * nBits / 8);
    return Le16(1) + Le16(nChannels) + Le32(nRate) + Le32(nRate * nAlign) + Le16(nAlign) + Le16(nBits);
}

class WaveFileTest : public ::testing::Test {
protected:
    QString Write(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = kttest::MakeTempFolder("wav") + "/" + strName;
        EXPECT_TRUE(kttest::WriteAll(strPath, bytes));
        return strPath;
    }
};

struct RoundTripCase {
    WORD nChannels;
    DWORD nRate;
    WORD nBits;
    DWORD nBytes;
};

class WaveFileRoundTrip : public WaveFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(WaveFileRoundTrip, WrittenFileReadsBackWithItsFormat)
{
    const auto& c = GetParam();
    const QString strPath = kttest::MakeTempFolder("rt") + "/out.wav";
    const WAVEFORMATEX wfx = platform::MakePcmFormat(c.nRate, c.nChannels, c.nBits);
    const auto data = audiotest::Pattern(c.nBytes);
    {
        CWaveFile w;
        ASSERT_EQ(w.Open(strPath, &wfx, WAVEFILE_WRITE), S_OK);
        DWORD n = 0;
        // In pieces, as a recorder writes.
        for (DWORD pos = 0; pos < c.nBytes; pos += 1000) {
            const DWORD k = std::min<DWORD>(1000, c.nBytes - pos);
            ASSERT_EQ(w.Write(k, data.data() + pos, &n), S_OK);
            ASSERT_EQ(n, k);
        }
        ASSERT_EQ(w.ResetQueue(), S_OK);
    }
    // Read only after the writer has been destroyed, so the sizes in the header are final.
    const QByteArray file = kttest::ReadAll(strPath);
    ASSERT_GE(file.size(), 44);
    EXPECT_EQ(file.left(4), "RIFF");
    // The size field at offset 4 leaves out itself and the tag before it, so it is the file size
    // less 8.
    EXPECT_EQ(static_cast<quint32>(file.size() - 8), *reinterpret_cast<const quint32*>(file.constData() + 4));
    EXPECT_TRUE(file.contains("fact"));

    CWaveFile r;
    ASSERT_EQ(r.Open(strPath, nullptr, WAVEFILE_READ), S_OK);
    ASSERT_NE(r.GetFormat(), nullptr);
    EXPECT_EQ(r.GetFormat()->nChannels, c.nChannels);
    EXPECT_EQ(r.GetFormat()->nSamplesPerSec, c.nRate);
    EXPECT_EQ(r.GetFormat()->wBitsPerSample, c.nBits);
    EXPECT_EQ(r.GetSize(), c.nBytes);
    // Room for 100 bytes more than were written, to show that Read stops at the end of the data.
    std::vector<BYTE> back(c.nBytes + 100);
    DWORD n = 0;
    ASSERT_EQ(r.Read(back.data(), static_cast<DWORD>(back.size()), &n), S_OK);
    ASSERT_EQ(n, c.nBytes);  // only what the data chunk holds
    if (n > 0) {             // an empty data chunk has no bytes to compare
        EXPECT_EQ(0, std::memcmp(back.data(), data.data(), n));
    }
    // At the end a read succeeds with a count of 0, so a caller must test the count and not the
    // result.
    ASSERT_EQ(r.Read(back.data(), 10, &n), S_OK);
    EXPECT_EQ(n, 0u);
    // Rewinding reads it again.
    ASSERT_EQ(r.ResetFile("again"), S_OK);
    ASSERT_EQ(r.Read(back.data(), 10, &n), S_OK);
    EXPECT_EQ(n, std::min<DWORD>(10, c.nBytes));
}

INSTANTIATE_TEST_SUITE_P(Table, WaveFileRoundTrip,
                         ::testing::Values(RoundTripCase{2, 44100, 16, 17640}, RoundTripCase{1, 22050, 16, 4410},
                                           RoundTripCase{1, 8000, 8, 8001}, RoundTripCase{2, 48000, 16, 0}));

TEST_F(WaveFileTest, NonPcmFormatKeepsItsExtraBytes)
{
    QByteArray extra(22, 0);
    for (int i = 0; i < 22; ++i)
        extra[i] = static_cast<char>(i + 1);
    const QByteArray fmt = Le16(0xFFFE) + Le16(2) + Le32(44100) + Le32(176400) + Le16(4) + Le16(16) + Le16(22) + extra;
    const QString strPath =
        Write("ext.wav", Riff(Chunk("fmt ", fmt) + Chunk("fact", Le32(1000)) + Chunk("data", QByteArray(4000, 3))));
    CWaveFile r;
    ASSERT_EQ(r.Open(strPath, nullptr, WAVEFILE_READ), S_OK);
    const WAVEFORMATEX* p = r.GetFormat();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->wFormatTag, 0xFFFE);
    ASSERT_EQ(p->cbSize, 22);
    // The 22 extra bytes lie directly behind the structure, where p + 1 points.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const BYTE*>(p + 1), extra.constData(), 22));
    // The size comes from the data chunk and not from the 1000 in the fact chunk.
    EXPECT_EQ(r.GetSize(), 4000u);
}

struct BadCase {
    const char* szName;
    QByteArray bytes;
    HRESULT hrOpen;
    // Compared only when opening succeeds.
    DWORD nSize;
};

class WaveFileBad : public WaveFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(WaveFileBad, RefusesOrClipsWithoutTrustingTheHeader)
{
    const auto& c = GetParam();
    const QString strPath = Write(c.szName, c.bytes);
    CWaveFile r;
    const HRESULT hr = r.Open(strPath, nullptr, WAVEFILE_READ);
    EXPECT_EQ(hr, c.hrOpen);
    if (SUCCEEDED(hr)) {
        EXPECT_EQ(r.GetSize(), c.nSize);
        std::vector<BYTE> buf(100000);
        DWORD n = 0;
        EXPECT_EQ(r.Read(buf.data(), static_cast<DWORD>(buf.size()), &n), S_OK);
        EXPECT_EQ(n, c.nSize);
    }
}

// A format body of 12 bytes is below the 16 that plain PCM needs. In liar.wav, 0xFFFFFFF0 added in
// 32 bits would step back 16 bytes, to a point before the chunk's own header. In oddchunk.wav the
// walk must skip 3 + 1 bytes, or the next header is read one byte early.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveFileBad,
    ::testing::Values(
        BadCase{"notriff.wav", QByteArray("JUNKxxxxWAVEfmt "), E_FAIL, 0},
        BadCase{"short.wav", QByteArray("RIFF"), E_FAIL, 0},
        BadCase{"nofmt.wav", Riff(Chunk("data", QByteArray(100, 1))), E_FAIL, 0},
        BadCase{"smallfmt.wav", Riff(Chunk("fmt ", QByteArray(12, 1)) + Chunk("data", QByteArray(10, 1))), E_FAIL, 0},
        BadCase{"nodata.wav", Riff(Chunk("fmt ", PcmFmt(2, 44100, 16))), E_FAIL, 0},
        BadCase{"emptydata.wav", Riff(Chunk("fmt ", PcmFmt(2, 44100, 16)) + Chunk("data", QByteArray())), S_OK, 0},
        // A cut download: the data chunk claims far more than the file holds.
        BadCase{"cut.wav", Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("data", QByteArray(300, 5), 0x7FFFFFF0)),
                S_OK, 300},
        // A lying chunk size before the data chunk ends the walk instead of looping.
        BadCase{"liar.wav",
                Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("LIST", QByteArray(8, 0), 0xFFFFFFF0) +
                     Chunk("data", QByteArray(50, 5))),
                E_FAIL, 0},
        BadCase{"oddchunk.wav",
                Riff(Chunk("fmt ", PcmFmt(1, 8000, 8)) + Chunk("junk", QByteArray(3, 9)) +
                     Chunk("data", QByteArray(40, 5))),
                S_OK, 40}));

TEST_F(WaveFileTest, MissingFileFallsBackToTheProgramsSounds)
{
    CWaveFile r;
    EXPECT_EQ(r.Open(QString(), nullptr, WAVEFILE_READ), E_INVALIDARG);
    // Neither a file nor a compiled-in sound has this name, so the fallback fails too.
    EXPECT_EQ(r.Open(kttest::DataRoot() + "/nothing-here.wav", nullptr, WAVEFILE_READ), E_FAIL);
    // "chime" is compiled into the test program as :/sounds/chime.wav.
    ASSERT_EQ(r.Open("chime", nullptr, WAVEFILE_READ), S_OK);
    EXPECT_EQ(r.GetFormat()->nSamplesPerSec, 8000u);
    EXPECT_EQ(r.GetSize(), 800u);
}

TEST_F(WaveFileTest, MemoryModeClipsReadsAndWrites)
{
    CWaveFile m;
    EXPECT_EQ(m.OpenFromMemory(nullptr, 10, nullptr, WAVEFILE_READ), E_NOTIMPL);
    BYTE* p = new BYTE[100];
    for (int i = 0; i < 100; ++i)
        p[i] = static_cast<BYTE>(i);
    const WAVEFORMATEX wfx = platform::MakePcmFormat(8000, 1, 8);
    ASSERT_EQ(m.OpenFromMemory(p, 100, &wfx, WAVEFILE_READ), S_OK);
    EXPECT_EQ(m.GetFormat()->nSamplesPerSec, 8000u);
    BYTE buf[80];
    DWORD n = 0;
    ASSERT_EQ(m.Read(buf, 80, &n), S_OK);
    EXPECT_EQ(n, 80u);
    // 100 - 80 = 20 bytes are left, and the last of them is p[99].
    ASSERT_EQ(m.Read(buf, 80, &n), S_OK);
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(buf[19], 99);
    const BYTE w[150] = {};
    // Writing starts at the front although reading has reached the end, and 150 is cut to the 100
    // bytes there are.
    ASSERT_EQ(m.Write(150, w, &n), S_OK);
    EXPECT_EQ(n, 100u);
    ASSERT_EQ(m.ResetFile("x"), S_OK);
    // buf[5] held 85 from the second read, so 0 shows that the write changed the memory.
    ASSERT_EQ(m.Read(buf, 10, &n), S_OK);
    EXPECT_EQ(buf[5], 0);
}

}  // namespace
