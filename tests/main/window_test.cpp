// The real program in a virtual display: its window, its first preview, and
// how it ends. Bounded in time throughout; needs Xvfb and xdotool, which the
// test command installs.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <fstream>
#include <set>

#include "main/window_session.h"
#include "render/png.h"
#include "support/temp_dir.h"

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
    const std::vector<std::string> windows = xdo.find("binary to art", 60s);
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
    const auto give_up = std::chrono::steady_clock::now() + 90s;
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

TEST_F(WindowFixture, WithoutAStartPathTheWindowWelcomesWithTheLogo) {
    Child program = start_program({});
    const Xdo xdo(display.name());
    const std::vector<std::string> windows = xdo.find("binary to art", 60s);
    ASSERT_EQ(windows.size(), 1u) << program_stderr();
    const WindowGeometry g = xdo.geometry(windows[0]).value_or(WindowGeometry{});
    // The logo's cells sit 120 points above the middle of the central view.
    const int cx = g.x + 352 + (g.width - 352) / 2;
    const WindowGeometry logo{cx - 75, g.y + g.height / 2 - 195, 150, 150};
    std::size_t colours = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         colours <= 30 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(200ms);
        if (const std::optional<Screen> screen = display.screenshot()) colours = colours_in(*screen, logo);
    }
    EXPECT_GT(colours, 30u);
    EXPECT_EQ(program.wait_exit(0ms), std::nullopt) << "the program ended";
}

// Asks the window to close, as a window manager's close button does.
bool request_close(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

// The window that holds the clipboard selection, 0 when none does.
unsigned long clipboard_owner(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return 0;
    const Window owner = XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False));
    XCloseDisplay(x);
    return owner;
}

bool is_accent(const std::uint8_t* p) { return p[0] == 255 && p[1] == 189 && p[2] == 110; }

// The centre of the widest run of the accent fill in the side panel (the
// export button), if any.
std::optional<std::pair<int, int>> find_export_button(const Screen& screen, const WindowGeometry& g) {
    for (int y = g.y + g.height - 1; y > g.y; --y) {
        int run = 0;
        for (int x = g.x; x < g.x + 352; ++x) {
            run = is_accent(screen.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) ? run + 1 : 0;
            if (run > 250) return std::pair{x - run / 2, y - 18};
        }
    }
    return std::nullopt;
}

// Scrolls the side panel down to its end and waits until the export button
// is enabled (the genome is there); gives its centre. The facts card arrives
// with the genome above the button and lengthens the panel: scrolled before
// that, the panel no longer shows its end, and "Copy preview" below the
// export button is clipped out of reach. So the button counts only once
// scrolling further leaves it where it was.
std::optional<std::pair<int, int>> scroll_to_export_button(const VirtualDisplay& display, const Xdo& xdo,
                                                           const WindowGeometry& g) {
    std::pair<int, int> before{-1, -1};
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < give_up) {
        xdo.scroll_down(g.x + 170, g.y + 500, 10);
        std::this_thread::sleep_for(300ms);
        const std::optional<Screen> screen = display.screenshot();
        const std::optional<std::pair<int, int>> button = screen ? find_export_button(*screen, g) : std::nullopt;
        if (button && *button == before) return button;
        before = button.value_or(std::pair{-1, -1});
    }
    return std::nullopt;
}

TEST_F(WindowFixture, CopyPreviewPutsTheImageOnTheClipboard) {
    Child program = start_program({dir.write("notes.txt", sample_text()).string()});
    const Xdo xdo(display.name());
    const std::vector<std::string> windows = xdo.find("binary to art", 60s);
    ASSERT_EQ(windows.size(), 1u) << program_stderr();
    const WindowGeometry g = xdo.geometry(windows[0]).value_or(WindowGeometry{});
    EXPECT_EQ(clipboard_owner(display.name()), 0u);
    // "Copy preview" is the small button right under the export button. It
    // is enabled only once the first preview has arrived, which on a busy
    // machine can be after the export button is: click again until then,
    // the panel scrolled to its end and the button found anew each time.
    unsigned long owner = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + 90s;
         owner == 0 && std::chrono::steady_clock::now() < deadline;) {
        const std::optional<std::pair<int, int>> button = scroll_to_export_button(display, xdo, g);
        ASSERT_TRUE(button) << "no enabled export button; " << program_stderr();
        ASSERT_TRUE(xdo.click(g.x + 60, button->second + 40));
        for (int i = 0; i < 20 && owner == 0; ++i) {
            std::this_thread::sleep_for(100ms);
            owner = clipboard_owner(display.name());
        }
    }
    EXPECT_NE(owner, 0u) << "nothing took the clipboard";
}

TEST_F(WindowFixture, TheSaveDialogAsksBeforeReplacingAndClosingDuringTheExportLeavesTheTargetAsItWas) {
    const auto input = dir.write("notes.txt", sample_text());
    const auto target = dir.write("notes-quorbel-strata.png", "an earlier export");
    Child program = start_program({input.string()});
    const Xdo xdo(display.name());
    const std::vector<std::string> windows = xdo.find("binary to art", 60s);
    ASSERT_EQ(windows.size(), 1u) << program_stderr();
    const std::string main_window = windows[0];
    const WindowGeometry g = xdo.geometry(main_window).value_or(WindowGeometry{});

    const std::optional<std::pair<int, int>> button = scroll_to_export_button(display, xdo, g);
    ASSERT_TRUE(button) << "no enabled export button; " << program_stderr();
    ASSERT_TRUE(xdo.click(button->first, button->second));

    // The save dialog proposes the existing name; saving it must be confirmed.
    const std::vector<std::string> dialogs = xdo.find("Export artwork", 30s);
    ASSERT_EQ(dialogs.size(), 1u);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(xdo.key(dialogs[0], "Return"));
    std::vector<std::string> all;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         all.size() < 3 && std::chrono::steady_clock::now() < deadline;) {
        all = xdo.find_class("quorbel", 1s);
    }
    ASSERT_EQ(all.size(), 3u) << "no confirmation was asked";
    EXPECT_EQ(std::filesystem::file_size(target), 17u);
    std::string confirm;
    for (const std::string& id : all) {
        if (id != main_window && id != dialogs[0]) confirm = id;
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(xdo.key(confirm, "Return"));  // "Replace" is the default answer

    // The export runs (its button is disabled); close the window meanwhile.
    bool exporting = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         !exporting && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(50ms);
        const std::optional<Screen> screen = display.screenshot();
        exporting = screen && xdo.find("Export artwork", 0ms).empty() &&
                    !is_accent(screen->at(static_cast<std::uint32_t>(button->first),
                                          static_cast<std::uint32_t>(button->second)));
    }
    ASSERT_TRUE(exporting) << "the export did not start";
    ASSERT_TRUE(request_close(display.name(), main_window));
    EXPECT_EQ(program.wait_exit(60s), 0) << program_stderr();
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an earlier export");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes-quorbel-strata.png", "notes.txt", "screen", "stderr.txt"}));
}

TEST_F(WindowFixture, WithoutAGraphicsDeviceItReportsTheErrorAndExitsWithStatusOne) {
    // The toolkit refuses to make GL contexts, as on a display without GL.
    Child program({QUORBEL_PROGRAM}, {"DISPLAY=" + display.name(), "WAYLAND_DISPLAY=", "GDK_GL=disable", PROGRAM_ENV[0],
                                      PROGRAM_ENV[1], PROGRAM_ENV[2]},
                  -1, dir.path() / "stderr.txt");
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait_exit(60s), 1);
    const std::string text = program_stderr();
    EXPECT_TRUE(text.starts_with("Error: ")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(WindowWithoutDisplay, ReportsTheErrorAndExitsWithStatusOne) {
    TempDir dir;
    Child program({QUORBEL_PROGRAM}, {"DISPLAY=", "WAYLAND_DISPLAY=", PROGRAM_ENV[2]}, -1, dir.path() / "stderr.txt");
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.wait_exit(60s), 1);
    std::ifstream in(dir.path() / "stderr.txt");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_TRUE(text.starts_with("Error: ")) << text;
    EXPECT_TRUE(text.ends_with("\n")) << text;
}

}  // namespace
}  // namespace quorbel::testing
