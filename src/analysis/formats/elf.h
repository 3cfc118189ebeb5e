#pragma once
// The ELF reader: what the program makes of a parsed ELF file (description,
// processor, regions, entry, libraries and the dynamic symbol counts).
// describe_elf itself is declared with the other readers in readers.h.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/formats/elf_parser.h"
#include "analysis/genome.h"

namespace quorbel::analysis {

// One Library per name, in order, each with max(1, import_total / divisor)
// functions: ELF names no library per symbol, so the imports are spread.
std::vector<Library> spread_import_counts(const std::vector<std::string>& names,
                                          std::uint32_t import_total, std::uint32_t divisor);

// The FormatInfo of a parsed ELF file of the given length.
FormatInfo describe_elf_image(const ElfImage& image, std::uint64_t length);

}  // namespace quorbel::analysis
