/*
 * Checks directory listing and entry lookup against real entries in a temporary directory. Listing
 * yields names and the directory's device; type, size and device of an entry come from a second
 * lookup by path. That lookup describes a link itself, while names_directory looks through it.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace quorbel::platform {
namespace {

TEST(DirectoryListing, ListsNamesAndTellsEntryTypesWithoutFollowingLinks) {
    const testing::TempDir dir;
    dir.write("file.txt", "12345");
    dir.write("sub/inner", "x");
    std::filesystem::create_directory_symlink(dir.path() / "sub", dir.path() / "link");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);

    auto listing = list_directory(dir.path());
    ASSERT_TRUE(listing) << listing.error();
    std::vector<std::string> names;
    for (const DirectoryEntry& e : listing->entries) names.push_back(e.name);
    // The file system decides the order of a listing, so the names are sorted before comparing.
    // sub/inner must not appear: the listing goes one level deep.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "file.txt", "link", "sub"}));

    struct Case {
        const char* name;
        EntryType type;
    };
    // link points at a directory, so a lookup that followed it would report Directory here.
    for (const Case c : {Case{"file.txt", EntryType::RegularFile}, Case{"sub", EntryType::Directory},
                         Case{"link", EntryType::SymbolicLink}, Case{"fifo", EntryType::Special}}) {
        auto attributes = entry_attributes(dir.path() / c.name);
        ASSERT_TRUE(attributes) << c.name;
        EXPECT_EQ(attributes->type, c.type) << c.name;
        EXPECT_EQ(attributes->device, listing->device) << c.name;
    }
    EXPECT_EQ(entry_attributes(dir.path() / "file.txt")->size, 5u);

    EXPECT_TRUE(names_directory(dir.path() / "link")) << "the top-level test follows links";
    EXPECT_FALSE(names_directory(dir.path() / "file.txt"));
}

TEST(DirectoryListing, FailuresCarryTheSystemText) {
    const testing::TempDir dir;
    auto listing = list_directory(dir.path() / "absent");
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error(), "No such file or directory");
    // write returns the new file's path, so this tries to list a regular file.
    EXPECT_FALSE(list_directory(dir.write("plain", "x")));
    EXPECT_FALSE(entry_attributes(dir.path() / "absent"));
}

}  // namespace
}  // namespace quorbel::platform
