#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it:
#   scripts/run.sh [PATH]
# PATH is the file or folder to open; without it the program opens its own
# executable, so there is an artwork to look at straight away.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$root/build/normal" "${generator[@]}" >/dev/null
cmake --build "$root/build/normal" --target quorbel -j "$(nproc)"
program="$root/build/normal/src/quorbel"
exec "$program" "${1:-$program}"
