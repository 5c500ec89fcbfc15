#!/usr/bin/python3
"""A second device on the test IMAP server, through Python's imaplib.

usage: imap_device.py PORT USER PASSWORD COMMAND [ARGS...]
  uids [FOLDER]                  one line per message: "<uid> <flags>"
  store UID (+|-) FLAG [FOLDER]  adds or removes a flag
  append FOLDER FILE [FLAGS]     appends a file's bytes; prints the new UID
  delete UID [FOLDER]            marks the message \\Deleted and expunges it
  fetch UID [FOLDER]             the message's bytes on standard output
  folders                        one line per folder: "<name> <attributes>"
  create FOLDER                  creates a folder
"""
import imaplib
import re
import sys


def main():
    port, user, password, command, *args = sys.argv[1:]
    m = imaplib.IMAP4("127.0.0.1", int(port))
    m.login(user, password)
    if command == "folders":
        typ, data = m.list()
        for line in data:
            text = line.decode()
            attrs = text[1:text.index(")")]
            name = text.rsplit(" ", 1)[1].strip('"')
            print(name, attrs)
        return
    if command == "create":
        m.create(args[0])
        return
    if command == "append":
        folder, path = args[0], args[1]
        flags = args[2] if len(args) > 2 else None
        with open(path, "rb") as f:
            data = f.read()
        typ, resp = m.append(folder, flags, None, data)
        found = re.search(rb"APPENDUID \d+ (\d+)", resp[0] or b"")
        print(found.group(1).decode() if found else "0")
        return
    folder = "INBOX"
    if command == "uids":
        folder = args[0] if args else folder
    elif command in ("store",):
        folder = args[3] if len(args) > 3 else folder
    elif command in ("delete", "fetch"):
        folder = args[1] if len(args) > 1 else folder
    m.select(folder)
    if command == "uids":
        typ, data = m.uid("FETCH", "1:*", "(UID FLAGS)")
        for item in data:
            if not item:
                continue
            text = item.decode() if isinstance(item, bytes) else item[0].decode()
            uid = re.search(r"UID (\d+)", text).group(1)
            flags = re.search(r"FLAGS \(([^)]*)\)", text).group(1)
            print(uid, flags)
    elif command == "store":
        uid, sign, flag = args[0], args[1], args[2]
        m.uid("STORE", uid, sign + "FLAGS", "(" + flag + ")")
    elif command == "delete":
        m.uid("STORE", args[0], "+FLAGS", "(\\Deleted)")
        m.expunge()
    elif command == "fetch":
        typ, data = m.uid("FETCH", args[0], "(BODY.PEEK[])")
        sys.stdout.buffer.write(data[0][1])
    m.logout()


if __name__ == "__main__":
    main()
