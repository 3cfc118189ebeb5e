#pragma once
// A dashed rectangle outline: the drop zone's border and the drop overlay.
#include <imgui.h>

#include <utility>
#include <vector>

namespace quorbel::main {

constexpr float DASH_LENGTH = 7.0f;
constexpr float DASH_PERIOD = 12.0f;  // a dash and its gap of 5
constexpr float DASH_STROKE = 1.2f;

// The dashes along one edge of length L, as (start, end) distances from its
// start corner: one every DASH_PERIOD while the start is before L, the last
// one cut at L. None for an edge of length 0.
std::vector<std::pair<float, float>> dash_spans(float length);

// Top, right, bottom, left, each edge dashed from its start corner clockwise.
void paint_dashed_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 colour);

}  // namespace quorbel::main
