#pragma once
// "Show in folder" on a freedesktop desktop: the file manager's ShowItems
// call on the session bus with the file's URI, falling back to opening the
// parent folder with the default file manager. Nothing is waited for and a
// failure is ignored; the path travels as an argument, never through a shell.
#include <filesystem>
#include <span>
#include <string>

namespace quorbel::platform {

// The file: URI of an absolute path, built from the path's own bytes (bytes
// that are not plain URI characters are percent-encoded, so a name that is
// not valid UTF-8 survives exactly).
std::string file_uri(const std::filesystem::path& path);

void show_in_file_manager(const std::filesystem::path& file);

// Starts argv[0] (searched on PATH) with these arguments and returns at
// once; the child is reaped by the system, so no zombie remains. False when
// it could not be started.
bool spawn_detached(std::span<const std::string> argv);

}  // namespace quorbel::platform
