#include <gtest/gtest.h>

#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/readers.h"
#include "analysis/formats/version_resource.h"

namespace quorbel::analysis {
namespace {

using test::ByteVector;
using test::version_entry;
using test::version_resource;

ByteVector concat(std::initializer_list<ByteVector> parts) {
    ByteVector out;
    for (const ByteVector& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Each UTF-16 unit is stored low byte first. U+1F600 lies above 0xFFFF and becomes the pair D83D
// DE00, hence the bytes 3D D8 00 DE. No terminator is added, so an empty key gives no bytes.
TEST(VersionKey, EncodesUtf16LittleEndianWithSurrogatePairs) {
    EXPECT_EQ(encode_utf16_key("Ab"), (ByteVector{'A', 0, 'b', 0}));
    EXPECT_EQ(encode_utf16_key("\xc3\xa9"), (ByteVector{0xE9, 0x00}));
    EXPECT_EQ(encode_utf16_key("\xf0\x9f\x98\x80"), (ByteVector{0x3D, 0xD8, 0x00, 0xDE}));  // U+1F600
    EXPECT_TRUE(encode_utf16_key("").empty());
}

TEST(VersionString, ValuesAreCleanedAndSingleSpaced) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"Contoso Tools", "Contoso Tools"},
        {u"   two   words ", "two words"},
        {u"tab\tjoins", "tabjoins"},  // controls go before the split
        {u"line\r\nend\r\n", "lineend"},
        {u"no\u00a0break", "no break"},  // Unicode white space splits too
        {u"\u00e9t\u00e9 \U0001F600", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t{0xD800}) + u"x", "\xef\xbf\xbdx"},  // unpaired surrogate
    };
    for (const auto& [value, text] : cases) {
        const ByteVector r = version_resource({{u"FileDescription", value}});
        EXPECT_EQ(find_version_string(r, "FileDescription"), text);
    }
}

// Each bad entry has the right key but breaks one rule, and its value would show which one slipped
// through. An entry holds 16-bit fields for its length at 0, value length at 2 and type at 4, then
// the key at 6, so the edits hit those bytes.
TEST(VersionString, ImplausibleOrEmptyEntriesAreSkipped) {
    const ByteVector good = version_entry(u"ProductName", u"Right");
    ByteVector wrong_type = version_entry(u"ProductName", u"Type");
    wrong_type[4] = 2;
    ByteVector no_value = version_entry(u"ProductName", u"Value");
    no_value[2] = no_value[3] = 0;  // wValueLength 0
    ByteVector too_short = version_entry(u"ProductName", u"Short");
    // The key is 11 units or 22 bytes, so the least accepted length is 30 and this one, 29, is
    // just below it.
    too_short[0] = static_cast<std::uint8_t>(22 + 7);  // below key length + 8
    too_short[1] = 0;
    const ByteVector blank = version_entry(u"ProductName", u"   ");
    const ByteVector r = concat({ByteVector(8, 0), wrong_type, no_value, too_short, blank, good});
    EXPECT_EQ(find_version_string(r, "ProductName"), "Right");

    // A key at the very start has no room for its header.
    const ByteVector key = concat({test::utf16(u"ProductName"), ByteVector{0, 0}});
    EXPECT_FALSE(find_version_string(key, "ProductName"));
    EXPECT_FALSE(find_version_string(r, "CompanyName"));
    // "Name" inside "ProductName" has no plausible header before it.
    EXPECT_FALSE(find_version_string(version_resource({{u"ProductName", u"x"}}), "Name"));
}

TEST(VersionString, ValueRunningPastTheRangeEndsTheSearch) {
    const ByteVector entry = version_entry(u"CompanyName", u"Contoso");
    ByteVector cut(entry.begin(), entry.end() - 6);  // loses the last units and the terminator
    const ByteVector r = concat({ByteVector(8, 0), cut});
    EXPECT_FALSE(find_version_string(r, "CompanyName"));
    // A later good entry is not reached either.
    ByteVector overlong = version_entry(u"CompanyName", u"A");
    overlong[2] = 200;  // claims 200 units with no terminator in reach
    // The one-letter value and its terminator both become B, so no zero unit ends the value before
    // the data stops.
    overlong[overlong.size() - 2] = 'B';
    overlong[overlong.size() - 4] = 'B';
    EXPECT_FALSE(find_version_string(concat({ByteVector(8, 0), overlong}), "CompanyName"));
}

TEST(VersionString, ValueIsAtMost256Units) {
    const std::u16string long_value(300, u'x');
    const ByteVector r = version_resource({{u"Comments", long_value}});
    EXPECT_EQ(find_version_string(r, "Comments"), std::string(256, 'x'));
}

TEST(VersionString, ProductVersionFallsBackToFileVersion) {
    const ByteVector r = version_resource({{u"FileVersion", u"1.2.3.4"}});
    EXPECT_EQ(version_or_file_version(std::nullopt, r), "1.2.3.4");
    EXPECT_EQ(version_or_file_version("5.0", r), "5.0");
    EXPECT_FALSE(version_or_file_version(std::nullopt, version_resource({})));
}

struct ResourcePe {
    std::string section_name = ".rsrc";
    std::uint32_t characteristics = 0x40000040;
    ByteVector resource;
};

// Puts the resource bytes in a second section, after an executable one. value() throws if the
// image is not recognized, which fails the calling test. The image bytes die on return, so the
// result must own its texts.
FormatInfo describe_with_resource(const ResourcePe& fixture) {
    test::PeBuilder b;
    test::PeSectionSpec text;
    text.name = ".text";
    text.characteristics = 0x60000020;
    text.data.assign(0x40, 0xCC);
    test::PeSectionSpec rsrc;
    rsrc.name = fixture.section_name;
    rsrc.virtual_address = 0x2000;
    rsrc.characteristics = fixture.characteristics;
    rsrc.data = fixture.resource;
    b.sections = {text, rsrc};
    const ByteVector bytes = b.build();
    return describe_pe(bytes, "exe").value();
}

// FileDescription is preferred to ProductName here, and the version comes from FileVersion because
// there is no ProductVersion. Letter case in the section name does not matter, but the executable
// flag is checked before the name.
TEST(PeVersionTexts, ReadFromTheResourceSectionInAnyLetterCase) {
    const ByteVector r = version_resource({
        {u"CompanyName", u"Contoso Ltd."},
        {u"FileDescription", u"Contoso Viewer"},
        {u"FileVersion", u"1.0.0.7"},
        {u"ProductName", u"Contoso Suite"},
    });
    for (std::string name : {".rsrc", ".RSRC", ".Rsrc"}) {
        const FormatInfo info = describe_with_resource({name, 0x40000040, r});
        EXPECT_EQ(info.product, "Contoso Viewer") << name;
        EXPECT_EQ(info.company, "Contoso Ltd.");
        EXPECT_EQ(info.version, "1.0.0.7");
    }
    // An executable .rsrc is code and is not searched.
    const FormatInfo code = describe_with_resource({".rsrc", 0x60000020, r});
    EXPECT_FALSE(code.product);
    EXPECT_FALSE(code.company);
    EXPECT_FALSE(code.version);
}

TEST(PeVersionTexts, TheLastResourceSectionIsSearched) {
    test::PeBuilder b;
    test::PeSectionSpec first;
    first.name = ".rsrc";
    first.data = version_resource({{u"CompanyName", u"First"}, {u"ProductVersion", u"1.0"}});
    test::PeSectionSpec last = first;
    last.name = ".RSRC";
    last.virtual_address = 0x2000;
    last.data = version_resource({{u"CompanyName", u"Last"}});
    b.sections = {first, last};
    const ByteVector bytes = b.build();
    const FormatInfo info = describe_pe(bytes, "exe").value();
    EXPECT_EQ(info.company, "Last");
    // Only the last range is searched: the first one's version is not seen.
    EXPECT_FALSE(info.version);
}

TEST(PeVersionTexts, ProductPrefersAShortDescription) {
    const std::u16string d48(48, u'd');
    const std::u16string d49 = d48 + u"\u00e9";  // 49 characters, the last one two bytes in UTF-8
    struct Case {
        std::optional<std::u16string> description, product_name;
        std::optional<std::string> product;
    };
    const Case cases[] = {
        {d48, u"Suite", std::string(48, 'd')},      {d49, u"Suite", "Suite"},
        {d49, std::nullopt, std::string(48, 'd')},  {std::nullopt, u"Suite", "Suite"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::u16string, std::u16string>> strings;
        if (c.description) strings.emplace_back(u"FileDescription", *c.description);
        if (c.product_name) strings.emplace_back(u"ProductName", *c.product_name);
        strings.emplace_back(u"ProductVersion", u"2.0");
        const FormatInfo info = describe_with_resource({".rsrc", 0x40000040, version_resource(strings)});
        EXPECT_EQ(info.product, c.product);
        EXPECT_EQ(info.version, "2.0");
    }
}

}  // namespace
}  // namespace quorbel::analysis
