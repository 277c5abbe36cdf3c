/*
 * Checks a named shared memory block of five slots, each with a header of counter, state, tag and
 * byte count before its payload. A writer opens the block, calls InitSlots and then publishes;
 * readers open the same name and fetch values by slot and offset. A second object in the same
 * process plays the other side.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "remote/companions/SharedScreenMemory.h"

namespace {

// Every test uses a prefix of its own process, so parallel runs never share a block.
class SharedScreenMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strPrefix = QStringLiteral("KtTest%1").arg(::getpid());
        // Needed before Open, which receives only the prefix; another object must carry the same
        // suffix to reach the same block.
        m_mem.m_strSuffix = QString::fromLatin1(SharedScreenMemory::kszSuffix);
    }
    void TearDown() override
    {
        m_mem.Close();
        // A named block outlives its last user, so closing is not enough; the name has to be
        // removed too.
        SharedScreenMemory::Unlink(m_strPrefix, m_mem.m_strSuffix);
    }
    QString m_strPrefix;
    SharedScreenMemory m_mem;
};

TEST_F(SharedScreenMemoryTest, NameCarriesPrefixSuffixAndUser)
{
    EXPECT_EQ(SharedScreenMemory::MappingName(QStringLiteral("Tapboard"),
                                              QString::fromLatin1(SharedScreenMemory::kszSuffix)),
              QStringLiteral("/Tapboard-{BCBBB450-A82E-4b4c-9EAB-1404777AA456}.%1").arg(::getuid()));
}

TEST_F(SharedScreenMemoryTest, SlotLayout)
{
    const std::size_t MiB = 1024 * 1024;
    const std::size_t offsets[] = {0, 40 * MiB, 42 * MiB, 44 * MiB, 46 * MiB};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_mem.SlotOffset(i), offsets[i]);
        EXPECT_EQ(m_mem.SlotSize(i), i == 0 ? 40 * MiB : 2 * MiB);
    }
    // The slots lie back to back: 46 MiB + 2 MiB = 48 MiB, the end of the block.
    EXPECT_EQ(m_mem.SlotOffset(4) + m_mem.SlotSize(4), SharedScreenMemory::kBlockSize);
}

TEST_F(SharedScreenMemoryTest, InitGivesEveryCounterOneAndStateMinusOne)
{
    ASSERT_TRUE(m_mem.Open(m_strPrefix));
    m_mem.InitSlots();
    SharedScreenMemory reader;
    reader.m_strSuffix = m_mem.m_strSuffix;
    // The second argument asks for a read-only view, which is why WriteSlot fails on it below.
    ASSERT_TRUE(reader.Open(m_strPrefix, true));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reader.ReadU32(i, SharedScreenMemory::kOffCounter), 1u) << i;
        EXPECT_EQ(reader.ReadI32(i, SharedScreenMemory::kOffState), -1) << i;
        EXPECT_EQ(reader.ReadU32(i, SharedScreenMemory::kOffTag), 0u) << i;
    }
    // The reader cannot write.
    EXPECT_FALSE(reader.WriteSlot(3, "x", 1, 0, 0));
}

TEST_F(SharedScreenMemoryTest, VideoFormatAndRawPayload)
{
    ASSERT_TRUE(m_mem.Open(m_strPrefix));
    m_mem.InitSlots();
    unsigned char bih[40];
    // The bytes 1 to 40 all differ and none is zero, so a shifted or missing copy shows up.
    for (int i = 0; i < 40; ++i)
        bih[i] = static_cast<unsigned char>(i + 1);
    m_mem.SetVideoFormat(bih, 1);
    EXPECT_EQ(m_mem.ReadBytes(0, 12, 40), QByteArray(reinterpret_cast<const char*>(bih), 40));
    EXPECT_EQ(m_mem.ReadU32(0, SharedScreenMemory::kOffSourceKind), 1u);

    std::vector<char> score(640 * 480 * 4, '\x7f');
    ASSERT_TRUE(m_mem.WriteSlot(3, score.data(), score.size(), 0, 0));
    EXPECT_EQ(m_mem.ReadU32(3, SharedScreenMemory::kOffByteCount), 1228800u);
    // InitSlots left the counter at 1 and one write raises it to 2.
    EXPECT_EQ(m_mem.ReadU32(3, SharedScreenMemory::kOffCounter), 2u);
    EXPECT_EQ(m_mem.ReadI32(3, SharedScreenMemory::kOffState), 0);
    // The payload starts at offset 64, so this is its last byte: 640 * 480 * 4 = 1228800 bytes,
    // index 1228799.
    EXPECT_EQ(m_mem.ReadBytes(3, 64 + 1228799, 1), QByteArray("\x7f"));
}

TEST_F(SharedScreenMemoryTest, PayloadsThatDoNotFitAreRefused)
{
    ASSERT_TRUE(m_mem.Open(m_strPrefix));
    m_mem.InitSlots();
    // One byte more than fits: 2 MiB less the 64 header bytes is 2097088. The same buffer
    // shortened by one is accepted below.
    std::vector<char> big(2 * 1024 * 1024 - 64 + 1, 'a');
    EXPECT_FALSE(m_mem.WriteSlot(1, big.data(), big.size(), 0, 0));
    EXPECT_EQ(m_mem.ReadU32(1, SharedScreenMemory::kOffCounter), 1u);  // untouched
    EXPECT_TRUE(m_mem.WriteSlot(1, big.data(), big.size() - 1, 0, 0));
    EXPECT_FALSE(m_mem.WriteSlot(5, big.data(), 1, 0, 0));
    EXPECT_FALSE(m_mem.WriteSlot(-1, big.data(), 1, 0, 0));

    // An overlay whose pixels would pass the slot's end.
    SharedScreenMemory::SurfaceDesc desc;
    desc.nWidth = 1024;
    desc.nHeight = 512;  // 1024 * 4 * 512 = 2 MiB > 2 MiB - 324
    std::vector<char> pixels(1024 * 4 * 512, 'p');
    EXPECT_FALSE(m_mem.PublishOverlay(0, desc, 1024 * 4, pixels.data()));
    // Overlay n goes to slot n + 1, so overlay 4 would need slot 5, past the last one.
    EXPECT_FALSE(m_mem.PublishOverlay(4, desc, 16, pixels.data()));
}

TEST_F(SharedScreenMemoryTest, OverlayPublishedTwiceCountsTwiceStateStaysOne)
{
    ASSERT_TRUE(m_mem.Open(m_strPrefix));
    m_mem.InitSlots();
    SharedScreenMemory::SurfaceDesc desc;
    desc.nWidth = 4;
    desc.nHeight = 2;
    const char pixels[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    // A row of 4 pixels takes 16 bytes, and two rows make the 32 bytes of the array.
    ASSERT_TRUE(m_mem.PublishOverlay(2, desc, 16, pixels));
    ASSERT_TRUE(m_mem.PublishOverlay(2, desc, 16, pixels));
    const int slot = 3;
    // 1 from InitSlots plus one for each of the two publications.
    EXPECT_EQ(m_mem.ReadU32(slot, SharedScreenMemory::kOffCounter), 3u);
    EXPECT_EQ(m_mem.ReadI32(slot, SharedScreenMemory::kOffState), 1);
    EXPECT_EQ(m_mem.ReadI32(slot, SharedScreenMemory::kOffTag), -1);
    EXPECT_EQ(m_mem.ReadU32(slot, SharedScreenMemory::kOffByteCount), 32u);
    // 64 + 260 = 324, the offset at which the pixels begin.
    EXPECT_EQ(m_mem.ReadU32(slot, 64), 260u);
    EXPECT_EQ(m_mem.ReadU32(slot, 68), 21u);                        // format
    EXPECT_EQ(m_mem.ReadU32(slot, 68 + 24), 4u);                    // width
    EXPECT_EQ(m_mem.ReadU32(slot, 68 + 28), 2u);                    // height
    EXPECT_EQ(m_mem.ReadU32(slot, 100), 16u);                       // pitch
    EXPECT_EQ(m_mem.ReadBytes(slot, 108, 8), QByteArray(8, '\0'));  // no address of ours leaks out
    EXPECT_EQ(m_mem.ReadU32(slot, 168), 2u);
    EXPECT_EQ(m_mem.ReadBytes(slot, 324, 32), QByteArray(pixels, 32));
}

TEST_F(SharedScreenMemoryTest, SecondOpenSharesTheBlock)
{
    ASSERT_TRUE(m_mem.Open(m_strPrefix));
    m_mem.InitSlots();
    SharedScreenMemory second;
    second.m_strSuffix = m_mem.m_strSuffix;
    ASSERT_TRUE(second.Open(m_strPrefix));
    ASSERT_TRUE(second.WriteSlot(4, "hello", 5, 7, 1));
    // The first object sees the write without reopening, as both map the same memory.
    EXPECT_EQ(m_mem.ReadBytes(4, 64, 5), QByteArray("hello"));
    EXPECT_EQ(m_mem.ReadU32(4, SharedScreenMemory::kOffTag), 7u);
}

TEST_F(SharedScreenMemoryTest, BlockOpenToOthersIsRefused)
{
    // An object of the same name left with open permissions (by anyone) is not trusted.
    const QByteArray name = SharedScreenMemory::MappingName(m_strPrefix, m_mem.m_strSuffix).toUtf8();
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The mode given to shm_open is reduced by the process's umask; fchmod sets 0666 regardless of
    // it. The name stays after the close, so Open meets this block.
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    ::close(fd);
    EXPECT_FALSE(m_mem.Open(m_strPrefix));
    EXPECT_FALSE(m_mem.IsOpen());
    // Writers do nothing while the block is missing.
    EXPECT_FALSE(m_mem.WriteSlot(0, "x", 1, 0, 0));
    // The literal has exactly 40 characters, the size of the format block. This call and InitSlots
    // must return without touching memory, as nothing is mapped.
    m_mem.SetVideoFormat("0123456789012345678901234567890123456789", 0);
    m_mem.InitSlots();
}

TEST_F(SharedScreenMemoryTest, ReaderWithoutBlockFails)
{
    // A read-only open does not create the block, whereas an open for writing does.
    EXPECT_FALSE(m_mem.Open(m_strPrefix, true));
}

}  // namespace
