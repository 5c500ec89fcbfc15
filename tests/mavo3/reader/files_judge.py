#!/usr/bin/env python3
"""Reads messages with Python's email package (the default policy) and prints,
for each, its files and its plain texts as the reader should see them:

  message PATH
  file NAME TYPE DATA     a leaf that is not shown text, in message order,
                          inside attached messages too; NAME the file name
                          (RFC 2231 and RFC 2047 forms decoded) or "-", DATA
                          the content after transfer decoding
  text TEXT               a text/plain leaf that is shown, decoded by its
                          charset

Every value but TYPE is hex of its UTF-8 (or raw) bytes.

usage: files_judge.py FILE...
"""
import email
import email.policy
import sys


def is_shown_text(part, whole):
    if part.get_content_maintype() != "text" or part.get_content_subtype() not in ("plain", "html"):
        return False
    if part.get_content_disposition() == "attachment":
        return False
    cte = str(part.get("content-transfer-encoding", "7bit")).strip().lower()
    if cte not in ("7bit", "8bit", "binary", "base64", "quoted-printable"):
        return False
    return whole or part.get_filename() is None


def leaves(part, whole, out):
    """Leaves of `part` in order; `whole`: the part is a whole message."""
    if part.is_multipart() and part.get_content_type() != "message/rfc822":
        for sub in part.iter_parts():
            leaves(sub, False, out)
    elif part.get_content_type() == "message/rfc822":
        for inner in part.get_payload():
            leaves(inner, True, out)
    else:
        out.append((part, whole))


def hexed(value):
    if isinstance(value, str):
        value = value.encode("utf-8")
    return value.hex()


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            msg = email.message_from_binary_file(f, policy=email.policy.default)
        print("message", path)
        found = []
        leaves(msg, True, found)
        for part, whole in found:
            if is_shown_text(part, whole):
                if part.get_content_subtype() == "plain":
                    print("text", hexed(part.get_content()))
                continue
            name = part.get_filename()
            data = part.get_payload(decode=True) or b""
            print("file", hexed(name) if name else "-", part.get_content_type(), hexed(data))


if __name__ == "__main__":
    main()
