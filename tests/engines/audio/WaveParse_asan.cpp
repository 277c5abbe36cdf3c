// The WAV reader and the FFmpeg decode path on mutated files, under AddressSanitizer: no read past a
// buffer, no hang, whatever the header claims.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

#include "engines/audio/WaveFile.h"
#include "platform/FfmpegDecoder.h"

namespace {

// Builds a well-formed 16-bit stereo PCM file of 1000 frames at 8000 Hz. The six-byte LIST chunk
// sits before the sample data, so a reader has to step over it. The RIFF size is 4 + 24 + 14 +
// 4008 = 4050 bytes, and the samples start at offset 58.
QByteArray ValidWav()
{
    QByteArray data(4000, 0);
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 37) & 0xFF);
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>(v >> (8 * i));
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        b[0] = static_cast<char>(v);
        b[1] = static_cast<char>(v >> 8);
        return b;
    };
    QByteArray fmt = le16(1) + le16(2) + le32(8000) + le32(32000) + le16(4) + le16(16);
    QByteArray body = QByteArray("WAVE") + "fmt " + le32(16) + fmt + "LIST" + le32(6) + "abcdef" + "data" +
                      le32(static_cast<quint32>(data.size())) + data;
    return QByteArray("RIFF") + le32(static_cast<quint32>(body.size())) + body;
}

TEST(WaveParseAsan, MutatedHeadersNeverReadOutOfBounds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray base = ValidWav();
    // The fixed seed gives the same mutations on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    const QString strPath = dir.path() + "/m.wav";
    int nOpened = 0;
    for (int iter = 0; iter < 1500; ++iter) {
        QByteArray m = base;
        const int nEdits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < nEdits; ++e) {
            // An earlier truncation can leave 0 or 1 bytes, and the modulus below must not be
            // zero.
            if (m.size() < 2)
                break;
            const int kind = static_cast<int>(rng() % 4);
            // The first 58 bytes are headers, so most edits hit them. Staying below size - 1 keeps
            // pos + 1 inside the array.
            const int pos = static_cast<int>(rng() % std::min<qsizetype>(64, m.size() - 1));
            if (kind == 0)
                m[pos] = static_cast<char>(rng());
            else if (kind == 1 && pos + 4 <= m.size())
                for (int k = 0; k < 4; ++k)
                    m[pos + k] = static_cast<char>(0xFF - (rng() % 3));
            else if (kind == 2)
                m.truncate(static_cast<int>(rng() % m.size()));
            else if (pos + 2 <= m.size())
                m[pos] = m[pos + 1] = 0;
        }
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(m);
        f.close();
        CWaveFile w;
        if (SUCCEEDED(w.Open(strPath, nullptr, WAVEFILE_READ))) {
            ++nOpened;
            std::vector<BYTE> buf(8192);
            DWORD n = 0, total = 0;
            while (SUCCEEDED(w.Read(buf.data(), static_cast<DWORD>(buf.size()), &n)) && n > 0)
                total += n;
            // Neither the real file size nor the size the reader reports may be exceeded, whatever
            // the header claims.
            EXPECT_LE(total, static_cast<DWORD>(m.size()));
            EXPECT_LE(total, w.GetSize());
        }
        if (iter % 10 == 0) {
            platform::FfmpegAudioDecoder d;
            if (d.Open(strPath)) {
                std::vector<BYTE> out;
                int nCalls = 0;
                // The counter turns an endless decode into a failure.
                while (d.Decode(out, 4096) == platform::FfmpegAudioDecoder::Status::Data && ++nCalls < 1000) {}
                EXPECT_LT(nCalls, 1000);
            }
        }
    }
    // Without one successful open the read checks would have tested nothing.
    EXPECT_GT(nOpened, 0);
}

}  // namespace
