/*
 * Steps an unsigned number that stops at both ends of its range, and words it for display.
 */
#include "main/variation_steps.h"

#include <fmt/format.h>

#include <limits>

namespace quorbel::main {

// Without the test, 0 - 1 would wrap to 4294967295.
std::uint32_t variation_down(std::uint32_t variation) { return variation > 0 ? variation - 1 : 0; }

std::uint32_t variation_up(std::uint32_t variation) {
    return variation < std::numeric_limits<std::uint32_t>::max() ? variation + 1 : variation;
}

std::string variation_label(std::uint32_t variation) {
    if (variation == 0) return "No. 0 \u00b7 canonical";
    return fmt::format("No. {}", variation);
}

}  // namespace quorbel::main
