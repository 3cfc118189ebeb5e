// [SECTION] helpers  [SECTION] header and tables  [SECTION] dynamic section
// [SECTION] dynamic symbols  [SECTION] parse_elf
#include "analysis/formats/elf_parser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "analysis/formats/elf_constants.h"
#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

using namespace elf;

// [SECTION] helpers ----------------------------------------------------------

bool table_in_file(Bytes bytes, std::uint64_t offset, std::uint64_t count, std::uint64_t entsize) {
    // The count can be a 64-bit value taken from section 0, so the product is checked: 2^60
    // entries of 64 bytes would wrap to 0 and pass for an empty table.
    const std::optional<std::uint64_t> total = checked_mul(count, entsize);
    return total && in_bounds(bytes, offset, *total);
}

// The NUL-terminated text at offset inside table, or nothing when it runs
// past the table's end. Every byte looked at is charged to budget, so many
// names pointing at one long text cannot cost more than the budget allows.
std::optional<std::string> string_in(Bytes table, std::uint64_t offset, std::uint64_t& budget) {
    const Bytes rest = tail(table, offset);
    // The window is the smaller of what the table has left and what the budget has left, so the
    // subtraction below cannot take the budget under zero.
    const Bytes window = rest.first(static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), budget)));
    const auto nul = std::find(window.begin(), window.end(), std::uint8_t{0});
    const auto length = static_cast<std::uint64_t>(nul - window.begin());
    // The terminator itself is not charged. With a budget of 10, a 4-byte name leaves 6; a window
    // without a NUL is charged whole, so a search cut short by the budget leaves exactly 0.
    budget -= length;
    if (nul == window.end()) return std::nullopt;
    return decode_utf8_lossy(window.first(static_cast<std::size_t>(length)));
}

// Text counts as valid when the lossy decoding gives back the same bytes. The four-iterator form
// of equal also compares lengths, so a decoding that grows or shrinks gives false instead of
// reading past the end.
bool is_valid_utf8(Bytes text) {
    const std::string decoded = decode_utf8_lossy(text);
    return std::equal(decoded.begin(), decoded.end(), text.begin(), text.end(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// An unexpected<string> converts to an expected of whatever value type the caller returns, so one
// helper serves all the parsing steps.
std::unexpected<std::string> refuse(const char* why) { return std::unexpected<std::string>(why); }

class Parser {
public:
    Parser(Bytes bytes, bool is_64, bool big_endian)
        : bytes_(bytes), is_64_(is_64), big_endian_(big_endian), layout_(is_64 ? LAYOUT64 : LAYOUT32) {}

    std::expected<ElfImage, std::string> run();

private:
    ByteReader at(std::uint64_t offset) const { return ByteReader(bytes_, offset, big_endian_); }
    // Reads a field whose width follows the file's class, 8 bytes or 4 widened to 64 bits, so that
    // one code path serves both.
    std::uint64_t word(ByteReader& r) const { return is_64_ ? r.u64() : r.u32(); }

    std::optional<ElfSection> read_section(std::uint64_t offset, std::uint32_t& name) const;
    std::expected<void, std::string> read_sections(std::uint64_t shoff, std::uint16_t shentsize, std::uint16_t shnum,
                                                   std::uint64_t& shstrndx, std::uint64_t& phnum);
    std::expected<void, std::string> name_sections(std::uint64_t shstrndx);
    std::optional<std::uint32_t> read_u32(std::uint64_t offset) const {
        return big_endian_ ? read_u32be(bytes_, offset) : read_u32le(bytes_, offset);
    }
    std::expected<void, std::string> read_segments(std::uint64_t phoff, std::uint16_t phentsize, std::uint64_t phnum);
    std::optional<Bytes> section_data(std::uint64_t index) const;
    std::optional<std::uint64_t> file_offset_of(std::uint64_t addr) const;
    std::expected<void, std::string> read_dynamic();
    std::expected<void, std::string> read_dynamic_symbols();
    std::expected<std::uint64_t, std::string> hashed_symbol_count() const;
    void read_symbols(std::uint64_t offset, std::uint64_t count);
    void find_interpreter();

    // Must stay declared before name_budget_, whose initializer reads its size: members are
    // initialized in declaration order.
    Bytes bytes_;
    bool is_64_;
    bool big_endian_;
    Layout layout_;
    ElfImage image_;
    std::vector<std::uint32_t> name_offsets_;  // sh_name of each section, until named
    // The name bytes that section and library names may take in all: a few
    // times the input, far above what any real file needs.
    std::uint64_t name_budget_ = 4 * static_cast<std::uint64_t>(bytes_.size()) + 4096;

    // What the dynamic section points at, as virtual addresses.
    struct Dynamic {
        // Each slot stays empty until its tag is seen, which keeps an absent tag distinct from one
        // whose value is 0.
        std::optional<std::uint64_t> strtab, strsz, symtab, hash, gnu_hash;
        std::optional<Bytes> strings;  // the resolved string table
    } dynamic_;
};

// [SECTION] header and tables ------------------------------------------------

std::optional<ElfSection> Parser::read_section(std::uint64_t offset, std::uint32_t& name) const {
    // Fields are read in file order, and the unused one is read only to move past it. A 32-bit
    // header is ten 4-byte fields, 40 bytes; in a 64-bit one, six of them widen to 8, making 64.
    ByteReader r = at(offset);
    ElfSection s;
    name = r.u32();
    s.type = r.u32();
    s.flags = word(r);
    s.addr = word(r);
    s.offset = word(r);
    s.size = word(r);
    s.link = r.u32();
    s.info = r.u32();
    (void)word(r);  // sh_addralign
    s.entsize = word(r);
    // One check after the last read covers the fields above, so a header cut off by the end of the
    // file yields nothing rather than partly read values.
    if (!r.ok()) return std::nullopt;
    return s;
}

std::expected<void, std::string> Parser::read_sections(std::uint64_t shoff, std::uint16_t shentsize,
                                                       std::uint16_t shnum, std::uint64_t& shstrndx,
                                                       std::uint64_t& phnum) {
    // No section table is a normal case: sections stays empty, and shstrndx and phnum keep their
    // header values.
    if (shoff == 0) return {};
    if (shentsize != layout_.section_header) return refuse("invalid section header size");
    // Section 0 carries the real counts when they do not fit the header.
    std::uint32_t name = 0;
    const std::optional<ElfSection> first = read_section(shoff, name);
    if (!first) return refuse("section header table leaves the file");
    // For example, 70000 sections do not fit the 16-bit shnum, which is then 0 while section 0's
    // size holds 70000. If both are 0, the table is read as empty.
    const std::uint64_t count = shnum != 0 ? shnum : first->size;
    if (shstrndx == SHN_XINDEX) shstrndx = first->link;
    if (phnum == PN_XNUM) phnum = first->info;
    // This must come before the reserves: it limits count to what the file can hold, so a forged
    // count cannot ask for a huge allocation. A 1 MiB file has room for at most 16384 headers of
    // 64 bytes.
    if (!table_in_file(bytes_, shoff, count, layout_.section_header))
        return refuse("section header table leaves the file");
    image_.sections.reserve(static_cast<std::size_t>(count));
    name_offsets_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        // In bounds: the whole table was checked above.
        image_.sections.push_back(*read_section(shoff + i * layout_.section_header, name));
        // Kept in step with sections: entry i is the name offset of section i, which name_sections
        // relies on.
        name_offsets_.push_back(name);
    }
    return {};
}

std::expected<void, std::string> Parser::name_sections(std::uint64_t shstrndx) {
    std::optional<Bytes> names;
    // Without sections, or with SHN_UNDEF as the index, there is no name table and the names stay
    // empty. That is not an error.
    if (!image_.sections.empty() && shstrndx != SHN_UNDEF) {
        if (shstrndx >= image_.sections.size()) return refuse("section-name table index names no section");
        names = section_data(shstrndx);
        // section_data also gives nothing for a SHT_NOBITS section, so a name table of that type
        // is refused here too.
        if (!names) return refuse("section-name table leaves the file");
    }
    if (!names) return {};
    for (std::size_t i = 0; i < image_.sections.size(); ++i) {
        // A name that runs off its table is left empty: the table itself is sound.
        image_.sections[i].name = string_in(*names, name_offsets_[i], name_budget_).value_or(std::string());
    }
    return {};
}

std::expected<void, std::string> Parser::read_segments(std::uint64_t phoff, std::uint16_t phentsize,
                                                       std::uint64_t phnum) {
    // Tested before the entry size, so a file without program headers is accepted whatever its
    // phentsize says.
    if (phnum == 0) return {};
    if (phentsize != layout_.program_header) return refuse("invalid program header size");
    if (!table_in_file(bytes_, phoff, phnum, layout_.program_header))
        return refuse("program header table leaves the file");
    image_.segments.reserve(static_cast<std::size_t>(phnum));
    for (std::uint64_t i = 0; i < phnum; ++i) {
        // Each entry gets its own reader placed by index, so fields left unread at the end of one
        // entry do not shift the next.
        ByteReader r = at(phoff + i * layout_.program_header);
        ElfSegment p;
        p.type = r.u32();
        // The flags follow the type in a 64-bit entry but come after p_memsz in a 32-bit one,
        // hence the two conditional reads. Moving either would shift the fields read after it.
        if (is_64_) p.flags = r.u32();
        p.offset = word(r);
        p.vaddr = word(r);
        (void)word(r);  // p_paddr
        p.filesz = word(r);
        (void)word(r);  // p_memsz
        if (!is_64_) p.flags = r.u32();
        image_.segments.push_back(p);
    }
    return {};
}

// The bytes of a section that occupies file space, when they lie in the file.
std::optional<Bytes> Parser::section_data(std::uint64_t index) const {
    // Callers pass link values straight from the file, so the index is checked here.
    if (index >= image_.sections.size()) return std::nullopt;
    const ElfSection& s = image_.sections[static_cast<std::size_t>(index)];
    // Such a section takes no room in the file, so its offset and size describe no bytes there.
    if (s.type == SHT_NOBITS) return std::nullopt;
    return slice(bytes_, s.offset, s.size);
}

// Maps a virtual address to a file offset through the loadable segments, or
// through the allocated sections of a file without program headers.
std::optional<std::uint64_t> Parser::file_offset_of(std::uint64_t addr) const {
    bool any_load = false;
    for (const ElfSegment& p : image_.segments) {
        if (p.type != PT_LOAD) continue;
        any_load = true;
        // Subtracting after the first comparison avoids vaddr + filesz, which could wrap. With
        // vaddr 0x400000 and offset 0x1000, address 0x400234 maps to 0x1234. The limit is filesz,
        // so memory with no bytes in the file does not map. Only the start is mapped; callers
        // check that the data lies in the file.
        if (addr >= p.vaddr && addr - p.vaddr < p.filesz) return checked_add(p.offset, addr - p.vaddr);
    }
    // Once there is a loadable segment, the sections are not consulted, even when no segment
    // covers the address.
    if (any_load) return std::nullopt;
    for (const ElfSection& s : image_.sections) {
        if ((s.flags & SHF_ALLOC) == 0 || s.type == SHT_NOBITS) continue;
        if (addr >= s.addr && addr - s.addr < s.size) return checked_add(s.offset, addr - s.addr);
    }
    return std::nullopt;
}

// [SECTION] dynamic section --------------------------------------------------

std::expected<void, std::string> Parser::read_dynamic() {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
    std::optional<std::uint32_t> link;  // the string table a dynamic section names
    for (const ElfSegment& p : image_.segments) {
        if (p.type == PT_DYNAMIC) {
            range.emplace(p.offset, p.filesz);
            break;
        }
    }
    if (!range) {
        for (const ElfSection& s : image_.sections) {
            if (s.type == SHT_DYNAMIC) {
                range.emplace(s.offset, s.size);
                link = s.link;
                break;
            }
        }
    }
    if (!range) return {};
    if (!in_bounds(bytes_, range->first, range->second)) return refuse("dynamic segment leaves the file");

    std::vector<std::uint64_t> needed;
    const std::uint64_t count = range->second / layout_.dynamic_entry;
    for (std::uint64_t i = 0; i < count; ++i) {
        ByteReader r = at(range->first + i * layout_.dynamic_entry);
        const std::uint64_t tag = word(r);
        const std::uint64_t value = word(r);
        if (tag == DT_NULL) break;
        auto first = [&](std::optional<std::uint64_t>& slot) {
            if (!slot) slot = value;
        };
        switch (tag) {
            case DT_NEEDED: needed.push_back(value); break;
            case DT_STRTAB: first(dynamic_.strtab); break;
            case DT_STRSZ: first(dynamic_.strsz); break;
            case DT_SYMTAB: first(dynamic_.symtab); break;
            case DT_HASH: first(dynamic_.hash); break;
            case DT_GNU_HASH: first(dynamic_.gnu_hash); break;
            default: break;
        }
    }

    if (dynamic_.strtab) {
        const std::optional<std::uint64_t> offset = file_offset_of(*dynamic_.strtab);
        if (!offset) return refuse("dynamic string table is not in the file");
        const std::uint64_t size =
            dynamic_.strsz.value_or(bytes_.size() - std::min<std::uint64_t>(*offset, bytes_.size()));
        dynamic_.strings = slice(bytes_, *offset, size);
        if (!dynamic_.strings) return refuse("dynamic string table leaves the file");
    } else if (link) {
        dynamic_.strings = section_data(*link);
        if (!dynamic_.strings) return refuse("dynamic string table leaves the file");
    }
    if (!needed.empty() && !dynamic_.strings) return refuse("needed libraries have no string table");
    image_.needed.reserve(needed.size());
    for (std::uint64_t offset : needed) {
        std::optional<std::string> name = string_in(*dynamic_.strings, offset, name_budget_);
        if (!name) {
            return refuse(name_budget_ == 0 ? "names overrun the file" : "needed library name leaves its string table");
        }
        image_.needed.push_back(std::move(*name));
    }
    return {};
}

// [SECTION] dynamic symbols --------------------------------------------------

void Parser::read_symbols(std::uint64_t offset, std::uint64_t count) {
    // The caller must already have checked that count entries at offset lie in the file; that also
    // bounds this reserve, and the reads below are not checked again.
    image_.dynamic_symbols.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        ByteReader r = at(offset + i * layout_.symbol);
        ElfSymbol sym;
        sym.name = r.u32();
        // A 64-bit symbol has info and shndx right after the name, while a 32-bit one puts
        // st_value and st_size before them. The rest of a 64-bit entry is left unread.
        if (is_64_) {
            sym.info = r.u8();
            (void)r.u8();  // st_other
            sym.shndx = r.u16();
        } else {
            (void)r.u32();  // st_value
            (void)r.u32();  // st_size
            sym.info = r.u8();
            (void)r.u8();
            sym.shndx = r.u16();
        }
        image_.dynamic_symbols.push_back(sym);
    }
}

// A stripped file gives the size of its dynamic symbol table only through
// its hash tables: the chain count of the classic one, or the end of the
// last chain of the GNU one.
std::expected<std::uint64_t, std::string> Parser::hashed_symbol_count() const {
    if (dynamic_.hash) {
        const std::optional<std::uint64_t> offset = file_offset_of(*dynamic_.hash);
        ByteReader r = at(offset.value_or(0));
        (void)r.u32();  // nbucket
        const std::uint32_t nchain = r.u32();
        if (!offset || !r.ok()) return refuse("symbol hash table leaves the file");
        return nchain;
    }
    if (!dynamic_.gnu_hash) return 0;
    const std::optional<std::uint64_t> offset = file_offset_of(*dynamic_.gnu_hash);
    if (!offset) return refuse("symbol hash table leaves the file");
    ByteReader r = at(*offset);
    const std::uint32_t nbuckets = r.u32();
    const std::uint32_t symoffset = r.u32();
    const std::uint32_t bloom_size = r.u32();
    (void)r.u32();  // bloom_shift
    r.skip(std::uint64_t{bloom_size} * layout_.word);
    const std::uint64_t buckets = r.offset();
    if (!r.ok() || !table_in_file(bytes_, buckets, nbuckets, 4)) return refuse("symbol hash table leaves the file");
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < nbuckets; ++i) last = std::max(last, *read_u32(buckets + std::uint64_t{i} * 4));
    if (last < symoffset) return symoffset;
    const std::uint64_t chains = buckets + std::uint64_t{nbuckets} * 4;
    // Every step reads one more word of the file, so the walk ends.
    for (std::uint64_t index = last;; ++index) {
        const std::optional<std::uint64_t> at_offset = checked_add(chains, (index - symoffset) * 4);
        const std::optional<std::uint32_t> value = at_offset ? read_u32(*at_offset) : std::nullopt;
        if (!value) return refuse("symbol hash table leaves the file");
        if (*value & 1) return index + 1;
    }
}

std::expected<void, std::string> Parser::read_dynamic_symbols() {
    // The first SHT_DYNSYM section decides, ahead of the dynamic section's tags: it states its
    // size itself, so no hash table is needed.
    for (const ElfSection& s : image_.sections) {
        if (s.type != SHT_DYNSYM) continue;
        if (s.entsize != layout_.symbol) return refuse("invalid dynamic symbol size");
        // The reference points into the sections vector, so the pointer difference is the
        // section's index.
        if (!section_data(static_cast<std::uint64_t>(&s - image_.sections.data())))
            return refuse("dynamic symbol table leaves the file");
        // The string table only has to be present: read_symbols stores name offsets and does not
        // resolve them.
        if (!section_data(s.link)) return refuse("dynamic symbol string table leaves the file");
        read_symbols(s.offset, s.size / layout_.symbol);
        return {};
    }
    if (!dynamic_.symtab) return {};
    const std::expected<std::uint64_t, std::string> count = hashed_symbol_count();
    if (!count) return std::unexpected(count.error());
    // With no symbols to read, neither the table's address nor its string table is required.
    if (*count == 0) return {};
    const std::optional<std::uint64_t> offset = file_offset_of(*dynamic_.symtab);
    if (!offset || !table_in_file(bytes_, *offset, *count, layout_.symbol))
        return refuse("dynamic symbol table leaves the file");
    if (!dynamic_.strings) return refuse("dynamic symbols have no string table");
    read_symbols(*offset, *count);
    return {};
}

void Parser::find_interpreter() {
    for (const ElfSegment& p : image_.segments) {
        if (p.type != PT_INTERP) continue;
        const std::optional<Bytes> data = slice(bytes_, p.offset, p.filesz);
        // An interpreter range outside the file is not a refusal; has_interpreter just stays
        // false. Only the first PT_INTERP segment is looked at.
        if (!data) return;
        const auto nul = std::find(data->begin(), data->end(), std::uint8_t{0});
        image_.has_interpreter =
            nul != data->end() && is_valid_utf8(data->first(static_cast<std::size_t>(nul - data->begin())));
        return;
    }
}

std::expected<ElfImage, std::string> Parser::run() {
    ByteReader r = at(16);
    image_.is_64 = is_64_;
    image_.big_endian = big_endian_;
    image_.type = r.u16();
    image_.machine = r.u16();
    (void)r.u32();  // e_version
    image_.entry = word(r);
    const std::uint64_t phoff = word(r);
    const std::uint64_t shoff = word(r);
    (void)r.u32();  // e_flags
    image_.ehsize = r.u16();
    const std::uint16_t phentsize = r.u16();
    std::uint64_t phnum = r.u16();
    const std::uint16_t shentsize = r.u16();
    const std::uint16_t shnum = r.u16();
    std::uint64_t shstrndx = r.u16();
    if (!r.ok()) return refuse("truncated ELF header");

    if (auto ok = read_sections(shoff, shentsize, shnum, shstrndx, phnum); !ok) return std::unexpected(ok.error());
    if (auto ok = name_sections(shstrndx); !ok) return std::unexpected(ok.error());
    if (auto ok = read_segments(phoff, phentsize, phnum); !ok) return std::unexpected(ok.error());
    if (auto ok = read_dynamic(); !ok) return std::unexpected(ok.error());
    if (auto ok = read_dynamic_symbols(); !ok) return std::unexpected(ok.error());
    find_interpreter();
    return std::move(image_);
}

}  // namespace

// [SECTION] parse_elf --------------------------------------------------------

std::expected<ElfImage, std::string> parse_elf(Bytes bytes) {
    const std::optional<Bytes> ident = slice(bytes, 0, 16);
    if (!ident || !std::equal(std::begin(MAGIC), std::end(MAGIC), ident->begin())) return refuse("not an ELF file");
    const std::uint8_t cls = read_u8(bytes, EI_CLASS).value_or(0);
    const std::uint8_t data = read_u8(bytes, EI_DATA).value_or(0);
    if (cls != ELFCLASS32 && cls != ELFCLASS64) return refuse("invalid ELF class");
    if (data != ELFDATA2LSB && data != ELFDATA2MSB) return refuse("invalid ELF data encoding");
    return Parser(bytes, cls == ELFCLASS64, data == ELFDATA2MSB).run();
}

}  // namespace quorbel::analysis
