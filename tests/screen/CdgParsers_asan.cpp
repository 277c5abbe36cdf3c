// The CD+G and song-disc parsers on broken input, built with AddressSanitizer: random and mutated
// subcode, out-of-range tiles, lying block headers, containers with broken headers, entries and
// catalogues. Nothing may crash or touch memory outside its buffers.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <random>
#include <vector>

#include "screen/CdgStreamBuilder.h"
#include "screen/SongDiscFixture.h"
#include "screen/cdg/SuperCdg.h"
#include "screen/cdg/TctDecode.h"

namespace {

// Bytes that look like subcode often enough to reach every instruction.
std::vector<uint8_t> NoisySubcode(std::mt19937& gen, size_t nBytes)
{
    static const uint8_t kInstr[] = {1, 2, 6, 20, 24, 28, 30, 31, 38, 0, 63};
    std::vector<uint8_t> b(nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        b[i] = static_cast<uint8_t>(gen());
    // Testing p + 24 rather than nBytes - 24 avoids unsigned wrap for short buffers. A tail of
    // less than one pack stays pure noise.
    for (size_t p = 0; p + 24 <= nBytes; p += 24) {
        // Three packs in four get command 9 in the low six bits, with the top two left random.
        // Their data bytes stay noise, so rows, columns and colours can exceed their fields.
        if (gen() % 4) {
            b[p] = static_cast<uint8_t>(9 | (gen() & 0xC0));
            b[p + 1] = kInstr[gen() % sizeof(kInstr)];
        }
    }
    return b;
}

}  // namespace

TEST(CdgAsan, RandomSubcodeDecodes)
{
    // The fixed seed gives the same draws on every run, so a failing round can be repeated.
    std::mt19937 gen(2024);
    std::vector<uint32_t> argb(CTctDecode::kPlaneBytes);
    QImage tex(300, 216, QImage::Format_ARGB32);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 0 to 19999 and are mostly not whole packs or blocks. The load result is
        // not checked, because refusing the data is acceptable too.
        const size_t nBytes = gen() % 20000;
        const std::vector<uint8_t> bytes = NoisySubcode(gen, nBytes);
        CTctDecode d;
        d.Reset();
        d.LoadMemory(bytes.data(), bytes.size());
        d.Rewind();
        for (uint32_t t = 0; t < 300; t += 1 + gen() % 40)
            d.Decode(t);
        // The largest time index plays whatever the short steps left over and tries the time
        // comparison at its limit.
        d.Decode(0xFFFFFFFFu);
        d.CopyToArgb(argb.data(), gen() % 300);
        d.DrawToTexture(&tex, gen() % 2);
        // Plane bytes are palette indexes, and the palette has 16 entries, so a value of 16 or
        // more would point past it.
        for (int i = 0; i < CTctDecode::kPlaneBytes; ++i)
            ASSERT_LT(d.DisplayPlane()[i], 16);
    }
}

// Covers every value of the 5-bit row and 6-bit column. The 300 x 216 picture holds 18 rows of 50
// tiles, so rows 18 to 31 and columns 50 to 63 lie outside it.
TEST(CdgAsan, EveryTilePositionAndScroll)
{
    CTctDecode d;
    cdgtest::Stream s;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 64; ++col)
            s.Add(cdgtest::Tile(col % 2, row % 16, col % 16, row, col, cdgtest::SolidRows(0x15)));
    // Direction 3 is included although the builder gives it no meaning, and the offsets 7 and 15
    // are the largest their fields can hold.
    for (int h = 0; h < 4; ++h)
        for (int v = 0; v < 4; ++v)
            s.Add(cdgtest::Scroll(h % 2, 0, h, v, 7, 15));
    for (int r = 0; r < 16; ++r)
        s.Add(cdgtest::MemoryPreset(r, r));
    // The 2048 tiles, 16 scrolls and 16 presets make exactly 520 blocks, so neither Bytes() call
    // pads the vector and the pointer stays valid.
    ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
    d.Rewind();
    EXPECT_GT(d.Decode(0xFFFFFF), 0u);
}

TEST(CdgAsan, LyingSubcodeBlocks)
{
    std::mt19937 gen(7);
    CTctDecode d;
    ASSERT_TRUE(d.BeginStreaming(50));
    d.Rewind();
    for (int round = 0; round < 2000; ++round) {
        const size_t nSize = gen() % 1200;
        std::vector<uint8_t> block = NoisySubcode(gen, nSize);
        // Bytes 4 to 7 get a count from -100 to 1199 that need not agree with the block's real
        // size. At least 8 bytes are needed for the copy to fit.
        if (nSize >= 8 && gen() % 2) {
            const int32_t nCount = static_cast<int32_t>(gen() % 1300) - 100;
            std::memcpy(block.data() + 4, &nCount, 4);
        }
        d.AppendPackets(block.empty() ? nullptr : block.data(), block.size());
        // Times are drawn afresh each round, so they jump backwards as well as forwards between
        // appends.
        d.Decode(gen() % 100000);
    }
    // However much was appended, the stream may hold no more than the 50 blocks announced: 4800
    // bytes, or 300 records at 16 bytes.
    EXPECT_LE(d.RecordCount() * 16, 50u * 96);
}

TEST(CdgAsan, BrokenFilesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 gen(3);
    for (int round = 0; round < 40; ++round) {
        const std::vector<uint8_t> bytes = NoisySubcode(gen, gen() % 5000);
        const QString strPath = dir.filePath(QStringLiteral("f%1.cdg").arg(round));
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        // Closing flushes the buffered bytes, so the loader sees the whole file. Decoding then
        // goes on even if the load was refused.
        f.close();
        CTctDecode d;
        d.LoadFile(strPath);
        d.Rewind();
        d.Decode(1000);
    }
}

TEST(SuperCdgAsan, MutatedContainersAndCatalogues)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString strWork = root.filePath(QStringLiteral("work"));
    QDir().mkpath(strWork);
    std::mt19937 gen(11);
    for (int round = 0; round < 120; ++round) {
        // A new folder per round keeps an index or list file from an earlier round out of this
        // one.
        const QString strDisc = root.filePath(QStringLiteral("disc%1").arg(round));
        QDir().mkpath(strDisc);
        // The table starts at unit 1, 2 or 3 and ends by byte 14848 even with 40 entries, well
        // before the song data at unit 8.
        disctest::Disc disc(1 + gen() % 3);
        disc.PutData(1, 8, disctest::Pattern(3 * 4096, 1));
        disc.PutData(2, 2, disctest::Pattern(2 * 4096, 2));
        const int nEntries = 1 + static_cast<int>(gen() % 40);
        // Index 2 names container 3, which is never written, and 1023 graphics units reach far
        // past the 11 units of file 1. Braces evaluate left to right, so the draws keep their
        // order.
        for (int n = 0; n < nEntries; ++n)
            disc.AddEntry({static_cast<int>(gen() % 3), static_cast<uint32_t>(gen() % 12),
                           static_cast<uint32_t>(gen() % 1024), static_cast<uint32_t>(gen() % 4), "T", "A"});
        if (gen() % 3 == 0)
            disc.SetCount(gen());
        ASSERT_TRUE(disc.Write(strDisc));
        // Flip bytes of file 1 anywhere, header included.
        QFile f1(strDisc + QStringLiteral("/zmmd0001.dat"));
        ASSERT_TRUE(f1.open(QIODevice::ReadWrite));
        QByteArray bytes = f1.readAll();
        for (int k = 0; k < 6; ++k) {
            const int nAt = static_cast<int>(gen() % bytes.size());
            // The first four bytes are mostly spared: a hit there changes them one time in eight.
            if (nAt >= 4 || gen() % 8 == 0)
                bytes[nAt] = static_cast<char>(gen());
        }
        if (gen() % 5 == 0)
            bytes.truncate(static_cast<int>(gen() % bytes.size()));
        // Emptying the file first removes the old tail, which would otherwise survive behind a
        // truncated copy.
        f1.resize(0);
        f1.seek(0);
        f1.write(bytes);
        f1.close();
        if (gen() % 2) {
            QByteArray inx(static_cast<int>(gen() % 400), '\0');
            for (auto& c : inx)
                c = static_cast<char>(gen() % 4 == 0 ? gen() : gen() % 8);
            QFile fi(strDisc + QStringLiteral("/ENGLISH.inx"));
            ASSERT_TRUE(fi.open(QIODevice::WriteOnly));
            fi.write(inx);
        } else if (gen() % 2) {
            QDir(strDisc).mkpath(QStringLiteral("DiskCdg"));
            QByteArray list;
            // The index covers the seven listed characters and not the terminator. FF and FE can
            // fall together as a UTF-16 byte order mark, anywhere in the text.
            for (int i = 0; i < 50; ++i)
                list.append(static_cast<char>("#\r\nab\xFF\xFE"[gen() % 7]));
            QFile fl(strDisc + QStringLiteral("/DiskCdg/List.txt"));
            ASSERT_TRUE(fl.open(QIODevice::WriteOnly));
            fl.write(list);
        }
        CSuperCdg reader;
        reader.SetWorkFolder(strWork);
        reader.OpenDisc(strDisc);
        // Asks for item 0 and one past the count as well. The cap of 50 matters because the header
        // count may be a random 32-bit number.
        for (uint32_t n = 0; n <= reader.m_nEntryCount + 1 && n < 50; ++n) {
            reader.GetTitle(static_cast<int>(n));
            reader.GetArtist(static_cast<int>(n));
            uint32_t a = 0, g = 0;
            reader.GetItemLocation(static_cast<int>(n), &a, &g);
            QString strPath = QStringLiteral("song");
            if (reader.ExtractSong(static_cast<int>(n), strPath, static_cast<int>(gen() % 3)) == 1) {
                ASSERT_LE(reader.m_nGraphicsLength, CSuperCdg::kGraphicsBufferBytes);
            }
        }
    }
}
