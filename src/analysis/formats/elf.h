#pragma once
// The ELF reader's share of library counting. describe_elf itself, which
// turns a parsed ELF file into a FormatInfo, is declared with the other
// readers in readers.h.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::analysis {

// One Library per name, in order, each with max(1, import_total / divisor)
// functions: ELF names no library per symbol, so the imports are spread.
std::vector<Library> spread_import_counts(const std::vector<std::string>& names, std::uint32_t import_total,
                                          std::uint32_t divisor);

}  // namespace quorbel::analysis
