#include "analysis/formats/extension_kinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

namespace quorbel::analysis {
namespace {

struct ExtensionGroup {
    RegionKind kind;
    std::initializer_list<std::string_view> extensions;
};

// Each extension appears in at most one group, so the order of the groups
// does not matter.
const std::array<ExtensionGroup, 5>& extension_groups() {
    static const std::array<ExtensionGroup, 5> groups{{
        {RegionKind::Code,
         {"o", "a", "so", "exe", "dll", "dex", "pyd", "sys", "ocx", "lib", "elf", "oat", "art",
          "node", "wasm", "odex", "vdex", "dylib", "class"}},
        {RegionKind::Resources,
         {"png", "jpg", "gif", "ico", "bmp", "ttf", "otf", "wav", "mp3", "ogg", "mp4", "m4a",
          "cur", "svg", "car", "nib", "pak", "jpeg", "webp", "icns", "woff", "arsc", "woff2"}},
        {RegionKind::Text,
         {"md",   "js",   "ts",   "py",   "mf",    "sf",     "kt",      "rb",        "sh",
          "xml",  "txt",  "htm",  "css",  "mjs",   "lua",    "ini",     "cfg",       "yml",
          "ps1",  "csv",  "bat",  "cmd",  "json",  "html",   "yaml",    "toml",      "psd1",
          "psm1", "java", "plist", "nuspec", "strings", "properties"}},
        {RegionKind::Signature, {"ec", "rsa", "dsa", "p7s", "p7x", "cat"}},
        {RegionKind::Debug, {"pdb", "map", "dsym", "dwarf"}},
    }};
    return groups;
}

}  // namespace

RegionKind region_kind_for_extension(std::string_view name) {
    const std::string ext = lowercase_extension(name);
    if (ext.empty()) return RegionKind::Data;
    for (const ExtensionGroup& group : extension_groups()) {
        if (std::ranges::find(group.extensions, std::string_view(ext)) != group.extensions.end())
            return group.kind;
    }
    return RegionKind::Data;
}

}  // namespace quorbel::analysis
