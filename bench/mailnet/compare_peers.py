#!/usr/bin/env python3
"""Whole-process speed of MAILNET's command-line tools against the peers
users would pick, against the same servers on loopback in one run:

  retrieval   popfetch (POPREAD) against fetchmail delivering to a BSMTP
              file: 2,000 messages of 4-40 KB in mixed kanji codes, fetched
              from dovecot and kept on the server
  submission  smtpsend (SMTPMAIL) against msmtp: 1,000 messages to
              aiosmtpd; smtpsend sends them on one connection as the program
              sends its outbox, msmtp (which sends one message per run) is
              started once per message; a second row starts smtpsend once
              per message too

usage: compare_peers.py --build DIR [--work DIR] [--runs N] [--messages N]
                        [--submissions N]

Prints the mean of N runs (hyperfine) for each command and the ratio of
peer time to ours (above 1: we are faster). Run it with the Debian python
(/usr/bin/python3), which has aiosmtpd.
"""
import argparse
import grp
import json
import os
import pwd
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_port(port, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def japanese_chars():
    """JIS X 0208 hiragana and kanji that the three codes all map one to one."""
    chars = []
    for row in [0x24] + list(range(0x30, 0x50)):
        for cell in range(0x21, 0x7F):
            raw = bytes([0x1B, 0x24, 0x42, row, cell, 0x1B, 0x28, 0x42])
            try:
                ch = raw.decode("iso2022_jp")
                if len(ch) == 1 and ch.encode("euc_jp") == bytes([row | 0x80, cell | 0x80]):
                    chars.append(ch)
            except UnicodeError:
                pass
    return chars


def body_text(rng, chars, size):
    lines, total = [], 0
    while total < size:
        if rng.random() < 0.15:
            line = " ".join(rng.choice(["mail", "meeting", "2024", "report", "ok"])
                            for _ in range(rng.randint(3, 10)))
        else:
            line = "".join(rng.choice(chars) for _ in range(rng.randint(10, 36)))
        lines.append(line)
        total += len(line.encode("euc_jp")) + 2
    return "\r\n".join(lines) + "\r\n"


CODECS = [("iso2022_jp", "iso-2022-jp"), ("shift_jis", None), ("euc_jp", None),
          ("ascii", "us-ascii")]


def make_message(n, rng, chars):
    codec, charset = rng.choices(CODECS, weights=[5, 2, 2, 1])[0]
    size = rng.randint(4 * 1024, 40 * 1024)
    if codec == "ascii":
        body = "\r\n".join("line %d of message %d with plain text" % (i, n)
                           for i in range(size // 40)) + "\r\n"
    else:
        body = body_text(rng, chars, size)
    ctype = "text/plain" + ("; charset=%s" % charset if charset else "")
    head = ("From: sender%d@example.com\r\nTo: bench@example.com\r\n"
            "Subject: message %d\r\nDate: Mon, 1 Jan 2024 09:00:00 +0900\r\n"
            "Message-ID: <%d.bench@example.com>\r\nMIME-Version: 1.0\r\n"
            "Content-Type: %s\r\n\r\n" % (n, n, n, ctype))
    return head.encode("ascii") + body.encode(codec)


class Dovecot:
    """dovecot with `messages` for the user "bench" (password "secret");
    with `tls` (certificate and key files) also a POP3S listener on
    `tls_port`; with `imap` also IMAP on `imap_port`."""

    def __init__(self, work, messages, tls=None, imap=False):
        self.dir = os.path.join(work, "dovecot")
        self.port = free_port()
        self.tls_port = free_port() if tls else None
        self.imap_port = free_port() if imap else None
        root = os.geteuid() == 0
        if root:
            pw = pwd.getpwnam("dovecot")
            uid, gid = pw.pw_uid, pw.pw_gid
            internal, group, login = "dovecot", "dovecot", "dovenull"
            os.chmod(work, 0o711)
        else:
            uid, gid = os.geteuid(), os.getegid()
            internal = login = pwd.getpwuid(uid).pw_name
            group = grp.getgrgid(gid).gr_name
        md = os.path.join(self.dir, "mail", "bench", "Maildir")
        for sub in ("cur", "new", "tmp"):
            os.makedirs(os.path.join(md, sub))
        for n, m in enumerate(messages, 1):
            with open(os.path.join(md, "cur", "%d.M%dP1.bench:2," % (1000000000 + n, n)),
                      "wb") as f:
                f.write(m)
        for sub in ("run", "state"):
            os.makedirs(os.path.join(self.dir, sub))
        if root:
            for dirpath, dirnames, filenames in os.walk(os.path.join(self.dir, "mail")):
                for name in [dirpath] + [os.path.join(dirpath, x) for x in filenames]:
                    os.chown(name, uid, gid)
        conf = os.path.join(self.dir, "dovecot.conf")
        d = self.dir
        if tls:
            ssl = "ssl = yes\nssl_cert = <%s\nssl_key = <%s\n" % tls
            pop3s = ("  inet_listener pop3s {\n    address = 127.0.0.1\n"
                     "    port = %d\n    ssl = yes\n  }\n" % self.tls_port)
        else:
            ssl, pop3s = "ssl = no\n", ""
        with open(conf, "w") as f:
            f.write(f"""base_dir = {d}/run
state_dir = {d}/state
log_path = {d}/dovecot.log
protocols = pop3{" imap" if imap else ""}
listen = 127.0.0.1
{ssl}disable_plaintext_auth = no
auth_mechanisms = plain
default_internal_user = {internal}
default_internal_group = {group}
default_login_user = {login}
first_valid_uid = {uid}
mail_location = maildir:{d}/mail/%u/Maildir
passdb {{
  driver = static
  args = password=secret
}}
userdb {{
  driver = static
  args = uid={uid} gid={gid} home={d}/mail/%u
}}
service pop3-login {{
  inet_listener pop3 {{
    address = 127.0.0.1
    port = {self.port}
  }}
{pop3s}}}
service anvil {{
  chroot =
}}
""")
            if imap:
                f.write(f"""service imap-login {{
  inet_listener imap {{
    address = 127.0.0.1
    port = {self.imap_port}
  }}
}}
""")
        self.proc = subprocess.Popen(["dovecot", "-F", "-c", conf], start_new_session=True,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if (not wait_port(self.port) or (tls and not wait_port(self.tls_port))
                or (imap and not wait_port(self.imap_port))):
            raise RuntimeError("dovecot did not start; see " + d + "/dovecot.log")

    def stop(self):
        stop_group(self.proc)


def stop_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def hyperfine(work, name, commands, runs, prepare=None, warmup=1):
    out = os.path.join(work, name + ".json")
    cmd = ["hyperfine", "--style", "basic", "--warmup", str(warmup), "--runs", str(runs),
           "--export-json", out]
    if prepare:
        cmd += ["--prepare", prepare]
    for label, command in commands:
        cmd += ["-n", label, command]
    subprocess.run(cmd, check=True, stdout=sys.stderr)
    with open(out) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="the CMake build directory")
    ap.add_argument("--work", help="a directory for the servers and files (default: temporary)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--messages", type=int, default=2000)
    ap.add_argument("--submissions", type=int, default=1000)
    args = ap.parse_args()
    popfetch = os.path.join(args.build, "tools", "popfetch", "popfetch")
    smtpsend = os.path.join(args.build, "tools", "smtpsend", "smtpsend")
    for tool in (popfetch, smtpsend):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s: build the popfetch and smtpsend targets first" % tool)
    for peer in ("dovecot", "fetchmail", "msmtp", "hyperfine"):
        if not shutil.which(peer):
            sys.exit("missing %s (Debian package list: deps/debian-packages.txt)" % peer)

    work = args.work or tempfile.mkdtemp(prefix="mavobench")
    os.makedirs(work, exist_ok=True)
    rng = random.Random(4)
    chars = japanese_chars()
    messages = [make_message(n, rng, chars) for n in range(1, args.messages + 1)]
    total = sum(len(m) for m in messages)
    results = []
    dovecot = Dovecot(work, messages)
    try:
        spool = os.path.join(work, "hostmail.$$$")
        bsmtp = os.path.join(work, "fetchmail.bsmtp")
        home = os.path.join(work, "fetchmailhome")
        os.makedirs(home)
        rc = os.path.join(home, "fetchmailrc")
        with open(rc, "w") as f:
            f.write('set no syslog\nset no bouncemail\n'
                    'poll 127.0.0.1 protocol pop3 port %d auth password\n'
                    '  user "bench" password "secret" is "%s" here\n'
                    '  options keep fetchall no rewrite sslproto ""\n'
                    % (dovecot.port, pwd.getpwuid(os.geteuid()).pw_name))
        os.chmod(rc, 0o600)
        ours = "MAVO_PASSWORD=secret %s -p %d -a 127.0.0.1 bench '%s' >/dev/null" % (
            popfetch, dovecot.port, spool)
        peer = ("FETCHMAILHOME='%s' fetchmail -f '%s' --bsmtp '%s' -s 2>/dev/null; "
                "test $? -le 1" % (home, rc, bsmtp))
        # One checked run of each first: both must have fetched every message.
        subprocess.run(ours, shell=True, check=True)
        subprocess.run(peer, shell=True, check=True)
        got = os.path.getsize(spool)
        peer_got = os.path.getsize(bsmtp) if os.path.exists(bsmtp) else 0
        with open(spool, "rb") as f:
            fetched = sum(1 for line in f if line == b".\r\n")
        print("popfetch: %d messages, %d bytes; fetchmail's BSMTP file: %d bytes"
              % (fetched, got, peer_got), file=sys.stderr)
        if fetched != len(messages) or peer_got < total:
            raise RuntimeError("a client did not fetch every message")
        r = hyperfine(work, "retrieval", [("popfetch", ours), ("fetchmail", peer)], args.runs,
                      prepare="rm -f '%s' '%s'" % (spool, bsmtp))
        results.append(("retrieve %d messages (%.1f MB)" % (len(messages), total / 1e6),
                        r["popfetch"], r["fetchmail"], "popfetch", "fetchmail"))
    finally:
        dovecot.stop()

    port = free_port()
    sink = subprocess.Popen([sys.executable, "-m", "aiosmtpd", "-n", "-l",
                             "127.0.0.1:%d" % port, "-c", "aiosmtpd.handlers.Sink"],
                            start_new_session=True, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if not wait_port(port):
            raise RuntimeError("aiosmtpd did not start")
        text = body_text(random.Random(7), chars, 8 * 1024)
        body = os.path.join(work, "body.txt")
        with open(body, "wb") as f:
            f.write(text.encode("shift_jis"))
        # The same message, as smtpsend builds it, for msmtp.
        eml = os.path.join(work, "message.eml")
        import email.header
        subject = email.header.Header("会議のお知らせ", "iso-2022-jp").encode()
        with open(eml, "wb") as f:
            f.write(("From: <from@example.com>\r\nTo: to@example.com\r\nMIME-Version: 1.0\r\n"
                     "Subject: %s\r\nContent-Type: text/plain; charset=iso-2022-jp\r\n"
                     "X-Mailer: msmtp\r\n\r\n" % subject).encode("ascii") +
                    text.encode("iso2022_jp"))
        n = args.submissions
        loop = "i=0; while [ $i -lt %d ]; do %%s || exit 1; i=$((i+1)); done" % n
        ours_one_session = "%s -p %d -c jis -s 会議のお知らせ 127.0.0.1 from@example.com " \
                           "to@example.com '%s' -n %d >/dev/null" % (smtpsend, port, body, n)
        ours_per_message = loop % ("%s -p %d -c jis -s 会議のお知らせ 127.0.0.1 "
                                   "from@example.com to@example.com '%s' >/dev/null"
                                   % (smtpsend, port, body))
        peer = loop % ("msmtp -C /dev/null --host=127.0.0.1 --port=%d --auth=off --tls=off "
                       "--from=from@example.com to@example.com < '%s'" % (port, eml))
        r = hyperfine(work, "submission",
                      [("smtpsend, one connection", ours_one_session),
                       ("smtpsend, one run per message", ours_per_message),
                       ("msmtp, one run per message", peer)],
                      max(1, args.runs // 2), warmup=0)
        results.append(("submit %d messages" % n, r["smtpsend, one connection"],
                        r["msmtp, one run per message"], "smtpsend (one connection)", "msmtp"))
        results.append(("submit %d messages" % n, r["smtpsend, one run per message"],
                        r["msmtp, one run per message"], "smtpsend (one run each)", "msmtp"))
    finally:
        stop_group(sink)

    print("\n%-36s %-28s %10s %-12s %10s %8s" % ("task", "ours", "s", "peer", "s",
                                                "ratio"))
    for task, o, p, oname, pname in results:
        print("%-36s %-28s %10.3f %-12s %10.3f %8.2f" % (task, oname, o["mean"], pname,
                                                      p["mean"], p["mean"] / o["mean"]))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
