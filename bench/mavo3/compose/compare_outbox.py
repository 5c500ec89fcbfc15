#!/usr/bin/env python3
"""Sending a queued outbox of 1,000 messages of 2-20 KB to aiosmtpd on
loopback: outbox_send (SendAll over one connection, journal and outbox
updates included) with messages that go as ISO-2022-JP and with messages of
the same sizes that go as UTF-8 (base64 text, encoded words), against msmtp
started once per message with the same messages, and against the floor: the
same messages, already in their wire form, written over one connection by
Python's smtplib. The four run in turn in every run, the order rotating.
Prints the mean times and the ratios, and the processor time outbox_send
itself used on each kind (the wall time is mostly the server's).

usage: compare_outbox.py --build DIR [--messages N] [--runs N]
Run it with the Debian python (/usr/bin/python3), which has aiosmtpd.
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mailnet"))
from compare_peers import free_port, wait_port  # noqa: E402

FLOOR = """
import smtplib, sys
port, listing = int(sys.argv[1]), sys.argv[2]
s = smtplib.SMTP("127.0.0.1", port)
for path in open(listing).read().split():
    with open(path, "rb") as f:
        s.sendmail("from@example.com", ["to@example.com"], f.read())
s.quit()
"""


def mailbox_messages(path):
    """The messages of a mailbox file as bytes with dot-stuffing removed."""
    out, cur = [], []
    with open(path, "rb") as f:
        for line in f:
            if line == b".\r\n":
                out.append(b"".join(cur))
                cur = []
            else:
                cur.append(line[1:] if line.startswith(b"..") else line)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--messages", type=int, default=1000)
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    tool = os.path.join(args.build, "bench", "mavo3", "compose", "outbox_send")
    if not shutil.which("msmtp"):
        sys.exit("msmtp is not installed")
    work = tempfile.mkdtemp(prefix="mavobench")
    port = free_port()
    sink = subprocess.Popen([sys.executable, "-m", "aiosmtpd", "-n", "-l",
                             "127.0.0.1:%d" % port, "-c", "aiosmtpd.handlers.Sink"],
                            start_new_session=True, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if not wait_port(port):
            sys.exit("aiosmtpd did not start")
        times = {"jis": [], "utf8": [], "msmtp": [], "floor": []}
        cpu = {"jis": [], "utf8": []}
        for run in range(args.runs):
            homes = {}
            for kind in ("jis", "utf8"):
                homes[kind] = os.path.join(work, "%s%d" % (kind, run))
                os.makedirs(homes[kind])
                fill = [tool, "fill", homes[kind], str(args.messages), str(run)]
                subprocess.run(fill + (["utf8"] if kind == "utf8" else []), check=True)
            # msmtp and the floor get the same stored messages, option lines
            # left out.
            emls = []
            for n, m in enumerate(
                    mailbox_messages(os.path.join(homes["jis"], "FORDER", "送信ﾄﾚｲ"))):
                lines = m.split(b"\r\n")
                while lines and lines[0].split(b":")[0] in (b"MailCode", b"Type", b"OutBoxSave"):
                    lines.pop(0)
                path = os.path.join(work, "m%d.eml" % n)
                with open(path, "wb") as f:
                    f.write(b"\r\n".join(lines))
                emls.append(path)
            listing = os.path.join(work, "emls.txt")
            with open(listing, "w") as f:
                f.write("\n".join(emls))

            def ours(kind):
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                subprocess.run([tool, "send", homes[kind], str(port)], check=True,
                               stdout=subprocess.DEVNULL)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpu[kind].append(after.ru_utime + after.ru_stime - before.ru_utime -
                                 before.ru_stime)

            def msmtp():
                for path in emls:
                    with open(path, "rb") as f:
                        subprocess.run(["msmtp", "-C", "/dev/null", "--host=127.0.0.1",
                                        "--port=%d" % port, "--auth=off", "--tls=off",
                                        "--from=from@example.com", "to@example.com"],
                                       stdin=f, check=True)

            def floor():
                subprocess.run([sys.executable, "-c", FLOOR, str(port), listing], check=True)

            steps = [("jis", lambda: ours("jis")), ("utf8", lambda: ours("utf8")),
                     ("msmtp", msmtp), ("floor", floor)]
            steps = steps[run % len(steps):] + steps[:run % len(steps)]
            for name, step in steps:
                t = time.monotonic()
                step()
                times[name].append(time.monotonic() - t)
        mean = {k: sum(v) / len(v) for k, v in times.items()}
        used = {k: sum(v) / len(v) for k, v in cpu.items()}
        print("send %d queued messages (mean of %d runs): ISO-2022-JP %.2f s, UTF-8 %.2f s "
              "(%.2fx the ISO-2022-JP run), msmtp one run each %.2f s (%.1fx the UTF-8 run), "
              "floor (smtplib, one connection, no encoding) %.2f s"
              % (args.messages, args.runs, mean["jis"], mean["utf8"],
                 mean["utf8"] / mean["jis"], mean["msmtp"], mean["msmtp"] / mean["utf8"],
                 mean["floor"]))
        print("processor time of outbox_send: ISO-2022-JP %.3f s, UTF-8 %.3f s (%.2fx)"
              % (used["jis"], used["utf8"], used["utf8"] / used["jis"]))
    finally:
        os.killpg(sink.pid, signal.SIGTERM)
        sink.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
