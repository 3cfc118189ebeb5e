#pragma once
// The PE headers and section table, read directly from the bytes with the
// defaults that stand in for optional-header fields outside the input, and the
// address helpers that work on them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/formats/refusal.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

struct PeHeaders {
    std::uint64_t pe_offset = 0;  // where "PE\0\0" stands
    std::uint16_t machine = 0;
    std::uint16_t number_of_sections = 0;
    std::uint16_t size_of_optional_header = 0;
    std::uint16_t characteristics = 0;
    bool pe32_plus = false;
    std::uint32_t entry_point = 0;
    std::uint32_t size_of_headers = 0;
    std::uint16_t subsystem = 0;
    std::uint32_t directory_count = 0;
    std::uint64_t directory_table = 0;      // offset of data directory 0
    std::uint64_t optional_header_end = 0;  // as SizeOfOptionalHeader declares it
};

struct PeSection {
    std::string name;
    std::uint32_t virtual_address = 0;
    std::uint32_t virtual_size = 0;
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t characteristics = 0;
};

struct PeImage {
    PeHeaders headers;
    std::vector<PeSection> sections;  // at most 96, in table order
};

// The signature test: "MZ", and "PE\0\0" at the offset stored at 60 with the
// file header's 20 bytes after it inside the input.
bool has_pe_signature(Bytes bytes);

// The headers and section table, or nothing when the signature test fails or
// the table is cut off after a section's name; says why in refusals.
std::optional<PeImage> read_pe_image(Bytes bytes, Refusals* refusals = nullptr);

// Data directory n as (RVA, size), when the directory count and the declared
// optional header include it and it lies inside the input.
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_data_directory(Bytes bytes, const PeHeaders& headers,
                                                                           std::uint32_t n);

// The file offset of an RVA: inside the raw data of the first section that
// holds it, else the RVA itself inside the headers.
std::optional<std::uint64_t> rva_to_offset(const std::vector<PeSection>& sections, std::uint32_t size_of_headers,
                                           std::uint32_t rva);

// The smallest raw offset among sections with raw data.
std::optional<std::uint32_t> first_section_offset(const std::vector<PeSection>& sections);

}  // namespace quorbel::analysis
