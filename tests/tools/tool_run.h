#pragma once
// The developer tools run as programs, the way a user's shell runs them: a
// scratch folder for the process, a text file to give them, and the shell.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quorbel::tool_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder per process, removed at its end: CTest runs each test case
// as its own process, in parallel, and they must not rewrite each other's
// inputs, nor find what an earlier process of the same id left behind.
inline const fs::path& scratch() {
    static const testing::TempDir dir;
    return dir.path();
}

// A text file (its automatic style is Strata), alone in its folder.
inline const fs::path& notes() {
    static const fs::path path = [] {
        const fs::path p = scratch() / "inputs" / "field-notes.txt";
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < 300; ++i) out << "note " << (i * 7919 % 1000) << ": the tide came in over the flats\n";
        return p;
    }();
    return path;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string read_text(const fs::path& p) {
    const Bytes bytes = read_file(p);
    return std::string(bytes.begin(), bytes.end());
}

// Runs a command with sh and returns its exit status, -1 when a signal ended it.
inline int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace quorbel::tool_test
