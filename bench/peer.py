#!/usr/bin/env python3
"""peer.py SETTINGS_DIR SOURCE LINE BASE: the pages of tamblet-run --whole-pages, written
the way a short script would write them, for the benchmark to time the run against.

Each file is read once, whole. Lines end at CR or CR LF (a lone LF is an ordinary byte), a
0x1A ends a file, and a break at a file's end adds no line. SETTINGS_DIR/setup.ini gives
the templates file (its first line) and the end character (the byte after that line's
break). A block ends at the line that is exactly the end character, which is not
written, or after the line "sdfgsdfg+5445", which is. Page k, BASE + k + ".html", is the
source's lines before LINE, block k, then the rest of the source, every line ended by
CR LF; it is written by one open, one writev and one close.

Not handled, since the benchmark's inputs need none of it: an end character of more than
one byte, LINE in any form but decimal digits, empty names (standard streams), --lf-lines,
the run's error texts, its check of names and file types, and the page lock (a page
another run is writing is written over).
"""
import os
import re
import sys

BREAK = re.compile(rb"\r\n?")
BLOCK_END = b"sdfgsdfg+5445"


def read_text(name):
    """The file as the run reads it: up to a 0x1A, every line ended by CR LF."""
    with open(name, "rb") as file:
        data = file.read()
    stop = data.find(b"\x1a")
    if stop >= 0:
        data = data[:stop]
    if data.count(b"\r") != data.count(b"\r\n"):
        data = BREAK.sub(b"\r\n", data)
    if data and not data.endswith(b"\r\n"):
        data += b"\r\n"
    return data


def main(settings_dir, source_name, line_text, base):
    settings = read_text(os.path.join(settings_dir, "setup.ini"))
    templates_name, _, rest = settings.partition(b"\r\n")
    # No second line gives no byte, and then no line is the end line (the run reads a
    # CR or a 0x1A there, which no line holds).
    end = rest[:1] if rest else None
    source = read_text(source_name)
    lines = source.count(b"\r\n")
    insert = int(line_text)
    if not 1 <= insert <= max(lines, 1):
        sys.exit(f"peer.py: line number {insert} is out of range (1 to {max(lines, 1)})")
    at = 0
    for _ in range(insert - 1):
        at = source.index(b"\r\n", at) + 2
    head, tail = source[:at], source[at:]

    templates = read_text(os.fsdecode(templates_name)).split(b"\r\n")[:-1]
    base = os.fsencode(base)
    taken, page = 0, 0
    while True:  # one page at least, as the run makes, then one a block
        block = []
        while taken < len(templates):
            line = templates[taken]
            taken += 1
            if line == end:
                break
            block.append(line + b"\r\n")
            if line == BLOCK_END:
                break
        page += 1
        parts = [head, b"".join(block), tail]
        fd = os.open(b"%s%d.html" % (base, page), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)
        if os.writev(fd, parts) != sum(map(len, parts)):
            sys.exit(f"peer.py: page {page}: short write")
        os.close(fd)
        if taken >= len(templates):
            break


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: peer.py SETTINGS_DIR SOURCE LINE BASE")
    main(*sys.argv[1:])
