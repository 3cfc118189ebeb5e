/*
 * Pins the shared helpers for hashing, number conversion, text and byte reading at the edges of
 * their input. Most cases are fixed pairs of input and result, many of them one step either side
 * of a limit. Text inputs are spelled as raw UTF-8 bytes or UTF-16 units, so that malformed
 * sequences can be written down too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/byte_reader.h"
#include "common/fatal.h"
#include "common/hash.h"
#include "common/saturate.h"
#include "common/unicode.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace quorbel {
namespace {

TEST(Hash, SplitMix64AndFnv1aReferenceValues) {
    // The first output of the reference SplitMix64 generator seeded with 0.
    EXPECT_EQ(splitmix64(0), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(fnv1a64(std::string_view("")), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64(std::string_view("a")), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64(std::string_view("foobar")), 0x85944171f73967e8ULL);
}

TEST(Saturate, ClampsAndMapsNanToZero) {
    // NaN compares false with both limits, so a clamp made of comparisons alone would let it
    // through to a cast that is undefined for it.
    EXPECT_EQ(saturating_cast<std::uint8_t>(std::nan("")), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(-3.5), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(255.9), 255);
    EXPECT_EQ(saturating_cast<std::uint8_t>(1e9), 255);
    // Fractions are cut towards zero, not rounded down: -2.9 gives -2, as 255.9 gives 255 above.
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(-1e20), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::uint64_t>::max());
    // A float cannot hold 4294967295; the literal rounds to 2^32, one past the largest value, and
    // so has to saturate.
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0f), 4294967295u);
}

TEST(Utf8, ReplacesEachMaximalInvalidSubpart) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    // A subpart is the longest start of a valid sequence. E2 82 is such a start and becomes one
    // mark, but ED may not be followed by A0, so ED, A0 and 80 each get their own.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xffz", "a\xef\xbf\xbdz"},
        {"\xe2\x82", "\xef\xbf\xbd"},                              // truncated 3-byte sequence: one U+FFFD
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: three
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out) << c.in;
    EXPECT_EQ(decode_code_points("\xf0\x9f\x98\x80x"), std::u32string(U"\U0001F600x"));
}

TEST(Utf8, FirstCharactersCutBetweenCharacters) {
    EXPECT_EQ(first_characters("0123456789012345678901234567890123", 28), "0123456789012345678901234567");
    // The limit counts characters, not bytes: two of them take three bytes here.
    EXPECT_EQ(first_characters("\xc3\xa9t\xc3\xa9", 2), "\xc3\xa9t");
    EXPECT_EQ(first_characters("short", 28), "short");
    EXPECT_EQ(first_characters("short", 0), "");
    // An invalid byte is one character, shown as U+FFFD.
    EXPECT_EQ(first_characters("a\xff\xf0\x9f\x98\x80z", 3), "a\xef\xbf\xbd\xf0\x9f\x98\x80");
}

TEST(Utf16, SurrogatePairsAndLoneSurrogates) {
    const auto decode = [](std::vector<std::uint16_t> units) {
        std::u32string out;
        // The loop has no increment of its own: decode_utf16_at moves i past the one or two units
        // it used.
        for (std::size_t i = 0; i < units.size();)
            out.push_back(decode_utf16_at(std::span<const std::uint16_t>(units), i));
        return out;
    };
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    EXPECT_EQ(decode({0x41, 0xD83D, 0xDE00, 0x42}), U"A\U0001F600B");
    EXPECT_EQ(decode({0xD83D, 0x41}), U"\uFFFDA");  // high without its low half
    EXPECT_EQ(decode({0xDE00, 0x41}), U"\uFFFDA");  // low on its own
    EXPECT_EQ(decode({0x41, 0xDBFF}), U"A\uFFFD");  // high at the end
    EXPECT_EQ(decode({0xDBFF, 0xDFFF}), U"\U0010FFFF");
    std::vector<std::uint16_t> units;
    for (char32_t c : {char32_t{0x41}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}})
        encode_utf16(c, [&](std::uint16_t u) { units.push_back(u); });
    EXPECT_EQ(units, (std::vector<std::uint16_t>{0x41, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF}));
}

TEST(Unicode, FullUpperCase) {
    EXPECT_EQ(to_upper("Palette"), "PALETTE");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit, it
    // would read \x9fe.
    EXPECT_EQ(to_upper("stra\xc3\x9f"
                       "e"),
              "STRASSE");  // one letter becomes two
    EXPECT_EQ(to_upper("\xc3\xa4"
                       "\xf0\x9f\x98\x80"),
              "\xc3\x84"
              "\xf0\x9f\x98\x80");
}

TEST(Unicode, FullLowerCaseAndProperties) {
    EXPECT_EQ(to_lower(std::string_view("Setup.EXE")), "setup.exe");
    // U+0130 lower-cases to two code points under the full mapping.
    EXPECT_EQ(to_lower(std::string_view("\xc4\xb0")), "i\xcc\x87");
    // Lower-casing looks at the context: a capital sigma at the end of a word becomes the final
    // form, U+03C2, the first one U+03C3.
    EXPECT_EQ(to_lower(std::string_view("\xce\xa3\xce\x91\xce\xa3")), "\xcf\x83\xce\xb1\xcf\x82");
    EXPECT_TRUE(is_white_space(U'\u3000'));
    EXPECT_FALSE(is_white_space(U'x'));
    EXPECT_TRUE(is_alphabetic(U'\u00e9'));
    EXPECT_FALSE(is_alphabetic(U'7'));
    EXPECT_TRUE(is_numeric(U'\u00bd'));
    EXPECT_TRUE(is_alphanumeric(U'7'));
}

TEST(ByteReader, RefusesFieldsThatLeaveTheInput) {
    const std::uint8_t data[] = {1, 2, 3, 4, 5};
    const Bytes b(data);
    EXPECT_EQ(read_u16le(b, 0), 0x0201);
    EXPECT_EQ(read_u16be(b, 0), 0x0102);
    EXPECT_EQ(read_u32le(b, 1), 0x05040302u);
    EXPECT_FALSE(read_u32le(b, 2));
    EXPECT_FALSE(read_u8(b, UINT64_MAX));
    // Offset plus length would wrap round to 1 here and seem to lie inside the input, so the sum
    // itself must be checked. An empty slice right at the end is still allowed.
    EXPECT_FALSE(slice(b, UINT64_MAX, 2));
    EXPECT_FALSE(slice(b, 2, UINT64_MAX));
    EXPECT_TRUE(slice(b, 5, 0));
    EXPECT_FALSE(checked_add(UINT64_MAX, 1));

    ByteReader r(b);
    EXPECT_EQ(r.u16(), 0x0201);
    // Three bytes are left and four are wanted. The failed read gives 0 and leaves the offset at
    // 2; the next read fails as well, though a byte for it is there.
    EXPECT_EQ(r.u32(), 0u);  // leaves the input: fails
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // and stays failed
    EXPECT_EQ(r.offset(), 2u);
}

// The text may be a view into a longer string: only its own characters are
// printed, before the process ends.
TEST(FatalDeathTest, PrintsTheViewedTextAndAborts) {
    const std::string_view text = "canvas too large, and more";
    EXPECT_DEATH(fatal(text.substr(0, 16)), "^fatal: canvas too large\n$");
}

}  // namespace
}  // namespace quorbel
