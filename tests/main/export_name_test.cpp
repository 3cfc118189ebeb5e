#include "main/export_name.h"

#include <gtest/gtest.h>

namespace quorbel::main {
namespace {

using art::Style;

TEST(SanitizeFileStem, KeepsLettersAndDigitsOfAnyScriptAndDashesTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"Acme Tool (x64)", "Acme-Tool--x64-"},
        {"a  b", "a--b"},
        {"\xc3\x9c"
         "ber_2\xe2\x82\x82",
         "\xc3\x9c"
         "ber-2\xe2\x82\x82"},                                     // Über_2₂: ₂ is numeric
        {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},  // CJK letters stay
        {"tab\tnl\n\x7f", "tab-nl--"},
        {"\xf0\x9f\x98\x80.exe", "--exe"},  // an emoji is a symbol
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_file_stem(in), out) << in;
}

TEST(ExportFileName, StemStyleAndVariation) {
    EXPECT_EQ(export_file_name("Acme Tool (x64)", Style::Flux, 0), "acme-tool--x64-quorbel-flux");
    EXPECT_EQ(export_file_name(" (Acme) ", Style::Orbit, 12), "acme-quorbel-orbit-12");
    EXPECT_EQ(export_file_name("\xc3\x84rger", Style::Strata, 4294967295u),
              "\xc3\xa4rger-quorbel-strata-4294967295");  // Ä lower-cased to ä
    EXPECT_EQ(export_file_name("!!!", Style::Mosaic, 0), "-quorbel-mosaic");
}

TEST(ExportFileName, LongStemIsCutAtACharacterSoTheFileNameFits) {
    // 256 three-byte letters: 768 bytes of stem before the cut.
    std::string title;
    for (int i = 0; i < 256; ++i) title += "\xe6\x97\xa5";
    for (std::uint32_t variation : {0u, 7u, 4294967295u}) {
        const std::string name = export_file_name(title, Style::Mosaic, variation) + ".png";
        EXPECT_LE(name.size(), MAX_FILE_NAME_BYTES);
        EXPECT_GT(name.size(), MAX_FILE_NAME_BYTES - 3);  // cut at most one letter too early
        const std::string stem = name.substr(0, name.find("-quorbel-"));
        EXPECT_EQ(stem.size() % 3, 0u);
        for (std::size_t i = 0; i < stem.size(); i += 3) EXPECT_EQ(stem.substr(i, 3), "\xe6\x97\xa5");
    }
    // A cut that lands just after a "-" strips it again: 238 bytes are left
    // for the stem beside "-quorbel-flux.png".
    std::string dashed(237, 'a');
    dashed += " b";
    dashed += std::string(40, 'c');
    const std::string name = export_file_name(dashed, Style::Flux, 0);
    EXPECT_EQ(name, std::string(237, 'a') + "-quorbel-flux");
    // A name that fits is left whole.
    const std::string fits(255 - std::string("-quorbel-flux.png").size(), 'x');
    EXPECT_EQ(export_file_name(fits, Style::Flux, 0), fits + "-quorbel-flux");
}

}  // namespace
}  // namespace quorbel::main
