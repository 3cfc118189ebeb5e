/*
 * Collects load commands and placed byte blocks, then joins them into one Mach-O image behind a
 * header. Each command is encoded at the moment it is added, so word size and byte order must be
 * set before the first one; a later change would reach only the header. Commands keep their call
 * order, and placed blocks are copied over the result afterwards. Fat headers come from a separate
 * function that is big-endian whatever the builder's setting.
 */
#pragma once
// Writes small Mach-O images from a compact description: load commands in
// order, and link-edit bytes (bind opcodes, export tries) placed at chosen
// offsets. Also writes fat headers for universal binaries.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::test {

using ByteVec = std::vector<std::uint8_t>;

// Writes seven bits per byte, lowest first, with the top bit marking that more follow: 300 becomes
// AC 02. The do-while makes zero come out as a single 00 byte.
inline void append_uleb(ByteVec& out, std::uint64_t v) {
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    } while (v);
}

inline void append_text(ByteVec& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

class MachOBuilder {
public:
    struct Section {
        std::string name;
        std::uint64_t addr = 0;
        std::uint64_t size = 0;
        std::uint32_t offset = 0;
        std::uint32_t flags = 0;
    };

    bool is_64 = true;
    bool big_endian = false;
    std::uint32_t cputype = 0x01000007;
    std::uint32_t filetype = 2;
    // Replace the header's count and size fields without adding or dropping any command.
    std::optional<std::uint32_t> ncmds, sizeofcmds;
    std::uint64_t length = 0;  // the image's length at least

    void put(ByteVec& out, std::uint64_t value, std::uint64_t size) const {
        for (std::uint64_t i = 0; i < size; ++i) {
            const std::uint64_t shift = 8 * (big_endian ? size - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Cuts longer names at 16 bytes and pads shorter ones with zeros; a name of exactly 16 has no
    // terminator.
    void name16(ByteVec& out, const std::string& s) const {
        for (std::size_t i = 0; i < 16; ++i) out.push_back(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
    }

    // A load command: cmd, cmdsize (its bytes plus 8, unless given), its bytes.
    void command(std::uint32_t cmd, const ByteVec& body, std::optional<std::uint32_t> cmdsize = {}) {
        ByteVec c;
        put(c, cmd, 4);
        // A given cmdsize changes this field alone. The body is still stored whole, so the next
        // command may not start where the field says.
        put(c, cmdsize.value_or(static_cast<std::uint32_t>(body.size() + 8)), 4);
        c.insert(c.end(), body.begin(), body.end());
        commands_.push_back(c);
    }

    // The sections follow the segment's fields inside the same command. In 64-bit form the command
    // is 72 bytes plus 80 per section, so one section gives a cmdsize of 152. A given nsects
    // changes the count field, not the sections written.
    void segment(const std::string& name, std::uint64_t vmaddr, std::uint64_t vmsize, std::uint64_t fileoff,
                 std::uint64_t filesize, const std::vector<Section>& sections = {},
                 std::optional<std::uint32_t> nsects = {}) {
        const std::uint64_t w = is_64 ? 8 : 4;
        ByteVec b;
        name16(b, name);
        for (std::uint64_t v : {vmaddr, vmsize, fileoff, filesize}) put(b, v, w);
        put(b, 7, 4);
        put(b, 5, 4);
        put(b, nsects.value_or(static_cast<std::uint32_t>(sections.size())), 4);
        put(b, 0, 4);
        for (const Section& s : sections) {
            name16(b, s.name);
            name16(b, name);
            put(b, s.addr, w);
            put(b, s.size, w);
            put(b, s.offset, 4);
            for (int i = 0; i < 3; ++i) put(b, 0, 4);  // align, reloff, nreloc
            put(b, s.flags, 4);
            // The 64-bit section layout ends with one more reserved word than the 32-bit one.
            for (int i = 0; i < (is_64 ? 3 : 2); ++i) put(b, 0, 4);
        }
        command(is_64 ? 0x19 : 0x1, b);
    }

    // The default name_offset of 24 is where the path really starts: 8 bytes of command header
    // plus 16 written before it. Padding keeps cmdsize a multiple of 8; a 10-character path makes
    // a 32-byte body and a cmdsize of 40.
    void dylib(const std::string& path, std::uint32_t cmd = 0xC, std::uint32_t name_offset = 24) {
        ByteVec b;
        put(b, name_offset, 4);
        for (int i = 0; i < 3; ++i) put(b, 0, 4);
        append_text(b, path);
        while (b.size() % 8) b.push_back(0);
        command(cmd, b);
    }

    void main_entry(std::uint64_t entryoff) {
        ByteVec b;
        put(b, entryoff, 8);
        put(b, 0, 8);
        command(0x80000028, b);
    }

    // Builds a zeroed register state of words * 4 bytes and writes pc at byte pc_at. The value's 8
    // or 4 bytes must fit in that state, since the copy is unchecked; wide is independent of
    // is_64.
    void thread(std::uint32_t flavor, std::uint32_t words, std::uint64_t pc_at, std::uint64_t pc, bool wide) {
        ByteVec state(words * 4, 0);
        ByteVec v;
        put(v, pc, wide ? 8 : 4);
        std::copy(v.begin(), v.end(), state.begin() + static_cast<std::ptrdiff_t>(pc_at));
        ByteVec b;
        put(b, flavor, 4);
        put(b, words, 4);
        b.insert(b.end(), state.begin(), state.end());
        command(0x5, b);
    }

    struct Range {
        std::uint32_t offset = 0, size = 0;
    };
    void dyld_info(Range bind, Range weak, Range lazy, Range exports) {
        ByteVec b;
        // The leading empty range fills the rebase slot, which comes before bind in this command.
        for (Range r : {Range{}, bind, weak, lazy, exports}) {
            put(b, r.offset, 4);
            put(b, r.size, 4);
        }
        command(0x80000022, b);
    }
    void linkedit(std::uint32_t cmd, Range r) {
        ByteVec b;
        put(b, r.offset, 4);
        put(b, r.size, 4);
        command(cmd, b);
    }

    // Bytes at an offset of the image, after the load commands.
    void place(std::uint64_t offset, const ByteVec& bytes) { placed_.push_back({offset, bytes}); }

    // Adding this to the header's 32 bytes (28 in 32-bit form) gives the first offset that place
    // can use without overwriting a command.
    std::uint32_t commands_size() const {
        std::size_t n = 0;
        for (const ByteVec& c : commands_) n += c.size();
        return static_cast<std::uint32_t>(n);
    }

    ByteVec build() const {
        ByteVec out;
        const std::uint32_t magic = is_64 ? 0xFEEDFACF : 0xFEEDFACE;
        put(out, magic, 4);
        put(out, cputype, 4);
        put(out, 3, 4);
        put(out, filetype, 4);
        put(out, ncmds.value_or(static_cast<std::uint32_t>(commands_.size())), 4);
        put(out, sizeofcmds.value_or(commands_size()), 4);
        put(out, 0, 4);
        if (is_64) put(out, 0, 4);
        for (const ByteVec& c : commands_) out.insert(out.end(), c.begin(), c.end());
        for (const auto& [offset, bytes] : placed_) {
            // Grows the image with zeros up to the block's end. Blocks are applied in call order,
            // so where they overlap the later one wins.
            if (out.size() < offset + bytes.size()) out.resize(offset + bytes.size(), 0);
            std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        // Only ever extends the image; a length below the current size has no effect.
        if (out.size() < length) out.resize(length, 0);
        return out;
    }

private:
    std::vector<ByteVec> commands_;
    std::vector<std::pair<std::uint64_t, ByteVec>> placed_;
};

struct FatEntry {
    std::uint32_t cputype = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// A fat header (big-endian) with its entries; count defaults to the entries'.
inline ByteVec fat_header(const std::vector<FatEntry>& entries, std::optional<std::uint32_t> count = {}) {
    ByteVec out;
    auto be = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    be(0xCAFEBABE);
    be(count.value_or(static_cast<std::uint32_t>(entries.size())));
    // Each entry takes 20 bytes, so one entry makes a 28-byte result. The images themselves are
    // not appended: the caller puts them at the stated offsets.
    for (const FatEntry& e : entries) {
        be(e.cputype);
        be(3);
        be(e.offset);
        be(e.size);
        be(12);
    }
    return out;
}

}  // namespace quorbel::test
