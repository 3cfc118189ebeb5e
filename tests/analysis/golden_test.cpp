// Golden digests of quorbel-inspect's JSON for one small fixture per format
// family: the whole analysis, from byte statistics to seeds, pinned to the bit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/analysis_json.h"
#include "analysis/formats/builders/ar_builder.h"
#include "analysis/formats/builders/elf_builder.h"
#include "analysis/formats/builders/macho_builder.h"
#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/builders/zip_builder.h"
#include "common/hash.h"
#include "golden_digest.h"
#include "support/temp_dir.h"

namespace quorbel::analysis {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Varied bytes that are the same on every machine.
ByteVector noise(std::size_t n, std::uint64_t seed) {
    ByteVector out(n);
    // Byte i depends on seed + i alone, so neighbouring seeds give the same sequence shifted by
    // one: noise(300, 2) equals bytes 1 to 300 of noise(0x600, 1).
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(splitmix64(seed + i) >> 29);
    return out;
}

// The first vector is a copy, so both arguments may be the same vector; inserting a vector's own
// range into itself would be invalid.
ByteVector concat(ByteVector a, const ByteVector& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ByteVector pe_fixture() {
    test::PeBuilder b;
    b.entry_point = 0x1010;
    test::PeSectionSpec text;
    text.name = ".text";
    // Code, executable and readable; the value for .idata below means initialised data, readable
    // and writable.
    text.characteristics = 0x60000020;
    text.data = noise(0x600, 1);
    test::PeSectionSpec idata;
    idata.name = ".idata";
    idata.virtual_address = 0x2000;
    idata.characteristics = 0xC0000040;
    // Import tables hold addresses relative to the image base, so the address passed here must
    // equal the section's virtual address. KERNEL32.dll is imported by name, USER32.dll by ordinal
    // 5.
    const test::ImportTable imports =
        test::import_table(0x2000,
                           {{"KERNEL32.dll", {std::string("CreateFileW"), std::string("ExitProcess")}},
                            {"USER32.dll", {std::uint16_t{5}}}},
                           false);
    idata.data = imports.data;
    test::PeSectionSpec rsrc;
    rsrc.name = ".rsrc";
    rsrc.virtual_address = 0x3000;
    rsrc.data = test::version_resource({{u"CompanyName", u"Example Co"}, {u"ProductName", u"Sample Tool"}});
    b.sections = {text, idata, rsrc};
    // Data directory 1 is where PE headers announce the import table.
    b.directories[1] = {imports.rva, imports.size};
    b.trailer = noise(300, 2);
    return b.build();
}

ByteVector elf_fixture() {
    quorbel::test::ElfBuilder b;
    // Type 2 is ET_EXEC, an executable linked to fixed addresses.
    b.type = 2;
    // Flags 0x6 mean loaded and executable, 0x2 loaded only; .comment sets none because it takes
    // no part in the running program.
    b.sections = {{.name = ".text", .flags = 0x6, .addr = 0x1000, .data = noise(0x500, 3)},
                  {.name = ".rodata", .flags = 0x2, .addr = 0x2000, .data = ByteVector(200, 'r')},
                  {.name = ".comment", .data = ByteVector{'G', 'C', 'C', ':', ' ', '1', '2', 0}}};
    return b.build();
}

ByteVector macho_fixture() {
    quorbel::test::MachOBuilder b;
    // Reserves address space only, as its file size is zero.
    b.segment("__PAGEZERO", 0, 0x4000, 0, 0);
    // The sections' file offsets 0x800 and 0xC00 have to agree with the place calls below, which
    // put their bytes there.
    b.segment("__TEXT", 0x4000, 0x2000, 0, 0x1200,
              {{"__text", 0x5000, 0x400, 0x800, 0x80000400}, {"__cstring", 0x5400, 0x40, 0xC00, 0x2}});
    b.segment("__LINKEDIT", 0x7000, 0x1000, 0x1200, 0x100);
    b.dylib("/usr/lib/libSystem.B.dylib");
    b.main_entry(0x1010);
    b.place(0x800, noise(0x400, 4));
    b.place(0xC00, ByteVector{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0});
    // Ends where __LINKEDIT ends: 0x1200 + 0x100.
    b.length = 0x1300;
    return b.build();
}

ByteVector universal_fixture() {
    const ByteVector slice = macho_fixture();
    ByteVector b;
    // Universal headers are big-endian on every machine, so bytes are pushed from the highest
    // down: 0xCAFEBABE becomes CA FE BA BE.
    const auto be32 = [&](std::uint32_t v) {
        for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(0xCAFEBABE);
    be32(2);
    // An entry is CPU type, subtype, offset, size and alignment as a power of two: 12 means 4096,
    // which divides both offsets. A slice of 0x1300 bytes at 0x1000 ends at 0x2300, before the
    // next one begins.
    for (std::uint32_t at : {0x1000u, 0x3000u}) {
        be32(0x01000007);
        be32(3);
        be32(at);
        be32(static_cast<std::uint32_t>(slice.size()));
        be32(12);
    }
    b.resize(0x1000);
    b = concat(b, slice);
    // Pads up to the offset written in the table. A slice grown past 0x3000 would be cut off here,
    // so the offsets must be adapted if the fixture grows.
    b.resize(0x3000);
    return concat(b, slice);
}

ByteVector ole_fixture() {
    // The signature of an OLE compound file. The rest of the 512-byte header stays zero, and the
    // noise after it fills three more blocks of 512.
    ByteVector b{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    b.resize(512, 0);
    return concat(b, noise(1536, 5));
}

std::string text_fixture() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "def step_" + std::to_string(i) + "(x):\n    return x * " + std::to_string(i) + "\n";
    return text;
}

ByteVector bytes_of(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// A digest changes with a single digit of the JSON but does not tell what differs. The kind is
// therefore compared on its own, and a failed digest prints the description too.
TEST(GoldenDigests, InspectJsonOfOneFixturePerFormatFamily) {
    struct Case {
        const char* name;
        ByteVector bytes;
        FileKind kind;
        const char* digest;
    };
    // Stands twice in blob.bin around 2000 zeros, so the same 4096 bytes recur 6096 bytes apart.
    // Its first 700 bytes also fill Main.class.
    const ByteVector block = noise(4096, 6);
    const std::vector<Case> cases{
        {"tool.exe", pe_fixture(), FileKind::Pe, "76e853b5d1e6d5528269e94a37110bcbb12ec4fbffda400177be2ad5a7506044"},
        {"server", elf_fixture(), FileKind::Elf, "2a6118b107dbcdf671bb31e1e07dfb5ec5fede98ecd506d76e93c13e147b62a6"},
        {"tool", macho_fixture(), FileKind::MachO, "c729ae6a580386a8a6be06bf43ab66cfbe563ba646d20c1661e6ae0825f70371"},
        {"tool-universal", universal_fixture(), FileKind::Universal,
         "9390c149baa58e62ff1b6ed3e3c79a17baadee5dca70b90973ab88c21355c27b"},
        {"libdemo.a",
         test::ArBuilder().member("a.o", std::string(600, 'a')).member("b.o", std::string(300, '\x90')).bytes(),
         FileKind::Archive, "49d4230dcf000062ecb4fccb257e31dca8045510b15f5ded9893c77698a424d9"},
        {"app.jar",
         test::ZipBuilder()
             .entry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n")
             .entry("Main.class", std::string(reinterpret_cast<const char*>(block.data()), 700))
             .build()
             .bytes,
         FileKind::Zip, "c7dd745391dff769d0c9ddffbffa4386f65ed912ac21cd5a28fd71079b1b5224"},
        {"setup.msi", ole_fixture(), FileKind::Ole, "b8fe1241957536f2fdacbd218e3abf075784d3f6b0c92018052dd3a874e7ff68"},
        {"steps.py", bytes_of(text_fixture()), FileKind::Text,
         "7edd4bb324302ec48be5503c90750fe001998d5f6d8c393e437129908d51dc88"},
        {"blob.bin", concat(concat(block, ByteVector(2000, 0)), block), FileKind::Unknown,
         "a1b2a900c2ef284b5d69e95d6e01d69fd36672bf2fe2bf9154cdf4fb518fb264"},
    };
    for (const Case& c : cases) {
        const std::expected<Genome, std::string> genome = analyze_bytes(c.name, c.bytes, std::nullopt, {});
        ASSERT_TRUE(genome) << c.name;
        EXPECT_EQ(genome->kind, c.kind) << c.name;
        EXPECT_EQ(testing::sha256_hex(genome_json(*genome)), c.digest) << c.name << ": " << genome->description;
    }
}

TEST(GoldenDigests, InspectJsonOfAFolder) {
    const quorbel::testing::TempDir dir;
    // The fixture is built once for the pointer and once for the size. The two are equal because
    // nothing in them is random, and both temporaries live until the string has copied the bytes.
    dir.write("Suite/suite.exe", std::string(reinterpret_cast<const char*>(pe_fixture().data()), pe_fixture().size()));
    dir.write("Suite/readme.txt", text_fixture());
    dir.write("Suite/data/table.bin", std::string(3000, '\x07'));
    const std::expected<Genome, std::string> genome = analyze_path(dir.path() / "Suite", {});
    ASSERT_TRUE(genome) << genome.error();
    EXPECT_EQ(testing::sha256_hex(genome_json(*genome)),
              "02745189e96be21565d82dd30a5c7f7cacb04309e5d1151a13daaeb6c973e0ee");
}

}  // namespace
}  // namespace quorbel::analysis
