#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/formats/describe_file.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

// length bytes of ASCII text with the given number of control bytes (1, a
// byte that is neither tab, CR nor LF) spread through it.
std::vector<std::uint8_t> text_with_controls(std::size_t length, std::size_t controls) {
    std::vector<std::uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = "word \t\r\n"[i % 8];
    for (std::size_t k = 0; k < controls; ++k) bytes[k * (length / controls)] = 1;
    return bytes;
}

TEST(TextReader, ControlByteShareDecides) {
    struct Case {
        std::size_t length;
        std::size_t controls;
        bool text;
    };
    const Case cases[] = {
        {65536, 65536 * 3 / 100, true},
        {65536, 65536 * 6 / 100, false},
        // The share must be above 95%: exactly 95 of 100 is not text.
        {100, 4, true},
        {100, 5, false},
        {1, 0, true},
        {1, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe_text(text_with_controls(c.length, c.controls), "").has_value(), c.text)
            << c.length << " " << c.controls;
    }
    EXPECT_FALSE(describe_text({}, "txt"));
}

TEST(TextReader, HighBytesCountAsTextAndDeleteDoesNot) {
    std::vector<std::uint8_t> high(100);
    for (std::size_t i = 0; i < high.size(); ++i) high[i] = static_cast<std::uint8_t>(128 + i);
    EXPECT_TRUE(describe_text(high, ""));
    EXPECT_FALSE(describe_text(std::vector<std::uint8_t>(100, 127), ""));
}

TEST(TextReader, OnlyTheHeadIsExamined) {
    std::vector<std::uint8_t> bytes = text_with_controls(65536, 0);
    bytes.resize(bytes.size() + 1'000'000, 0);
    EXPECT_TRUE(describe_text(bytes, ""));
    // The same head with binary bytes inside it is not text.
    std::fill(bytes.begin(), bytes.begin() + 4000, 0);
    EXPECT_FALSE(describe_text(bytes, ""));
}

// The extension comes from the source name's last component, lower-cased;
// one the script table does not know makes a text document, none makes text.
TEST(TextReader, DescriptionFromTheSourceName) {
    struct Case {
        std::string_view name;
        std::string_view description;
    };
    const Case cases[] = {
        {"notes", "text"},
        {"RUN.PY", "Python script"},
        {"bundle.min.MJS", "JavaScript source"},
        {"setup.tar.sh", "shell script"},
        {"Tool.PsM1", "PowerShell script"},
        {"build.cmd", "batch script"},
        {"README.markdown", "text document"},
        {"py.txt", "text document"},
        {"dir.py/notes", "text"},
    };
    const std::vector<std::uint8_t> bytes = text_with_controls(64, 0);
    for (const Case& c : cases) {
        const FormatInfo info = describe_file(bytes, c.name);
        EXPECT_EQ(info.kind, FileKind::Text) << c.name;
        EXPECT_EQ(info.description, c.description) << c.name;
        EXPECT_TRUE(info.regions.empty());
    }
}

TEST(BinaryReader, FallbackDescription) {
    const FormatInfo info = describe_binary();
    EXPECT_EQ(info.description, "binary file");
    EXPECT_EQ(info.kind, FileKind::Unknown);
    EXPECT_TRUE(info.regions.empty());
}

}  // namespace
}  // namespace quorbel::analysis
