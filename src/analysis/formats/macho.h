#pragma once
// The Mach-O reader: what the program makes of one parsed Mach-O image,
// standing alone or as the chosen slice of a universal binary.
// describe_macho_file itself is declared with the other readers in readers.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formats/macho_parser.h"
#include "analysis/formats/refusal.h"
#include "analysis/genome.h"

namespace quorbel::analysis {

// Fills a fresh MachO FormatInfo from the image that occupies
// slice_offset..slice_offset + slice_size of the input.
void describe_macho(FormatInfo& info, const MachOImage& image, std::uint64_t slice_offset, std::uint64_t slice_size);

// Notes the import and export lists the image offers but could not read.
void note_list_refusals(const MachOImage& image, std::uint64_t slice_offset, Refusals* refusals);

// One Library per path except "self", named by the path's file name, 0 functions.
std::vector<Library> macho_library_names(const std::vector<std::string>& paths);

// The processor name of a Mach-O cputype ("unknown CPU" for the rest).
std::string_view macho_architecture(std::uint32_t cputype);

}  // namespace quorbel::analysis
