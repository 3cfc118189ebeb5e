#pragma once
// The facts card: what the loaded input is, a small picture of its bytes
// and a grid of its numbers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/genome.h"
#include "art/settings.h"

namespace quorbel::main {

// The card's body, inside the frame the side panel gives it. The region bar
// is coloured by the palette of the current choice and variation.
void facts_card(const analysis::Genome& genome, art::PaletteChoice palette, std::uint32_t variation);

// The grid "facts": key and value per row.
void facts_grid(const analysis::Genome& genome);
void facts_row(std::string_view key, std::string_view value);

// The grid's rows as texts, in order: size, regions, imports, strings, the
// version when there is one, sha256.
std::vector<std::pair<std::string, std::string>> facts_rows(const analysis::Genome& genome);

// The description, then " · " and the architecture when there is one.
std::string format_line(const analysis::Genome& genome);

}  // namespace quorbel::main
