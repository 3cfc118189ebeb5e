#include "analysis/formats/extension_kinds.h"

#include <algorithm>
#include <span>
#include <string>

namespace quorbel::analysis {
namespace {

constexpr std::string_view CODE_EXTENSIONS[] = {
    "o",   "a",   "so",  "exe",  "dll",  "dex",  "pyd",  "sys",   "ocx",   "lib",
    "elf", "oat", "art", "node", "wasm", "odex", "vdex", "dylib", "class",
};
constexpr std::string_view RESOURCE_EXTENSIONS[] = {
    "png", "jpg", "gif", "ico", "bmp", "ttf",  "otf",  "wav",  "mp3",  "ogg",  "mp4",   "m4a",
    "cur", "svg", "car", "nib", "pak", "jpeg", "webp", "icns", "woff", "arsc", "woff2",
};
constexpr std::string_view TEXT_EXTENSIONS[] = {
    "md",   "js",   "ts",   "py",   "mf",   "sf",   "kt",   "rb",    "sh",     "xml",     "txt",
    "htm",  "css",  "mjs",  "lua",  "ini",  "cfg",  "yml",  "ps1",   "csv",    "bat",     "cmd",
    "json", "html", "yaml", "toml", "psd1", "psm1", "java", "plist", "nuspec", "strings", "properties",
};
constexpr std::string_view SIGNATURE_EXTENSIONS[] = {"ec", "rsa", "dsa", "p7s", "p7x", "cat"};
constexpr std::string_view DEBUG_EXTENSIONS[] = {"pdb", "map", "dsym", "dwarf"};

// Pairs a kind with a view of its table, so tables of different lengths fit in one array.
struct ExtensionGroup {
    RegionKind kind;
    std::span<const std::string_view> extensions;
};

// Each extension appears in at most one group, so the order of the groups
// does not matter.
constexpr ExtensionGroup GROUPS[] = {
    {RegionKind::Code, CODE_EXTENSIONS},   {RegionKind::Resources, RESOURCE_EXTENSIONS},
    {RegionKind::Text, TEXT_EXTENSIONS},   {RegionKind::Signature, SIGNATURE_EXTENSIONS},
    {RegionKind::Debug, DEBUG_EXTENSIONS},
};

}  // namespace

RegionKind region_kind_for_extension(std::string_view name) {
    const std::string ext = lowercase_extension(name);
    if (ext.empty()) return RegionKind::Data;
    for (const ExtensionGroup& group : GROUPS) {
        if (std::ranges::find(group.extensions, std::string_view(ext)) != group.extensions.end()) return group.kind;
    }
    return RegionKind::Data;
}

}  // namespace quorbel::analysis
