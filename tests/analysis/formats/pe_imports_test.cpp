/*
 * Checks how PE import and export tables are read, first as raw records by parse_pe_import_tables,
 * then grouped per library by summarize_pe_imports and as part of describe_pe. with_imports() lays
 * out a single .idata section, which makes file positions predictable: tests build a good image,
 * overwrite one 32-bit field at a computed offset and parse again. A table that is absent gives an
 * empty result, while one that is declared but unreadable gives an error, and describe_pe then
 * still returns the rest of its description.
 */
#include <gtest/gtest.h>

#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/pe_imports.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using test::ByteVector;
using test::ImportedDll;
using test::PeBuilder;
using test::PeSectionSpec;

constexpr std::uint32_t idata_va = 0x2000;
constexpr std::uint32_t edata_va = 0x3000;
// Where the builder puts the first section's data: after the 0x400 bytes of headers.
constexpr std::size_t first_data = 0x400;

// raw_offset is left to the builder, so the first section made this way has its data at
// first_data, the base for the patches in the tests below.
PeSectionSpec data_section(std::string name, std::uint32_t va, ByteVector data) {
    PeSectionSpec s;
    s.name = std::move(name);
    s.virtual_address = va;
    s.characteristics = 0xC0000040;
    s.data = std::move(data);
    return s;
}

// The table is built for idata_va because the addresses stored inside it are relative to the
// image, so it has to be placed in a section at that same address. pe32_plus goes to both the
// builder and the table, as the width of the thunks must match the header. Without lookup_table
// the reader has to find the functions through the address table.
PeBuilder with_imports(const std::vector<ImportedDll>& dlls, bool pe32_plus, bool lookup_table = true) {
    PeBuilder b;
    b.pe32_plus = pe32_plus;
    const test::ImportTable t = test::import_table(idata_va, dlls, pe32_plus, lookup_table);
    b.sections = {data_section(".idata", idata_va, t.data)};
    b.directories[1] = {t.rva, t.size};
    return b;
}

std::vector<std::pair<std::string, std::uint32_t>> libraries(const PeImportSummary& s) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const Library& l : s.libraries) out.emplace_back(l.name, l.functions);
    return out;
}

TEST(PeImportTables, OneRecordPerThunkByNameOrOrdinalInBothWidths) {
    // Three functions and one function make four records. A record's library is an index into the
    // list of names, and 0xFFFF is the largest value a 16-bit ordinal can hold.
    const std::vector<ImportedDll> dlls = {
        {"KERNEL32.dll", {std::string("CreateFileW"), std::uint16_t{17}, std::string("ExitProcess")}},
        {"user32.dll", {std::uint16_t{0xFFFF}}},
    };
    for (bool pe32_plus : {false, true}) {
        for (bool lookup_table : {true, false}) {
            const ByteVector bytes = with_imports(dlls, pe32_plus, lookup_table).build();
            const auto tables = parse_pe_import_tables(bytes);
            ASSERT_TRUE(tables) << tables.error();
            EXPECT_EQ(tables->libraries, (std::vector<std::string>{"KERNEL32.dll", "user32.dll"}));
            ASSERT_EQ(tables->imports.size(), 4u);
            EXPECT_EQ(tables->imports[0].library, 0u);
            EXPECT_EQ(tables->imports[0].name, "CreateFileW");
            EXPECT_FALSE(tables->imports[0].ordinal);
            EXPECT_EQ(tables->imports[1].ordinal, 17);
            EXPECT_EQ(tables->imports[2].name, "ExitProcess");
            EXPECT_EQ(tables->imports[3].library, 1u);
            EXPECT_EQ(tables->imports[3].ordinal, 0xFFFF);
            EXPECT_EQ(tables->export_count, 0u);
        }
    }
}

TEST(PeImportTables, DescriptorsEndAtOneWithoutNameOrAddressTable) {
    PeBuilder b = with_imports({{"a.dll", {std::string("f")}}, {"b.dll", {std::string("g")}}}, false);
    ByteVector bytes = b.build();
    // Import descriptors are 20 bytes long and start the section, so this is the second one.
    // Offsets 12 and 16 in it hold the library name and the address table.
    const std::size_t second = first_data + 20;
    for (std::size_t field : {12u, 16u}) {
        ByteVector cut = bytes;
        test::put32(cut, second + field, 0);
        // Either zero field ends the list as a normal terminator would: b.dll disappears, and the
        // parse still succeeds.
        const auto tables = parse_pe_import_tables(cut);
        ASSERT_TRUE(tables);
        EXPECT_EQ(tables->libraries, (std::vector<std::string>{"a.dll"})) << field;
    }
}

TEST(PeImportTables, UnreadableTablesFailAbsentOnesAreEmpty) {
    const std::vector<ImportedDll> dlls = {{"a.dll", {std::string("f")}}};
    const PeBuilder good = with_imports(dlls, false);
    const ByteVector bytes = good.build();
    const std::size_t idata = first_data;
    // The first field of the first descriptor is the address of its lookup table. Subtracting
    // idata_va and adding the section's file position turns it into the place to patch.
    const std::uint32_t lookup = *read_u32le(bytes, idata);
    ASSERT_GE(lookup, idata_va);

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // 0x9000 lies outside .idata and the headers, so it maps to no file offset. The directory sits
    // at 120 = 4 signature + 20 file header + 96 optional header bytes, and 8 more skip the export
    // entry.
    const Case cases[] = {
        {"directory in no section", good.pe_offset + 120 + 8, 0x9000},
        {"library name in no section", idata + 12, 0x9000},
        {"lookup table in no section", idata, 0x9000},
        {"hint/name in no section", lookup - idata_va + idata, 0x9000},
    };
    for (const Case& c : cases) {
        ByteVector broken = bytes;
        test::put32(broken, c.at, c.value);
        EXPECT_FALSE(parse_pe_import_tables(broken)) << c.what;
        EXPECT_FALSE(summarize_pe_imports(broken)) << c.what;
        // The rest of the description stands.
        const std::optional<FormatInfo> info = describe_pe(broken, "exe");
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->libraries.empty());
        EXPECT_EQ(info->description, "PE32 console application");
    }

    // A name whose terminator would lie past the end of the input.
    ByteVector unterminated = bytes;
    // The last byte of the file is the zero that ends the last string. Without it the name runs
    // into the end of the input and is refused rather than taken as it stands.
    unterminated.resize(bytes.size() - 1);
    EXPECT_FALSE(parse_pe_import_tables(unterminated));

    // A descriptor table cut off by the end of the file.
    PeBuilder cut = good;
    // Leaves 10 of the first descriptor's 20 bytes.
    cut.cut_at = idata + 10;
    EXPECT_FALSE(parse_pe_import_tables(cut.build()));

    // No import directory at all is a valid image, so the result has a value with empty lists.
    PeBuilder none;
    const auto empty = parse_pe_import_tables(none.build());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->imports.empty());
    EXPECT_TRUE(empty->libraries.empty());
}

TEST(PeImportTables, LongNamesAreCutNotRefused) {
    const std::string long_name(3000, 'n');
    const ByteVector bytes = with_imports({{"a.dll", {long_name}}}, true).build();
    const auto tables = parse_pe_import_tables(bytes);
    ASSERT_TRUE(tables);
    // Reading stops after 1024 characters and the import is kept.
    EXPECT_EQ(tables->imports.at(0).name, std::string(1024, 'n'));
}

TEST(PeImportTables, RecordsStopAtTheCountLimit) {
    // 250000 records pass the limit of 200000 inside a.dll. The parse succeeds with a shortened
    // list, and b.dll is never reached, so not even its name is listed.
    const std::vector<test::ImportedFunction> many(250000, std::uint16_t{1});
    const ByteVector bytes = with_imports({{"a.dll", many}, {"b.dll", {std::uint16_t{2}}}}, false).build();
    const auto tables = parse_pe_import_tables(bytes);
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->imports.size(), 200000u);
    EXPECT_EQ(tables->libraries, (std::vector<std::string>{"a.dll"}));
}

TEST(PeImportTables, ExportCountIsNonZeroAddressTableEntries) {
    PeBuilder b;
    // The zero entry is an unused ordinal, which is why four slots count as three exports.
    b.sections = {data_section(".edata", edata_va, test::export_table(edata_va, {0x1000, 0, 0x1010, 0x1020}))};
    b.directories[0] = {edata_va, 40};
    auto tables = parse_pe_import_tables(b.build());
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->export_count, 3u);

    ByteVector bytes = b.build();
    test::put32(bytes, first_data + 20, 70000);  // more functions than ordinals allow
    EXPECT_FALSE(parse_pe_import_tables(bytes));
    // The address table is the last thing in the file, so a fifth 4-byte entry does not fit.
    test::put32(bytes, first_data + 20, 5);  // one entry past the end of the file
    EXPECT_FALSE(parse_pe_import_tables(bytes));
    // Restores the valid count first, so the failure below comes from the table address alone.
    test::put32(bytes, first_data + 20, 4);
    test::put32(bytes, first_data + 28, 0x9000);  // address table in no section
    EXPECT_FALSE(parse_pe_import_tables(bytes));
}

TEST(PeImportSummary, GroupsFunctionsByLibraryIgnoringAsciiCase) {
    // KERNEL32.dll and kernel32.DLL add up to 3 + 2 = 5 under the spelling and position seen
    // first. Grouping compares the stored bytes, so 0xFF and 0xFE stay two libraries although both
    // decode to U+FFFD.
    const std::vector<ImportedDll> dlls = {
        {"KERNEL32.dll", {std::string("a"), std::string("b"), std::uint16_t{3}}},
        {"user32.dll", {std::string("c")}},
        {"kernel32.DLL", {std::string("d"), std::string("e")}},
        {"K\xc3\x89RNEL32.dll", {std::string("f")}},  // non-ASCII letters are not folded
        {"\xff.dll", {std::string("g")}},
        {"\xfe.dll", {std::string("h")}},  // decodes alike, stored differently
    };
    const std::optional<PeImportSummary> s = summarize_pe_imports(with_imports(dlls, true).build());
    ASSERT_TRUE(s);
    EXPECT_EQ(libraries(*s), (std::vector<std::pair<std::string, std::uint32_t>>{{"KERNEL32.dll", 5},
                                                                                 {"user32.dll", 1},
                                                                                 {"K\xc3\x89RNEL32.dll", 1},
                                                                                 {"\xef\xbf\xbd.dll", 1},
                                                                                 {"\xef\xbf\xbd.dll", 1}}));
}

TEST(PeImportSummary, LibrariesWithoutFunctionsGetCountZero) {
    const std::optional<PeImportSummary> s =
        summarize_pe_imports(with_imports({{"a.dll", {}}, {"A.DLL", {}}}, false).build());
    ASSERT_TRUE(s);
    // With no function in any library the names are listed as they are, and spellings that differ
    // by case are not merged.
    EXPECT_EQ(libraries(*s), (std::vector<std::pair<std::string, std::uint32_t>>{{"a.dll", 0}, {"A.DLL", 0}}));
}

TEST(PeImportSummary, DescribeFillsLibrariesAndExports) {
    PeBuilder b = with_imports({{"msvcrt.dll", {std::string("printf")}}}, false);
    b.sections.push_back(data_section(".edata", edata_va, test::export_table(edata_va, {0x1000, 0x1004})));
    b.directories[0] = {edata_va, 40};
    const ByteVector bytes = b.build();
    const FormatInfo info = describe_pe(bytes, "exe").value();
    ASSERT_EQ(info.libraries.size(), 1u);
    EXPECT_EQ(info.libraries[0].name, "msvcrt.dll");
    EXPECT_EQ(info.libraries[0].functions, 1u);
    EXPECT_EQ(info.export_count, 2u);
    // The table begins the .idata section, so its address 0x2000 maps to the start of that
    // section's data.
    EXPECT_EQ(info.import_table_offset, first_data);
}

}  // namespace
}  // namespace quorbel::analysis
