/*
 * Checks that control characters, DEL included, are removed from UTF-8 text.
 */
#include <gtest/gtest.h>

#include "analysis/scan/control_chars.h"

namespace quorbel::analysis {
namespace {

TEST(StripControlChars, RemovesC0AndC1Controls) {
    EXPECT_EQ(strip_control_chars("a\tb\x01" "c\x7f"), "abc");
    EXPECT_EQ(strip_control_chars("x\xc2\x85y\xc2\xa0z"), "xy\xc2\xa0z");  // U+0085 goes, U+00A0 stays
    // The explicit length keeps the zero byte inside the view.
    EXPECT_EQ(strip_control_chars(std::string_view("n\0ul", 4)), "nul");
}

}  // namespace
}  // namespace quorbel::analysis
