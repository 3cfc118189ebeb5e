#pragma once
// Naming an export: the file name proposed in the save dialog, and the path
// finally written once the dialog has answered.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "art/settings.h"

namespace quorbel::main {

// The longest file name (in bytes) that common file systems accept.
constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// Every character that is neither an ASCII letter or digit nor a non-ASCII
// alphabetic or numeric character becomes one "-"; runs are kept as they are.
std::string sanitize_file_stem(std::string_view text);

// "{stem}-quorbel-{style}", then "-{variation}" when it is not 0, where stem
// is the title sanitised, stripped of "-" at both ends and lower-cased, and
// cut at a character boundary so that the name plus ".png" fits in
// MAX_FILE_NAME_BYTES (stripped of "-" again after the cut). style is a
// resolved style, never Auto.
std::string export_file_name(std::string_view title, art::Style style, std::uint32_t variation);

// The dialog's answer with "png" as its extension when its last component
// has none (no dot after the first character). A path without a last
// component (empty, a root, "..") is returned unchanged: nothing names a
// file to extend.
std::filesystem::path with_png_extension(const std::filesystem::path& chosen);

// Asks the save dialog with a proposed file name and start folder; nothing
// when dismissed.
using SaveDialogFn = std::function<std::optional<std::filesystem::path>(
    const std::string& proposed_name, const std::optional<std::filesystem::path>& start_folder)>;
using PathExistsFn = std::function<bool(const std::filesystem::path&)>;

// The dialog confirms replacing the file it was shown, but not the one that
// appending ".png" makes of a bare name: when that one exists, the dialog is
// asked again proposing it, so nothing is replaced without consent. Nothing
// when the user dismisses the dialog (or keeps answering with existing bare
// names past a generous bound).
std::optional<std::filesystem::path> choose_export_path(
    const SaveDialogFn& ask, const PathExistsFn& exists, const std::string& proposed_name,
    const std::optional<std::filesystem::path>& start_folder);

}  // namespace quorbel::main
