#!/usr/bin/env python3
"""Writes a table of header values and their decoding by Python's email
package (the header parser of email.policy.default, which follows RFC 2047
on white space; email.header's make_header puts a space between words of
different charsets), one case a line:
hex(value) TAB hex(UTF-8 of the decoded text).

usage: header_reference.py [--seed N] [--count N]

The values mix plain words and encoded words in six charsets, B and Q in
any case, white space of one to three blanks, and folded lines (the
reference sees them unfolded). Characters
are chosen that every decoder maps alike (no wave dash, backslash or tilde).
"""
import argparse
import base64
import random
import sys
from email.policy import default as policy

CHARSETS = {
    "utf-8": "utf-8",
    "iso-2022-jp": "iso2022_jp",
    "shift_jis": "shift_jis",
    "euc-jp": "euc_jp",
    "us-ascii": "ascii",
    "iso-8859-1": "latin-1",
}
JAPANESE = "あいうえおかきくけこアイウエオカキクケコ日本語件名会議資料送信受信確認"
LATIN = "éèàçüöÄÖß"
ASCII = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:!()-"


def random_case(rng, s):
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in s)


def text_for(rng, charset):
    if charset in ("utf-8",):
        pool = JAPANESE + LATIN + ASCII + "😀🎉"
    elif charset in ("us-ascii",):
        pool = ASCII + " "
    elif charset == "iso-8859-1":
        pool = LATIN + ASCII
    else:
        pool = JAPANESE + ASCII
    return "".join(rng.choice(pool) for _ in range(rng.randint(1, 12)))


def q_encode(data):
    out = []
    for b in data:
        c = chr(b)
        if c == " ":
            out.append("_")
        elif c.isalnum() and b < 0x80:
            out.append(c)
        else:
            out.append("=%02X" % b)
    return "".join(out)


def encoded_word(rng):
    name = rng.choice(list(CHARSETS))
    data = text_for(rng, name).encode(CHARSETS[name])
    if rng.random() < 0.5:
        enc, body = "B", base64.b64encode(data).decode()
    else:
        enc, body = "Q", q_encode(data)
    return "=?%s?%s?%s?=" % (random_case(rng, name), rng.choice([enc, enc.lower()]), body)


def plain_word(rng):
    return "".join(rng.choice(ASCII) for _ in range(rng.randint(1, 8)))


def header_value(rng):
    pieces = []
    for _ in range(rng.randint(1, 6)):
        if rng.random() < 0.7:
            pieces.append((True, encoded_word(rng)))
        else:
            pieces.append((False, plain_word(rng)))
    out = pieces[0][1]
    for (was_word, _), (is_word, p) in zip(pieces, pieces[1:]):
        # Between a plain word and an encoded one the white space stays;
        # one space keeps the table readable.
        if was_word == is_word:
            blank = rng.choice([" ", " ", "  ", "\t", " \t "])
        else:
            blank = " "
        out += ("\r\n" + blank if rng.random() < 0.3 else blank) + p
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=2047)
    ap.add_argument("--count", type=int, default=2000)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    for _ in range(args.count):
        value = header_value(rng)
        unfolded = value.replace("\r\n", "")
        want = str(policy.header_factory("Subject", unfolded))
        sys.stdout.write("%s\t%s\n" % (value.encode().hex(), want.encode().hex()))


if __name__ == "__main__":
    main()
