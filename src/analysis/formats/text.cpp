// Text and scripts. The test looks only at the head of the input and counts
// every byte from 128 up as text, so UTF-8 in any script (and any other 8-bit
// text encoding) passes; what must be rare is control bytes.
#include <algorithm>
#include <array>
#include <utility>

#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

constexpr std::uint64_t TEXT_TEST_SPAN = 65536;
constexpr double TEXT_SHARE = 0.95;

bool is_text_byte(std::uint8_t b) { return b == 9 || b == 10 || b == 13 || (b >= 32 && b != 127); }

bool looks_like_text(Bytes bytes) {
    const Bytes head = *slice(bytes, 0, std::min<std::uint64_t>(bytes.size(), TEXT_TEST_SPAN));
    const auto count = std::ranges::count_if(head, is_text_byte);
    return static_cast<double>(count) > TEXT_SHARE * static_cast<double>(head.size());
}

std::string_view text_description(std::string_view ext) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> scripts{{
        {"", "text"},
        {"py", "Python script"},
        {"js", "JavaScript source"},
        {"mjs", "JavaScript source"},
        {"cjs", "JavaScript source"},
        {"sh", "shell script"},
        {"bash", "shell script"},
        {"rb", "Ruby script"},
        {"pl", "Perl script"},
        {"ps1", "PowerShell script"},
        {"psm1", "PowerShell script"},
        {"bat", "batch script"},
        {"cmd", "batch script"},
        {"lua", "Lua script"},
    }};
    const auto found = std::ranges::find(scripts, ext, &std::pair<std::string_view, std::string_view>::first);
    return found != scripts.end() ? found->second : "text document";
}

}  // namespace

std::optional<FormatInfo> describe_text(Bytes bytes, std::string_view ext) {
    if (!looks_like_text(bytes)) return std::nullopt;
    return new_format_info(FileKind::Text, text_description(ext));
}

}  // namespace quorbel::analysis
