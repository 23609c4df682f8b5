#!/usr/bin/env bash
# How close a whole conversion comes to a plain copy of the document it writes. Runs everything
# alternated in one go, since these machines are shared and noisy, and prints ratios of CPU seconds
# (user + system, the median of RUNS alternated rounds):
#
#   conversion / copy        vornikel-cli's whole run against `dd bs=64K` of a file of the document's size
#   pipe / file              vornikel-cli's own CPU reading the source from a pipe, against the file by name
#   redirected / file        the same with the source redirected from the file (< file)
#   -n per byte / plain      CPU per byte written with line numbers against without
#   --pascal / classic       the Pascal reading against the classic highlighter (whole run)
#   look / classic           another look (--font, --size, --style donker) against the classic look
#
# With engine_bench (built with the project) also, from the same rounds and the same bytes:
#
#   outside / copy           the whole run less ParseString's CPU over the same lines, against the copy
#   ParseString / escape     the escaping copy's time over ParseString's (as speeds: higher is faster),
#                            for the processor's wide vectors (AVX2) and for the baseline
#
#   bench/copy_limit.sh [VORNIKEL_CLI [ENGINE_BENCH]]
#
# Input: LARGE_BYTES (26000000) of Free Pascal's sources (/usr/share/fpcsrc, Debian package fpc-source)
# in name order. RUNS (11). TMPDIR as for any temporary file (/dev/shm when it has room). Needs bash
# and coreutils.
set -euo pipefail
export LC_ALL=C
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build/vornikel-cli}")
BENCH=${2:-$ROOT/build/engine_bench}
FPCSRC=${FPCSRC:-/usr/share/fpcsrc}
LARGE_BYTES=${LARGE_BYTES:-26000000}
RUNS=${RUNS:-11}
[[ -x $CLI ]] || { echo "copy_limit.sh: no vornikel-cli at $CLI" >&2; exit 2; }
[[ -d $FPCSRC ]] || { echo "copy_limit.sh: no Free Pascal sources at $FPCSRC" >&2; exit 2; }
if [[ -z ${TMPDIR:-} && -d /dev/shm ]] && (($(df -k --output=avail /dev/shm | tail -n 1) > 1000000)); then
    TMPDIR=/dev/shm
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vornikel-copy-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

find "$FPCSRC" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) -print0 | sort -z >"$WORK/list"
# `|| true`: head closes the pipe before cat is done.
{ xargs -0 cat <"$WORK/list" 2>/dev/null || true; } | head -c "$LARGE_BYTES" >"$WORK/src.pas"

# cpu CMD...: the CPU seconds (user + system) of one run of CMD, its output thrown away; to the
# millisecond through bash's own `time`, which /usr/bin/time's hundredths are too coarse for.
# STDIN_FILE: standard input from that file.
TIMEFORMAT='%3U %3S'
cpu() {
    { time "$@" <"${STDIN_FILE:-/dev/null}" >/dev/null 2>&1; } 2>"$WORK/t" || true
    awk '{ printf "%.3f\n", $1 + $2 }' "$WORK/t"
}
# The CLI alone reading a pipe that cat fills: the CLI's time, not cat's (cat runs outside `time`).
cpu_piped() {
    mkfifo "$WORK/fifo"
    cat "$WORK/src.pas" >"$WORK/fifo" &
    { time "$@" <"$WORK/fifo" >/dev/null 2>&1; } 2>"$WORK/t" || true
    wait
    rm -f "$WORK/fifo"
    awk '{ printf "%.3f\n", $1 + $2 }' "$WORK/t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A samples
add() { samples[$1]+="$2"$'\n'; }

# engine_bench's CPU milliseconds per pass over all lines, one sample each per round: ParseString for the
# wide vectors (ps.FORMAT) and the baseline (psbase.FORMAT), and the escaping copy (esc.FORMAT).
engine_round() {
    VORNIKEL_BENCH_INPUT="$WORK/src.pas" "$BENCH" --benchmark_filter='BM_(ParseString/[01]/[01]/0|EscapeCopy/[01])$' \
        --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null >"$WORK/bench.csv" || return 0
    local name cpu
    while IFS=, read -r name _ _ cpu _; do
        name=${name//\"/}
        case $name in
        BM_ParseString/0/1/0) add ps.html "$cpu" ;;
        BM_ParseString/1/1/0) add ps.rtf "$cpu" ;;
        BM_ParseString/0/0/0) add psbase.html "$cpu" ;;
        BM_ParseString/1/0/0) add psbase.rtf "$cpu" ;;
        BM_EscapeCopy/0) add esc.html "$cpu" ;;
        BM_EscapeCopy/1) add esc.rtf "$cpu" ;;
        esac
    done <"$WORK/bench.csv"
}

for ((r = 0; r < RUNS; r++)); do
    [[ -x $BENCH ]] && engine_round
    for fmt in html rtf; do
        "$CLI" --$fmt -o "$WORK/doc.$fmt" "$WORK/src.pas"
        size=$(stat -c %s "$WORK/doc.$fmt")
        head -c "$size" /dev/zero | tr '\0' 'x' >"$WORK/copy.$fmt"
        add "conv.$fmt" "$(cpu "$CLI" --$fmt -o "$WORK/doc.$fmt" "$WORK/src.pas")"
        add "copy.$fmt" "$(cpu dd if="$WORK/copy.$fmt" of="$WORK/copied.$fmt" bs=64K)"
        add "pipe.$fmt" "$(cpu_piped "$CLI" --$fmt)"
        add "redir.$fmt" "$(STDIN_FILE="$WORK/src.pas" cpu "$CLI" --$fmt)"
        add "file.$fmt" "$(cpu "$CLI" --$fmt --stdout "$WORK/src.pas")"
        add "numbered.$fmt" "$(cpu "$CLI" --$fmt -n -o "$WORK/num.$fmt" "$WORK/src.pas")"
        add "pascal.$fmt" "$(cpu "$CLI" --$fmt --pascal -o "$WORK/pas.$fmt" "$WORK/src.pas")"
        add "look.$fmt" "$(cpu "$CLI" --$fmt --font 'DejaVu Sans Mono' --size 10.5 --style donker \
            -o "$WORK/look.$fmt" "$WORK/src.pas")"
        add "bytes.$fmt" "$size"
        add "numbytes.$fmt" "$(stat -c %s "$WORK/num.$fmt")"
    done
done

m() { printf '%s' "${samples[$1]}" | median; }
echo "Input: $(stat -c %s "$WORK/src.pas") bytes of $FPCSRC; median CPU seconds of $RUNS alternated rounds"
printf '%-6s %10s %10s %8s %10s %10s %8s %10s %10s %10s %10s\n' format conversion copy ratio pipe/file redir/file \
    -n/byte pascal ratio look ratio
for fmt in html rtf; do
    conv=$(m conv.$fmt) copy=$(m copy.$fmt) file=$(m file.$fmt)
    perbyte=$(awk -v n="$(m numbered.$fmt)" -v nb="$(m numbytes.$fmt)" -v c="$conv" -v b="$(m bytes.$fmt)" \
        'BEGIN { printf "%.2f", (n / nb) / (c / b) }')
    printf '%-6s %10s %10s %8s %10s %10s %8s %10s %10s %10s %10s\n' "$fmt" "$conv" "$copy" "$(ratio "$conv" "$copy")" \
        "$(ratio "$(m pipe.$fmt)" "$file")" "$(ratio "$(m redir.$fmt)" "$file")" "$perbyte" \
        "$(m pascal.$fmt)" "$(ratio "$(m pascal.$fmt)" "$conv")" "$(m look.$fmt)" "$(ratio "$(m look.$fmt)" "$conv")"
done
if [[ -n ${samples[ps.html]:-} ]]; then
    echo "With engine_bench, median CPU milliseconds over the same lines (wide: the processor's vectors)"
    printf '%-6s %10s %10s %10s %8s %10s %10s %10s\n' format parse outside outside/copy escape esc/parse \
        baseline esc/base
    for fmt in html rtf; do
        ps=$(printf '%.1f' "$(m ps.$fmt)") base=$(printf '%.1f' "$(m psbase.$fmt)") esc=$(printf '%.1f' "$(m esc.$fmt)")
        outside=$(awk -v c="$(m conv.$fmt)" -v p="$ps" 'BEGIN { printf "%.1f", c * 1000 - p }')
        printf '%-6s %10s %10s %10s %8s %10s %10s %10s\n' "$fmt" "$ps" "$outside" \
            "$(ratio "$outside" "$(awk -v c="$(m copy.$fmt)" 'BEGIN { print c * 1000 }')")" "$esc" \
            "$(ratio "$esc" "$ps")" "$base" "$(ratio "$esc" "$base")"
    done
fi
