#include "main/export_path.h"

#include <system_error>

namespace quorbel::main {

bool lacks_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    if (name.empty() || name == "..") return true;
    return name.find('.', 1) == std::string::npos;
}

std::optional<std::filesystem::path> ask_export_path(platform::Gui& gui, platform::SaveFileDialog dialog) {
    // Each round either ends or proposes a name that exists, which the user
    // must confirm or change; dismissing the dialog ends it.
    for (;;) {
        std::optional<std::filesystem::path> picked = gui.save_file(dialog);
        if (!picked) return std::nullopt;
        if (!lacks_extension(*picked)) return picked;
        picked->replace_extension("png");
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(*picked, error))) return picked;
        // The dialog confirmed a name without ".png": show it the name that
        // would be replaced, in its folder, and let it ask.
        dialog.proposed_name = picked->filename().string();
        dialog.start_folder = picked->parent_path();
    }
}

}  // namespace quorbel::main
