#!/usr/bin/env python3
"""Writes HmiScreens.kfb byte by byte from the project file layout, without the program's code.

The file holds an empty diagram but for one HMI block, H01, whose screen has plain characters, a
vocabulary glyph pair, a user glyph pair and blanks, and 40 user glyphs each byte of which tells
its glyph and position. The loader and the saver are tested against it, so a mistake made the
same way in both shows.
"""
import struct

out = bytearray()
i32 = lambda v: out.extend(struct.pack('<i', v))
f32 = lambda v: out.extend(struct.pack('<f', v))
def string(s):
    b = s.encode('ascii')
    assert len(b) < 255
    out.append(len(b))
    out.extend(b)

string('ZVRFBD Ver:1.1')
for v in (0, 1, 0, 0, 0):      # password, page count, setting words 3, 5, 4
    i32(v)
i32(0)                          # model index
i32(1)                          # station number
i32(0); i32(0)                  # setting words 0 and 2
for channel in range(4):        # analog settings [i], [4 + i], [8 + i]
    i32(0); i32(0); i32(0)
for g in range(40):             # user glyphs, glyph 0 first
    for b in range(32):
        out.append((g * 32 + b * 5 + 1) & 0xFF)
i32(0)                          # text boxes
i32(1)                          # blocks
i32(1)                          # page: the one y gives
i32(10)                         # type: HMI
i32(1)                          # input count
f32(1.0)                        # factor
i32(120); i32(80)               # x, y
string('H01'); string('')       # name, comment
i32(1)                          # setting: screen off
cells = [(0x20, 279)] * 48
cells[0] = (ord('H'), ord('H') + 247)
cells[1] = (ord('i'), ord('i') + 247)
cells[2] = (0x7B, 507)          # "{" from the picker: the LCD's 0x7B
cells[3] = (0xFF, 1216)         # vocabulary glyph 7 over cells 3 and 4
cells[4] = (7, 7)
cells[5] = (0xFE, 1210)         # user glyph 3 over cells 5 and 6: tag 3 + 5
cells[6] = (8, 3)
cells[12] = (ord('0'), ord('0') + 247)
cells[47] = (0x7E, 510)         # "~" in the last cell
for tag, code in cells:         # per cell: tag byte, then code
    out.append(tag)
    i32(code)
i32(0)                          # wires
i32(0)                          # pins
open('HmiScreens.kfb', 'wb').write(out)
print(len(out))
