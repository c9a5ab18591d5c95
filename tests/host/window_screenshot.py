#!/usr/bin/env python3
"""Takes a PNG screenshot of the program's window on an Xvfb server of its own.

Usage: window_screenshot.py PROGRAM OUTPUT.png

Runs PROGRAM, waits until its window has shown the same picture for two seconds (the final
screen, waiting for a key), saves that picture, then presses Shift to end the run.
Needs Xvfb, xdotool and xwd (x11-apps).
"""
import os
import struct
import subprocess
import sys
import time
import zlib


def start_x_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def tool(env, *args):
    return subprocess.run(args, env=env, capture_output=True, timeout=30)


def find_window(env, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = tool(env, "xdotool", "search", "--onlyvisible", "--name", "^Zemblor$")
        if found.returncode == 0 and found.stdout.strip():
            return found.stdout.split()[0].decode()
        time.sleep(0.1)
    sys.exit("no window")


def read_xwd(data):
    """The window's pixels as rows of (r, g, b), from xwd's format (24 or 32 bits a pixel)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, colours = fields[14:17], fields[19]
    start = header_size + colours * 12
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * size:(x + 1) * size], order)
            row.append(tuple(channel(value, mask) for mask in masks))
        rows.append(row)
    return width, height, rows


def write_png(path, width, height, rows):
    """A 1-bit grey PNG when the picture is black and white only, else 8-bit RGB."""
    two_colour = all(pixel in ((0, 0, 0), (255, 255, 255)) for row in rows for pixel in row)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        if two_colour:
            for x in range(0, width, 8):
                byte = 0
                for bit, pixel in enumerate(row[x:x + 8]):
                    if pixel[0]:
                        byte |= 0x80 >> bit
                raw.append(byte)
        else:
            for pixel in row:
                raw.extend(pixel)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 1 if two_colour else 8,
                         0 if two_colour else 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, output = sys.argv[1:]
    server, display = start_x_server()
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["DISPLAY"] = display
    run = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL)
    try:
        window = find_window(env, 30)
        last, since = None, time.monotonic()
        deadline = time.monotonic() + 900
        while time.monotonic() < deadline:
            shot = tool(env, "xwd", "-silent", "-id", window).stdout
            if shot != last:
                last, since = shot, time.monotonic()
            elif time.monotonic() - since >= 2:
                break
            time.sleep(0.2)
        write_png(output, *read_xwd(last))
        tool(env, "xdotool", "key", "shift")
        run.wait(timeout=30)
    finally:
        if run.poll() is None:
            run.kill()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
