#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration,
# runs every test in both, then runs each fuzz target for a bounded time. The
# window tests start the program in a virtual display of their own (Xvfb
# with Mesa's software GL, driven by xdotool), so no screen is needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

for config in normal sanitize; do
  echo "== $config build"
  "$root/scripts/build.sh" "$config"
  echo "== $config tests"
  ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build/$config" --output-on-failure -j "$(nproc)"
done

if compgen -G "$root/fuzz/*.cpp" >/dev/null; then
  "$root/scripts/build.sh" fuzz
  "$root/scripts/fuzz.sh" "${QUORBEL_FUZZ_SECONDS:-45}"
fi
