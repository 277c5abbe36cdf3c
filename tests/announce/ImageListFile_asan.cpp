// Mutated and cut image lists through the reader under the sanitizers.
#include <gtest/gtest.h>

#include <random>

#include "announce/ImageListFile.h"

// The fixed seed repeats the same 20000 inputs on each run, so a failure can be reproduced.
TEST(ImageListFileAsan, MutatedBytes)
{
    QByteArray good;
    std::vector<ImageListEntry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({QStringLiteral("/media/ads/picture-%1.jpg").arg(i), i * 1000});
    ASSERT_EQ(EncodeImageList(entries, good), ImageListResult::Ok);
    std::mt19937 rng(42);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = good;
        const int nChanges = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < nChanges; ++k)
            bytes[static_cast<qsizetype>(rng() % bytes.size())] = static_cast<char>(rng());
        // About a third of the rounds are also cut, to anything from nothing to full length.
        if (rng() % 3 == 0)
            bytes.truncate(static_cast<qsizetype>(rng() % (bytes.size() + 1)));
        QStringList paths;
        const ImageListResult result = DecodeImageList(bytes, paths);
        EXPECT_LE(paths.size(), 127);
        if (result == ImageListResult::Ok) {
            // Reading byte 6 relies on the Ok above, as a shorter input has no count. The unsigned
            // cast keeps large counts from turning negative.
            EXPECT_LE(paths.size(), static_cast<unsigned char>(bytes[6]));
        }
    }
}
