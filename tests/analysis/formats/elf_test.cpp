#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/formats/builders/elf_builder.h"
#include "analysis/formats/elf_parser.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using test::ElfBuilder;

// The address of .dynstr in memory. The dynamic table gives this address and not a file offset, so
// the reader needs the LOAD segment over .dynstr to find the bytes; section, tag and segment have
// to agree.
constexpr std::uint64_t STRTAB_ADDR = 0x2000;

// A shared object with the usual tables: two needed libraries, seven named
// undefined symbols, one unnamed one, two defined functions and one object.
// Section indices in the file: 1 .text, 2 .rodata, 3 .data, 4 .bss,
// 5 .rela.dyn, 6 .comment, 7 (nameless), 8 .dynstr, 9 .dynsym, 10 .dynamic.
ElfBuilder shared_object(bool is_64 = true, bool big_endian = false) {
    ElfBuilder b;
    b.is_64 = is_64;
    b.big_endian = big_endian;
    ElfBuilder::Strings dynstr;
    const std::uint32_t foo = dynstr.add("libfoo.so.1");
    const std::uint32_t bar = dynstr.add("libbar.so");
    std::vector<ElfBuilder::Symbol> syms{{}};
    for (int i = 0; i < 7; ++i) syms.push_back({dynstr.add("import" + std::to_string(i)), 0x12, 0});
    syms.push_back({0, 0x12, 0});
    syms.push_back({dynstr.add("f1"), 0x12, 1});
    syms.push_back({dynstr.add("f2"), 0x22, 1});  // weak function
    syms.push_back({dynstr.add("obj"), 0x11, 3});

    const std::vector<std::uint8_t> some(32, 0xAB);
    b.sections = {
        {.name = ".text", .flags = 0x6, .addr = 0x1000, .data = some},
        {.name = ".rodata", .flags = 0x2, .data = some},
        {.name = ".data", .flags = 0x3, .data = some},
        {.name = ".bss", .type = 8, .flags = 0x3, .size = 0x100},
        {.name = ".rela.dyn", .type = 4, .flags = 0x2, .data = some},
        {.name = ".comment", .data = some},
        {.name = "", .flags = 0x2, .data = some},
        {.name = ".dynstr", .type = 3, .flags = 0x2, .addr = STRTAB_ADDR, .data = dynstr.bytes},
        {.name = ".dynsym", .type = 11, .flags = 0x2, .data = b.symbols(syms), .link = 8, .entsize = is_64 ? 24u : 16u},
        {.name = ".dynamic",
         .type = 6,
         .flags = 0x3,
         .data = b.dynamic({{1, foo}, {1, bar}, {5, STRTAB_ADDR}, {10, dynstr.bytes.size()}, {0, 0}}),
         .link = 8},
    };
    b.entry = 0x1004;
    b.segments = {{.type = 1, .flags = 5, .section = 1},
                  {.type = 1, .flags = 4, .section = 8},
                  {.type = 2, .flags = 6, .section = 10}};
    return b;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; the callers skip
// their test on it.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> section_names(const ElfImage& image) {
    std::vector<std::string> out;
    for (const ElfSection& s : image.sections) out.push_back(s.name);
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(ElfReader, DescribesASharedObjectInEveryClassAndByteOrder) {
    for (bool is_64 : {true, false}) {
        for (bool big_endian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "64-bit " << is_64 << " big-endian " << big_endian);
            const std::vector<std::uint8_t> file = shared_object(is_64, big_endian).build();
            const std::optional<FormatInfo> info = describe_elf(file);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->kind, FileKind::Elf);
            EXPECT_EQ(info->description, is_64 ? "ELF 64-bit shared library" : "ELF 32-bit shared library");
            EXPECT_EQ(info->architecture, "x86-64");

            const std::expected<ElfImage, std::string> image = parse_elf(file);
            ASSERT_TRUE(image);
            const ElfSection& text = image->sections[1];
            std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, RegionKind>> want{
                {"ELF header", 0, is_64 ? 64u : 52u, RegionKind::Header},
                {".text", text.offset, 32, RegionKind::Code},
                {".rodata", image->sections[2].offset, 32, RegionKind::ReadOnlyData},
                {".data", image->sections[3].offset, 32, RegionKind::Data},
                {".rela.dyn", image->sections[5].offset, 32, RegionKind::Relocations},
                {".comment", image->sections[6].offset, 32, RegionKind::Debug},
                {"section", image->sections[7].offset, 32, RegionKind::ReadOnlyData},
                {".dynstr", image->sections[8].offset, image->sections[8].size, RegionKind::ReadOnlyData},
                {".dynsym", image->sections[9].offset, image->sections[9].size, RegionKind::ReadOnlyData},
                {".dynamic", image->sections[10].offset, image->sections[10].size, RegionKind::Data},
                {".shstrtab", image->sections[11].offset, image->sections[11].size, RegionKind::Debug},
            };
            ASSERT_EQ(info->regions.size(), want.size());
            for (std::size_t i = 0; i < want.size(); ++i) {
                const RegionSpan& r = info->regions[i];
                EXPECT_EQ(
                    std::tie(r.name, r.offset, r.size, r.kind),
                    std::tie(std::get<0>(want[i]), std::get<1>(want[i]), std::get<2>(want[i]), std::get<3>(want[i])))
                    << i;
            }
            EXPECT_EQ(info->entry_offset, text.offset + 4);
            ASSERT_EQ(info->libraries.size(), 2u);
            EXPECT_EQ(info->libraries[0].name, "libfoo.so.1");
            EXPECT_EQ(info->libraries[1].name, "libbar.so");
            EXPECT_EQ(info->libraries[0].functions, 3u);  // 7 imports over 2 libraries
            EXPECT_EQ(info->libraries[1].functions, 3u);
            EXPECT_EQ(info->export_count, 2u);  // functions only, weak ones included
        }
    }
}

// An interpreter counts only if its bytes are text that ends in a NUL. Otherwise the file is still
// described, as a shared library, and not refused.
TEST(ElfReader, InterpreterMakesASharedObjectAnExecutable) {
    struct Case {
        std::string interp;
        const char* want;
    };
    // The explicit lengths keep the NUL in the string: 10 characters and the terminator make 11.
    const std::vector<Case> cases{
        {std::string("/lib/ld.so\0", 11), "ELF 64-bit PIE executable"},
        {"/lib/ld.so", "ELF 64-bit shared library"},                  // no terminating NUL
        {std::string("\xff\xfe\0", 3), "ELF 64-bit shared library"},  // not text
    };
    for (const Case& c : cases) {
        ElfBuilder b = shared_object();
        b.sections.push_back({.name = ".interp", .flags = 2, .data = {c.interp.begin(), c.interp.end()}});
        // Type 3 is PT_INTERP. The section pushed above is the eleventh and so takes number 11,
        // which belongs to the name table in the plain fixture.
        b.segments.push_back({.type = 3, .flags = 4, .section = 11});
        const std::optional<FormatInfo> info = describe_elf(b.build());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.want);
    }
}

TEST(ElfReader, TypeAndMachineTexts) {
    struct Case {
        std::uint16_t type, machine;
        const char* description;
        const char* architecture;
    };
    // Types 1, 2 and 4 are relocatable, executable and core files. The last row has a type and a
    // machine without a text of their own: both fall back to a general wording, and the file is
    // not refused.
    for (const Case& c : std::vector<Case>{{1, 183, "ELF 64-bit object file", "ARM64"},
                                           {2, 243, "ELF 64-bit executable", "RISC-V"},
                                           {4, 258, "ELF 64-bit core dump", "LoongArch"},
                                           {0xFE00, 999, "ELF 64-bit file", "unknown CPU"}}) {
        ElfBuilder b;
        b.type = c.type;
        b.machine = c.machine;
        const std::optional<FormatInfo> info = describe_elf(b.build());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.description);
        EXPECT_EQ(info->architecture, c.architecture);
        EXPECT_TRUE(info->libraries.empty());
    }
}

// Without section headers the dynamic symbols are found through DT_SYMTAB,
// and their number through the hash table.
TEST(ElfReader, StrippedFileShowsLoadSegmentsAndCountsSymbolsThroughHashTables) {
    for (bool gnu : {false, true}) {
        SCOPED_TRACE(gnu ? "gnu hash" : "classic hash");
        ElfBuilder b;
        b.name_table = false;
        ElfBuilder::Strings strings;
        const std::uint32_t lib = strings.add("libz.so.1");
        const std::vector<ElfBuilder::Symbol> syms{
            {}, {strings.add("a"), 0x12, 0}, {strings.add("b"), 0x12, 0}, {strings.add("c"), 0x12, 5}};
        std::vector<std::uint8_t> hash;
        if (gnu) {
            // One bucket pointing at symbol 1, whose chain ends at symbol 3.
            for (std::uint64_t v : {1, 1, 1, 0}) b.put(hash, v, 4);
            b.put(hash, 0, 8);
            for (std::uint64_t v : {1, 10, 20, 31}) b.put(hash, v, 4);
        } else {
            for (std::uint64_t v : {1, 4, 0, 0, 0, 0, 0}) b.put(hash, v, 4);
        }
        b.sections = {
            {.flags = 6, .addr = 0x1000, .data = std::vector<std::uint8_t>(32, 0x90)},
            {.flags = 2, .addr = 0x2000, .data = strings.bytes},
            {.flags = 2, .addr = 0x3000, .data = b.symbols(syms)},
            {.flags = 2, .addr = 0x4000, .data = hash},
            {.flags = 3,
             .addr = 0x5000,
             .data = b.dynamic({{1, lib},
                                {5, 0x2000},
                                {10, strings.bytes.size()},
                                {6, 0x3000},
                                {gnu ? 0x6FFFFEF5u : 4u, 0x4000},
                                {0, 0}})},
        };
        b.segments = {{.flags = 5, .section = 1},           {.flags = 4, .section = 2}, {.flags = 4, .section = 3},
                      {.flags = 4, .section = 4},           {.flags = 6, .section = 5}, {.flags = 6, .vaddr = 0x9000},
                      {.type = 2, .flags = 6, .section = 5}};
        b.entry = 0x1010;
        const std::uint64_t text_offset = parse_elf(b.build())->sections[1].offset;
        b.shoff = 0;  // strip the section headers
        const std::vector<std::uint8_t> file = b.build();

        const std::expected<ElfImage, std::string> image = parse_elf(file);
        ASSERT_TRUE(image) << image.error();
        EXPECT_TRUE(image->sections.empty());
        EXPECT_EQ(image->dynamic_symbols.size(), 4u);
        const std::optional<FormatInfo> info = describe_elf(file);
        ASSERT_TRUE(info);
        ASSERT_EQ(info->regions.size(), 6u);  // the header and five LOADs with bytes
        EXPECT_EQ(info->regions[1].name, "LOAD segment");
        EXPECT_EQ(info->regions[1].offset, text_offset);
        EXPECT_EQ(info->regions[1].size, 32u);
        EXPECT_EQ(info->regions[1].kind, RegionKind::Code);
        EXPECT_EQ(info->regions[2].kind, RegionKind::ReadOnlyData);
        EXPECT_EQ(info->regions[5].kind, RegionKind::Data);
        EXPECT_EQ(info->entry_offset, text_offset + 0x10);
        ASSERT_EQ(info->libraries.size(), 1u);
        EXPECT_EQ(info->libraries[0].name, "libz.so.1");
        EXPECT_EQ(info->libraries[0].functions, 2u);
        EXPECT_EQ(info->export_count, 1u);
    }
}

// The fixture's LOAD segments start at 0x1000 and 0x2000, so neither address is mapped; 0 is also
// what a file without an entry point holds. Only the offset is missing then, and the file is still
// described.
TEST(ElfReader, EntryOutsideEveryLoadSegmentHasNoOffset) {
    ElfBuilder b = shared_object();
    b.entry = 0x9999999;
    EXPECT_EQ(describe_elf(b.build())->entry_offset, std::nullopt);
    b.entry = 0;
    EXPECT_EQ(describe_elf(b.build())->entry_offset, std::nullopt);
}

TEST(ElfReader, SectionsOutsideTheFileOrWithoutBytesGiveNoRegion) {
    ElfBuilder b;
    // Of these four only .d gives a region. .a starts at offset 0, .b lies past the end and .c is
    // empty. .d starts inside the file and is kept although it overlaps the ELF header, but its
    // claimed 1 MiB is cut down.
    b.sections = {{.name = ".a", .flags = 2, .offset = 0, .size = 16},
                  {.name = ".b", .flags = 2, .offset = 1 << 20, .size = 16},
                  {.name = ".c", .flags = 2, .data = {}},
                  {.name = ".d", .flags = 2, .offset = 8, .size = 1 << 20}};
    const std::vector<std::uint8_t> file = b.build();
    const std::optional<FormatInfo> info = describe_elf(file);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->regions.size(), 3u);
    EXPECT_EQ(info->regions[1].name, ".d");
    EXPECT_EQ(info->regions[1].size, file.size() - 8);  // clipped to the file
    EXPECT_EQ(info->regions[2].name, ".shstrtab");
}

TEST(ElfParser, ExtendedNumberingThroughSectionZero) {
    // When the header fields are too small, ELF keeps the real values in section 0: a count of 0
    // points to its size field and a name-table index of 0xFFFF to its link field. The 12 sections
    // are the null one, the ten of the fixture and the name table at index 11.
    ElfBuilder b = shared_object();
    b.null_section.size = 12;  // the real section count
    b.null_section.link = 11;  // the real name-table index
    b.shnum = 0;
    b.shstrndx = 0xFFFF;
    const std::expected<ElfImage, std::string> image = parse_elf(b.build());
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->sections.size(), 12u);
    EXPECT_EQ(image->sections[1].name, ".text");
    EXPECT_EQ(image->needed.size(), 2u);
}

TEST(ElfParser, RefusesFilesWithUnreadableTables) {
    struct Case {
        const char* what;
        const char* why;
        std::function<void(ElfBuilder&)> edit;
        std::function<void(std::vector<std::uint8_t>&)> patch;
    };
    const auto none = [](std::vector<std::uint8_t>&) {};
    const std::vector<Case> cases{
        {"short header", "truncated ELF header", [](ElfBuilder&) {},
         [](std::vector<std::uint8_t>& f) { f.resize(40); }},
        {"bad class", "invalid ELF class", [](ElfBuilder&) {}, [](std::vector<std::uint8_t>& f) { f[4] = 3; }},
        {"bad data byte", "invalid ELF data encoding", [](ElfBuilder&) {},
         [](std::vector<std::uint8_t>& f) { f[5] = 0; }},
        {"program headers past the end", "program header table leaves the file",
         [](ElfBuilder& b) { b.phoff = 1 << 20; }, none},
        {"program header table cut off", "program header table leaves the file", [](ElfBuilder& b) { b.phnum = 4000; },
         none},
        {"program header size", "invalid program header size", [](ElfBuilder& b) { b.phentsize = 40; }, none},
        {"section headers past the end", "section header table leaves the file",
         [](ElfBuilder& b) { b.shoff = UINT64_MAX - 8; }, none},
        {"section header size", "invalid section header size", [](ElfBuilder& b) { b.shentsize = 32; }, none},
        {"section count from section 0", "section header table leaves the file",
         [](ElfBuilder& b) {
             b.shnum = 0;
             b.null_section.size = 1u << 31;
         },
         none},
        {"name table index", "section-name table index names no section", [](ElfBuilder& b) { b.shstrndx = 12; }, none},
        {"name table outside", "section-name table leaves the file",
         [](ElfBuilder& b) {
             b.sections[5].offset = 1 << 20;
             b.shstrndx = 6;
         },
         none},
        {"dynamic segment outside", "dynamic segment leaves the file",
         [](ElfBuilder& b) { b.segments[2] = {.type = 2, .offset = 0x100, .filesz = 1 << 20}; }, none},
        {"dynamic symbols outside", "dynamic symbol table leaves the file",
         [](ElfBuilder& b) { b.sections[8].offset = 1 << 20; }, none},
        {"dynamic symbol size", "invalid dynamic symbol size", [](ElfBuilder& b) { b.sections[8].entsize = 16; }, none},
        {"symbol string table names no section", "dynamic symbol string table leaves the file",
         [](ElfBuilder& b) { b.sections[8].link = 40; }, none},
        {"string table unmapped", "dynamic string table is not in the file",
         [](ElfBuilder& b) { b.segments.erase(b.segments.begin() + 1); }, none},
        {"string table longer than the file", "dynamic string table leaves the file",
         [](ElfBuilder& b) {
             b.sections[9].data = b.dynamic({{1, 1}, {5, STRTAB_ADDR}, {10, 1 << 20}, {0, 0}});
         },
         none},
        {"needed name outside its table", "needed library name leaves its string table",
         [](ElfBuilder& b) {
             b.sections[9].data = b.dynamic({{1, 4000}, {5, STRTAB_ADDR}, {0, 0}});
         },
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElfBuilder b = shared_object();
        c.edit(b);
        std::vector<std::uint8_t> file = b.build();
        c.patch(file);
        const std::expected<ElfImage, std::string> refused = parse_elf(file);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), c.why);
        EXPECT_FALSE(describe_elf(file));
    }
    // The untouched fixture passes, so each refusal above comes from its one change.
    EXPECT_TRUE(parse_elf(shared_object().build()));
}

TEST(ElfParser, SectionNameOutsideItsTableIsEmpty) {
    ElfBuilder b = shared_object();
    std::vector<std::uint8_t> file = b.build();
    const std::expected<ElfImage, std::string> image = parse_elf(file);
    ASSERT_TRUE(image);
    // Point .text's sh_name far past the name table.
    const std::uint64_t shoff = file.size() - 12 * 64;
    // The section headers end the file, so their start follows from its size. Header 0 takes the
    // first 64 bytes, and the name offset is the first field of a header, 4 bytes wide, so this
    // hits the name of section 1.
    b.put_at(file, shoff + 64, 0x7FFFFFFF, 4);
    const std::expected<ElfImage, std::string> renamed = parse_elf(file);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->sections[1].name, "");
    EXPECT_EQ(describe_elf(file)->regions[1].name, "section");
}

// Names that all point at one long text must not multiply it without bound.
TEST(ElfParser, NamesCannotOutgrowTheFile) {
    // Copied in full, 1001 names of 2000 bytes would take about 2 MB, from a file of about 66 KB.
    // The bound checked below allows roughly 270 KB.
    const std::string long_name(2000, 'n');
    ElfBuilder b;
    b.sections.push_back({.name = long_name, .flags = 2, .data = {1, 2, 3}});
    for (int i = 0; i < 1000; ++i) b.sections.push_back({.flags = 2});
    std::vector<std::uint8_t> file = b.build();
    const std::uint64_t shoff = file.size() - 1003 * 64;  // null, long, 1000 nameless, .shstrtab
    // A string table begins with a NUL, and the long name was the first one added, so it starts at
    // offset 1.
    for (std::uint64_t i = 2; i <= 1001; ++i) b.put_at(file, shoff + i * 64, 1, 4);  // all at the long name
    const std::expected<ElfImage, std::string> image = parse_elf(file);
    // Too many section names do not make the file unreadable: parsing succeeds and only the total
    // is bounded. For needed libraries, further down, the same excess is a refusal.
    ASSERT_TRUE(image);
    std::uint64_t total = 0;
    for (const ElfSection& s : image->sections) total += s.name.size();
    EXPECT_LE(total, 4 * file.size() + 4096);
    EXPECT_TRUE(image->sections[1].name == long_name);
    EXPECT_TRUE(image->sections[2].name == long_name);  // the first copies fit the budget

    ElfBuilder d = shared_object();
    ElfBuilder::Strings strings;
    strings.add(long_name);
    // Replaces .dynstr. The symbols keep their old name offsets, which still fall inside the table
    // because the new one is longer.
    d.sections[7].data = strings.bytes;
    // Tag 1 with value 1 names the long string, so 2000 of them ask for 4 MB of library names.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tags(2000, {1, 1});
    tags.insert(tags.end(), {{5, STRTAB_ADDR}, {10, strings.bytes.size()}, {0, 0}});
    d.sections[9].data = d.dynamic(tags);
    const std::expected<ElfImage, std::string> refused = parse_elf(d.build());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "names overrun the file");
}

// [SECTION] files of this machine --------------------------------------------

const char* expected_architecture() {
#if defined(__x86_64__)
    return "x86-64";
#elif defined(__aarch64__)
    return "ARM64";
#elif defined(__i386__)
    return "x86";
#else
    // The caller leaves out the architecture check on a null pointer, so the rest of the test
    // still runs on other CPUs.
    return nullptr;
#endif
}

TEST(ElfReaderOnThisMachine, ListExecutable) {
    const std::vector<std::uint8_t> file = read_file("/bin/ls");
    if (file.empty()) GTEST_SKIP() << "/bin/ls is missing";
    const std::expected<ElfImage, std::string> image = parse_elf(file);
    ASSERT_TRUE(image) << image.error();
    EXPECT_TRUE(image->has_interpreter);
    EXPECT_TRUE(contains(image->needed, "libc.so.6"));
    const std::vector<std::string> names = section_names(*image);
    for (const char* name : {".interp", ".dynsym", ".dynstr", ".text", ".rodata", ".dynamic", ".shstrtab"})
        EXPECT_TRUE(contains(names, name)) << name;

    const std::optional<FormatInfo> info = describe_elf(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, sizeof(void*) == 8 ? "ELF 64-bit PIE executable" : "ELF 32-bit PIE executable");
    if (const char* arch = expected_architecture()) {
        EXPECT_EQ(info->architecture, arch);
    }
    ASSERT_TRUE(info->entry_offset);
    EXPECT_LT(*info->entry_offset, file.size());
    EXPECT_EQ(info->libraries.size(), image->needed.size());
    for (const Library& lib : info->libraries) EXPECT_GE(lib.functions, 1u);
}

// With its section headers cut away, the same file yields the same needed
// libraries and, through its hash table, the same dynamic symbols.
TEST(ElfReaderOnThisMachine, ListExecutableWithoutSectionHeaders) {
    std::vector<std::uint8_t> file = read_file("/bin/ls");
    if (file.empty()) GTEST_SKIP() << "/bin/ls is missing";
    const std::expected<ElfImage, std::string> image = parse_elf(file);
    ASSERT_TRUE(image);
    if (!image->is_64 || image->big_endian) GTEST_SKIP() << "the patch below assumes a 64-bit little-endian file";
    std::fill(file.begin() + 0x28, file.begin() + 0x30, 0);  // e_shoff
    std::fill(file.begin() + 0x3C, file.begin() + 0x40, 0);  // e_shnum, e_shstrndx
    const std::expected<ElfImage, std::string> stripped = parse_elf(file);
    ASSERT_TRUE(stripped) << stripped.error();
    EXPECT_TRUE(stripped->sections.empty());
    EXPECT_EQ(stripped->needed, image->needed);
    EXPECT_EQ(stripped->dynamic_symbols.size(), image->dynamic_symbols.size());
    EXPECT_EQ(describe_elf(file)->regions[1].name, "LOAD segment");
}

// The C++ runtime the test itself links: a shared library without interpreter.
TEST(ElfReaderOnThisMachine, RuntimeLibrary) {
    Dl_info where{};
    if (dladdr(reinterpret_cast<void*>(&std::terminate), &where) == 0 || where.dli_fname == nullptr)
        GTEST_SKIP() << "cannot locate the C++ runtime";
    const std::vector<std::uint8_t> file = read_file(where.dli_fname);
    if (file.empty()) GTEST_SKIP() << where.dli_fname << " is unreadable";
    const std::expected<ElfImage, std::string> image = parse_elf(file);
    ASSERT_TRUE(image) << image.error();
    EXPECT_FALSE(image->has_interpreter);
    EXPECT_TRUE(contains(image->needed, "libc.so.6"));
    EXPECT_TRUE(contains(image->needed, "libm.so.6"));
    EXPECT_TRUE(contains(section_names(*image), ".gnu.hash"));
    const std::optional<FormatInfo> info = describe_elf(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, sizeof(void*) == 8 ? "ELF 64-bit shared library" : "ELF 32-bit shared library");
    EXPECT_GT(info->export_count, 1000u);
}

}  // namespace
}  // namespace quorbel::analysis
