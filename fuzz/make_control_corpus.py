#!/usr/bin/env python3
"""Writes the seed corpus of control_fuzz into fuzz/corpus/control/ and its dictionary
fuzz/control.dict. Each seed is one byte of settings (bit 0 a monochrome display, bits 1-3
the command line), a line of keys (a byte per key, bit 7 set: typed ahead), and a control
file. Run it again to renew them; its output is committed."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus", "control")
EXAMPLE = os.path.join(ROOT, "examples", "install", "disk1", "INSTALL.CTL")


def lines(*ls):
    return ("\r\n".join(ls) + "\r\n").encode("latin-1")


SEEDS = {
    "screen": (0, b"x", lines(
        'TITLE "ORBA Payroll"', 'STATUS "Copying" "files"', 'INSTRUCT "2Second line"',
        'INSTRUCT "Centred \x02bright\x02 text"', 'LOG "one"', 'LOG_UPDATE "DONE" "1"',
        'SAVE_SCREEN', 'CLEAR_SCREEN', 'RESTORE_SCREEN', 'PAUSE "5Press a key"')),
    "log_scroll": (1, b"", lines(*['LOG "line %d"' % i for i in range(10)],
                                 'LOG_UPDATE "IN PROCESS" "10 files"')),
    "jumps": (2, b"yN", lines(
        'GOTO "A"', 'BOGUS', '', ' indented', ':a', 'IFMONO "M"', 'ASK "Go?" "YyNn"',
        'IFRESPONSE "Yy" "M"', ';x', ':M', 'IFEXIST "\\INSTALL.CTL" "E"', 'IF_NOT_EXIST "\\X" "E"',
        ':E', 'IFCURRENT "\\*.*" "F"', ':F', 'IFREMOTE "G"', ':G', '; done', 'EXIT')),
    "long_lines": (4, b"C", ("REM " + "x" * 123 + "\r\nREM " + "y" * 300 + "\r\n" +
                             'TITLE "' + "T" * 100 + '"\r\n').encode()),
    "files": (0, b"CCCCYC", lines(
        'COPY "\\INSTALL.CTL" "\\A.TXT"', 'CLONE "\\A.TXT" "\\B.TXT"', 'CLONE "\\A.TXT" "\\B.TXT"',
        'CD_DEST "\\ORBA.PRG\\SUB"', 'TOUCH_FILE', 'TOUCH_FILE', 'COPY_CHILD "\\" "Child"',
        'ADOPT_CHILD "\\" "Adopt"', 'REN "\\B.TXT" "\\C.TXT"', 'DEL "\\A.TXT"',
        'COPY "\\..\\X" "\\..\\Y"', 'LOAD_VOL "DISK?" "Disk 1"', 'COPYSUBS "*" "All"',
        'LOAD_APPLICATION', 'NEXT_APPLICATION')),
    "unterminated": (6, b"\xc3q", b'LOG "no closing quote\r\nSTATUS "a" "b\nASK "q" "\x1a'),
    "interrupt": (8, b"\xf8\xc3", lines('LOG "a"', 'LOG "b"')),
    "unknown": (10, b"", lines('COPY "\\A" "\\B"')),
    "many_lines": (12, b"", lines(*['REM'] * 201)),
}

DICT = ["TITLE", "STATUS", "COPYSUBS", "COPY_CHILD", "ADOPT_CHILD", "LOAD_VOL",
        "LOAD_APPLICATION", "NEXT_APPLICATION", "LOG", "LOG_UPDATE", "SYSTEM", "SAVE_SCREEN",
        "RESTORE_SCREEN", "CLEAR_SCREEN", "COPY", "CLONE", "DEL", "REN", "GOTO", "IFMONO",
        "IFEXIST", "IF_NOT_EXIST", "IFCURRENT", "INSTRUCT", "ASK", "IFRESPONSE", "TOUCH_FILE",
        "IFREMOTE", "CD_DEST", "UNZIP", "PAUSE", "EXIT", "REM", "; ", ":", "\\x22", "\\x0d\\x0a",
        "\\x02", "\\x1a", "\\\\INSTALL.CTL", "*.*"]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    with open(EXAMPLE, "rb") as f:
        SEEDS["example"] = (0, b"\x0dy", f.read())
    for name, (settings, keys, control) in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(bytes([settings]) + keys + b"\n" + control)
    with open(os.path.join(ROOT, "fuzz", "control.dict"), "w") as f:
        f.write("# Command words and bytes of control files (written by make_control_corpus.py).\n")
        for word in DICT:
            f.write('"%s"\n' % word)


main()
