/*
 * Measures and paints text at a given size, and puts state-dependent outlines around Dear ImGui
 * widgets. Text functions get a face from ui_font and scale it to the style's size, since the
 * loaded face may have another. The outlined widgets run the ImGui widget with its own border
 * switched off, then stroke over its rectangle, so they need a current window and must query the
 * item before another one is submitted. Dashed borders are split into spans first and painted edge
 * by edge.
 */
#include "main/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "main/theme.h"

namespace quorbel::main {

// [SECTION] Text

namespace {

// The code point at the start of text and the bytes it takes.
std::pair<ImWchar, std::size_t> next_glyph(std::string_view text) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, text.data(), text.data() + text.size());
    // At least one byte is consumed, so the loops that step through text by this length cannot
    // stall.
    if (n <= 0) return {static_cast<ImWchar>(0xFFFD), 1};
    // A code point too large for this build's ImWchar becomes U+FFFD but keeps its byte length, so
    // the caller still steps over the whole character.
    return {static_cast<ImWchar>(c <= IM_UNICODE_CODEPOINT_MAX ? c : 0xFFFD), static_cast<std::size_t>(n)};
}

}  // namespace

ImVec2 text_size(TextStyle style, std::string_view text) {
    // FLT_MAX lifts the width limit and 0.0f turns wrapping off. A newline in text still starts a
    // new row.
    return ui_font(style.family, style.size)
        ->CalcTextSizeA(style.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

std::string shorten_in_middle(TextStyle style, std::string_view text, float max_width) {
    if (text_size(style, text).x <= max_width) return std::string(text);
    // Where each character starts, and the end.
    std::vector<std::size_t> starts;
    // Cuts are made only at these byte offsets, so a multi-byte character is never split.
    for (std::size_t at = 0; at < text.size(); at += next_glyph(text.substr(at)).second) starts.push_back(at);
    // With the end recorded, a tail of 0 characters gives an empty substring, which joined(0)
    // relies on.
    starts.push_back(text.size());
    const std::size_t count = starts.size() - 1;
    const auto joined = [&](std::size_t kept) {
        // The odd character goes to the end, which holds a name's extension.
        const std::size_t head = kept / 2;
        // Of 9 characters "abcdefghi" with 5 kept, the head is 2 and the tail 3, giving "ab…ghi".
        const std::size_t tail = kept - head;
        return std::string(text.substr(0, starts[head])) + "\u2026" + std::string(text.substr(starts[count - tail]));
    };
    // The widest that fits: the width grows with every character kept.
    std::size_t fits = 0;
    std::size_t too_wide = count;
    // Binary search: too_wide starts at count because the whole text has already failed, and fits
    // starts at 0 without being measured, as "…" is the last resort. With 9 characters, 4 is tried
    // first; if it fits, 6 is next, then 5 or 7, until the two bounds are neighbours.
    while (too_wide - fits > 1) {
        const std::size_t kept = fits + (too_wide - fits) / 2;
        if (text_size(style, joined(kept)).x <= max_width) {
            fits = kept;
        } else {
            too_wide = kept;
        }
    }
    return joined(fits);
}

void draw_text(ImDrawList* painter, TextStyle style, ImVec2 at, Anchor anchor, ImU32 colour, std::string_view text) {
    const ImVec2 size = text_size(style, text);
    // The anchor affects x alone; both anchors centre vertically.
    const float x = anchor == Anchor::CentreCentre ? at.x - size.x * 0.5f : at.x;
    // Whole points keep the glyphs crisp.
    const ImVec2 pos(std::round(x), std::round(at.y - size.y * 0.5f));
    painter->AddText(ui_font(style.family, style.size), style.size, pos, colour, text.data(),
                     text.data() + text.size());
}

ScopedFont::ScopedFont(TextStyle style) : previous_scale_(ImGui::GetCurrentWindow()->FontWindowScale) {
    ImFont* font = ui_font(style.family, style.size);
    ImGui::PushFont(font);
    // The font of the nearest loaded size, drawn at the size asked for.
    const float base = font->FontSize * font->Scale * ImGui::GetIO().FontGlobalScale;
    // The window scale multiplies the font's base size: 15 points from a face loaded at 18, with
    // the other scales at 1, needs 15 / 18, about 0.83.
    ImGui::SetWindowFontScale(style.size / base);
}

ScopedFont::~ScopedFont() {
    // The scale belongs to the window and not to the font stack, so PopFont alone would leave
    // later text at the wrong size. The window that was current at construction must be current
    // again here. Scopes nest, as each restores the scale it found.
    ImGui::SetWindowFontScale(previous_scale_);
    ImGui::PopFont();
}

void label(TextStyle style, ImU32 colour, std::string_view text) {
    const ScopedFont font(style);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::PushTextWrapPos(0.0f);
    // Given a begin and an end, this needs no terminating null and prints percent signs as they
    // stand.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void spaced_label(TextStyle style, ImU32 colour, std::string_view text, float letter_spacing) {
    ImFont* font = ui_font(style.family, style.size);
    // Glyph advances are in units of the loaded size, so they are scaled to the size drawn.
    const float scale = style.size / font->FontSize;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float x = origin.x;
    float width = 0;
    while (!text.empty()) {
        const auto [glyph, length] = next_glyph(text);
        // Only the painted position is rounded; x itself keeps its fraction, so rounding errors
        // don't add up along the line.
        painter->AddText(font, style.size, ImVec2(std::round(x), origin.y), colour, text.data(), text.data() + length);
        const float advance = font->GetCharAdvance(glyph) * scale;
        // Leaves out the spacing after the last glyph: advances of 8 and 10 with a spacing of 2
        // give a width of 20, not 22.
        width = x + advance - origin.x;
        x += advance + letter_spacing;
        text.remove_prefix(length);
    }
    // Painting directly does not move the layout cursor, so this reserves the room the glyphs
    // took.
    ImGui::Dummy(ImVec2(width, style.size));
}

void vertical_space(float height) {
    ImGui::Dummy(ImVec2(0.0f, height));
    // Dummy moves the cursor down by height plus the item spacing, and this takes the spacing
    // back.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y);
}

// [SECTION] Outlines

ImU32 outline_colour(bool hovered, bool pressed, ImU32 idle) {
    // Tested first because a pressed widget is usually hovered too.
    if (pressed) return Theme::accent;
    // 179 of 255 is about 70 %.
    if (hovered) return at_alpha(Theme::accent, 179);
    return idle;
}

void outline_inside(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 colour, float rounding, float thickness) {
    // The painter already strokes a rectangle half a point inside its corners,
    // which puts a 1-point line exactly inside the edge; a wider one goes in
    // by the rest of its half width.
    const float inset = (thickness - 1.0f) * 0.5f;
    // A thickness of 3 gives an inset of 1, so the stroke is centred 1.5 points inside the edge
    // and covers 0 to 3.
    painter->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), colour, rounding, 0,
                     thickness);
}

bool outlined_checkbox(const char* label, bool* value) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool changed = ImGui::Checkbox(label, value);
    ImGui::PopStyleVar();
    const ImVec2 min = ImGui::GetItemRectMin();
    // The item's rectangle includes the label; the square is its left part, one frame height wide.
    const float side = ImGui::GetFrameHeight();
    outline_inside(ImGui::GetWindowDrawList(), min, ImVec2(min.x + side, min.y + side),
                   outline_colour(ImGui::IsItemHovered(), ImGui::IsItemActive(), ImGui::GetColorU32(ImGuiCol_Border)),
                   ImGui::GetStyle().FrameRounding);
    return changed;
}

bool begin_outlined_combo(const char* id, const char* selected_text) {
    // An open combo begins its list's window, so the frame's place, state and
    // painter are taken around it rather than from the last item.
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // BeginCombo moves the cursor and uses up any width set for the next item, so both are read
    // before it.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + ImGui::CalcItemWidth(), min.y + ImGui::GetFrameHeight());
    // The id is hashed from the current window's id stack, so it must be taken before the list's
    // window can become current.
    const ImGuiID widget = ImGui::GetID(id);
    const float rounding = ImGui::GetStyle().FrameRounding;
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool open = ImGui::BeginCombo(id, selected_text);
    ImGui::PopStyleVar();
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    outline_inside(painter, min, max,
                   outline_colour(g.HoveredId == widget, g.ActiveId == widget, ImGui::GetColorU32(ImGuiCol_Border)),
                   rounding);
    return open;
}

bool list_entry(const char* text, bool selected) {
    if (selected) {
        // Without these two colours the highlight would change under the pointer or while pressed.
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, Theme::selection);
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, Theme::selection);
    }
    // A click also closes the popup around the entry, which is Selectable's default.
    const bool clicked = ImGui::Selectable(text, selected);
    if (selected) ImGui::PopStyleColor(2);
    const bool hovered = ImGui::IsItemHovered();
    const bool pressed = ImGui::IsItemActive();
    // At rest an entry that is not selected has no outline.
    if (selected || hovered || pressed) {
        outline_inside(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                       selected ? Theme::accent : outline_colour(hovered, pressed, 0), 0.0f);
    }
    return clicked;
}

// [SECTION] Dashed outlines

namespace {

void paint_dashed_edge(ImDrawList* painter, ImVec2 a, ImVec2 b, ImU32 colour) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also turns away a length that is NaN.
    if (!(length > 0.0f)) return;
    const float scale = std::max(length, 1.0f);
    const ImVec2 d(dx / scale, dy / scale);
    // An edge from (10, 20) to (40, 20) has length 30 and gets lines at x 10–17, 22–29 and 34–40.
    for (const auto& [t0, t1] : dash_spans(length)) {
        painter->AddLine(ImVec2(a.x + d.x * t0, a.y + d.y * t0), ImVec2(a.x + d.x * t1, a.y + d.y * t1), colour,
                         DASH_STROKE);
    }
}

}  // namespace

std::vector<std::pair<float, float>> dash_spans(float length) {
    std::vector<std::pair<float, float>> spans;
    // NaN, infinite and negative lengths give no dashes, so the conversion to an integer below
    // gets a finite value.
    if (!(length > 0.0f) || !std::isfinite(length)) return spans;
    // Counting dashes in integers keeps the loop bounded whatever the length.
    const auto count = static_cast<long>(std::ceil(length / DASH_PERIOD));
    for (long k = 0; k < count; ++k) {
        const float t = static_cast<float>(k) * DASH_PERIOD;
        // Stops at a start that rounding has carried to length, which would give an empty or
        // backward span.
        if (!(t < length)) break;
        // A length of 30 gives (0, 7), (12, 19) and (24, 30), the last cut short; 24 gives just
        // the first two.
        spans.emplace_back(t, std::min(t + DASH_LENGTH, length));
    }
    return spans;
}

// The pattern starts afresh on each edge instead of running on round the corners, so each corner
// begins a dash.
void paint_dashed_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 colour) {
    paint_dashed_edge(painter, ImVec2(min.x, min.y), ImVec2(max.x, min.y), colour);
    paint_dashed_edge(painter, ImVec2(max.x, min.y), ImVec2(max.x, max.y), colour);
    paint_dashed_edge(painter, ImVec2(max.x, max.y), ImVec2(min.x, max.y), colour);
    paint_dashed_edge(painter, ImVec2(min.x, max.y), ImVec2(min.x, min.y), colour);
}

}  // namespace quorbel::main
