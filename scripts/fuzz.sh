#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzzers/ and runs each one.
#   scripts/fuzz.sh [SECONDS]      fuzzes every target for SECONDS (default 60); new inputs go
#                                  to build-fuzzers/found/<target>/, crashes to build-fuzzers/crashes/
#   scripts/fuzz.sh --corpus-only  runs each target over its committed corpus once (CI)
#   scripts/fuzz.sh --make-corpus  writes the seed corpora anew into fuzz/corpus/
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
case "${1:-}" in
  --corpus-only) mode=corpus ;;
  --make-corpus) mode=make ;;
  "") ;;
  *[!0-9]*) echo "usage: $0 [SECONDS | --corpus-only | --make-corpus]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

bash scripts/install-deps.sh
if [ ! -f build-fuzzers/build.ninja ]; then
  cmake -S fuzz -B build-fuzzers -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build-fuzzers -j"$(nproc)"

if [ "$mode" = make ]; then
  build-fuzzers/make_corpus fuzz/corpus
  exit 0
fi

export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# The targets' scratch folders (velmora-fuzz-*-PID) outlive them; remove those of ended runs.
remove_stale_folders() {
  for folder in /dev/shm/velmora-fuzz-* "${TMPDIR:-/tmp}"/velmora-fuzz-*; do
    [ -d "$folder" ] || continue
    kill -0 "${folder##*-}" 2>/dev/null || rm -rf "$folder"
  done
}
failed=()
while read -r target; do
  [ -n "$target" ] || continue
  corpus="fuzz/corpus/$target"
  # A whole class record is 13564 bytes; the workbooks need room for a small sheet.
  max_len=16384
  case "$target" in
    data_folder) max_len=40000 ;;
    xls|xlsx) max_len=65536 ;;
  esac
  if [ "$mode" = corpus ]; then
    echo "== $target: corpus"
    build-fuzzers/"$target" -runs=0 "$corpus" || failed+=("$target")
  else
    echo "== $target: ${seconds}s"
    mkdir -p build-fuzzers/found/"$target" build-fuzzers/crashes
    build-fuzzers/"$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -print_final_stats=1 -artifact_prefix=build-fuzzers/crashes/"$target"- \
      build-fuzzers/found/"$target" "$corpus" || failed+=("$target")
  fi
  remove_stale_folders
done < build-fuzzers/fuzzers.txt

if [ ${#failed[@]} -ne 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
