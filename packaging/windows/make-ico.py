#!/usr/bin/env python3
"""make-ico.py SVG ICO: draws the program's icon, packaging/kelvaro.svg, into a Windows icon
file (16, 32, 48 and 256 pixels, 32-bit with alpha), so that the one drawing stays the source.

It reads only what that drawing uses: <rect> (with rx), <circle>, and <path> made of absolute
M, H, V, L and Z, filled, or one straight line stroked. Each pixel is the cover of its
sub-pixel samples; the later shape lies on top, as in SVG.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET


def colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def path_points(d):
    points, x, y = [], 0.0, 0.0
    for cmd, args in re.findall(r"([MHVLZ])([^MHVLZ]*)", d):
        nums = [float(n) for n in re.findall(r"-?[0-9.]+", args)]
        if cmd in "ML":
            for i in range(0, len(nums), 2):
                x, y = nums[i], nums[i + 1]
                points.append((x, y))
        elif cmd == "H":
            for x in nums:
                points.append((x, y))
        elif cmd == "V":
            for y in nums:
                points.append((x, y))
    return points


def polygon(points):
    def inside(px, py):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs), max(ys)), inside


def rounded_rect(x, y, w, h, r):
    def inside(px, py):
        if not (x <= px <= x + w and y <= py <= y + h):
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return (x, y, x + w, y + h), inside


def shapes(svg):
    out = []
    for e in ET.parse(svg).getroot().iter():
        tag = e.tag.split("}")[-1]
        a = {k: e.get(k) for k in e.keys()}
        if tag == "rect":
            shape = rounded_rect(*(float(a.get(k, 0)) for k in ("x", "y", "width", "height", "rx")))
        elif tag == "circle":
            cx, cy, r = (float(a[k]) for k in ("cx", "cy", "r"))
            shape = ((cx - r, cy - r, cx + r, cy + r),
                     lambda px, py, cx=cx, cy=cy, r=r: (px - cx) ** 2 + (py - cy) ** 2 <= r * r)
        elif tag == "path" and "fill" in a:
            shape = polygon(path_points(a["d"]))
        elif tag == "path" and "stroke" in a:  # a horizontal or vertical line
            (x1, y1), (x2, y2) = path_points(a["d"])[:2]
            half = float(a.get("stroke-width", 1)) / 2
            shape = polygon([(min(x1, x2) - half * (x1 == x2), min(y1, y2) - half * (y1 == y2)),
                             (max(x1, x2) + half * (x1 == x2), min(y1, y2) - half * (y1 == y2)),
                             (max(x1, x2) + half * (x1 == x2), max(y1, y2) + half * (y1 == y2)),
                             (min(x1, x2) - half * (x1 == x2), max(y1, y2) + half * (y1 == y2))])
        else:
            continue
        out.append((shape[0], shape[1], colour(a.get("fill") or a["stroke"])))
    return out


def render(drawing, viewbox, size, samples):
    scale = viewbox / size
    rows = []
    for row in range(size):
        line = []
        for col in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (col + (sx + 0.5) / samples) * scale
                    py = (row + (sy + 0.5) / samples) * scale
                    for (x1, y1, x2, y2), inside, rgb in reversed(drawing):
                        if x1 <= px <= x2 and y1 <= py <= y2 and inside(px, py):
                            r, g, b, covered = r + rgb[0], g + rgb[1], b + rgb[2], covered + 1
                            break
            n = samples * samples
            line.append((b // max(covered, 1), g // max(covered, 1), r // max(covered, 1),
                         255 * covered // n))
        rows.append(line)
    return rows


def dib(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(c for px in line for c in px) for line in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    mask = b"".join(
        bytes(sum(0x80 >> bit for bit in range(8) if byte * 8 + bit < size
                  and line[byte * 8 + bit][3] == 0) for byte in range(mask_row))
        for line in reversed(rows))
    return header + pixels + mask


def main(svg, ico):
    drawing = shapes(svg)
    viewbox = float(ET.parse(svg).getroot().get("viewBox").split()[2])
    images = [(size, dib(render(drawing, viewbox, size, 4 if size <= 48 else 2)))
              for size in (16, 32, 48, 256)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(ico, "wb") as f:
        f.write(out + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(*sys.argv[1:])
