// The universal-binary reader: the fat header is read here, one region per
// slice, and the largest slice is described as a Mach-O image.
#include <algorithm>
#include <optional>
#include <string>

#include "analysis/formats/macho.h"
#include "analysis/formats/macho_constants.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using namespace macho;

// One slice as its header entry states it; offset and size may reach past the end of the input
// until the loop checks them.
struct FatArch {
    std::uint32_t cputype = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

}  // namespace

std::optional<FormatInfo> describe_universal(Bytes bytes, Refusals* refusals) {
    if (read_u32be(bytes, 0) != FAT_MAGIC) return std::nullopt;
    const std::uint32_t count = read_u32be(bytes, 4).value_or(0);
    if (count < 1 || count > MAX_FAT_ARCHS) return std::nullopt;
    const std::uint64_t length = bytes.size();

    FormatInfo info =
        new_format_info(FileKind::Universal, "universal binary (" + std::to_string(count) + " architectures)");
    info.regions.push_back(
        new_region_span("fat header", RegionKind::Header, 0, std::min(length, FAT_HEADER + FAT_ARCH * count)));
    std::optional<FatArch> chosen;
    std::uint64_t chosen_size = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The fields up to the size must be there; align may be cut off.
        ByteReader r(bytes, FAT_HEADER + FAT_ARCH * i, true);
        FatArch arch;
        arch.cputype = r.u32();
        (void)r.u32();  // cpusubtype
        arch.offset = r.u32();
        arch.size = r.u32();
        if (!r.ok()) {
            note_refusal(refusals, "universal", FAT_HEADER + FAT_ARCH * i, "architecture entry cut off");
            return std::nullopt;
        }
        if (arch.offset >= length) continue;
        const std::string_view name = macho_architecture(arch.cputype);
        if (!info.architecture.empty()) info.architecture += " + ";
        info.architecture += name;
        const std::uint64_t size = std::min<std::uint64_t>(arch.size, length - arch.offset);
        info.regions.push_back(new_region_span(std::string(name) + " slice", RegionKind::Code, arch.offset, size));
        if (!chosen || size > chosen_size) {
            chosen = arch;
            chosen_size = size;
        }
    }
    if (!chosen) return info;

    const std::expected<MachOImage, std::string> image = parse_macho(*slice(bytes, chosen->offset, chosen_size));
    if (!image) {
        note_refusal(refusals, "Mach-O", chosen->offset, image.error());
        return info;
    }
    note_list_refusals(*image, chosen->offset, refusals);
    FormatInfo slice_info = new_format_info(FileKind::MachO, "");
    describe_macho(slice_info, *image, chosen->offset, chosen_size);
    info.entry_offset = slice_info.entry_offset;
    info.libraries = std::move(slice_info.libraries);
    info.export_count = slice_info.export_count;
    // A slice that shows its inner layout replaces its own "{} slice" region.
    if (slice_info.regions.size() >= 2) {
        std::erase_if(info.regions, [&](const RegionSpan& r) { return r.offset == chosen->offset; });
        for (RegionSpan& r : slice_info.regions) info.regions.push_back(std::move(r));
    }
    return info;
}

}  // namespace quorbel::analysis
