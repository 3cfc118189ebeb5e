#pragma once
// The real program in a virtual display, for end-to-end tests: a private
// X server (Xvfb, software GL from Mesa) whose screen is a file we can read,
// the program started in it, and xdotool to find, click and type. Every
// wait is bounded, and everything started is ended with the session.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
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
            return std::uint32_t{d[i * 4]} << 24 | std::uint32_t{d[i * 4 + 1]} << 16 | std::uint32_t{d[i * 4 + 2]} << 8 |
                   d[i * 4 + 3];
        };
        // The XWD header: its size, then fields in a fixed order; the pixels
        // follow the colour map, 32 bits each, B G R X on a little-endian server.
        const std::uint32_t header = field(0), width = field(4), height = field(5), bits = field(11),
                            line = field(12), colours = field(19);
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

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// xdotool against one display.
class Xdo {
public:
    explicit Xdo(std::string display) : display_(std::move(display)) {}

    // The visible windows whose name matches, polled until one exists.
    std::vector<std::string> find(const std::string& name, std::chrono::milliseconds limit) const {
        return search({"xdotool", "search", "--onlyvisible", "--name", name}, limit);
    }

    std::vector<std::string> search(const std::vector<std::string>& argv, std::chrono::milliseconds limit) const {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        do {
            if (std::optional<std::string> out = run(argv)) {
                std::vector<std::string> ids;
                std::size_t at = 0;
                while (at < out->size()) {
                    const std::size_t end = out->find('\n', at);
                    std::string id = out->substr(at, end - at);
                    if (!id.empty()) ids.push_back(id);
                    if (end == std::string::npos) break;
                    at = end + 1;
                }
                if (!ids.empty()) return ids;
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < give_up);
        return {};
    }

    // The visible windows of one application class (every window of the
    // program, dialogs included), as they are now.
    std::vector<std::string> find_class(const std::string& name, std::chrono::milliseconds limit) const {
        return search({"xdotool", "search", "--onlyvisible", "--class", name}, limit);
    }

    std::optional<std::string> name_of(const std::string& id) const {
        std::optional<std::string> out = run({"xdotool", "getwindowname", id});
        if (out && !out->empty() && out->back() == '\n') out->pop_back();
        return out;
    }

    std::optional<WindowGeometry> geometry(const std::string& id) const {
        const std::optional<std::string> out = run({"xdotool", "getwindowgeometry", "--shell", id});
        if (!out) return std::nullopt;
        WindowGeometry g;
        const auto value = [&](const std::string& key) {
            const std::size_t at = out->find(key + "=");
            return at == std::string::npos ? -1 : std::stoi(out->substr(at + key.size() + 1));
        };
        g.x = value("X");
        g.y = value("Y");
        g.width = value("WIDTH");
        g.height = value("HEIGHT");
        return g;
    }

    bool click(int x, int y) const {
        return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"})
            .has_value();
    }
    bool scroll_down(int x, int y, int steps) const {
        return run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat",
                    std::to_string(steps), "--delay", "30", "5"})
            .has_value();
    }
    bool key(const std::string& window, const std::string& keys) const {
        return run({"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", keys}).has_value();
    }
    bool type(const std::string& window, const std::string& text) const {
        return run({"xdotool", "windowfocus", "--sync", window, "type", "--delay", "20", text}).has_value();
    }

private:
    std::optional<std::string> run(const std::vector<std::string>& argv) const { return run_output(argv, display_); }

    std::string display_;
};

}  // namespace quorbel::testing
