#pragma once
// The analysis of one input: a file or an application folder becomes one
// immutable Genome, through a fixed sequence of stages reported as progress.
//
//   analyze_path(path, progress)  -> read_input, then analyze_bytes
//   read_input(path, progress)    -> the bytes to analyse (mapped, read, or a folder bundle)
//   analyze_bytes(name, bytes, folder, progress) -> the Genome
//   describe_structure(...)       -> the FormatInfo the structure stage works from
//
// Errors are the texts a user sees: "cannot open file: {}", "the file is
// empty", "cannot read file: {}", "the folder contains no readable files",
// "the file changed while it was read".
// Once the bytes are non-empty nothing fails.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formats/folder.h"
#include "analysis/genome.h"
#include "platform/file.h"

namespace quorbel::analysis {

// What analyze_bytes needs of a folder besides its bytes.
struct FolderPart {
    std::vector<RegionSpan> files;
    std::optional<ByteRange> main_executable;
};

// The bytes of one input and what holds them: a read-only mapping of a file,
// a buffer it was read into, or a folder bundle.
class InputBytes {
public:
    std::string source_name;
    std::optional<FolderPart> folder;

    std::span<const std::uint8_t> bytes() const {
        return mapping_.bytes().empty() ? std::span<const std::uint8_t>(buffer_) : mapping_.bytes();
    }
    // Whether the mapped file shrank while its bytes were read.
    bool changed() const { return mapping_.changed(); }

private:
    friend std::expected<InputBytes, std::string> read_input(const std::filesystem::path&, const ProgressFn&,
                                                             CancelFlag);
    platform::FileMapping mapping_;
    std::vector<std::uint8_t> buffer_;
};

// Reads a path as the analysis does; reports "collecting folder" for a folder.
std::expected<InputBytes, std::string> read_input(const std::filesystem::path& path, const ProgressFn& progress,
                                                  CancelFlag cancel = nullptr);

std::expected<Genome, std::string> analyze_path(const std::filesystem::path& path, const ProgressFn& progress,
                                                CancelFlag cancel = nullptr);

std::expected<Genome, std::string> analyze_bytes(std::string_view source_name, std::span<const std::uint8_t> bytes,
                                                 std::optional<FolderPart> folder, const ProgressFn& progress,
                                                 CancelFlag cancel = nullptr);

// The format description of the bytes before any segmentation or tidying: the
// file's own, or for a folder its file list with the architecture, libraries,
// version texts and export count of its main executable.
FormatInfo describe_structure(std::span<const std::uint8_t> bytes, std::string_view source_name,
                              const std::optional<FolderPart>& folder);

// The region holding each window's nominal centre.
void assign_window_regions(Genome& genome);

}  // namespace quorbel::analysis
