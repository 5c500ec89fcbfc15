#!/usr/bin/env python3
"""Receiving and submitting through the program's own paths against the
tools users would pick, on the same servers on loopback, in one run:

  receive     receive_inbox (the receive journal, POPREAD with unique ids
              into the spool, the append to the inbox with its index)
              against fetchmail delivering to an mbox file (formail as its
              mda): 2,000 messages of 4-40 KB in mixed kanji codes from
              dovecot, kept on the server; in the clear, then over POP3S
              against `fetchmail --ssl` (certificates of a CA made here)
  submit      outbox_send (SendAll of 1,000 queued messages of 2-20 KB over
              one connection, STARTTLS and AUTH) against `msmtp --tls` with
              AUTH, one process per message, on aiosmtpd (tests/mailnet's
              smtp_sink.py with --tls and --auth)

It also splits the time of our receive into login (connection, TLS
handshake, login, STAT), network and protocol, conversion (arrival_convert,
the same conversion alone) and store, and gives the TLS share of both
submitters (the same sends to a sink in the clear).

usage: compare_receive.py --build DIR [--work DIR] [--runs N] [--messages N]
                          [--submissions N]

Run it with the Debian python (/usr/bin/python3), which has aiosmtpd.
"""
import argparse
import glob
import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench", "mailnet"))
sys.path.insert(0, os.path.join(ROOT, "bench", "mavo3", "compose"))
import compare_peers as peers  # noqa: E402
from compare_outbox import mailbox_messages  # noqa: E402


def run(cmd):
    subprocess.run(cmd, shell=True, check=True)


def make_certs(d):
    """A CA and a server certificate for localhost and 127.0.0.1."""
    os.makedirs(d)
    q = subprocess.DEVNULL
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "3", "-keyout",
                    d + "/ca.key", "-out", d + "/ca.pem", "-subj", "/CN=Bench CA"],
                   check=True, stdout=q, stderr=q)
    subprocess.run(["openssl", "req", "-new", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "/server.key",
                    "-out", d + "/server.csr", "-subj", "/CN=localhost"],
                   check=True, stdout=q, stderr=q)
    with open(d + "/server.ext", "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    subprocess.run(["openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem",
                    "-CAkey", d + "/ca.key", "-CAcreateserial", "-days", "3", "-sha256",
                    "-extfile", d + "/server.ext", "-out", d + "/server.pem"],
                   check=True, stdout=q, stderr=q)
    return d + "/ca.pem", d + "/server.pem", d + "/server.key"


def mean(xs):
    return sum(xs) / len(xs)


def timed(cmd):
    t = time.monotonic()
    subprocess.run(cmd, shell=True, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - t


def fetchmail_rc(home, port, tls, ca):
    os.makedirs(home, exist_ok=True)
    rc = os.path.join(home, "fetchmailrc")
    options = "keep fetchall no rewrite"
    options += (" ssl sslcertck sslcertfile '%s' sslcommonname localhost" % ca) if tls else ' sslproto ""'
    with open(rc, "w") as f:
        f.write('set no syslog\nset no bouncemail\n'
                'poll localhost via 127.0.0.1 protocol pop3 port %d auth password\n'
                '  user "bench" password "secret" is "%s" here\n'
                '  options %s\n' % (port, pwd.getpwuid(os.geteuid()).pw_name, options))
    os.chmod(rc, 0o600)  # fetchmail refuses a readable one
    return rc


def mbox_count(path):
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        return sum(1 for line in f if line.startswith(b"From "))


def receive(args, work, dovecot, ca, tls, total_messages):
    tool = os.path.join(args.build, "bench", "mavo3", "store", "receive_inbox")
    name = "pop3s" if tls else "pop3"
    port = dovecot.tls_port if tls else dovecot.port
    home = os.path.join(work, name + "home")
    mbox = os.path.join(work, name + ".mbox")
    fhome = os.path.join(work, name + "fetchmail")
    rc = fetchmail_rc(fhome, port, tls, ca)
    ours = "rm -rf '%s'; MAVO_PASSWORD=secret %s '%s' %d bench%s" % (
        home, tool, home, port, (" tls '%s'" % ca) if tls else "")
    peer = ("rm -f '%s'; FETCHMAILHOME='%s' fetchmail -s -f '%s' --mda \"formail >> '%s'\" "
            "2>/dev/null; test $? -le 1" % (mbox, fhome, rc, mbox))
    # A checked run of each: both must have every message.
    out = subprocess.run(ours, shell=True, check=True, capture_output=True, text=True).stdout
    got = int(out.split()[-1])
    run(peer)
    if got != total_messages or mbox_count(mbox) != total_messages:
        raise RuntimeError("%s: ours %d, fetchmail %d of %d messages" % (
            name, got, mbox_count(mbox), total_messages))
    o, p, parts = [], [], []
    for _ in range(args.runs):
        t = time.monotonic()
        out = subprocess.run(ours, shell=True, check=True, capture_output=True,
                             text=True).stdout.split()
        o.append(time.monotonic() - t)
        parts.append({out[i]: float(out[i + 1]) for i in range(0, len(out), 2)})
        p.append(timed(peer))
    split = {k: mean([x[k] for x in parts]) for k in ("login", "fetch", "store")}
    return mean(o), mean(p), split


def submit(args, work, ca, cert, key, sink_script):
    tool = os.path.join(args.build, "bench", "mavo3", "compose", "outbox_send")
    template = os.path.join(work, "outbox")
    os.makedirs(template)
    subprocess.run([tool, "fill", template, str(args.submissions), "5"], check=True)
    emls = []
    for n, m in enumerate(mailbox_messages(os.path.join(template, "FORDER", "送信ﾄﾚｲ"))):
        lines = m.split(b"\r\n")
        while lines and lines[0].split(b":")[0] in (b"MailCode", b"Type", b"OutBoxSave"):
            lines.pop(0)
        path = os.path.join(work, "m%d.eml" % n)
        with open(path, "wb") as f:
            f.write(b"\r\n".join(lines))
        emls.append(path)
    tls_port, clear_port = peers.free_port(), peers.free_port()
    sinks = []
    for port, extra in ((tls_port, ["--tls", cert, key, "--auth", "bench", "secret"]),
                        (clear_port, [])):
        d = os.path.join(work, "sink%d" % port)
        os.makedirs(d)
        sinks.append(subprocess.Popen([sys.executable, sink_script, str(port), d] + extra,
                                      start_new_session=True, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL))
    home = os.path.join(work, "sendhome")
    env = dict(os.environ, MAVO_PASSWORD="secret")
    try:
        for port in (tls_port, clear_port):
            if not peers.wait_port(port):
                raise RuntimeError("smtp_sink.py did not start")

        def ours(tls):
            shutil.rmtree(home, ignore_errors=True)
            shutil.copytree(template, home)
            cmd = [tool, "send", home, str(tls_port if tls else clear_port)]
            if tls:
                cmd += ["tls", ca, "bench"]
            t = time.monotonic()
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=env)
            return time.monotonic() - t

        def msmtp(tls):
            if tls:
                opts = ["--port=%d" % tls_port, "--tls=on", "--tls-starttls=on",
                        "--tls-trust-file=" + ca, "--auth=on", "--user=bench",
                        "--passwordeval=echo secret"]
            else:
                opts = ["--port=%d" % clear_port, "--auth=off", "--tls=off"]
            t = time.monotonic()
            for path in emls:
                with open(path, "rb") as f:
                    subprocess.run(["msmtp", "-C", "/dev/null", "--host=localhost"] + opts +
                                   ["--from=from@example.com", "to@example.com"],
                                   stdin=f, check=True)
            return time.monotonic() - t

        res = {}
        for tls in (True, False):
            res[("ours", tls)] = mean([ours(tls) for _ in range(args.runs)])
            res[("msmtp", tls)] = mean([msmtp(tls) for _ in range(max(1, args.runs // 2))])
        return res
    finally:
        for s in sinks:
            peers.stop_group(s)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the CMake build directory")
    ap.add_argument("--work", help="a directory for the servers and files (default: temporary)")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--messages", type=int, default=2000)
    ap.add_argument("--submissions", type=int, default=1000)
    args = ap.parse_args()
    for peer in ("dovecot", "fetchmail", "formail", "msmtp", "openssl"):
        if not shutil.which(peer):
            sys.exit("missing %s (Debian package list: deps/debian-packages.txt)" % peer)
    work = args.work or tempfile.mkdtemp(prefix="mavobench")
    os.makedirs(work, exist_ok=True)
    ca, cert, key = make_certs(os.path.join(work, "certs"))
    rng = random.Random(4)
    chars = peers.japanese_chars()
    messages = [peers.make_message(n, rng, chars) for n in range(1, args.messages + 1)]
    size = sum(len(m) for m in messages)
    rows, notes = [], []
    dovecot = peers.Dovecot(work, messages, tls=(cert, key))
    try:
        clear = receive(args, work, dovecot, ca, False, len(messages))
        tls = receive(args, work, dovecot, ca, True, len(messages))
        files = sorted(glob.glob(os.path.join(dovecot.dir, "mail", "bench", "Maildir", "cur",
                                              "*")))
    finally:
        dovecot.stop()
    convert = subprocess.run([os.path.join(args.build, "bench", "mailnet", "arrival_convert")] +
                             files, check=True, capture_output=True, text=True).stdout.split()
    conversion = float(convert[1])
    what = "receive %d messages (%.1f MB)" % (len(messages), size / 1e6)
    rows.append((what + ", clear", "receive_inbox", clear[0], "fetchmail+formail", clear[1]))
    rows.append((what + ", POP3S", "receive_inbox", tls[0], "fetchmail --ssl", tls[1]))
    for label, (whole, _, split) in (("clear", clear), ("POP3S", tls)):
        inner = split["login"] + split["fetch"] + split["store"]
        net = split["fetch"] - conversion
        notes.append("our receive, %s: %.2f s in process: login %.1f%%, network and protocol "
                     "%.1f%%, conversion %.1f%%, store %.1f%% (process start and exit %.2f s)"
                     % (label, inner, 100 * split["login"] / inner, 100 * net / inner,
                        100 * conversion / inner, 100 * split["store"] / inner, whole - inner))
    notes.append("TLS handshake (POP3S login less clear login): %.1f ms, %.2f%% of the POP3S "
                 "receive" % (1000 * (tls[2]["login"] - clear[2]["login"]),
                              100 * (tls[2]["login"] - clear[2]["login"]) / tls[0]))

    sub = submit(args, work, ca, cert, key, os.path.join(ROOT, "tests", "mailnet",
                                                         "smtp_sink.py"))
    n = args.submissions
    rows.append(("submit %d messages, STARTTLS+AUTH" % n, "outbox_send", sub[("ours", True)],
                 "msmtp --tls", sub[("msmtp", True)]))
    rows.append(("submit %d messages, clear" % n, "outbox_send", sub[("ours", False)],
                 "msmtp", sub[("msmtp", False)]))
    for who in ("ours", "msmtp"):
        t, c = sub[(who, True)], sub[(who, False)]
        notes.append("%s: %.2f ms per message with TLS and AUTH, TLS and AUTH share %.1f%%"
                     % ("outbox_send" if who == "ours" else "msmtp", 1000 * t / n,
                        100 * (t - c) / t))

    print("\n%-44s %-14s %8s %-18s %8s %7s" % ("task", "ours", "s", "peer", "s", "ratio"))
    for task, oname, o, pname, p in rows:
        print("%-44s %-14s %8.3f %-18s %8.3f %7.2f" % (task, oname, o, pname, p, p / o))
    print()
    for line in notes:
        print(line)
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
