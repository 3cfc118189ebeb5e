#include "analysis/formats/folder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "analysis/formats/extension_kinds.h"
#include "common/utf8.h"
#include "platform/file.h"

namespace quorbel::analysis {

namespace {

// The path below the root, as text with '/' between its parts; empty when
// the path does not lie below the root.
std::string relative_name_of(const std::filesystem::path& root, const std::filesystem::path& path) {
    const std::string& full = path.native();
    const std::string& prefix = root.native();
    if (full.size() < prefix.size() || full.compare(0, prefix.size(), prefix) != 0) return {};
    std::string_view rest = std::string_view(full).substr(prefix.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    std::string text = decode_utf8_lossy(rest);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

RegionKind file_region_kind(std::span<const std::uint8_t> bytes, std::string_view relative_name) {
    // Executables and libraries are code whatever they are called.
    if (starts_with_bytes(bytes, "MZ") || starts_with_bytes(bytes,
                                                            "\x7f"
                                                            "ELF"))
        return RegionKind::Code;
    return region_kind_for_extension(relative_name);
}

// What the bundle will hold if every file reads as walked, so that it is
// allocated once rather than grown (and copied) file by file.
std::uint64_t planned_bundle_size(const std::vector<WalkedFile>& found) {
    std::uint64_t total = 0;
    for (const WalkedFile& file : found)
        if (file.size <= FOLDER_MAX_BYTES - total) total += file.size;
    return total;
}

}  // namespace

bool compare_file_names(const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) {
    const std::size_t common = std::min(a.name.size(), b.name.size());
    const int order = std::memcmp(a.name.data(), b.name.data(), common);
    return order != 0 ? order < 0 : a.name.size() < b.name.size();
}

void walk_folder(const std::filesystem::path& root, const std::filesystem::path& folder, std::uint32_t depth,
                 std::vector<WalkedFile>& found) {
    if (depth > FOLDER_MAX_DEPTH || found.size() >= FOLDER_MAX_FILES) return;
    std::expected<platform::DirectoryListing, std::string> listing = platform::list_directory(folder);
    if (!listing) return;
    std::vector<platform::DirectoryEntry>& entries = listing->entries;
    // Names within one folder are unique, so any sort gives the one order.
    std::sort(entries.begin(), entries.end(), compare_file_names);

    for (const platform::DirectoryEntry& entry : entries) {
        const std::filesystem::path path = folder / entry.name;
        const std::expected<platform::EntryAttributes, std::string> attributes = platform::entry_attributes(path);
        if (!attributes) continue;
        switch (attributes->type) {
            case platform::EntryType::SymbolicLink:
                // Never followed, wherever it points.
                continue;
            case platform::EntryType::Special:
                // A FIFO, socket or device: reading one may block forever or
                // never end.
                continue;
            case platform::EntryType::Directory:
                // A folder on another file system is a mount point, which is
                // left alone like a link.
                if (listing->device && attributes->device != *listing->device) continue;
                walk_folder(root, path, depth + 1, found);
                if (found.size() >= FOLDER_MAX_FILES) return;
                continue;
            case platform::EntryType::RegularFile:
                if (attributes->size == 0) continue;
                found.push_back(WalkedFile{relative_name_of(root, path), path, attributes->size});
                if (found.size() >= FOLDER_MAX_FILES) return;
                continue;
        }
    }
}

std::expected<FolderBundle, std::string> collect_folder(const std::filesystem::path& folder, CancelFlag cancel) {
    const std::string no_files = "the folder contains no readable files";
    std::vector<WalkedFile> found;
    walk_folder(folder, folder, 0, found);
    if (found.empty()) return std::unexpected(no_files);

    FolderBundle bundle;
    bundle.bytes.reserve(static_cast<std::size_t>(planned_bundle_size(found)));
    std::uint64_t total = 0;
    for (const WalkedFile& file : found) {
        if (cancelled(cancel)) return std::unexpected(std::string("analysis cancelled"));
        // Later, smaller files may still fit.
        if (file.size > FOLDER_MAX_BYTES - total) continue;
        // A file that grew since the walk is read only up to the cap.
        const std::expected<std::uint64_t, std::string> read =
            platform::read_regular_file(file.path, FOLDER_MAX_BYTES - total, bundle.bytes);
        if (!read || *read == 0) continue;
        const std::uint64_t n = *read;
        const std::span<const std::uint8_t> content = std::span(bundle.bytes).subspan(static_cast<std::size_t>(total));
        bundle.files.push_back(
            new_region_span(file.relative_name, file_region_kind(content, file.relative_name), total, n));
        if (lowercase_extension(file.relative_name) == "exe" &&
            (!bundle.main_executable || n > bundle.main_executable->end - bundle.main_executable->start))
            bundle.main_executable = ByteRange{total, total + n};
        total += n;
    }
    if (total == 0) return std::unexpected(no_files);
    return bundle;
}

FormatInfo describe_folder(std::vector<RegionSpan> files) {
    FormatInfo info = new_format_info(FileKind::Folder, fmt::format("application folder ({} files)", files.size()));
    info.regions = std::move(files);
    return info;
}

}  // namespace quorbel::analysis
