#pragma once
// Builds ZIP archives for the reader tests: entries with local headers and
// data, the central directory, optional ZIP64 end records and a stub placed
// in front without any offset being adjusted, as when a stub is simply
// prepended to an archive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel::analysis::test {

struct ZipEntryOptions {
    std::uint16_t method = 0;
    // Writes the local offset as 0xFFFFFFFF with the real one in a ZIP64
    // extra block, after the sizes marked here as deferred.
    bool zip64_offset = false;
    bool zip64_uncompressed = false;
    bool zip64_compressed = false;
    // An unrelated extra block in front of the ZIP64 one.
    bool leading_extra_block = false;
};

struct BuiltZip {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint64_t> local_offsets;  // in the file, stub included
    std::uint64_t directory = 0;               // where the central directory starts
    std::uint64_t end_record = 0;
};

class ZipBuilder {
public:
    ZipBuilder& stub(std::string_view bytes) {
        stub_ = bytes;
        return *this;
    }
    ZipBuilder& entry(std::string_view name, std::string_view data, ZipEntryOptions options = {}) {
        entries_.push_back(Entry{std::string(name), std::string(data), options});
        return *this;
    }
    // Count and directory offset in the end record are the ZIP64 marks, the
    // real values in a ZIP64 end record behind a locator.
    ZipBuilder& zip64_end() {
        zip64_end_ = true;
        return *this;
    }
    ZipBuilder& comment(std::string_view text) {
        comment_ = text;
        return *this;
    }

    BuiltZip build() const {
        BuiltZip out;
        std::vector<std::uint8_t>& b = out.bytes;
        append(b, stub_);
        const std::uint64_t base = b.size();
        for (const Entry& e : entries_) {
            out.local_offsets.push_back(b.size());
            u32(b, 0x04034B50);
            u16(b, 20);
            u16(b, 0);
            u16(b, e.options.method);
            u32(b, 0);  // time and date
            u32(b, 0);  // crc
            u32(b, static_cast<std::uint32_t>(e.data.size()));
            u32(b, static_cast<std::uint32_t>(e.data.size()));
            u16(b, static_cast<std::uint16_t>(e.name.size()));
            u16(b, 0);
            append(b, e.name);
            append(b, e.data);
        }
        out.directory = b.size();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            const std::uint64_t local = out.local_offsets[i] - base;
            const std::uint32_t size = static_cast<std::uint32_t>(e.data.size());
            std::vector<std::uint8_t> extra;
            if (e.options.leading_extra_block) {
                u16(extra, 0x5455);
                u16(extra, 5);
                append(extra, "\x01\x02\x03\x04\x05");
            }
            if (e.options.zip64_offset) {
                u16(extra, 1);
                u16(extra,
                    static_cast<std::uint16_t>(8 * (1 + e.options.zip64_uncompressed + e.options.zip64_compressed)));
                if (e.options.zip64_uncompressed) u64(extra, size);
                if (e.options.zip64_compressed) u64(extra, size);
                u64(extra, local);
            }
            u32(b, 0x02014B50);
            u16(b, 45);
            u16(b, 20);
            u16(b, 0);
            u16(b, e.options.method);
            u32(b, 0);
            u32(b, 0);
            u32(b, e.options.zip64_compressed ? 0xFFFFFFFF : size);
            u32(b, e.options.zip64_uncompressed ? 0xFFFFFFFF : size);
            u16(b, static_cast<std::uint16_t>(e.name.size()));
            u16(b, static_cast<std::uint16_t>(extra.size()));
            u16(b, 0);
            u16(b, 0);
            u16(b, 0);
            u32(b, 0);
            u32(b, e.options.zip64_offset ? 0xFFFFFFFF : static_cast<std::uint32_t>(local));
            append(b, e.name);
            b.insert(b.end(), extra.begin(), extra.end());
        }
        const std::uint64_t directory_size = b.size() - out.directory;
        const std::uint64_t directory_offset = out.directory - base;
        const std::uint64_t count = entries_.size();
        if (zip64_end_) {
            const std::uint64_t zip64_end_at = b.size();
            u32(b, 0x06064B50);
            u64(b, 44);
            u16(b, 45);
            u16(b, 45);
            u32(b, 0);
            u32(b, 0);
            u64(b, count);
            u64(b, count);
            u64(b, directory_size);
            u64(b, directory_offset);
            u32(b, 0x07064B50);
            u32(b, 0);
            u64(b, zip64_end_at - base);
            u32(b, 1);
        }
        out.end_record = b.size();
        u32(b, 0x06054B50);
        u16(b, 0);
        u16(b, 0);
        u16(b, zip64_end_ ? 0xFFFF : static_cast<std::uint16_t>(count));
        u16(b, zip64_end_ ? 0xFFFF : static_cast<std::uint16_t>(count));
        u32(b, static_cast<std::uint32_t>(zip64_end_ ? 0xFFFFFFFF : directory_size));
        u32(b, zip64_end_ ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory_offset));
        u16(b, static_cast<std::uint16_t>(comment_.size()));
        append(b, comment_);
        return out;
    }

    // Little-endian writers, also for tests that patch a built archive.
    static void u16(std::vector<std::uint8_t>& b, std::uint64_t v) { put(b, v, 2); }
    static void u32(std::vector<std::uint8_t>& b, std::uint64_t v) { put(b, v, 4); }
    static void u64(std::vector<std::uint8_t>& b, std::uint64_t v) { put(b, v, 8); }
    static void patch(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint64_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            b[static_cast<std::size_t>(at) + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

private:
    struct Entry {
        std::string name;
        std::string data;
        ZipEntryOptions options;
    };

    static void put(std::vector<std::uint8_t>& b, std::uint64_t v, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static void append(std::vector<std::uint8_t>& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

    std::string stub_;
    std::vector<Entry> entries_;
    std::string comment_;
    bool zip64_end_ = false;
};

}  // namespace quorbel::analysis::test
