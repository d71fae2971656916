#!/usr/bin/env python3
"""Writes the seed corpus of unzip_fuzz into fuzz/corpus/unzip/: small archives made by
Info-ZIP zip (a tree, stored and deflated entries, an empty archive, a link, an encrypted
entry, ZIP64, a comment, a streamed entry, bzip2) and copies of them with unsafe or code page
437 names and cut ends. Run it again to renew them; its output is committed."""
import os
import shutil
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus", "unzip")
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "TZ": "UTC"}


def zip_(work, archive, *args, stdin=None):
    path = os.path.join(work, archive)
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["zip", "-q", archive, *args], cwd=work, env=ENV, check=True, input=stdin)
    with open(path, "rb") as f:
        return f.read()


def source(work, name, data):
    path = os.path.join(os.fsencode(work), os.fsencode(name))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (981173107, 981173107))


def main():
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        text = b"".join(b"line %d of some text\n" % i for i in range(60))
        source(work, "docs/readme.txt", text)
        source(work, "docs/sub/data.bin", bytes((i * 7919) % 251 for i in range(300)))
        source(work, "top.txt", b"top\n")
        os.makedirs(os.path.join(work, "empty"))
        tree = zip_(work, "t.zip", "-r", "docs", "top.txt", "empty")
        seeds["tree"] = tree
        seeds["tree_cut"] = tree[: len(tree) * 2 // 3]
        seeds["stored"] = zip_(work, "s.zip", "-0", "top.txt", "docs/readme.txt")
        seeds["bzip2"] = zip_(work, "b.zip", "-Z", "bzip2", "docs/readme.txt")
        seeds["zip64"] = zip_(work, "z.zip", "-fz", "top.txt", "docs/sub/data.bin")
        seeds["comment"] = zip_(work, "c.zip", "-z", "top.txt", stdin=b"a comment\n.\n")
        seeds["streamed"] = zip_(work, "p.zip", "-", stdin=b"from a pipe\n")
        seeds["encrypted"] = zip_(work, "e.zip", "-P", "pass", "top.txt")
        os.symlink("/etc/passwd", os.path.join(work, "link"))
        seeds["symlink"] = zip_(work, "l.zip", "-y", "top.txt", "link")
        zip_(work, "n.zip", "top.txt")
        subprocess.run(["zip", "-q", "-d", "n.zip", "top.txt"], cwd=work, env=ENV, check=True)
        with open(os.path.join(work, "n.zip"), "rb") as f:
            seeds["empty"] = f.read()
        # Names of the same length put in place of the stored ones.
        source(work, "zz/x", b"x\n")
        source(work, "a/qq/b.txt", b"b\n")
        source(work, "dirQf.txt", b"f\n")
        source(work, b"\x81ber.txt", b"u\n")  # u with diaeresis in code page 437
        names = zip_(work, "u.zip", "-D", "zz/x", "a/qq/b.txt", "dirQf.txt")
        seeds["unsafe"] = names.replace(b"zz/x", b"../x")
        seeds["names"] = names.replace(b"a/qq/b.txt", b"a/../b.txt").replace(b"dirQf.txt", b"dir\\f.txt")
        seeds["cp437"] = zip_(work, "p437.zip", "-D", b"\x81ber.txt")
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
