#pragma once
// The variation stepper's arithmetic and label, apart from its widgets.
#include <cstdint>
#include <string>

namespace quorbel::main {

// One down, never below 0.
std::uint32_t variation_down(std::uint32_t variation);
// One up, saturating at the largest u32.
std::uint32_t variation_up(std::uint32_t variation);
// "No. 0 · canonical" for 0, else "No. {}".
std::string variation_label(std::uint32_t variation);

}  // namespace quorbel::main
