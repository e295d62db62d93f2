#!/usr/bin/env python3
"""Update archives that would fill the disk, for the extractors' bounds.

make_bombs.py OUT FREE

FREE is the free space (bytes) of the file system the tests unpack to; the
bombs declare twice that and a GiB more, so that space others free on a
shared machine meanwhile does not make them fit.
Writes into OUT:
  bomb.zip        honest: every entry of its central directory points at the
                  one deflated run of zeros, so each truly unpacks to what it
                  declares, together more than FREE (a few MB of archive)
  bomb.7z         declares one entry of more than FREE bytes, holds 1 KiB
  liar_more.zip   declares 4096 bytes, inflates to 8 MiB (CRC of all of it)
  liar_less.zip   declares 8 MiB, holds 4096 bytes (their CRC)
  liar_more.7z    declares 100 bytes, its stream holds 1200
The 7z archives are written here (no tool writes false sizes): one folder
with the Copy coder and plain headers.
"""
import os
import struct
import sys
import zlib

MIB = 1 << 20


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def zip_archive(path, entries, data_for):
    """entries: (name, declared size, crc, data key); all data at one offset per key."""
    blobs, offsets, out = {}, {}, bytearray()
    for name, declared, crc, key in entries:
        if key in offsets:
            continue
        blob = data_for(key)
        offsets[key] = len(out)
        blobs[key] = blob
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(blob), declared,
                           len(name), 0) + name + blob
    central = bytearray()
    for name, declared, crc, key in entries:
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, (3 << 8) | 20, 20, 0, 8, 0, 0x21, crc,
                               len(blobs[key]), declared, len(name), 0, 0, 0, 0, 0o100644 << 16,
                               offsets[key]) + name
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    with open(path, 'wb') as f:
        f.write(out + central + end)


def number(value):
    """A 7z NUMBER: leading one bits of the first byte count the bytes that follow."""
    for extra in range(9):
        if extra == 8:
            return b'\xff' + value.to_bytes(8, 'little')
        if value < 1 << (8 * extra + 7 - extra):
            first = (0xff << (8 - extra)) & 0xff
            return bytes([first | (value >> (8 * extra))]) + (value & ((1 << (8 * extra)) - 1)).to_bytes(extra, 'little')


def seven_zip(path, name, declared, stream):
    header = bytearray(b'\x01\x04')
    header += b'\x06' + number(0) + number(1) + b'\x09' + number(len(stream)) + b'\x00'       # pack info
    header += b'\x07\x0b' + number(1) + b'\x00' + number(1) + b'\x01\x00'                    # one Copy coder
    header += b'\x0c' + number(declared) + b'\x00'                                            # unpack size
    header += b'\x08\x00\x00'                                                                 # one stream each
    names = name.encode('utf-16-le') + b'\0\0'
    attributes = b'\x01\x00' + struct.pack('<I', 0x8020 | (0o100644 << 16))
    header += b'\x05' + number(1) + b'\x11' + number(len(names) + 1) + b'\x00' + names
    header += b'\x15' + number(len(attributes)) + attributes + b'\x00\x00'
    start = struct.pack('<QQI', len(stream), len(header), zlib.crc32(header))
    with open(path, 'wb') as f:
        f.write(b'7z\xbc\xaf\x27\x1c\x00\x04' + struct.pack('<I', zlib.crc32(start)) + start + stream + header)


def main():
    out, free = sys.argv[1], int(sys.argv[2])
    os.makedirs(out, exist_ok=True)

    # At most 65535 entries (no zip64): a larger run each on a larger disk.
    need = 2 * free + 1024 * MIB
    run = max(16 * MIB, -(-need // 60000 // MIB) * MIB)
    count = -(-need // run)
    zeros = bytes(run)
    crc = zlib.crc32(zeros)
    zip_archive(os.path.join(out, 'bomb.zip'), [(b'f%07d' % i, run, crc, 'zeros') for i in range(count)],
                lambda key: deflated(zeros))

    long_data = b'slideshow ' * (8 * MIB // 10)
    zip_archive(os.path.join(out, 'liar_more.zip'), [(b'more', 4096, zlib.crc32(long_data), 'long')],
                lambda key: deflated(long_data))
    short_data = long_data[:4096]
    zip_archive(os.path.join(out, 'liar_less.zip'), [(b'less', 8 * MIB, zlib.crc32(short_data), 'short')],
                lambda key: deflated(short_data))

    seven_zip(os.path.join(out, 'bomb.7z'), 'bomb', need, b'\0' * 1024)
    seven_zip(os.path.join(out, 'liar_more.7z'), 'more', 100, b'slideshow\n' * 120)


if __name__ == '__main__':
    main()
