#pragma once
// The window's input, queued between frames and fed to the GUI at most one
// change per button or key per frame. The GUI reads input as a state per
// frame, not as a stream: a press and its release arriving between two
// frames would cancel out and the click be lost, so a frame takes events
// only until one would overwrite a change it already holds. A pointer move
// after a button change waits for the next frame too (the click lands where
// it was pressed), and typed characters never share a frame with editing
// keys (the order of "type a, press backspace" is kept).
#include <cstdint>
#include <deque>
#include <variant>

#include <imgui.h>

namespace quorbel::platform {

struct PointerMoved {
    float x = 0;  // logical points in the window
    float y = 0;
};
struct PointerLeft {};
struct ButtonChanged {
    int button = 0;  // 0 primary, 1 secondary, 2 middle
    bool down = false;
};
struct Scrolled {
    float dx = 0;  // in lines, right and up positive
    float dy = 0;
};
struct KeyChanged {
    int key = 0;  // index into the GUI's key states
    bool down = false;
};
struct CharacterTyped {
    std::uint32_t codepoint = 0;
};
struct ModifiersChanged {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};
struct FocusChanged {
    bool focused = false;
};

using InputEvent = std::variant<PointerMoved, PointerLeft, ButtonChanged, Scrolled, KeyChanged, CharacterTyped,
                                ModifiersChanged, FocusChanged>;

class InputQueue {
public:
    void push(InputEvent event) { events_.push_back(event); }
    // Applies this frame's share of the queue to io; true when events are
    // left for later frames.
    bool feed(ImGuiIO& io);
    bool empty() const { return events_.empty(); }

private:
    std::deque<InputEvent> events_;
};

}  // namespace quorbel::platform
