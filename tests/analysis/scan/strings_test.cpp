/*
 * Extracts printable ASCII and UTF-16LE runs from bytes and checks how they are counted, scored,
 * cleaned and listed. A run of 6 characters counts, one of 8 may become a candidate;
 * score_string_candidate keeps one candidate per slot of a table, and next_clean_string then draws
 * the cleaned strings from it. Those two functions are tested directly with worked values.
 * reference_scan reuses them after finding runs in plain loops, so comparing it with
 * extract_strings tests the cutting into pieces and the joining of runs, not the scoring.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/scan/scan_fixtures.h"
#include "analysis/scan/strings.h"

namespace quorbel::analysis {
namespace {

using testing::append;
using testing::on_one_thread;
using testing::random_bytes;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Each char becomes itself followed by a zero byte, so "Hi" gives 48 00 69 00 in hex. This is
// valid UTF-16 for ASCII input only.
std::vector<std::uint8_t> utf16le(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (char c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// The scan as one plain pass each, straight from its definition: the oracle
// for the piecewise scan.
StringScan reference_scan(Bytes bytes) {
    const std::uint64_t length = bytes.size();
    StringScan scan;
    StringTable table;
    // Both encodings end here, with lengths in characters and offsets in bytes. Runs of 6 or 7
    // characters raise the count but are not scored, and a longer text is scored on its first 200
    // characters.
    const auto judge = [&](std::uint64_t offset, std::uint64_t chars, std::string text) {
        if (chars >= 6) ++scan.string_count;
        if (chars >= 8) score_string_candidate(length, offset, text.substr(0, 200), table);
    };
    std::uint64_t run = 0;
    // The loop takes one step past the last byte so that a run touching the end is judged too: for
    // "abcdefgh" that happens at p = 8, with run = 8 and offset 0. The bound is tested before the
    // byte is read.
    for (std::uint64_t p = 0; p <= length; ++p) {
        if (p < length && bytes[p] >= 0x20 && bytes[p] <= 0x7E) {
            ++run;
            continue;
        }
        judge(p - run, run,
              std::string(bytes.begin() + static_cast<std::ptrdiff_t>(p - run),
                          bytes.begin() + static_cast<std::ptrdiff_t>(p)));
        run = 0;
    }
    // A UTF-16 run can start at an even or an odd offset, and one pass in steps of two sees only
    // one of these.
    for (std::uint64_t alignment : {0u, 1u}) {
        std::string text;
        for (std::uint64_t p = alignment;; p += 2) {
            // Both bytes of the pair have to lie inside the input, so a lone last byte ends the
            // run.
            if (p < length && p + 1 < length && bytes[p] >= 0x20 && bytes[p] <= 0x7E && bytes[p + 1] == 0) {
                text.push_back(static_cast<char>(bytes[p]));
                continue;
            }
            // p is the first pair that does not belong to the run. Twelve characters ending before
            // p = 27 started at 27 - 24 = 3.
            judge(p - 2 * text.size(), text.size(), text);
            text.clear();
            // Tested after judging, so that a run reaching the end of the input is not lost.
            if (p >= length) break;
        }
    }
    // next_clean_string shrinks this view as it goes, which is what ends the loop; the table has
    // to outlive it.
    std::span<StringCandidate> remaining(table);
    while (auto s = next_clean_string(remaining)) scan.strings.push_back(*s);
    std::stable_sort(scan.strings.begin(), scan.strings.end(),
                     [](const FoundString& a, const FoundString& b) { return a.offset < b.offset; });
    return scan;
}

// Offset 0 falls in the first slot, and a fresh table leaves it empty unless the text passes the
// filters. An empty result therefore means rejected.
std::optional<double> score_of(std::string_view text) {
    StringTable table;
    score_string_candidate(1000, 0, text, table);
    if (!table[0].text) return std::nullopt;
    EXPECT_EQ(*table[0].text, text);
    return table[0].score;
}

TEST(StringExtraction, CandidateFilters) {
    // The score is the length, raised by 0.15 for each space: 14 characters with three spaces give
    // 1.45 * 14 = 20.3. Letters and spaces make up the whole text here, so their share is 1 and
    // does not show.
    EXPECT_DOUBLE_EQ(*score_of("this is a test"), (1 + 0.15 * 3) * 14);
    EXPECT_DOUBLE_EQ(*score_of("HELLO WORLD TODAY"), (1 + 0.15 * 2) * 17);
    EXPECT_DOUBLE_EQ(*score_of("Proceeding"), 10.0);
    EXPECT_DOUBLE_EQ(*score_of("The quick brown fox jumps"), (1 + 0.15 * 4) * 25);
    // Characters, not bytes, are counted; the accented ones are not letters.
    const double r = 16.0 / 18.0;
    // 18 characters, two of them accented, leave a share of 16/18. The share enters twice, giving
    // 1.45 * 18 * (16/18)^2, about 20.6; counting the 20 bytes would give another result.
    EXPECT_DOUBLE_EQ(*score_of("na\u00efve caf\u00e9 au lait"), (1 + 0.15 * 3) * ((18 * r) * r));
    const std::string_view rejected[] = {
        "abc def",                   // 7 characters
        "abcdef123456",              // ratio 0.5
        "ABCD1234EFGH",              // capitals and digits without a space
        "ABC 1234 xy",               // under 3 lower-case and only 3 capitals
        "the quick AVAW brown fox",  // one of the machine-code patterns
        "xUVWAy is fine otherwise",
        "bcdfg hjklm npqrst",  // no vowels
        "abab abab abab",      // 3 distinct characters
    };
    // The 7-character text shows that the scorer applies the length limit itself and does not rely
    // on its caller.
    for (std::string_view t : rejected) EXPECT_FALSE(score_of(t)) << t;
}

TEST(StringExtraction, SlotKeepsTheBetterAndTheEarlierOnTies) {
    StringTable table;
    // With 480 slots over 48000 bytes a slot spans 100 bytes, so offsets 100 to 199 share slot 1.
    // The first two texts both score 1.3 * 20 = 26, "short one" only 1.15 * 9 = 10.35.
    score_string_candidate(48000, 100, "first candidate here", table);
    score_string_candidate(48000, 150, "other candidate here", table);  // same score, same slot
    score_string_candidate(48000, 120, "short one", table);             // lower score
    EXPECT_EQ(table[1].offset, 100u);
    score_string_candidate(48000, 199, "a better candidate, with more words in it", table);
    EXPECT_EQ(table[1].offset, 199u);
    score_string_candidate(48000, 47999, "the last slot of all", table);
    score_string_candidate(48000, 90000, "beyond the end of it", table);
    EXPECT_EQ(table[479].offset, 47999u);
    // Slots 1 and 479 are the filled ones; the candidate at 90000, past the length, adds no third.
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const StringCandidate& c) { return c.text.has_value(); }),
              2);
}

TEST(StringExtraction, CleaningCollapsesWhiteSpaceAndCuts) {
    StringTable table;
    // The fields are score, offset and text. The offset stays 5 after cleaning, although two
    // leading spaces are dropped.
    table[0] = {1, 5, "  lots   of\tspace  "};
    table[1] = {1, 6, "a b"};  // too short once cleaned
    table[3] = {1, 9, std::string(63, 'x') + " tail"};
    table[4] = {1, 10, std::string(62, 'y') + " tail"};
    std::span<StringCandidate> remaining(table);
    EXPECT_EQ(next_clean_string(remaining), (FoundString{"lots of space", 5}));
    // The cut to 64 characters comes after the trimming, so a space that lands in the last place
    // stays.
    EXPECT_EQ(next_clean_string(remaining), (FoundString{std::string(63, 'x') + " ", 9}));
    EXPECT_EQ(next_clean_string(remaining), (FoundString{std::string(62, 'y') + " t", 10}));
    // The short text and the empty slots are passed over without ending the sequence early; only
    // the end of the table does that.
    EXPECT_EQ(next_clean_string(remaining), std::nullopt);
    EXPECT_TRUE(remaining.empty());
}

TEST(StringExtraction, RunsAreCountedAndListed) {
    std::vector<std::uint8_t> bytes = {0};
    append(bytes, "sixsix");  // counted, never listed
    bytes.push_back(0);
    append(bytes, "seven x");
    bytes.push_back('\n');  // line ends end a run
    append(bytes, "listed words");
    bytes.push_back(200);
    std::string long_run;
    while (long_run.size() < 500) long_run += "lorem ipsum ";
    append(bytes, long_run);
    bytes.push_back(0);
    append(bytes, "at the very end");  // judged at the end of the input
    const StringScan scan = extract_strings(bytes);
    EXPECT_EQ(scan.string_count, 5u);
    ASSERT_EQ(scan.strings.size(), 3u);
    // 1 + 6 + 1 + 7 + 1 = 16: the two shorter runs and the single bytes around them come first.
    EXPECT_EQ(scan.strings[0], (FoundString{"listed words", 16}));
    EXPECT_EQ(scan.strings[1].text, long_run.substr(0, 64));
    EXPECT_EQ(scan.strings[2].text, "at the very end");
    EXPECT_EQ(scan.strings[2].offset, bytes.size() - 15);

    EXPECT_EQ(extract_strings(bytes_of("a word")).strings.size(), 0u);
    EXPECT_EQ(extract_strings(bytes_of("a word")).string_count, 1u);
    EXPECT_EQ(extract_strings({}).string_count, 0u);
}

TEST(StringExtraction, Utf16AtBothAlignments) {
    std::vector<std::uint8_t> bytes = {0xff, 0xff, 0xff};
    const std::vector<std::uint8_t> odd = utf16le("Hidden Title");
    bytes.insert(bytes.end(), odd.begin(), odd.end());
    bytes.insert(bytes.end(), 1000, 0xff);
    const std::vector<std::uint8_t> even = utf16le("even aligned text");
    bytes.insert(bytes.end(), even.begin(), even.end());
    const StringScan scan = extract_strings(bytes);
    // The zero bytes break the text into single characters for the ASCII pass, so each title
    // counts once.
    EXPECT_EQ(scan.string_count, 2u);
    ASSERT_EQ(scan.strings.size(), 2u);
    EXPECT_EQ(scan.strings[0], (FoundString{"Hidden Title", 3}));
    // Offsets are in bytes: 3 + 12 * 2 + 1000 = 1027.
    EXPECT_EQ(scan.strings[1], (FoundString{"even aligned text", 1027}));
}

// Inputs that put runs of every kind across the seams between pieces.
std::vector<std::uint8_t> tricky_input(std::uint64_t seed, std::size_t target) {
    const std::string_view words[] = {"alpha", "The quick brown fox", "Setup", "version", "ok", "MISSING FILE",
                                      "x",     "hello world",         "data"};
    std::vector<std::uint8_t> out;
    // Every choice derives from the seed, so a failing seed gives the same bytes again. Words and
    // single spaces join into longer runs, 0 to 8 zeros shift the alignment of what follows, and
    // up to 699 equal letters make runs that span many small pieces.
    std::uint64_t s = seed;
    while (out.size() < target) {
        s = splitmix64(s);
        const std::string_view w = words[s % std::size(words)];
        switch ((s >> 8) % 6) {
            case 0: append(out, w); break;
            case 1: {
                const auto u = utf16le(w);
                out.insert(out.end(), u.begin(), u.end());
                break;
            }
            case 2: out.push_back(static_cast<std::uint8_t>(s >> 16)); break;
            case 3: out.insert(out.end(), (s >> 20) % 9, 0); break;
            case 4: out.insert(out.end(), (s >> 20) % 700, 'k'); break;
            default: out.push_back(' '); break;
        }
    }
    return out;
}

TEST(StringExtraction, PiecewiseScanEqualsOnePass) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<std::uint8_t> bytes = tricky_input(seed, 3000 + 7000 * seed);
        const StringScan expected = reference_scan(bytes);
        // Guards the comparison below against passing on nearly empty lists.
        EXPECT_GT(expected.strings.size(), 15u);
        // Piece size 1 puts a seam between any two bytes, 13 is odd and so splits UTF-16 pairs,
        // and 1 << 20 exceeds the longest input, leaving a single piece.
        for (std::uint64_t piece : {1u, 13u, 1000u, 1u << 20}) {
            const StringScan got = extract_strings(bytes, piece);
            EXPECT_EQ(got.string_count, expected.string_count) << seed << " " << piece;
            EXPECT_EQ(got.strings, expected.strings) << seed << " " << piece;
        }
    }
    // One run across every seam, and tiny inputs.
    const std::vector<std::uint8_t> one_run(5000, 'e');
    // The run crosses 4999 seams and still has to count once, not once per piece.
    EXPECT_EQ(extract_strings(one_run, 1).string_count, 1u);
    EXPECT_EQ(extract_strings(one_run, 1).strings, reference_scan(one_run).strings);
    for (std::string_view t : {"", "a", "abcdefg", "abcdefgh"})
        EXPECT_EQ(extract_strings(bytes_of(t), 1).string_count, reference_scan(bytes_of(t)).string_count);
}

TEST(StringExtraction, ThreadCountNeverShows) {
    // 3 MiB in pieces of 4096 bytes gives at least 768 pieces, enough for the pool to finish them
    // in varying order.
    const std::vector<std::uint8_t> bytes = tricky_input(99, 3 << 20);
    const StringScan many = extract_strings(bytes, 4096);
    const StringScan one = on_one_thread([&] { return extract_strings(bytes, 4096); });
    EXPECT_EQ(many.string_count, one.string_count);
    EXPECT_EQ(many.strings, one.strings);
}

}  // namespace
}  // namespace quorbel::analysis
