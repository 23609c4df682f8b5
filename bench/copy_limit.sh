#!/usr/bin/env bash
# How close a whole conversion comes to a plain copy of the document it writes. Runs everything
# alternated in one go, since these machines are shared and noisy, and prints ratios of CPU seconds
# (user + system), each taken within one of RUNS alternated rounds and reported as the median of the rounds:
#
#   conversion / copy        vornikel-cli's whole run against `dd bs=64K` of a file of the document's size
#   pipe / file              vornikel-cli's own CPU reading the source from a pipe, against the file by name
#   redirected / file        the same with the source redirected from the file (< file)
#   -n per byte / plain      CPU per byte written with line numbers against without
#   --pascal / classic       the Pascal reading against the classic highlighter (whole run)
#   look / classic           another look (--font, --size, --style donker) against the classic look
#   --ansi, --latex / html   the terminal's and LaTeX's whole run against HTML's, in each reading (the
#                            Pascal reading's against HTML's Pascal reading); speed is the inverse
#   start-up / true          vornikel-cli converting a one-line file against `true` (a process that does
#                            nothing), START_REPS (30) runs of each per round: what every run pays to start
#
# With engine_bench (built with the project) also, from the same rounds and the same bytes:
#
#   outside ParseString      the whole run less ParseString's CPU over the same lines, against the copy
#   outside highlighting     the whole run less the CPU of highlighting the same lines as a document's
#                            are (stretches of whole lines, whose ends the highlighter finds), against
#                            the copy: what vornikel-cli spends on reading, deciding the encoding and writing
#   escape / ParseString     the escaping copy's time over ParseString's (as speeds: higher is faster),
#                            for the processor's wide vectors (AVX2) and for the baseline, from their
#                            passes alternated within one benchmark
#   escape / stretches       the same for the highlighting as a document's is done (the stretches)
#
#   bench/copy_limit.sh [VORNIKEL_CLI [ENGINE_BENCH]]
#
# Input: LARGE_BYTES (26000000) of Free Pascal's sources (/usr/share/fpcsrc, Debian package fpc-source)
# in name order, or the file INPUT as it is (another mix of encodings, say). RUNS (11) rounds, in each of
# which every command runs REPS (3) times. TMPDIR as for any temporary file (/dev/shm when it has room)
# for the script's own files; vornikel-cli keeps the environment's TMPDIR (/tmp when unset) for its copy
# of a piped stream. Needs bash and coreutils.
set -euo pipefail
export LC_ALL=C
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build/vornikel-cli}")
BENCH=${2:-$ROOT/build/engine_bench}
FPCSRC=${FPCSRC:-/usr/share/fpcsrc}
LARGE_BYTES=${LARGE_BYTES:-26000000}
RUNS=${RUNS:-11}
REPS=${REPS:-3}
START_REPS=${START_REPS:-30}
[[ -x $CLI ]] || { echo "copy_limit.sh: no vornikel-cli at $CLI" >&2; exit 2; }
INPUT=${INPUT:-}
if [[ -n $INPUT ]]; then
    [[ -f $INPUT ]] || { echo "copy_limit.sh: no input file at $INPUT" >&2; exit 2; }
else
    [[ -d $FPCSRC ]] || { echo "copy_limit.sh: no Free Pascal sources at $FPCSRC" >&2; exit 2; }
fi
if [[ -z ${TMPDIR:-} && -d /dev/shm ]] && (($(df -k --output=avail /dev/shm | tail -n 1) > 1000000)); then
    TMPDIR=/dev/shm
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vornikel-copy-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

if [[ -n $INPUT ]]; then
    cp -- "$INPUT" "$WORK/src.pas"
else
    find "$FPCSRC" -type f \( -name '*.pas' -o -name '*.pp' -o -name '*.inc' \) -print0 | sort -z >"$WORK/list"
    # `|| true`: head closes the pipe before cat is done.
    { xargs -0 cat <"$WORK/list" 2>/dev/null || true; } | head -c "$LARGE_BYTES" >"$WORK/src.pas"
fi
printf 'begin end.\n' >"$WORK/tiny.pas"
TRUE=$(type -P true)

# cpu CMD...: the CPU seconds (user + system) of one run of CMD, averaged over REPS runs back to back, its
# output thrown away; to the millisecond through bash's own `time`, which /usr/bin/time's hundredths are
# too coarse for.
# STDIN_FILE: standard input from that file.
TIMEFORMAT='%3U %3S'
cpu() {
    { time for ((k = 0; k < REPS; k++)); do "$@" <"${STDIN_FILE:-/dev/null}" >/dev/null 2>&1 || true; done; } 2>"$WORK/t"
    awk -v n="$REPS" '{ printf "%.4f\n", ($1 + $2) / n }' "$WORK/t"
}
# The CLI alone reading pipes that cat fills: the CLI's time, not cat's. `time` adds up the children this
# shell reaps while it runs, so no cat may be one of them: started from a subshell, each belongs to init.
# Each ends when the CLI has read its pipe to the end (or with SIGPIPE when the CLI stops early).
cpu_piped() {
    for ((k = 0; k < REPS; k++)); do
        mkfifo "$WORK/fifo.$k"
        (cat "$WORK/src.pas" >"$WORK/fifo.$k" &)
    done
    { time for ((k = 0; k < REPS; k++)); do "$@" <"$WORK/fifo.$k" >/dev/null 2>&1 || true; done; } 2>"$WORK/t"
    rm -f "$WORK"/fifo.*
    awk -v n="$REPS" '{ printf "%.4f\n", ($1 + $2) / n }' "$WORK/t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A samples
add() { samples[$1]+="$2"$'\n'; }

# engine_bench's CPU milliseconds per pass over all lines, one sample each per round: ParseString for the
# wide vectors (ps.FORMAT) and the baseline (psbase.FORMAT), and the escaping copy (esc.FORMAT).
engine_round() {
    VORNIKEL_BENCH_INPUT="$WORK/src.pas" "$BENCH" \
        --benchmark_filter='BM_(ParseString/[01]/[01]/0|EscapeCopy/[01]|HighlightStretches/[01]/1)$' \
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
        BM_HighlightStretches/0/1) add hl.html "$cpu" ;;
        BM_HighlightStretches/1/1) add hl.rtf "$cpu" ;;
        esac
    done <"$WORK/bench.csv"
    # The escaping copy's time over ParseString's, and over the stretches', from passes alternated within
    # one benchmark (its counter, the last column): the machine's drift between two benchmarks run one
    # after the other moved their ratio by a tenth. Runs of their own, as the CSV output wants the same
    # counters in every benchmark.
    against_copy ParseStringAgainstCopy esc
    against_copy StretchesAgainstCopy hl
}

# against_copy BENCHMARK KEY: the ratio of each of BENCHMARK's four runs (format, wide vectors or not),
# as r.KEY.FORMAT and r.KEYbase.FORMAT.
against_copy() {
    VORNIKEL_BENCH_INPUT="$WORK/src.pas" "$BENCH" --benchmark_filter="BM_$1/[01]/[01]\$" \
        --benchmark_min_time=0.4 --benchmark_format=csv 2>/dev/null >"$WORK/bench.csv" || return 0
    local name ratio
    while IFS=, read -r name ratio; do
        case ${name//\"/} in
        */0/1) add "r.$2.html" "$ratio" ;;
        */1/1) add "r.$2.rtf" "$ratio" ;;
        */0/0) add "r.${2}base.html" "$ratio" ;;
        */1/0) add "r.${2}base.rtf" "$ratio" ;;
        esac
    done < <(awk -F, 'NR > 1 { print $1 "," $NF }' "$WORK/bench.csv")
}

# last KEY: the sample of this round. Each ratio is taken within its round: the machine's speed drifts
# between rounds more than within one, so a ratio of medians would mix fast rounds with slow ones.
last() { printf '%s' "${samples[$1]}" | tail -n 1; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.4f", a / b }'; }
round_ratios() {
    local fmt=$1 conv copy file
    conv=$(last conv.$fmt) copy=$(last copy.$fmt) file=$(last file.$fmt)
    add r.conv.$fmt "$(div "$conv" "$copy")"
    add r.pipe.$fmt "$(div "$(last pipe.$fmt)" "$file")"
    add r.redir.$fmt "$(div "$(last redir.$fmt)" "$file")"
    add r.numbered.$fmt "$(awk -v n="$(last numbered.$fmt)" -v nb="$(last numbytes.$fmt)" -v c="$conv" \
        -v b="$(last bytes.$fmt)" 'BEGIN { printf "%.4f", (n / nb) / (c / b) }')"
    add r.pascal.$fmt "$(div "$(last pascal.$fmt)" "$conv")"
    add r.look.$fmt "$(div "$(last look.$fmt)" "$conv")"
    if [[ -n ${samples[ps.$fmt]:-} ]]; then
        local ps hl
        ps=$(last ps.$fmt) hl=$(last hl.$fmt)
        add r.outside.$fmt "$(awk -v c="$conv" -v p="$ps" -v k="$copy" 'BEGIN { printf "%.4f", (c * 1000 - p) / (k * 1000) }')"
        add r.rest.$fmt "$(awk -v c="$conv" -v h="$hl" -v k="$copy" 'BEGIN { printf "%.4f", (c * 1000 - h) / (k * 1000) }')"
    fi
}

for ((r = 0; r < RUNS; r++)); do
    [[ -x $BENCH ]] && engine_round
    add start.cli "$(REPS=$START_REPS cpu "$CLI" --html -o "$WORK/tiny.htm" "$WORK/tiny.pas")"
    add start.true "$(REPS=$START_REPS cpu "$TRUE")"
    add r.start "$(div "$(last start.cli)" "$(last start.true)")"
    for fmt in ansi latex; do
        add "run.$fmt" "$(cpu "$CLI" --$fmt -o "$WORK/doc.$fmt" "$WORK/src.pas")"
        add "run.html" "$(cpu "$CLI" --html -o "$WORK/doc.html" "$WORK/src.pas")"
        add "r.run.$fmt" "$(div "$(last run.$fmt)" "$(last run.html)")"
        add "runpas.$fmt" "$(cpu "$CLI" --$fmt --pascal -o "$WORK/pas.$fmt" "$WORK/src.pas")"
        add "runpas.html" "$(cpu "$CLI" --html --pascal -o "$WORK/pas.html" "$WORK/src.pas")"
        add "r.runpas.$fmt" "$(div "$(last runpas.$fmt)" "$(last runpas.html)")"
    done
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
        round_ratios "$fmt"
    done
done

m() { printf '%s' "${samples[$1]}" | median; }
# The median of a ratio's per-round values, and their spread (the middle half of the rounds).
mr() {
    printf '%s' "${samples[$1]}" | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
}
echo "Input: $(stat -c %s "$WORK/src.pas") bytes of ${INPUT:-$FPCSRC}; $RUNS alternated rounds"
echo "CPU seconds: medians. Ratios: the median of each round's ratio (middle half of the rounds in brackets)."
ms() { m "$1" | awk '{ print $1 * 1000 }'; }
printf 'start-up: a one-line file %.1f ms, true %.1f ms; start-up / true %s\n' "$(ms start.cli)" "$(ms start.true)" \
    "$(mr r.start)"
for fmt in ansi latex; do
    printf '%s: %s s (html %s s), --pascal %s s (html %s s); / html %s, --pascal / html --pascal %s\n' "$fmt" \
        "$(m run.$fmt)" "$(m run.html)" "$(m runpas.$fmt)" "$(m runpas.html)" "$(mr r.run.$fmt)" "$(mr r.runpas.$fmt)"
done
for fmt in html rtf; do
    echo "$fmt: conversion $(m conv.$fmt) s, copy $(m copy.$fmt) s, --pascal $(m pascal.$fmt) s, look $(m look.$fmt) s"
    printf '  %-26s %s\n' "conversion / copy" "$(mr r.conv.$fmt)" "pipe / file" "$(mr r.pipe.$fmt)" \
        "redirected / file" "$(mr r.redir.$fmt)" "-n per byte / plain" "$(mr r.numbered.$fmt)" \
        "--pascal / classic" "$(mr r.pascal.$fmt)" "look / classic" "$(mr r.look.$fmt)"
    if [[ -n ${samples[r.outside.$fmt]:-} ]]; then
        printf '  %-26s %s\n' "ParseString (ms)" \
            "$(printf '%.1f (baseline %.1f), escaping copy %.1f' "$(m ps.$fmt)" "$(m psbase.$fmt)" "$(m esc.$fmt)")" \
            "outside ParseString / copy" "$(mr r.outside.$fmt)" "outside highlighting / copy" "$(mr r.rest.$fmt)" \
            "escape / ParseString" "$(mr r.esc.$fmt)" \
            "escape / baseline" "$(mr r.escbase.$fmt)" \
            "escape / stretches" "$(mr r.hl.$fmt)" \
            "escape / stretches, base" "$(mr r.hlbase.$fmt)"
    fi
done
