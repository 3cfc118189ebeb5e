#pragma once
// The automatic style: the one of the four styles that suits the input,
// from the genome alone, so an input keeps it across variations and every
// other setting.
#include <array>

#include "analysis/genome.h"
#include "art/settings.h"

namespace quorbel::art {

// `style` itself unless it is Auto; otherwise Flux, Orbit, Strata or Mosaic.
Style resolve_style(const analysis::Genome& genome, Style style);

// How well each style suits the genome, in the order Flux, Orbit, Strata,
// Mosaic: two clamped z-scores of features plus a jitter from the identity.
std::array<double, 4> style_scores(const analysis::Genome& genome);

// The style of the highest score; a tie goes to the earlier style.
Style best_style(const std::array<double, 4>& scores);

}  // namespace quorbel::art
