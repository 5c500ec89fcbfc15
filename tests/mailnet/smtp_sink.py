"""An SMTP server for the tests: aiosmtpd on loopback that stores every
message it accepts.

For each message N (0001, 0002, ...) it writes N.eml (the DATA as received,
dot-stuffing removed) and N.env (lines "helo <name>", "from <addr>",
"rcpt <addr>", "session <k>" and "helos <count in the session so far>").
A recipient containing "refuse" is refused with 550. A message to a recipient
containing "vanish" is stored, and then the connection is closed without a
reply to its final dot: the server has it, the client cannot know.

Options: --tls CERT KEY offers STARTTLS and requires it before MAIL;
--smtps speaks TLS from the first byte instead; --auth USER PASSWORD
requires a login with these (PLAIN or LOGIN); --v6 listens on ::1 as well.

usage: smtp_sink.py PORT DIR [options]
"""
import asyncio
import os
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


class Sink:
    def __init__(self, directory):
        self.directory = directory
        self.count = 0
        self.sessions = 0

    async def handle_HELO(self, server, session, envelope, hostname):
        if not hasattr(session, "mavo_id"):
            self.sessions += 1
            session.mavo_id = self.sessions
            session.mavo_helos = 0
        session.mavo_helos += 1
        session.host_name = hostname
        return "250 {}".format(server.hostname)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "refuse" in address:
            return "550 5.1.1 recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.directory, "%04d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("helo %s\n" % session.host_name)
            f.write("from %s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("rcpt %s\n" % r)
            f.write("session %d\n" % getattr(session, "mavo_id", 0))
            f.write("helos %d\n" % getattr(session, "mavo_helos", 0))
        os.rename(base + ".eml.part", base + ".eml")
        if any("vanish" in r for r in envelope.rcpt_tos):
            server.transport.abort()
        return "250 Message accepted"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (getattr(auth_data, "login", None) == self.user
              and getattr(auth_data, "password", None) == self.password)
        return AuthResult(success=ok, handled=False)


def main():
    port = int(sys.argv[1])
    directory = sys.argv[2]
    args = sys.argv[3:]
    options = dict(decode_data=False, data_size_limit=None)
    smtps = None
    v6 = False
    while args:
        a = args.pop(0)
        if a == "--tls":
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.pop(0), args.pop(0))
            options.update(tls_context=context, require_starttls=True)
        elif a == "--smtps":
            smtps = options.pop("tls_context")
            options.pop("require_starttls")
        elif a == "--auth":
            options.update(authenticator=Authenticator(args.pop(0), args.pop(0)),
                           auth_required=True, auth_require_tls=True)
        elif a == "--v6":
            v6 = True
    if smtps is not None and "authenticator" in options:
        # aiosmtpd counts only STARTTLS as TLS; this connection is TLS all along.
        options["auth_require_tls"] = False
    sink = Sink(directory)
    hosts = ["127.0.0.1"] + (["::1"] if v6 else [])
    controllers = [Controller(sink, hostname=h, port=port, ssl_context=smtps, **options)
                   for h in hosts]
    for c in controllers:
        c.start()
    loop = asyncio.new_event_loop()
    try:
        loop.run_forever()
    finally:
        for c in controllers:
            c.stop()


if __name__ == "__main__":
    main()
