#!/usr/bin/env python3
"""Holds the Pascal scanner's runs against Free Pascal's own scanner library on Free Pascal's sources.

Free Pascal ships a scanner as a library (fcl-passrc, unit PScanner). It is not the compiler, but it is
an independent reading of the same sources: for every comment, compiler directive, string and number it
reports, and every word the compiler reserves in the mode at hand, our run at that place must have the
matching kind. Which words the compiler reserves in which mode is read from the compiler's own sources
(compiler/tokens.pas, globals.pas, globtype.pas), not from our table.

    bench/pascal_oracle/compare.py [--build BUILD] [--fpcsrc DIR] [--limit N] [--examples N]

Builds passrc_tokens with fpc into a temporary directory (needs fpc and fp-units-fcl; Debian packages
fpc-3.2.2, fp-units-fcl-3.2.2, and fpc-source for the sources) and uses BUILD/vornikel_runs. Both start
each file in the compiler's default mode, fpc; a {$mode ...} switches both. Prints the agreement per kind
and examples of each kind of difference. Not part of the tests: it takes minutes.
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def compiler_reserved_words(compiler_dir):
    """{mode: set of upper-case words} as compiler/tokens.pas and the mode switch sets define them."""
    def read(name):
        with open(os.path.join(compiler_dir, name), encoding="latin-1") as f:
            return f.read()

    def switch_set(text):
        return set(re.findall(r"m_\w+", text))

    globtype, globals_, tokens = read("globtype.pas"), read("globals.pas"), read("tokens.pas")
    all_modes = switch_set(re.search(r"alllanguagemodes\s*=\s*\[(.*?)\]", globtype, re.S).group(1))
    modes = {}
    for mode in ("fpc", "objfpc", "delphi", "tp"):
        name = "tp" if mode == "tp" else mode
        body = re.search(r"\b%smodeswitches\s*=\s*\[(.*?)\]" % name, globals_, re.S).group(1)
        modes[mode] = switch_set(body)
    reserved = {mode: set() for mode in modes}
    for word, keyword in re.findall(r"\(str:'(\w+)'\s*;special:\w+\s*;keyword:([^;]+);", tokens):
        keyword = keyword.strip()
        if keyword == "[m_none]":
            continue
        if keyword.startswith("alllanguagemodes"):
            switches = set(all_modes)
            minus = re.search(r"-\[(.*?)\]", keyword)
            if minus:
                switches -= switch_set(minus.group(1))
        else:
            switches = switch_set(keyword)
        for mode, on in modes.items():
            if switches & on:
                reserved[mode].add(word.upper())
    return reserved


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "\\": "\\"}.get(m.group(1), m.group(1)), text)


def oracle_tokens(tool, path):
    out = subprocess.run([tool, path, "FPC"], capture_output=True, timeout=60).stdout.decode("latin-1")
    tokens, error = [], None
    for line in out.splitlines():
        parts = line.split("\t")
        if parts[0] == "error":
            error = parts[1] if len(parts) > 1 else ""
            continue
        if len(parts) < 5 or line.startswith("#"):
            continue
        tokens.append((int(parts[0]), int(parts[1]), parts[2], parts[3], unescape(parts[4])))
    return tokens, error


def our_runs(tool, paths):
    out = subprocess.run([tool, "fpc", *paths], capture_output=True, check=True).stdout.decode("latin-1")
    runs, current = {}, None
    for line in out.splitlines():
        if line.startswith("file "):
            current = runs.setdefault(line[5:], collections.defaultdict(list))
            continue
        parts = line.split("\t")
        if len(parts) == 4:
            current[int(parts[0])].append((int(parts[1]), int(parts[2]), parts[3]))
    return runs


def kind_at(runs, row, col):
    for start, length, kind in runs.get(row, ()):
        if start <= col < start + length:
            return kind, length
    return "plain", 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--fpcsrc", default="/usr/share/fpcsrc")
    ap.add_argument("--limit", type=int, default=0, help="only the first N sources")
    ap.add_argument("--examples", type=int, default=4)
    args = ap.parse_args()

    versions = sorted(d for d in os.listdir(args.fpcsrc) if os.path.isdir(os.path.join(args.fpcsrc, d)))
    src = os.path.join(args.fpcsrc, versions[-1]) if versions and versions[-1][0].isdigit() else args.fpcsrc
    reserved = compiler_reserved_words(os.path.join(src, "compiler"))
    ours_tool = os.path.join(args.build, "vornikel_runs")
    if not os.access(ours_tool, os.X_OK):
        sys.exit("compare.py: no %s (cmake --build %s --target vornikel_runs)" % (ours_tool, args.build))

    work_dir = tempfile.TemporaryDirectory(prefix="vornikel-oracle-")  # removed at exit
    work = work_dir.name
    build = subprocess.run(["fpc", "-O2", "-FU" + work, "-FE" + work, os.path.join(HERE, "passrc_tokens.pp")],
                           capture_output=True, text=True)
    oracle = os.path.join(work, "passrc_tokens")
    if build.returncode != 0 or not os.access(oracle, os.X_OK):
        sys.exit("compare.py: fpc could not build passrc_tokens:\n" + build.stdout[-2000:])

    files = []
    for d, _, names in os.walk(src):
        files += [os.path.join(d, n) for n in names if n.endswith((".pas", ".pp", ".inc"))]
    files.sort()
    if args.limit:
        files = files[: args.limit]

    agree = collections.Counter()
    total = collections.Counter()
    differ = collections.defaultdict(list)  # (kind, what we said) -> examples
    differ_count = collections.Counter()
    extent_total, extent_agree = collections.Counter(), collections.Counter()
    errors = 0
    over_reserved = collections.Counter()  # words we bold as reserved that the compiler does not reserve

    def one(path):
        return path, oracle_tokens(oracle, path)

    batch = 200
    with ThreadPoolExecutor(max_workers=2) as pool:
        for b in range(0, len(files), batch):
            chunk = files[b : b + batch]
            ours = our_runs(ours_tool, chunk)
            for path, (tokens, error) in pool.map(one, chunk):
                errors += error is not None
                runs = ours.get(path, {})
                try:
                    with open(path, "rb") as f:
                        data = f.read()
                except OSError:
                    continue
                # Lines as both scanners split them; a byte-order mark is not part of our first line.
                lines = re.split(r"\r\n|\r|\n", data.decode("latin-1"))
                bom = 3 if data.startswith(b"\xef\xbb\xbf") else 0
                for row, col, mode, kind, text in tokens:
                    line = lines[row - 1] if row - 1 < len(lines) else ""
                    at = line[col - 1 : col + 2]
                    ours_col = col - bom if row == 1 else col
                    if kind_at(runs, row, ours_col)[0] == "asm":
                        # Inside an asm body, which we style as one: the library reads Pascal tokens there.
                        total["inside asm"] += 1
                        continue
                    if kind == "comment":
                        expected = "directive" if at.startswith("{$") or at.startswith("(*$") else "comment"
                    elif kind == "word":
                        if mode not in reserved:
                            continue
                        if text.upper() not in reserved[mode]:
                            ours_kind, _ = kind_at(runs, row, ours_col)
                            total["not reserved"] += 1
                            if ours_kind == "reserved":
                                over_reserved[text.lower()] += 1
                                differ_count[("not reserved", ours_kind)] += 1
                                if len(differ[("not reserved", ours_kind)]) < args.examples:
                                    differ[("not reserved", ours_kind)].append((path, row, col, line.strip()[:100]))
                            else:
                                agree["not reserved"] += 1
                            continue
                        expected = "reserved"
                    elif kind == "string" and text.startswith("^"):
                        # ^A as a character: the library's guess, which the compiler makes only where a
                        # pointer type cannot stand (in `P = ^T` it reads a pointer).
                        expected = "caret string"
                    else:
                        expected = kind
                    ours_kind, length = kind_at(runs, row, ours_col)
                    total[expected] += 1
                    if ours_kind == expected or (expected == "caret string" and ours_kind == "string"):
                        agree[expected] += 1
                        if expected in ("string", "number") and "\n" not in text:
                            extent_total[expected] += 1
                            extent_agree[expected] += length == len(text)
                            if length != len(text):
                                key = (expected + " extent", "another length")
                                differ_count[key] += 1
                                if len(differ[key]) < args.examples:
                                    differ[key].append((path, row, col, line.strip()[:100]))
                    else:
                        differ_count[(expected, ours_kind)] += 1
                        if len(differ[(expected, ours_kind)]) < args.examples:
                            differ[(expected, ours_kind)].append((path, row, col, line.strip()[:100]))
            print("  %d of %d files" % (min(b + batch, len(files)), len(files)), file=sys.stderr)

    print("Sources: %d files of %s (.pas, .pp, .inc); the library stopped early on %d of them." % (len(files), src, errors))
    print()
    print("%-14s %10s %10s %8s" % ("kind", "tokens", "agree", "%"))
    for kind in ("reserved", "not reserved", "comment", "directive", "string", "number", "caret string",
                 "inside asm"):
        if total[kind]:
            print("%-14s %10d %10d %8.3f" % (kind, total[kind], agree[kind], 100.0 * agree[kind] / total[kind]))
    for kind in ("string", "number"):
        if extent_total[kind]:
            print("%-14s %10d %10d %8.3f   (same extent, single-line tokens)"
                  % (kind + " extent", extent_total[kind], extent_agree[kind], 100.0 * extent_agree[kind] / extent_total[kind]))
    print()
    print("Differences (library's kind -> ours: count, examples):")
    for key, count in differ_count.most_common():
        print("  %s -> %s: %d" % (key[0], key[1], count))
        for path, row, col, text in differ[key]:
            print("      %s:%d:%d  %s" % (os.path.relpath(path, src), row, col, text))
    if over_reserved:
        print()
        print("Words we bold as reserved that the compiler does not reserve there:",
              ", ".join("%s (%d)" % kv for kv in over_reserved.most_common(12)))


if __name__ == "__main__":
    main()
