#pragma once
// A filled frame around widgets of unknown height: the widgets are laid out
// first, inside the margin, and the fill is painted beneath them after.
#include <imgui.h>

namespace quorbel::main {

class CardFrame {
public:
    CardFrame(float margin, float rounding, ImU32 fill);
    ~CardFrame();
    CardFrame(const CardFrame&) = delete;
    CardFrame& operator=(const CardFrame&) = delete;

private:
    float margin_;
    float rounding_;
    ImU32 fill_;
    ImVec2 start_;
    float width_;
    float saved_content_right_;
    float saved_work_right_;
};

}  // namespace quorbel::main
