"""The icon glyphs of the interface, each drawn in a 24 x 24 box in one colour.

Glyphs are bold on purpose: most of them are shown 10 to 20 pixels tall at the editor's default
size of 960 x 540. Holes are cut with the even-odd rule rather than painted, so a glyph works on
any background.
"""
import math

from svg import circle, num, path, rect, rounded_rect_path

W = 2.4  # the stroke width of line glyphs, in glyph units


def play(c):
    return [path("M8.2 5.2L19 12L8.2 18.8Z", fill=c, stroke=c, sw=1.6)]


def pause(c):
    return [rect(6.5, 5.5, 4, 13, 1.2, fill=c), rect(13.5, 5.5, 4, 13, 1.2, fill=c)]


def stop(c):
    return [rect(6.5, 6.5, 11, 11, 2, fill=c)]


def undo(c, sw=W):
    return [path("M18.5 18.5C18.5 13 15.5 10 10.5 10H5.5", stroke=c, sw=sw),
            path("M9.5 5.5L5 10L9.5 14.5", stroke=c, sw=sw)]


def redo(c, sw=W):
    return [path("M5.5 18.5C5.5 13 8.5 10 13.5 10H18.5", stroke=c, sw=sw),
            path("M14.5 5.5L19 10L14.5 14.5", stroke=c, sw=sw)]


def chevron(c, direction, sw=W + 0.4):
    shapes = {"right": "M9 5L16 12L9 19", "left": "M15 5L8 12L15 19",
              "up": "M5 15L12 8L19 15", "down": "M5 9L12 16L19 9"}
    return [path(shapes[direction], stroke=c, sw=sw)]


def triangle_arrow(c, direction):
    shapes = {"right": "M8 4.5L18.5 12L8 19.5Z", "left": "M16 4.5L5.5 12L16 19.5Z",
              "up": "M4.5 16L12 5.5L19.5 16Z", "down": "M4.5 8L12 18.5L19.5 8Z"}
    return [path(shapes[direction], fill=c, stroke=c, sw=1.5)]


def plus(c, sw=W + 0.4):
    return [path("M12 5V19M5 12H19", stroke=c, sw=sw)]


def minus(c, sw=W + 0.4):
    return [path("M5 12H19", stroke=c, sw=sw)]


def cross(c, sw=W + 0.2):
    return [path("M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5", stroke=c, sw=sw)]


def lock(c, closed):
    body = rounded_rect_path(5, 10.5, 14, 10.5, 2.2) + "M12 14a1.6 1.6 0 1 0 0.01 0ZM11.2 15.5h1.6v2.6h-1.6Z"
    shackle = "M8 10.5V7.5a4 4 0 0 1 8 0V10.5" if closed else "M16 10.5V7a4 4 0 0 0 -8 -0.5"
    return [path(body, fill=c, evenodd=True), path(shackle, stroke=c, sw=W)]


def save(c):
    body = ("M5.5 3.5H16L20.5 8V18.5a2 2 0 0 1 -2 2H5.5a2 2 0 0 1 -2 -2V5.5a2 2 0 0 1 2 -2Z"
            "M7.5 3.5V8.5H15V3.5Z" "M6.5 12.5H17.5V20.5H6.5Z")
    return [path(body, fill=c, evenodd=True), rect(8.5, 15, 7, 1.4, fill=c), rect(8.5, 17.5, 5, 1.4, fill=c)]


def folder(c):
    return [path("M3 7.5a2 2 0 0 1 2 -2H9.5L11.5 7.5H19a2 2 0 0 1 2 2V17.5a2 2 0 0 1 -2 2H5a2 2 0 0 1 -2 -2Z"
                 "M3 10H21V11.6H3Z", fill=c, evenodd=True)]


def dice(c):
    body = rounded_rect_path(3.5, 3.5, 17, 17, 3.5)
    pips = "".join("M%s %sa1.9 1.9 0 1 0 0.01 0Z" % (num(x), num(y - 1.9))
                   for x, y in ((8, 8), (16, 8), (12, 12), (8, 16), (16, 16)))
    return [path(body + pips, fill=c, evenodd=True)]


def scissors(c):
    return [circle(7, 17.5, 3, stroke=c, sw=W), circle(17, 17.5, 3, stroke=c, sw=W),
            path("M8.8 15.2L17.5 3.5M15.2 15.2L6.5 3.5", stroke=c, sw=W)]


def velocity(c):
    return [rect(3.5 + 4.6 * i, 20 - h, 3.4, h, 1, fill=c) for i, h in enumerate((5, 9, 13, 17))]


def trash(c, sw=W):
    return [path("M4.5 6.5H19.5M9.5 6.5V4.5H14.5V6.5", stroke=c, sw=sw),
            path("M6.5 6.5L7.5 20H16.5L17.5 6.5", stroke=c, sw=sw),
            path("M10.2 10V16.5M13.8 10V16.5", stroke=c, sw=sw * 0.8)]


def duplicate(c, sw=W):
    return [path(rounded_rect_path(9, 9, 11.5, 11.5, 2), fill=c),
            path("M5.5 15V5.5a2 2 0 0 1 2 -2H15", stroke=c, sw=sw)]


def copy(c, sw=W):
    return [path(rounded_rect_path(9, 8.5, 11, 12, 2), stroke=c, sw=sw),
            path("M5.5 15.5V5.5a2 2 0 0 1 2 -2H14", stroke=c, sw=sw)]


def paste(c, sw=W):
    return [path(rounded_rect_path(5, 5, 14, 16, 2), stroke=c, sw=sw),
            path(rounded_rect_path(9, 3, 6, 4, 1.2), fill=c),
            path("M8.5 11.5H15.5M8.5 15.5H13.5", stroke=c, sw=sw * 0.8)]


def gear(c):
    teeth, outer, inner = 8, 10, 7.4
    points = []
    for i in range(teeth * 4):
        a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
        r = outer if i % 4 in (0, 1) else inner
        points.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    d = "M" + "L".join("%s %s" % (num(x), num(y)) for x, y in points) + "Z"
    d += "M12 8.6a3.4 3.4 0 1 0 0.01 0Z"
    return [path(d, fill=c, stroke=c, sw=1.2, evenodd=True)]


def magnifier(c, sw=W):
    return [circle(10.5, 10.5, 6, stroke=c, sw=sw), path("M15 15L20 20", stroke=c, sw=sw + 0.6)]


def rotate(c, clockwise, sw=W):
    if clockwise:
        return [path("M18.5 12a6.5 6.5 0 1 1 -2.2 -4.9", stroke=c, sw=sw), path("M17.5 3.5V7.8H13.2", stroke=c, sw=sw)]
    return [path("M5.5 12a6.5 6.5 0 1 0 2.2 -4.9", stroke=c, sw=sw), path("M6.5 3.5V7.8H10.8", stroke=c, sw=sw)]


def mirror(c, sw=W):
    return [path("M12 3.5V20.5", stroke=c, sw=sw * 0.7, dash="2 2.2"),
            path("M9.5 6.5L3.5 17.5H9.5Z", fill=c, stroke=c, sw=1.4),
            path("M14.5 6.5L20.5 17.5H14.5Z", stroke=c, sw=1.6)]


def eraser(c, sw=W):
    return [path("M13.5 4.5L20 11L11 20H7L4 17Z", stroke=c, sw=sw),
            path("M13.5 4.5L20 11L15.5 15.5L9 9Z", fill=c),
            path("M11 20H20", stroke=c, sw=sw)]


def drumstick(c, sw=W):
    return [path("M5 19L17 7", stroke=c, sw=sw + 0.6), circle(18.2, 5.8, 2.3, fill=c)]


def drum(c, sw=W):
    return [path("M4 9.5V16.5C4 18.5 7.6 20 12 20S20 18.5 20 16.5V9.5", stroke=c, sw=sw),
            path("M4 9.5a8 3 0 1 0 16 0a8 3 0 1 0 -16 0Z", stroke=c, sw=sw),
            path("M8 12.5V18.8M16 12.5V18.8", stroke=c, sw=sw * 0.7)]


def drum_select(c, sw=W):
    return [path("M4 12.5V17C4 18.7 7.6 20 12 20S20 18.7 20 17V12.5", stroke=c, sw=sw),
            path("M4 12.5a8 2.6 0 1 0 16 0a8 2.6 0 1 0 -16 0Z", stroke=c, sw=sw),
            path("M9.5 2.5L12.5 9M18 3L13 9", stroke=c, sw=sw)]


def note_ring(c):
    return [circle(12, 12, 7.5, stroke=c, sw=W), circle(12, 12, 3.2, fill=c)]


def power(c, sw=W):
    return [path("M7.6 7.4a6.2 6.2 0 1 0 8.8 0", stroke=c, sw=sw), path("M12 4.2V11", stroke=c, sw=sw)]


def check(c, sw=W + 0.4):
    return [path("M5.5 12.5L10 17L18.5 7.5", stroke=c, sw=sw)]


def loop(c, sw=W):
    return [path("M5 13V11a4 4 0 0 1 4 -4H17", stroke=c, sw=sw), path("M14.5 4.5L17 7L14.5 9.5", stroke=c, sw=sw),
            path("M19 11V13a4 4 0 0 1 -4 4H7", stroke=c, sw=sw), path("M9.5 19.5L7 17L9.5 14.5", stroke=c, sw=sw)]


def lanes_plus(c, sw=W):
    return [path("M3.5 6.5H14M3.5 12H11M3.5 17.5H11", stroke=c, sw=sw), path("M17 10.5V20.5M12 15.5H22", stroke=c, sw=sw + 0.4)]


def arrow_right(c, sw=W + 0.4):
    return [path("M4 12H19", stroke=c, sw=sw), path("M13.5 6L19.5 12L13.5 18", stroke=c, sw=sw)]


def midi_socket(c, sw=W):
    dots = "".join("M%s %sa1.3 1.3 0 1 0 0.01 0Z" % (num(12 + 5.2 * math.cos(a)), num(12 + 5.2 * math.sin(a) - 1.3))
                   for a in (math.pi * k / 4 for k in (4, 5, 6, 7, 8)))
    return [circle(12, 12, 9, stroke=c, sw=sw), path(dots, fill=c), rect(10.5, 18.5, 3, 2.5, fill=c)]


def hand_tap(c, sw=W):
    """A finger striking a pad: the pad-trigger mode's glyph."""
    return [path(rounded_rect_path(4, 13, 16, 8, 2), fill=c),
            path("M12 3V9.5M7 5L9.2 9.8M17 5L14.8 9.8", stroke=c, sw=sw)]


def waveform(c, sw=W * 0.8):
    heights = (2, 5, 9, 6, 12, 8, 4, 10, 6, 3, 1.5)
    d = "".join("M%s %sV%s" % (num(3 + 1.8 * i), num(12 - h / 2), num(12 + h / 2)) for i, h in enumerate(heights))
    return [path(d, stroke=c, sw=sw)]


def note(c, kind, dotted=False):
    """A music note: 'whole', 'half', 'quarter' or 'eighth'."""
    head = "M7 17.2a3.6 2.6 -25 1 0 7.2 0a3.6 2.6 -25 1 0 -7.2 0Z"
    filled = kind in ("quarter", "eighth")
    out = []
    if kind == "whole":
        out.append(path("M4.5 12a7.5 5 0 1 0 15 0a7.5 5 0 1 0 -15 0Z" "M9 10.2a2.4 3.6 -55 1 0 6 3.6a2.4 3.6 -55 1 0 -6 -3.6Z",
                        fill=c, evenodd=True))
    else:
        out.append(path(head + ("" if filled else "M8.9 17.9a2.3 1.1 -25 1 0 3.4 -1.4a2.3 1.1 -25 1 0 -3.4 1.4Z"),
                        fill=c, evenodd=not filled))
        out.append(path("M13.8 16.4V3.5", stroke=c, sw=1.6))
        if kind == "eighth":
            out.append(path("M13.8 3.5C14.5 7 19 7.5 18 12.5", stroke=c, sw=1.8))
    if dotted:
        out.append(circle(19.5, 17, 1.6, fill=c))
    return out
