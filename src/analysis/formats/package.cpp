#include "analysis/formats/package.h"

#include <algorithm>

namespace quorbel::analysis {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

template <typename Pred>
bool any_name(std::span<const std::string> names, Pred pred) {
    return std::ranges::any_of(names, [&](const std::string& n) { return pred(std::string_view(n)); });
}

bool any_ends_with(std::span<const std::string> names, std::string_view suffix) {
    return any_name(names, [&](std::string_view n) { return n.ends_with(suffix); });
}

bool any_contains(std::span<const std::string> names, std::string_view part) {
    return any_name(names, [&](std::string_view n) { return n.find(part) != std::string_view::npos; });
}

}  // namespace

bool has_entry_named(std::span<const std::string> names, std::string_view name) {
    return any_name(names, [&](std::string_view n) { return equals_ascii_case_insensitive(n, name); });
}

std::string_view package_description(std::span<const std::string> names, std::string_view ext, bool starts_with_mz) {
    if (has_entry_named(names, "AndroidManifest.xml") && any_ends_with(names, ".dex")) return "Android package (APK)";
    if (has_entry_named(names, "base/manifest/AndroidManifest.xml")) return "Android app bundle (AAB)";
    if (any_name(names, [](std::string_view n) { return n.starts_with("Payload/"); }) && any_contains(names, ".app/"))
        return "iOS app package (IPA)";
    if (has_entry_named(names, "AppxManifest.xml") || has_entry_named(names, "AppxBlockMap.xml"))
        return "MSIX / AppX package";
    if (any_ends_with(names, ".nuspec")) return "NuGet package";
    if (has_entry_named(names, "extension.vsixmanifest")) return "Visual Studio extension (VSIX)";
    if (any_contains(names, ".dist-info/")) return "Python wheel";
    if (has_entry_named(names, "META-INF/MANIFEST.MF") || ext == "jar" || any_ends_with(names, ".class")) {
        if (ext == "war") return "Java web archive (WAR)";
        if (ext == "ear") return "Java enterprise archive (EAR)";
        return "Java archive (JAR)";
    }
    if (ext == "xpi" || (ext == "crx" && has_entry_named(names, "manifest.json"))) return "browser extension";
    if (starts_with_mz) return "self-extracting archive";
    return "ZIP archive";
}

}  // namespace quorbel::analysis
