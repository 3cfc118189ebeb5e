// A job's progress read by the UI while its worker writes it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "main/progress.h"

namespace quorbel::main {
namespace {

TEST(Progress, StartsEmptyAndKeepsTheLastFractionAndLabel) {
    Progress progress;
    EXPECT_EQ(progress.snapshot().fraction, 0.0f);
    EXPECT_EQ(progress.snapshot().label, "");
    progress.set(0.35f, "reading structure");
    progress.set(0.5f, "reading strings");
    EXPECT_EQ(progress.snapshot().fraction, 0.5f);
    EXPECT_EQ(progress.snapshot().label, "reading strings");
}

TEST(Progress, SnapshotsDuringWritesPairWrittenValuesOnly) {
    Progress progress;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= 200'000; ++i) {
            // Fraction and label move together: i / 200000 with "even" or "odd".
            progress.set(static_cast<float>(i) / 200'000.0f, i % 2 == 0 ? "even" : "odd");
        }
        done = true;
    });
    float last = 0;
    int reads = 0;
    while (!done.load() || reads == 0) {
        const ProgressSnapshot s = progress.snapshot();
        ASSERT_TRUE(s.label.empty() || s.label == "even" || s.label == "odd") << s.label;
        ASSERT_GE(s.fraction, last);  // one writer: the fraction never goes back
        ASSERT_LE(s.fraction, 1.0f);
        last = s.fraction;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(progress.snapshot().fraction, 1.0f);
    EXPECT_EQ(progress.snapshot().label, "even");
}

}  // namespace
}  // namespace quorbel::main
