#pragma once
// The side labels of Strata: beside the first row of every region that has
// at least three rows, a colour dot and the region's name on the left, its
// offset and size on the right.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art/strata/rows.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::strata {

// The name cut to its first 18 characters, without a mark.
std::string strata_label_name(std::string_view name);

// "0x" and at least eight lower-case hexadecimal digits.
std::string strata_label_offset(std::uint64_t offset);

// The first row of every run of three or more rows of one region, in order.
std::vector<std::uint64_t> strata_label_rows(const std::vector<StrataRow>& rows);

void paint_strata_labels(render::Canvas& canvas, const StyleContext& ctx, const std::vector<StrataRow>& rows,
                         double step);

}  // namespace quorbel::art::strata
