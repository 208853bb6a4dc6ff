#!/usr/bin/env bash
# Builds the monitor database, mode file and CAD driver fuzz targets (libFuzzer, clang, 32-bit, with
# ASan and UBSan) in build-fuzz and runs each for a few seconds on a seed
# corpus made from data/. FUZZ_SECONDS sets the time per target (default 5).
# Skips (exit 0) where clang or a 32-bit libFuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-5}
dir=build-fuzz

skip() { echo "fuzz: skipped: $*"; exit 0; }
command -v clang >/dev/null && command -v clang++ >/dev/null || skip "clang is not installed"

# A 32-bit libFuzzer must link and run here (under qemu-i386 where needed).
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <stddef.h>' '#include <stdint.h>' \
  'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/probe.cpp"
clang++ -m32 -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null ||
  skip "clang cannot link a 32-bit libFuzzer program (libclang-rt-14-dev lacks the i386 runtime?)"
emulator=""
if ! "$probe/probe" -runs=1 >/dev/null 2>&1; then
  command -v qemu-i386 >/dev/null || skip "32-bit programs do not run here and qemu-i386 is missing"
  emulator=qemu-i386
  ASAN_OPTIONS=detect_leaks=0 $emulator "$probe/probe" -runs=1 >/dev/null 2>&1 ||
    skip "a 32-bit libFuzzer program does not run under qemu-i386"
fi

[ -f "$dir/build.ninja" ] ||
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DOVX_FUZZ=ON -DOVX_SANITIZE=ON >/dev/null
cmake --build "$dir" -j 2 --target monitor_text_fuzzer monitor_cache_fuzzer make_cache_seed ovx_monitor_db_generator \
  mode_file_fuzzer make_mode_file_seed cad_dispatch_fuzzer cad_settings_fuzzer hwpl16 hwpl32 adires32

# Seeds from data/: the head of the shipped database (inputs stay small, so
# each run is quick), a small generated one, and the cache of the shipped one.
# They are passed as files: a 32-bit libFuzzer under qemu cannot list the
# directories of a 64-bit file system.
seeds=$dir/fuzz-seeds
corpus=$dir/fuzz-corpus
mkdir -p "$seeds" "$corpus/text" "$corpus/cache" "$corpus/mode" "$corpus/cad-dispatch" "$corpus/cad-settings"
export ASAN_OPTIONS=detect_leaks=0 OVX_MODULE_DIR=$PWD/$dir/modules
head -c 3500 data/OVX.MON >"$seeds/shipped-head.mon"
$emulator "$dir/tools/monitor_db_generator/ovx_monitor_db_generator" "$seeds/generated.mon" --models 5 >/dev/null
$emulator "$dir/monitor_page/monitor_db/make_cache_seed" data/OVX.MON "$seeds/shipped.bin"
text_seeds=$seeds/shipped-head.mon,$seeds/generated.mon
cache_seeds=$seeds/shipped.bin
$emulator "$dir/monitor_page/mode_file/make_mode_file_seed" "$seeds/two-modes.inf"
mode_seeds=$seeds/two-modes.inf
# The CAD driver: a settings file, and a request stream (selector 0x80 and a code, the field length, the
# fields): two viewports with their windows, a vector batch, a polyline, a polygon and a redraw.
printf '[other]\r\nkey=1\r\n[ORVANE]\r\nDisplayListSize=16\r\nAnimation=Smooth\r\n' >"$seeds/mview.ini"
python3 - "$seeds/requests.bin" <<'PY'
import struct, sys
def request(code, fields):
    return bytes([0x80, len(fields)]) + struct.pack("<H", code) + fields
stream = b""
for number, x0 in ((1, 0), (2, 200)):
    stream += request(102, struct.pack("<HhhhhII", number, x0, 0, x0 + 150, 120, 1000, 1000))
    stream += request(103, struct.pack("<Hiiii", number, 0, 0, 150, 120))
stream += request(97, struct.pack("<HH", 0, 2) + struct.pack("<hHiiiiH", 1, 0, 0, 0, 90, 90, 1)
                  + struct.pack("<hHiiiiH", 2, 0, 10, 0, 60, 100, 2))
stream += request(133, struct.pack("<HhHH", 1, 3, 0, 3) + struct.pack("<6i", 0, 0, 50, 80, 100, 0))
stream += request(101, struct.pack("<hHH", 4, 0, 3) + struct.pack("<6i", 10, 10, 60, 10, 30, 50) + bytes(102 - 30)
                  + struct.pack("<H", 2))
stream += request(24, struct.pack("<HH", 0, 0))
open(sys.argv[1], "wb").write(stream)
PY

status=0
run() {  # name, seeds, corpus, max_len[, folder under the build]
  echo "== $1, ${seconds}s"
  local log=$dir/$1.log
  if $emulator "$dir/${5:-monitor_page/monitor_db}/$1" -max_total_time="$seconds" -max_len="$4" -artifact_prefix="$dir/" \
      -seed_inputs="$2" "$3" >"$log" 2>&1; then
    grep -E '^(INFO: seed corpus|Done)' "$log"
  else
    status=1
    grep -E -A15 '^(==[0-9]+==|SUMMARY)' "$log" | head -40
    echo "fuzz: $1 found a fault (log $log, input in $dir/)"
  fi
}
run monitor_text_fuzzer "$text_seeds" "$corpus/text" 8192
run monitor_cache_fuzzer "$cache_seeds" "$corpus/cache" 65536
run mode_file_fuzzer "$mode_seeds" "$corpus/mode" 4096 monitor_page/mode_file
run cad_dispatch_fuzzer "$seeds/requests.bin" "$corpus/cad-dispatch" 4096 cad_driver
run cad_settings_fuzzer "$seeds/mview.ini" "$corpus/cad-settings" 4096 cad_driver
exit $status
