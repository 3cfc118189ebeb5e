/*
 * Builds one frame of the window. App::update first takes in messages, a due repaint and dropped
 * files, then draws the side panel, the central panel beside it and the drop overlay above both.
 * The requests for later frames come last, so they judge the state as the panels left it.
 */
#include "main/update.h"

#include <imgui.h>

#include <algorithm>

#include "main/central_view.h"
#include "main/controls_panel.h"
#include "main/frame_timing.h"
#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

namespace {

// The panels scroll only inside the side panel's own scroll area.
constexpr ImGuiWindowFlags PANEL_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

// The cast truncates, but the intervals passed here are whole milliseconds (60 and 250).
std::chrono::milliseconds as_delay(std::chrono::nanoseconds interval) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(interval);
}

// A fixed window of the root area without title, border or rounding, as
// both panels are; ImGui::End closes it.
void begin_panel(const char* id, ImVec2 pos, ImVec2 size, ImVec2 padding, ImU32 fill) {
    // Set anew on every frame, so the panel follows the viewport when it is resized.
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
    ImGui::Begin(id, nullptr, PANEL_FLAGS);
    // Begin has already taken these values, so popping them here keeps them away from child areas
    // and pop-ups inside the panel. The count must match the three pushes above.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
}

void side_panel(App& app, const platform::GuiHandle& gui, const ImGuiViewport& viewport) {
    begin_panel("controls", viewport.WorkPos, ImVec2(CONTROLS_WIDTH, viewport.WorkSize.y), ImVec2(22.0f, 20.0f),
                Theme::panel);
    controls_scroll(app, gui);
    ImGui::End();
}

void central_panel(App& app, const platform::GuiHandle& gui, const ImGuiViewport& viewport) {
    const ImVec2 pos(viewport.WorkPos.x + CONTROLS_WIDTH, viewport.WorkPos.y);
    // A viewport narrower than the side panel gives 0, not a negative width; one 1360 wide leaves
    // 1008.
    const ImVec2 size(std::max(0.0f, viewport.WorkSize.x - CONTROLS_WIDTH), viewport.WorkSize.y);
    begin_panel("central", pos, size, ImVec2(0.0f, 0.0f), Theme::backdrop);
    central_view(app, gui, ScreenRect{pos, ImVec2(pos.x + size.x, pos.y + size.y)});
    ImGui::End();
}

void drop_overlay(const ImGuiViewport& viewport) {
    // The foreground list is drawn over all windows, so the overlay covers both panels.
    ImDrawList* painter = ImGui::GetForegroundDrawList();
    const ImVec2 min = viewport.Pos;
    const ImVec2 max(viewport.Pos.x + viewport.Size.x, viewport.Pos.y + viewport.Size.y);
    // Divided back to straight alpha this is 9, 9, 15 at 215: (8 * 255 + 107) / 215 = 9.
    painter->AddRectFilled(min, max, from_premultiplied(8, 8, 13, 215));
    paint_dashed_rect(painter, ImVec2(min.x + 28.0f, min.y + 28.0f), ImVec2(max.x - 28.0f, max.y - 28.0f),
                      Theme::accent);
    draw_text(painter, TextStyle{28.0f}, ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), Anchor::CentreCentre,
              Theme::text, "Release to read its bytes");
}

}  // namespace

std::vector<std::filesystem::path> collect_dropped_paths(std::span<const platform::DroppedFile> dropped) {
    std::vector<std::filesystem::path> paths;
    for (const platform::DroppedFile& file : dropped) {
        if (file.path) paths.push_back(*file.path);
    }
    return paths;
}

void controls_scroll(App& app, const platform::GuiHandle& gui) {
    // A size of 0 takes all the space left in the panel. EndChild must follow whatever BeginChild
    // returns.
    ImGui::BeginChild("controls-scroll", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_NoBackground);
    controls_panel(app, gui);
    ImGui::EndChild();
}

void App::update(const platform::GuiHandle& gui) {
    drain_messages(gui);

    // Only a frame can notice that the debounce is over, so this relies on the busy frames
    // requested below: with frames 60 and 120 ms after a change, the first is too early and the
    // second starts the paint.
    if (repaint_due(dirty, genome != nullptr, elapsed_between(settings_changed_at, Clock::now()))) {
        start_paint(gui);
    }

    const std::vector<std::filesystem::path> dropped = collect_dropped_paths(gui->dropped_files());
    // Of several dropped files only the first is opened.
    if (!dropped.empty()) open_source(gui, dropped.front());

    const ImGuiViewport& viewport = *ImGui::GetMainViewport();
    side_panel(*this, gui, viewport);
    central_panel(*this, gui, viewport);

    if (gui->files_hovering()) drop_overlay(viewport);

    const bool job_running = analysing || painting || exporting;
    if (wants_busy_frames(job_running, dirty, genome != nullptr)) {
        gui->request_frame_after(as_delay(BUSY_REPAINT_INTERVAL));
    }

    if (toast) {
        if (toast_expired(elapsed_between(toast->shown_at, Clock::now()))) {
            // This frame still draws the card; without one more frame an
            // idle window would show it until the next input.
            toast.reset();
            gui->request_frame();
        } else {
            // Nothing else need wake an idle window, so these frames are what lets the toast's age
            // be checked again.
            gui->request_frame_after(as_delay(TOAST_REPAINT_INTERVAL));
        }
    }
}

}  // namespace quorbel::main
