#pragma once
// What several panels draw with.
//
//   [SECTION] Text             labels and painted text at a size, in a colour, with optional
//                              letter spacing, in the loaded faces; sizes are logical points
//   [SECTION] Outlines         the outline of interactive widgets, following their state
//   [SECTION] Dashed outlines  the drop zone's border and the drop overlay
#include <imgui.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/ui_fonts.h"

namespace quorbel::main {

// [SECTION] Text

struct TextStyle {
    float size = BODY_TEXT_SIZE;
    TextFamily family = TextFamily::Proportional;
};

constexpr TextStyle mono(float size) { return {size, TextFamily::Monospace}; }

// The size of text laid out on one line, without wrapping.
ImVec2 text_size(TextStyle style, std::string_view text);

// The text as it is when it fits in max_width; otherwise its beginning and
// its end joined by "…", dropping as few characters from the middle as make
// it fit (just "…" when nothing more does).
std::string shorten_in_middle(TextStyle style, std::string_view text, float max_width);

enum class Anchor { CentreCentre, LeftCentre };

// Paints one line of text with its bounding box centred on at (or its left
// edge at at.x, centred vertically).
void draw_text(ImDrawList* painter, TextStyle style, ImVec2 at, Anchor anchor, ImU32 colour, std::string_view text);

// A label widget that wraps at the available width.
void label(TextStyle style, ImU32 colour, std::string_view text);

// A one-line label with extra space after every character, drawn glyph by
// glyph since the toolkit has no letter spacing.
void spaced_label(TextStyle style, ImU32 colour, std::string_view text, float letter_spacing);

// Vertical space of exactly height points before the next widget (the
// item spacing is not added on top).
void vertical_space(float height);

// Pushes the style's font at its size for the widgets drawn while it lives
// (button labels, combo texts).
class ScopedFont {
public:
    explicit ScopedFont(TextStyle style);
    ~ScopedFont();
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

private:
    float previous_scale_;
};

// [SECTION] Outlines
//
// The toolkit draws a frame's border in one colour whatever the widget's
// state. Interactive widgets are therefore drawn without it and outlined
// after: Theme.border at rest, Theme.accent at 70 % under the pointer,
// Theme.accent while pressed.

// The outline's colour for the state; idle at rest.
ImU32 outline_colour(bool hovered, bool pressed, ImU32 idle);

// A line of thickness inside the rectangle's edge.
void outline_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 colour, float rounding, float thickness = 1.0f);

// Draws widget() (one button-like item) without the toolkit's border, then
// outlines it by its state with the frame rounding in effect; gives what
// widget() gave.
template <class Widget>
auto outlined(Widget widget) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const auto result = widget();
    ImGui::PopStyleVar();
    outline_inside(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                   outline_colour(ImGui::IsItemHovered(), ImGui::IsItemActive(), ImGui::GetColorU32(ImGuiCol_Border)),
                   ImGui::GetStyle().FrameRounding);
    return result;
}

// A check box whose square is outlined by its state (the label is part of
// what the pointer hovers, not of the outline).
bool outlined_checkbox(const char* label, bool* value);

// A combo box whose frame is outlined by its state; true while its list is
// open, which the caller then fills and ends with ImGui::EndCombo.
bool begin_outlined_combo(const char* id, const char* selected_text);

// One entry of a combo's list. The entry holding the setting's value shows
// as selected: Theme.selection behind it, under the pointer too, and an
// outline in Theme.accent; the others are outlined by their state while
// hovered or pressed. True when it was clicked.
bool list_entry(const char* text, bool selected);

// [SECTION] Dashed outlines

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
