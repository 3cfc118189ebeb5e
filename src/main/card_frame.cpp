/*
 * Lets a card's fill lie beneath widgets that are submitted before it. The constructor opens a
 * group on draw channel 1; the destructor measures the group, paints the fill on channel 0 and
 * merges the two. The object's scope must therefore enclose the widgets, within one ImGui window.
 */
#include "main/card_frame.h"

#include <imgui_internal.h>

namespace quorbel::main {

CardFrame::CardFrame(float margin, float rounding, ImU32 fill)
    : margin_(margin),
      rounding_(rounding),
      fill_(fill),
      start_(ImGui::GetCursorScreenPos()),
      width_(ImGui::GetContentRegionAvail().x) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DrawList->ChannelsSplit(2);
    window->DrawList->ChannelsSetCurrent(1);
    // The content sees the frame's inner width as its available width, so
    // that wrapping and full-width widgets stop at the right margin.
    saved_content_right_ = window->ContentRegionRect.Max.x;
    saved_work_right_ = window->WorkRect.Max.x;
    window->ContentRegionRect.Max.x = start_.x + width_ - margin_;
    window->WorkRect.Max.x = start_.x + width_ - margin_;
    ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_, start_.y + margin_));
    ImGui::BeginGroup();
}

CardFrame::~CardFrame() {
    ImGui::EndGroup();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->ContentRegionRect.Max.x = saved_content_right_;
    window->WorkRect.Max.x = saved_work_right_;
    // Right after EndGroup the last item is the group itself. Content 50 high with a margin of 10
    // makes a card 70 high.
    const float bottom = ImGui::GetItemRectMax().y + margin_;
    window->DrawList->ChannelsSetCurrent(0);
    window->DrawList->AddRectFilled(start_, ImVec2(start_.x + width_, bottom), fill_, rounding_);
    window->DrawList->ChannelsMerge();
    // The Dummy claims the whole card, margins included, so the next widget starts below it.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(ImVec2(width_, bottom - start_.y));
}

}  // namespace quorbel::main
