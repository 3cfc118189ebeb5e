#pragma once
// The JSON form of an analysis, read by developer tools, checks and
// benchmarks: one object whose keys are the records' field names, enums as
// their variant names, byte strings as lower-case hex, absent values as null,
// f32 values with 9 and f64 values with 17 significant digits so that they
// read back exactly. Keep it stable.
#include <string>
#include <string_view>

#include <span>

#include "analysis/formats/refusal.h"
#include "analysis/genome.h"

namespace quorbel::analysis {

std::string genome_json(const Genome& genome);
std::string format_info_json(const FormatInfo& info);
// The same object with one more key, "refusals": why readers gave up on the
// way, each as {"reader", "offset", "what"}.
std::string format_info_json(const FormatInfo& info, std::span<const Refusal> refusals);
// {"error": "<text>"}
std::string error_json(std::string_view text);

// The variant name ("Header", "ReadOnlyData", ...).
std::string_view region_kind_name(RegionKind kind);

}  // namespace quorbel::analysis
