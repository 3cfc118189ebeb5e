// quorbel-inspect PATH           prints the genome of a file or folder as JSON
// quorbel-inspect --format PATH  prints the format description it starts from,
//                                with the reasons readers gave up on the way
//
// Progress stages go to standard error; an analysis error prints
// {"error": "<text>"} and exits with status 1, as does output that cannot be
// written (with the system's reason on standard error).
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/analysis_json.h"
#include "analysis/formats/describe_file.h"
#include "platform/system_error.h"

namespace {

using namespace quorbel::analysis;

void print_progress(float fraction, std::string_view stage) {
    std::fprintf(stderr, "%.2f %.*s\n", static_cast<double>(fraction), static_cast<int>(stage.size()), stage.data());
}

// Writes the JSON to standard output and closes it, so that a write the
// system refuses, even one it reports only at the close (a full disk, a
// closed or unwritable output), fails the run instead of passing as success.
int print(const std::string& json, int status) {
    const bool written = std::fwrite(json.data(), 1, json.size(), stdout) == json.size();
    const int write_error = errno;
    const bool closed = std::fclose(stdout) == 0;
    if (written && closed) return status;
    // The first failure is the cause.
    const int error = written ? errno : write_error;
    std::fprintf(stderr, "quorbel-inspect: cannot write output: %s\n",
                 quorbel::platform::system_error_text(error).c_str());
    return 1;
}

int usage() {
    std::fputs("usage: quorbel-inspect [--format] PATH\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool format_only = false;
    int at = 1;
    if (at < argc && std::string_view(argv[at]) == "--format") {
        format_only = true;
        ++at;
    }
    if (at + 1 != argc) return usage();
    const std::filesystem::path path = argv[at];

    if (format_only) {
        std::expected<InputBytes, std::string> input = read_input(path, print_progress);
        if (!input) return print(error_json(input.error()), 1);
        if (input->bytes().empty()) return print(error_json("the file is empty"), 1);
        // A file's readers say why they gave up; a folder lists its files.
        Refusals refusals;
        const FormatInfo info = input->folder ? describe_structure(input->bytes(), input->source_name, input->folder)
                                              : describe_file(input->bytes(), input->source_name, &refusals);
        if (input->changed()) return print(error_json("the file changed while it was read"), 1);
        return print(format_info_json(info, refusals), 0);
    }
    const std::expected<Genome, std::string> genome = analyze_path(path, print_progress);
    if (!genome) return print(error_json(genome.error()), 1);
    return print(genome_json(*genome), 0);
}
