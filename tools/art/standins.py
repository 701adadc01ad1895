#!/usr/bin/env python3
"""Writes a plain stand-in image for every name of resources/ImageNames.txt that has no art yet.

A stand-in is a framed tile whose fill tells the state (Off, Hover, Pressed, On) so the interface
can be laid out and tried before the real art replaces it. Files that exist are left alone.
"""
import os, struct, sys, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "resources", "art")

FILLS = [("PressedOn", "#5a4fb0"), ("Pressed", "#4a4a9a"), ("HoverOn", "#6a5fc8"), ("HoverOff", "#3c3c7a"),
         ("Hover", "#3c3c7a"), ("On", "#7b6fe0"), ("Off", "#282858")]

def fill_for(stem):
    for suffix, colour in FILLS:
        if stem.endswith(suffix):
            return colour
    return "#282858"

def svg(stem):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">\n'
            f'  <rect x="2" y="2" width="96" height="96" rx="10" fill="{fill_for(stem)}" stroke="#c8c8f0" stroke-width="3"/>\n'
            '  <path d="M20 80 L80 20" stroke="#be3063" stroke-width="6" stroke-linecap="round"/>\n'
            '</svg>\n')

def png(size=32):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            edge = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
            diag = abs(x - y) < 2
            row += bytes((200, 200, 240, 255) if edge else (190, 48, 99, 255) if diag else (40, 40, 88, 255))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

def main():
    os.makedirs(ART, exist_ok=True)
    with open(os.path.join(ROOT, "resources", "ImageNames.txt"), encoding="utf-8") as f:
        names = [line.strip() for line in f if line.strip()]
    written = 0
    for name in names:
        path = os.path.join(ART, name)
        if os.path.exists(path):
            continue
        stem, ext = os.path.splitext(name)
        if ext == ".svg":
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg(stem))
        else:
            with open(path, "wb") as f:
                f.write(png())
        written += 1
    print(f"{written} stand-ins written", file=sys.stderr)

if __name__ == "__main__":
    main()
