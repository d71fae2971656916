#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/NAME/ from the examples and
the end-to-end fixtures, and the dictionary of the form language (fuzz/forms.dict) from the
keyword table. Run it again when those change; its output is committed."""
import os
import re
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus")
FIX = os.path.join(ROOT, "tests", "e2e", "fixtures")
SEP = b"\xfe\xfd"  # run_fuzz: between the strings file, the foreground and the background


def read(*path):
    with open(os.path.join(ROOT, *path), "rb") as f:
        return f.read()


def body(fixture, name="FG1.KVF.body"):
    """A fixture's form body, with the CR LF line ends a form file has."""
    with open(os.path.join(FIX, fixture, name), "rb") as f:
        return f.read().replace(b"\n", b"\r\n")


def kvf_body(kvf):
    """What follows the header of a KVF file: marker 26, version, two reserved bytes."""
    return kvf[kvf.index(b"\x1a") + 4:]


def lines(*text):
    return b"".join(t.encode("latin-1") + b"\r\n" for t in text)


# One line per keyword, arguments of each kind, labels met and missed.
COMMANDS = lines(
    ".STDPAGELEN(4)", ".MAXPAGELEN(6)", ".MIN_WIDOWS(1)", ".MIN_ORPHANS(1)",
    ".AUTO_NEW_PAGE_ON", ".FONT(3)", ".HMI(25)", ".VMI(50)", ".SAVE(0)",
    ".FILLCHAR(\".\",20,0,0,-1)", ".LEFT_FROM(300)", "Item", ".RIGHT_TO(2000)",
    ".COMMA(1,2)", ".CRLF", ".CENTER_ON(1200)", ".TXTNUM(1)", ".CRLF",
    ".IF_ZERO(3,\"zero\")", "not shown", ":ZERO", ".IF_NOT_WHITE(0,\"named\")",
    ":NAMED  ", ".IF_INA(0,\"I3\",\"opt\")", ":opt", ".IF_EXT(\"8II\",\"ext\")", ":EXT",
    ".IF_FORM(\"STR\",\"form\")", ":FORM", ".BOX_CENTERED_TEXT(1200,2,10,10,20,20)",
    "boxed", ".END_BOX_CENTERED_TEXT", ".JUMP(0)", ".ROWCOL(10,5)", ".COL_REL(3)",
    ".ROW_REL(-1)", ".TRIM_FIELD(4)", ".UPPERCASE", ".FIELD(0)", ".DEFAULTCASE",
    ".WRAP_ON", ".JUSTIFY_ON", ".RIGHT_MARGIN(1500)",
    "a line of words long enough to wrap at the margin more than once over", ".CRLF",
    ".WRAP_OFF", ".TOGGLE_BOLD", ".PAGENO", ".DATE", ".SYSTIME", ".EXE_PATH",
    ".KERV_VERSION", ".ID_PRINTER", ".PERIOD", ".COLON", ".SEMICOLON", ".SAVE_FONT",
    ".DNL_FONT(7)", ".RESTORE_FONT", ".TRAY(2)", ".LEGAL", ".LETTER", ".SET_ROWNUM(3)",
    ".PROTECT_ZONE(100,100,400,900)", ".ABS(200,50)", ".HLINE(1000,2)", ".VLINE(300,3)",
    ".DRAW_BOX(100,200,1)", ".SHADE(50,60,50)", ".SHADE(10,10,33)", ".INIT_PZONES",
    ".HABS(99999)", ".VREL(-20)", ".HREL(15)", ".VABS(3000)", ".FORMFEED",
    ".AUTO_CRLF_ON", "auto", ".AUTO_CRLF_OFF", ".GOTO(\"missing\")", "skipped")

STRINGS_EDGES = (b"X\r\n\r\nYZ\r\n" + b"A" * 300 + b"\r\nlf\nonly\n\x1aafter\r\n"
                 b"nul\0cut\r\n\x1a")

# Wrapped text of no width (spacing 0) that outgrows its buffer, and amounts that round into
# a new digit.
WIDE_WRAP = lines(".HMI(0)", ".AUTO_CRLF_OFF", ".WRAP_ON", *(["word " * 50] * 6), ".HMI(24)",
                  ".CRLF", ".COMMA(12,2)", ".COMMA(13,0)", ".TXTNUM(13)", ".FIELD(14)")

KVF_X = b"KVF\x1a1\0\0.FIELD(0)\r\nx\r\n"

READY_HP2 = b"\x1bE\x1b&l0O\x1b*p300x300YPrinter-ready\r\n\x0c"


def corpus():
    return {
        "strings": {
            "invoice": read("examples", "INVOICE.STR"),
            "fields": read("tests", "e2e", "fixtures", "text_fields_8ii", "JOB.STR"),
            "txt": read("tests", "e2e", "fixtures", "text_form_txt", "JOB.STR"),
            "edges": STRINGS_EDGES,
            "many": b"".join(b"%d\r\n" % i for i in range(260)),
        },
        # Setting byte: build, page length, reverse, trays, option 3; then the body.
        "kvf": {
            "invoice": b"\x00" + kvf_body(read("examples", "INVOICE.KVF")),
            "frame": b"\x1d" + kvf_body(read("examples", "FRAME.KVF")),
            "commands": b"\x10" + COMMANDS,
            "graphics_hp2": b"\x82" + body("graphics_hp2"),
            "wrap_justify": b"\x14" + body("wrap_justify_8ii"),
            "auto_new_page": b"\x08" + body("auto_new_page_8ii"),
            "fields_cn2": b"\x61" + body("text_fields_cn2"),
            "pageno_cn2": b"\x25" + body("pageno_cn2"),
            "wide_wrap": b"\x00" + WIDE_WRAP,
        },
        # Setting byte: build, LF line ends; then the body. Rows of repeated commands, as
        # dense forms have them, with the odd lines that the guesses miss.
        "dots": {
            "commands": b"\x00" + COMMANDS,
            "rows": b"\x01" + b"".join(
                lines(".ABS(%d,%d)" % (r * 48, 250 + r), ".HREL(30)", ".VREL(-12)", ".HMI(24)",
                      ".CRLF", ".hrel(30)" if r % 3 else ".HREL (30)", ".ABSX(1)")
                for r in range(1, 40)),
            "rows_lf": b"\x06" + b"".join(
                lines(".ABS(%d,%d)" % (r * 48, 250 + r), ".HREL(30)", ".CRLF")
                for r in range(1, 40)).replace(b"\r\n", b"\n"),
            "invoice": b"\x02" + kvf_body(read("examples", "INVOICE.KVF")),
        },
        # Kinds byte (foreground, background), setting byte (build, options, EBUFRAM, SCANTO).
        "run": {
            "invoice": bytes([4 | 4 << 4, 0]) + read("examples", "INVOICE.STR") + SEP
            + read("examples", "INVOICE.KVF") + SEP + read("examples", "FRAME.KVF"),
            "terms": bytes([2 | 4 << 4, 1 | 3 << 5]) + SEP + read("examples", "TERMS.A")
            + SEP + read("examples", "TERMSBG.KVF"),
            "txt": bytes([1 | 6 << 4, 0]) + read("tests", "e2e", "fixtures", "text_form_txt",
                                                  "JOB.STR")
            + SEP + body("text_form_txt", "FORM.txt.body") + SEP,
            "pageno_cn2": bytes([8 | 0 << 4, 1 | 0x80]) + SEP + body("pageno_cn2") + SEP
            + body("pageno_cn2", "BG2.KVF.body"),
            "ready_hp2": bytes([3 | 0 << 4, 2 | 4 << 2 | 1 << 5]) + SEP + READY_HP2 + SEP
            + body("graphics_hp2"),
            "commands": bytes([0 | 5 << 4, 1 << 2 | 2 << 5]) + read("examples", "INVOICE.STR")
            + SEP + COMMANDS + SEP,
        },
        # Outdev name, strings file name, EBUFRAM, SCANTO, FG1.KVF whole, JOB.STR.
        "settings": {
            "plain": SEP.join([b"OUT", b"JOB.STR", b"0", b"26",
                               read("examples", "INVOICE.KVF"), read("examples", "INVOICE.STR")]),
            "own_spill": SEP.join([b"job.st$", b"JOB.STR", b"1", b"26", KVF_X, b"v\r\n"]),
            "kerv_tmp": SEP.join([b"KERV.TMP", b"nul", b"64", b"26", KVF_X]),
            "scanto": SEP.join([b"CON", b"Z:JOB.STR", b"2048", b"255",
                                b"KVF\xff1\0\0" + COMMANDS]),
            "refused": SEP.join([b"A|B", b"J>B.STR", b"abc", b"x", KVF_X]),
            "long": SEP.join([b"O" * 70, b"S" * 78 + b".STR", b"65535", b"300", KVF_X]),
            "dirs": SEP.join([b"..\\OUT", b"C:\\JOB.STR", b"-1", b"-230", KVF_X]),
            "unset": SEP.join([b"NUL", b"JOB.STR"]),
        },
        # Page lengths, widows, orphans, padding and text settings, version; the records.
        "addendum": {
            "terms": bytes([10, 4, 4, 4, 0x01, 0]) + read("examples", "TERMS.A")[1:],
            "terms_short": bytes([6, 2, 2, 3, 0x62, 0]) + read("examples", "TERMS.A")[1:],
            "terms_commands": bytes([12, 5, 1, 1, 0x92, 0]) + read("examples", "TERMS.A")[1:],
        },
    }


def dictionary():
    """The keywords as dot commands, and the bytes the parser and the readers look for."""
    table = read("engine", "forms", "keywords.cpp").decode()
    names = re.findall(r'\{"([A-Z_]+)", op_', table)
    entries = ['"\\x0d\\x0a."', '"("', '")"', '"\\""', '":"', '";"', '"\\x1a"', '"-"',
               '"\\xff\\xff"', '"\\xfe\\xfd"']
    entries += ['".%s("' % n for n in names]
    return "# The form language: keywords as dot commands, separators, marks.\n" + \
        "\n".join(entries) + "\n"


def main():
    with open(os.path.join(ROOT, "fuzz", "forms.dict"), "w") as f:
        f.write(dictionary())
    for target, seeds in corpus().items():
        d = os.path.join(OUT, target)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        for name, data in seeds.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
        print("%-9s %d seeds, %d bytes" % (target, len(seeds), sum(map(len, seeds.values()))))


if __name__ == "__main__":
    main()
