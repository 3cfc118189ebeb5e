#pragma once
// Our Mach-O parser, over the bytes of one image (a whole file, or one slice
// of a universal binary). It refuses an image whose header or load commands
// it cannot read: a short header, an unknown magic, load commands that leave
// sizeofcmds or the image, a segment or library command cut short. The
// import and export lists are read after that and may fail on their own.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "common/byte_reader.h"

namespace quorbel::analysis {

struct MachOSection {
    std::string sectname;
    std::uint64_t addr = 0;
    std::uint64_t size = 0;
    std::uint32_t offset = 0;
    std::uint32_t flags = 0;
};

struct MachOSegment {
    std::string segname;
    std::uint64_t vmaddr = 0;
    std::uint64_t vmsize = 0;
    std::uint64_t fileoff = 0;
    std::uint64_t filesize = 0;
    // Empty as well when the command's section headers do not fit in it.
    std::vector<MachOSection> sections;
};

struct MachOImport {
    std::string name;  // the symbol, as stored
    // The library path; absent when the ordinal names no library file (the
    // image itself, the main executable, a flat or a weak lookup).
    std::optional<std::string> library;
};

struct MachOExport {
    std::string name;
    std::uint64_t flags = 0;
};

// A list an image may offer: not at all, broken (error says why), or read.
template <typename T>
struct MachOList {
    bool offered = false;
    std::string error;
    std::vector<T> items;
    bool listed() const { return offered && error.empty(); }
};

struct MachOImage {
    bool is_64 = false;
    bool big_endian = false;
    std::uint32_t cputype = 0;
    std::uint32_t filetype = 0;
    std::uint32_t sizeofcmds = 0;
    std::vector<MachOSegment> segments;  // in load-command order
    std::uint64_t entry = 0;             // virtual address; 0 without one
    std::vector<std::string> libraries;  // paths of the dylib commands, in order
    MachOList<MachOImport> imports;
    MachOList<MachOExport> exports;
};

std::expected<MachOImage, std::string> parse_macho(Bytes image);

// Segment and section names: 16 bytes, lossy UTF-8, trailing U+0000 removed.
std::string macho_name(Bytes field);

}  // namespace quorbel::analysis
