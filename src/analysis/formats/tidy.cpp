/*
 * Turns the readers' raw ranges into a short gapless list of named regions. Spans first pass
 * through a sweep that clips, sorts and trims them and fills the gaps; then, only if there are too
 * many, a linear pass joins runs of small ones, and a last loop merges the cheapest neighbours
 * until the limit holds. Both merging steps compute a size as the distance from one span's start
 * to the next one's end, so they need the contiguous, ordered list that the sweep makes. The
 * merged names carry their own part count, which is parsed back at the next merge.
 */
#include "analysis/formats/tidy.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <numeric>

#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

// A gap is padding when at least 90% of its bytes are zero.
bool mostly_zero(Bytes bytes, std::uint64_t begin, std::uint64_t end) {
    const Bytes gap = bytes.subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    const auto zeros = static_cast<std::uint64_t>(std::count(gap.begin(), gap.end(), std::uint8_t{0}));
    return 10 * zeros >= 9 * gap.size();
}

RegionSpan gap_span(Bytes bytes, std::uint64_t begin, std::uint64_t end, std::string_view other) {
    if (mostly_zero(bytes, begin, end)) return new_region_span("padding", RegionKind::Padding, begin, end - begin);
    return new_region_span(other, RegionKind::Other, begin, end - begin);
}

std::uint64_t end_of(const RegionSpan& s) { return s.offset + s.size; }

// Clips, orders and walks the spans into a contiguous cover of the input.
std::vector<RegionSpan> cover(std::vector<RegionSpan> spans, Bytes bytes) {
    const std::uint64_t length = bytes.size();
    // A gap below this limit is absorbed by the span before it. For 1,000,000 bytes the limit is
    // 2500; below 205,200 bytes the floor of 512 applies.
    const std::uint64_t gap_limit = std::max<std::uint64_t>(length / 400, 512);
    std::erase_if(spans, [&](const RegionSpan& s) { return s.size == 0 || s.offset >= length; });
    // The offset is below length after the erase, so the subtraction cannot wrap, and later offset
    // plus size stays within the input.
    for (RegionSpan& s : spans) s.size = std::min(s.size, length - s.offset);
    // By offset, spans of equal offset in their input order.
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return spans[a].offset != spans[b].offset ? spans[a].offset < spans[b].offset : a < b;
    });

    std::vector<RegionSpan> out;
    std::uint64_t cursor = 0;
    for (std::size_t index : order) {
        RegionSpan& s = spans[index];
        // On overlap the span that starts first keeps the bytes: 0..100 and 50..150 become 0..100
        // and 100..150. The size must be set before the offset moves, since end_of reads both.
        if (s.offset < cursor) {
            if (end_of(s) <= cursor) continue;  // already covered
            s.size = end_of(s) - cursor;
            s.offset = cursor;
        } else if (s.offset > cursor) {
            const std::uint64_t gap = s.offset - cursor;
            // A gap at the very start has no span before it to grow, so it gets its own region
            // however small it is.
            if (!out.empty() && gap < gap_limit) out.back().size += gap;
            else out.push_back(gap_span(bytes, cursor, s.offset, "unmapped"));
        }
        cursor = end_of(s);
        out.push_back(std::move(s));
    }
    // Without any span the whole input is one "content" span, not a tail.
    if (out.empty()) return {new_region_span("content", RegionKind::Other, 0, length)};
    if (cursor < length) {
        if (length - cursor < gap_limit) out.back().size += length - cursor;
        else out.push_back(gap_span(bytes, cursor, length, "trailing data"));
    }
    return out;
}

// Runs of small spans become groups of up to about twice the small size.
std::vector<RegionSpan> group_small_spans(std::vector<RegionSpan> spans, std::uint64_t length) {
    // With 33,600 bytes, small is 100 and the cap 200. The cap is tested before absorbing, so a
    // group of 199 can still take in 99 and end at 298.
    const std::uint64_t small = length / 336;
    const std::uint64_t group_cap = 2 * small;
    std::vector<RegionSpan> groups;
    // Only a group that began with a small span absorbs more.
    bool open = false;
    for (RegionSpan& s : spans) {
        if (!groups.empty() && s.size < small && groups.back().size < group_cap && open) {
            RegionSpan& g = groups.back();
            g.size = end_of(s) - g.offset;
            // g.size already includes s here, so the newcomer sets the kind only when it makes up
            // more than half of the merged group: 60 bytes joining 40 do, 50 joining 50 do not.
            if (s.kind != g.kind && s.size > g.size / 2) g.kind = s.kind;
            g.name = merge_region_names(g.name, s.name);
        } else {
            open = s.size < small;
            groups.push_back(std::move(s));
        }
    }
    return groups;
}

// Merges the cheapest neighbours, alike kinds at half price, until 56 remain.
void merge_cheapest(std::vector<RegionSpan>& spans) {
    while (spans.size() > MAX_REGIONS) {
        std::uint64_t best_cost = UINT64_MAX;
        std::size_t best = 0;
        for (std::size_t a = 0; a + 1 < spans.size(); ++a) {
            std::uint64_t cost = spans[a].size + spans[a + 1].size;
            // Halving favours like kinds: 300 + 100 of one kind costs 200 and goes before 120 +
            // 110 of two kinds at 230. On equal cost the earliest pair wins.
            if (spans[a].kind == spans[a + 1].kind) cost >>= 1;
            if (cost < best_cost) {
                best_cost = cost;
                best = a;
            }
        }
        RegionSpan& a = spans[best];
        const RegionSpan& b = spans[best + 1];
        // The kind is chosen while a.size is still the size before the merge; a tie keeps the
        // first span's kind.
        if (b.size > a.size) a.kind = b.kind;
        a.size = end_of(b) - a.offset;
        a.name = merge_region_names(a.name, b.name);
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
}

// The part count a merged name carries, plus one; 2 for any other name.
std::uint64_t next_part_count(std::string_view name) {
    const std::size_t open = name.rfind(" (");
    if (open == std::string_view::npos) return 2;
    std::string_view number = name.substr(open + 2);
    number = number.substr(0, number.find(' '));
    if (number.starts_with('+')) number.remove_prefix(1);
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (error != std::errc{} || end != number.data() + number.size()) return 2;
    return n == UINT64_MAX ? n : n + 1;  // saturates rather than wrapping to 0
}

}  // namespace

std::vector<RegionSpan> tidy_regions(std::vector<RegionSpan> spans, Bytes bytes) {
    std::vector<RegionSpan> out = cover(std::move(spans), bytes);
    if (out.size() > MAX_REGIONS) out = group_small_spans(std::move(out), bytes.size());
    merge_cheapest(out);
    return out;
}

std::string merge_region_names(std::string_view first, std::string_view second) {
    const std::string_view base = first.substr(0, first.find(" ("));
    const std::uint64_t count = next_part_count(first);
    const std::string prefix = common_prefix(base, second);
    const std::size_t slash = prefix.rfind('/');
    std::string stem;
    if (slash != std::string::npos && slash >= 2) {
        stem = prefix.substr(0, slash + 1) + "*";
    } else if (base.ends_with('*') || base.starts_with("merged")) {
        stem = "merged";
    } else {
        stem = base;
    }
    return fmt::format("{} ({} parts)", stem, count);
}

// Comparing bytes could cut inside a character: é and è share their first UTF-8 byte.
std::string common_prefix(std::string_view a, std::string_view b) {
    const std::u32string x = decode_code_points(a);
    const std::u32string y = decode_code_points(b);
    const auto [end, unused] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
    return encode_utf8(std::u32string_view(x.data(), static_cast<std::size_t>(end - x.begin())));
}

}  // namespace quorbel::analysis
