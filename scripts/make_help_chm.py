#!/usr/bin/env python3
"""Writes a compiled help file (ITSF version 3, one directory block, every object stored
uncompressed in content section 0) from a folder of pages and images. A developer's tool:
the program's help file and the tests' fixture are kept built in the repository.

    scripts/make_help_chm.py SOURCE_FOLDER OUTPUT.chm
"""
import os
import struct
import sys

BLOCK = 0x1000
GUID_ITSF_1 = bytes.fromhex("10fd017caa7bd0119e0c00a0c922e6ec")
GUID_ITSF_2 = bytes.fromhex("11fd017caa7bd0119e0c00a0c922e6ec")
GUID_ITSP = bytes.fromhex("6a92025d2e21d0119df900a0c922e6ec")


def encint(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def collect(folder):
    objects = []
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            full = os.path.join(base, name)
            rel = "/" + os.path.relpath(full, folder).replace(os.sep, "/")
            with open(full, "rb") as f:
                objects.append((rel, f.read()))
    objects.sort(key=lambda item: item[0].lower())
    return objects


def build(objects):
    content = bytearray()
    entries = bytearray()
    names = []
    for path, data in objects:
        names.append(path)
        raw = path.encode("utf-8")
        entries += encint(len(raw)) + raw + encint(0) + encint(len(content)) + encint(len(data))
        content += data
    if 0x14 + len(entries) + 2 > BLOCK:
        raise SystemExit("too many objects for one directory block")
    free = BLOCK - 0x14 - len(entries)
    block = bytearray(struct.pack("<4sIIii", b"PMGL", free, 0, -1, -1)) + entries
    block += b"\0" * (BLOCK - len(block))
    struct.pack_into("<H", block, BLOCK - 2, len(objects))
    itsp = struct.pack("<4sIIIIIIiiiII", b"ITSP", 1, 0x54, 0x0A, BLOCK, 2, 1, -1, 0, -1, 1, 0)
    itsp += struct.pack("<I", 0x409) + GUID_ITSP + struct.pack("<Iiii", 0x54, -1, -1, -1)
    assert len(itsp) == 0x54
    directory = itsp + block
    header_len = 0x60
    section0_offset = header_len
    section0_len = 0x18
    dir_offset = section0_offset + section0_len
    data_offset = dir_offset + len(directory)
    total = data_offset + len(content)
    itsf = struct.pack("<4sIII", b"ITSF", 3, header_len, 1) + struct.pack(">I", 0) + struct.pack("<I", 0x409)
    itsf += GUID_ITSF_1 + GUID_ITSF_2
    itsf += struct.pack("<QQQQQ", section0_offset, section0_len, dir_offset, len(directory), data_offset)
    assert len(itsf) == header_len
    section0 = struct.pack("<IIQII", 0x1FE, 0, total, 0, 0)
    return itsf + section0 + directory + bytes(content)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    data = build(collect(sys.argv[1]))
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
