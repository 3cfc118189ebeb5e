// Format recognition on arbitrary bytes. The input's last byte picks the
// source name, so the extension-dependent descriptions are reached too while
// the leading magic bytes stay free for the fuzzer to shape.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "analysis/formats/describe_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::string_view names[] = {
        "",           "tool.exe", "x.CPL",     "driver.sys", "ctl.ocx", "lib.dll",   "app.jar", "site.war", "a.ear",
        "Plugin.XPI", "ext.crx",  "setup.msi", "fix.msp",    "run.py",  "notes.txt", "lib.a",   "pkg.zip",  "tool.ps1",
    };
    const std::string_view name = size == 0 ? "" : names[data[size - 1] % std::size(names)];
    const quorbel::analysis::FormatInfo info = quorbel::analysis::describe_file({data, size}, name);
    if (info.description.empty()) __builtin_trap();
    return 0;
}
