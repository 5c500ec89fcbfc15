#!/usr/bin/env python3
"""Sending a queued outbox of 1,000 messages of 2-20 KB to aiosmtpd on
loopback: outbox_send (SendAll over one connection, journal and outbox
updates included) against msmtp started once per message with the same
messages. Prints both times and the ratio (above 1: we are faster).

usage: compare_outbox.py --build DIR [--messages N] [--runs N]
Run it with the Debian python (/usr/bin/python3), which has aiosmtpd.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "mailnet"))
from compare_peers import free_port, wait_port  # noqa: E402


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
        ours, peer = [], []
        for run in range(args.runs):
            home = os.path.join(work, "home%d" % run)
            os.makedirs(home)
            subprocess.run([tool, "fill", home, str(args.messages), str(run)], check=True)
            # msmtp gets the same stored messages, option lines left out.
            emls = []
            for n, m in enumerate(mailbox_messages(os.path.join(home, "FORDER", "送信ﾄﾚｲ"))):
                lines = m.split(b"\r\n")
                while lines and lines[0].split(b":")[0] in (b"MailCode", b"Type", b"OutBoxSave"):
                    lines.pop(0)
                path = os.path.join(work, "m%d.eml" % n)
                with open(path, "wb") as f:
                    f.write(b"\r\n".join(lines))
                emls.append(path)
            t = time.monotonic()
            subprocess.run([tool, "send", home, str(port)], check=True, stdout=subprocess.DEVNULL)
            ours.append(time.monotonic() - t)
            t = time.monotonic()
            for path in emls:
                with open(path, "rb") as f:
                    subprocess.run(["msmtp", "-C", "/dev/null", "--host=127.0.0.1",
                                    "--port=%d" % port, "--auth=off", "--tls=off",
                                    "--from=from@example.com", "to@example.com"],
                                   stdin=f, check=True)
            peer.append(time.monotonic() - t)
        o, p = sum(ours) / len(ours), sum(peer) / len(peer)
        print("send %d queued messages: outbox_send %.2f s, msmtp one run each %.2f s, "
              "ratio %.1fx" % (args.messages, o, p, p / o))
    finally:
        os.killpg(sink.pid, signal.SIGTERM)
        sink.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
