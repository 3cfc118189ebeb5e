// The real program in a virtual display: its window, its first preview, and
// how it ends. Bounded in time throughout; needs Xvfb and xdotool, which the
// test command installs.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "analysis/platform/temp_dir.h"
#include "main/window_session.h"
#include "render/png.h"

namespace quorbel::testing {
namespace {

constexpr const char* TITLE = "quorbel — binary to art";

// The desktop's settings live in memory and no accessibility bus is sought,
// so the toolkit prints no warnings of its own; in the sanitizer build the
// toolkit's and the GL driver's own allocations at exit are not ours to
// report.
const std::string PROGRAM_ENV[] = {"GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", "ASAN_OPTIONS=detect_leaks=0"};

// A text of varied lines, which the automatic choice paints as a landscape
// of byte spectra.
std::string sample_text() {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "line " + std::to_string(i * 7919 % 1000) + ": the quick brown fox jumps over the lazy dog ";
        text += std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26)) + "\n";
    }
    return text;
}

void save_png(const Screen& screen, const std::filesystem::path& path) {
    const auto png = render::encode_png(screen.rgb, screen.width, screen.height, {});
    ASSERT_TRUE(png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                               static_cast<std::streamsize>(png->size()));
}

// The number of distinct colours inside a rectangle, counted on a grid.
std::size_t colours_in(const Screen& screen, const WindowGeometry& r) {
    std::set<std::uint32_t> seen;
    for (int y = r.y; y < r.y + r.height; y += 3) {
        for (int x = r.x; x < r.x + r.width; x += 3) {
            const std::uint8_t* p = screen.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            seen.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return seen.size();
}

struct WindowFixture : ::testing::Test {
    TempDir dir;
    VirtualDisplay display{dir.path() / "screen"};

    void SetUp() override { ASSERT_TRUE(display.ready()) << "Xvfb did not start"; }

    Child start_program(const std::vector<std::string>& args) {
        std::vector<std::string> argv{QUORBEL_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return Child(argv, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", PROGRAM_ENV[0], PROGRAM_ENV[1],
                            PROGRAM_ENV[2]},
                     -1, dir.path() / "stderr.txt");
    }

    std::string program_stderr() const {
        std::ifstream in(dir.path() / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(WindowFixture, TheWindowOpensAtItsSizeAndShowsThePreviewOfTheStartPath) {
    const auto input = dir.write("notes.txt", sample_text());
    Child program = start_program({input.string(), "ignored-second-argument"});
    ASSERT_TRUE(program.started());
    const Xdo xdo(display.name());
    const std::vector<std::string> windows = xdo.find("binary to art", 20s);
    ASSERT_EQ(windows.size(), 1u) << program_stderr();
    EXPECT_EQ(xdo.name_of(windows[0]), TITLE);
    const std::optional<WindowGeometry> g = xdo.geometry(windows[0]);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->width, 1360);
    EXPECT_EQ(g->height, 880);

    // The preview sits right of the 352-point side panel; wait until that
    // part of the window holds a picture, not a plain fill.
    const WindowGeometry central{g->x + 400, g->y + 40, g->width - 440, g->height - 80};
    std::optional<Screen> screen;
    std::size_t colours = 0;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < give_up) {
        screen = display.screenshot();
        if (screen && (colours = colours_in(*screen, central)) > 200) break;
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_TRUE(screen);
    save_png(*screen, dir.path().parent_path() / "window-preview.png");
    EXPECT_GT(colours, 200u) << "the preview area stayed blank; " << program_stderr();
    EXPECT_EQ(program.wait_exit(0ms), std::nullopt) << "the program ended";
    EXPECT_EQ(program_stderr(), "");
}

TEST(WindowWithoutDisplay, ReportsTheErrorAndExitsWithStatusOne) {
    TempDir dir;
    Child program({QUORBEL_PROGRAM}, {"DISPLAY=", "WAYLAND_DISPLAY=", PROGRAM_ENV[2]}, -1, dir.path() / "stderr.txt");
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait_exit(20s), 1);
    std::ifstream in(dir.path() / "stderr.txt");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(text.starts_with("Error: ")) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
}

}  // namespace
}  // namespace quorbel::testing
