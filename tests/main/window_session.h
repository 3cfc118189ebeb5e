#pragma once
// The real program in a virtual display, for end-to-end tests: a private
// X server (Xvfb, software GL from Mesa) whose screen is a file we can read,
// the program started in it, Xlib to find its windows and xdotool to click
// and type. Every wait is on something the test can see (a window mapped, a
// file, pixels), bounded by one generous limit; everything started is ended
// with the session.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool, Status) would clash.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "render/png.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quorbel::testing {

using namespace std::chrono_literals;

// A started child process; killed and reaped when dropped.
class Child {
public:
    Child() = default;
    // argv[0] is searched on PATH; env entries are added to this process's.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd = -1,
          const std::filesystem::path& stderr_file = {}) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& mine : env) {
                if (entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1)) replaced = true;
            }
            if (!replaced) environment.push_back(entry);
        }
        for (const std::string& mine : env) {
            if (mine.back() != '=') environment.push_back(mine);  // "NAME=" unsets NAME
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const char* error_file = stderr_file.empty() ? "/dev/null" : stderr_file.c_str();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after forking a threaded process. The
            // child dies with the test, so a test killed by its time limit
            // leaves no server or program behind.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int in = ::open("/dev/null", O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            const int err = ::open(error_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // keep_fd and every other descriptor opened without O_CLOEXEC is inherited.
            (void)keep_fd;
            ::execvpe(args[0], args.data(), envp.data());
            ::_exit(127);
        }
    }
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Child& operator=(Child&& other) noexcept {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        return *this;
    }
    ~Child() { stop(); }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The exit status, once it has ended within the limit; -1 for a signal.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > give_up) return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a command to its end (bounded) and gives its standard output.
inline std::optional<std::string> run_output(const std::vector<std::string>& argv, const std::string& display,
                                             std::chrono::milliseconds limit = 10s) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A helper built with the sanitizers is not asked about the toolkit's
    // allocations at exit, which are not ours.
    std::vector<std::string> environment{"DISPLAY=" + display, "PATH=/usr/local/bin:/usr/bin:/bin",
                                         "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    if (spawned == 0) {
        for (;;) {
            pollfd p{out[0], POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out[0]);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return text;
    }
    ::close(out[0]);
    return std::nullopt;
}

// An RGB screenshot of the whole virtual screen.
struct Screen {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgb[(std::size_t{y} * width + x) * 3]; }
};

// A virtual X display whose framebuffer is kept in a file (Xvfb -fbdir).
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::filesystem::path& scratch) : fbdir_(scratch) {
        std::filesystem::create_directories(fbdir_);
        int ready[2];
        if (::pipe(ready) != 0) return;
        // Xvfb picks a free display itself and writes its number to the pipe.
        server_ = Child({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1600x1000x24", "-fbdir",
                         fbdir_.string(), "-nolisten", "tcp", "-noreset"},
                        {}, ready[1]);
        ::close(ready[1]);
        std::string number;
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (server_.started() && std::chrono::steady_clock::now() < give_up) {
            pollfd p{ready[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c = 0;
            if (::read(ready[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
        ::close(ready[0]);
        if (!number.empty()) name_ = ":" + number;
    }

    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

    std::optional<Screen> screenshot() const {
        std::ifstream in(fbdir_ / "Xvfb_screen0", std::ios::binary);
        std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
        if (d.size() < 100) return std::nullopt;
        const auto field = [&](std::size_t i) {
            return std::uint32_t{d[i * 4]} << 24 | std::uint32_t{d[i * 4 + 1]} << 16 |
                   std::uint32_t{d[i * 4 + 2]} << 8 | d[i * 4 + 3];
        };
        // The XWD header: its size, then fields in a fixed order; the pixels
        // follow the colour map, 32 bits each, B G R X on a little-endian server.
        const std::uint32_t header = field(0), width = field(4), height = field(5), bits = field(11), line = field(12),
                            colours = field(19);
        const std::size_t start = header + std::size_t{colours} * 12;
        if (bits != 32 || d.size() < start + std::size_t{line} * height) return std::nullopt;
        Screen screen{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &d[start + std::size_t{y} * line + std::size_t{x} * 4];
                std::uint8_t* q = &screen.rgb[(std::size_t{y} * width + x) * 3];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        }
        return screen;
    }

private:
    std::filesystem::path fbdir_;
    Child server_;
    std::string name_;
};

// Polls done() until it holds, for at most limit; whether it came to hold.
// Every wait of the window tests is one of these: on a loaded machine only
// the limit grows, never the chance of a wrong answer.
template <class Done>
bool eventually(std::chrono::milliseconds limit, Done done) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(20ms);
    }
}

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// A top-level window as the X server shows it.
struct TopWindow {
    unsigned long id = 0;
    std::string title;
    WindowGeometry geometry;
};

// The mapped top-level windows of the display, bottom to top, without the
// toolkit's own override-redirect windows (menus, pop-ups, drag helpers).
// Titles are read from _NET_WM_NAME, in UTF-8: the toolkit writes WM_NAME
// only when the title can be written in the locale's own encoding, which in
// a C locale a title with a dash of U+2014 cannot.
inline std::vector<TopWindow> top_windows(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) return {};
    // A window may go away while it is read: that answer is just left out.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom net_wm_name = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    std::vector<TopWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x, children[i], &a) == 0 || a.map_state != IsViewable || a.override_redirect)
                continue;
            TopWindow w{children[i], {}, {a.x, a.y, a.width, a.height}};
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, children[i], net_wm_name, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &data) == Success &&
                data != nullptr) {
                if (type == utf8 && format == 8) w.title.assign(reinterpret_cast<const char*>(data), items);
                XFree(data);
            }
            found.push_back(std::move(w));
        }
        if (children != nullptr) XFree(children);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return found;
}

// The mapped windows whose title contains part.
inline std::vector<TopWindow> windows_titled(const std::string& display, std::string_view part) {
    std::vector<TopWindow> found = top_windows(display);
    std::erase_if(found, [&](const TopWindow& w) { return w.title.find(part) == std::string::npos; });
    return found;
}

// The pointer and the keyboard of one display, through xdotool.
class Xdo {
public:
    explicit Xdo(std::string display) : display_(std::move(display)) {}

    bool click(int x, int y) const {
        return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }
    bool move(int x, int y) const { return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }
    bool button(bool down) const { return run({"xdotool", down ? "mousedown" : "mouseup", "1"}); }
    bool scroll_down(int x, int y, int steps) const {
        return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                    std::to_string(steps), "--delay", "10", "5"});
    }
    // Keys to a window, given the keyboard focus first (there is no window
    // manager to give it); false when the window has gone.
    bool key(unsigned long window, const std::string& keys) const {
        return run({"xdotool", "windowfocus", "--sync", std::to_string(window), "key", "--clearmodifiers", keys});
    }
    bool type(unsigned long window, const std::string& text) const {
        return run({"xdotool", "windowfocus", "--sync", std::to_string(window), "type", "--delay", "10", text});
    }

private:
    bool run(const std::vector<std::string>& argv) const { return run_output(argv, display_, 20s).has_value(); }

    std::string display_;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Colours of the window's theme that the tests look for.
inline constexpr Rgb ACCENT{255, 189, 110};
inline constexpr Rgb CARD_HOVER{38, 40, 56};
inline constexpr Rgb BORDER{52, 54, 74};
inline constexpr Rgb DEEP{10, 11, 16};

// The program in its own virtual display, with what its tests look at: the
// main window, screenshots, the side panel's controls found on the screen.
// Controls are found by what they show (the export button's accent fill,
// the panel's scroll bar), not by fixed positions, except where the layout
// is fixed by design (the 352-point panel, its padding, the toast's place).
struct WindowSession : ::testing::Test {
    static constexpr const char* TITLE = "quorbel — binary to art";
    static constexpr int PANEL_WIDTH = 352;

    TempDir dir;
    VirtualDisplay display{dir.path() / "screen"};
    Child program;
    TopWindow window;
    mutable int kept_failures = 0;

    void SetUp() override { ASSERT_TRUE(display.ready()) << "Xvfb did not start"; }

    // The desktop's settings live in memory and no accessibility bus is
    // sought, so the toolkit has no reason of its own to print; in the
    // sanitizer build the toolkit's and the GL driver's allocations at exit
    // are not ours to report. The program runs in a UTF-8 locale, as a
    // desktop session gives it, even where the test runner has none: in the
    // C locale the toolkit's file chooser under this virtual display often
    // maps its window without ever painting it, and the dialog takes no keys.
    std::vector<std::string> program_env() const {
        return {"DISPLAY=" + display.name(),   "WAYLAND_DISPLAY=", "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1",
                "ASAN_OPTIONS=detect_leaks=0", "LANG=C.UTF-8"};
    }

    // Starts the program and waits for its window.
    void start(const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{QUORBEL_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        program = Child(argv, program_env(), -1, dir.path() / "stderr.txt");
        ASSERT_TRUE(program.started());
        std::vector<TopWindow> found;
        ASSERT_TRUE(eventually(60s, [&] { return !(found = windows_titled(display.name(), TITLE)).empty(); }))
            << "no window; " << program_stderr();
        ASSERT_EQ(found.size(), 1u);
        window = found[0];
    }

    Xdo xdo() const { return Xdo(display.name()); }

    std::string program_stderr() const {
        std::ifstream in(dir.path() / "stderr.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    Rgb pixel(const Screen& s, int x, int y) const {
        const std::uint8_t* p =
            s.at(static_cast<std::uint32_t>(window.geometry.x + x), static_cast<std::uint32_t>(window.geometry.y + y));
        return {p[0], p[1], p[2]};
    }

    // Screenshots until one satisfies test, for at most limit; that one. The
    // last screenshot of a failed wait is kept beside the test's folder for
    // the person reading the failure.
    template <class Test>
    std::optional<Screen> screen_until(std::chrono::milliseconds limit, Test test) const {
        std::optional<Screen> screen;
        const bool held = eventually(limit, [&] {
            screen = display.screenshot();
            return screen.has_value() && test(*screen);
        });
        if (held) return screen;
        if (screen.has_value()) keep(*screen, "failed-" + std::to_string(++kept_failures));
        return std::nullopt;
    }

    void keep(const Screen& screen, const std::string& name) const {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto png = render::encode_png(screen.rgb, screen.width, screen.height, {});
        if (!png) return;
        std::ofstream(dir.path().parent_path() / (std::string(test->name()) + "-" + name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    // Distinct colours inside a rectangle of the window, counted on a grid.
    std::size_t colours_in(const Screen& s, WindowGeometry r) const {
        std::set<std::uint32_t> seen;
        for (int y = r.y; y < r.y + r.height; y += 3) {
            for (int x = r.x; x < r.x + r.width; x += 3) {
                const Rgb p = pixel(s, x, y);
                seen.insert(static_cast<std::uint32_t>(p.r << 16 | p.g << 8 | p.b));
            }
        }
        return seen.size();
    }

    // A part of the central view that a portrait preview covers and the
    // other views leave empty: left of the welcome view's logo and texts,
    // above the busy view's bar.
    WindowGeometry preview_area() const {
        const int cx = PANEL_WIDTH + (window.geometry.width - PANEL_WIDTH) / 2;
        return {cx - 300, 60, 180, 320};
    }
    // A picture has hundreds of colours there, the other views one.
    bool preview_shown(const Screen& s) const { return colours_in(s, preview_area()) > 150; }

    // A digest of the preview area, to tell one picture from another.
    std::uint64_t preview_digest(const Screen& s) const {
        std::uint64_t h = 14695981039346656037ull;
        const WindowGeometry r = preview_area();
        for (int y = r.y; y < r.y + r.height; y += 2) {
            for (int x = r.x; x < r.x + r.width; x += 2) {
                const Rgb p = pixel(s, x, y);
                h = (h ^ static_cast<std::uint64_t>(p.r << 16 | p.g << 8 | p.b)) * 1099511628211ull;
            }
        }
        return h;
    }

    // The rows of the widest accent fill in the panel (the export button,
    // enabled), top and bottom.
    std::optional<std::pair<int, int>> export_button(const Screen& s) const {
        std::optional<std::pair<int, int>> rows;
        for (int y = 0; y < window.geometry.height; ++y) {
            int run = 0, widest = 0;
            for (int x = 0; x < PANEL_WIDTH; ++x) {
                run = near(pixel(s, x, y), ACCENT, 2) ? run + 1 : 0;
                widest = std::max(widest, run);
            }
            if (widest > 250) rows = std::pair{rows ? rows->first : y, y};
        }
        if (rows && rows->second - rows->first < 30) return std::nullopt;
        return rows;
    }

    // Whether the panel is scrolled to its end: the grab of its scroll bar
    // reaches the bottom of the track.
    bool panel_at_end(const Screen& s) const {
        // The bar's middle column, where neither end is rounded.
        int most = 0, last_grab = -1, last_track = -1;
        for (int x = PANEL_WIDTH - 40; x < PANEL_WIDTH - 10; ++x) {
            int grab = 0, grab_end = -1, track_end = -1;
            for (int y = 0; y < window.geometry.height; ++y) {
                const Rgb p = pixel(s, x, y);
                if (p == BORDER) {
                    ++grab;
                    grab_end = y;
                } else if (p == DEEP) {
                    track_end = y;
                }
            }
            if (grab > most) std::tie(most, last_grab, last_track) = std::tuple{grab, grab_end, track_end};
        }
        return most > 100 && last_track - last_grab <= 3;
    }

    // Scrolls the side panel to its end, where the export button and "Copy
    // preview" are, and gives the export button's rows once it is enabled.
    // Called once the preview shows: the facts card that comes with the
    // genome lengthens the panel, and the scroll must count after it.
    std::optional<std::pair<int, int>> scroll_to_export_button() const {
        std::optional<std::pair<int, int>> button;
        const std::optional<Screen> screen = screen_until(60s, [&](const Screen& s) {
            if (panel_at_end(s) && (button = export_button(s))) return true;
            // A further scroll at the end changes nothing.
            xdo().scroll_down(window.geometry.x + 170, window.geometry.y + 500, 4);
            return false;
        });
        if (!screen) return std::nullopt;
        return button;
    }

    // "Copy preview", the small button right under the export button.
    bool click_copy_preview(std::pair<int, int> export_rows) const {
        return xdo().click(window.geometry.x + 60, window.geometry.y + export_rows.second + 6 + 14);
    }

    // The toast card, centred 34 points above the central view's bottom:
    // its row 20 above that bottom, below the text, holds the card's fill.
    bool toast_shown(const Screen& s) const {
        const int cx = PANEL_WIDTH + (window.geometry.width - PANEL_WIDTH) / 2;
        int card = 0;
        for (int x = cx - 40; x < cx + 40; ++x) card += near(pixel(s, x, window.geometry.height - 20), CARD_HOVER, 3);
        return card > 70;
    }

    // The mapped window with this title, once there is one.
    std::optional<TopWindow> wait_for_window(std::string_view title, std::chrono::milliseconds limit = 60s) const {
        std::vector<TopWindow> found;
        if (eventually(limit, [&] { return !(found = windows_titled(display.name(), title)).empty(); }))
            return found.front();
        if (const std::optional<Screen> screen = display.screenshot())
            keep(*screen, "failed-" + std::to_string(++kept_failures));
        return std::nullopt;
    }

    bool mapped(unsigned long id) const {
        const std::vector<TopWindow> all = top_windows(display.name());
        return std::any_of(all.begin(), all.end(), [&](const TopWindow& w) { return w.id == id; });
    }

    // Presses Return in a dialog until it leaves or done() holds. The file
    // chooser takes a typed location in only once it has looked at it, and
    // shows no sign of having done so; a Return before then is dropped. So
    // Return is pressed again until the dialog has answered, with time for
    // an answer between presses.
    template <class Done>
    bool confirm(unsigned long dialog, Done done) const {
        auto next_press = std::chrono::steady_clock::now();
        if (eventually(90s, [&] {
                if (!mapped(dialog) || done()) return true;
                if (std::chrono::steady_clock::now() >= next_press) {
                    xdo().key(dialog, "Return");
                    next_press = std::chrono::steady_clock::now() + 1s;
                }
                return false;
            }))
            return true;
        if (const std::optional<Screen> screen = display.screenshot())
            keep(*screen, "failed-" + std::to_string(++kept_failures));
        return false;
    }
    bool confirm(unsigned long dialog) const {
        return confirm(dialog, [] { return false; });
    }

    // Answers the file dialog titled title with path: the open dialog takes
    // it in its location field (Ctrl+L), the save dialog in its name field,
    // which holds the proposed name, selected.
    void answer_dialog(std::string_view title, const std::string& path, bool location_field) const {
        const std::optional<TopWindow> dialog = wait_for_window(title);
        ASSERT_TRUE(dialog) << "no dialog \"" << title << "\"";
        if (location_field) {
            ASSERT_TRUE(xdo().key(dialog->id, "ctrl+l"));
        }
        ASSERT_TRUE(xdo().key(dialog->id, "ctrl+a"));
        ASSERT_TRUE(xdo().type(dialog->id, path));
        ASSERT_TRUE(confirm(dialog->id)) << "the dialog \"" << title << "\" did not take the path";
    }
};

}  // namespace quorbel::testing
