#pragma once
// The side panel's header: the logo beside the product name and its motto.
#include "platform/gui.h"

namespace quorbel::main {

void header_row(platform::TextureId logo_texture);
void title_block();

}  // namespace quorbel::main
