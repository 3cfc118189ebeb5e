/*
 * Checks which format describe_file settles on, how it words the description and which readers
 * refused the input on the way. Small fixtures are built in memory and gathered into one table,
 * which both tests walk. The first test compares exact results; the second cuts and damages the
 * same fixtures and asks only for a non-empty description. A case added to the table is therefore
 * covered by both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/formats/builders/ar_builder.h"
#include "analysis/formats/builders/elf_builder.h"
#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/builders/zip_builder.h"
#include "analysis/formats/describe_file.h"

namespace quorbel::analysis {
namespace {

using test::ByteVector;

// A literal passed here converts to a string_view that stops at its first zero byte, so text with
// embedded zeros needs an explicit length.
ByteVector bytes_of(std::string_view text) { return ByteVector(text.begin(), text.end()); }

ByteVector concat(ByteVector a, const ByteVector& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Passing 0x2102 sets the DLL bit 0x2000 on top of the default. The headers fill 0x400 bytes and
// the code follows, 1088 bytes in all.
ByteVector small_pe(std::uint16_t characteristics = 0x0102) {
    test::PeBuilder b;
    b.characteristics = characteristics;
    test::PeSectionSpec text;
    text.name = ".text";
    text.characteristics = 0x60000020;
    text.data.assign(0x40, 0xC3);
    b.sections = {text};
    return b.build();
}

// Comes out at 296 bytes: a 64-byte header, 16 bytes of code at 64, the 17-byte name table at 80,
// then three 64-byte section headers from 104.
ByteVector small_elf() {
    quorbel::test::ElfBuilder b;
    b.type = 2;
    b.sections = {{.name = ".text", .flags = 0x6, .addr = 0x1000, .data = ByteVector(16, 0x90)}};
    return b.build();
}

// A 64-bit x86-64 executable header without load commands.
ByteVector small_macho() {
    ByteVector b;
    // Writing at b.size() appends each word, giving the 32-byte header. The fifth and sixth words,
    // the command count and their total size, are zero.
    for (std::uint32_t v : {0xFEEDFACFu, 0x01000007u, 3u, 2u, 0u, 0u, 0u, 0u}) test::put32(b, b.size(), v);
    return b;
}

// A fat header with count n followed by whatever comes after.
ByteVector fat_header(std::uint32_t n) {
    ByteVector b{0xCA, 0xFE, 0xBA, 0xBE};
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(n >> shift));
    return b;
}

ByteVector universal_binary() {
    ByteVector b = fat_header(1);
    // The entry says the image is 32 bytes long and starts at offset 64. Header and entry take 28
    // bytes, so the resize below pads to 64 to make that true.
    for (std::uint32_t v : {0x01000007u, 3u, 64u, 32u, 0u}) {
        for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    b.resize(64);
    return concat(b, small_macho());
}

// The stub supplies the first bytes of the file, where other formats have their signatures, while
// the ZIP records stay at the end. That lets a case pit one format against another; an empty stub
// gives a plain ZIP.
ByteVector zip_with_stub(std::string_view stub) {
    return test::ZipBuilder().stub(stub).entry("README.txt", "hello").build().bytes;
}

ByteVector ole_header() {
    ByteVector b{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    b.resize(512, 0);
    return b;
}

// A ZIP whose end record claims a 10-byte directory: the record is cut off.
ByteVector zip_directory_cut() {
    const test::BuiltZip zip = test::ZipBuilder().entry("README.txt", "hello").build();
    // The local entry takes 45 bytes (30 of header, 10 of name, 5 of data), so the directory
    // starts at 45 and b ends at 55, well short of a record's 46 fixed bytes.
    ByteVector b(zip.bytes.begin(), zip.bytes.begin() + static_cast<std::ptrdiff_t>(zip.directory) + 10);
    ByteVector end(zip.bytes.begin() + static_cast<std::ptrdiff_t>(zip.end_record), zip.bytes.end());
    // The size must be changed to 10 so that the directory still ends right where the end record
    // begins. The refusal is then expected at 77 - 22 - 10 = 45, the directory's start.
    test::put32(end, 12, 10);  // directory size
    test::put32(end, 16, static_cast<std::uint32_t>(zip.directory));
    return concat(b, end);
}

// The refusals are compared as a whole list in order, so leaving them empty asserts that no reader
// reported one.
struct Case {
    const char* what;
    ByteVector bytes;
    std::string source_name;
    FileKind kind;
    std::string description;
    // Why readers gave up on the way, as "reader@offset: what".
    std::vector<std::string> refusals = {};
};

std::vector<Case> recognition_cases() {
    // The signature offset stored at byte 60 is 0, so it points back at "MZ" instead of a PE
    // signature; the refusal names byte 60, where the offset is stored.
    ByteVector mz_zeros(64, 0);
    mz_zeros[0] = 'M';
    mz_zeros[1] = 'Z';
    test::PeBuilder cut_pe;
    cut_pe.sections.resize(2);
    // The section table starts at 128 + 24 + 224 = 376, so the cut falls at 428 and the refusal is
    // expected at 416, the start of the second entry.
    cut_pe.cut_at = cut_pe.section_table() + 40 + 12;  // the second entry's name fits, the rest does not
    test::PeBuilder broken_imports;
    test::PeSectionSpec code;
    code.name = ".text";
    code.data.assign(0x40, 0xC3);
    broken_imports.sections = {code};
    // The section is mapped at 0x1000 and stored at 0x400, so this address is file offset 0x410,
    // the 1040 in the expected refusal. The file must still count as a PE: bad imports do not
    // reject the image.
    broken_imports.directories[1] = {0x1010, 40};  // a descriptor of code bytes names no library
    // The literal is split because E is a hex digit: written together, the \x escape would swallow
    // it. The space after "ELF" lands on the class byte, which causes the refusal.
    const ByteVector elf_magic_text = bytes_of(
        "\x7f"
        "ELF and then some plain words that no ELF parser accepts");
    // A count of 2 is accepted, so the failure comes at the first entry, offset 8. Counts of 0 and
    // 24 in the table below are expected to be passed over without a refusal.
    ByteVector fat_cut = fat_header(2);
    fat_cut.resize(20, 0x41);  // the first entry's 16 bytes do not fit
    // Many cases hold signs of two formats and so fix the order of recognition: a static library
    // wins over a ZIP behind it, and a ZIP wins over an OLE signature in its stub. Others show
    // that a refused format lets later ones be tried, down to text and then the plain binary
    // fallback.
    return {
        {"PE", small_pe(), "tool.exe", FileKind::Pe, "PE32 console application"},
        {"PE DLL with ext", small_pe(0x2102), "x.CPL", FileKind::Pe, "PE32 Control Panel item"},
        {"PE DLL without name", small_pe(0x2102), "", FileKind::Pe, "PE32 DLL"},
        {"PE before an appended ZIP",
         concat(small_pe(), test::ZipBuilder().entry("a.bin", std::string(2000, 'z')).build().bytes), "setup.exe",
         FileKind::Pe, "PE32 console application + payload"},
        {"MZ with the signature offset 0",
         mz_zeros,
         "a.exe",
         FileKind::Unknown,
         "binary file",
         {"PE@60: no PE signature where the DOS header points"}},
        {"PE cut after a section name",
         cut_pe.build(),
         "a.exe",
         FileKind::Unknown,
         "binary file",
         {"PE@" + std::to_string(cut_pe.section_table() + 40) + ": section header cut off"}},
        {"PE with unreadable imports",
         broken_imports.build(),
         "a.exe",
         FileKind::Pe,
         "PE32 console application",
         {"PE imports@1040: import library name unreadable"}},
        {"MZ text",
         bytes_of("MZ is how this line of text happens to begin, and it goes on for long enough."),
         "",
         FileKind::Text,
         "text",
         {"PE@60: no PE signature where the DOS header points"}},
        {"ELF", small_elf(), "", FileKind::Elf, "ELF 64-bit executable"},
        {"refused ELF", elf_magic_text, "", FileKind::Text, "text", {"ELF@0: invalid ELF class"}},
        {"Mach-O", small_macho(), "", FileKind::MachO, "Mach-O 64-bit executable"},
        {"refused Mach-O before ZIP",
         zip_with_stub("\xcf\xfa\xed\xfe"),
         "",
         FileKind::Zip,
         "ZIP archive",
         {"Mach-O@0: load commands leave the image"}},
        {"universal", universal_binary(), "", FileKind::Universal, "universal binary (1 architectures)"},
        {"fat count 0 is not universal", zip_with_stub(std::string("\xca\xfe\xba\xbe\0\0\0\0", 8)), "", FileKind::Zip,
         "ZIP archive"},
        {"fat count 24 is not universal", zip_with_stub(std::string("\xca\xfe\xba\xbe\0\0\0\x18", 8)), "",
         FileKind::Zip, "ZIP archive"},
        {"fat header cut off",
         fat_cut,
         "",
         FileKind::Unknown,
         "binary file",
         {"universal@8: architecture entry cut off"}},
        {"ZIP directory cut off",
         zip_directory_cut(),
         "",
         FileKind::Unknown,
         "binary file",
         {"ZIP@" + std::to_string(zip_directory_cut().size() - 22 - 10) + ": central directory record cut off"}},
        {"archive before ZIP", concat(test::ArBuilder().member("a.o", "data").bytes(), zip_with_stub("")), "",
         FileKind::Archive, "static library archive"},
        {"ZIP", zip_with_stub(""), "pkg.zip", FileKind::Zip, "ZIP archive"},
        {"ZIP before OLE", zip_with_stub(std::string(reinterpret_cast<const char*>(ole_header().data()), 8)), "",
         FileKind::Zip, "ZIP archive"},
        {"OLE", ole_header(), "setup.MSI", FileKind::Ole, "Windows Installer package"},
        {"text", bytes_of("#!/bin/sh\necho hi\n"), "run.sh", FileKind::Text, "shell script"},
        {"three bytes", bytes_of("abc"), "", FileKind::Text, "text"},
        {"binary", ByteVector(100, 0), "blob.bin", FileKind::Unknown, "binary file"},
        {"empty", ByteVector{}, "", FileKind::Unknown, "binary file"},
    };
}

TEST(DescribeFile, RecognitionOrderAndFallbacks) {
    for (const Case& c : recognition_cases()) {
        const FormatInfo info = describe_file(c.bytes, c.source_name);
        EXPECT_EQ(info.kind, c.kind) << c.what;
        EXPECT_EQ(info.description, c.description) << c.what;
        // Keeping the reasons changes nothing in the result.
        Refusals refusals;
        // The same input is described again with a list to fill, to show that asking for reasons
        // leaves the description and the number of regions unchanged.
        const FormatInfo kept = describe_file(c.bytes, c.source_name, &refusals);
        EXPECT_EQ(kept.description, info.description) << c.what;
        EXPECT_EQ(kept.regions.size(), info.regions.size()) << c.what;
        std::vector<std::string> got;
        for (const Refusal& r : refusals) got.push_back(r.reader + "@" + std::to_string(r.offset) + ": " + r.what);
        EXPECT_EQ(got, c.refusals) << c.what;
    }
}

// Every prefix of every fixture, and every fixture with one byte flipped
// at each position, is described without failing.
TEST(DescribeFile, NeverFailsOnCutOrDamagedInputs) {
    for (const Case& c : recognition_cases()) {
        // The bound is inclusive, so both the empty input and the whole fixture are tried.
        for (std::size_t n = 0; n <= c.bytes.size(); ++n) {
            // Each prefix gets its own vector, so the bytes beyond the cut are not the rest of the
            // fixture.
            const ByteVector prefix(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(describe_file(prefix, c.source_name).description.empty()) << c.what << " " << n;
        }
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            // A fresh copy per position keeps exactly one byte damaged at a time. Copying the
            // whole fixture for each byte makes the cost grow with the square of its size, a
            // reason to keep fixtures small.
            ByteVector damaged = c.bytes;
            damaged[i] ^= 0xFF;
            EXPECT_FALSE(describe_file(damaged, c.source_name).description.empty()) << c.what << " " << i;
        }
    }
}

}  // namespace
}  // namespace quorbel::analysis
