"""An SMTP server for the tests: aiosmtpd on loopback that stores every
message it accepts.

For each message N (0001, 0002, ...) it writes N.eml (the DATA as received,
dot-stuffing removed) and N.env (lines "helo <name>", "from <addr>",
"rcpt <addr>", "session <k>" and "helos <count in the session so far>").
A recipient containing "refuse" is refused with 550.

usage: smtp_sink.py PORT DIR
"""
import asyncio
import os
import sys

from aiosmtpd.controller import Controller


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
        return "250 Message accepted"


def main():
    port = int(sys.argv[1])
    directory = sys.argv[2]
    controller = Controller(Sink(directory), hostname="127.0.0.1", port=port,
                            decode_data=False, data_size_limit=None)
    controller.start()
    loop = asyncio.new_event_loop()
    try:
        loop.run_forever()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
