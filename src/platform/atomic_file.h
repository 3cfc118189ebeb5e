#pragma once
// Writing a whole file so that whoever opens it finds either what was there
// before or every byte of the new contents, never a part of them.
//
//   replace_file(path, bytes)            -> the file at path holds bytes, or the system's error text
//   remove_temporary_files()             -> removes the named temporary files still being written
//   remove_temporary_files_on_signals()  -> SIGINT, SIGTERM and SIGHUP do that before ending the process
//
// The bytes go to an unnamed file in the target's folder, which gets a name
// only once it is complete and synced to disk, and that name is then renamed
// over the target: a failure, or the process ending at any point, leaves no
// partial file behind. Where the file system refuses unnamed files, a named
// temporary file with a short name of fixed length stands in; it is removed
// on every failure, and a process that ends on purpose (a closed window, a
// terminating signal) removes it first with the functions above.
//
// What is replaced is the file that the path finally names: symbolic links
// are followed, and an existing file keeps its permission bits. A target that
// is neither a regular file nor a folder (a device, a FIFO, a socket) is
// never replaced: the bytes are written into it, so that /dev/null discards
// them and /dev/stdout passes them on. A folder is an error.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace quorbel::platform {

// How the temporary file starts: unnamed wherever the file system allows it,
// or named from the start, which is what a file system that refuses unnamed
// files gets (tests choose it to take that road anywhere).
enum class TemporaryFile { Unnamed, Named };

// The system's description of the failure, without prefix, as the error.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                              TemporaryFile temporary = TemporaryFile::Unnamed);

// For a process about to end without waiting for its writers: removes every
// named temporary file a replace_file of this process has on disk, waiting
// only for one that another thread is creating at this moment; every later
// replace_file fails before it makes a name. Async-signal-safe.
void remove_temporary_files() noexcept;

// Installs handlers that call remove_temporary_files and then end the
// process by the same signal; a signal the process ignores stays ignored.
void remove_temporary_files_on_signals();

}  // namespace quorbel::platform
