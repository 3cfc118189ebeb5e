// [SECTION] helpers  [SECTION] load commands  [SECTION] bind opcodes
// [SECTION] chained fixups  [SECTION] export trie  [SECTION] parse_macho
#include "analysis/formats/macho_parser.h"

#include <algorithm>
#include <utility>

#include "analysis/formats/macho_constants.h"
#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

using namespace macho;

// [SECTION] helpers ----------------------------------------------------------

std::unexpected<std::string> fail(const char* why) { return std::unexpected<std::string>(why); }

// Wraps a list reader's result so that its failure stays local: the error text is stored beside an
// empty list and the parse of the image carries on. note_list_refusals later reports it.
template <typename T>
MachOList<T> offered(std::expected<std::vector<T>, std::string>&& list) {
    MachOList<T> out;
    out.offered = true;
    if (list) {
        out.items = std::move(*list);
    } else {
        out.error = std::move(list.error());
    }
    return out;
}

// A forward reader over a link-edit stream: ULEB/SLEB numbers and C strings,
// each failing when it would run past the stream's end.
class Stream {
public:
    explicit Stream(Bytes bytes, std::uint64_t at = 0) : bytes_(bytes), at_(at) {}

    bool at_end() const { return at_ >= bytes_.size(); }
    std::uint64_t offset() const { return at_; }
    std::optional<std::uint8_t> byte() {
        const std::optional<std::uint8_t> b = read_u8(bytes_, at_);
        // The position moves only after a successful read, so it never passes the end by reading.
        if (b) ++at_;
        return b;
    }
    // Numbers longer than ten bytes, or too large for 64 bits, break the stream.
    std::optional<std::uint64_t> uleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            const std::optional<std::uint8_t> b = byte();
            if (!b) return std::nullopt;
            const std::uint64_t bits = *b & 0x7Fu;
            // The tenth byte lands at shift 63, where a single bit of room is left, so any value
            // above 1 would lose bits.
            if (shift == 63 && bits > 1) return std::nullopt;
            // Seven bits per byte, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300.
            value |= bits << shift;
            if ((*b & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
    std::optional<std::int64_t> sleb() {
        std::uint64_t value = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            const std::optional<std::uint8_t> b = byte();
            if (!b) return std::nullopt;
            value |= std::uint64_t{*b & 0x7Fu} << shift;
            if ((*b & 0x80) == 0) {
                // Bit 0x40 of the last byte is the sign, and it is copied into all higher bits:
                // the single byte 7E becomes 0x7E with everything from bit 7 up set, which is -2.
                // The shift test comes first because shifting a 64-bit value by 64 or more is
                // undefined.
                if (shift + 7 < 64 && (*b & 0x40)) value |= ~std::uint64_t{0} << (shift + 7);
                return static_cast<std::int64_t>(value);
            }
        }
        return std::nullopt;
    }
    std::optional<std::string> c_string() {
        const Bytes rest = tail(bytes_, at_);
        const auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        if (nul == rest.end()) return std::nullopt;
        const auto length = static_cast<std::size_t>(nul - rest.begin());
        // Steps over the NUL as well, so the next read starts at the byte after the string.
        at_ += length + 1;
        return std::string(reinterpret_cast<const char*>(rest.data()), length);
    }

private:
    Bytes bytes_;
    std::uint64_t at_;
};

// Where the link-edit tables lie, relative to the image.
struct Range {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The weak-bind stream is left out: its symbols are coalesced across every
// loaded image rather than imported from one library.
struct DyldInfo {
    Range bind, lazy_bind, exports;
};

// Reads one image in a single pass over its load commands, then decodes the link-edit tables those
// commands pointed to. Segments and libraries go straight into out_, while the optional members
// hold what can only be resolved once every command has been seen. All offsets are relative to
// image_. run moves out_ away, so a Parser serves for one run.
class Parser {
public:
    Parser(Bytes image, bool is_64, bool big_endian) : image_(image), is_64_(is_64), big_endian_(big_endian) {}
    std::expected<MachOImage, std::string> run();

private:
    ByteReader at(std::uint64_t offset) const { return ByteReader(image_, offset, big_endian_); }
    std::expected<void, std::string> read_command(std::uint32_t cmd, std::uint64_t offset, std::uint64_t size);
    std::expected<void, std::string> read_segment(std::uint64_t offset, std::uint64_t size);
    std::expected<void, std::string> read_dylib(std::uint64_t offset, std::uint64_t size);
    void read_thread(std::uint64_t offset, std::uint64_t size);
    // Three outcomes: a library path, an empty optional for an ordinal that stands for no file, or
    // an error for an ordinal outside the list.
    std::expected<std::optional<std::string>, std::string> library_for(std::int64_t ordinal) const;
    std::expected<void, std::string> read_binds(Range range, bool lazy, std::vector<MachOImport>& out,
                                                std::uint64_t& name_bytes) const;
    std::expected<std::vector<MachOImport>, std::string> read_bind_imports() const;
    std::expected<std::vector<MachOImport>, std::string> read_chained_imports() const;
    std::expected<std::vector<MachOExport>, std::string> read_exports(Range range) const;

    Bytes image_;
    bool is_64_;
    bool big_endian_;
    MachOImage out_;
    // Each of these optionals keeps the first usable command of its kind; later ones do not
    // replace it.
    std::optional<std::uint64_t> main_entryoff_;
    std::optional<std::uint64_t> thread_pc_;
    std::optional<DyldInfo> dyld_info_;
    std::optional<Range> exports_trie_;
    std::optional<Range> chained_fixups_;
};

// [SECTION] load commands ----------------------------------------------------

std::expected<void, std::string> Parser::read_segment(std::uint64_t offset, std::uint64_t size) {
    const std::uint64_t fixed = is_64_ ? SEGMENT_64 : SEGMENT_32;
    const std::uint64_t section_size = is_64_ ? SECTION_64 : SECTION_32;
    // Checked before any read, so the fixed fields below come from this command and not from the
    // next one. A failure here fails the whole image.
    if (size < fixed) return fail("segment command cut short");
    ByteReader r = at(offset + LOAD_COMMAND);
    MachOSegment seg;
    seg.segname = macho_name(r.bytes(NAME_FIELD));
    seg.vmaddr = is_64_ ? r.u64() : r.u32();
    seg.vmsize = is_64_ ? r.u64() : r.u32();
    seg.fileoff = is_64_ ? r.u64() : r.u32();
    seg.filesize = is_64_ ? r.u64() : r.u32();
    (void)r.u32();  // maxprot
    (void)r.u32();  // initprot
    const std::uint32_t nsects = r.u32();
    (void)r.u32();  // flags
    // Sections that do not fit in their command are not listed; the segment stands.
    if (std::uint64_t{nsects} <= (size - fixed) / section_size) {
        // The fixed fields have been read to their end, so the reader now stands on the first
        // section record.
        seg.sections.reserve(nsects);
        for (std::uint32_t i = 0; i < nsects; ++i) {
            MachOSection s;
            s.sectname = macho_name(r.bytes(NAME_FIELD));
            r.skip(NAME_FIELD);  // segname, repeated
            s.addr = is_64_ ? r.u64() : r.u32();
            s.size = is_64_ ? r.u64() : r.u32();
            s.offset = r.u32();
            (void)r.u32();  // align
            (void)r.u32();  // reloff
            (void)r.u32();  // nreloc
            s.flags = r.u32();
            // Completes the record, 80 bytes in a 64-bit image and 68 in a 32-bit one; a wrong
            // skip would misplace each section after it.
            r.skip(is_64_ ? 12 : 8);  // reserved words
            seg.sections.push_back(std::move(s));
        }
    }
    out_.segments.push_back(std::move(seg));
    return {};
}

std::expected<void, std::string> Parser::read_dylib(std::uint64_t offset, std::uint64_t size) {
    if (size < DYLIB_COMMAND) return fail("library command cut short");
    const std::uint32_t name_at = at(offset + LOAD_COMMAND).u32();
    // The name offset counts from the start of the command, so it must lie past the fixed part and
    // before the end. That keeps size - name_at above zero.
    if (name_at < DYLIB_COMMAND || name_at >= size) return fail("library name outside its command");
    // A path without its NUL ends with the command.
    const Bytes text = *slice(image_, offset + name_at, size - name_at);
    const auto nul = std::find(text.begin(), text.end(), std::uint8_t{0});
    // Appended in command order, duplicates included, because bind ordinals count these entries
    // from 1. Dropping or sorting any would attach imports to the wrong library.
    out_.libraries.push_back(decode_utf8_lossy(text.first(static_cast<std::size_t>(nul - text.begin()))));
    return {};
}

void Parser::read_thread(std::uint64_t offset, std::uint64_t size) {
    // Relies on run having set cputype before it walks the commands. A CPU type without a table
    // entry leaves the image with no thread entry point.
    const auto pc = std::find_if(std::begin(THREAD_PCS), std::end(THREAD_PCS),
                                 [&](const ThreadPc& t) { return t.cputype == out_.cputype; });
    if (pc == std::end(THREAD_PCS)) return;
    const std::uint64_t end = offset + size;  // inside the image: checked by the caller
    ByteReader r = at(offset + LOAD_COMMAND);
    // Each state is (flavor, count in 32-bit words, the words); the loop ends
    // because every turn moves at least 8 bytes on.
    while (r.ok() && r.offset() + 8 <= end) {
        const std::uint32_t flavor = r.u32();
        const std::uint32_t count = r.u32();
        const std::uint64_t state = r.offset();
        const std::uint64_t state_size = std::uint64_t{count} * 4;
        // The loop condition keeps state at or below end, so the subtraction cannot wrap. A state
        // that overruns the command ends the search.
        if (state_size > end - state) return;
        // The state must be long enough to hold the register: for x86-64 that is 128 + 8 = 136
        // bytes, a count of at least 34. A shorter state of the right flavor is skipped like any
        // other.
        if (flavor == pc->flavor && pc->offset + (pc->wide ? 8 : 4) <= state_size) {
            ByteReader field = at(state + pc->offset);
            thread_pc_ = pc->wide ? field.u64() : field.u32();
            return;
        }
        r.skip(state_size);
    }
}

std::expected<void, std::string> Parser::read_command(std::uint32_t cmd, std::uint64_t offset, std::uint64_t size) {
    // Reads an offset and size pair at a byte position within the command. The callers check the
    // command's size first; whether the pair lies inside the image is checked later, when the
    // table is read.
    auto range = [&](std::uint64_t field) {
        ByteReader r = at(offset + field);
        Range out;
        out.offset = r.u32();
        out.size = r.u32();
        return out;
    };
    switch (cmd) {
        case LC_SEGMENT:
        case LC_SEGMENT_64:
            if ((cmd == LC_SEGMENT_64) != is_64_) return {};  // a segment of the other width is ignored
            return read_segment(offset, size);
        case LC_LOAD_DYLIB:
        case LC_LOAD_WEAK_DYLIB:
        case LC_REEXPORT_DYLIB:
        case LC_LAZY_LOAD_DYLIB:
        case LC_LOAD_UPWARD_DYLIB: return read_dylib(offset, size);
        case LC_MAIN:
            // Unlike a short segment or library command, a short command here is passed over
            // without failing the image.
            if (size >= ENTRY_POINT_COMMAND && !main_entryoff_) main_entryoff_ = at(offset + 8).u64();
            return {};
        case LC_UNIXTHREAD:
            if (!thread_pc_) read_thread(offset, size);
            return {};
        case LC_DYLD_INFO:
        case LC_DYLD_INFO_ONLY:
            // Positions 16, 32 and 40 hold the bind, lazy-bind and export ranges.
            if (size >= DYLD_INFO_COMMAND && !dyld_info_) dyld_info_ = DyldInfo{range(16), range(32), range(40)};
            return {};
        case LC_DYLD_EXPORTS_TRIE:
            if (size >= LINKEDIT_DATA_COMMAND && !exports_trie_) exports_trie_ = range(8);
            return {};
        case LC_DYLD_CHAINED_FIXUPS:
            if (size >= LINKEDIT_DATA_COMMAND && !chained_fixups_) chained_fixups_ = range(8);
            return {};
        default: return {};
    }
}

// [SECTION] bind opcodes -----------------------------------------------------

// The special ordinals resolve through the image itself, the main
// executable or a search of every image: no library file of their own.
std::expected<std::optional<std::string>, std::string> Parser::library_for(std::int64_t ordinal) const {
    switch (ordinal) {
        case BIND_SPECIAL_DYLIB_SELF:
        case BIND_SPECIAL_DYLIB_MAIN_EXECUTABLE:
        case BIND_SPECIAL_DYLIB_FLAT_LOOKUP:
        case BIND_SPECIAL_DYLIB_WEAK_LOOKUP: return std::nullopt;
        default: break;
    }
    // Ordinals count from 1, so with 3 libraries 1 to 3 are valid. Testing for values below 1
    // first makes the cast to unsigned lossless.
    if (ordinal < 1 || static_cast<std::uint64_t>(ordinal) > out_.libraries.size())
        return fail("library ordinal names no library");
    return out_.libraries[static_cast<std::size_t>(ordinal - 1)];
}

// One record per bind the stream performs. The lazy stream separates its
// entries with DONE, so only the end of its bytes ends it.
std::expected<void, std::string> Parser::read_binds(Range range, bool lazy, std::vector<MachOImport>& out,
                                                    std::uint64_t& name_bytes) const {
    // An absent stream is normal and adds no imports.
    if (range.size == 0) return {};
    const std::optional<Bytes> bytes = slice(image_, range.offset, range.size);
    if (!bytes) return fail("bind opcodes leave the image");
    Stream s(*bytes);
    // The ordinal and symbol persist from one opcode to the next: a stream may set the library
    // once and bind many symbols against it. The starting ordinal 0 means the image itself.
    std::int64_t ordinal = 0;
    std::string symbol;
    auto bind = [&](std::uint64_t times) -> std::expected<void, std::string> {
        // The ordinal is resolved only when a bind uses it, so a bad ordinal that is replaced
        // before any bind does no harm.
        const std::expected<std::optional<std::string>, std::string> library = library_for(ordinal);
        if (!library) return std::unexpected(library.error());
        // out never exceeds MAX_BINDS, so the subtraction cannot wrap. Testing times before the
        // loop stops a huge repeat count from a few bytes of input.
        if (times > MAX_BINDS - out.size()) return fail("too many binds");
        for (std::uint64_t i = 0; i < times; ++i) {
            // Each record copies both strings, so a long name bound many times is charged each
            // time. The check precedes the push to cap memory, not just the record count.
            name_bytes += symbol.size() + library->value_or("").size();
            if (name_bytes > MAX_NAME_BYTES) return fail("too many binds");
            out.push_back(MachOImport{symbol, *library});
        }
        return {};
    };
    while (!s.at_end()) {
        const std::uint8_t op = *s.byte();
        const std::uint8_t imm = op & BIND_IMMEDIATE_MASK;
        bool ok = true;
        switch (op & BIND_OPCODE_MASK) {
            case BIND_OPCODE_DONE:
                // In the ordinary stream DONE ends everything, and bytes after it, such as
                // padding, are not decoded.
                if (!lazy) return {};
                break;
            case BIND_OPCODE_SET_DYLIB_ORDINAL_IMM: ordinal = imm; break;
            case BIND_OPCODE_SET_DYLIB_ORDINAL_ULEB: {
                const std::optional<std::uint64_t> v = s.uleb();
                // Values above INT64_MAX are refused because the cast would turn them into
                // negative ordinals, which have meanings of their own.
                ok = v && *v <= static_cast<std::uint64_t>(INT64_MAX);
                if (ok) ordinal = static_cast<std::int64_t>(*v);
                break;
            }
            case BIND_OPCODE_SET_DYLIB_SPECIAL_IMM:
                // The immediate is a negative nibble: 0xF is -1, 0xE is -2, ...
                ordinal = imm == 0 ? 0 : static_cast<std::int64_t>(imm) - 16;
                break;
            case BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM: {
                std::optional<std::string> name = s.c_string();
                ok = name.has_value();
                if (ok) symbol = std::move(*name);
                break;
            }
            case BIND_OPCODE_SET_TYPE_IMM: break;
            // Addends, segments and addresses are not kept, but their numbers must still be
            // consumed, or the next opcode would be read from the middle of one.
            case BIND_OPCODE_SET_ADDEND_SLEB: ok = s.sleb().has_value(); break;
            case BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB:
            case BIND_OPCODE_ADD_ADDR_ULEB: ok = s.uleb().has_value(); break;
            case BIND_OPCODE_DO_BIND:
            case BIND_OPCODE_DO_BIND_ADD_ADDR_IMM_SCALED:
                // The scaled immediate only moves the bind address, which is not tracked, so both
                // opcodes count as one plain bind.
                if (auto r = bind(1); !r) return r;
                break;
            case BIND_OPCODE_DO_BIND_ADD_ADDR_ULEB:
                if (auto r = bind(1); !r) return r;
                ok = s.uleb().has_value();
                break;
            case BIND_OPCODE_DO_BIND_ULEB_TIMES_SKIPPING_ULEB: {
                const std::optional<std::uint64_t> times = s.uleb();
                // Both numbers, the repeat count and the skip, are read before any record is
                // added; the skip's value is not needed.
                ok = times && s.uleb();
                if (!ok) break;
                if (auto r = bind(*times); !r) return r;
                break;
            }
            case BIND_OPCODE_THREADED:
                if (imm == BIND_SUBOPCODE_THREADED_SET_BIND_ORDINAL_TABLE_SIZE_ULEB) {
                    // The table size is consumed and dropped. Neither threaded subopcode adds an
                    // import; the records come from the DO_BIND opcodes.
                    ok = s.uleb().has_value();
                } else if (imm != BIND_SUBOPCODE_THREADED_APPLY) {
                    return fail("unknown bind opcode");
                }
                break;
            default: return fail("unknown bind opcode");
        }
        if (!ok) return fail("bind opcodes leave their stream");
    }
    return {};
}

// Runs after all load commands, since ordinals may refer to any library in the list. dyld_info_
// must be set; run checks that before calling.
std::expected<std::vector<MachOImport>, std::string> Parser::read_bind_imports() const {
    std::vector<MachOImport> out;
    // One total and one output list serve both streams, so the limits on binds and name bytes
    // apply to the image as a whole. An error in either stream discards the whole list.
    std::uint64_t name_bytes = 0;
    for (auto [range, lazy] : {std::pair{dyld_info_->bind, false}, std::pair{dyld_info_->lazy_bind, true}}) {
        if (auto ok = read_binds(range, lazy, out, name_bytes); !ok) return std::unexpected(ok.error());
    }
    return out;
}

// [SECTION] chained fixups ---------------------------------------------------

std::expected<std::vector<MachOImport>, std::string> Parser::read_chained_imports() const {
    // Offsets inside the header count from the start of this blob, not from the image, so all
    // later reads go through blob. run calls this only when chained_fixups_ is set.
    const std::optional<Bytes> blob = slice(image_, chained_fixups_->offset, chained_fixups_->size);
    if (!blob) return fail("chained fixups leave the image");
    ByteReader h(*blob, 0, big_endian_);
    (void)h.u32();  // fixups_version
    (void)h.u32();  // starts_offset
    const std::uint32_t imports_offset = h.u32();
    const std::uint32_t symbols_offset = h.u32();
    const std::uint32_t imports_count = h.u32();
    const std::uint32_t imports_format = h.u32();
    const std::uint32_t symbols_format = h.u32();
    // One check covers all seven reads, and none of the values is used before it.
    if (!h.ok()) return fail("chained fixups header cut short");
    if (symbols_format != 0) return fail("compressed import names");
    std::uint64_t entry = 0;
    switch (imports_format) {
        case DYLD_CHAINED_IMPORT: entry = 4; break;
        case DYLD_CHAINED_IMPORT_ADDEND: entry = 8; break;
        case DYLD_CHAINED_IMPORT_ADDEND64: entry = 16; break;
        default: return fail("unknown import format");
    }
    // The count is widened before the multiplication. This bound and the next both come before the
    // reserve, so a false count cannot force a large allocation.
    if (!in_bounds(*blob, imports_offset, std::uint64_t{imports_count} * entry))
        return fail("import table leaves the chained fixups");
    if (imports_count > MAX_BINDS) return fail("too many binds");
    // Names are looked up in everything from symbols_offset to the end of the blob.
    const Bytes names = tail(*blob, symbols_offset);
    std::vector<MachOImport> out;
    out.reserve(imports_count);
    std::uint64_t name_bytes = 0;
    for (std::uint32_t i = 0; i < imports_count; ++i) {
        ByteReader r(*blob, imports_offset + i * entry, big_endian_);
        const std::uint32_t word = r.u32();
        std::int64_t ordinal = 0;
        std::uint32_t name_at = 0;
        // Ordinals just below the top of their field are the special negative ones.
        if (imports_format == DYLD_CHAINED_IMPORT_ADDEND64) {
            const std::uint32_t raw = word & 0xFFFF;
            // Subtracting the field's span restores the sign: 0xFFFE becomes -2, flat lookup,
            // while 0xFFF0 and below stay ordinary ordinals.
            ordinal = raw > 0xFFF0 ? std::int64_t{raw} - 0x10000 : raw;
            name_at = r.u32();
        } else {
            const std::uint32_t raw = word & 0xFF;
            ordinal = raw > 0xF0 ? std::int64_t{raw} - 0x100 : raw;
            // The low 8 bits are the ordinal, bit 8 is ignored and the upper 23 bits are the name
            // offset: 0xA03 gives ordinal 3 and offset 5. An addend, where the format has one, is
            // not read.
            name_at = word >> 9;
        }
        Stream name(names, name_at);
        std::optional<std::string> symbol = name.c_string();
        // One bad name or ordinal refuses the entire list, so callers never see a partial one.
        if (!symbol) return fail("import name leaves the chained fixups");
        std::expected<std::optional<std::string>, std::string> library = library_for(ordinal);
        if (!library) return std::unexpected(library.error());
        name_bytes += symbol->size() + library->value_or("").size();
        if (name_bytes > MAX_NAME_BYTES) return fail("too many binds");
        out.push_back(MachOImport{std::move(*symbol), std::move(*library)});
    }
    return out;
}

// [SECTION] export trie ------------------------------------------------------

// Depth-first over the trie, children in order. A node reached a second time
// (a cycle, or a node shared by two parents) breaks the trie, so each node is
// visited once and the walk is bounded by the trie's size.
class TrieWalk {
public:
    // One flag per byte of the trie, because a node is identified by its byte offset.
    explicit TrieWalk(Bytes trie) : trie_(trie), visited_(trie.size(), false) {}

    std::expected<std::vector<MachOExport>, std::string> run() {
        if (auto ok = visit(0, 0); !ok) return std::unexpected(ok.error());
        return std::move(out_);
    }

private:
    // Reads the node at this offset, records an export if the node ends a symbol, then descends
    // into its children. name_ holds the edge labels from the root to this node on entry.
    std::expected<void, std::string> visit(std::uint64_t node, std::uint32_t depth) {
        // The walk recurses, so this limit bounds the use of the call stack; the root has depth 0
        // and depth 128 is still accepted.
        if (depth > MAX_TRIE_DEPTH) return fail("export trie nests too deep");
        if (node >= trie_.size()) return fail("export trie leaves its bounds");
        if (visited_[static_cast<std::size_t>(node)]) return fail("export trie revisits a node");
        visited_[static_cast<std::size_t>(node)] = true;
        Stream s(trie_, node);
        const std::optional<std::uint64_t> terminal = s.uleb();
        // uleb never moves past the end, so the subtraction cannot wrap. The test keeps children
        // at or below the trie's size.
        if (!terminal || *terminal > trie_.size() - s.offset()) return fail("export trie leaves its bounds");
        const std::uint64_t children = s.offset() + *terminal;
        if (*terminal != 0) {
            const std::optional<std::uint64_t> flags =
                Stream(trie_.first(static_cast<std::size_t>(children)), s.offset()).uleb();
            if (!flags) return fail("export trie leaves its bounds");
            // Exports share prefixes in the trie but each record holds a full copy of its name, so
            // a small trie could otherwise expand into far more memory.
            name_bytes_ += name_.size();
            if (name_bytes_ > MAX_NAME_BYTES) return fail("export trie names too many symbols");
            out_.push_back(MachOExport{name_, *flags});
        }
        // Starts from the declared terminal size, which skips whatever follows the flags.
        Stream c(trie_, children);
        const std::optional<std::uint8_t> count = c.byte();
        if (!count) return fail("export trie leaves its bounds");
        for (std::uint8_t i = 0; i < *count; ++i) {
            const std::optional<std::string> label = c.c_string();
            const std::optional<std::uint64_t> child = label ? c.uleb() : std::nullopt;
            if (!child) return fail("export trie leaves its bounds");
            // name_ is shared by the whole walk. Under "_ma" the child "in" makes "_main", and
            // cutting back to 3 bytes readies it for the next sibling. On an error it is left as
            // it is, since the walk ends there.
            const std::size_t keep = name_.size();
            name_ += *label;
            if (auto ok = visit(*child, depth + 1); !ok) return ok;
            name_.resize(keep);
        }
        return {};
    }

    Bytes trie_;
    std::vector<bool> visited_;
    std::string name_;
    std::vector<MachOExport> out_;
    std::uint64_t name_bytes_ = 0;
};

std::expected<std::vector<MachOExport>, std::string> Parser::read_exports(Range range) const {
    const std::optional<Bytes> trie = slice(image_, range.offset, range.size);
    if (!trie) return fail("export trie leaves the image");
    return TrieWalk(*trie).run();
}

// [SECTION] parse_macho ------------------------------------------------------

std::expected<MachOImage, std::string> Parser::run() {
    const std::uint64_t header = is_64_ ? HEADER_64 : HEADER_32;
    // Skips the magic, which parse_macho has already used to choose width and byte order.
    ByteReader r = at(4);
    out_.is_64 = is_64_;
    out_.big_endian = big_endian_;
    out_.cputype = r.u32();
    (void)r.u32();  // cpusubtype
    out_.filetype = r.u32();
    const std::uint32_t ncmds = r.u32();
    out_.sizeofcmds = r.u32();
    // The reads above end at byte 24, so the second test is needed to cover the rest of the
    // header, 28 or 32 bytes in all.
    if (!r.ok() || !in_bounds(image_, 0, header)) return fail("truncated Mach-O header");
    if (!in_bounds(image_, header, out_.sizeofcmds)) return fail("load commands leave the image");
    const std::uint64_t end = header + out_.sizeofcmds;

    // Each command takes at least 8 bytes of sizeofcmds, which bounds the loop.
    std::uint64_t offset = header;
    for (std::uint32_t i = 0; i < ncmds; ++i) {
        // offset never passes end, as each size is checked against the space left, so this
        // subtraction cannot wrap.
        if (end - offset < LOAD_COMMAND) return fail("load commands leave sizeofcmds");
        ByteReader c = at(offset);
        const std::uint32_t cmd = c.u32();
        const std::uint32_t size = c.u32();
        if (size < LOAD_COMMAND || size > end - offset) return fail("load commands leave sizeofcmds");
        // Guarantees read_command a command of at least 8 bytes that lies wholly inside the image;
        // its helpers check only their own minimum sizes.
        if (auto ok = read_command(cmd, offset, size); !ok) return std::unexpected(ok.error());
        offset += size;
    }

    // Resolved after the loop because __TEXT may follow the entry command. LC_MAIN takes
    // precedence over a thread state; with neither, describe_macho sees no entry.
    if (main_entryoff_) {
        const auto text = std::find_if(out_.segments.begin(), out_.segments.end(),
                                       [](const MachOSegment& s) { return s.segname == "__TEXT"; });
        // LC_MAIN stores an offset, not an address: 0x3F50 with __TEXT at 0x100000000 gives
        // 0x100003F50.
        out_.entry = (text == out_.segments.end() ? 0 : text->vmaddr) + *main_entryoff_;
    } else if (thread_pc_) {
        out_.entry = *thread_pc_;
    }

    // Must follow the command loop, because resolving ordinals needs the full library list.
    if (dyld_info_) {
        out_.imports = offered(read_bind_imports());
    } else if (chained_fixups_) {
        out_.imports = offered(read_chained_imports());
    }
    // An empty export range in the dyld info falls through to the separate trie command. If
    // neither has bytes, exports stays as not offered.
    if (dyld_info_ && dyld_info_->exports.size != 0) {
        out_.exports = offered(read_exports(dyld_info_->exports));
    } else if (exports_trie_ && exports_trie_->size != 0) {
        out_.exports = offered(read_exports(*exports_trie_));
    }
    return std::move(out_);
}

}  // namespace

std::string macho_name(Bytes field) {
    // The field is padded with NULs, and a name that fills all 16 bytes has no terminator, so
    // padding is trimmed from the back instead of searching for a NUL.
    std::string name = decode_utf8_lossy(field);
    while (!name.empty() && name.back() == '\0') name.pop_back();
    return name;
}

std::expected<MachOImage, std::string> parse_macho(Bytes image) {
    // Reading the magic in one fixed order reveals the image's own: the bytes CE FA ED FE match
    // MAGIC_32_LE and select a 32-bit little-endian parse. FAT_MAGIC falls to the default case, so
    // a universal binary has to be passed in one slice at a time.
    const std::optional<std::uint32_t> magic = read_u32be(image, 0);
    if (!magic) return fail("truncated Mach-O header");
    switch (*magic) {
        case MAGIC_32_BE: return Parser(image, false, true).run();
        case MAGIC_64_BE: return Parser(image, true, true).run();
        case MAGIC_32_LE: return Parser(image, false, false).run();
        case MAGIC_64_LE: return Parser(image, true, false).run();
        default: return fail("not a Mach-O image");
    }
}

}  // namespace quorbel::analysis
