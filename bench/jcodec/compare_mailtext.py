#!/usr/bin/env python3
"""Decoding the encoded words of 10,000 subject lines: mailtext's
DecodeEncodedWords (BM_DecodeSubjects of mailtext_bench) against Python's
email.header (str(make_header(decode_header(line)))) on the same lines, in
one run.

usage: compare_mailtext.py [--bench PATH] [--lines N] [--runs N] [--work DIR]

The lines mix UTF-8 B words folded in two, lower-case utf-8 Q words,
ISO-2022-JP B words and plain text. The table shows the median time of N
runs for all lines and the ratio (the target is at least 20x).
"""
import argparse
import base64
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from email.header import decode_header, make_header

WORDS = ["日本語", "会議", "資料", "送信", "確認", "お知らせ", "件名", "予定", "😀"]


def subject_lines(count, seed=2047):
    rng = random.Random(seed)
    lines = []
    for i in range(count):
        text = "".join(rng.choice(WORDS) for _ in range(6))
        kind = rng.randrange(4)
        if kind == 0:
            data = text.encode("utf-8")
            half = len(text) // 2
            a = base64.b64encode(text[:half].encode()).decode()
            b = base64.b64encode(text[half:].encode()).decode()
            line = "Re: =?UTF-8?B?%s?=\r\n =?UTF-8?B?%s?=" % (a, b)
        elif kind == 1:
            q = "".join("=%02X" % c for c in text.encode("utf-8"))
            line = "=?utf-8?q?%s?= (%d)" % (q, i)
        elif kind == 2:
            jis = text.replace("😀", "").encode("iso2022_jp")
            line = "Fw: =?ISO-2022-JP?B?%s?=" % base64.b64encode(jis).decode()
        else:
            line = "[list %d] plain subject line" % i
        lines.append(line)
    return lines


def python_seconds(lines, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        for line in lines:
            str(make_header(decode_header(line.replace("\r\n", ""))))
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def mailtext_seconds(bench, path, runs):
    env = dict(os.environ, MAILTEXT_SUBJECTS=path)
    out = subprocess.run(
        [bench, "--benchmark_filter=BM_DecodeSubjects$", "--benchmark_format=json",
         "--benchmark_repetitions=%d" % runs, "--benchmark_report_aggregates_only=true"],
        env=env, check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
            return b["real_time"] * unit
    raise SystemExit("no median in the benchmark output")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", default=os.path.join(here, "../../build/bench/jcodec/mailtext_bench"))
    ap.add_argument("--lines", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--work", default=None)
    args = ap.parse_args()

    lines = subject_lines(args.lines)
    with tempfile.TemporaryDirectory(dir=args.work) as work:
        path = os.path.join(work, "subjects.txt")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            for line in lines:
                f.write(line.replace("\r\n", "\\r\\n") + "\n")
        ours = mailtext_seconds(args.bench, path, args.runs)
    theirs = python_seconds(lines, args.runs)
    print("%-36s %12s" % ("decoder (%d lines)" % len(lines), "median ms"))
    print("%-36s %12.2f" % ("mailtext DecodeEncodedWords", ours * 1e3))
    print("%-36s %12.2f" % ("python email.header", theirs * 1e3))
    ratio = theirs / ours
    print("ratio %.1fx (target at least 20x): %s" % (ratio, "met" if ratio >= 20 else "NOT met"))
    return 0 if ratio >= 20 else 1


if __name__ == "__main__":
    sys.exit(main())
