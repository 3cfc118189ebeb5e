/*
 * Moves queued events into the GUI's per-frame input state, strictly from the front, until one
 * would hide or reorder something this frame already took. That event and everything behind it
 * stay queued, and the result tells the caller to draw again for them. The record of changes
 * starts empty on each call, so the first event of a call is always taken and repeated calls drain
 * the queue.
 */
#include "platform/desktop/input_queue.h"

#include <algorithm>
#include <bitset>

namespace quorbel::platform {

namespace {

// Both counts come from ImGui's own arrays, so the bounds checks in feed follow their sizes.
constexpr std::size_t KEY_COUNT = sizeof(ImGuiIO::KeysDown) / sizeof(bool);
constexpr std::size_t BUTTON_COUNT = sizeof(ImGuiIO::MouseDown) / sizeof(bool);

// What this frame has already changed.
struct FrameChanges {
    std::bitset<BUTTON_COUNT> buttons;
    std::bitset<KEY_COUNT> keys;
    // The bitsets stop a second change of the same button or key; these flags hold back other
    // kinds of event, whichever button or key changed.
    bool any_button = false;
    bool any_key = false;
    bool characters = false;
};

// Joins one lambda per event type into a single visitor; an event type added to InputEvent without
// a handler in feed does not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

// When move, press, move and release arrive together, the first call takes the move and the press,
// stops at the second move and returns true; the second call takes the other two and returns
// false.
bool InputQueue::feed(ImGuiIO& io) {
    FrameChanges changed;
    while (!events_.empty()) {
        const InputEvent& event = events_.front();
        // Whether the event fits into this frame; it is applied when it does.
        const bool taken = std::visit(Overloaded{
                                          [&](const PointerMoved& e) {
                                              if (changed.any_button) return false;
                                              io.MousePos = ImVec2(e.x, e.y);
                                              return true;
                                          },
                                          [&](const PointerLeft&) {
                                              if (changed.any_button) return false;
                                              // ImGui's own value for "no mouse", so nothing stays
                                              // hovered at the last position.
                                              io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
                                              return true;
                                          },
                                          [&](const ButtonChanged& e) {
                                              const auto b = static_cast<std::size_t>(e.button);
                                              // An index outside the array, a negative one
                                              // included, counts as taken: refusing it would keep
                                              // it at the front and block the queue for good.
                                              if (b >= BUTTON_COUNT) return true;
                                              if (changed.buttons[b]) return false;
                                              changed.buttons[b] = true;
                                              changed.any_button = true;
                                              io.MouseDown[b] = e.down;
                                              return true;
                                          },
                                          [&](const Scrolled& e) {
                                              // Wheel steps add up instead of overwriting each
                                              // other, so any number of them fits into one frame.
                                              io.MouseWheelH += e.dx;
                                              io.MouseWheel += e.dy;
                                              return true;
                                          },
                                          [&](const KeyChanged& e) {
                                              const auto k = static_cast<std::size_t>(e.key);
                                              if (k >= KEY_COUNT) return true;
                                              if (changed.keys[k] || changed.characters) return false;
                                              changed.keys[k] = true;
                                              changed.any_key = true;
                                              io.KeysDown[k] = e.down;
                                              return true;
                                          },
                                          [&](const CharacterTyped& e) {
                                              if (changed.any_key) return false;
                                              changed.characters = true;
                                              io.AddInputCharacter(e.codepoint);
                                              return true;
                                          },
                                          [&](const ModifiersChanged& e) {
                                              // Modifiers travel with the key they belong to; a change
                                              // after a key of this frame waits for the next one.
                                              if (changed.any_key || changed.characters) return false;
                                              io.KeyCtrl = e.ctrl;
                                              io.KeyShift = e.shift;
                                              io.KeyAlt = e.alt;
                                              io.KeySuper = e.super;
                                              return true;
                                          },
                                          [&](const FocusChanged& e) {
                                              io.AddFocusEvent(e.focused);
                                              return true;
                                          },
                                      },
                                      event);
        if (!taken) break;
        events_.pop_front();
    }
    return !events_.empty();
}

}  // namespace quorbel::platform
