#pragma once
// The role of a file inside a package or an application folder, judged from
// its extension alone: the entry data is never read to decide it.
#include <string_view>

#include "analysis/genome.h"

namespace quorbel::analysis {

// The kind for the lower-cased extension of name's last path component;
// Data for an unknown extension or none.
RegionKind region_kind_for_extension(std::string_view name);

}  // namespace quorbel::analysis
