// The real program in a virtual display: its window, its first preview, and
// how it ends, by a close request during an export or for want of a display
// or a graphics device. Needs Xvfb and xdotool, which the test command
// installs.
#include <gtest/gtest.h>

#include <fstream>

#include "main/window_session.h"

namespace quorbel::testing {
namespace {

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

using WindowFixture = WindowSession;

TEST_F(WindowFixture, TheWindowOpensAtItsSizeAndShowsThePreviewOfTheStartPath) {
    const auto input = dir.write("notes.txt", sample_text());
    start({input.string(), "ignored-second-argument"});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(window.title, TITLE);
    EXPECT_EQ(window.geometry.width, 1360);
    EXPECT_EQ(window.geometry.height, 880);

    const std::optional<Screen> screen = screen_until(90s, [&](const Screen& s) { return preview_shown(s); });
    ASSERT_TRUE(screen) << "the preview area stayed blank; " << program_stderr();
    keep(*screen, "preview");
    EXPECT_EQ(program.wait_exit(0ms), std::nullopt) << "the program ended";
    EXPECT_EQ(program_stderr(), "");
}

// Asks the window to close, as a window manager's close button does.
bool request_close(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

TEST_F(WindowFixture, TheSaveDialogAsksBeforeReplacingAndClosingDuringTheExportLeavesTheTargetAsItWas) {
    const auto input = dir.write("notes.txt", sample_text());
    const auto target = dir.write("notes-quorbel-strata.png", "an earlier export");
    start({input.string()});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(screen_until(90s, [&](const Screen& s) { return preview_shown(s); })) << program_stderr();

    const std::optional<std::pair<int, int>> button = scroll_to_export_button();
    ASSERT_TRUE(button) << "no enabled export button; " << program_stderr();
    const int button_y = (button->first + button->second) / 2;
    ASSERT_TRUE(xdo().click(window.geometry.x + 150, window.geometry.y + button_y));

    // The save dialog proposes the existing name; saving it must be
    // confirmed in a further dialog of the program's.
    const std::optional<TopWindow> dialog = wait_for_window("Export artwork");
    ASSERT_TRUE(dialog);
    std::optional<TopWindow> confirmation;
    const auto asked = [&] {
        for (const TopWindow& w : top_windows(display.name())) {
            if (w.id != window.id && w.id != dialog->id && w.title.find("drag") == std::string::npos) confirmation = w;
        }
        return confirmation.has_value();
    };
    ASSERT_TRUE(confirm(dialog->id, asked));
    ASSERT_TRUE(confirmation) << "no confirmation was asked";
    EXPECT_EQ(std::filesystem::file_size(target), 17u);
    ASSERT_TRUE(confirm(confirmation->id));  // "Replace" is the default answer

    // The export runs once both dialogs are gone (its button is disabled);
    // close the window meanwhile.
    ASSERT_TRUE(eventually(60s, [&] { return !mapped(dialog->id); }));
    ASSERT_TRUE(screen_until(30s, [&](const Screen& s) { return !near(pixel(s, 150, button_y), ACCENT, 2); }))
        << "the export did not start";
    ASSERT_TRUE(request_close(display.name(), window.id));
    EXPECT_EQ(program.wait_exit(60s), 0) << program_stderr();
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier export");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes-quorbel-strata.png", "notes.txt", "screen", "stderr.txt"}));
}

// Starts the program as the environment gives it and waits for its end: it
// reports one line beginning "Error: " and exits with status 1.
void expect_error_exit(const std::vector<std::string>& env, const std::filesystem::path& stderr_file) {
    Child program({QUORBEL_PROGRAM}, env, -1, stderr_file);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait_exit(60s), 1);
    std::ifstream in(stderr_file);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(text.starts_with("Error: ")) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(WindowFixture, WithoutAGraphicsDeviceItReportsTheErrorAndExitsWithStatusOne) {
    // The toolkit refuses to make GL contexts, as on a display without GL.
    std::vector<std::string> env = program_env();
    env.push_back("GDK_GL=disable");
    expect_error_exit(env, dir.path() / "stderr.txt");
}

TEST(WindowWithoutDisplay, ReportsTheErrorAndExitsWithStatusOne) {
    TempDir dir;
    expect_error_exit({"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"}, dir.path() / "stderr.txt");
}

}  // namespace
}  // namespace quorbel::testing
