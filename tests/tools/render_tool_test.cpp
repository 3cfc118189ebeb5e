// quorbel-render driven from outside, its files read back with libpng as a
// user's tools would read them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/png_decode.h"
#include "tools/tool_run.h"

namespace quorbel {
namespace {

using namespace tool_test;

// Runs the tool with `args` and returns its exit status; its standard error
// goes to stderr.txt.
int run(const std::string& args, const std::string& prefix = "") {
    return run_shell(prefix + "'" QUORBEL_RENDER_TOOL "' " + args + " 2>" + quoted(scratch() / "stderr.txt"));
}

// Renders `input` into `name` with extra arguments and returns the bytes.
Bytes render(const fs::path& input, const std::string& name, const std::string& args, const std::string& prefix = "") {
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

    const std::string timings = read_text(scratch() / "stderr.txt");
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
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

// The file limit ends the tool by SIGXFSZ partway through its write, as a
// kill would: the folder is left as it was.
TEST(RenderTool, AWriteEndedByASignalLeavesNoFile) {
    const fs::path folder = scratch() / "killed";
    fs::create_directories(folder);
    EXPECT_NE(run(quoted(notes()) + " -o " + quoted(folder / "art.png") + " --long-side 1200", "ulimit -f 64; "), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

// A link to the process's standard output is written into, not replaced: the
// bytes go down the pipe.
TEST(RenderTool, AnOutputThatIsNotAFileTakesTheBytes) {
    const Bytes direct = render(notes(), "direct.png", "--long-side 200");
    ASSERT_FALSE(direct.empty());
    const fs::path link = scratch() / "standard-output.png";
    fs::remove(link);
    fs::create_symlink("/proc/self/fd/1", link);
    const fs::path piped = scratch() / "piped.png";
    EXPECT_EQ(run_shell("'" QUORBEL_RENDER_TOOL "' " + quoted(notes()) + " -o " + quoted(link) +
                        " --long-side 200 2>/dev/null | cat > " + quoted(piped)),
              0);
    EXPECT_EQ(read_file(piped), direct);
    EXPECT_TRUE(fs::is_symlink(link));
}

// However odd the argument, the usage error stays one line a terminal shows
// as it is, with the control characters written out.
TEST(RenderTool, AnArgumentWithControlCharactersGivesAOneLineUsageError) {
    struct Case {
        std::string args;
        std::string shown;
    };
    const Case cases[] = {
        {"--style 'cub\nist'", "bad value for --style: cub\\nist;"},
        {"--frame 'yes\r\t'", "bad value for --frame: yes\\r\\t;"},
        {"--palette '\x1b[2Jtide'", "bad value for --palette: \\x1b[2Jtide;"},
        {"--long-side '12\xc2\x9b"
         "0'",
         "bad value for --long-side: 12\\u009b0 (16 to 16384);"},
        {"'--sh\x7finy' x", "unknown option --sh\\x7finy;"},
    };
    for (const Case& c : cases) {
        // Inside the shell's single quotes every character reaches the tool as it is.
        EXPECT_EQ(run(quoted(notes()) + " -o " + quoted(scratch() / "never.png") + " " + c.args), 2) << c.args;
        const std::string error = read_text(scratch() / "stderr.txt");
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace quorbel
