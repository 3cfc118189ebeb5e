#pragma once
// Library lists for formats whose import tables do not tie each imported
// function to its library.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::analysis {

// One Library per name, in order, with no function count.
std::vector<Library> zero_count_libraries(const std::vector<std::string>& names);

// One Library per name, in order, each with max(1, import_total / divisor)
// functions: ELF names no library per symbol, so the imports are spread.
std::vector<Library> spread_import_counts(const std::vector<std::string>& names, std::uint32_t import_total,
                                          std::uint32_t divisor);

}  // namespace quorbel::analysis
