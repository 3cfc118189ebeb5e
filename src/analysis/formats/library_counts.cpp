/*
 * Turns library names into Library records, with a count of zero or one shared estimate; order and
 * duplicates are kept.
 */
#include "analysis/formats/library_counts.h"

#include <algorithm>

namespace quorbel::analysis {

std::vector<Library> zero_count_libraries(const std::vector<std::string>& names) {
    std::vector<Library> out;
    out.reserve(names.size());
    for (const std::string& name : names) out.push_back(Library{name, 0});
    return out;
}

std::vector<Library> spread_import_counts(const std::vector<std::string>& names, std::uint32_t import_total,
                                          std::uint32_t divisor) {
    // A divisor of 0 assigns the whole total to each library. 10 imports over 4 give 2 each; 3
    // over 4 divide to 0 and are raised to 1.
    const std::uint32_t each = std::max<std::uint32_t>(1, divisor == 0 ? import_total : import_total / divisor);
    std::vector<Library> out;
    out.reserve(names.size());
    for (const std::string& name : names) out.push_back(Library{name, each});
    return out;
}

}  // namespace quorbel::analysis
