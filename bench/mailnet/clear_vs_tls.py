#!/usr/bin/env python3
"""The clear and the TLS paths of MAILNET on the same workloads, run in turn
so that the load of the machine falls on both alike:

  receive     receive_inbox: 2,000 messages of 4-40 KB from dovecot, in the
              clear and over POP3S
  submit      outbox_send: SendAll of 1,000 queued messages to aiosmtpd
              (tests/mailnet/smtp_sink.py), in the clear and with STARTTLS
              and AUTH

Runs alternate (clear, TLS, clear, TLS, ...). For each path it prints the
mean wall time, our process's CPU time and the server's CPU time, so that
time spent waiting (on the peer, the disk or the machine) shows apart from
work. With --old-library DIR the runs alternate between the build's
libmailnet.so and the one in DIR (a copy from before a change).

usage: clear_vs_tls.py --build DIR [--runs N] [--messages N]
                       [--submissions N] [--old-library DIR]

Run it with the Debian python (/usr/bin/python3), which has aiosmtpd.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "bench", "mavo3", "compose"))
sys.path.insert(0, os.path.join(ROOT, "bench", "mavo3", "store"))
import compare_peers as peers  # noqa: E402
from compare_receive import make_certs  # noqa: E402


def cpu_of(pid):
    """User and system time of a running process and of its children it has
    waited for, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return sum(int(x) for x in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def timed(cmd, env, server_pid):
    """Wall time, our CPU time and the server's CPU time of one run."""
    server = cpu_of(server_pid)
    before = os.times()
    start = time.monotonic()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=env)
    wall = time.monotonic() - start
    after = os.times()
    ours = (after.children_user + after.children_system - before.children_user -
            before.children_system)
    return wall, ours, cpu_of(server_pid) - server


def variants(args):
    """(label suffix, environment) of each library compared."""
    env = dict(os.environ, MAVO_PASSWORD="secret")
    if not args.old_library:
        return [("", env)]
    return [(" old", dict(env, LD_LIBRARY_PATH=args.old_library)), (" new", env)]


def run_turns(turns, runs):
    """Runs every (label, command, env, server pid) `runs` times in turn."""
    results = {}
    for _ in range(runs):
        for label, cmd, env, pid, prepare in turns:
            prepare()
            results.setdefault(label, []).append(timed(cmd, env, pid))
    return results


def receive(args, work, ca, cert, key):
    rng = random.Random(4)
    chars = peers.japanese_chars()
    messages = [peers.make_message(n, rng, chars) for n in range(1, args.messages + 1)]
    tool = os.path.join(args.build, "bench", "mavo3", "store", "receive_inbox")
    home = os.path.join(work, "receivehome")
    dovecot = peers.Dovecot(work, messages, tls=(cert, key))
    try:
        turns = []
        for suffix, env in variants(args):
            for tls in (False, True):
                cmd = [tool, home, str(dovecot.tls_port if tls else dovecot.port), "bench"]
                if tls:
                    cmd += ["tls", ca]
                turns.append(("receive, %s%s" % ("POP3S" if tls else "clear", suffix), cmd,
                              env, dovecot.proc.pid,
                              lambda: shutil.rmtree(home, ignore_errors=True)))
        # One run of each first, so that dovecot's indexes exist.
        run_turns(turns, 1)
        return run_turns(turns, args.runs)
    finally:
        dovecot.stop()


def submit(args, work, cert, key, ca):
    tool = os.path.join(args.build, "bench", "mavo3", "compose", "outbox_send")
    template = os.path.join(work, "outbox")
    os.makedirs(template)
    subprocess.run([tool, "fill", template, str(args.submissions), "5"], check=True)
    sink_script = os.path.join(ROOT, "tests", "mailnet", "smtp_sink.py")
    tls_port, clear_port = peers.free_port(), peers.free_port()
    sinks = {}
    for tls, port, extra in ((True, tls_port, ["--tls", cert, key, "--auth", "bench", "secret"]),
                             (False, clear_port, [])):
        d = os.path.join(work, "sink%d" % port)
        os.makedirs(d)
        sinks[tls] = subprocess.Popen([sys.executable, sink_script, str(port), d] + extra,
                                      start_new_session=True, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
    home = os.path.join(work, "sendhome")

    def fresh_outbox():
        shutil.rmtree(home, ignore_errors=True)
        shutil.copytree(template, home)

    try:
        for port in (tls_port, clear_port):
            if not peers.wait_port(port):
                raise RuntimeError("smtp_sink.py did not start")
        turns = []
        for suffix, env in variants(args):
            for tls in (False, True):
                cmd = [tool, "send", home, str(tls_port if tls else clear_port)]
                if tls:
                    cmd += ["tls", ca, "bench"]
                turns.append(("submit, %s%s" % ("STARTTLS+AUTH" if tls else "clear", suffix),
                              cmd, env, sinks[tls].pid, fresh_outbox))
        return run_turns(turns, args.runs)
    finally:
        for s in sinks.values():
            peers.stop_group(s)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the CMake build directory")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--messages", type=int, default=2000)
    ap.add_argument("--submissions", type=int, default=1000)
    ap.add_argument("--old-library", help="a directory holding an earlier libmailnet.so")
    args = ap.parse_args()
    if not shutil.which("dovecot") or not shutil.which("openssl"):
        sys.exit("missing dovecot or openssl (Debian package list: deps/debian-packages.txt)")
    work = tempfile.mkdtemp(prefix="mavoclear")
    try:
        ca, cert, key = make_certs(os.path.join(work, "certs"))
        results = receive(args, work, ca, cert, key)
        results.update(submit(args, work, cert, key, ca))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("\n%-34s %8s %8s %8s %8s" % ("path", "wall s", "ours s", "server s", "waiting"))
    for label, rows in results.items():
        n = len(rows)
        wall, ours, server = (sum(r[i] for r in rows) / n for i in range(3))
        print("%-34s %8.3f %8.3f %8.3f %8.3f" % (label, wall, ours, server,
                                                 max(0.0, wall - ours - server)))
    print("\n(dovecot's CPU is that of its master and the session processes it has "
          "reaped, so a run's share can show in the next one)")


if __name__ == "__main__":
    main()
