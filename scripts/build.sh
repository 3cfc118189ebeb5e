#!/usr/bin/env bash
# Configures and builds one configuration: scripts/build.sh [normal|sanitize|tsan|fuzz]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-normal}
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
case "$config" in
  normal)   flags=() ;;
  sanitize) flags=(-DQUORBEL_SANITIZE=ON -DQUORBEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)     flags=(-DQUORBEL_TSAN=ON -DQUORBEL_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  fuzz)     flags=(-DQUORBEL_FUZZ=ON -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$config" "${generator[@]}" "${flags[@]}" >/dev/null
cmake --build "$root/build/$config" -j "$(nproc)"
