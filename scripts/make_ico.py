#!/usr/bin/env python3
"""Packs the icon's PNG sizes into one Windows .ico (PNG entries, as Windows
Vista and later read them): resources/icons/kestrel.ico, the icon of
kestrel.exe and of .cln files on Windows.

    scripts/make_ico.py [icons folder] [output]
"""
import struct
import sys
from pathlib import Path

icons = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "resources" / "icons")
output = Path(sys.argv[2] if len(sys.argv) > 2 else icons / "kestrel.ico")
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [(size, (icons / f"kestrel-{size}.png").read_bytes()) for size in sizes]

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries, data = b"", b""
for size, png in images:
    side = 0 if size >= 256 else size  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset + len(data))
    data += png
output.write_bytes(header + entries + data)
print(f"{output}: {len(images)} sizes, {output.stat().st_size} bytes")
