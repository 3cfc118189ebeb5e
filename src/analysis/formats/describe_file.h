#pragma once
// Format recognition: the first reader that accepts the bytes describes them,
// in the order PE, ELF, Mach-O, universal binary, static-library archive,
// ZIP package, compound file, text, and finally "binary file". Never fails.
#include <string_view>

#include "analysis/formats/refusal.h"
#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

// source_name gives the extension that refines descriptions; it may be empty.
// Readers that gave up on the way say why in refusals, when it is given.
FormatInfo describe_file(Bytes bytes, std::string_view source_name, Refusals* refusals = nullptr);

}  // namespace quorbel::analysis
