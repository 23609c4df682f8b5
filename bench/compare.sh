#!/usr/bin/env bash
# Times vornikel-cli against the highlighters a Linux user would reach for instead, on Free Pascal's own
# sources (Debian package fpc-source), and checks the speed and memory targets. Builds nothing.
#
#   bench/compare.sh [VORNIKEL_CLI [ENGINE_BENCH]]
#
# Defaults: build/vornikel-cli and build/engine_bench of this checkout. Settings through the environment:
# FPCSRC (/usr/share/fpcsrc), LARGE_BYTES (26000000), SLICE_BYTES (2000000), RUNS (3), TREE_RUNS (3),
# TMPDIR (default /dev/shm when it has room), KEEP=1 keeps the temporary directory. Needs bash, coreutils, findutils, awk, /usr/bin/time, and the peers that are
# installed (highlight, pygmentize, source-highlight, enscript); a missing peer is left out.
#
# Throughput is MB (10^6 bytes) of input per CPU second (user + system, best of RUNS for our tool, one
# run for the peers); the parallel runs are compared by wall time, which is what -j buys.
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build/vornikel-cli}")
BENCH=${2:-$(dirname "$CLI")/engine_bench}
FPCSRC=${FPCSRC:-/usr/share/fpcsrc}
LARGE_BYTES=${LARGE_BYTES:-26000000}
SLICE_BYTES=${SLICE_BYTES:-2000000}
RUNS=${RUNS:-3}
TIME=/usr/bin/time

die() { echo "compare.sh: $*" >&2; exit 2; }
[[ -x $CLI ]] || die "no vornikel-cli at $CLI (build first, or pass its path)"
[[ -d $FPCSRC ]] || die "no Free Pascal sources at $FPCSRC (apt-get install fpc-source)"
[[ -x $TIME ]] || die "needs $TIME (apt-get install time)"

# In memory when there is room (about 1.5 GB at the peak): on a small virtual disk the tree's 9,000
# documents are otherwise written at the disk's pace, and that is what -j 1 and -j 2 would compare.
if [[ -z ${TMPDIR:-} && -d /dev/shm ]] && (($(df -k --output=avail /dev/shm | tail -n 1) > 2000000)); then
    TMPDIR=/dev/shm
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vornikel-compare-XXXXXX")
if [[ ${KEEP:-0} == 1 ]]; then echo "keeping $WORK"; else trap 'rm -rf "$WORK"' EXIT; fi
trap 'exit 130' INT TERM  # through the EXIT trap, so the copies go
mkdir -p "$WORK/out"

# ---- inputs -------------------------------------------------------------------------------------------
echo "Making the inputs from $FPCSRC ..."
find "$FPCSRC" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) -print0 | sort -z >"$WORK/list"
# The sources in name order, cut at LARGE_BYTES; `|| true`: head closes the pipe before cat is done.
{ xargs -0 cat <"$WORK/list" || true; } | head -c "$LARGE_BYTES" >"$WORK/large.pas"
head -c "$SLICE_BYTES" "$WORK/large.pas" >"$WORK/slice.pas"
cp -r "$FPCSRC" "$WORK/tree"
TREE_MASK='*.pas;*.pp;*.inc'
TREE_FILES=$(find "$WORK/tree" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) | wc -l)
TREE_BYTES=$(find "$WORK/tree" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) -printf '%s\n' |
             awk '{ s += $1 } END { print s }')
LARGE_SIZE=$(stat -c %s "$WORK/large.pas")
SLICE_SIZE=$(stat -c %s "$WORK/slice.pas")

# ---- timing -------------------------------------------------------------------------------------------
# run_timed RUNS CMD... : runs CMD RUNS times; sets CPU (best user+sys) and WALL (best elapsed) in seconds.
# Exit statuses in OK_EXIT (default 0) count as success: vornikel-cli says 1 when it skipped files that
# are not text, and Free Pascal's tree holds a few (empty files, generated code with control bytes).
run_timed() {
    local runs=$1 r; shift
    CPU=""; WALL=""
    for ((r = 0; r < runs; r++)); do
        local rc=0
        "$TIME" -f '%e %U %S' -o "$WORK/t" "$@" >/dev/null 2>"$WORK/err" || rc=$?
        if [[ " ${OK_EXIT:-0} " != *" $rc "* ]]; then tail -n 5 "$WORK/err" >&2; die "failed ($rc): $*"; fi
        # time puts "Command exited with non-zero status N" before the figures.
        read -r e u s < <(tail -n 1 "$WORK/t")
        local c; c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.3f", u + s }')
        if [[ -z $CPU ]] || awk -v a="$c" -v b="$CPU" 'BEGIN { exit !(a < b) }'; then CPU=$c; fi
        if [[ -z $WALL ]] || awk -v a="$e" -v b="$WALL" 'BEGIN { exit !(a < b) }'; then WALL=$e; fi
    done
}
mbps() { awk -v b="$1" -v t="$2" 'BEGIN { if (t <= 0) t = 0.005; printf "%.1f", b / 1e6 / t }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

declare -A OURS   # format -> MB/s on the large file
ROWS=()
row() { ROWS+=("$(printf '%-18s %-5s %-22s %8s %9s %10s' "$@")"); }

echo "Timing vornikel-cli on the large file ..."
# The file named 10 times in one run: one conversion takes about a tenth of a second, no more than a few
# ticks of time's 10 ms clock. The per-byte work is the same; the peers run long enough without this.
REPEAT=10
LARGE_ARGS=()
for ((k = 0; k < REPEAT; k++)); do LARGE_ARGS+=("$WORK/large.pas"); done
for fmt in html rtf; do
    run_timed "$RUNS" "$CLI" --"$fmt" -j 1 "${LARGE_ARGS[@]}"
    CPU=$(awk -v c="$CPU" -v r="$REPEAT" 'BEGIN { printf "%.3f", c / r }')
    OURS[$fmt]=$(mbps "$LARGE_SIZE" "$CPU")
    row vornikel-cli "$fmt" "large $(mbps "$LARGE_SIZE" 1) MB" "$CPU" "${OURS[$fmt]}" "1.0"
done
# The same with --pascal, Free Pascal's reading: its own line, measured against its own target.
declare -A PASCAL
for fmt in html rtf; do
    run_timed "$RUNS" "$CLI" --"$fmt" --pascal -j 1 "${LARGE_ARGS[@]}"
    CPU=$(awk -v c="$CPU" -v r="$REPEAT" 'BEGIN { printf "%.3f", c / r }')
    PASCAL[$fmt]=$(mbps "$LARGE_SIZE" "$CPU")
    row "vornikel-cli --pascal" "$fmt" "large $(mbps "$LARGE_SIZE" 1) MB" "$CPU" "${PASCAL[$fmt]}" \
        "$(ratio "${OURS[$fmt]}" "${PASCAL[$fmt]}")"
done

# peer NAME FORMAT INPUT(large|slice) CMD... (the input file is the last argument or given as {} in CMD)
peer() {
    local name=$1 fmt=$2 which=$3; shift 3
    command -v "$1" >/dev/null || { echo "  ($name not installed, left out)"; return; }
    local input="$WORK/$which.pas" size
    size=$(stat -c %s "$input")
    local args=("${@//\{\}/$input}")
    echo "Timing $name ($fmt, $which) ..."
    run_timed 1 "${args[@]}"
    local speed; speed=$(mbps "$size" "$CPU")
    row "$name" "$fmt" "$which $(mbps "$size" 1) MB" "$CPU" "$speed" "$(ratio "${OURS[$fmt]}" "$speed")"
    PEER_MBPS["$name/$fmt"]=$speed
}
declare -A PEER_MBPS
peer highlight html large highlight -S pas -O html -i {} -o "$WORK/out/h.html"
peer highlight rtf large highlight -S pas -O rtf -i {} -o "$WORK/out/h.rtf"
peer enscript html large enscript -q -Epascal -w html -o "$WORK/out/e.html" {}
peer enscript rtf large enscript -q -Epascal -w rtf -o "$WORK/out/e.rtf" {}
# The slow ones on a slice: their speed per MB does not depend on the file's size, and the whole file
# would take minutes. MB/s is the slice's size over the time taken for it.
peer pygmentize html slice pygmentize -l delphi -f html -O full -o "$WORK/out/p.html" {}
peer pygmentize rtf slice pygmentize -l delphi -f rtf -o "$WORK/out/p.rtf" {}
peer source-highlight html slice source-highlight -s pascal -f html -i {} -o "$WORK/out/s.html"

echo "Timing vornikel-cli on the tree ($TREE_FILES files) ..."
# Alternated, so a burst of load from elsewhere hits both alike.
BEST1=""; BEST2=""
for ((r = 0; r < ${TREE_RUNS:-3}; r++)); do
    for j in 1 2; do
        OK_EXIT="0 1" run_timed 1 "$CLI" --html -r -j "$j" --mask "$TREE_MASK" "$WORK/tree"
        if [[ $j == 1 ]]; then
            if [[ -z $BEST1 ]] || awk -v a="$WALL" -v b="$BEST1" 'BEGIN { exit !(a < b) }'; then BEST1=$WALL; CPU1=$CPU; fi
        else
            if [[ -z $BEST2 ]] || awk -v a="$WALL" -v b="$BEST2" 'BEGIN { exit !(a < b) }'; then BEST2=$WALL; fi
        fi
    done
done

# ---- memory -------------------------------------------------------------------------------------------
peak_kb() {  # peak resident set of one run of vornikel-cli on $1, in KiB
    "$TIME" -v -o "$WORK/v" "$CLI" --html -j 1 "$1" >/dev/null 2>&1 || die "failed on $1"
    awk -F': ' '/Maximum resident set size/ { print $2 }' "$WORK/v"
}
echo "Measuring memory ..."
# In subshells without pipefail: `yes` ends by the broken pipe, which is the point.
(set +o pipefail; yes 'begin Inc(Count); Total := Total + Count; end; // short line' |
    head -c $((256 << 20)) >"$WORK/short-lines.pas")
(set +o pipefail; yes 'begin Inc(Count); Total := Total + Count; end; ' | tr -d '\n' |
    head -c $((64 << 20)) >"$WORK/one-line.pas")
MEM_LARGE=$(peak_kb "$WORK/large.pas")
MEM_SHORT=$(peak_kb "$WORK/short-lines.pas")
MEM_LINE=$(peak_kb "$WORK/one-line.pas")
rm -f "$WORK"/short-lines.pas* "$WORK"/one-line.pas*

# ---- the engine's own benchmark -----------------------------------------------------------------------
PS_HTML=""; PS_RTF=""; PSB_HTML=""; PSB_RTF=""; EC_HTML=""; EC_RTF=""; PL_HTML=""; PL_RTF=""
if [[ -x $BENCH ]]; then
    echo "Running $(basename "$BENCH") on the large file ..."
    VORNIKEL_BENCH_INPUT="$WORK/large.pas" "$BENCH" --benchmark_filter='ParseString|EscapeCopy|PascalLines' \
        --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
        --benchmark_report_aggregates_only=true \
        --benchmark_format=csv >"$WORK/bench.csv" 2>/dev/null
    # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...: the median's bytes/s.
    pick() { awk -F, -v n="\"$1_median\"" '$1 == n { printf "%.1f", $6 / 1e6 }' "$WORK/bench.csv"; }
    # Format, then 1 for the processor's wide vectors (where it has them) or 0 for the baseline code.
    PS_HTML=$(pick BM_ParseString/0/1); PS_RTF=$(pick BM_ParseString/1/1)
    PSB_HTML=$(pick BM_ParseString/0/0); PSB_RTF=$(pick BM_ParseString/1/0)
    EC_HTML=$(pick BM_EscapeCopy/0); EC_RTF=$(pick BM_EscapeCopy/1)
    PL_HTML=$(pick BM_PascalLines/0); PL_RTF=$(pick BM_PascalLines/1)
else
    echo "  (no engine benchmark at $BENCH, left out)"
fi

# ---- report -------------------------------------------------------------------------------------------
verdict() { awk -v a="$1" -v b="$2" 'BEGIN { print (a >= b ? "met" : "MISSED") }'; }
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
echo
printf '%-18s %-5s %-22s %8s %9s %10s\n' tool format input "CPU s" "MB/s" "ours/this"
printf '%s\n' "${ROWS[@]}"
echo "(slice: the first $(mbps "$SLICE_SIZE" 1) MB of the large file; MB/s scaled from its time)"
echo
echo "Tree: $TREE_FILES files, $(mbps "$TREE_BYTES" 1) MB, --html -r, in $WORK (best of ${TREE_RUNS:-3})"
echo "  -j 1: $BEST1 s wall ($(mbps "$TREE_BYTES" "$BEST1") MB/s, $CPU1 s CPU)"
echo "  -j 2: $BEST2 s wall ($(mbps "$TREE_BYTES" "$BEST2") MB/s); speed-up $(ratio "$BEST1" "$BEST2")x"
echo
echo "Peak memory (maximum resident set size) of vornikel-cli --html:"
echo "  large file $(mbps "$LARGE_SIZE" 1) MB: $MEM_LARGE KiB"
echo "  256 MiB of short lines:  $MEM_SHORT KiB"
echo "  64 MiB in a single line: $MEM_LINE KiB ($(ratio "$MEM_LINE" 65536)x the line)"
if [[ -n $PS_HTML ]]; then
    echo
    echo "ParseString vs escaping copy, same lines (median of 9, interleaved, MB/s):"
    echo "  html: $PS_HTML vs $EC_HTML = $(ratio "$PS_HTML" "$EC_HTML") (baseline code: $PSB_HTML, $(ratio "$PSB_HTML" "$EC_HTML"))"
    echo "  rtf:  $PS_RTF vs $EC_RTF = $(ratio "$PS_RTF" "$EC_RTF") (baseline code: $PSB_RTF, $(ratio "$PSB_RTF" "$EC_RTF"))"
    echo "The Pascal reading (scanner and run writer) on the same lines: html $PL_HTML, rtf $PL_RTF MB/s"
fi
echo
echo "Targets:"
for fmt in html rtf; do
    echo "  $fmt --pascal: at least 100 MB/s (aim 300): ${PASCAL[$fmt]} MB/s, $(verdict "${PASCAL[$fmt]}" 100)"
done
for fmt in html rtf; do
    if [[ -n ${PEER_MBPS[highlight/$fmt]:-} ]]; then
        r=$(ratio "${OURS[$fmt]}" "${PEER_MBPS[highlight/$fmt]}")
        echo "  $fmt: at least 50x highlight: ${r}x, $(verdict "$r" 50)"
    fi
done
if [[ -n $PS_HTML ]]; then
    for fmt in html rtf; do
        if [[ $fmt == html ]]; then r=$(ratio "$PS_HTML" "$EC_HTML"); else r=$(ratio "$PS_RTF" "$EC_RTF"); fi
        echo "  $fmt: ParseString at least 0.5 of the escaping copy: $r, $(verdict "$r" 0.5)"
    done
fi
r=$(ratio "$BEST1" "$BEST2")
echo "  tree: -j 2 at least 1.7x -j 1: ${r}x, $(verdict "$r" 1.7)"
r=$(ratio "$MEM_LINE" 65536)
echo "  memory: 64 MiB line within 4x the line: ${r}x, $(verdict 4 "$r"); short lines: $MEM_SHORT KiB"
