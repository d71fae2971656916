#!/usr/bin/env python3
"""Writes the seed corpus of volumes_fuzz into fuzz/corpus/volumes/ and its dictionary
fuzz/volumes.dict. Each seed is a byte with the pattern's length, a byte with the label's, the
pattern, the label, and the bytes of a VOLID file. Run it again to renew them; its output is
committed."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus", "volumes")

SEEDS = {
    "quoted": (b"DISK?", b"Program Disk 1", b'"DISK1"\r\n'),
    "no_quotes": (b"DISK1", b"Disk 1", b"DISK1\r\n"),
    "closing_quote": (b"DI*", b"Disk", b'DISK1"\r\n'),
    "any": (b"*.*", b"Program Disk 1", b'"APP"\r\n'),
    "long_name": (b"ABCDEFGHIJKLMNOPQR", b"Disk", b'"ABCDEFGHIJKLMNOPQRSTUVWXYZ"\r\n'),
    "ctrl_z": (b"DI", b"Disk", b'"DI\x1aSK"\r\n'),
    "nul": (b"DI", b"Disk", b'"DI\x00SK"\r\n'),
    "words_after": (b"DISK3", b"A label of many words, longer than the window holds" * 2,
                    b'"DISK2" extra words\r\nsecond line\r\n'),
    "long_pattern": (b"P" * 60, b"", b'"N"\r\n'),
    "empty": (b"", b"", b""),
}

DICT = ['"\\""', '"*"', '"?"', '"*.*"', '"\\x0d\\x0a"', '"\\x0a"', '"\\x1a"', '"\\x00"',
        '"\\x02"', '"DISK1"', '"DISK?"']


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (pattern, label, volid) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([len(pattern), len(label)]) + pattern + label + volid)
    with open(os.path.join(ROOT, "fuzz", "volumes.dict"), "w") as f:
        f.write("\n".join(DICT) + "\n")


if __name__ == "__main__":
    main()
