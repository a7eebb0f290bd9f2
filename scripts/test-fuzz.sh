#!/usr/bin/env bash
# Builds the archiver library's libFuzzer targets with clang in build-fuzz/
# (every source instrumented, AddressSanitizer and UBSan on) and runs each one
# briefly on a small seed corpus made here: a smoke test, not a campaign.
# FUZZ_SECONDS sets the time per target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

scripts/install-deps.sh native
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DSKINPACK_FUZZ=ON -DSKINPACK_TESTS=OFF -DSKINPACK_GTK=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_archiver_command_line fuzz_archiver_extract >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/skinpack-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Seeds: the program's own command lines and a few wildcard/name pairs ...
lines=$work/command_line-seeds
mkdir -p "$lines" "$work/command_line-corpus"
printf '%s' 'x "E:\Program Files\Game\Jinx.zip" -o"C:\Temp\Characterskin\\" "DATA\Characters\Jinx\Skins\Skin01" -r -hide -y' >"$lines/extract"
printf '%s' 'x -i!"DATA\B" -i!"" "a.zip" -o"C:\T\\\\" "*.*" -r -hide -y -p' >"$lines/includes"
printf '%s' 'a "E:\Game\skinbase.zip" "C:\Temp\Characterskin\\\\\\" -hide -mx1 -mm=Deflate -mmt' >"$lines/add"
printf '%s' 'a x.zip s -ms=on -mx9 -m0=LZMA -mmt=4 -- -r' >"$lines/switches"
printf 'DATA\\*\\Skins\\Skin0?\nDATA/Characters/Jinx/Skins/Skin01/a.dds' >"$lines/wildcard"
printf '*.*\n../../etc/passwd' >"$lines/hostile"
printf '\x81\x5c?\n\x81\x5c\\a\\..\\b' >"$lines/gbk"

# ... and the small archives the library's tests read.
archives=$work/extract-seeds
mkdir -p "$archives" "$work/extract-corpus" "$work/extract-scratch"
python3 tests/archiver_library/fixtures/make_archives.py "$archives"
rm -f "$archives/big.zip"

# A failure leaves its input in build-fuzz/ (crash-*, leak-*, timeout-*).
# Runs one fuzzer for the set time; on a finding, shows the end of its log and
# fails with its status.
run_fuzzer() {
  local label=$1 log=$2 status=0
  shift 2
  echo "fuzz: $label, ${seconds}s"
  "$@" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix=build-fuzz/ \
    >"$log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    tail -n 40 "$log"
    exit $status
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
}

run_fuzzer "command line" "$work/command_line.log" \
  build-fuzz/fuzz_archiver_command_line "$work/command_line-corpus" "$lines"
SKINPACK_FUZZ_SCRATCH="$work/extract-scratch" run_fuzzer extract "$work/extract.log" \
  build-fuzz/fuzz_archiver_extract -rss_limit_mb=1024 -max_len=65536 \
  "$work/extract-corpus" "$archives"
echo "fuzz: no crash"
