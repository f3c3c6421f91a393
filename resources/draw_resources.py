#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the window's banner and the application icon. Needs python3-pil and fonts-dejavu-core.

Run from this folder: ./draw_resources.py. Writes banner.bmp (578 x 238, 24 bits, uncompressed),
krt40-ip.ico (32 x 32, 16 colours with a transparency mask), and krt40-ip.png (256 x 256) with
krt40-ip-32.png for the Linux desktop.
"""
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

EDGE = (225, 236, 238)
INK = (0, 64, 128)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def draw_mark(draw, x, y, size, background=INK, ink=(255, 255, 255)):
    """Our mark: a rounded square holding three linked nodes, a small network."""
    draw.rounded_rectangle([x, y, x + size, y + size], radius=size // 5, fill=background)
    nodes = [(0.28, 0.70), (0.50, 0.30), (0.72, 0.70)]
    points = [(x + size * u, y + size * v) for u, v in nodes]
    width = max(2, size // 14)
    draw.line(points + [points[0]], fill=ink, width=width, joint="curve")
    r = size * 0.11
    for px, py in points:
        draw.ellipse([px - r, py - r, px + r, py + r], fill=ink)


def draw_banner():
    width, height = 578, 238
    image = Image.new("RGB", (width, height), EDGE)
    pixels = image.load()
    # Light blue-white in the middle, fading to the edge colour at the borders.
    for yy in range(height):
        for xx in range(width):
            d = min(xx, width - 1 - xx, yy, height - 1 - yy)
            t = min(1.0, d / 40.0)
            pixels[xx, yy] = tuple(round(e + (w - e) * t) for e, w in zip(EDGE, (246, 250, 252)))

    # A faint device on a rail, drawn soft and pale so that it stays in the background.
    device = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(device)
    d.rectangle([300, 150, 575, 168], fill=(170, 185, 195, 70))
    d.rounded_rectangle(
        [360, 40, 520, 220],
        radius=10,
        fill=(150, 170, 185, 60),
        outline=(120, 140, 160, 90),
        width=2,
    )
    d.rectangle([375, 58, 505, 92], fill=(120, 140, 160, 50))
    for i in range(4):
        d.ellipse([382 + i * 18, 104, 392 + i * 18, 114], fill=(90, 170, 110, 90))
    for i in range(2):
        d.rectangle([385 + i * 60, 140, 425 + i * 60, 175], fill=(110, 125, 140, 70))
        d.rectangle([395 + i * 60, 175, 415 + i * 60, 182], fill=(110, 125, 140, 70))
    device = device.filter(ImageFilter.GaussianBlur(1.2))
    image.paste(device, (0, 0), device)

    draw = ImageDraw.Draw(image)
    draw_mark(draw, 28, 34, 72)
    draw.text((118, 40), "Průmyslová", font=ImageFont.truetype(FONT_BOLD, 28), fill=INK)
    draw.text((118, 74), "komunikace", font=ImageFont.truetype(FONT, 24), fill=(40, 90, 140))
    draw.text(
        (30, 130),
        "Převodníky, brány a moduly pro měření a řízení",
        font=ImageFont.truetype(FONT, 15),
        fill=(70, 100, 130),
    )
    draw.line([30, 122, 330, 122], fill=(150, 180, 200), width=1)

    # The outermost pixels carry the edge colour exactly, so the banner meets the window seamlessly.
    draw.rectangle([0, 0, width - 1, height - 1], outline=EDGE)
    image.save("banner.bmp", format="BMP")


def draw_icon():
    big = Image.new("RGBA", (256, 256), (0, 0, 0, 0))
    draw_mark(ImageDraw.Draw(big), 8, 8, 240)
    big.save("krt40-ip.png")

    small = big.resize((32, 32), Image.LANCZOS)
    small.save("krt40-ip-32.png")
    alpha = small.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    rgb = Image.new("RGB", small.size, (255, 255, 255))
    rgb.paste(small, (0, 0), alpha)
    indexed = rgb.quantize(colors=16, method=Image.MEDIANCUT, dither=Image.NONE)
    palette = indexed.getpalette()[: 16 * 3]
    palette += [0] * (16 * 3 - len(palette))

    xor_rows, and_rows = [], []
    for yy in reversed(range(32)):  # icon bitmaps are stored bottom-up
        row = bytearray()
        for xx in range(0, 32, 2):
            row.append((indexed.getpixel((xx, yy)) << 4) | indexed.getpixel((xx + 1, yy)))
        xor_rows.append(bytes(row))
        bits = 0
        for xx in range(32):
            bits = (bits << 1) | (0 if alpha.getpixel((xx, yy)) else 1)
        and_rows.append(struct.pack(">I", bits))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(
        bytes((palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0)) for i in range(16)
    )
    body = header + colours + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack(
        "<BBBBHHII", 32, 32, 16, 0, 1, 4, len(body), 6 + 16
    )
    with open("krt40-ip.ico", "wb") as out:
        out.write(directory + body)


if __name__ == "__main__":
    draw_banner()
    draw_icon()
