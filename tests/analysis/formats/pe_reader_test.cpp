/*
 * Checks PE header parsing, the section table, the regions of a file and the description text,
 * with images made by PeBuilder. The path is read_pe_image for the stored fields and describe_pe
 * for the result built on them; describe() joins build and description for the tests that expect
 * success. Many tests cut the image at an exact byte or place raw data by hand, so their numbers
 * are the edges between a field that is present, one that takes a default and an image that is
 * refused. The last tests call the address helpers directly on hand-written sections.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/builders/spans.h"
#include "analysis/formats/pe_headers.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using test::ByteVector;
using test::PeBuilder;
using test::PeSectionSpec;
using test::Span;
using test::spans_of;

// An empty result is recorded as a failure and replaced by a default FormatInfo, so the caller can
// go on and compare fields without dereferencing nothing.
FormatInfo describe(const PeBuilder& b, std::string_view ext = "exe") {
    const ByteVector bytes = b.build();
    std::optional<FormatInfo> info = describe_pe(bytes, ext);
    EXPECT_TRUE(info.has_value());
    return info.value_or(FormatInfo{});
}

// The fill value means nothing to these tests. A size of 0 leaves data empty, which lets a test
// declare raw_size and raw_offset without any bytes behind them.
PeSectionSpec section(std::string name, std::uint32_t characteristics, std::size_t size = 0x40) {
    PeSectionSpec s;
    s.name = std::move(name);
    s.characteristics = characteristics;
    s.data.assign(size, 0xAB);
    return s;
}

TEST(PeRecognition, RejectsImagesWithoutSignature) {
    ByteVector mz_only(64, 0);
    mz_only[0] = 'M';
    mz_only[1] = 'Z';  // the signature offset 0 points at "MZ" itself
    EXPECT_FALSE(describe_pe(mz_only, "").has_value());

    PeBuilder b;
    ByteVector far = b.build();
    // So close to the 32-bit limit that adding the header sizes in 32 bits would wrap to a small
    // offset and seem to fit.
    test::put32(far, 60, 0xFFFFFFF0);  // signature offset past the end
    EXPECT_FALSE(describe_pe(far, "").has_value());

    // Signature and file header take 4 + 20 = 24 bytes, so this is one byte short.
    b.cut_at = b.pe_offset + 23;  // the file header does not fit
    EXPECT_FALSE(describe_pe(b.build(), "").has_value());
}

TEST(PeHeaders, OptionalHeaderFieldsOutsideTheInputTakeDefaults) {
    PeBuilder b;
    b.pe32_plus = true;
    b.entry_point = 0x10;
    b.subsystem = 2;
    b.size_of_headers = 0x200;
    struct Case {
        std::size_t cut;  // after the signature
        bool pe32_plus;
        std::uint32_t entry, size_of_headers;
        std::uint16_t subsystem;
        std::uint32_t directories;
    };
    // The optional header starts at 24. The entry point ends at 24 + 20 = 44, the subsystem at 24
    // + 70 = 94, and in PE32+ the directory count at 24 + 112 = 136. A field beyond the cut reads
    // as 0, except size_of_headers, which becomes 1024.
    const Case cases[] = {
        {24, false, 0, 1024, 0, 0},     // magic missing: PE32
        {26, true, 0, 1024, 0, 0},      // magic only
        {44, true, 0x10, 1024, 0, 0},   // up to the entry point
        {94, true, 0x10, 0x200, 2, 0},  // up to the subsystem
        {136, true, 0x10, 0x200, 2, 16},
    };
    for (const Case& c : cases) {
        b.cut_at = b.pe_offset + c.cut;
        const ByteVector bytes = b.build();
        const std::optional<PeImage> image = read_pe_image(bytes);
        ASSERT_TRUE(image) << c.cut;
        EXPECT_EQ(image->headers.pe32_plus, c.pe32_plus) << c.cut;
        EXPECT_EQ(image->headers.entry_point, c.entry) << c.cut;
        EXPECT_EQ(image->headers.size_of_headers, c.size_of_headers) << c.cut;
        EXPECT_EQ(image->headers.subsystem, c.subsystem) << c.cut;
        EXPECT_EQ(image->headers.directory_count, c.directories) << c.cut;
    }
    // The header region is clipped to the real length, not the default of 1024 bytes, and the
    // subsystem default 0 gives the neutral word "executable".
    b.cut_at = b.pe_offset + 24;
    const FormatInfo info = describe(b);
    EXPECT_EQ(info.description, "PE32 executable");
    EXPECT_FALSE(info.entry_offset);
    const std::uint64_t length = b.pe_offset + 24;
    EXPECT_EQ(spans_of(info), (std::vector<Span>{{"headers", 0, length, RegionKind::Header}}));
}

TEST(PeHeaders, DirectoryCountIsCappedAtSixteen) {
    PeBuilder b;
    b.directory_count = 1000;
    const ByteVector bytes = b.build();
    // The table has 16 slots at most, whatever the header declares.
    EXPECT_EQ(read_pe_image(bytes)->headers.directory_count, 16u);
}

TEST(PeSections, TableCutInsideANameKeepsEarlierSectionsCutAfterItFails) {
    PeBuilder b;
    b.sections = {section(".text", 0x60000020), section(".data", 0xC0000040)};
    // A section entry is 40 bytes and begins with its 8-byte name, so the three cuts below fall in
    // the name, right after it, and one byte before the end of the entry.
    const std::size_t second = b.section_table() + 40;
    b.cut_at = second + 7;
    std::optional<PeImage> image = read_pe_image(b.build());
    ASSERT_TRUE(image);
    // A name that does not fit ends the table quietly and keeps what was read before it.
    ASSERT_EQ(image->sections.size(), 1u);
    EXPECT_EQ(image->sections[0].name, ".text");

    b.cut_at = second + 8;  // the name fits, the rest of the entry does not
    // Once the name can be read the entry has to be complete. Otherwise the whole image is
    // refused, including the good .text entry.
    EXPECT_FALSE(read_pe_image(b.build()));
    EXPECT_FALSE(describe_pe(b.build(), "exe"));
    b.cut_at = second + 39;
    EXPECT_FALSE(read_pe_image(b.build()));
}

TEST(PeSections, AtMostNinetySixEntriesAreRead) {
    PeBuilder b;
    for (int i = 0; i < 100; ++i) {
        PeSectionSpec s;
        s.name = "s" + std::to_string(i);
        b.sections.push_back(s);
    }
    const ByteVector bytes = b.build();
    const std::optional<PeImage> image = read_pe_image(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->sections.size(), 96u);
    // Numbering starts at 0, so the 96th and last entry read is s95; the four behind it are
    // ignored without an error.
    EXPECT_EQ(image->sections.back().name, "s95");

    // A declared count past the table's real end reads the zeros after it.
    PeBuilder one;
    one.sections = {section(".text", 0x60000020)};
    one.number_of_sections = 3;
    // Declares headers long enough for zero bytes to follow the one real entry. The second and
    // third entries are read from those zeros and count as sections.
    one.size_of_headers = 0x1000;
    EXPECT_EQ(read_pe_image(one.build())->sections.size(), 3u);
}

TEST(PeSections, FieldsAndNamesAreReadAsStored) {
    PeBuilder b;
    // The explicit length 4 keeps the inner zero in the name. The stored field has room for 8
    // bytes, so zeros follow the name and have to be trimmed.
    PeSectionSpec s = section(std::string("a\0b\xff", 4), 0x12345678, 0x30);
    s.virtual_address = 0x3000;
    s.raw_offset = 0x600;
    b.sections = {s};
    const ByteVector bytes = b.build();
    const PeSection got = read_pe_image(bytes)->sections.at(0);
    EXPECT_EQ(got.name, std::string("a\0b\xef\xbf\xbd", 6));  // inner NUL kept, trailing ones gone
    EXPECT_EQ(got.virtual_address, 0x3000u);
    // Not set by this test: the value equals the length of the section's data.
    EXPECT_EQ(got.virtual_size, 0x30u);
    EXPECT_EQ(got.raw_offset, 0x600u);
    EXPECT_EQ(got.raw_size, 0x30u);
    EXPECT_EQ(got.characteristics, 0x12345678u);
}

TEST(PeRegions, SectionKindsFollowFlagsThenNames) {
    struct Case {
        std::string name;
        std::uint32_t characteristics;
        RegionKind kind;
    };
    // Names are compared without regard to case. ".reloc" has to match as a whole, since ".relocx"
    // falls back to its flags, while ".debug" needs just the beginning and a leading slash counts
    // as debug data.
    const Case cases[] = {
        {".text", 0x60000020, RegionKind::Code},
        {"CODE", 0x20000000, RegionKind::Code},   // executable only
        {".rsrc", 0x60000020, RegionKind::Code},  // flags win over the name
        {".RELOC", 0x42000040, RegionKind::Relocations},
        {".relocx", 0x42000040, RegionKind::ReadOnlyData},
        {".RSRC", 0x40000040, RegionKind::Resources},
        {".debug_a", 0x42000040, RegionKind::Debug},
        {"/4", 0x42000040, RegionKind::Debug},
        {".data", 0xC0000040, RegionKind::Data},
        {".rdata", 0x40000040, RegionKind::ReadOnlyData},
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.sections = {section(c.name, c.characteristics)};
        const FormatInfo info = describe(b);
        // The header region comes first, so the section is entry 1.
        ASSERT_EQ(info.regions.size(), 2u) << c.name;
        EXPECT_EQ(info.regions[1].name, c.name);
        EXPECT_EQ(info.regions[1].kind, c.kind) << c.name;
    }
}

TEST(PeRegions, SectionsWithoutDataInTheFileAreSkippedAndOthersClipped) {
    PeBuilder b;
    b.size_of_headers = 0x400;
    // The first three sections each miss one condition for a region: raw data of non-zero size, a
    // file offset, and an offset inside the file.
    PeSectionSpec no_raw_size = section(".bss", 0xC0000080, 0);
    no_raw_size.raw_offset = 0x400;
    no_raw_size.raw_size = 0;
    PeSectionSpec no_offset = section(".tls", 0xC0000040, 0);
    no_offset.raw_size = 0x200;
    PeSectionSpec past_end = section(".far", 0x40000040, 0);
    past_end.raw_offset = 0x100000;
    past_end.raw_size = 0x200;
    PeSectionSpec clipped = section("", 0x40000040, 0x100);
    clipped.raw_offset = 0x400;
    // The file ends at 0x400 + 0x100 = 0x500, so 0x100 of the declared 0x1000 bytes are left.
    clipped.raw_size = 0x1000;  // says more than the file holds
    PeSectionSpec nameless = section("", 0x40000040, 0x10);
    nameless.raw_offset = 0x420;  // inside the previous one; overlap is left to tidying
    b.sections = {no_raw_size, no_offset, past_end, clipped, nameless};
    const FormatInfo info = describe(b);
    // A section without a name is shown with a number that is not its place in the table: the
    // fourth entry becomes "section 1".
    EXPECT_EQ(spans_of(info), (std::vector<Span>{
                                  {"headers", 0, 0x400, RegionKind::Header},
                                  {"section 1", 0x400, 0x100, RegionKind::ReadOnlyData},
                                  {"section 2", 0x420, 0x10, RegionKind::ReadOnlyData},
                              }));
}

TEST(PeRegions, HeadersEndAtTheFirstSectionOrSizeOfHeaders) {
    struct Case {
        std::uint32_t size_of_headers, first_raw;
        std::uint64_t headers;
    };
    // The headers take the smaller of the two values, but at least 64 bytes.
    const Case cases[] = {
        {0x400, 0x200, 0x200},  // the first section starts inside the declared headers
        {0x200, 0x400, 0x200},
        {0x10, 0x400, 64},  // never below the DOS header
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.size_of_headers = c.size_of_headers;
        PeSectionSpec s = section(".text", 0x60000020, 0x20);
        s.raw_offset = c.first_raw;
        b.sections = {s};
        EXPECT_EQ(describe(b).regions.at(0).size, c.headers) << c.size_of_headers;
    }
    // No sections: SizeOfHeaders, then the rest of the file is overlay.
    PeBuilder bare;
    // With no section to bound them, SizeOfHeaders alone decides where the overlay starts.
    bare.size_of_headers = 0x200;
    bare.trailer.assign(0x100, 1);
    EXPECT_EQ(spans_of(describe(bare)), (std::vector<Span>{
                                            {"headers", 0, 0x200, RegionKind::Header},
                                            {"overlay", 0x200, 0x100, RegionKind::Overlay},
                                        }));
}

TEST(PeRegions, CertificateTableSplitsTheOverlay) {
    // E is where the headers, and with them the declared part of the file, end; L is the length of
    // the whole file, 100 trailing bytes later.
    constexpr std::uint64_t E = 0x400;
    constexpr std::uint64_t L = E + 100;
    struct Case {
        std::uint32_t offset, size;
        std::vector<Span> trailing;
    };
    // The table counts when it starts at or after E and before L with a non-zero size; it is then
    // cut to the file's end, as 1000 bytes from E + 40 leave 60. Otherwise the trailing bytes stay
    // one overlay. Bytes before and after a signature become overlays of their own, and no empty
    // ones are listed when it touches an edge.
    const Case cases[] = {
        {0, 0, {{"overlay", E, 100, RegionKind::Overlay}}},
        {E + 10,
         20,
         {{"overlay", E, 10, RegionKind::Overlay},
          {"Authenticode signature", E + 10, 20, RegionKind::Signature},
          {"overlay", E + 30, 70, RegionKind::Overlay}}},
        {E, 100, {{"Authenticode signature", E, 100, RegionKind::Signature}}},
        {E + 40,
         1000,  // declared past the end
         {{"overlay", E, 40, RegionKind::Overlay}, {"Authenticode signature", E + 40, 60, RegionKind::Signature}}},
        {E - 1, 20, {{"overlay", E, 100, RegionKind::Overlay}}},  // before the sections' end
        {L, 20, {{"overlay", E, 100, RegionKind::Overlay}}},      // at the end
        {E + 10, 0, {{"overlay", E, 100, RegionKind::Overlay}}},  // empty
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.size_of_headers = E;
        b.trailer.assign(100, 7);
        // Unlike the other directories, this one holds a file offset instead of an address, so it
        // is used without mapping through the sections.
        b.directories[4] = {c.offset, c.size};
        std::vector<Span> expected{{"headers", 0, E, RegionKind::Header}};
        expected.insert(expected.end(), c.trailing.begin(), c.trailing.end());
        EXPECT_EQ(spans_of(describe(b)), expected) << c.offset << "+" << c.size;
    }
}

TEST(PeDescription, PayloadNeedsMoreThanTwoFifthsOfOverlay) {
    // Headers of 1024 bytes and t bytes after them: floor(2(1024 + t) / 5)
    // is 682 for both t = 682 and t = 683.
    struct Case {
        std::size_t overlay;
        std::uint32_t signature;
        std::string description;
    };
    // The comparison is strict: 682 bytes equal the threshold and add nothing, 683 exceed it. In
    // the last row the signature covers all 683 bytes, so no overlay is left.
    const Case cases[] = {
        {682, 0, "PE32 console application"},
        {683, 0, "PE32 console application + payload"},
        {683, 683, "PE32 console application"},  // a signature is not payload
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.size_of_headers = 1024;
        b.trailer.assign(c.overlay, 0);
        if (c.signature != 0) b.directories[4] = {1024, c.signature};
        EXPECT_EQ(describe(b).description, c.description) << c.overlay;
    }
}

TEST(PeDescription, KindTextFromFlagsSubsystemAndExtension) {
    struct Case {
        std::uint16_t characteristics, subsystem;
        std::string ext;
        bool pe32_plus;
        std::pair<std::uint32_t, std::uint32_t> clr;
        std::string description;
    };
    // Read in order of precedence. A runtime header with both address and size gives the .NET
    // text, and a zero in either one disables it. Next the DLL bit 0x2000 lets the extension
    // choose between driver, control, panel item and plain DLL. Without that bit the subsystem
    // decides, so "sys" alone does not make a driver.
    const Case cases[] = {
        {0x2102, 2, "sys", false, {}, "PE32 driver"},
        {0x2102, 2, "ocx", false, {}, "PE32 ActiveX control"},
        {0x2102, 2, "cpl", false, {}, "PE32 Control Panel item"},
        {0x2102, 2, "", false, {}, "PE32 DLL"},
        {0x0102, 1, "sys", false, {}, "PE32 native image"},
        {0x0102, 2, "", true, {}, "PE32+ GUI application"},
        {0x0102, 3, "", false, {}, "PE32 console application"},
        {0x0102, 10, "efi", true, {}, "PE32+ EFI image"},
        {0x0102, 13, "efi", true, {}, "PE32+ EFI image"},
        {0x0102, 14, "", false, {}, "PE32 executable"},
        {0x0102, 0, "", false, {}, "PE32 executable"},
        {0x0102, 3, "", true, {0x2000, 0x48}, ".NET application (PE32+)"},
        {0x2102, 3, "dll", false, {0x2000, 0x48}, ".NET library (PE32)"},
        {0x0102, 3, "", false, {0x2000, 0}, "PE32 console application"},
        {0x0102, 3, "", false, {0, 0x48}, "PE32 console application"},
    };
    for (const Case& c : cases) {
        PeBuilder b;
        b.characteristics = c.characteristics;
        b.subsystem = c.subsystem;
        b.pe32_plus = c.pe32_plus;
        b.directories[14] = c.clr;
        EXPECT_EQ(describe(b, c.ext).description, c.description);
    }
}

TEST(PeDescription, RuntimeHeaderBeyondCountOrDeclaredHeaderIsAbsent) {
    PeBuilder b;
    b.directories[14] = {0x2000, 0x48};
    // Directories are numbered from 0, so a count of 14 ends at entry 13 and hides the one that
    // was just set.
    b.directory_count = 14;
    EXPECT_EQ(describe(b).description, "PE32 console application");
    b.directory_count = 16;
    b.size_of_optional_header = 96 + 8 * 15 - 1;  // directory 14 ends one byte past it
    EXPECT_EQ(describe(b).description, "PE32 console application");
    // The fixed PE32 fields take 96 bytes and directories 0 to 14 another 15 * 8, so this is the
    // smallest header that holds the runtime entry.
    b.size_of_optional_header = 96 + 8 * 15;
    EXPECT_EQ(describe(b).description, ".NET application (PE32)");
}

TEST(PeDescription, ArchitectureFromMachine) {
    // Several ARM values share one name. A value that is not in the list gives "unknown CPU" and
    // does not refuse the file.
    const std::pair<std::uint16_t, std::string> cases[] = {
        {0x014c, "x86"},     {0x01c0, "ARM"},           {0x01c2, "ARM"},         {0x01c4, "ARM"},
        {0x0200, "IA-64"},   {0x0ebc, "EFI byte code"}, {0x5064, "RISC-V 64"},   {0x8664, "x86-64"},
        {0xa641, "ARM64EC"}, {0xaa64, "ARM64"},         {0x0000, "unknown CPU"}, {0x5032, "unknown CPU"},
    };
    for (const auto& [machine, name] : cases) {
        PeBuilder b;
        b.machine = machine;
        EXPECT_EQ(describe(b).architecture, name) << machine;
    }
}

// Sections are tried in table order and matched by raw size, and the headers serve as a fallback
// in which address and offset are equal.
TEST(PeAddresses, RvaToOffsetUsesRawSizeThenHeaders) {
    std::vector<PeSection> sections(3);
    sections[0] = {"empty", 0x1000, 0x1000, 0x800, 0, 0};  // no raw data: never matches
    sections[1] = {".text", 0x1000, 0x1000, 0x400, 0x200, 0};
    sections[2] = {".data", 0x1100, 0x1000, 0x900, 0x100, 0};  // overlaps: later, so loses
    // 0x1100 lies in both sections and gives 0x400 + 0x100 = 0x500 from .text, not 0x900 from
    // .data. 0x1200 is just past the raw data of both. 0x3ff is the last address in the 0x400
    // bytes of headers.
    const std::pair<std::uint32_t, std::optional<std::uint64_t>> cases[] = {
        {0x1000, 0x400},       {0x11ff, 0x5ff},
        {0x1100, 0x500},       {0x1200, std::nullopt},  // inside the virtual size only
        {0x3ff, 0x3ff},                                 // inside the headers
        {0x400, std::nullopt}, {0xFFFFFFFF, std::nullopt},
    };
    for (const auto& [rva, offset] : cases) {
        EXPECT_EQ(rva_to_offset(sections, 0x400, rva), offset) << rva;
    }
    std::vector<PeSection> top(1);
    // Start plus raw size would pass the 32-bit limit and wrap to 0x100, leaving the address
    // outside. Computed without wrapping, it is 0xFF bytes into the section: 0x400 + 0xFF = 0x4FF.
    top[0] = {"top", 0xFFFFFF00, 0, 0x400, 0x200, 0};  // the end does not wrap
    EXPECT_EQ(rva_to_offset(top, 0, 0xFFFFFFFF), 0x4FFu);
}

TEST(PeAddresses, FirstSectionOffsetIgnoresSectionsWithoutData) {
    std::vector<PeSection> sections(3);
    // This section has an offset but no size and the next a size but no offset, so neither holds
    // data in the file.
    sections[0] = {"a", 0, 0, 0x100, 0, 0};
    sections[1] = {"b", 0, 0, 0, 0x100, 0};
    EXPECT_FALSE(first_section_offset(sections));
    sections[2] = {"c", 0, 0, 0x600, 0x10, 0};
    EXPECT_EQ(first_section_offset(sections), 0x600u);
    // The lowest offset wins, not the first in the table, so adding this section changes the
    // answer.
    sections.push_back({"d", 0, 0, 0x400, 0x10, 0});
    EXPECT_EQ(first_section_offset(sections), 0x400u);
}

TEST(PeAddresses, EntryAndImportDirectoryOffsets) {
    PeBuilder b;
    PeSectionSpec text = section(".text", 0x60000020, 0x200);
    text.virtual_address = 0x1000;
    text.raw_offset = 0x400;
    b.sections = {text};
    b.entry_point = 0x1010;
    b.directories[1] = {0x1100, 0x28};
    FormatInfo info = describe(b);
    // 0x1010 is 0x10 bytes into .text, whose data starts at 0x400; the import table at 0x1100 maps
    // to 0x500 the same way.
    EXPECT_EQ(info.entry_offset, 0x410u);
    EXPECT_EQ(info.import_table_offset, 0x500u);

    // An entry point of 0 means none, and so does a directory of size 0, although its address
    // would still map into .text.
    b.entry_point = 0;
    b.directories[1] = {0x1100, 0};
    info = describe(b);
    EXPECT_FALSE(info.entry_offset);
    EXPECT_FALSE(info.import_table_offset);

    b.entry_point = 0x9000;  // in no section and past the headers
    EXPECT_FALSE(describe(b).entry_offset);
}

TEST(PeAddresses, DataDirectoryMustLieInCountHeaderAndInput) {
    PeBuilder b;
    b.directories[3] = {0x1234, 0x56};
    b.directories[5] = {0x10, 0x20};
    ByteVector bytes = b.build();
    PeHeaders h = read_pe_image(bytes)->headers;
    EXPECT_EQ(read_data_directory(bytes, h, 3), (std::pair<std::uint32_t, std::uint32_t>{0x1234, 0x56}));
    // An entry that lies in the table but holds zeros is returned as zeros; an empty result means
    // that the entry itself is out of reach.
    EXPECT_EQ(read_data_directory(bytes, h, 0), (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
    EXPECT_FALSE(read_data_directory(bytes, h, 16));
    h.directory_count = 3;
    EXPECT_FALSE(read_data_directory(bytes, h, 3));
    h.directory_count = 16;
    // One byte short of the end of entry 5, so entry 4 is the last one that fits in the header.
    h.optional_header_end = h.directory_table + 8 * 5 + 7;
    EXPECT_TRUE(read_data_directory(bytes, h, 4));
    EXPECT_FALSE(read_data_directory(bytes, h, 5));
    // Inside the declared header but past the end of the input.
    b.cut_at = b.pe_offset + 120 + 8 * 5 + 4;
    bytes = b.build();
    h = read_pe_image(bytes)->headers;
    EXPECT_TRUE(read_data_directory(bytes, h, 4));
    EXPECT_FALSE(read_data_directory(bytes, h, 5));
}

}  // namespace
}  // namespace quorbel::analysis
