// An analysis whose result is no longer wanted stops between the files of a
// folder and at the next stage boundary, without going on to the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "support/temp_dir.h"

namespace quorbel::analysis {
namespace {

using testing::TempDir;

TEST(AnalysisCancel, StopsAtTheStageBoundaryAfterTheFlagIsSet) {
    TempDir dir;
    const auto path = dir.write("notes.txt", std::string(100'000, 'x') + "some text");
    for (const std::string stop_at :
         {"hashing", "measuring entropy", "reading structure", "reading strings", "finding recurring sequences"}) {
        std::atomic<bool> cancel{false};
        std::vector<std::string> stages;
        const auto result = analyze_path(
            path,
            [&](float, std::string_view stage) {
                stages.emplace_back(stage);
                if (stage == stop_at) cancel = true;
            },
            &cancel);
        ASSERT_FALSE(result) << stop_at;
        EXPECT_EQ(result.error(), "analysis cancelled");
        EXPECT_EQ(stages.back(), stop_at);
    }
}

// The digest runs beside the other stages on a thread of its own and must
// notice the flag too: a superseded analysis of a huge file ends at once
// instead of hashing to its end with the file mapped (over a minute for
// these 64 GiB, whose pages the system makes up as they are read).
TEST(AnalysisCancel, AHugeFileIsLeftMidDigest) {
    TempDir dir;
    const auto path = dir.path() / "huge.bin";
    { std::ofstream(path, std::ios::binary).put('x'); }
    std::filesystem::resize_file(path, std::uint64_t{64} << 30);  // sparse: no disk used
    std::atomic<bool> cancel{false};
    const auto start = std::chrono::steady_clock::now();
    const auto result = analyze_path(
        path,
        [&](float, std::string_view stage) {
            if (stage == "hashing") cancel = true;
        },
        &cancel);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "analysis cancelled");
    EXPECT_LT(seconds, 15.0);
}

TEST(AnalysisCancel, AFolderIsLeftBetweenItsFiles) {
    TempDir dir;
    for (int i = 0; i < 5; ++i)
        dir.write("app/file" + std::to_string(i) + ".bin", std::string(1000, static_cast<char>('a' + i)));
    std::atomic<bool> cancel{true};
    std::vector<std::string> stages;
    const auto result = analyze_path(
        dir.path() / "app", [&](float, std::string_view stage) { stages.emplace_back(stage); }, &cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "analysis cancelled");
    EXPECT_EQ(stages, std::vector<std::string>{"collecting folder"});
}

TEST(AnalysisCancel, WithoutAFlagOrWithItClearTheAnalysisRunsToItsEnd) {
    TempDir dir;
    const auto path = dir.write("notes.txt", "some text");
    std::atomic<bool> cancel{false};
    // An empty callback is accepted, and a flag that stays false must act like no flag at all.
    EXPECT_TRUE(analyze_path(path, {}, &cancel));
    EXPECT_TRUE(analyze_path(path, {}));
}

}  // namespace
}  // namespace quorbel::analysis
