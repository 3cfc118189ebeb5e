/*
 * Wraps POSIX directory and stat calls, keeping no state between them. Listing yields names alone,
 * so the type or size of an entry takes a separate call by path; failures carry the system's error
 * text, except in the yes-or-no folder test.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/system_error.h"

namespace quorbel::platform {

std::expected<DirectoryListing, std::string> list_directory(const std::filesystem::path& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return std::unexpected(system_error_text(errno));
    DirectoryListing listing;
    struct stat st {};
    // When fstat fails, device stays empty and the listing still goes ahead.
    if (::fstat(::dirfd(dir), &st) == 0) listing.device = static_cast<std::uint64_t>(st.st_dev);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) break;  // the end, or an error: what was read stands
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        listing.entries.push_back(DirectoryEntry{std::string(entry->d_name)});
    }
    ::closedir(dir);
    return listing;
}

std::expected<EntryAttributes, std::string> entry_attributes(const std::filesystem::path& path) {
    struct stat st {};
    // With lstat a dangling link still succeeds and is reported as a link, where stat would fail.
    if (::lstat(path.c_str(), &st) != 0) return std::unexpected(system_error_text(errno));
    EntryAttributes attributes;
    if (S_ISLNK(st.st_mode)) attributes.type = EntryType::SymbolicLink;
    else if (S_ISDIR(st.st_mode)) attributes.type = EntryType::Directory;
    else if (S_ISREG(st.st_mode)) attributes.type = EntryType::RegularFile;
    // st_size is signed: a negative value cast directly would become a huge size.
    attributes.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    attributes.device = static_cast<std::uint64_t>(st.st_dev);
    return attributes;
}

bool names_directory(const std::filesystem::path& path) {
    struct stat st {};
    // A missing path, a dangling link and a refused lookup all give false.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace quorbel::platform
