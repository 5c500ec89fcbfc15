"""An FTP server for the tests: pyftpdlib as shipped, serving a directory to
one account in the default (active and passive) set-up. RETR of a file whose
name starts with "late" is answered only after three seconds.

usage: ftp_server.py PORT DIR USER PASSWORD
"""
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    def ftp_RETR(self, file):
        if file.rsplit("/", 1)[-1].startswith("late"):
            time.sleep(3)
        return FTPHandler.ftp_RETR(self, file)


def main():
    port = int(sys.argv[1])
    directory, user, password = sys.argv[2], sys.argv[3], sys.argv[4]
    auth = DummyAuthorizer()
    auth.add_user(user, password, directory, perm="elr")
    Handler.authorizer = auth
    server = FTPServer(("127.0.0.1", port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
