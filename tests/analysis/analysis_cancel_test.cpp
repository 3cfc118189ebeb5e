// An analysis whose result is no longer wanted stops between the files of a
// folder and at the next stage boundary, without going on to the end.
#include <gtest/gtest.h>

#include <atomic>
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
    for (const std::string stop_at : {"hashing", "measuring entropy", "reading structure", "reading strings",
                                      "finding recurring sequences"}) {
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

TEST(AnalysisCancel, AFolderIsLeftBetweenItsFiles) {
    TempDir dir;
    for (int i = 0; i < 5; ++i) dir.write("app/file" + std::to_string(i) + ".bin", std::string(1000, static_cast<char>('a' + i)));
    std::atomic<bool> cancel{true};
    std::vector<std::string> stages;
    const auto result =
        analyze_path(dir.path() / "app", [&](float, std::string_view stage) { stages.emplace_back(stage); }, &cancel);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "analysis cancelled");
    EXPECT_EQ(stages, std::vector<std::string>{"collecting folder"});
}

TEST(AnalysisCancel, WithoutAFlagOrWithItClearTheAnalysisRunsToItsEnd) {
    TempDir dir;
    const auto path = dir.write("notes.txt", "some text");
    std::atomic<bool> cancel{false};
    EXPECT_TRUE(analyze_path(path, {}, &cancel));
    EXPECT_TRUE(analyze_path(path, {}));
}

}  // namespace
}  // namespace quorbel::analysis
