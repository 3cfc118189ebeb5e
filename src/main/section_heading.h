#pragma once
// A section's heading in the side panel: small spaced capitals.
#include <string_view>

namespace quorbel::main {

void section_heading(std::string_view title);

}  // namespace quorbel::main
