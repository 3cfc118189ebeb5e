// quorbel-render driven from outside, its files read back with libpng as a
// user's tools would read them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/png_decode.h"
#include "support/temp_dir.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder per process, removed at its end: CTest runs each test case
// as its own process, in parallel, and they must not rewrite each other's
// inputs, nor find what an earlier process of the same id left behind.
const fs::path& scratch() {
    static const testing::TempDir dir;
    return dir.path();
}

// A text file (its automatic style is Strata) and a folder holding it.
const fs::path& notes() {
    static const fs::path path = [] {
        const fs::path p = scratch() / "inputs" / "field-notes.txt";
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < 300; ++i) out << "note " << (i * 7919 % 1000) << ": the tide came in over the flats\n";
        return p;
    }();
    return path;
}

// Runs the tool with `args` and returns its exit status.
int run(const std::string& args, const std::string& prefix = "") {
    const std::string command =
        prefix + "'" QUORBEL_RENDER_TOOL "' " + args + " 2>'" + (scratch() / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Renders `input` into `name` with extra arguments and returns the bytes.
Bytes render(const fs::path& input, const std::string& name, const std::string& args,
             const std::string& prefix = "") {
    const fs::path out = scratch() / name;
    fs::remove(out);
    EXPECT_EQ(run(quoted(input) + " -o " + quoted(out) + " " + args, prefix), 0) << args;
    return read_file(out);
}

TEST(RenderTool, WritesTheExportWithItsTextPairs) {
    const Bytes png = render(notes(), "notes.png", "--long-side 200");
    test_support::Decoded d;
    ASSERT_TRUE(test_support::decode(png, d));
    EXPECT_EQ(d.width, 160u);  // portrait by default
    EXPECT_EQ(d.height, 200u);
    EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(d.res_x, 11811u);
    EXPECT_EQ(d.res_y, 11811u);
    EXPECT_EQ(d.res_unit, PNG_RESOLUTION_METER);
    ASSERT_EQ(d.texts.size(), 5u);
    EXPECT_EQ(d.texts[0].keyword, "Title");
    EXPECT_EQ(d.texts[0].text, "field-notes \u2014 quorbel strata");
    EXPECT_EQ(d.texts[1].text, "quorbel 1.0.2");
    EXPECT_EQ(d.texts[2].text, "field-notes.txt");
    EXPECT_EQ(d.texts[3].keyword, "Source SHA-256");
    EXPECT_EQ(d.texts[3].text.size(), 64u);
    EXPECT_EQ(d.texts[4].keyword, "quorbel settings");
    EXPECT_EQ(d.texts[4].text, "style=strata palette=auto aspect=portrait frame=true variation=0");

    const std::string timings = [] {
        const Bytes b = read_file(scratch() / "stderr.txt");
        return std::string(b.begin(), b.end());
    }();
    for (const char* stage : {"analysis", "painting", "finishing passes", "8-bit conversion", "PNG encoding"}) {
        EXPECT_NE(timings.find(stage), std::string::npos) << stage;
    }
}

TEST(RenderTool, SameBytesOnEveryRunOnOneCpuAndForTheResolvedStyle) {
    const std::string args = "--palette nocturne --long-side 300";
    const Bytes first = render(notes(), "a.png", args);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(render(notes(), "b.png", args), first);
    EXPECT_EQ(render(notes(), "c.png", args, "taskset -c 0 "), first);
    EXPECT_EQ(render(notes(), "d.png", args + " --style strata"), first);
    EXPECT_NE(render(notes(), "e.png", args + " --variation 3"), first);
}

TEST(RenderTool, SizesByAspectAndLongSideFramedOrNot) {
    struct Case {
        const char* args;
        png_uint_32 width, height;
    };
    const Case cases[] = {
        {"--aspect square --long-side 128", 128, 128},
        {"--aspect landscape --long-side 160 --frame false", 160, 90},
        {"--aspect portrait --long-side 101 --frame false --palette paper", 80, 101},
    };
    for (const Case& c : cases) {
        test_support::Decoded d;
        ASSERT_TRUE(test_support::decode(render(notes(), "size.png", c.args), d)) << c.args;
        EXPECT_EQ(d.width, c.width) << c.args;
        EXPECT_EQ(d.height, c.height) << c.args;
    }
    // A folder is an input too.
    test_support::Decoded d;
    ASSERT_TRUE(test_support::decode(render(notes().parent_path(), "folder.png", "--style strata --long-side 100"), d));
    EXPECT_EQ(d.texts[2].text, "inputs");
}

TEST(RenderTool, ErrorsExitWithoutAFile) {
    const fs::path out = scratch() / "never.png";
    fs::remove(out);
    const std::string to = " -o " + quoted(out);
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {quoted(notes()) + to + " --style cubist", 2},
        {quoted(notes()) + to + " --frame yes", 2},
        {quoted(notes()) + to + " --long-side 4", 2},
        {quoted(notes()) + to + " --variation -1", 2},
        {quoted(notes()) + to + " --shiny", 2},
        {quoted(notes()) + to + " --palette", 2},
        {quoted(notes()), 2},
        {to, 2},
        {quoted(scratch() / "missing.bin") + to, 1},
        {quoted(notes()) + " -o " + quoted(scratch() / "no-such-folder" / "x.png"), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
    // Nothing is left beside the output either.
    for (const auto& entry : fs::directory_iterator(scratch())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".never.png")) << entry.path();
    }
}

}  // namespace
}  // namespace quorbel
