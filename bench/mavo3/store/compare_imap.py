#!/usr/bin/env python3
"""The first synchronisation of an IMAP inbox, and one with nothing changed,
against mbsync into a maildir, on the same dovecot on loopback, in one run:

  first       imap_sync_inbox (the program's IMAP synchronisation: the fetch
              into the spool, its journal, the append to "受信ﾄﾚｲ" with its
              index, the folder's state) into an empty home against
              `mbsync -a` into an empty maildir (as its users run it:
              Sync All, fsync on): 10,000 messages of 4-40 KB in mixed kanji
              codes; the floor is one UID FETCH of every message read and
              dropped (the least a client can do for the same mail)
  unchanged   the same two again with nothing new on the server

Runs alternate in pairs (ours, mbsync, floor). For each command: wall time,
CPU time (user + system of the process) and peak memory (maximum resident
set size), the median of the runs.

usage: compare_imap.py --build DIR [--work DIR] [--runs N] [--messages N]
"""
import argparse
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench", "mailnet"))
import compare_peers as peers  # noqa: E402


def timed(argv, env=None, work="."):
    """Runs a command under GNU time; (wall seconds, CPU seconds, peak RSS
    in MiB). The peak is the command's own: time forks a small process of
    its own before the command replaces it."""
    out = os.path.join(work, "time.out")
    subprocess.run(["/usr/bin/time", "-f", "%e %U %S %M", "-o", out] + argv, env=env,
                   stdout=subprocess.DEVNULL, check=True)
    with open(out) as f:
        wall, user, system, rss = f.read().split()[-4:]
    return float(wall), float(user) + float(system), int(rss) / 1024.0


def floor_fetch(port):
    """Every message with one UID FETCH, read and dropped."""
    s = socket.create_connection(("127.0.0.1", port))
    f = s.makefile("rb")

    def until(tag):
        while True:
            line = f.readline()
            if not line:
                raise RuntimeError("closed")
            if line.startswith(tag + b" "):
                return
            if line.rstrip().endswith(b"}"):
                n = int(line[line.rindex(b"{") + 1:line.rstrip().rindex(b"}")])
                while n > 0:
                    n -= len(f.read(min(n, 1 << 20)))

    f.readline()
    s.sendall(b"a LOGIN bench secret\r\n")
    until(b"a")
    s.sendall(b"b SELECT INBOX\r\n")
    until(b"b")
    s.sendall(b"c UID FETCH 1:* (BODY.PEEK[])\r\n")
    until(b"c")
    s.sendall(b"d LOGOUT\r\n")
    s.close()


def mbsync_config(work, port, maildir):
    path = os.path.join(work, "mbsyncrc")
    with open(path, "w") as f:
        f.write("""IMAPAccount bench
Host 127.0.0.1
Port %d
User bench
Pass secret
SSLType None
AuthMechs LOGIN

IMAPStore remote
Account bench

MaildirStore local
Path %s/
Inbox %s/INBOX

Channel inbox
Far :remote:
Near :local:
Patterns INBOX
Create Near
SyncState *
""" % (port, maildir, maildir))
    return path


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--work")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--messages", type=int, default=10000)
    args = ap.parse_args()
    ours = os.path.join(args.build, "bench", "mavo3", "store", "imap_sync_inbox")
    if not os.path.exists(ours):
        sys.exit("missing %s: build the imap_sync_inbox target first" % ours)
    if not shutil.which("mbsync"):
        sys.exit("mbsync is missing (Debian package isync)")
    work = args.work or tempfile.mkdtemp(prefix="mavoimapbench")
    os.makedirs(work, exist_ok=True)
    rng = random.Random(31)
    chars = peers.japanese_chars()
    messages = [peers.make_message(n, rng, chars) for n in range(1, args.messages + 1)]
    total = sum(len(m) for m in messages)
    dovecot = peers.Dovecot(work, messages, imap=True)
    env = dict(os.environ, MAVO_PASSWORD="secret")
    home = os.path.join(work, "home")
    maildir = os.path.join(work, "maildir")
    rc = mbsync_config(work, dovecot.imap_port, maildir)
    # -q: its warning about the password in the clear (loopback) is not
    # wanted on every run.
    mbsync = ["mbsync", "-qq", "-c", rc, "-a"]
    ourcmd = [ours, home, str(dovecot.imap_port), "bench"]
    try:
        # Dovecot builds its indexes on the first session; one fetch first.
        floor_fetch(dovecot.imap_port)
        rows = {"first": {"ours": [], "mbsync": [], "floor": []},
                "unchanged": {"ours": [], "mbsync": []}}
        for _ in range(args.runs):
            shutil.rmtree(home, ignore_errors=True)
            rows["first"]["ours"].append(timed(ourcmd, env=env, work=work))
            shutil.rmtree(maildir, ignore_errors=True)
            os.makedirs(maildir)
            rows["first"]["mbsync"].append(timed(mbsync, work=work))
            start = time.monotonic()
            floor_fetch(dovecot.imap_port)
            rows["first"]["floor"].append((time.monotonic() - start, 0.0, 0.0))
        fetched = stored = 0
        for sub in ("cur", "new"):
            d = os.path.join(maildir, "INBOX", sub)
            for name in os.listdir(d):
                fetched += 1
                stored += os.path.getsize(os.path.join(d, name))
        for _ in range(max(args.runs, 5)):
            rows["unchanged"]["ours"].append(timed(ourcmd, env=env, work=work))
            rows["unchanged"]["mbsync"].append(timed(mbsync, work=work))
    finally:
        dovecot.stop()
    print("%d messages, %.1f MB; mbsync stored %d files (%.1f MB)"
          % (args.messages, total / 1e6, fetched, stored / 1e6))
    print("%-10s %-8s %10s %10s %12s" % ("sync", "who", "wall s", "CPU s", "peak MiB"))
    for kind, who in rows.items():
        for name, runs in who.items():
            print("%-10s %-8s %10.3f %10.3f %12.1f" % (
                kind, name, median([r[0] for r in runs]), median([r[1] for r in runs]),
                median([r[2] for r in runs])))
    first = rows["first"]
    print("first synchronisation: mbsync / ours = %.2f (wall)"
          % (median([r[0] for r in first["mbsync"]]) / median([r[0] for r in first["ours"]])))


if __name__ == "__main__":
    main()
