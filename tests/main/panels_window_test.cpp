// The window as a user meets it, in a virtual display: open a file through
// the welcome view's dialog, drag another in from a second program and see
// the overlay while it hovers, export through the save dialog, copy the
// preview and read the clipboard back; and what an idle window and the
// program's standard error show afterwards. Everything a window is not
// needed for is tested without one (panels_test.cpp). Screenshots of each
// step are kept beside the test's folder for a person to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "main/window_session.h"
#include "support/png_decode.h"

namespace quorbel::testing {
namespace {

// Lines of varied text, which the automatic choice paints as byte spectra.
std::string varied_text(int lines, int seed) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += "entry " + std::to_string((i * 7919 + seed) % 1000) + " = the quick brown fox ";
        text += std::string(static_cast<std::size_t>((i + seed) % 23), static_cast<char>('a' + (i + seed) % 26));
        text += "\n";
    }
    return text;
}

struct PanelsWindow : WindowSession {
    void TearDown() override { EXPECT_EQ(program.wait_exit(0ms), std::nullopt) << "the program ended"; }

    // Starts the program on a file and waits for its first preview.
    void start_on(const std::filesystem::path& file) {
        start({file.string()});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(screen_until(90s, [&](const Screen& s) { return preview_shown(s); }))
            << "no preview; " << program_stderr();
    }

    // From the welcome view: its accent button opens the file dialog, which
    // is answered with file; waits for the file's preview.
    void open_by_welcome_dialog(const std::filesystem::path& file) {
        const WindowGeometry central{PANEL_WIDTH, 0, window.geometry.width - PANEL_WIDTH, window.geometry.height};
        int top = -1, bottom = -1;
        const auto welcome_button = [&](const Screen& s) {
            top = bottom = -1;
            const int cx = central.x + central.width / 2;
            for (int y = 0; y < central.height; ++y) {
                if (!near(pixel(s, cx, y), ACCENT, 2)) continue;
                if (top < 0) top = y;
                bottom = y;
            }
            return bottom - top > 30;
        };
        ASSERT_TRUE(screen_until(60s, welcome_button)) << "no welcome button; " << program_stderr();
        ASSERT_TRUE(
            xdo().click(window.geometry.x + central.x + central.width / 2, window.geometry.y + (top + bottom) / 2));
        answer_dialog("Choose an application", file.string(), true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(screen_until(90s, [&](const Screen& s) { return preview_shown(s); }))
            << "no preview of the opened file; " << program_stderr();
    }

    // Clicks the export button, answers the save dialog with name and waits
    // for the file; its path.
    std::filesystem::path export_as(const std::string& name) {
        const std::optional<std::pair<int, int>> button = scroll_to_export_button();
        EXPECT_TRUE(button) << "no enabled export button; " << program_stderr();
        if (!button) return {};
        EXPECT_TRUE(xdo().click(window.geometry.x + 150, window.geometry.y + (button->first + button->second) / 2));
        // A name without extension: ".png" is appended.
        answer_dialog("Export artwork", (dir.path() / name).string(), false);
        const std::filesystem::path png = dir.path() / (name + ".png");
        // The file appears whole, renamed into place once written.
        EXPECT_TRUE(eventually(120s, [&] { return std::filesystem::exists(png); }))
            << "no exported file; " << program_stderr();
        return png;
    }

    // Scrolls to "Copy preview" and clicks it.
    void copy_preview() {
        const std::optional<std::pair<int, int>> button = scroll_to_export_button();
        ASSERT_TRUE(button) << "no enabled export button; " << program_stderr();
        EXPECT_TRUE(click_copy_preview(*button));
    }
};

TEST_F(PanelsWindow, OpenByDialogDropWithHoverAndExportThroughTheSaveDialog) {
    const auto first = dir.write("notes.txt", varied_text(400, 0));
    const auto second = dir.write("other notes.txt", varied_text(300, 11));
    start();
    ASSERT_FALSE(HasFatalFailure());

    // The welcome view shows the logo's cells above the middle of the view.
    const int cx = PANEL_WIDTH + (window.geometry.width - PANEL_WIDTH) / 2;
    const WindowGeometry logo{cx - 75, window.geometry.height / 2 - 195, 150, 150};
    const std::optional<Screen> welcome = screen_until(60s, [&](const Screen& s) { return colours_in(s, logo) > 30; });
    ASSERT_TRUE(welcome) << "no logo in the welcome view";
    keep(*welcome, "1-welcome");
    open_by_welcome_dialog(first);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<Screen> opened = display.screenshot();
    ASSERT_TRUE(opened);
    keep(*opened, "2-opened");
    const std::uint64_t first_picture = preview_digest(*opened);

    // A file dragged in from another program: the overlay shows while it
    // hovers, dimming the preview and drawing its accent frame; the drop
    // opens the file.
    Child source({QUORBEL_DESKTOP_HELPER, "drag-source", second.string()}, program_env(), -1,
                 dir.path() / "helper.txt");
    const std::optional<TopWindow> helper = wait_for_window("drag source");
    ASSERT_TRUE(helper) << "no drag source";
    const WindowGeometry& h = helper->geometry;
    const Rgb before = pixel(*opened, cx, 440);
    const auto overlay = [&](const Screen& s) {
        const Rgb centre = pixel(s, cx, 440);
        return centre.r + centre.g + centre.b < (before.r + before.g + before.b) / 3 &&
               near(pixel(s, 28, 30), ACCENT, 90);
    };
    ASSERT_TRUE(xdo().move(h.x + h.width / 2, h.y + h.height / 2));
    ASSERT_TRUE(xdo().button(true));
    // The drag starts once the pointer has left the toolkit's threshold and
    // follows only the moves made after it has started: the pointer keeps
    // moving over the window until the overlay is seen.
    int step = 0;
    const std::optional<Screen> hovering = screen_until(60s, [&](const Screen& s) {
        if (overlay(s)) return true;
        const int x = window.geometry.x + 700 + (step % 2) * 10;
        xdo().move(step == 0 ? h.x : x, window.geometry.y + 450 + (step % 3) * 10);
        ++step;
        return false;
    });
    ASSERT_TRUE(hovering) << "no drop overlay while the file hovers";
    keep(*hovering, "3-hovering");
    ASSERT_TRUE(xdo().button(false));
    const std::optional<Screen> dropped = screen_until(
        90s, [&](const Screen& s) { return !overlay(s) && preview_shown(s) && preview_digest(s) != first_picture; });
    ASSERT_TRUE(dropped) << "the dropped file shows no preview";
    keep(*dropped, "4-dropped");
    source.stop();

    const std::filesystem::path png = export_as("exported");
    ASSERT_FALSE(HasFailure());
    const std::optional<Screen> toast = screen_until(30s, [&](const Screen& s) { return toast_shown(s); });
    EXPECT_TRUE(toast) << "no toast after the export";
    if (toast) keep(*toast, "5-exported");
    // The export is the artwork of the file dropped last.
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    test_support::Decoded decoded;
    ASSERT_TRUE(test_support::decode(bytes, decoded));
    EXPECT_EQ(std::max(decoded.width, decoded.height), 4096u);
    ASSERT_EQ(decoded.texts.size(), 5u);
    EXPECT_EQ(decoded.texts[2].text, "other notes.txt");
    EXPECT_EQ(decoded.texts[4].text, "style=strata palette=auto aspect=portrait frame=true variation=0");
}

TEST_F(PanelsWindow, CopyPreviewPutsTheImageOnTheClipboard) {
    start_on(dir.write("notes.txt", varied_text(400, 0)));
    ASSERT_FALSE(HasFatalFailure());
    copy_preview();
    ASSERT_FALSE(HasFailure());
    // The program converts the image when another program asks for it,
    // slowly in the sanitizer build.
    std::optional<std::string> clip;
    EXPECT_TRUE(eventually(120s,
                           [&] {
                               clip = run_output({QUORBEL_DESKTOP_HELPER, "clipboard-image"}, display.name(), 60s);
                               return clip == "1200 1500\n";
                           }))
        << "the clipboard holds " << clip.value_or("nothing");
}

TEST_F(PanelsWindow, TheToastLeavesAnIdleWindowOnItsOwn) {
    start_on(dir.write("notes.txt", varied_text(400, 0)));
    ASSERT_FALSE(HasFatalFailure());
    copy_preview();
    ASSERT_FALSE(HasFailure());
    const std::optional<Screen> shown = screen_until(60s, [&](const Screen& s) { return toast_shown(s); });
    ASSERT_TRUE(shown) << "no toast after copying";
    keep(*shown, "shown");
    // No input from here on: what removes the card is the program's own
    // frames, the last one drawn without it. The toast lives 9 seconds.
    EXPECT_TRUE(screen_until(30s, [&](const Screen& s) { return !toast_shown(s); }))
        << "the toast is still drawn in the idle window";
}

// The toolkit prints a line with CRITICAL or WARNING when it is used wrongly
// (an event for a widget that is gone, a dialog released twice); none may
// appear through a session of native dialogs opened, answered and cancelled.
TEST_F(PanelsWindow, NativeDialogsLeaveNoToolkitWarningsOnStandardError) {
    const auto file = dir.write("notes.txt", varied_text(400, 0));
    start();
    ASSERT_FALSE(HasFatalFailure());
    open_by_welcome_dialog(file);
    ASSERT_FALSE(HasFatalFailure());
    export_as("saved");
    ASSERT_FALSE(HasFailure());
    // The export dialog again, cancelled.
    const std::optional<std::pair<int, int>> button = scroll_to_export_button();
    ASSERT_TRUE(button);
    ASSERT_TRUE(xdo().click(window.geometry.x + 150, window.geometry.y + (button->first + button->second) / 2));
    const std::optional<TopWindow> dialog = wait_for_window("Export artwork");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(xdo().key(dialog->id, "Escape"));
    ASSERT_TRUE(eventually(60s, [&] { return !mapped(dialog->id); })) << "the dialog stayed";

    std::istringstream lines(program_stderr());
    std::vector<std::string> warnings;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("CRITICAL") != std::string::npos || line.find("WARNING") != std::string::npos)
            warnings.push_back(line);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{}) << program_stderr();
}

}  // namespace
}  // namespace quorbel::testing
