// The window as a user meets it, in a virtual display: open a file through
// the welcome view's dialog, change the style with its chip and watch the
// badge and the repaint, drag a file in from another program and see the
// overlay while it hovers, export through the save dialog and read the
// PNG's text pairs, copy the preview and read the clipboard back. Every
// wait is bounded; screenshots of each step are kept beside the test's
// folder for a person to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "main/window_session.h"
#include "render/png.h"
#include "support/png_decode.h"
#include "support/temp_dir.h"

namespace quorbel::testing {
namespace {

const std::vector<std::string> PROGRAM_ENV = {"GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1",
                                              "ASAN_OPTIONS=detect_leaks=0", "WAYLAND_DISPLAY="};

// Lines of varied text: the automatic choice paints these as byte spectra,
// a style every build paints.
std::string varied_text(int lines, int seed) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "entry " + std::to_string((i * 7919 + seed) % 1000) + " = the quick brown fox ";
        text += std::string(static_cast<std::size_t>((i + seed) % 23), static_cast<char>('a' + (i + seed) % 26));
        text += "\n";
    }
    return text;
}

struct Rgb {
    int r, g, b;
};

Rgb pixel(const Screen& s, int x, int y) {
    const std::uint8_t* p = s.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

constexpr Rgb CARD{27, 28, 40};
constexpr Rgb ACCENT{255, 189, 110};

// The window's layout in window coordinates, as the panels place it with a
// genome shown and the side panel scrolled to its top: the style chips' row
// and the preview area right of the 352-point panel.
constexpr int STRATA_CHIP_X = 225;
constexpr int CHIP_ROW_Y = 484;
constexpr int PREVIEW_CENTRE_X = 352 + (1360 - 352) / 2;
// A portrait preview fills the area's height (880 - 2 x 34); the badge is
// centred 16 below it and 22 high. This row lies inside the capsule, above
// its text.
constexpr int BADGE_ROW_Y = 34 + 812 + 16 - 9;

struct PanelsWindow : ::testing::Test {
    TempDir dir;
    VirtualDisplay display{dir.path() / "screen"};
    Child program;
    mutable int failures_ = 0;
    std::string window;
    WindowGeometry g;

    void SetUp() override {
        ASSERT_TRUE(display.ready()) << "Xvfb did not start";
        std::vector<std::string> env = PROGRAM_ENV;
        env.push_back("DISPLAY=" + display.name());
        program = Child({QUORBEL_PROGRAM}, env, -1, dir.path() / "stderr.txt");
        ASSERT_TRUE(program.started());
        const std::vector<std::string> found = xdo().find("binary to art", 60s);
        ASSERT_EQ(found.size(), 1u) << program_stderr();
        window = found[0];
        const std::optional<WindowGeometry> geometry = xdo().geometry(window);
        ASSERT_TRUE(geometry);
        g = *geometry;
    }

    Xdo xdo() const { return Xdo(display.name()); }

    std::optional<std::string> xdotool(std::vector<std::string> args) const {
        args.insert(args.begin(), "xdotool");
        return run_output(args, display.name(), 20s);
    }

    std::string program_stderr() const {
        std::ifstream in(dir.path() / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Screenshots until one satisfies test, for at most limit; the last one.
    template <class Test>
    std::optional<Screen> screen_until(Test test, std::chrono::milliseconds limit) const {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        std::optional<Screen> screen;
        do {
            screen = display.screenshot();
            if (screen && test(*screen)) return screen;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < give_up);
        // What the window showed instead, for the person reading the failure.
        if (screen) keep(*screen, "panels-failed-" + std::to_string(++failures_) + ".png");
        return std::nullopt;
    }

    // One pixel of the screen as it is now, read straight from the server's
    // framebuffer file: cheap enough to poll every few milliseconds, for
    // states that last only a moment.
    std::optional<Rgb> pixel_now(int x, int y) const {
        std::ifstream in(dir.path() / "screen" / "Xvfb_screen0", std::ios::binary);
        std::uint8_t header[100];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
        const auto field = [&](std::size_t i) {
            return std::uint32_t{header[i * 4]} << 24 | std::uint32_t{header[i * 4 + 1]} << 16 |
                   std::uint32_t{header[i * 4 + 2]} << 8 | header[i * 4 + 3];
        };
        // The XWD header's size, bytes per line and colour-map entries; then
        // 32-bit pixels, B G R X.
        const std::size_t start = field(0) + std::size_t{field(19)} * 12;
        in.seekg(static_cast<std::streamoff>(start + static_cast<std::size_t>(y) * field(12) +
                                             static_cast<std::size_t>(x) * 4));
        std::uint8_t p[4];
        if (!in.read(reinterpret_cast<char*>(p), 4)) return std::nullopt;
        return Rgb{p[2], p[1], p[0]};
    }

    void keep(const Screen& screen, const std::string& name) const {
        const auto png = render::encode_png(screen.rgb, screen.width, screen.height, {});
        ASSERT_TRUE(png);
        std::ofstream(dir.path().parent_path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    // Distinct colours over the preview area: a picture has hundreds.
    std::size_t preview_colours(const Screen& s) const {
        std::set<std::uint32_t> seen;
        for (int y = g.y + 60; y < g.y + 820; y += 4) {
            for (int x = g.x + 440; x < g.x + 1270; x += 4) {
                const Rgb p = pixel(s, x, y);
                seen.insert(static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b));
            }
        }
        return seen.size();
    }

    // Waits for a dialog titled title, types a path into its name field and
    // confirms it; typed again while the dialog stays (a slow machine can
    // lose keys typed before the field is ready).
    void answer_dialog(const std::string& title, const std::string& path, bool select_name = false) {
        const std::vector<std::string> dialogs = xdo().find(title, 30s);
        ASSERT_EQ(dialogs.size(), 1u) << "no dialog \"" << title << "\"";
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The open dialog takes a typed path in its location field; the
            // save dialog's name field holds the proposed name, selected.
            if (!select_name) {
                ASSERT_TRUE(xdo().key(dialogs[0], "ctrl+l"));
            }
            std::this_thread::sleep_for(700ms);
            ASSERT_TRUE(xdo().key(dialogs[0], "ctrl+a"));
            ASSERT_TRUE(xdo().type(dialogs[0], path));
            // The field completes what was typed; Return before it settles is lost.
            std::this_thread::sleep_for(700ms);
            ASSERT_TRUE(xdo().key(dialogs[0], "Return"));
            const auto give_up = std::chrono::steady_clock::now() + 15s;
            while (std::chrono::steady_clock::now() < give_up) {
                if (!xdotool({"search", "--onlyvisible", "--name", title})) return;
                std::this_thread::sleep_for(100ms);
            }
        }
        FAIL() << "the dialog \"" << title << "\" did not take the path";
    }

    void TearDown() override { EXPECT_EQ(program.wait_exit(0ms), std::nullopt) << "the program ended"; }
};

TEST_F(PanelsWindow, OpenRestyleDropExportAndCopyAsAUserWould) {
    const auto first = dir.write("notes.txt", varied_text(400, 0));
    const auto second = dir.write("other notes.txt", varied_text(300, 11));

    // The welcome view's button opens the file dialog.
    ASSERT_TRUE(xdo().click(g.x + PREVIEW_CENTRE_X, g.y + 440 + 130));
    answer_dialog("Choose an application", first.string());
    std::optional<Screen> opened =
        screen_until([&](const Screen& s) { return preview_colours(s) > 200; }, 90s);
    ASSERT_TRUE(opened) << "no preview of the opened file; " << program_stderr();
    keep(*opened, "panels-1-opened.png");

    // The Strata chip (Auto chose Strata for text): the badge says a newer
    // picture is coming, then goes when it has arrived.
    ASSERT_TRUE(xdo().click(g.x + STRATA_CHIP_X, g.y + CHIP_ROW_Y));
    const auto badge = [&](const Screen& s) {
        return near(pixel(s, g.x + PREVIEW_CENTRE_X, g.y + BADGE_ROW_Y), CARD, 3);
    };
    // The badge may last only the debounce and a quick paint: watched one
    // pixel at a time.
    bool badge_seen = false;
    for (const auto give_up = std::chrono::steady_clock::now() + 20s;
         !badge_seen && std::chrono::steady_clock::now() < give_up;) {
        const std::optional<Rgb> p = pixel_now(g.x + PREVIEW_CENTRE_X, g.y + BADGE_ROW_Y);
        badge_seen = p && near(*p, CARD, 3);
        if (badge_seen) {
            if (std::optional<Screen> repainting = display.screenshot()) keep(*repainting, "panels-2-repainting.png");
        }
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(badge_seen) << "no repaint badge";
    std::optional<Screen> repainted = screen_until([&](const Screen& s) { return !badge(s); }, 90s);
    ASSERT_TRUE(repainted) << "the badge stayed";
    EXPECT_GT(preview_colours(*repainted), 200u);
    // From the frame after the click the chip is drawn selected: the top
    // of its accent outline, left of the pointer.
    bool outlined = false;
    for (int y = CHIP_ROW_Y - 17; y <= CHIP_ROW_Y - 13; ++y) {
        // The 1.2-point stroke is smoothed over two rows: warm, not exact.
        const Rgb p = pixel(*repainted, g.x + STRATA_CHIP_X - 15, g.y + y);
        outlined = outlined || (p.r > 150 && p.r > p.b + 60);
    }
    EXPECT_TRUE(outlined) << "the Strata chip is not drawn selected";

    // A file dragged in from another program: the overlay shows while it
    // hovers, and the drop opens it.
    std::vector<std::string> env = PROGRAM_ENV;
    env.push_back("DISPLAY=" + display.name());
    Child source({QUORBEL_DESKTOP_HELPER, "drag-source", second.string()}, env, -1, dir.path() / "helper.txt");
    ASSERT_EQ(xdo().find("drag source", 60s).size(), 1u);
    const Rgb before = pixel(*repainted, g.x + PREVIEW_CENTRE_X, g.y + 440);
    ASSERT_TRUE(xdotool({"mousemove", "1490", "80", "sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove",
                         "1460", "90", "sleep", "0.1", "mousemove", "1200", "300", "sleep", "0.1", "mousemove",
                         std::to_string(g.x + 700), std::to_string(g.y + 450), "sleep", "0.1", "mousemove",
                         std::to_string(g.x + 710), std::to_string(g.y + 460)}));
    const auto overlay = [&](const Screen& s) {
        const Rgb centre = pixel(s, g.x + PREVIEW_CENTRE_X, g.y + 440);
        return centre.r + centre.g + centre.b < (before.r + before.g + before.b) / 3 &&
               near(pixel(s, g.x + 28, g.y + 30), ACCENT, 90);
    };
    std::optional<Screen> hovering = screen_until(overlay, 30s);
    EXPECT_TRUE(hovering) << "no drop overlay while the file hovers";
    if (hovering) keep(*hovering, "panels-3-hovering.png");
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    std::optional<Screen> dropped = screen_until(
        [&](const Screen& s) { return !overlay(s) && preview_colours(s) > 200 && !badge(s); }, 90s);
    ASSERT_TRUE(dropped) << "the dropped file shows no preview";
    keep(*dropped, "panels-4-dropped.png");
    source.stop();

    // Export: the button is further down the panel; scroll there and find
    // it by its accent fill.
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(g.x + 150), std::to_string(g.y + 600), "click", "--repeat",
                         "12", "--delay", "30", "5"}));
    int button_top = -1;
    int button_bottom = -1;
    std::optional<Screen> scrolled = screen_until(
        [&](const Screen& s) {
            button_top = button_bottom = -1;
            for (int y = g.y; y < g.y + g.height; ++y) {
                if (near(pixel(s, g.x + 100, y), ACCENT, 4)) {
                    if (button_top < 0) button_top = y;
                    button_bottom = y;
                }
            }
            return button_top >= 0 && button_bottom - button_top > 30;
        },
        20s);
    ASSERT_TRUE(scrolled) << "no export button";
    ASSERT_TRUE(xdo().click(g.x + 150, (button_top + button_bottom) / 2));
    // A name without extension: ".png" is appended.
    answer_dialog("Export artwork", (dir.path() / "exported").string(), true);
    const std::filesystem::path png = dir.path() / "exported.png";
    std::optional<Screen> saved = screen_until(
        [&](const Screen&) { return std::filesystem::exists(png); }, 120s);
    ASSERT_TRUE(saved) << "no exported file; " << program_stderr();
    // The toast's card at the panel's bottom.
    std::optional<Screen> toast = screen_until(
        [&](const Screen& s) { return near(pixel(s, g.x + PREVIEW_CENTRE_X, g.y + 880 - 50), Rgb{38, 40, 56}, 3); },
        30s);
    EXPECT_TRUE(toast) << "no toast after the export";
    if (toast) keep(*toast, "panels-5-exported.png");
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    test_support::Decoded decoded;
    ASSERT_TRUE(test_support::decode(bytes, decoded));
    EXPECT_EQ(std::max(decoded.width, decoded.height), 4096u);
    ASSERT_EQ(decoded.texts.size(), 5u);
    const char* keys[] = {"Title", "Software", "Source", "Source SHA-256", "quorbel settings"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(decoded.texts[i].keyword, keys[i]);
    EXPECT_EQ(decoded.texts[2].text, "other notes.txt");
    EXPECT_EQ(decoded.texts[4].text, "style=strata palette=auto aspect=portrait frame=true variation=0");

    // Copy: the button sits right under the export button once the export
    // is done; the clipboard then holds the 1500-pixel preview.
    ASSERT_TRUE(xdo().click(g.x + 60, button_bottom + 6 + 13));
    std::optional<std::string> clip;
    // The program converts the image when asked for it, slowly in the
    // sanitizer build.
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < give_up) {
        clip = run_output({QUORBEL_DESKTOP_HELPER, "clipboard-image"}, display.name(), 30s);
        if (clip && *clip == "1200 1500\n") break;
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(clip, std::optional<std::string>("1200 1500\n"));
}

}  // namespace
}  // namespace quorbel::testing
