/*
 * Pins the exact identity text and the seeds taken from it or from a digest. A product name, when
 * there is one, decides the text together with the company; otherwise the letters of the file
 * stem, the kind and the library names do.
 */
#include <gtest/gtest.h>

#include "analysis/identity.h"
#include "common/hash.h"

namespace quorbel::analysis {
namespace {

TEST(IdentityText, StemLettersKindAndSortedUniqueLibraries) {
    // The two spellings of kernel32 merge into one entry, and the function counts leave no trace
    // in the text.
    const std::vector<Library> first = {{"USER32.dll", 4}, {"KERNEL32.dll", 9}, {"kernel32.DLL", 1}};
    const std::vector<Library> second = {{"kernel32.dll", 0}, {"User32.DLL", 2}};
    const std::string a = identity_text({}, {}, "Viewer-Beta.EXE", FileKind::Pe, first);
    EXPECT_EQ(a, "stem:viewerbeta|Pe|kernel32.dll,user32.dll");
    // Digits, punctuation and case drop out of the stem, so this name also becomes viewerbeta; the
    // second list differs only in order, case and counts.
    EXPECT_EQ(identity_text({}, {}, "viewer_beta_2.exe", FileKind::Pe, second), a);
    EXPECT_NE(identity_text({}, {}, "VIEWER.exe", FileKind::Pe, second), a);
    // A library name that is a prefix of another sorts first.
    EXPECT_EQ(identity_text({}, {}, "x", FileKind::Elf, std::vector<Library>{{"libcab", 0}, {"libc", 0}}),
              "stem:x|Elf|libc,libcab");
}

TEST(IdentityText, ProductAndCompanyWhateverTheCase) {
    const std::string upper =
        identity_text(std::string("Fancy App"), std::string("ACME Corp"), "a.exe", FileKind::Pe, {});
    EXPECT_EQ(upper, "product:fancy app|acme corp");
    // File name, kind and libraries all differ from the first call, yet the text is the same
    // because a product is given.
    EXPECT_EQ(identity_text(std::string("FANCY APP"), std::string("acme corp"), "other.dll", FileKind::Folder,
                            std::vector<Library>{{"x.dll", 1}}),
              upper);
    // A missing company leaves its place empty after the bar.
    EXPECT_EQ(identity_text(std::string("Tool"), {}, "a.exe", FileKind::Pe, {}), "product:tool|");
}

TEST(IdentityText, FolderAndNamesWithoutStem) {
    EXPECT_EQ(identity_text({}, {}, "My App 2", FileKind::Folder, {}), "stem:myapp|Folder|");
    EXPECT_EQ(identity_text({}, {}, "/", FileKind::Unknown, {}), "stem:|Unknown|");
    // The leading dot does not start an extension here, so the whole name is the stem.
    EXPECT_EQ(identity_text({}, {}, ".bashrc", FileKind::Text, {}), "stem:bashrc|Text|");
}

TEST(KeepLetters, UnicodeAlphabeticOnly) {
    struct Case {
        std::string_view in, out;
    };
    // The first case shows that no extension is cut off: the c after the dot stays.
    const Case cases[] = {
        {"a1-b_2.c", "abc"},
        {"ünïcode-42_ß", "ünïcodeß"},
        {"日本2", "日本"},
        {"\xff"
         "ok",
         "ok"},  // invalid byte dropped
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(keep_letters(c.in), c.out) << c.in;
}

TEST(LowercaseLibraryNames, FullMappingInListOrder) {
    const std::vector<Library> libraries = {{"KERNEL32.DLL", 3}, {"İX", 0}};
    EXPECT_EQ(lowercase_library_names(libraries), (std::vector<std::string>{"kernel32.dll", "i\xcc\x87x"}));
}

TEST(Seeds, DigestSeedIsLittleEndianAndIdentitySeedFollowsTheText) {
    std::array<std::uint8_t, 32> digest{};
    // The bytes run 1, 2, 3 and so on; the first eight make the seed, with the first byte lowest.
    for (std::uint8_t i = 0; i < 32; ++i) digest[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(digest_seed(digest), 0x0807060504030201u);
    // FNV-1a of "a" is the published 0xaf63dc4c8601ec8c; the seed is its splitmix64.
    EXPECT_EQ(identity_seed("a"), splitmix64(0xaf63dc4c8601ec8cULL));
    EXPECT_NE(identity_seed("stem:a|Pe|"), identity_seed("stem:b|Pe|"));
}

}  // namespace
}  // namespace quorbel::analysis
