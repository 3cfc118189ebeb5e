#pragma once
// The automatic style: the one of the four styles that suits the input,
// from the genome alone, so an input keeps it across variations and every
// other setting.
#include "analysis/genome.h"
#include "art/settings.h"

namespace quorbel::art {

// `style` itself unless it is Auto; otherwise Flux, Orbit, Strata or Mosaic.
Style resolve_style(const analysis::Genome& genome, Style style);

}  // namespace quorbel::art
