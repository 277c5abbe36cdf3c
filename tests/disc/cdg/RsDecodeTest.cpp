// The subcode decoder against an encoder written from the published rules: de-interleaving, the
// swaps, the P and Q Reed-Solomon correction and the ring's output counts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <cstring>
#include <random>
#include <thread>
#include <set>
#include <vector>

#include "disc/cdg/CdgPackBlock.h"
#include "disc/cdg/RsDecode.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "platform/Messages.h"

using namespace subcodetest;

namespace {

// Feeds raw subcode sector by sector and drains after every batch of nBatch sectors.
std::vector<Pack> Drain(CRsDecode& rs, const std::vector<uint8_t>& raw, int nBatch, std::vector<int>* pCounts = nullptr)
{
    std::vector<Pack> out;
    std::vector<uint8_t> buf(CRsDecode::kRingBytes);
    const size_t nSectors = raw.size() / 96;
    for (size_t s = 0; s < nSectors; s += nBatch) {
        const size_t nEnd = std::min(nSectors, s + nBatch);
        for (size_t i = s; i < nEnd; ++i)
            rs.PutSubcode(raw.data() + i * 96);
        const int n = rs.DecodePacks(buf.data());
        if (pCounts)
            pCounts->push_back(n / 24);
        for (int i = 0; i < n; i += 24) {
            Pack p;
            std::memcpy(p.data(), buf.data() + i, 24);
            out.push_back(p);
        }
    }
    return out;
}

// Decodes one pack (with its errors) alone and returns what came out and its status.
struct One {
    Pack out;
    // Read after a single DecodePack, so it belongs to the pack in out and not to a later one.
    CRsDecode::PackStatus status;
};

// Decodes the same three sectors twice: DecodePacks gives the output bytes and proves that 4 packs
// come out, then DecodePack stops after the first pack so that its status can be read.
One DecodeOne(CRsDecode& rs, const Pack& received)
{
    // The ring keeps 8 packs after a drain; without the reset those of the previous call would
    // come out first.
    rs.Reset();
    const std::vector<uint8_t> raw = Interleave({received});
    // 8 packs, 2 sectors, plus one more sector so that the pack is drained.
    std::vector<uint8_t> padded(raw);
    // One pack interleaves to 1 + 7 = 8 packs, or 192 bytes. With the third sector the ring holds
    // 12 packs and gives 12 - 8 = 4: the received one, then three of zeros.
    padded.resize(3 * 96, 0);
    std::vector<uint8_t> buf(CRsDecode::kRingBytes);
    for (int i = 0; i < 3; ++i)
        rs.PutSubcode(padded.data() + i * 96);
    const int n = rs.DecodePacks(buf.data());
    EXPECT_EQ(n, 4 * 24);
    One r;
    std::memcpy(r.out.data(), buf.data(), 24);
    // The status is that of the last pack drained; decode the first alone for its own.
    rs.Reset();
    for (int i = 0; i < 3; ++i)
        rs.PutSubcode(padded.data() + i * 96);
    rs.DecodePack();
    r.status = rs.LastPackStatus();
    return r;
}

int Distance(const Pack& a, const Pack& b)
{
    int n = 0;
    for (int i = 0; i < 24; ++i)
        n += a[i] != b[i];
    return n;
}

// The mask is 1 to 63 and never 0, so each listed symbol really changes and still fits in six
// bits. The positions must differ, since two hits on one symbol would make one error or none.
Pack WithErrors(Pack p, const std::vector<int>& positions, std::mt19937& gen)
{
    for (int pos : positions)
        p[pos] ^= static_cast<uint8_t>(1 + gen() % 63);
    return p;
}

// Draws from nLow to nHigh, both included, until the set holds nCount different values, and
// returns them in ascending order. nCount must not exceed nHigh - nLow + 1, or the loop cannot
// end.
std::vector<int> DistinctPositions(std::mt19937& gen, int nCount, int nLow, int nHigh)
{
    std::set<int> s;
    while (static_cast<int>(s.size()) < nCount)
        s.insert(nLow + static_cast<int>(gen() % (nHigh - nLow + 1)));
    return {s.begin(), s.end()};
}

}  // namespace

TEST(RsDecodeTables, MatchTheField)
{
    CRsDecode rs;
    // The field polynomial gives x^6 = x + 1, which is binary 11, or 3.
    EXPECT_EQ(rs.Antilog(6), 3);
    // Zero has no logarithm, so 63 stands for it in both tables. As a plain power, alpha^63 would
    // be 1.
    EXPECT_EQ(rs.Antilog(63), 0);
    EXPECT_EQ(rs.Log(0), 63);
    std::set<int> seen;
    for (int i = 0; i < 63; ++i) {
        EXPECT_EQ(rs.Antilog(i), GfPow(i)) << i;
        EXPECT_EQ(rs.Log(rs.Antilog(i)), i);
        seen.insert(rs.Antilog(i));
    }
    EXPECT_EQ(seen.size(), 63u);  // alpha is primitive
}

// Checks the reference before the decoder is measured against it: Encode finds the parity by
// division, while IsCodeword evaluates the word at the roots of the generator.
TEST(RsDecodeEncoder, ProducesCodewords)
{
    std::mt19937 gen(7);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(IsCodeword(RandomPack(gen)));
    Pack zero{};
    EXPECT_TRUE(IsCodeword(zero));
}

TEST(RsDecodeStream, CleanStreamComesOutInOrderAndMasked)
{
    std::mt19937 gen(1);
    std::vector<Pack> packs;
    for (int i = 0; i < 300 * 4; ++i)
        packs.push_back(RandomPack(gen));
    const std::vector<uint8_t> raw = Interleave(packs, &gen);
    CRsDecode rs;
    std::vector<int> counts;
    // Uneven batches up to 75 sectors run the ring round its end several times.
    std::vector<Pack> out;
    {
        std::vector<uint8_t> buf(CRsDecode::kRingBytes);
        const size_t nSectors = raw.size() / 96;
        // The 1200 packs grow to 1207 with the interleave tail and are padded to 1208, which is
        // 302 sectors. The nine batches add up to 303, so the last is cut to 15. In the end 1208 -
        // 8 = 1200 packs have come out.
        const int batches[] = {2, 1, 75, 16, 40, 75, 3, 75, 16};
        size_t s = 0;
        for (int b = 0; s < nSectors; ++b) {
            const size_t nBatch = std::min<size_t>(batches[b % 9], nSectors - s);
            for (size_t i = 0; i < nBatch; ++i)
                rs.PutSubcode(raw.data() + (s + i) * 96);
            s += nBatch;
            const int n = rs.DecodePacks(buf.data());
            counts.push_back(n / 24);
            for (int i = 0; i < n; i += 24) {
                Pack p;
                std::memcpy(p.data(), buf.data() + i, 24);
                out.push_back(p);
            }
        }
    }
    // 2 sectors give nothing, the third gives 4 packs, every later batch 4 per sector.
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], 300);
    EXPECT_EQ(counts[3], 64);
    ASSERT_GE(out.size(), packs.size());
    // The raw bytes carry random bits 7 and 6 while the expected symbols have six bits, so
    // equality proves the masking as well as the order.
    for (size_t i = 0; i < packs.size(); ++i)
        ASSERT_EQ(out[i], packs[i]) << "pack " << i;
    EXPECT_EQ(rs.GetStats().nUncorrectableP, 0u);
    EXPECT_EQ(rs.GetStats().nCorrectedP, 0u);
}

// A pack of zeros satisfies every parity equation, so empty subcode must count as error-free and
// not as damaged.
TEST(RsDecodeStream, ZeroSubcodeIsValid)
{
    CRsDecode rs;
    const std::vector<uint8_t> raw(96 * 10, 0);
    const std::vector<Pack> out = Drain(rs, raw, 5);
    // 10 sectors are 40 packs, of which 8 stay in the ring; the two batches of 5 give 12 and 20.
    ASSERT_EQ(out.size(), 32u);
    for (const Pack& p : out)
        EXPECT_EQ(p, Pack{});
    EXPECT_EQ(rs.GetStats().nClean, 32u);
}

// Four P parity symbols are enough to repair any two wrong ones. All 24 single positions and all
// 276 pairs are tried, parity included, so a wrong swap or a wrong step from error location to
// symbol index shows up at its position.
TEST(RsDecodeCorrection, OneAndTwoErrorsAnywhereAreCorrected)
{
    std::mt19937 gen(11);
    CRsDecode rs;
    for (int pos = 0; pos < 24; ++pos) {
        const Pack clean = RandomPack(gen);
        const One r = DecodeOne(rs, WithErrors(clean, {pos}, gen));
        EXPECT_EQ(r.out, clean) << "position " << pos;
        EXPECT_EQ(r.status, CRsDecode::kPackCorrectedP);
    }
    for (int a = 0; a < 24; ++a)
        for (int b = a + 1; b < 24; ++b) {
            const Pack clean = RandomPack(gen);
            const One r = DecodeOne(rs, WithErrors(clean, {a, b}, gen));
            ASSERT_EQ(r.out, clean) << "positions " << a << "," << b;
            ASSERT_EQ(r.status, CRsDecode::kPackCorrectedP);
        }
}

TEST(RsDecodeCorrection, CorrectErrorsReturnsSymbolsChanged)
{
    std::mt19937 gen(5);
    CRsDecode rs;
    for (int nErrors = 0; nErrors <= 2; ++nErrors) {
        const Pack clean = RandomPack(gen);
        Pack p = WithErrors(clean, DistinctPositions(gen, nErrors, 0, 23), gen);
        uint8_t syn[5];
        // CheckSyndromes fills syn and returns 0 for a codeword, -1 otherwise. CorrectErrors works
        // from that syn and changes the pack in place, so it must follow a check of the same pack.
        const int nCheck = rs.CheckSyndromes(p.data(), syn, 24, 20);
        if (nErrors == 0) {
            EXPECT_EQ(nCheck, 0);
            continue;
        }
        EXPECT_EQ(nCheck, -1);
        EXPECT_EQ(rs.CorrectErrors(p.data(), syn, 24, 20), nErrors);
        EXPECT_EQ(p, clean);
    }
}

TEST(RsDecodeCorrection, ThreeErrorsAreReportedAndLeftUnchanged)
{
    std::mt19937 gen(3);
    CRsDecode rs;
    int nReported = 0;
    int nMiscorrected = 0;
    const int kTrials = 600;
    for (int t = 0; t < kTrials; ++t) {
        const Pack clean = RandomPack(gen);
        // All three in the data and P parity: Q sees a clean header.
        const Pack received = WithErrors(clean, DistinctPositions(gen, 3, 4, 23), gen);
        const One r = DecodeOne(rs, received);
        if (r.status == CRsDecode::kPackCorrectedP) {
            // Beyond the code's reach the decoder may land on another codeword within two symbols;
            // it must never deliver anything in between.
            ++nMiscorrected;
            EXPECT_TRUE(IsCodeword(r.out));  // P and Q both hold, or it would have been refused
            EXPECT_LE(Distance(r.out, received), 2);
            continue;
        }
        ++nReported;
        // With all errors in symbols 4 to 23 the header is still a valid Q word, so the status
        // reports a good header although P gave up.
        EXPECT_EQ(r.status, CRsDecode::kPackHeaderCleanQ);
        EXPECT_EQ(r.out, received) << "trial " << t << ": a failed pack must be delivered as received";
    }
    // Patterns of up to two errors number 1 + 24 * 63 + 276 * 3969 = 1,096,957, out of 64^4 =
    // 16,777,216 possible P syndromes. So about 6.5% of the triples can pass for a correctable
    // pack, and the floor of 510 reports in 600 leaves room for that.
    EXPECT_GT(nReported, kTrials * 85 / 100) << nMiscorrected << " miscorrections";
}

// Two errors outside the header and one inside make three, too many for P. Q covers symbols 0 to 3
// alone and sees a single error there, which it can repair.
TEST(RsDecodeCorrection, QMendsTheHeaderWhenPFails)
{
    std::mt19937 gen(9);
    CRsDecode rs;
    int nChecked = 0;
    for (int t = 0; t < 300; ++t) {
        const Pack clean = RandomPack(gen);
        const int nHeader = static_cast<int>(gen() % 4);
        std::vector<int> positions = DistinctPositions(gen, 2, 4, 23);
        positions.push_back(nHeader);
        const Pack received = WithErrors(clean, positions, gen);
        const One r = DecodeOne(rs, received);
        if (r.status == CRsDecode::kPackCorrectedP)
            continue;  // a miscorrection, covered above
        ++nChecked;
        EXPECT_EQ(r.status, CRsDecode::kPackHeaderCorrectedQ);
        // Just the header symbol is restored; the two other wrong symbols stay in the delivered
        // pack.
        Pack expect = received;
        expect[nHeader] = clean[nHeader];
        EXPECT_EQ(r.out, expect) << "trial " << t;
    }
    EXPECT_GT(nChecked, 250);
}

// Two of the three errors hit the header, one more than Q can repair. Q must then refuse the pack
// or take it for a single error, and the counts below allow for both.
TEST(RsDecodeCorrection, TwoHeaderErrorsAfterPFailsAreReported)
{
    std::mt19937 gen(21);
    CRsDecode rs;
    int nFailed = 0;
    for (int t = 0; t < 300; ++t) {
        const Pack clean = RandomPack(gen);
        std::vector<int> positions = DistinctPositions(gen, 2, 0, 3);
        positions.push_back(4 + static_cast<int>(gen() % 20));
        const Pack received = WithErrors(clean, positions, gen);
        const One r = DecodeOne(rs, received);
        if (r.status == CRsDecode::kPackFailed) {
            ++nFailed;
            EXPECT_EQ(r.out, received);
        } else if (r.status == CRsDecode::kPackHeaderCorrectedQ) {
            // Q's distance is 3: a two-symbol error can look like a one-symbol error of another word.
            EXPECT_EQ(Distance(r.out, received), 1);
        }
    }
    // Single errors account for 4 * 63 = 252 of the 4095 nonzero Q syndromes, about 6%, so
    // refusals must be the common result and 150 of 300 is a loose floor.
    EXPECT_GT(nFailed, 150);
}

// Repeats a cycle of 1, 2, 3 and 0 errors over 400 packs, 100 packs of each kind, so the totals in
// the statistics can be worked out beforehand.
TEST(RsDecodeStream, ErrorsInAStreamAreCountedAndLogged)
{
    std::mt19937 gen(17);
    std::vector<Pack> clean;
    std::vector<Pack> received;
    for (int i = 0; i < 400; ++i) {
        clean.push_back(RandomPack(gen));
        const int nErrors = (i + 1) % 4;  // 1, 2, 3 errors, then a clean pack
        received.push_back(WithErrors(clean.back(), DistinctPositions(gen, nErrors, 4, 23), gen));
    }
    CRsDecode rs;
    const std::vector<Pack> out = Drain(rs, Interleave(received, &gen), 16);
    ASSERT_GE(out.size(), 400u);
    int nGood = 0;
    for (int i = 0; i < 400; ++i) {
        // Triples cannot be restored; the other 300 packs must all match what was encoded.
        if (i % 4 == 2)
            continue;  // three errors
        nGood += out[i] == clean[i];
        if (out[i] != clean[i])
            ADD_FAILURE() << "pack " << i << " distance " << Distance(out[i], clean[i]) << " from clean, "
                          << Distance(out[i], received[i]) << " from received";
    }
    EXPECT_EQ(nGood, 300);
    EXPECT_GE(rs.GetStats().nUncorrectableP, 85u);
    // One symbol for each single error, two for each double; a miscorrected triple adds its own.
    EXPECT_GE(rs.GetStats().nCorrectedSymbols, 300u);
    // The 200 single and double errors are all corrected, and each of the 100 triples is counted
    // either as uncorrectable or as corrected. With 94 refused, for example, nCorrectedP must be
    // 206.
    EXPECT_EQ(rs.GetStats().nCorrectedP, 200u + (100 - rs.GetStats().nUncorrectableP));
}

TEST(RsDecodeBlock, LabelsAndLayout)
{
    CRsDecode rs;
    // With an empty ring the output starts at the very sector that is fed first.
    EXPECT_EQ(rs.FirstOutputSector(0), 0);
    const std::vector<uint8_t> raw(96 * 20, 0);
    for (int i = 0; i < 10; ++i)
        rs.PutSubcode(raw.data() + i * 96);
    std::vector<uint8_t> buf(CRsDecode::kRingBytes);
    EXPECT_EQ(rs.DecodePacks(buf.data()), 32 * 24);
    // Eight packs stay behind: the next batch's output starts two sectors before its first sector.
    EXPECT_EQ(rs.FirstOutputSector(10), 8);

    const CdgPackBlock block = MakeCdgPackBlock(8, buf.data(), 96);
    // 96 bytes of packs follow an 8-byte header that holds the first sector and the byte count.
    ASSERT_EQ(block.size(), 104u);
    CdgPackBlockHeader header;
    std::memcpy(&header, block.data(), sizeof(header));
    EXPECT_EQ(header.nFirstSector, 8);
    EXPECT_EQ(header.nByteCount, 96);
    // A block needs at least one pack, whole packs of 24 bytes and a source; otherwise the result
    // is empty, which PostCdgPackBlock refuses.
    EXPECT_TRUE(MakeCdgPackBlock(0, buf.data(), 0).empty());
    EXPECT_TRUE(MakeCdgPackBlock(0, buf.data(), 25).empty());
    EXPECT_TRUE(MakeCdgPackBlock(0, nullptr, 24).empty());
}

namespace {

// Stands in for the main window: keeps the blocks of case 5.
class BlockReceiver : public platform::IWindowProc {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER_THREAD_NOTIFY && LOWORD(wParam) == NOTIFY_CDG_PACKETS) {
            // The message carries the notification code and the size in bytes, not the block. The
            // block is fetched while the message is handled, and it is kept only if its size
            // agrees with lParam.
            const CdgPackBlock* pBlock = CurrentCdgPackBlock();
            if (pBlock && static_cast<LPARAM>(pBlock->size()) == lParam)
                m_blocks.push_back(*pBlock);
        }
        return 0;
    }
    // Holds copies, so the test can compare them after the handler has returned.
    std::vector<CdgPackBlock> m_blocks;
};

}  // namespace

// Posts from a second thread, as a disc reader would, and receives on the thread that runs the
// event loop.
TEST(RsDecodeBlock, PostedToTheMainWindow)
{
    QObject object;
    BlockReceiver receiver;
    HWND hWnd = platform::RegisterWindow(&object, &receiver);
    ASSERT_TRUE(hWnd);
    std::vector<uint8_t> packs(192, 7);
    std::thread reader([&] { EXPECT_TRUE(PostCdgPackBlock(hWnd, MakeCdgPackBlock(42, packs.data(), 192))); });
    // The reader has ended before any event is processed, so the block must wait in the queue
    // without help from the thread that posted it.
    reader.join();
    EXPECT_FALSE(PostCdgPackBlock(hWnd, CdgPackBlock{}));
    // Delivery happens inside processEvents; the limit of 50 passes turns a lost message into a
    // failure instead of a hang.
    for (int i = 0; i < 50 && receiver.m_blocks.empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(receiver.m_blocks.size(), 1u);
    EXPECT_EQ(receiver.m_blocks[0], MakeCdgPackBlock(42, packs.data(), 192));
    platform::UnregisterWindow(hWnd);
    // Once the window is unregistered a well-formed block is refused too, so the caller learns
    // that nobody will receive it.
    EXPECT_FALSE(PostCdgPackBlock(hWnd, MakeCdgPackBlock(1, packs.data(), 24)));
}
