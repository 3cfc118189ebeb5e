#include "analysis/formats/library_counts.h"

#include <gtest/gtest.h>

namespace quorbel::analysis {
namespace {

TEST(LibraryCounts, ZeroCountsAndSpreadCounts) {
    EXPECT_TRUE(zero_count_libraries({}).empty());
    const std::vector<std::string> three{"a", "b", "c"};
    for (const Library& lib : spread_import_counts(three, 100, 3)) EXPECT_EQ(lib.functions, 33u);
    for (const Library& lib : spread_import_counts(three, 0, 3)) EXPECT_EQ(lib.functions, 1u);
    EXPECT_EQ(spread_import_counts({"a", "b"}, 1, 2)[1].functions, 1u);
    EXPECT_TRUE(spread_import_counts({}, 5, 1).empty());
}

}  // namespace
}  // namespace quorbel::analysis
