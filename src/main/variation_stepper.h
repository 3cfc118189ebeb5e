#pragma once
// The variation stepper: "  −  ", the number, "  +  ".
#include <cstdint>

namespace quorbel::main {

void variation_stepper(std::uint32_t& variation);

}  // namespace quorbel::main
