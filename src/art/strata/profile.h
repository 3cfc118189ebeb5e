#pragma once
// The profile of one Strata ridge: the byte counts of a slice on a signed
// axis (the zero byte in the middle, 0xFF just left of it), compressed,
// smoothed and tapered to nothing at both ends.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::art::strata {

// Bin i describes byte value i XOR 0x80; every value is 0 or more.
using ByteProfile = std::array<double, 256>;

// From the genome's chunk histograms only; the input's bytes are never read.
ByteProfile slice_spectrum(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end);

// The amplitude factor that lifts the 90th-percentile ridge peak to
// (2.5 x entropy_spread + 6.5) steps.
double ridge_amplitude(const std::vector<ByteProfile>& profiles, double entropy_spread, double step);

}  // namespace quorbel::art::strata
