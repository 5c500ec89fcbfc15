#!/usr/bin/env python3
"""Whole-process speed of jconv (the JCODEC library) against nkf, iconv,
coreutils base64 and sharutils uudecode, on the same 64 MiB files in one run.

usage: compare_tools.py [--jconv PATH] [--work DIR] [--runs N] [--size MIB]
                        [--out DIR]

Each command reads its input file and writes to /dev/null (or to a file in
--out DIR); the table shows the median of N runs in MiB/s of input, and for
each jconv row the ratio to every peer of the same operation with the ratio
the targets ask for.
"""
import argparse
import base64
import filecmp
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

MIB = 1 << 20


def japanese_sample(seed, chars):
    """A random Japanese text of JIS X 0208 characters and ASCII words,
    without half-width katakana, backslash or tilde (which iconv maps
    to other characters)."""
    rng = random.Random(seed)
    kanji = []
    for row in range(0x21, 0x75):
        for cell in range(0x21, 0x7F):
            try:
                ch = bytes([0x1B, 0x24, 0x42, row, cell, 0x1B, 0x28, 0x42]).decode("iso2022_jp")
                if len(ch) == 1 and len(ch.encode("shift_jis")) == 2 and \
                        ch.encode("euc_jp") == bytes([row | 0x80, cell | 0x80]):
                    kanji.append(ch)
            except (UnicodeDecodeError, UnicodeEncodeError):
                pass
    ascii_ = [chr(c) for c in range(0x20, 0x7F) if chr(c) not in "\\~"]
    out, made, column = [], 0, 0
    while made < chars:
        run = rng.randint(1, 12)
        if rng.random() < 0.7:
            piece = "".join(rng.choice(kanji) for _ in range(run))
            column += 2 * run
        else:
            piece = "".join(rng.choice(ascii_) for _ in range(run))
            column += run
        out.append(piece)
        made += run
        if column >= 72:
            out.append("\n")
            column = 0
    return "".join(out) + "\n"


def prepare(work, size_mib):
    os.makedirs(work, exist_ok=True)
    stamp = os.path.join(work, "ready-v2-%d" % size_mib)
    if os.path.exists(stamp):
        return
    sample = japanese_sample(1, 300000)
    # The same text in each code: as many copies as fill size_mib in Shift_JIS.
    reps = max(1, size_mib * MIB // len(sample.encode("shift_jis")))
    for suffix, codec in (("sjis", "shift_jis"), ("euc", "euc_jp"), ("jis", "iso2022_jp")):
        block = sample.encode(codec)
        with open(os.path.join(work, "text." + suffix), "wb") as f:
            for _ in range(reps):
                f.write(block)
    # Binary data sized so that its base64 text is about size_mib MiB.
    data = random.Random(2).randbytes(size_mib * MIB * 3 // 4)
    with open(os.path.join(work, "data.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(work, "data.b64"), "wb") as f:
        f.write(base64.encodebytes(data))  # 76-character lines
    with open(os.path.join(work, "data.uue"), "wb") as f:
        subprocess.run(["uuencode", os.path.join(work, "data.bin"), "data.bin"],
                       stdout=f, check=True)
    open(stamp, "w").close()


def timed(cmd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        r = subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if r.returncode != 0:
            raise SystemExit("failed (%d): %s\n%s" % (r.returncode, cmd, r.stderr.decode()))
    return statistics.median(times)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--jconv", default=os.path.join(root, "build", "tools", "jconv", "jconv"))
    ap.add_argument("--work", default="/tmp/jcodec-compare")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--size", type=int, default=64, help="file size in MiB")
    ap.add_argument("--out", default=None, help="write outputs here instead of /dev/null")
    args = ap.parse_args()
    for tool in ("nkf", "iconv", "base64", "uudecode", "uuencode"):
        if shutil.which(tool) is None:
            raise SystemExit("missing peer: " + tool)
    if not os.access(args.jconv, os.X_OK):
        raise SystemExit("jconv not found at %s (use --jconv)" % args.jconv)
    prepare(args.work, args.size)
    w = lambda name: os.path.join(args.work, name)
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    sink = (lambda name: os.path.join(args.out, name)) if args.out else (lambda name: "/dev/null")
    j = args.jconv

    # (operation, input, [(tool, command, target ratio of jconv over it)])
    cases = [
        ("SJIS->EUC", "text.sjis", "-S -e", "-f SHIFT_JIS -t EUC-JP"),
        ("SJIS->JIS", "text.sjis", "-S -j", "-f SHIFT_JIS -t ISO-2022-JP"),
        ("EUC->SJIS", "text.euc", "-E -s", "-f EUC-JP -t SHIFT_JIS"),
        ("JIS->SJIS", "text.jis", "-J -s", "-f ISO-2022-JP -t SHIFT_JIS"),
    ]
    table = []
    for op, src, opts, iconv in cases:
        table.append((op, src, [
            ("jconv", "%s %s %s > %s" % (j, opts, w(src), sink("conv")), None),
            ("nkf", "nkf %s %s > %s" % (opts, w(src), sink("conv")), 10),
            ("iconv", "iconv %s %s > %s" % (iconv, w(src), sink("conv")), 5),
        ]))
    for src in ("text.sjis", "text.euc"):
        table.append(("guess " + src.split(".")[1].upper(), src, [
            ("jconv", "%s --guess %s" % (j, w(src)), None),
            ("nkf", "nkf --guess %s" % w(src), 10),
        ]))
    table.append(("base64 encode", "data.bin", [
        ("jconv", "%s --base64-encode %s %s" % (j, w("data.bin"), sink("b64")), None),
        ("base64", "base64 %s > %s" % (w("data.bin"), sink("b64")), 1),
    ]))
    table.append(("base64 decode", "data.b64", [
        ("jconv", "%s --base64-decode %s %s" % (j, w("data.b64"), sink("bin")), None),
        ("base64", "base64 -d %s > %s" % (w("data.b64"), sink("bin")), 2),
    ]))
    table.append(("uudecode", "data.uue", [
        ("jconv", "%s --uudecode %s %s" % (j, w("data.uue"), sink("bin")), None),
        ("uudecode", "uudecode -o %s %s" % (sink("bin"), w("data.uue")), 5),
    ]))

    # Speed must not change a byte: jconv's results against the same text in
    # the other codes, and the decoders against the original data.
    checks = [("-S -e", "text.sjis", "text.euc"), ("-S -j", "text.sjis", "text.jis"),
              ("-E -s", "text.euc", "text.sjis"), ("-J -s", "text.jis", "text.sjis")]
    for opts, src, want in checks:
        got = subprocess.run("%s %s %s" % (j, opts, w(src)), shell=True, check=True,
                             stdout=subprocess.PIPE).stdout
        with open(w(want), "rb") as f:
            if got != f.read():
                raise SystemExit("jconv %s %s differs from %s" % (opts, src, want))
    scratch = os.path.join(args.work, "check.bin")
    for mode, src in (("--base64-decode", "data.b64"), ("--uudecode", "data.uue")):
        subprocess.run([j, mode, w(src), scratch], check=True)
        if not filecmp.cmp(scratch, w("data.bin"), shallow=False):
            raise SystemExit("jconv %s %s differs from data.bin" % (mode, src))
    os.remove(scratch)

    print("%-15s %-9s %10s %10s %8s %6s" % ("operation", "tool", "MiB/s", "ratio", "target", "met"))
    all_met = True
    for op, src, tools in table:
        size = os.path.getsize(w(src)) / MIB
        speeds = {}
        for tool, cmd, _ in tools:
            timed(cmd, 1)  # warm the page cache
            speeds[tool] = size / timed(cmd, args.runs)
        print("%-15s %-9s %10.0f" % (op, "jconv", speeds["jconv"]))
        for tool, _, target in tools[1:]:
            ratio = speeds["jconv"] / speeds[tool]
            met = ratio >= target
            all_met &= met
            print("%-15s %-9s %10.0f %9.1fx %7sx %6s" % (
                "", tool, speeds[tool], ratio, target, "yes" if met else "NO"))
    print("all targets met" if all_met else "some targets NOT met")
    return 0 if all_met else 1


sys.exit(main())
