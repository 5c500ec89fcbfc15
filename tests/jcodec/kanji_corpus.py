"""Writes one random Japanese text in Shift_JIS, EUC-JP and ISO-2022-JP, as
Python's own codecs encode it: JIS X 0208 characters (no half-width
katakana) mixed with ASCII words and line ends.

usage: kanji_corpus.py SEED CHARACTERS OUTPUT-PREFIX
writes OUTPUT-PREFIX.sjis, .euc and .jis
"""
import random
import sys


def jis_x_0208_characters():
    chars = []
    for row in range(0x21, 0x7F):
        for cell in range(0x21, 0x7F):
            jis = bytes([0x1B, 0x24, 0x42, row, cell, 0x1B, 0x28, 0x42])
            try:
                text = jis.decode("iso2022_jp")
                sjis = text.encode("shift_jis")
                euc = text.encode("euc_jp")
            except (UnicodeDecodeError, UnicodeEncodeError):
                continue
            # Keep characters that all three codecs map alike.
            if len(text) == 1 and euc == bytes([row | 0x80, cell | 0x80]) and \
                    sjis.decode("shift_jis") == text and len(sjis) == 2:
                chars.append(text)
    return chars


def main():
    seed, count, prefix = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    kanji = jis_x_0208_characters()
    ascii_ = [chr(c) for c in range(0x20, 0x7F)]
    parts = []
    made = 0
    while made < count:
        run = rng.randint(1, 24)
        choice = rng.random()
        if choice < 0.55:
            parts.append("".join(rng.choice(kanji) for _ in range(run)))
        elif choice < 0.9:
            parts.append("".join(rng.choice(ascii_) for _ in range(run)))
        else:
            parts.append(rng.choice(["\r\n", "\n", "\t", " "]))
        made += run
    text = "".join(parts)
    for suffix, codec in (("sjis", "shift_jis"), ("euc", "euc_jp"), ("jis", "iso2022_jp")):
        with open(prefix + "." + suffix, "wb") as f:
            f.write(text.encode(codec))


main()
