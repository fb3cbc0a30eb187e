#!/usr/bin/env python3
"""Writes the sample game's twinkling stars as a DLT animation (stars.dlt):
a stored key frame of a dozen sparkles, whose colour is white and whose
alpha shapes them over a transparent picture, then stored deltas that change
one sparkle's alpha a frame. Every sparkle passes through four levels and
comes back to its first, so the loop back to the key frame is seamless.
Run from this folder to write it again."""
import random
import struct

WIDTH, HEIGHT = 256, 96
TIMING = 80  # milliseconds a frame
LEVELS = [255, 150, 60, 150]
BOX = 7  # a sparkle's box: a centre, arms of three pixels and a glow

LOOPS, HAS_ALPHA = 0x1, 0x2
NO_RECTANGLE, ALPHA_FOLLOWS, END = 1 << 1, 1 << 14, 1 << 15
STORED_KEY = 0xF << 8  # stored delta is type 0
COLOUR = bytes([235, 245, 255, 0])  # blue, green, red, fourth byte


def sparkle(level):
    """A box of alpha values (rows top-down); 0 where the sparkle is not."""
    c = BOX // 2
    box = [[0] * BOX for _ in range(BOX)]
    for i in range(BOX):
        d = abs(i - c)
        arm = max(1, level * (4 - d) // 4)
        box[c][i] = max(box[c][i], arm)
        box[i][c] = max(box[i][c], arm)
    for dy in (-1, 1):
        for dx in (-1, 1):
            box[c + dy][c + dx] = max(1, level // 3)
    return box


def main():
    rng = random.Random(7)
    stars = []
    while len(stars) < 12:
        x, y = rng.randrange(0, WIDTH - BOX), rng.randrange(0, HEIGHT - BOX)
        if all(abs(x - sx) > BOX * 2 or abs(y - sy) > BOX * 2 for sx, sy in stars):
            stars.append((x, y))
    phase = [i % len(LEVELS) for i in range(len(stars))]

    # The key frame: rows bottom-up, as the surface keeps them.
    alpha = [[0] * WIDTH for _ in range(HEIGHT)]
    for (x, y), p in zip(stars, phase):
        for j, row in enumerate(sparkle(LEVELS[p])):
            for i, a in enumerate(row):
                if a:
                    alpha[y + j][x + i] = a
    colour = b"".join(COLOUR if a else bytes(4) for row in reversed(alpha) for a in row)
    plane = bytes(a for row in reversed(alpha) for a in row)
    chunks = [struct.pack("<III", STORED_KEY | NO_RECTANGLE | ALPHA_FOLLOWS, len(colour), len(plane)) + colour + plane]

    # A delta a frame: one sparkle to its next level (rows top-down; a zero
    # colour or alpha leaves the pixel as it was).
    for frame in range(len(stars) * len(LEVELS)):
        s = frame % len(stars)
        phase[s] = (phase[s] + 1) % len(LEVELS)
        box = sparkle(LEVELS[phase[s]])
        colour = b"".join(COLOUR if a else bytes(4) for row in box for a in row)
        plane = bytes(a for row in box for a in row)
        x, y = stars[s]
        chunks.append(struct.pack("<IIIIIII", ALPHA_FOLLOWS, len(colour), x, y, BOX, BOX, len(plane)) + colour + plane)
    chunks.append(struct.pack("<II", END, 0))

    header = struct.pack("<8I", 0x0103, WIDTH, HEIGHT, len(chunks) - 1, LOOPS | HAS_ALPHA, TIMING, 0, 0x00544C44)
    with open("stars.dlt", "wb") as out:
        out.write(header + b"".join(chunks))


if __name__ == "__main__":
    main()
