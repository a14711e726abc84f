#include "engine/render/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using engine::RowBands;

// Every band runs exactly once per Run, and Run returns only after all of them, frame after
// frame (a lost wake-up or a band handed out twice shows as a wrong count).
TEST(RowBandsTest, EveryBandRunsOnceBeforeRunReturns) {
    for (int threads : {1, 2, 4}) {
        RowBands bands(threads);
        EXPECT_EQ(bands.Threads(), threads);
        for (int count : {1, 3, 17}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            constexpr int kFrames = 200;
            for (int frame = 0; frame < kFrames; ++frame) {
                bands.Run(count, [&](int band) { runs[size_t(band)].fetch_add(1); });
                for (int b = 0; b < count; ++b)
                    ASSERT_EQ(runs[size_t(b)].load(), frame + 1) << threads << " threads, band " << b << " of " << count;
            }
        }
        bands.Run(0, [](int) { FAIL() << "no band to run"; });
    }
    EXPECT_GE(RowBands::DefaultThreads(), 1);
    EXPECT_LE(RowBands::DefaultThreads(), 4);
}
