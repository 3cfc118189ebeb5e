#pragma once
// The format readers that describe_file tries in its recognition order. Each
// reads the bytes in place and keeps no reference to them; a reader that may
// give up returns nothing, and recognition goes on with the next format; it
// says why in refusals when given a list to keep them in.
#include <optional>
#include <string_view>

#include "analysis/formats/refusal.h"
#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

// PE images: nothing when the bytes fail the PE signature test or the section
// table is cut off after a section's name; ext refines the description of
// DLLs.
std::optional<FormatInfo> describe_pe(Bytes bytes, std::string_view ext, Refusals* refusals = nullptr);

// ELF, Mach-O and universal binaries.
std::optional<FormatInfo> describe_elf(Bytes bytes, Refusals* refusals = nullptr);
std::optional<FormatInfo> describe_macho_file(Bytes bytes, Refusals* refusals = nullptr);
std::optional<FormatInfo> describe_universal(Bytes bytes, Refusals* refusals = nullptr);

// Static-library archives, ZIP packages, compound files, text, and the
// fallback; ext is the lower-cased extension of the source name.
FormatInfo describe_archive(Bytes bytes, std::string_view ext);
std::optional<FormatInfo> describe_zip(Bytes bytes, std::string_view ext, Refusals* refusals = nullptr);
FormatInfo describe_ole(Bytes bytes, std::string_view ext);
std::optional<FormatInfo> describe_text(Bytes bytes, std::string_view ext);
FormatInfo describe_binary();

}  // namespace quorbel::analysis
