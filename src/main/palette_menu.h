#pragma once
// The list of the palette combo: the automatic choice and the six palettes.
#include "art/settings.h"

namespace quorbel::main {

// Call between the combo's begin and end.
void palette_menu(art::PaletteChoice& palette);

}  // namespace quorbel::main
