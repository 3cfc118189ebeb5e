#include "main/export_name.h"

#include <fmt/format.h>

#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::main {

namespace {

bool keeps_in_stem(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    return is_alphanumeric(c);
}

std::string_view strip_dashes(std::string_view text) {
    while (!text.empty() && text.front() == '-') text.remove_prefix(1);
    while (!text.empty() && text.back() == '-') text.remove_suffix(1);
    return text;
}

// The longest prefix of valid UTF-8 text that is at most max_bytes long and
// ends between two code points.
std::string_view cut_at_character(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Continuation bytes are 10xxxxxx; back up to the start of the cut one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string sanitize_file_stem(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : decode_code_points(text)) {
        if (keeps_in_stem(c)) {
            append_utf8(out, c);
        } else {
            out.push_back('-');
        }
    }
    return out;
}

std::string export_file_name(std::string_view title, art::Style style, std::uint32_t variation) {
    std::string suffix = fmt::format("-quorbel-{}", art::style_identifier(style));
    if (variation != 0) suffix += fmt::format("-{}", variation);
    const std::string stem = to_lower(strip_dashes(sanitize_file_stem(title)));
    const std::size_t budget = MAX_FILE_NAME_BYTES - suffix.size() - std::string_view(".png").size();
    return std::string(strip_dashes(cut_at_character(stem, budget))) + suffix;
}

std::filesystem::path with_png_extension(const std::filesystem::path& chosen) {
    const std::string name = chosen.filename().string();
    if (name.empty() || name == "." || name == "..") return chosen;
    if (name.find('.', 1) != std::string::npos) return chosen;
    std::filesystem::path out = chosen;
    out += ".png";
    return out;
}

std::optional<std::filesystem::path> choose_export_path(
    const SaveDialogFn& ask, const PathExistsFn& exists, const std::string& proposed_name,
    const std::optional<std::filesystem::path>& start_folder) {
    // Each round needs the user to pick an existing bare name again; the
    // bound only keeps a scripted dialog from looping for ever.
    constexpr int MAX_ASKS = 64;
    std::string proposal = proposed_name;
    std::optional<std::filesystem::path> folder = start_folder;
    for (int ask_count = 0; ask_count < MAX_ASKS; ++ask_count) {
        const std::optional<std::filesystem::path> chosen = ask(proposal, folder);
        if (!chosen) return std::nullopt;
        const std::filesystem::path path = with_png_extension(*chosen);
        if (path == *chosen || !exists(path)) return path;
        proposal = path.filename().string();
        folder = path.parent_path();
    }
    return std::nullopt;
}

}  // namespace quorbel::main
