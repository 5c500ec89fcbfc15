"""Reads one stored message with Python's email package and prints what the
tests check, one fact per line as KEY=HEX, HEX being the UTF-8 (or raw)
bytes of the value:

  header.N.name, header.N.raw, header.N.text   header lines in order; text is
                                               the value with encoded words
                                               decoded
  type, boundary                               Content-Type and its boundary
  part.N.type, part.N.filename, part.N.bytes, part.N.text
                                               the message (N=0) or each part
                                               of a multipart message (N=1..);
                                               bytes after transfer decoding,
                                               text decoded with the charset
                                               given or CODEC
  closed                                       1 when the multipart body ends
                                               with its closing delimiter
  date.epoch, date.offset                      the Date line read by
                                               email.utils (seconds since the
                                               epoch, zone in seconds east);
                                               absent when it does not parse
  msgid.id, msgid.defects                      the Message-ID as the default
                                               policy parses it, and how many
                                               defects it found
  strict.NAME, strict.NAME.defects             From, To, Cc and Subject as the
                                               default policy reads them (name
                                               in lower case), and the defects
                                               it found in each
  strict.part.N.text, strict.part.N.filename,  each leaf part (N=0..) as the
  strict.part.N.bytes, strict.part.N.defects   default policy reads it:
                                               get_content() of a text part,
                                               get_filename(), the decoded
                                               bytes, and the defects found

usage: mail_judge.py FILE CODEC
"""
import email
import email.header
import email.policy
import email.utils
import sys


def out(key, value):
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogateescape")
    sys.stdout.write("%s=%s\n" % (key, value.hex()))


def decoded(raw):
    # The chunks joined as they stand: an encoded word right next to plain
    # text (name="=?...?=.txt") reads as one text, as mail readers show it.
    text = ""
    for data, charset in email.header.decode_header(raw):
        if isinstance(data, bytes):
            data = data.decode(charset or "ascii", "replace")
        text += data
    return text


def part_facts(n, part, codec):
    out("part.%d.type" % n, part.get_content_type())
    name = part.get_param("name")
    if name is not None:
        out("part.%d.filename" % n, decoded(name))
    data = part.get_payload(decode=True) or b""
    out("part.%d.bytes" % n, data)
    if part.get_content_maintype() == "text":
        out("part.%d.text" % n, data.decode(part.get_content_charset() or codec, "replace"))


def strict_facts(strict):
    for name in ("From", "To", "Cc", "Subject"):
        value = strict.get(name)
        if value is not None:
            out("strict.%s" % name.lower(), str(value))
            out("strict.%s.defects" % name.lower(), str(len(value.defects)))
    leaves = [p for p in strict.walk() if not p.is_multipart()]
    for n, part in enumerate(leaves):
        filename = part.get_filename()
        if filename is not None:
            out("strict.part.%d.filename" % n, filename)
        out("strict.part.%d.bytes" % n, part.get_payload(decode=True) or b"")
        if part.get_content_maintype() == "text":
            out("strict.part.%d.text" % n, part.get_content())
        out("strict.part.%d.defects" % n, str(len(part.defects)))


def main():
    path, codec = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        raw = f.read()
    msg = email.message_from_bytes(raw)
    for i, (name, value) in enumerate(msg.items()):
        out("header.%d.name" % i, name)
        out("header.%d.raw" % i, value)
        out("header.%d.text" % i, decoded(value))
    date = msg.get("Date")
    if date is not None:
        try:
            when = email.utils.parsedate_to_datetime(date)
            if when.tzinfo is not None:
                out("date.epoch", str(int(when.timestamp())))
                out("date.offset", str(int(when.utcoffset().total_seconds())))
        except (TypeError, ValueError):
            pass
    strict = email.message_from_bytes(raw, policy=email.policy.default)
    msgid = strict.get("Message-ID")
    if msgid is not None:
        out("msgid.id", str(msgid))
        out("msgid.defects", str(len(msgid.defects)))
    strict_facts(strict)
    out("type", msg.get_content_type())
    if msg.is_multipart():
        boundary = msg.get_boundary()
        out("boundary", boundary)
        out("closed", "1" if ("--" + boundary + "--").encode() in raw else "0")
        for n, part in enumerate(msg.get_payload(), start=1):
            part_facts(n, part, codec)
    else:
        part_facts(0, msg, codec)


if __name__ == "__main__":
    main()
