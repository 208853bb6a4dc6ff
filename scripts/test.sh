#!/usr/bin/env bash
# Everything CI checks, from a clean clone: install, build every configuration, run every test.
# The Windows configuration's one test checks its PE files; then they are packaged.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
for kind in plain sanitize win32; do
  scripts/build.sh "$kind"
  case "$kind" in plain) dir=build ;; sanitize) dir=build-sanitize ;; win32) dir=build-win32 ;; esac
  echo "== tests ($kind)"
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 900)
done
scripts/package.sh
