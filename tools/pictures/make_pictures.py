#!/usr/bin/env python3
# Writes the four placeholder pictures of the support file: 8x8 baseline
# JPEG files of one colour each. One block per component, DC only: a DC
# table of the twelve size classes and an AC table that holds nothing but
# the end-of-block code.
import struct, sys, os

COLOURS = [(0x30, 0x60, 0xa0), (0xe0, 0xe0, 0xe0), (0x40, 0xa0, 0x50), (0xc0, 0x40, 0x30)]
Q = 8  # every quantiser step

def segment(marker, body):
    return struct.pack('>BBH', 0xFF, marker, len(body) + 2) + body

def ycbcr(r, g, b):
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
    cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
    return [y, cb, cr]

# DC size classes 0..11: lengths 2,3,3,3,3,3,4,5,6,7,8,9 (one code of
# length 2, five of 3, then one more of each length up to 9).
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALS = list(range(12))

def canonical(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes

class Bits:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0
    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0
    def flush(self):
        while self.n:
            self.put(1, 1)
        return bytes(self.out)

def picture(colour):
    dc = canonical(DC_BITS, DC_VALS)
    data = b'\xff\xd8'
    data += segment(0xE0, b'JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00')
    data += segment(0xDB, b'\x00' + bytes([Q] * 64))
    data += segment(0xC0, struct.pack('>BHHB', 8, 8, 8, 3) + b'\x01\x11\x00\x02\x11\x00\x03\x11\x00')
    data += segment(0xC4, b'\x00' + bytes(DC_BITS) + bytes(DC_VALS))
    data += segment(0xC4, b'\x10' + bytes([1] + [0] * 15) + b'\x00')
    data += segment(0xDA, b'\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00')
    bits = Bits()
    for value in ycbcr(*colour):
        # A flat block's DC coefficient is eight times the level shift.
        diff = int(round(8 * (value - 128) / Q))
        size = abs(diff).bit_length()
        code, length = dc[size]
        bits.put(code, length)
        if size:
            bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
        bits.put(0, 1)  # end of block
    data += bits.flush() + b'\xff\xd9'
    return data

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
for i, colour in enumerate(COLOURS):
    with open(os.path.join(folder, 'picture%d.jpg' % (i + 3)), 'wb') as f:
        f.write(picture(colour))
