/*
 * Drives the Mach-O parser and the file description built on it with images assembled in memory by
 * MachOBuilder. Several tests start from executable(), which turns a Fixture into one complete
 * image; they swap a stream or edit the builder, call build(), then give the same bytes to
 * parse_macho for the raw lists and to describe_macho_file for the summary. The streams at the top
 * are shared, so six imports, library counts of five and one, and three exports recur and change
 * together. Other tests build small images of their own for fixups, thread state, regions and
 * names.
 */
#include "analysis/formats/macho.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/formats/builders/macho_builder.h"
#include "analysis/formats/macho_parser.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using test::append_text;
using test::append_uleb;
using test::ByteVec;
using test::MachOBuilder;

// Takes ints so that hex values, character literals and computed offsets can mix in one list. Each
// is cut to its low eight bits, so a value above 0xFF loses its upper part without an error.
ByteVec bytes(std::initializer_list<int> values) {
    ByteVec out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

ByteVec operator+(ByteVec a, const ByteVec& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The result ends with a zero byte, and the offsets in TRIE count on it: the root takes 2 + 4 + 4
// = 10 bytes, so "_a" sits at 10, "_b" four bytes later at 14, and its child seven bytes later at
// 21. An unterminated name has to be spelled through bytes() instead.
ByteVec text(const std::string& s) {
    ByteVec out;
    append_text(out, s);
    return out;
}

// Needed where a number takes more than one byte, such as 1 << 40 in the repeat-limit case. Values
// below 0x80 encode as themselves and are written as plain bytes.
ByteVec uleb(std::uint64_t v) {
    ByteVec out;
    append_uleb(out, v);
    return out;
}

// _printf from library 1, _malloc bound three times from library 2.
const ByteVec BINDS = bytes({0x11, 0x40}) + text("_printf") + bytes({0x51, 0x72, 0x00, 0x90, 0x12, 0x40}) +
                      text("_malloc") + bytes({0xC0, 3, 8, 0x00});
// The lazy stream: _foo from library 3 and _exit from library 1, each ended by DONE.
const ByteVec LAZY_BINDS = bytes({0x72, 0x00, 0x13, 0x40}) + text("_foo") +
                           bytes({0x90, 0x00, 0x72, 0x08, 0x11, 0x40}) + text("_exit") + bytes({0x90, 0x00});
// Root with "_a" and "_b"; "_b" is terminal and has a child "c": exports _a, _b, _bc.
const ByteVec TRIE = bytes({0x00, 0x02}) + text("_a") + bytes({10}) + text("_b") + bytes({14}) +
                     bytes({0x02, 0x00, 0x10, 0x00}) + bytes({0x02, 0x00, 0x20, 0x01}) + text("c") + bytes({21}) +
                     bytes({0x02, 0x00, 0x30, 0x00});

// The fixed offsets leave 128 bytes for the binds, 64 for the lazy binds and 64 for the weak
// binds. A longer replacement stream would share bytes with the next one, so the offsets have to
// move if a test needs more room.
constexpr std::uint32_t BIND_AT = 0x3000, LAZY_AT = 0x3080, WEAK_AT = 0x30C0, TRIE_AT = 0x3100;

// The parts of the standard image that a test may replace; what it leaves out keeps the standard
// value. Tests fill it with designated initializers, which C++ accepts only in declaration order,
// so reordering the members can break them.
struct Fixture {
    bool is_64 = true;
    bool big_endian = false;
    ByteVec binds = BINDS;
    ByteVec lazy = LAZY_BINDS;
    ByteVec weak{};
    ByteVec trie = TRIE;
};

// An executable with __PAGEZERO, __TEXT (code and C strings), __DATA (data
// and a zero-fill section), __LINKEDIT, three libraries, LC_MAIN and dyld info.
MachOBuilder executable(const Fixture& f = {}) {
    MachOBuilder b;
    b.is_64 = f.is_64;
    b.big_endian = f.big_endian;
    // The processor value has to follow the width, since the description's architecture comes out
    // as x86-64 for the first and x86 for the second.
    b.cputype = f.is_64 ? 0x01000007 : 7;
    // This segment is given 0x10 file bytes, yet the expected regions have no entry for it, so
    // listing each segment that has file bytes would fail the region check.
    b.segment("__PAGEZERO", 0, 0x4000, 0, 0x10);
    b.segment("__TEXT", 0x4000, 0x2000, 0, 0x2000,
              {{"__text", 0x5000, 0x100, 0x1000, 0x80000400}, {"__cstring", 0x5100, 0x20, 0x1100, 0x2}});
    b.segment("__DATA", 0x6000, 0x1000, 0x2000, 0x1000,
              {{"__data", 0x6000, 0x40, 0x2000, 0}, {"__bss", 0x6100, 0x100, 0x2100, 0x1}});
    b.segment("__LINKEDIT", 0x7000, 0x1000, 0x3000, 0x200);
    b.dylib("/usr/lib/libSystem.B.dylib");
    // This library and the next use other command values than the first, but all three share one
    // ordinal sequence in the order of these calls: 1 is the /usr/lib path, 2 is this one, 3 is
    // libfoo. Reordering the calls gives the binds to other libraries.
    b.dylib("/opt/local/lib/libSystem.B.dylib", 0x80000018);
    b.dylib("@rpath/libfoo.dylib", 0x8000001F);
    // A file offset, not an address: it lies 0x10 bytes into __text, whose data starts at 0x1000,
    // and comes back unchanged as entry_offset.
    b.main_entry(0x1010);
    // The sizes come from the fixture, so an empty stream is declared with size 0. The argument
    // order is binds, weak, lazy, exports, while in the file the lazy stream lies before the weak
    // one.
    b.dyld_info(
        {BIND_AT, static_cast<std::uint32_t>(f.binds.size())}, {WEAK_AT, static_cast<std::uint32_t>(f.weak.size())},
        {LAZY_AT, static_cast<std::uint32_t>(f.lazy.size())}, {TRIE_AT, static_cast<std::uint32_t>(f.trie.size())});
    b.place(BIND_AT, f.binds);
    b.place(LAZY_AT, f.lazy);
    b.place(WEAK_AT, f.weak);
    b.place(TRIE_AT, f.trie);
    // Equals the end of __LINKEDIT, 0x3000 + 0x200, so its region keeps the full 0x200 bytes with
    // the standard streams.
    b.length = 0x3200;
    return b;
}

// Both overloads give the same pair type, so one EXPECT_EQ compares name and count together and a
// failure shows both.
std::pair<std::string, std::uint32_t> group(const Library& l) { return {l.name, l.functions}; }
std::pair<std::string, std::uint32_t> group(const char* name, std::uint32_t functions) { return {name, functions}; }

using RegionRow = std::tuple<std::string, std::uint64_t, std::uint64_t, RegionKind>;

// Keeps the order of the regions, so the expected lists check their sequence as well as their
// contents.
std::vector<RegionRow> rows(const std::vector<RegionSpan>& regions) {
    std::vector<RegionRow> out;
    for (const RegionSpan& r : regions) out.emplace_back(r.name, r.offset, r.size, r.kind);
    return out;
}

// The four combinations share one set of expectations except for header size, description and
// architecture: offsets, counts and names must not depend on width or byte order.
TEST(MachOReader, DescribesAnExecutableInEveryWidthAndByteOrder) {
    for (bool is_64 : {true, false}) {
        for (bool big_endian : {false, true}) {
            SCOPED_TRACE(testing::Message() << "64-bit " << is_64 << " big-endian " << big_endian);
            const MachOBuilder b = executable({.is_64 = is_64, .big_endian = big_endian});
            const ByteVec file = b.build();
            const std::optional<FormatInfo> info = describe_macho_file(file);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->kind, FileKind::MachO);
            EXPECT_EQ(info->description, is_64 ? "Mach-O 64-bit executable" : "Mach-O 32-bit executable");
            EXPECT_EQ(info->architecture, is_64 ? "x86-64" : "x86");
            // The header region is the fixed header, 32 or 28 bytes by width, plus the load
            // commands. __bss is absent because a zero-fill section has no bytes in the file, and
            // __LINKEDIT, having no sections, shows as a whole segment.
            const std::vector<RegionRow> want{
                {"Mach-O header", 0, b.commands_size() + (is_64 ? 32u : 28u), RegionKind::Header},
                {"__TEXT,__text", 0x1000, 0x100, RegionKind::Code},
                {"__TEXT,__cstring", 0x1100, 0x20, RegionKind::ReadOnlyData},
                {"__DATA,__data", 0x2000, 0x40, RegionKind::Data},
                {"__LINKEDIT", 0x3000, 0x200, RegionKind::Debug},
            };
            EXPECT_EQ(rows(info->regions), want);
            EXPECT_EQ(info->entry_offset, 0x1010u);
            ASSERT_EQ(info->libraries.size(), 2u);
            // Both libSystem paths group under one file name.
            EXPECT_EQ(info->libraries[0].name, "libSystem.B.dylib");
            // One _printf, three _malloc and one _exit: binds are counted, not distinct names, so
            // a function bound at three places adds three.
            EXPECT_EQ(info->libraries[0].functions, 5u);
            EXPECT_EQ(info->libraries[1].name, "libfoo.dylib");
            EXPECT_EQ(info->libraries[1].functions, 1u);
            EXPECT_EQ(info->export_count, 3u);
        }
    }
}

TEST(MachOParser, ListsBindsAndExportTrieEntries) {
    const std::expected<MachOImage, std::string> image = parse_macho(executable().build());
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->imports.listed());
    std::vector<std::pair<std::string, std::string>> imports;
    // value() throws when an import has no library, which fails the test, so the loop also proves
    // that all six have one. Items come from the bind stream first and then from the lazy stream,
    // with the library's full path.
    for (const MachOImport& i : image->imports.items) imports.emplace_back(i.name, i.library.value());
    const std::vector<std::pair<std::string, std::string>> want{{"_printf", "/usr/lib/libSystem.B.dylib"},
                                                                {"_malloc", "/opt/local/lib/libSystem.B.dylib"},
                                                                {"_malloc", "/opt/local/lib/libSystem.B.dylib"},
                                                                {"_malloc", "/opt/local/lib/libSystem.B.dylib"},
                                                                {"_foo", "@rpath/libfoo.dylib"},
                                                                {"_exit", "/usr/lib/libSystem.B.dylib"}};
    EXPECT_EQ(imports, want);
    // An export's name is joined from the edges on the way down: "_b" followed by "c" gives "_bc".
    // "_b" is listed too, because a node can be an export and have children.
    ASSERT_TRUE(image->exports.listed());
    std::vector<std::string> exports;
    for (const MachOExport& e : image->exports.items) exports.push_back(e.name);
    EXPECT_EQ(exports, (std::vector<std::string>{"_a", "_b", "_bc"}));
}

// Binds whose ordinal names no library file (the image itself, the main
// executable, a flat or a weak lookup, and the stream's starting ordinal 0)
// stay imports without a library and join no group; the weak-bind stream,
// coalesced across images, gives no imports at all.
TEST(MachOReader, BindsWithoutALibraryFileMakeNoGroup) {
    // Neither _w nor _strong may show up in the imports; if one did, the count of six would no
    // longer match.
    const ByteVec weak =
        bytes({0x40}) + text("_w") + bytes({0x51, 0x72, 0x00, 0x90, 0x48}) + text("_strong") + bytes({0x00});
    // Sets no ordinal, so _x takes the one in force: 0 at the start of a stream, or whatever an
    // opcode placed in front has set. It has no closing zero byte either, which lets BINDS
    // continue in the same stream.
    const ByteVec unnamed = bytes({0x40}) + text("_x") + bytes({0x51, 0x72, 0x00, 0x90});
    struct Case {
        const char* what;
        Fixture fixture;
        std::size_t imports;
    };
    // The counts are the six standard imports plus one _x. The weak row stays at six.
    const std::vector<Case> cases{
        {"weak stream", {.weak = weak}, 6},
        {"starting ordinal", {.binds = unnamed + BINDS}, 7},
        {"self", {.binds = bytes({0x30}) + unnamed + BINDS}, 7},
        {"main executable", {.binds = bytes({0x3F}) + unnamed + BINDS}, 7},
        {"flat lookup", {.binds = bytes({0x3E}) + unnamed + BINDS}, 7},
        {"weak lookup", {.binds = bytes({0x3D}) + unnamed + BINDS}, 7},
        {"lazy self", {.lazy = bytes({0x30}) + unnamed + bytes({0x00}) + LAZY_BINDS}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteVec file = executable(c.fixture).build();
        const std::expected<MachOImage, std::string> image = parse_macho(file);
        ASSERT_TRUE(image && image->imports.listed());
        EXPECT_EQ(image->imports.items.size(), c.imports);
        // _x must have no library and each other import must have one, so an ordinal that leaked
        // from _x into the following binds would be caught.
        for (const MachOImport& i : image->imports.items) EXPECT_EQ(i.library.has_value(), i.name != "_x");
        const std::optional<FormatInfo> info = describe_macho_file(file);
        ASSERT_EQ(info->libraries.size(), 2u);
        // Unchanged from the standard image although the list may hold a seventh import: _x is
        // counted for no library.
        EXPECT_EQ(group(info->libraries[0]), group("libSystem.B.dylib", 5));
        EXPECT_EQ(group(info->libraries[1]), group("libfoo.dylib", 1));
    }
    // With no import naming a library file the load commands' names stand in.
    const ByteVec file = executable({.binds = bytes({0x30}) + unnamed + bytes({0x00}), .lazy = {}}).build();
    // The list was read without error here, so the fallback to names also covers a good list in
    // which no import has a library.
    ASSERT_TRUE(parse_macho(file)->imports.listed());
    const std::optional<FormatInfo> info = describe_macho_file(file);
    // Three entries, not two: the fallback keeps one per load command and does not merge the two
    // libSystem paths.
    ASSERT_EQ(info->libraries.size(), 3u);
    for (const Library& l : info->libraries) {
        EXPECT_NE(l.name, "self");
        EXPECT_EQ(l.functions, 0u);
    }
}

// A broken list falls back to the library names with no counts, and a
// broken trie to no exports; the image itself still stands.
TEST(MachOReader, BrokenLinkEditDataFallsBackToNames) {
    struct Case {
        const char* what;
        Fixture fixture;
        // Tells which list has to fail. The other one must still be read, since imports and
        // exports are judged apart.
        bool imports_broken, exports_broken;
    };
    // The root takes 2 + 3 + 1 = 6 bytes, so its child at offset 6 is the node right behind it,
    // and that node's child offset 0 leads back to the root. A walk that merely followed offsets
    // would not end.
    const ByteVec cyclic = bytes({0x00, 0x01}) + text("_a") + bytes({6}) + bytes({0x00, 0x01}) + text("b") + bytes({0});
    const ByteVec self_loop = bytes({0x00, 0x01}) + text("_a") + bytes({0});
    const ByteVec deep = [] {
        // A chain of 200 single-child nodes of six bytes each (two-byte child offsets).
        ByteVec t;
        // Node i - 1 points at offset i * 6, split into a low and a high group of seven bits. For
        // i = 200 that is 1200, stored as 0xB0 and 9, because 9 * 128 + 48 = 1200. Two bytes are
        // used even for small offsets to keep the nodes equally long.
        for (std::uint64_t i = 1; i <= 200; ++i)
            t = t +
                bytes({0x00, 0x01, 'x', 0x00, static_cast<int>(0x80 | (i * 6 & 0x7F)), static_cast<int>(i * 6 >> 7)});
        // The last child offset, 1200, lands exactly on this terminal node, so the chain has no
        // bad offset and no loop; its depth is what sets it apart.
        return t + bytes({0x02, 0x00, 0x00, 0x00});
    }();
    // Each row has one defect. Examples: ten bytes of seven bits each exceed a 64-bit value;
    // ordinal 4 is one more than the three libraries; child offset 0x7F points past a trie of six
    // bytes. The broken lazy stream comes with a good bind stream and still costs the whole import
    // list.
    const std::vector<Case> cases{
        {"unterminated symbol", {.binds = bytes({0x11, 0x40, 'a', 'b'})}, true, false},
        {"uleb runs off the stream", {.binds = bytes({0x11, 0x72, 0x80, 0x80})}, true, false},
        {"uleb too large",
         {.binds = bytes({0x11, 0x72}) + bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
         true,
         false},
        {"unknown opcode", {.binds = bytes({0xE0})}, true, false},
        {"ordinal names no library", {.binds = bytes({0x14, 0x40}) + text("_x") + bytes({0x90})}, true, false},
        {"special ordinal below weak", {.binds = bytes({0x3C, 0x40}) + text("_x") + bytes({0x90})}, true, false},
        {"times past the limit",
         {.binds = bytes({0x11, 0x40}) + text("_x") + bytes({0xC0}) + uleb(1ull << 40) + uleb(8)},
         true,
         false},
        {"lazy stream broken", {.lazy = bytes({0x11, 0x40, 'z'})}, true, false},
        {"cyclic trie", {.trie = cyclic}, false, true},
        {"self loop", {.trie = self_loop}, false, true},
        {"trie too deep", {.trie = deep}, false, true},
        {"child past the trie", {.trie = bytes({0x00, 0x01}) + text("_a") + bytes({0x7F})}, false, true},
        {"terminal past the trie", {.trie = bytes({0x7F, 0x00})}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteVec file = executable(c.fixture).build();
        const std::expected<MachOImage, std::string> image = parse_macho(file);
        ASSERT_TRUE(image);
        // offered says that the image declares the list, listed() that it could be read. Broken
        // data leaves the first true and makes the second false.
        ASSERT_TRUE(image->imports.offered);
        ASSERT_TRUE(image->exports.offered);
        EXPECT_EQ(!image->imports.listed(), c.imports_broken);
        EXPECT_EQ(!image->exports.listed(), c.exports_broken);
        const std::optional<FormatInfo> info = describe_macho_file(file);
        ASSERT_TRUE(info);
        if (c.imports_broken) {
            ASSERT_EQ(info->libraries.size(), 3u);
            EXPECT_EQ(info->libraries[0].name, "libSystem.B.dylib");
            EXPECT_EQ(info->libraries[1].name, "libSystem.B.dylib");
            EXPECT_EQ(info->libraries[2].name, "libfoo.dylib");
            for (const Library& l : info->libraries) EXPECT_EQ(l.functions, 0u);
        }
        // A broken trie gives 0, not the number of names found before the error; broken imports
        // leave the three exports alone.
        EXPECT_EQ(info->export_count, c.exports_broken ? 0u : 3u);
    }
}

TEST(MachOParser, LinkEditOutsideTheImageBreaksItsList) {
    MachOBuilder b = executable();
    ByteVec file = b.build();
    // The lazy stream's 23 bytes run from 0x3080 to 0x3097, so this leaves 16 of them, while the
    // bind stream at 0x3000 stays whole. One cut stream is enough to lose the import list.
    file.resize(0x3090);  // cuts the lazy stream and the trie
    const std::expected<MachOImage, std::string> image = parse_macho(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imports.error, "bind opcodes leave the image");
    EXPECT_EQ(image->exports.error, "export trie leaves the image");
}

TEST(MachOParser, ListsAreUnavailableWithoutLinkEditInfo) {
    MachOBuilder b;
    b.segment("__TEXT", 0x1000, 0x1000, 0, 0x100);
    b.dylib("/usr/lib/libc++.1.dylib");
    // This name is left out of the libraries, which is why one entry is expected for two load
    // commands.
    b.dylib("self");
    b.length = 0x100;
    const ByteVec file = b.build();
    const std::expected<MachOImage, std::string> image = parse_macho(file);
    ASSERT_TRUE(image);
    // Different from a broken list: with nothing declared, offered itself is false.
    EXPECT_FALSE(image->imports.offered);
    EXPECT_FALSE(image->exports.offered);
    // 0 means that no entry point was found, and the description turns it into an empty optional.
    EXPECT_EQ(image->entry, 0u);
    const std::optional<FormatInfo> info = describe_macho_file(file);
    ASSERT_EQ(info->libraries.size(), 1u);
    EXPECT_EQ(info->libraries[0].name, "libc++.1.dylib");
    EXPECT_EQ(info->entry_offset, std::nullopt);
}

TEST(MachOParser, ChainedFixupImports) {
    // Imports of format 1: ordinal 1, ordinal 2, then the flat lookup (0xFE),
    // the image itself (0) and the main executable (0xFF), which name no file.
    ByteVec names = bytes({0}) + text("_a") + text("_b") + text("_c") + text("_d") + text("_e");
    // The name offsets used in the entries follow from the string pool above: one zero byte, then
    // three bytes per name, so 1, 4, 7, 10 and 13.
    MachOBuilder b;
    b.segment("__TEXT", 0x1000, 0x1000, 0, 0x100);
    b.dylib("/usr/lib/libSystem.B.dylib");
    b.dylib("/usr/lib/libobjc.A.dylib");
    ByteVec blob;
    // Seven 4-byte words make a header of 28 bytes. The imports start at 28, and five entries of 4
    // bytes put the names at 48; the fifth word is the import count.
    for (std::uint64_t v : {0, 28, 28, 48, 5, 1, 0}) b.put(blob, v, 4);
    // The library ordinal sits in the low eight bits and the name offset starts at bit 9. For
    // example, 2 | (4 << 9) is _b from the second library.
    for (std::uint32_t entry : {1u | (1u << 9), 2u | (4u << 9), 0xFEu | (7u << 9), 0u | (10u << 9), 0xFFu | (13u << 9)})
        b.put(blob, entry, 4);
    blob = blob + names;
    b.linkedit(0x80000034, {0x400, static_cast<std::uint32_t>(blob.size())});
    b.place(0x400, blob);
    const ByteVec file = b.build();
    const std::expected<MachOImage, std::string> image = parse_macho(file);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->imports.listed());
    const std::vector<MachOImport>& imports = image->imports.items;
    ASSERT_EQ(imports.size(), 5u);
    EXPECT_EQ(imports[0].name, "_a");
    EXPECT_EQ(imports[1].library, "/usr/lib/libobjc.A.dylib");
    EXPECT_EQ(imports[4].name, "_e");
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(imports[i].library, std::nullopt);
    const std::optional<FormatInfo> info = describe_macho_file(file);
    ASSERT_EQ(info->libraries.size(), 2u);
    // Five imports but a count of one for each library, as the three without a file join neither
    // group.
    EXPECT_EQ(group(info->libraries[0]), group("libSystem.B.dylib", 1));
    EXPECT_EQ(group(info->libraries[1]), group("libobjc.A.dylib", 1));

    // An import table that claims more entries than the blob holds.
    ByteVec broken = file;
    // Byte 16 of the blob is the low byte of the import count. 200 entries would take 800 bytes
    // from offset 28, far more than the 64-byte blob, and the image is still accepted with an
    // error on the list.
    broken[0x400 + 16] = 200;
    const std::expected<MachOImage, std::string> refused = parse_macho(broken);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->imports.error, "import table leaves the chained fixups");
}

TEST(MachOParser, ThreadStateProgramCounter) {
    struct Case {
        std::uint32_t cputype;
        bool is_64;
        std::uint32_t flavor, words;
        // Byte position of the program counter inside the register block. It differs by processor,
        // as do flavor and words, the block's length in 4-byte units.
        std::uint64_t pc_at;
    };
    for (const Case& c : std::vector<Case>{{0x01000007, true, 4, 42, 128},
                                           {0x0100000C, true, 6, 68, 256},
                                           {7, false, 1, 16, 40},
                                           {12, false, 1, 17, 60},
                                           {18, false, 1, 40, 0}}) {
        SCOPED_TRACE(c.cputype);
        MachOBuilder b;
        b.is_64 = c.is_64;
        b.cputype = c.cputype;
        b.segment("__TEXT", 0x1000, 0x1000, 0, 0x800);
        b.thread(c.flavor, c.words, c.pc_at, 0x1234, c.is_64);
        b.length = 0x800;
        const ByteVec file = b.build();
        // The thread state holds an address, unlike the offset given to main_entry. __TEXT maps
        // address 0x1000 to file offset 0, so 0x1234 becomes 0x234.
        EXPECT_EQ(parse_macho(file)->entry, 0x1234u);
        EXPECT_EQ(describe_macho_file(file)->entry_offset, 0x234u);
    }
    // A flavor that is not the CPU's general registers gives no entry.
    MachOBuilder b;
    // Word count and position are those of the first row above, so a value is there to be read;
    // the flavor decides that it is not used.
    b.thread(99, 42, 128, 0x1234, true);
    EXPECT_EQ(parse_macho(b.build())->entry, 0u);
}

// Damage to the header or the load commands refuses the whole image, in contrast to broken
// link-edit data, which costs one list.
TEST(MachOParser, RefusesUnreadableHeadersAndCommands) {
    struct Case {
        const char* what;
        std::function<void(MachOBuilder&)> edit;
        std::size_t cut = 0;  // keep only this many bytes when not 0
    };
    // Each edit is applied to a good executable. A command needs at least its own 8 bytes, so size
    // 4 is refused, and in the last row the name offset 24 points outside a command that is 12
    // bytes long.
    const std::vector<Case> cases{
        {"short header", [](MachOBuilder&) {}, 20},
        {"commands past the image", [](MachOBuilder& b) { b.sizeofcmds = 0x10000; }},
        {"more commands than fit", [](MachOBuilder& b) { b.ncmds = 40; }},
        {"command size too small", [](MachOBuilder& b) { b.command(0x2, {}, 4); }},
        {"command past sizeofcmds", [](MachOBuilder& b) { b.command(0x2, {}, 0x1000); }},
        {"segment cut short",
         [](MachOBuilder& b) {
             b.command(0x19, bytes({0, 0, 0, 0}));
         }},
        {"library name outside its command", [](MachOBuilder& b) { b.dylib("x", 0xC, 200); }},
        {"library command cut short",
         [](MachOBuilder& b) {
             b.command(0xC, bytes({24, 0, 0, 0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachOBuilder b = executable();
        // Has to run before build(), while the cut below works on the finished bytes.
        c.edit(b);
        ByteVec file = b.build();
        if (c.cut) file.resize(c.cut);
        EXPECT_FALSE(parse_macho(file));
        EXPECT_FALSE(describe_macho_file(file));
    }
    EXPECT_FALSE(parse_macho(bytes({0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 1})));
}

TEST(MachOReader, SegmentsStandInForSectionsTheyCannotShow) {
    MachOBuilder b;
    // Sections that do not fit in the command: the segment shows itself.
    b.segment("__TEXT", 0x1000, 0x1000, 0x100, 0x100, {}, 3);
    // Only a zero-fill section: the segment shows itself when it has file bytes.
    b.segment("__DATA", 0x2000, 0x1000, 0x200, 0x80, {{"__bss", 0x2000, 0x80, 0x200, 0x1}});
    // Nothing is shown for this one: its section is zero-fill and the segment has no file bytes to
    // stand in with.
    b.segment("__DATA_CONST", 0x3000, 0x1000, 0, 0, {{"__bss", 0x3000, 0x80, 0x280, 0xC}});
    // A segment that runs past the end is clipped; one past it is left out.
    b.segment("", 0x4000, 0x1000, 0x300, 0x1000);
    b.segment("__FAR", 0x5000, 0x1000, 0x10000, 0x10);
    // Sets the clipping point: the unnamed segment starts at 0x300, so 0x80 of its declared 0x1000
    // bytes remain.
    b.length = 0x380;
    const std::optional<FormatInfo> info = describe_macho_file(b.build());
    ASSERT_TRUE(info);
    // A segment shown in place of its sections gets the kind Data here, even __TEXT. The empty
    // name is kept as it is.
    const std::vector<RegionRow> want{
        {"Mach-O header", 0, b.commands_size() + 32u, RegionKind::Header},
        {"__TEXT", 0x100, 0x100, RegionKind::Data},
        {"__DATA", 0x200, 0x80, RegionKind::Data},
        {"", 0x300, 0x80, RegionKind::Data},
    };
    EXPECT_EQ(rows(info->regions), want);
}

TEST(MachOReader, SectionKindsAndNames) {
    MachOBuilder b;
    // The flags of __stubs make it Code although its segment holds data.
    b.segment("__DATA_CONST", 0x1000, 0x1000, 0x100, 0x300,
              {{"__const", 0, 0x10, 0x100, 0}, {"__stubs", 0, 0x10, 0x110, 0x80000000}});
    // __const is read-only data here but Data in __DATA_CONST above, so the kind depends on the
    // segment as well as the section name. __empty has size 0 and gives no region.
    b.segment("__TEXT", 0x2000, 0x1000, 0x200, 0x100,
              {{"__ustring", 0, 0x10, 0x200, 0}, {"__const", 0, 0x10, 0x210, 0}, {"__empty", 0, 0, 0x220, 0}});
    // __nowhere has file offset 0 and is dropped; __tail declares 0x90 bytes at 0x3F0 and is
    // clipped to the 0x10 before the end at 0x400.
    b.segment("__DWARF", 0x3000, 0x1000, 0x300, 0x100,
              {{"__debug_info", 0, 0x10, 0x300, 0}, {"__nowhere", 0, 0x10, 0, 0}, {"__tail", 0, 0x90, 0x3F0, 0}});
    b.length = 0x400;
    const std::optional<FormatInfo> info = describe_macho_file(b.build());
    ASSERT_TRUE(info);
    const std::vector<RegionRow> want{
        {"Mach-O header", 0, b.commands_size() + 32u, RegionKind::Header},
        {"__DATA_CONST,__const", 0x100, 0x10, RegionKind::Data},
        {"__DATA_CONST,__stubs", 0x110, 0x10, RegionKind::Code},
        {"__TEXT,__ustring", 0x200, 0x10, RegionKind::ReadOnlyData},
        {"__TEXT,__const", 0x210, 0x10, RegionKind::ReadOnlyData},
        {"__DWARF,__debug_info", 0x300, 0x10, RegionKind::Debug},
        {"__DWARF,__tail", 0x3F0, 0x10, RegionKind::Debug},
    };
    EXPECT_EQ(rows(info->regions), want);
}

TEST(MachOReader, TypeAndProcessorTexts) {
    struct Case {
        std::uint32_t cputype, filetype;
        bool is_64;
        const char* description;
        const char* architecture;
    };
    // The width in the text follows the header format, not the processor: ARM64_32 comes out as
    // 32-bit. Unknown values still give a description, with "file" and "unknown CPU" in place of
    // the names.
    for (const Case& c : std::vector<Case>{{0x0100000C, 6, true, "Mach-O 64-bit dynamic library", "ARM64"},
                                           {0x0200000C, 8, false, "Mach-O 32-bit bundle", "ARM64_32"},
                                           {0x01000012, 7, true, "Mach-O 64-bit dynamic linker", "PowerPC 64"},
                                           {18, 11, false, "Mach-O 32-bit kernel extension", "PowerPC"},
                                           {12, 1, false, "Mach-O 32-bit object file", "ARM"},
                                           {99, 99, true, "Mach-O 64-bit file", "unknown CPU"}}) {
        MachOBuilder b;
        b.cputype = c.cputype;
        b.filetype = c.filetype;
        b.is_64 = c.is_64;
        const std::optional<FormatInfo> info = describe_macho_file(b.build());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.description);
        EXPECT_EQ(info->architecture, c.architecture);
    }
}

TEST(MachOReader, LibraryNamesSkipSelf) {
    // The skip compares the full name before the directory is cut off, so "self" is dropped while
    // "a/self" stays and is listed as "self".
    const std::vector<Library> libs = macho_library_names({"/usr/lib/libz.1.dylib", "self", "Foundation", "a/self"});
    ASSERT_EQ(libs.size(), 3u);
    EXPECT_EQ(libs[0].name, "libz.1.dylib");
    EXPECT_EQ(libs[1].name, "Foundation");
    EXPECT_EQ(libs[2].name, "self");
    for (const Library& l : libs) EXPECT_EQ(l.functions, 0u);
}

TEST(MachOParser, NamesKeepInnerNulsAndReplaceInvalidBytes) {
    // The length 5 is needed because a plain literal would end at the inner zero byte. Just the
    // trailing zeros are padding.
    EXPECT_EQ(macho_name(bytes({'_', '_', 'a', 0, 'b', 0, 0})), std::string("__a\0b", 5));
    // The invalid byte becomes U+FFFD, three bytes in UTF-8.
    EXPECT_EQ(macho_name(bytes({'x', 0xFF, 0})), "x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace quorbel::analysis
