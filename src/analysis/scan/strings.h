#pragma once
// Readable text inside the input: every printable run is counted, and the
// most word-like run of each 480th of the input is kept for the labels.
// ASCII runs are read first, then UTF-16LE runs of ASCII characters at even
// and at odd byte offsets.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

constexpr std::size_t STRING_SLOTS = 480;

// One slot of the selection table; empty until a candidate passes.
struct StringCandidate {
    double score = 0;
    std::uint64_t offset = 0;
    std::optional<std::string> text;
};
using StringTable = std::array<StringCandidate, STRING_SLOTS>;

struct StringScan {
    std::vector<FoundString> strings;  // by offset, at most 480
    std::uint64_t string_count = 0;    // printable runs of 6 or more characters
};

StringScan extract_strings(Bytes bytes);

// The same result as extract_strings(bytes), scanned in pieces of at least
// min_piece bytes whose runs are stitched at the seams; exposed so that the
// seams can be tested.
StringScan extract_strings(Bytes bytes, std::uint64_t min_piece);

// Filters and scores one candidate run of an input of length bytes and keeps
// it in its slot when it beats what the slot holds (the earlier wins a tie).
void score_string_candidate(std::uint64_t length, std::uint64_t offset, std::string_view text, StringTable& table);

// Takes slots from the front of remaining until one yields a cleaned string:
// white space collapsed to single spaces, at most 64 characters, more than 7 bytes.
std::optional<FoundString> next_clean_string(std::span<StringCandidate>& remaining);

}  // namespace quorbel::analysis
