#!/usr/bin/env python3
"""Writes the seed corpus of render_fuzz into fuzz/corpus/render/ and its dictionary
fuzz/render.dict: the examples and the graphics fixtures printed by the built KERV programs
(build/bin; run make first), and short inputs of the sequences the page models treat apart
(perforation skip, paper, download fonts, rules, areas, unknown sequences). Each seed starts
with its build byte (0 8II, 1 CN2, 2 HP2). Run it again when those change; its output is
committed."""
import ast
import os
import re
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus", "render")
BIN = os.path.join(ROOT, "build", "bin")
FIX = os.path.join(ROOT, "tests", "e2e", "fixtures")
BUILDS = ["8ii", "cn2", "hp2"]
ENV = {"PATH": "/usr/bin:/bin", "ORBA_CONSOLE": "headless"}


def kerv(build, work, *words):
    out = os.path.join(work, "OUT.PRN")
    if os.path.exists(out):
        os.remove(out)
    for w in words:
        subprocess.run([os.path.join(BIN, "kerv-" + build), *w, "OUT.PRN"], cwd=work, env=ENV,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return f.read()


def fixture_form(work, fixture):
    with open(os.path.join(FIX, fixture, "FG1.KVF.body"), "rb") as f:
        body = f.read().replace(b"\n", b"\r\n")
    with open(os.path.join(work, "FG1.KVF"), "wb") as f:
        f.write(b"KVF\x1a1\0\0" + body)


def selections():
    """The font selection strings of every build, from the font tables."""
    found = []
    for build in BUILDS:
        with open(os.path.join(ROOT, "printers", "fonts", build, "fonts_%s.cpp" % build)) as f:
            table = f.read()
        block = table[table.index("kSelection[] = {"):]
        block = block[:block.index("};")]
        for line in block.splitlines()[1:]:
            literals = re.findall(r'"(?:[^"\\]|\\.)*"', line)
            if literals:
                found.append("".join(ast.literal_eval(l) for l in literals).encode("latin-1"))
    return found


HANDMADE = {
    "pcl_pages": (2, b"\x1b*p2950Ya\r\nb\r\nc\r\x0c\x1b&l3A\x1b*p3850Yd\r\ne\x0c\x1bE"),
    "pcl_rects": (2, b"\x1b*p300X\x1b*p-1Y\x1b*c4b300a0P\x1b*c20g2P\x1b*c1P\x1b*c3g3P"
                     b"\x1b*c5P\x1b(7Xdl\x1b&a5R\x1b*b4Wdata\x1b&p3Xraw"),
    "canon_rules": (0, b"\x9b300`\x9b500d\x9b1;0;9{\x9b200a\x9b9}\x9b3{\x9b100e\x9b}"
                       b"\x9b5k\x9b3;9s\x9b311a\x9b12e\x9b9r\x9b7k\x9b0;9s\x9b100j\x9b9r"),
    "canon_modes": (1, b"\x9b;20 G\x9b?8h...\x9b?8l\x9b48; G\x9b13m\x9b32p\x9b3q\x9b-5`"
                       b"\x1b[10d\x1b(B\x9b9}\x0c"),
}


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(os.path.join(ROOT, "examples")):
            if os.path.isfile(os.path.join(ROOT, "examples", name)):
                shutil.copy(os.path.join(ROOT, "examples", name), work)
        for i, build in enumerate(BUILDS):
            seeds["examples_" + build] = bytes([i]) + kerv(
                build, work, ["INVOICE.STR", "invoice", "frame"], ["INVOICE.STR", "terms.a", "termsbg"])
            fixture_form(work, "graphics_" + build)
            seeds["graphics_" + build] = bytes([i]) + kerv(build, work, ["nul", "1", "0"])
    for name, (build, data) in HANDMADE.items():
        seeds[name] = bytes([build]) + data
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("render    %d seeds, %d bytes" % (len(seeds), sum(map(len, seeds.values()))))

    def entry(b):
        return '"' + "".join(chr(c) if 0x20 <= c < 0x7f and chr(c) not in '"\\' else "\\x%02x" % c
                             for c in b) + '"'
    parts = [b"\x1b*p", b"\x1b*c", b"\x1b&k", b"\x1b&l", b"\x1b(", b"\x1b(s", b"\x1bE", b"\x9b",
             b"\x1b[", b";0;9{", b"\x9b9}", b"\x9b}", b";9s", b"\x9b9r", b"\x9b?8h", b"\x9b?8l",
             b" G", b"\r\n", b"\x0c"]
    with open(os.path.join(ROOT, "fuzz", "render.dict"), "w") as f:
        f.write("# Printer sequences: PCL and Canon introducers and finals, the builds' font "
                "selections.\n")
        for b in parts + sorted(set(selections())):
            f.write(entry(b) + "\n")


if __name__ == "__main__":
    main()
