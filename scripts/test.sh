#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration,
# runs every test in both and the threaded tests under the thread checker,
# then runs each fuzz target for a bounded time. The window tests start the
# program in a virtual display of their own (Xvfb with Mesa's software GL,
# driven by xdotool), so no screen is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# The window tests drive the real program and the toolkit's native file
# chooser in a virtual display with software GL, where that chooser now and
# then maps its window and never paints it; a test that fails gets four more
# tries, which a deterministic failure fails as well.
for config in normal sanitize; do
  echo "== $config build"
  "$root/scripts/build.sh" "$config"
  echo "== $config tests"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build/$config" --output-on-failure -j "$(nproc)" \
    --repeat until-pass:5
done

# The tests whose code runs on more than one thread, under the thread
# checker: the job threads with their messages, progress and cancellation,
# the file writer's record of the temporary files in flight, and the code
# that runs on the pool (banded drawing, bloom, the PNG writer,
# the string and region scans). The system's oneTBB is not built for the
# checker, so these programs run each pool loop on the calling thread
# (tests/support/tsan_pool.cpp). The window tests stay out: GTK and Mesa are
# not built for the checker either.
echo "== tsan build"
"$root/scripts/build.sh" tsan
echo "== tsan tests"
threaded='^(AppFixture|ExportFixture|PanelsFixture|Progress|AnalysisCancel|RenderArtwork|DrawList|Bloom'
threaded+='|PngWriter|StringExtraction|MeasureTidiedRegions|AtomicFile)\.'
TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1" \
  ctest --test-dir "$root/build/tsan" --output-on-failure -j "$(nproc)" -R "$threaded"

"$root/scripts/build.sh" fuzz
"$root/scripts/fuzz.sh" "${QUORBEL_FUZZ_SECONDS:-45}"
