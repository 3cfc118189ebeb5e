/*
 * Sets the title in capitals, with more space above it (16) than below (6).
 */
#include "main/section_heading.h"

#include "common/unicode.h"
#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

void section_heading(std::string_view title) {
    vertical_space(16.0f);
    spaced_label(TextStyle{11.0f}, Theme::muted, to_upper(title), 1.4f);
    vertical_space(6.0f);
}

}  // namespace quorbel::main
