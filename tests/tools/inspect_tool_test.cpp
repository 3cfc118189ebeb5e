// quorbel-inspect driven from outside: its JSON reaches standard output, or
// it says why not and fails.
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_run.h"

namespace quorbel {
namespace {

using namespace tool_test;

// Runs the tool on the text input with its standard output sent to `output`
// (a shell redirection) and returns its exit status.
int inspect(const std::string& output, const std::string& prefix = "") {
    return run_shell(prefix + "'" QUORBEL_INSPECT_TOOL "' " + quoted(notes()) + " " + output + " 2>" +
                     quoted(scratch() / "inspect-stderr.txt"));
}

TEST(InspectTool, PrintsTheGenomeAsJson) {
    const fs::path out = scratch() / "genome.json";
    ASSERT_EQ(inspect("> " + quoted(out)), 0);
    const std::string json = read_text(out);
    EXPECT_TRUE(json.starts_with("{")) << json.substr(0, 80);
    EXPECT_TRUE(json.ends_with("}\n")) << json.substr(json.size() - std::min<std::size_t>(json.size(), 80));
    EXPECT_NE(json.find("\"source_name\": \"field-notes.txt\""), std::string::npos);
}

// Output the system refuses is a failure with the system's reason, never a
// success with the JSON lost or cut short.
TEST(InspectTool, OutputThatCannotBeWrittenFailsWithTheReason) {
    struct Case {
        std::string output;
        std::string prefix;
        std::string reason;
    };
    const fs::path cut = scratch() / "cut.json";
    const Case cases[] = {
        {"> /dev/full", "", "No space left on device"},
        {">&-", "", "Bad file descriptor"},
        // A file that may not grow past 512 bytes takes the first part only.
        {"> " + quoted(cut), "trap '' XFSZ; ulimit -f 1; ", "File too large"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inspect(c.output, c.prefix), 1) << c.output;
        const std::string error = read_text(scratch() / "inspect-stderr.txt");
        EXPECT_NE(error.find("quorbel-inspect: cannot write output: " + c.reason + "\n"), std::string::npos)
            << c.output << ": " << error;
    }
}

}  // namespace
}  // namespace quorbel
