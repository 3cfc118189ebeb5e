#include <gtest/gtest.h>

#include "analysis/formats/tidy.h"

namespace quorbel::analysis {
namespace {

struct Expect {
    std::string_view name;
    std::uint64_t offset;
    std::uint64_t size;
    RegionKind kind;
};

void expect_spans(const std::vector<RegionSpan>& got, std::initializer_list<Expect> want) {
    ASSERT_EQ(got.size(), want.size());
    std::size_t i = 0;
    for (const Expect& w : want) {
        EXPECT_EQ(got[i].name, w.name) << i;
        EXPECT_EQ(got[i].offset, w.offset) << i;
        EXPECT_EQ(got[i].size, w.size) << i;
        EXPECT_EQ(got[i].kind, w.kind) << i;
        ++i;
    }
}

RegionSpan span(std::string_view name, std::uint64_t offset, std::uint64_t size, RegionKind kind = RegionKind::Code) {
    return new_region_span(name, kind, offset, size);
}

void expect_tiling(const std::vector<RegionSpan>& spans, std::uint64_t length) {
    std::uint64_t at = 0;
    for (const RegionSpan& s : spans) {
        ASSERT_EQ(s.offset, at) << s.name;
        ASSERT_GT(s.size, 0u) << s.name;
        at += s.size;
    }
    EXPECT_EQ(at, length);
}

TEST(RegionTidying, EmptyListIsOneContentSpan) {
    const std::vector<std::uint8_t> bytes(777, 0);
    expect_spans(tidy_regions({}, bytes), {{"content", 0, 777, RegionKind::Other}});
    expect_spans(tidy_regions({span("x", 777, 5), span("y", 3, 0)}, bytes), {{"content", 0, 777, RegionKind::Other}});
}

TEST(RegionTidying, OverlapsAreCutOrDropped) {
    const std::vector<std::uint8_t> bytes(300, 1);
    expect_spans(tidy_regions({span("b", 50, 250), span("a", 0, 100), span("inner", 10, 10)}, bytes),
                 {{"a", 0, 100, RegionKind::Code}, {"b", 100, 200, RegionKind::Code}});
    // Equal offsets keep their input order: the second is cut against the first.
    expect_spans(tidy_regions({span("first", 0, 100), span("second", 0, 300), span("third", 0, 50)}, bytes),
                 {{"first", 0, 100, RegionKind::Code}, {"second", 100, 200, RegionKind::Code}});
    // Overrunning spans are clipped.
    expect_spans(tidy_regions({span("a", 0, 1000)}, bytes), {{"a", 0, 300, RegionKind::Code}});
}

TEST(RegionTidying, GapsAreAbsorbedOrNamed) {
    std::vector<std::uint8_t> bytes(100000, 0);
    // A gap under the 512-byte limit grows the span before it; the tail is zeros.
    expect_spans(tidy_regions({span("a", 0, 1000), span("b", 1400, 600)}, bytes),
                 {{"a", 0, 1400, RegionKind::Code},
                  {"b", 1400, 600, RegionKind::Code},
                  {"padding", 2000, 98000, RegionKind::Padding}});
    // A gap of exactly the limit gets a span of its own; one byte shorter is
    // absorbed. 461 zeros of its 512 bytes make it padding (at least 90%), 460 do not.
    std::fill(bytes.begin() + 1000, bytes.begin() + 1051, 7);
    std::fill(bytes.begin() + 3000, bytes.end(), 'x');
    expect_spans(tidy_regions({span("a", 0, 1000), span("b", 1512, 1488)}, bytes),
                 {{"a", 0, 1000, RegionKind::Code},
                  {"padding", 1000, 512, RegionKind::Padding},
                  {"b", 1512, 1488, RegionKind::Code},
                  {"trailing data", 3000, 97000, RegionKind::Other}});
    expect_spans(tidy_regions({span("a", 0, 1000), span("b", 1511, 1489)}, bytes),
                 {{"a", 0, 1511, RegionKind::Code},
                  {"b", 1511, 1489, RegionKind::Code},
                  {"trailing data", 3000, 97000, RegionKind::Other}});
    bytes[1051] = 7;
    EXPECT_EQ(tidy_regions({span("a", 0, 1000), span("b", 1512, 1488)}, bytes)[1].name, "unmapped");
    // A gap before the first span is always its own span, however short.
    expect_spans(tidy_regions({span("a", 10, 99990)}, bytes),
                 {{"padding", 0, 10, RegionKind::Padding}, {"a", 10, 99990, RegionKind::Code}});
    // A short tail is absorbed.
    expect_spans(tidy_regions({span("a", 0, 99700)}, bytes), {{"a", 0, 100000, RegionKind::Code}});
}

TEST(RegionTidying, MergedNames) {
    struct Case {
        std::string_view first;
        std::string_view second;
        std::string_view merged;
    };
    const Case cases[] = {
        {"lib/a.dll", "lib/b.dll", "lib/* (2 parts)"},
        {"lib/* (2 parts)", "lib/c.dll", "lib/* (3 parts)"},
        {"lib/* (3 parts)", "lib/* (2 parts)", "lib/* (4 parts)"},  // the second's count is not added
        {"lib/* (3 parts)", "bin/x", "merged (4 parts)"},
        {"merged (2 parts)", "anything", "merged (3 parts)"},
        {"a.txt", "b.txt", "a.txt (2 parts)"},
        {"x/a", "x/b", "x/a (2 parts)"},  // the '/' must be at byte 2 or later
        {"ab/c", "ab/d", "ab/* (2 parts)"},
        {"name (+7 parts)", "z", "name (8 parts)"},
        {"name (x parts)", "z", "name (2 parts)"},
        {"a (1) (5 parts)", "q", "a (6 parts)"},
        {"a (", "q", "a (2 parts)"},
        {"", "x", " (2 parts)"},
        {"big (18446744073709551615 parts)", "x", "big (18446744073709551615 parts)"},
        {"big (18446744073709551616 parts)", "x", "big (2 parts)"},
        {"h\u00e9llo/a", "h\u00e9llo/b", "h\u00e9llo/* (2 parts)"},
    };
    for (const Case& c : cases) EXPECT_EQ(merge_region_names(c.first, c.second), c.merged) << c.first;
}

TEST(RegionTidying, CommonPrefixComparesCodePoints) {
    EXPECT_EQ(common_prefix("abcdef", "abcxyz"), "abc");
    EXPECT_EQ(common_prefix("abc", "abc"), "abc");
    EXPECT_EQ(common_prefix("", "abc"), "");
    EXPECT_EQ(common_prefix("\u00e9", "\u00e8"), "");  // same first byte, different characters
    EXPECT_EQ(common_prefix("x\u00e9y", "x\u00e9z"), "x\u00e9");
}

// A folder: 250 small files in one directory, then 50 large ones.
TEST(RegionTidying, ManySpansMergeDownTo56) {
    std::vector<RegionSpan> spans;
    std::uint64_t at = 0;
    for (int k = 0; k < 250; ++k, at += 100)
        spans.push_back(span("res/icon" + std::to_string(k) + ".png", at, 100, RegionKind::Resources));
    for (int k = 0; k < 50; ++k, at += 5000) spans.push_back(span("bin/mod" + std::to_string(k) + ".dll", at, 5000));
    const std::vector<std::uint8_t> bytes(at, 1);
    const std::vector<RegionSpan> tidy = tidy_regions(spans, bytes);
    ASSERT_EQ(tidy.size(), 56u);
    expect_tiling(tidy, at);
    for (const RegionSpan& s : tidy) {
        if (s.offset < 25000) {
            EXPECT_TRUE(s.name.starts_with("res/* (")) << s.name;
            EXPECT_EQ(s.kind, RegionKind::Resources);
        } else {
            EXPECT_TRUE(s.name.starts_with("bin/mod")) << s.name;
        }
    }
    // Groups close at twice the small size: 17 files of 100 bytes when small is 818.
    EXPECT_EQ(tidy.back().name, "bin/mod49.dll");

    // Pairs of unrelated spans with nothing small: the cheapest neighbours merge.
    std::vector<RegionSpan> many;
    for (std::uint64_t k = 0; k < 300; ++k) many.push_back(span("s" + std::to_string(k), k * 1000, 1000));
    const std::vector<RegionSpan> merged = tidy_regions(many, std::vector<std::uint8_t>(300000, 1));
    ASSERT_EQ(merged.size(), 56u);
    expect_tiling(merged, 300000);
    // 300 -> 150 -> 75 spans at equal costs, then the first 19 pairs merge once more.
    EXPECT_EQ(merged[0].name, "s0 (4 parts)");
    EXPECT_EQ(merged[0].size, 8000u);
    EXPECT_EQ(merged.back().name, "s296 (3 parts)");
    EXPECT_EQ(merged.back().size, 4000u);
}

// 57 spans: the one merge that brings them to 56 takes the kind of the
// larger part, in the grouping of small spans and in the cheapest-pair merge.
TEST(RegionTidying, MergedSpanTakesTheLargerPartsKind) {
    const auto build = [](std::uint64_t a, std::uint64_t b) {
        std::vector<RegionSpan> spans;
        std::uint64_t at = 0;
        for (int k = 0; k < 55; ++k, at += 10000) {
            if (k == 10) {
                spans.push_back(span("a.dat", at, a, RegionKind::Data));
                spans.push_back(span("b.bin", at + a, b, RegionKind::Code));
                at += a + b;
            }
            spans.push_back(span("s" + std::to_string(k), at, 10000, RegionKind::Code));
        }
        return std::pair{spans, at};
    };
    for (auto [a, b] : {std::pair<std::uint64_t, std::uint64_t>{100, 300}, {2000, 3000}}) {
        const auto [spans, length] = build(a, b);
        const std::vector<RegionSpan> tidy = tidy_regions(spans, std::vector<std::uint8_t>(length, 1));
        ASSERT_EQ(tidy.size(), 56u) << a;
        EXPECT_EQ(tidy[10].name, "a.dat (2 parts)") << a;
        EXPECT_EQ(tidy[10].size, a + b) << a;
        EXPECT_EQ(tidy[10].kind, RegionKind::Code) << a;
    }
}

}  // namespace
}  // namespace quorbel::analysis
