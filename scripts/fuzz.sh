#!/usr/bin/env bash
# Runs every built fuzz target for the given seconds each, seeded from
# fuzz/corpus/<target>/ (a scratch copy, so the committed seeds stay as they
# are). Fails on any crash, leak or hang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-45}
for target in "$root"/build/fuzz/fuzz/fuzz_*; do
  [[ -x $target ]] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  if [[ -d $root/fuzz/corpus/$name ]]; then cp -r "$root/fuzz/corpus/$name/." "$work/"; fi
  echo "== fuzz $name for ${seconds}s"
  mkdir -p "$root/build/fuzz-artifacts"
  (cd "$work" && "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
     -artifact_prefix="$root/build/fuzz-artifacts/$name-" \
     -print_final_stats=0 "$work" 2>&1 | tail -n 3)
  rm -rf "$work"
done
