// The application's tests end as the program does. Its job threads are
// detached and never joined, so a test may finish while one still runs (an
// analysis started by the test's last frame, a superseded one that sends
// nothing). Returning from main would run the libraries' static destructors
// under such a thread; the program leaves with _Exit for that reason, and
// so does this runner, after the leak check the sanitizer build would
// otherwise have run at exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Ends the process with the sanitizer's exit code when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(failed);
}
