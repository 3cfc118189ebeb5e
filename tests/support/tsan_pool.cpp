// Linked into the test programs of the thread-checker build only. The
// system's oneTBB is not built for the checker, which cannot see how its
// scheduler orders a task with the thread that posted it and would report
// every pool loop; so these programs run each pool loop on the thread that
// starts it, and the checker watches the program's own threads: the job
// threads, their messages, progress and cancellation, and the digest thread.
#include <tbb/global_control.h>

namespace {

const tbb::global_control pool_on_the_calling_thread(tbb::global_control::max_allowed_parallelism, 1);

}  // namespace
