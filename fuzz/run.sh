#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   fuzz/run.sh BUILD_DIR SECONDS
# Each target starts from its seed corpus (fuzz/corpus/<name>/, copied into BUILD_DIR so what a run
# learns carries over to the next run in the same directory) and its dictionary fuzz/<name>.dict when
# there is one, where <name> is the target without "_fuzz". Exits non-zero when any target finds a crash,
# a hang or runaway memory; the input that did it is kept in BUILD_DIR/artifacts/.
# Every run appends "target runs seconds" to BUILD_DIR/fuzz-runs.tsv, the record of fuzzing done.
set -euo pipefail

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=$1
seconds=$2

# Inputs larger than this only slow the search down; the long-line cases have tests of their own.
max_len=${FUZZ_MAX_LEN:-32768}
# Well above what a sound run needs (tens of MB), well below the machine's memory.
rss_limit_mb=${FUZZ_RSS_LIMIT_MB:-1024}
# Any single input taking this long counts as a hang.
timeout_s=${FUZZ_TIMEOUT:-10}

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNIKEL_FUZZ=ON -DVORNIKEL_GUI=OFF -DVORNIKEL_TESTS=OFF \
  -DVORNIKEL_BENCH=OFF >/dev/null
# CMake lists the targets it defines, one a line.
targets=$(cat "$build_dir/fuzz/fuzzers.txt" 2>/dev/null || true)
if [ -z "$targets" ]; then
  echo "no fuzz targets configured in $build_dir (is the compiler clang?)" >&2
  exit 2
fi
# shellcheck disable=SC2086  # the target names are single words
cmake --build "$build_dir" -j "$(nproc)" --target $targets

build_dir=$(cd "$build_dir" && pwd)
mkdir -p "$build_dir/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for target in $targets; do
  name=${target%_fuzz}
  corpus="$build_dir/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "$here/corpus/$name" ]; then
    cp -n "$here/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  # The samples and the test sources and documents seed it too, without keeping copies of them here.
  case $name in
    engine) cp -n "$here"/../samples/* "$here"/../tests/engine/data/*.pas "$here"/../tests/engine/data/*.dpr "$corpus"/ || true ;;
    rtf_reader) cp -n "$here"/../tests/engine/data/*.rtf "$corpus"/ || true ;;
  esac
  args=(-max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb="$rss_limit_mb"
        -timeout="$timeout_s" -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$name-")
  [ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
  log="$build_dir/$name.log"
  echo "== $target: $seconds s, corpus $(find "$corpus" -type f | wc -l) files"
  status=0
  "$build_dir/$target" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  printf '%s\t%s\t%s\n' "$target" "${runs:-0}" "${took:-$seconds}" >>"$build_dir/fuzz-runs.tsv"
  if [ "$status" -ne 0 ]; then
    echo "$target FAILED (exit $status); the log is $log, the input in $build_dir/artifacts/:" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written|^[a-zA-Z ]+ at ' "$log" | head -n 20 >&2 || true
    failed+=("$target")
  else
    echo "   ${runs:-?} executions in ${took:-?} s, no crash"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
