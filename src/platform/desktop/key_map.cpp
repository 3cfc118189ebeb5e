/*
 * Keeps one table that ties ImGui's named keys to GDK key symbols. A key's position in the table
 * serves as its index in ImGui's key states: install_key_map tells ImGui these positions and
 * key_index finds them for incoming events. Both read the same table, so entries can be reordered
 * together without breaking the match.
 */
#include "platform/desktop/key_map.h"

#include <gdk/gdkkeysyms.h>

#include <array>
#include <utility>

namespace quorbel::platform {

namespace {

// (GUI key, key symbols); the index of an entry is its key state index.
struct KeyEntry {
    // Used as the index into io.KeyMap.
    ImGuiKey key;
    unsigned keyval;
    // A second symbol for the same key, such as the one Shift+Tab sends or a letter's upper case;
    // keys without one repeat keyval.
    unsigned alternative;
};

constexpr std::array<KeyEntry, 22> KEYS{{
    {ImGuiKey_Tab, GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab},
    {ImGuiKey_LeftArrow, GDK_KEY_Left, GDK_KEY_KP_Left},
    {ImGuiKey_RightArrow, GDK_KEY_Right, GDK_KEY_KP_Right},
    {ImGuiKey_UpArrow, GDK_KEY_Up, GDK_KEY_KP_Up},
    {ImGuiKey_DownArrow, GDK_KEY_Down, GDK_KEY_KP_Down},
    {ImGuiKey_PageUp, GDK_KEY_Page_Up, GDK_KEY_KP_Page_Up},
    {ImGuiKey_PageDown, GDK_KEY_Page_Down, GDK_KEY_KP_Page_Down},
    {ImGuiKey_Home, GDK_KEY_Home, GDK_KEY_KP_Home},
    {ImGuiKey_End, GDK_KEY_End, GDK_KEY_KP_End},
    {ImGuiKey_Insert, GDK_KEY_Insert, GDK_KEY_KP_Insert},
    {ImGuiKey_Delete, GDK_KEY_Delete, GDK_KEY_KP_Delete},
    {ImGuiKey_Backspace, GDK_KEY_BackSpace, GDK_KEY_BackSpace},
    {ImGuiKey_Space, GDK_KEY_space, GDK_KEY_KP_Space},
    {ImGuiKey_Enter, GDK_KEY_Return, GDK_KEY_ISO_Enter},
    {ImGuiKey_Escape, GDK_KEY_Escape, GDK_KEY_Escape},
    {ImGuiKey_KeyPadEnter, GDK_KEY_KP_Enter, GDK_KEY_KP_Enter},
    {ImGuiKey_A, GDK_KEY_a, GDK_KEY_A},
    {ImGuiKey_C, GDK_KEY_c, GDK_KEY_C},
    {ImGuiKey_V, GDK_KEY_v, GDK_KEY_V},
    {ImGuiKey_X, GDK_KEY_x, GDK_KEY_X},
    {ImGuiKey_Y, GDK_KEY_y, GDK_KEY_Y},
    {ImGuiKey_Z, GDK_KEY_z, GDK_KEY_Z},
}};

}  // namespace

// Needs the current ImGui context's io, before the first frame. ImGuiKey_Enter, for example, maps
// to 13, its place in the table.
void install_key_map(ImGuiIO& io) {
    for (std::size_t i = 0; i < KEYS.size(); ++i) io.KeyMap[KEYS[i].key] = static_cast<int>(i);
}

// A linear search; both "a" and "A" give 16, so Shift and Caps Lock do not change which key is
// reported.
std::optional<int> key_index(unsigned keyval) {
    for (std::size_t i = 0; i < KEYS.size(); ++i) {
        if (KEYS[i].keyval == keyval || KEYS[i].alternative == keyval) return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace quorbel::platform
