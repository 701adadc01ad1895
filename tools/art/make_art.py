#!/usr/bin/env python3
"""Writes the interface art of resources/art: one SVG file for every SVG name of
resources/ImageNames.txt, and the SVG sources (resources/art/sources/) of the PNG names that have no
SVG of their own.

    python3 tools/art/make_art.py            # write the art
    build/tools/taktiva_art pngs resources/ImageNames.txt resources/art   # render the PNG files

Every image is built here from the shared visual language of style.py and the glyphs of
glyphs.py, so that the families of state images (Off, Hover, Pressed, On, ...) stay regular. The
files it writes are plain SVG that JUCE's reader draws; edit this script, not the files. The text
inside images is Montserrat's own outlines (set TAKTIVA_NPM_DIR when the fonts are not in
.cache/npm).

Sizes: each view box has the proportions of the rectangle the interface stretches the image into,
so circles stay round and strokes even.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import glyphs as G  # noqa: E402
import style as S  # noqa: E402
from svg import Doc, circle, ellipse, group, line, num, path, place, rect, rounded_rect_path  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "resources", "art")

images = {}   # file name -> Doc
sources = {}  # PNG stem -> Doc (the SVG source of a PNG that has no SVG name of its own)


def image(name, w, h):
    doc = Doc(w, h)
    images[name] = doc
    return doc


def source(stem, w, h):
    doc = Doc(w, h)
    sources[stem] = doc
    return doc


def glyph_in(glyph_elements, x, y, w, h):
    return place(glyph_elements, 24, x, y, w, h)


# --------------------------------------------------------------------------------------------------
# Framed buttons with a glyph or a word

def chip_button(name, w, h, state, glyph=None, word=None, word_size=None, accent=None, radius=None,
                glyph_box=0.62, glyph_colour=None, weight="Bold", tracking=0.06):
    doc = image(name, w, h)
    doc.add(*S.chip(doc, 0, 0, w, h, state, radius=radius, accent=accent))
    colour = glyph_colour or S.glyph_colour(state)
    if glyph:
        side = min(w, h) * glyph_box
        doc.add(glyph_in(glyph(colour), (w - side) / 2, (h - side) / 2, side, side))
    if word:
        size = S.fit_size(word, w * 0.8, word_size or h * 0.42, weight, tracking)
        doc.add(S.centred_text(word, w / 2, h / 2, size, colour, weight, tracking))
    return doc


def glyph_button(name, w, h, glyph, colour, box=1.0):
    doc = image(name, w, h)
    side = min(w, h) * box
    doc.add(glyph_in(glyph(colour), (w - side) / 2, (h - side) / 2, side, side))
    return doc


# The colours of frameless glyph buttons by state.
GLYPH = {"off": "#8A8AC0", "hover": S.TEXT, "pressed": S.ACCENT, "on": S.ACCENT, "dim": "#4C4C84"}


# --------------------------------------------------------------------------------------------------
# Top toolbar

def logos():
    # The product logo: a pulse drawn as the interface draws it, a circle cut into slices lit in
    # pad colours, beside the name.
    doc = image("TaktivaLogo.svg", 320, 96)
    cx, cy, r, hole = 48, 48, 36, 13
    colours = [S.PAD_COLOURS[k] for k in ("Kick", "HiHat", "Rim", "Snare")]
    gap = 4.0
    for i, colour in enumerate(colours):
        a0 = math.radians(-90 + 90 * i) + gap / r
        a1 = math.radians(-90 + 90 * (i + 1)) - gap / r
        b0 = math.radians(-90 + 90 * i) + gap / hole
        b1 = math.radians(-90 + 90 * (i + 1)) - gap / hole
        d = ("M%s %sA%s %s 0 0 1 %s %sL%s %sA%s %s 0 0 0 %s %sZ"
             % tuple(num(v) for v in (cx + r * math.cos(a0), cy + r * math.sin(a0), r, r, cx + r * math.cos(a1),
                                      cy + r * math.sin(a1), cx + hole * math.cos(b1), cy + hole * math.sin(b1),
                                      hole, hole, cx + hole * math.cos(b0), cy + hole * math.sin(b0))))
        fill = doc.linear(cx - r, cy - r, cx + r, cy + r, [(0, S.lighten(colour, 0.18)), (1, colour)])
        doc.add(path(d, fill=fill))
    doc.add(circle(cx, cy, 5, fill=S.TEXT))
    doc.add(S.centred_text("TAKTIVA", 206, 50, 40, S.TEXT, "ExtraBold", tracking=0.04))
    doc.add(rect(100, 74, 212, 3, 1.5, fill=doc.linear(100, 0, 312, 0, [(0, S.ACCENT, 0.9), (1, S.ACCENT, 0)])))

    # The maker's logo: a Q whose tail is a roof line, beside the name. The PNG the toolbar and the
    # About panel show is rendered from this drawing.
    doc = image("QuenloftLogo.svg", 440, 100)
    doc.add(circle(50, 50, 31, stroke=S.TEXT, sw=10))
    doc.add(path("M22 26L50 6L78 26", stroke=S.ACCENT, sw=8))
    doc.add(path("M58 58L78 80", stroke=S.ACCENT, sw=10))
    doc.add(S.centred_text("QUENLOFT", 262, 52, 44, S.TEXT, "SemiBold", tracking=0.14))


def toolbar():
    # Save: the value is always off, so "SaveOn" is what the user sees (normal and pressed).
    for suffix, state in (("On", "off"), ("Hover", "hover"), ("Off", "pressed")):
        chip_button("Save%s.svg" % suffix, 28, 28, state, G.save, glyph_box=0.66)

    # Preset arrows: shown at 30 % of a 60 x 80 arrow, and in the framed arrows of the selectors.
    for stem, direction, names in (("Next", "right", ("NextArrowOff", "NextArrowHover", "NextArrow")),
                                   ("Previous", "left", ("PreviousArrowOff", "PreviousArrowHover", "PreviousArrowClicked"))):
        for name, colour in zip(names, (GLYPH["off"], GLYPH["hover"], GLYPH["pressed"])):
            # A chevron that fills its box, bold enough to read at a third of a small arrow.
            doc = image(name + ".svg", 18, 24)
            doc.add(path("M4.5 3L13.5 12L4.5 21" if direction == "right" else "M13.5 3L4.5 12L13.5 21", stroke=colour, sw=4.4))

    doc = image("VerticalDevider.svg", 3, 50)
    doc.add(rect(0.5, 0, 2, 50, 1, fill=doc.linear(0, 0, 0, 50, [(0, S.HOVER, 0), (0.5, S.HOVER, 0.9), (1, S.HOVER, 0)])))

    # Transport: round buttons. The play/pause toggle shows "Transport_Pause" while stopped (the
    # play glyph: a click starts) and "Transport_Play" while playing (lit, with the pause glyph).
    def round_button(name, w, h, state, glyph, accent=None):
        doc = image(name, w, h)
        cx, cy, r = w / 2, h / 2, 16.5
        top, bottom, stroke, colour = S.CHIP[state]
        if accent and state == "hover":
            stroke, colour = accent, S.lighten(accent, 0.35)
        if accent and state in ("on", "pressedon"):
            top, bottom, stroke, colour = S.lighten(accent, 0.25), S.darken(accent, 0.15), S.lighten(accent, 0.55), "#FFFFFF"
        doc.add(circle(cx, cy, r, fill=doc.linear(0, cy - r, 0, cy + r, [(0, top), (1, bottom)]), stroke=stroke, sw=1.8))
        if state in ("on", "pressedon") and accent:
            doc.add(circle(cx, cy, r - 4, stroke="#FFFFFF", sw=1, opacity=0.25))
        doc.add(glyph_in(glyph(colour), cx - 9.5, cy - 9.5, 19, 19))

    round_button("Transport_Pause.svg", 35, 42, "off", G.play)
    round_button("Transport_PlayHover.svg", 35, 42, "hover", G.play, accent=S.PLAY)
    round_button("Transport_Play.svg", 35, 42, "on", G.pause, accent=S.PLAY)
    round_button("TransportStopOff.svg", 40, 40, "off", G.stop)
    round_button("Transport_Stop.svg", 40, 40, "off", G.stop)
    round_button("TransportStopHover.svg", 40, 40, "hover", G.stop, accent=S.STOP)
    round_button("TransportStopOn.svg", 40, 40, "on", G.stop, accent=S.STOP)

    # Undo and redo: on means there is something to undo.
    for stem, glyph in (("Undo", G.undo), ("Redo", G.redo)):
        chip_button("%sOff.svg" % stem, 35, 30, "off", glyph, glyph_colour="#55558C")
        chip_button("%sOn.svg" % stem, 35, 30, "hover", glyph)
        chip_button("%sPressed.svg" % stem, 35, 30, "pressed", glyph, glyph_colour=S.ACCENT)

    # Brushes (a button is lit while its brush is in force).
    for stem, w, h, glyph in (("SlicerBrush", 28, 35, G.scissors), ("VelocityBrush", 25, 28, G.velocity),
                              ("Randomize", 25, 25, G.dice)):
        for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
            chip_button("%s%s.svg" % (stem, suffix), w, h, state, glyph, glyph_box=0.8)

    # The note brush carries a disc in the selected pad's colour over its middle: its image is the
    # ring around that disc.
    for suffix, stroke, width in (("Off", S.STROKE_OFF, 2.4), ("Hover", S.HOVER, 2.6), ("On", S.TEXT, 3)):
        doc = image("NoteBrush%s.svg" % suffix, 30, 30)
        doc.add(circle(15, 15, 13.6, fill=doc.radial(15, 15, 15, [(0, "#1B1B42"), (1, "#2A2A60")]), stroke=stroke, sw=width))
        if suffix == "On":
            doc.add(circle(15, 15, 11.6, stroke=S.ACCENT, sw=1.4))

    for suffix, colour, up in (("Off", GLYPH["off"], False), ("Hover", GLYPH["hover"], False), ("On", S.ACCENT, True)):
        doc = image("DropDownArrow%s.svg" % suffix, 20, 15)
        doc.add(glyph_in(G.triangle_arrow(colour, "up" if up else "down"), 3, 0.5, 14, 14))

    # The unused brush buttons of the same toolbar (copy, paste, drum, note length, drum select).
    for stem, glyph, names in (("CopyBrush", G.copy, ("Off", "Hover", "Pressed")),
                               ("PasteBrush", G.paste, ("Off", "Hover", "Pressed")),
                               ("DrumBrush", G.drumstick, ("Off", "Hover", "Pressed")),
                               ("NoteLengthBrush", lambda c: G.note(c, "eighth"), ("Off", "Hover", "On")),
                               ("DrumSelect", G.drum_select, ("Off", "Hover", "On"))):
        for suffix in names:
            chip_button("%s%s.svg" % (stem, suffix), 28, 28, suffix.lower(), glyph, glyph_box=0.68)
    glyph_button("DrumSelect.svg", 28, 28, G.drum_select, S.TEXT, box=0.85)

    # Note-length keys of the note-length pop-up.
    for stem, kind in (("Eight", "eighth"), ("Quarter", "quarter"), ("Half", "half"), ("Whole", "whole")):
        for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
            chip_button("%s%s.svg" % (stem, suffix), 50, 50, state, lambda c, k=kind: G.note(c, k), glyph_box=0.7)
    for suffix, state in (("Off", "off"), ("HoverOff", "hover"), ("On", "on"), ("HoverOn", "hoveron")):
        chip_button("Dotted%s.svg" % suffix, 50, 50, state, lambda c: G.note(c, "quarter", dotted=True), glyph_box=0.7)


# --------------------------------------------------------------------------------------------------
# Pads, pad icons and the kit module

PAD_KEYS = ["Kick", "Snare", "Rim", "Clap", "HiHat", "OpenHat", "Crash", "Ride",
            "Tom1", "Tom2", "Tom3", "Shaker", "Triangle", "FX1", "FX2", "FX3"]


def pad_colour(index):
    """The colour a pad shows: the colour keys run one behind the roles from pad 8 (crash 2) on."""
    return S.PAD_COLOURS[PAD_KEYS[index]]


def icon_accent(colour):
    """A pad colour made light enough to read on the dark pads (the navy and deep green pads)."""
    return S.lighten(colour, max(0.0, 0.42 - S.luminance(colour)))


ICON_STROKE = S.STROKE


def cymbal(cx, cy, rx, ry, colour, tilt=0, sw=3):
    t = "rotate(%s %s %s)" % (num(tilt), num(cx), num(cy)) if tilt else None
    return group([ellipse(cx, cy, rx, ry, fill=colour, stroke=ICON_STROKE, sw=sw),
                  ellipse(cx, cy - ry * 0.35, rx * 0.22, ry * 0.55, fill=ICON_STROKE)], t)


def shell(cx, top, rx, ry, depth, colour, sw=3):
    """A drum seen from the side: its top head and its shell in the pad colour."""
    body = ("M%s %sV%sA%s %s 0 0 0 %s %sV%s" % tuple(num(v) for v in (cx - rx, top, top + depth, rx, ry, cx + rx,
                                                                       top + depth, top)))
    out = [path(body + "A%s %s 0 0 1 %s %sZ" % (num(rx), num(ry), num(cx - rx), num(top)), fill=colour),
           path(body, stroke=ICON_STROKE, sw=sw),
           ellipse(cx, top, rx, ry, fill=S.lighten(colour, 0.55), stroke=ICON_STROKE, sw=sw)]
    lugs = 4
    for i in range(lugs):
        x = cx - rx + 2 * rx * (i + 0.5) / lugs
        out.append(line(x, top + ry + 3, x, top + depth + ry * 0.4 - 1, ICON_STROKE, 1.6, opacity=0.6))
    return out


def stick(x1, y1, x2, y2, sw=3.4):
    return [line(x1, y1, x2, y2, ICON_STROKE, sw), circle(x2, y2, sw * 0.75, fill=ICON_STROKE)]


def stand(x, top, bottom, sw=2.6):
    return [line(x, top, x, bottom - 6, ICON_STROKE, sw),
            path("M%s %sL%s %sM%s %sL%s %s" % tuple(num(v) for v in (x, bottom - 8, x - 9, bottom, x, bottom - 8,
                                                                    x + 9, bottom)), stroke=ICON_STROKE, sw=sw)]


def badge(number, x, y, colour):
    return [circle(x, y, 7.5, fill=S.MODULE, stroke=colour, sw=2),
            S.centred_text(str(number), x, y, 9.5, S.TEXT, "Bold")]


def pad_icon_art(key, c):
    """The pad role's drawing in a 64 x 64 box, accents in the pad colour c."""
    soft = S.mix(c, S.MODULE, 0.35)
    if key == "Kick":
        return [circle(32, 29, 25, fill=soft, stroke=ICON_STROKE, sw=3),
                circle(32, 29, 17, fill=c, stroke=ICON_STROKE, sw=2),
                circle(32, 29, 6, fill=S.lighten(c, 0.6)),
                path("M12 46L6 60M52 46L58 60", stroke=ICON_STROKE, sw=3),
                path("M27 63L37 63L35 54L29 54Z", fill=ICON_STROKE, stroke=ICON_STROKE, sw=2)]
    if key == "Snare":
        return shell(32, 34, 25, 7, 16, c) + stick(10, 8, 33, 27) + stick(54, 8, 31, 27)
    if key == "Rim":
        return shell(32, 38, 25, 7, 14, c) + stick(6, 20, 53, 33) + [
            path("M56 24L60 19M58 31L63 31M52 22L52 16", stroke=S.lighten(c, 0.4), sw=2.6)]
    if key == "Clap":
        # two open hands meeting: a palm with four fingers and a thumb
        hand = ("M-9 16V-2L-13 -8C-14.5 -10 -12 -12.5 -10 -10.5L-9 -9.5V-17a2.2 2.2 0 0 1 4.4 0V-6V-20a2.2 2.2 0 0 1 4.4 0"
                "V-6V-19a2.2 2.2 0 0 1 4.4 0V-6V-16a2.2 2.2 0 0 1 4.4 0V6C4.6 12 2 16 -2 16Z")
        return [group([path(hand, fill=soft, stroke=ICON_STROKE, sw=2.6)], "translate(22 40) rotate(-18) scale(-1 1)"),
                group([path(hand, fill=c, stroke=ICON_STROKE, sw=2.6)], "translate(42 40) rotate(18)"),
                path("M32 3V11M20 7L24.5 13M44 7L39.5 13", stroke=S.lighten(c, 0.4), sw=3)]
    if key == "HiHat":
        return stand(32, 24, 63) + [cymbal(32, 20, 27, 5, c), cymbal(32, 27, 27, 5, S.darken(c, 0.25))]
    if key == "OpenHat":
        return stand(32, 20, 63) + [cymbal(32, 13, 27, 5, c), cymbal(32, 33, 27, 5, S.darken(c, 0.25)),
                                    path("M10 21V25M18 21V25M46 21V25M54 21V25", stroke=S.lighten(c, 0.4), sw=2.4)]
    if key == "Crash":
        return stand(34, 26, 63) + [cymbal(32, 22, 28, 6, c, tilt=-14),
                                    path("M4 6L10 12M14 2L16 9M58 34L63 38", stroke=S.lighten(c, 0.4), sw=2.6)]
    if key == "Ride":
        return stand(32, 26, 63) + [cymbal(32, 22, 30, 6, c, tilt=6), circle(32, 15, 4.5, fill=S.lighten(c, 0.5),
                                                                            stroke=ICON_STROKE, sw=2)] + stick(58, 2, 40, 16)
    if key == "Crash2":
        return stand(30, 26, 63) + [cymbal(32, 22, 28, 6, c, tilt=14),
                                    path("M60 6L54 12M50 2L48 9", stroke=S.lighten(c, 0.4), sw=2.6)] + badge(2, 9, 50, c)
    if key.startswith("Tom"):
        n = int(key[3])
        rx, depth, top = (15, 14, 26), (19, 18, 24), (21, 19, 14)
        out = shell(32, top[n - 1], rx[n - 1], 5 + n, depth[n - 1], c)
        if n == 3:
            out += [path("M12 40L8 62M52 40L56 62", stroke=ICON_STROKE, sw=3)]
        else:
            out += [line(32, top[n - 1] + depth[n - 1] + 8, 32, 62, ICON_STROKE, 3)]
        return out + badge(n, 55 if n < 3 else 56, 56 if n < 3 else 12, c)
    if key == "Shaker":
        return [group([ellipse(0, 0, 13, 21, fill=c, stroke=ICON_STROKE, sw=3),
                       ellipse(-3, -8, 4, 7, fill=S.lighten(c, 0.5), opacity=0.8)], "translate(32 34) rotate(28)"),
                path("M8 20C4 26 4 34 8 40M14 24C12 28 12 32 14 36", stroke=S.lighten(c, 0.4), sw=2.6),
                path("M56 28C60 34 60 42 56 48M50 32C52 36 52 40 50 44", stroke=S.lighten(c, 0.4), sw=2.6)]
    if key == "Triangle":
        frame = "M27 14L6 54H50L33 21"
        return [line(30, 2, 30, 12, ICON_STROKE, 2), path(frame, stroke=c, sw=7, join="round"), path(frame, stroke=ICON_STROKE, sw=2.6),
                line(36, 62, 60, 30, ICON_STROKE, 3), circle(60, 30, 2.6, fill=ICON_STROKE),
                path("M46 10L50 4M54 16L60 13", stroke=S.lighten(c, 0.5), sw=2.6)]
    if key == "FX1":
        star = "M32 6L37 26L57 31L37 36L32 58L27 36L7 31L27 26Z"
        return [path(star, fill=S.lighten(c, 0.25), stroke=ICON_STROKE, sw=2.6),
                path("M52 6L54 12L60 14L54 16L52 22L50 16L44 14L50 12Z", fill=ICON_STROKE),
                path("M12 46L13.5 50L17.5 51.5L13.5 53L12 57L10.5 53L6.5 51.5L10.5 50Z", fill=ICON_STROKE)]
    if key == "FX2":
        return [path("M36 4L18 34H31L26 60L48 26H34L40 4Z", fill=S.lighten(c, 0.3), stroke=ICON_STROKE, sw=2.6),
                path("M6 22H14M50 44H60M8 50H16", stroke=S.lighten(c, 0.5), sw=2.6)]
    if key == "FX3":
        return [circle(32, 32, 6, fill=c, stroke=ICON_STROKE, sw=2.4)] + [
            path("M%s 32a%s %s 0 0 1 %s 0" % (num(32 - r), num(r), num(r), num(2 * r)), stroke=ICON_STROKE if i % 2 == 0 else c,
                 sw=3) for i, r in enumerate((13, 20, 27))] + [
            path("M%s 32a%s %s 0 0 0 %s 0" % (num(32 - r), num(r), num(r), num(2 * r)), stroke=c if i % 2 == 0 else ICON_STROKE,
                 sw=3) for i, r in enumerate((13, 20, 27))]
    raise KeyError(key)


def pads():
    # The pad tile: the top 20 % is left for the pad's colour bar, which the program draws.
    for suffix, (top, bottom, stroke, width) in (("", ("#222250", "#191940", S.STROKE_OFF, 1.5)),
                                                 ("Hover", ("#2C2C62", "#20204C", S.HOVER, 2)),
                                                 ("Selected", ("#36367A", "#26265C", S.TEXT, 2.5))):
        doc = image("PadBack%s.svg" % suffix, 73, 82)
        doc.add(path(rounded_rect_path(width / 2, width / 2, 73 - width, 82 - width, 7),
                     fill=doc.linear(0, 0, 0, 82, [(0, top), (1, bottom)]), stroke=stroke, sw=width))
        doc.add(rect(5, 4.5, 63, 11, 2, fill=S.WELL, opacity=0.8))
        if suffix == "Selected":
            doc.add(path(rounded_rect_path(4.5, 4.5, 64, 73, 5), stroke=S.ACCENT, sw=1.2, opacity=0.7))

    # The role icons, in the proportions of a pad (90 x 100) with the drawing below the colour bar;
    # the sounds module shows the same file.
    roles = {"KickIcon": 0, "SnareIcon": 1, "RimIcon": 2, "ClapIcon": 3, "HiHatIcon": 4, "OpenHatIcon": 5,
             "CrashIcon": 6, "RideIcon": 7, "Crash2Icon": 8, "Tom1Icon": 9, "Tom2Icon": 10, "Tom3Icon": 11,
             "ShakerIcon": 12, "TriangleIcon": 13, "FX1Icon": 14, "FX2Icon": 15}
    for name, index in roles.items():
        key = name[:-4]
        doc = image(name + ".svg", 90, 100)
        doc.add(place(pad_icon_art(key, icon_accent(pad_colour(index))), 64, 9, 24, 72, 72))
    doc = image("FX3Icon.svg", 90, 100)
    doc.add(place(pad_icon_art("FX3", icon_accent(S.PAD_COLOURS["FX3"])), 64, 9, 24, 72, 72))

    doc = image("UserSampleIcon.svg", 80, 60)
    doc.add(path("M14 4H54L66 16V56H14Z", fill=doc.linear(0, 4, 0, 56, [(0, "#2E2E68"), (1, "#1E1E48")]),
                 stroke=S.STROKE, sw=2.5))
    doc.add(path("M54 4V16H66", stroke=S.STROKE, sw=2.5))
    doc.add(glyph_in(G.waveform(S.ACCENT, sw=2.4), 20, 16, 40, 36))

    # Header switches of the kit module.
    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        # Words as large as their small faces allow, so they read at 960 x 540.
        chip_button("MapMidi%s.svg" % suffix, 36, 27, state, word="MIDI", word_size=13, accent=S.MIDI, tracking=0.02)
        chip_button("MidiLearn%s.svg" % suffix, 70, 20, state, word="LEARN", word_size=13, accent=S.MIDI)

    for name, closed, colour in (("LockOff", False, GLYPH["off"]), ("LockOffHover", False, GLYPH["hover"]),
                                 ("LockOn", True, S.LOCK), ("LockOnHover", True, S.lighten(S.LOCK, 0.3))):
        doc = image(name + ".svg", 17, 23)
        doc.add(glyph_in(G.lock(colour, closed), -3.5, -0.5, 24, 24))

    # The pad trigger mode: the glyph of a finger striking a pad; "PadTriggerOff" is the mode in
    # which hits sound only while the transport is stopped, "PadTriggerMute" the mode without hits.
    for name, state, colour, mark in (("PadTriggerOff", "off", None, "stop"), ("PadTriggerHover", "hover", None, "stop"),
                                      ("PadTriggerOn", "on", None, None), ("PadTriggerOnHover", "hoveron", None, None),
                                      ("PadTriggerMute", "off", "#5C5C90", "mute"), ("PadTriggerMuteHover", "hover", None, "mute")):
        doc = chip_button(name + ".svg", 22, 26, state, G.hand_tap, glyph_box=0.82, glyph_colour=colour)
        if mark == "stop":
            doc.add(rect(13.5, 15.5, 6.5, 6.5, 1.2, fill=S.STOP, stroke=S.MODULE, sw=1))
        elif mark == "mute":
            doc.add(line(4.5, 21.5, 17.5, 4.5, S.STOP, 2.4))

    doc = image("MidiPadBack.svg", 69, 75)
    doc.add(path(rounded_rect_path(1, 1, 67, 73, 6), fill=doc.linear(0, 0, 0, 75, [(0, "#10102C", 0.96), (1, "#0A0A20", 0.96)]),
                 stroke=S.MIDI, sw=2))
    doc.add(glyph_in(G.midi_socket(S.MIDI, sw=2), 24.5, 7, 20, 20))
    doc.add(glyph_in(G.chevron(S.MIDI, "up", sw=2.6), 27, 52, 15, 10))
    doc.add(glyph_in(G.chevron(S.MIDI, "down", sw=2.6), 27, 61, 15, 10))

    # The soft light over the modules' backgrounds; the interface stretches it very wide.
    doc = image("GradientLayer.svg", 400, 100)
    doc.add(rect(0, 0, 400, 100, fill=doc.radial(200, 20, 200, [(0, "#6F6FFF", 0.16), (0.55, "#6F6FFF", 0.05), (1, "#6F6FFF", 0)])))


# --------------------------------------------------------------------------------------------------
# Knobs, sliders, meters and scroll bars

def knobs():
    for name, scale in (("SampleKnobBack", True), ("KnobBack", False)):
        doc = image(name + ".svg", 50, 50)
        doc.add(circle(25, 25, 23.5, fill=doc.radial(25, 20, 26, [(0, "#23234F"), (1, S.WELL)]), stroke=S.PANEL_STROKE, sw=1.5))
        arc = ("M%s %sA19.5 19.5 0 1 1 %s %s" % (num(25 + 19.5 * math.cos(math.radians(150))), num(25 + 19.5 * math.sin(math.radians(150))),
                                                 num(25 + 19.5 * math.cos(math.radians(30))), num(25 + 19.5 * math.sin(math.radians(30)))))
        doc.add(path(arc, stroke=S.STROKE_OFF, sw=3, cap="round"))
        if scale:
            for k in range(11):
                a = math.radians(150 + 24 * k)
                r0, r1 = 21.8, 23.2 if k % 5 else 22.2
                doc.add(line(25 + r0 * math.cos(a), 25 + r0 * math.sin(a), 25 + 23.4 * math.cos(a), 25 + 23.4 * math.sin(a),
                             S.HOVER, 1.2 if k % 5 else 1.8))
    for name in ("SampleKnobHandle", "KnobHandle"):
        doc = image(name + ".svg", 50, 50)
        doc.add(circle(25, 25, 15, fill=doc.radial(25, 25, 15, [(0, "#3A3A78"), (0.8, "#2A2A5E"), (1, "#202050")]),
                       stroke="#5A5A9A", sw=1.5))
        doc.add(line(25, 13, 25, 21, S.ACCENT if name == "SampleKnobHandle" else S.TEXT, 3.2))
        doc.add(circle(25, 6.5, 1.8, fill=S.TEXT))

    # The master fader: two meter wells (the meters fill them from below) and a cap.
    doc = image("MasterSliderBack.svg", 45, 144)
    for x in (0.5, 25.2):
        doc.add(rect(x, 0.5, 19.3, 143, 3, fill=S.WELL, stroke=S.PANEL_STROKE, sw=1))
    for k in range(9):
        y = 2 + 140 * k / 8
        doc.add(line(20.8, y, 24.2, y, S.HOVER if k % 4 == 0 else S.STROKE_OFF, 1.2))
    doc.add(line(22.5, 2, 22.5, 142, S.STROKE_OFF, 0.8, opacity=0.6))
    doc = image("MasterSliderHandle.svg", 45, 14)
    doc.add(path(rounded_rect_path(0.6, 0.6, 43.8, 12.8, 3), fill=doc.linear(0, 0, 0, 14, [(0, "#E4E6FA"), (1, "#9C9CCF")]),
                 stroke="#5A5A9A", sw=1.2))
    doc.add(line(4, 7, 41, 7, S.ACCENT_DEEP, 2, cap="butt"))

    # The pad's volume fader: the meter fills the middle column.
    doc = image("SliderBack.svg", 30, 135)
    doc.add(rect(5, 0.5, 20, 134, 3, fill=S.WELL, stroke=S.PANEL_STROKE, sw=1))
    for k in range(7):
        y = 3 + 129 * k / 6
        doc.add(line(0.8, y, 3.6, y, S.HOVER if k % 3 == 0 else S.STROKE_OFF, 1.2))
        doc.add(line(26.4, y, 29.2, y, S.HOVER if k % 3 == 0 else S.STROKE_OFF, 1.2))
    doc = image("SliderHandle.svg", 30, 14)
    doc.add(path(rounded_rect_path(0.6, 0.6, 28.8, 12.8, 3), fill=doc.linear(0, 0, 0, 14, [(0, "#E4E6FA"), (1, "#9C9CCF")]),
                 stroke="#5A5A9A", sw=1.2))
    doc.add(line(4, 7, 26, 7, S.ACCENT_DEEP, 2, cap="butt"))

    # Small sliders: a groove and a pill-shaped handle (swing, pan, zoom, spacing).
    doc = image("MiniSliderBackHoriz.svg", 125, 14)
    doc.add(rect(1, 4.5, 123, 5, 2.5, fill=S.WELL, stroke=S.PANEL_STROKE, sw=1))
    doc.add(line(62.5, 1, 62.5, 13, S.HOVER, 1.4))
    doc = image("MiniSliderBack.svg", 17, 240)
    doc.add(rect(6, 1, 5, 238, 2.5, fill=S.WELL, stroke=S.PANEL_STROKE, sw=1))
    for k in range(5):
        y = 4 + 232 * k / 4
        doc.add(line(1.5, y, 4.5, y, S.STROKE_OFF, 1.2))
    doc = image("MiniSliderHandle.svg", 12, 16)
    doc.add(path(rounded_rect_path(0.75, 0.75, 10.5, 14.5, 3.5), fill=doc.linear(0, 0, 0, 16, [(0, "#E4E6FA"), (1, "#A0A0D4")]),
                 stroke=S.ACCENT_DEEP, sw=1.5))

    # Scroll bar thumbs: their length follows the zoom (the whole bar at zoom 1, a tenth at 10).
    doc = image("ScrollX.svg", 600, 20)
    doc.add(path(rounded_rect_path(1, 3, 598, 14, 7), fill=doc.linear(0, 3, 0, 17, [(0, "#5E5EA8"), (1, "#45458A")]),
                 stroke=S.HOVER, sw=1.2))
    doc = image("ScrollY.svg", 12, 300)
    doc.add(path(rounded_rect_path(1, 1, 10, 298, 5), fill=doc.linear(1, 0, 11, 0, [(0, "#5E5EA8"), (1, "#45458A")]),
                 stroke=S.HOVER, sw=1.2))

    # The frame of the pattern area, drawn over it on the whole design canvas: the scroll bars'
    # grooves and the zoom corner; everything else stays clear so the grid shows through.
    doc = image("ScrollBackground.svg", 1920, 1080)
    doc.add(rect(6, 1036, 1608, 28, 12, fill=S.WELL, stroke=S.PANEL_STROKE, sw=2))
    doc.add(rect(1890, 7, 20, 638, 9, fill=S.WELL, stroke=S.PANEL_STROKE, sw=2))
    doc.add(rect(1626, 1026, 292, 52, 12, fill=S.MODULE, stroke=S.PANEL_STROKE, sw=2, opacity=0.85))
    doc.add(rect(1882, 652, 36, 366, 12, fill=S.MODULE, stroke=S.PANEL_STROKE, sw=2, opacity=0.85))

    # Zoom buttons: the same image in every state; the family's other states are kept alike.
    for stem, glyph in (("Minus", G.minus), ("Plus", G.plus)):
        for suffix, colour, halo in (("", "#B0B0E2", False), ("Hover", S.TEXT, True), ("PressedOn", S.ACCENT, True),
                                     ("Off", "#55558C", False)):
            if stem == "Minus" and suffix == "Off":
                continue
            doc = image("%s%s.svg" % (stem, suffix), 20, 30)
            if halo:
                doc.add(ellipse(10, 15, 9.5, 9.5, fill=S.mix(colour, S.MODULE, 0.7), stroke=colour, sw=1, opacity=0.9))
            doc.add(glyph_in(glyph(colour if not halo or suffix == "Hover" else "#FFFFFF", sw=3.4), -1, 4, 22, 22))
    chip_button("PlusButtonDef.svg", 20, 30, "off", lambda c: G.plus(c, sw=3.4), glyph_box=0.9, radius=5)

    doc = image("ResizeArrow.svg", 65, 65)
    for k, o in enumerate((14, 28, 42)):
        doc.add(line(60 - o, 60, 60, 60 - o, S.HOVER if k < 2 else S.STROKE_OFF, 3.5))

    doc = image("ToolTipBack.svg", 120, 60)
    doc.add(path(rounded_rect_path(1, 1, 118, 58, 10), fill=doc.linear(0, 0, 0, 60, [(0, "#26265C", 0.97), (1, "#14142F", 0.97)]),
                 stroke=S.HOVER, sw=2))
    doc.add(rect(12, 4, 96, 1.5, 0.75, fill=S.ACCENT, opacity=0.6))


# --------------------------------------------------------------------------------------------------
# Pattern editor: lanes, bars, patterns, right-side menu

def pattern_editor():
    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        chip_button("LaneSolo%s.svg" % suffix, 40, 28, state, word="S", word_size=15, accent=S.SOLO, weight="ExtraBold")
        chip_button("LaneMute%s.svg" % suffix, 40, 28, state, word="M", word_size=15, accent=S.MUTE, weight="ExtraBold")
    for suffix, state, colour in (("Off", "off", None), ("Hover", "hover", S.lighten(S.STOP, 0.35)),
                                  ("Pressed", "pressed", S.STOP), ("PressedOn", "pressedon", None)):
        chip_button("LaneDelete%s.svg" % suffix, 40, 28, state, lambda c: G.trash(c, sw=2.6), glyph_box=0.7, glyph_colour=colour,
                    accent=S.STOP)

    # Add a lane: a plus in a ring (shown centred in its box).
    for suffix, colour, filled in (("Off", GLYPH["off"], False), ("Hover", S.TEXT, False), ("PressedOn", S.ACCENT, True)):
        doc = image("LaneAddLane%s.svg" % suffix, 24, 24)
        doc.add(circle(12, 12, 10.5, fill=S.mix(S.ACCENT, S.MODULE, 0.55) if filled else "#1E1E48", stroke=colour, sw=2))
        doc.add(glyph_in(G.plus("#FFFFFF" if filled else colour, sw=3.2), 4, 4, 16, 16))
    for suffix, colour in (("Off", GLYPH["off"]), ("Hover", S.TEXT), ("On", S.ACCENT)):
        glyph_button("AddLaneNoBack%s.svg" % suffix, 24, 24, lambda c: G.plus(c, sw=3.2), colour)
    glyph_button("AddBarPlusHover.svg", 24, 24, lambda c: G.plus(c, sw=3.2), S.TEXT)

    for suffix, state in (("", "off"), ("Hover", "hover"), ("Pressed", "pressed")):
        chip_button("NewLaneBack%s.svg" % suffix, 80, 70, state, G.lanes_plus, glyph_box=0.6)

    # The arrow of a lane's "apply to the whole lane" face; stretched with the lane's height.
    doc = image("LaneArrow.svg", 24, 24)
    doc.add(glyph_in(G.arrow_right(S.TEXT, sw=3.4), 0, 0, 24, 24))
    for suffix, state in (("Off", "off"), ("Hover", "hover")):
        doc = image("LaneBox%s.svg" % suffix, 80, 60)
        doc.add(*S.chip(doc, 0, 0, 80, 60, state, radius=6))
    doc = image("LaneText.svg", 80, 20)
    doc.add(S.centred_text("LANE", 40, 10, 11, S.TEXT, "Bold", tracking=0.2))

    # Bar and pattern pad buttons (shown at 30 % of their hit boxes, and the sample close button).
    for suffix, colour in (("Off", GLYPH["off"]), ("Hover", S.lighten(S.STOP, 0.3))):
        glyph_button("DeleteButton%s.svg" % suffix, 24, 24, lambda c: G.trash(c, sw=2.6), colour)
    for suffix, colour in (("Off", GLYPH["off"]), ("Hover", S.TEXT), ("Pressed", S.ACCENT)):
        glyph_button("Duplicate%s.svg" % suffix, 24, 24, G.duplicate, colour)
    for suffix, colour in (("Off", GLYPH["off"]), ("Hover", S.TEXT), ("On", S.ACCENT)):
        # Square, as the load button's hit area is.
        glyph_button("FolderButton%s.svg" % suffix, 24, 24, G.folder, colour)
    # The bar pads' up and down arrows: tall boxes (20 x 60), the chevron in the middle.
    for name, direction in (("UpArrow", "up"), ("DownArrow", "down")):
        doc = image(name + ".svg", 20, 60)
        doc.add(path(rounded_rect_path(1, 1, 18, 58, 6), fill="#1C1C44", stroke=S.STROKE_OFF, sw=1.5))
        doc.add(glyph_in(G.chevron(S.TEXT, direction, sw=3.6), 0, 20, 20, 20))

    # The add pads at the end of the bar and pattern lists, and the list pads.
    for name, state in (("MeasurePadOff", "off"), ("AddBarPadHover", "pressed")):
        doc = image(name + ".svg", 145, 96)
        stroke = S.HOVER if state == "pressed" else S.STROKE_OFF
        doc.add(path(rounded_rect_path(1.5, 1.5, 142, 93, 9), fill="#1A1A42" if state == "pressed" else "#17173A",
                     stroke=stroke, sw=2, dash="7 5"))
        doc.add(circle(72.5, 48, 17, fill=S.mix(S.ACCENT, S.MODULE, 0.6) if state == "pressed" else "#23234F", stroke=stroke, sw=2))
        doc.add(glyph_in(G.plus(S.TEXT if state == "pressed" else GLYPH["off"], sw=3), 60.5, 36, 24, 24))
    for name, state in (("MeasurePad", "off"), ("MeasurePadHover", "hover")):
        doc = image(name + ".svg", 145, 96)
        doc.add(*S.chip(doc, 0, 0, 145, 96, state, radius=9))

    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        chip_button("Q%s.svg" % suffix, 50, 25, state, word="Q", word_size=13, weight="ExtraBold")
        doc = images["Q%s.svg" % suffix]
        doc.body[-1] = S.centred_text("Q", 20, 12.5, 13, S.glyph_colour(state), "ExtraBold")
        doc.add(glyph_in(G.triangle_arrow(S.glyph_colour(state), "up" if suffix == "On" else "down"), 30, 7.5, 10, 10))

    # The view switch of the right-side menu: on shows the bars, off the patterns. A small switch
    # whose knob sits left for the bars and right for the patterns, and the name of the list shown.
    for suffix, bars, hover in (("On", True, False), ("Off", False, False), ("HoverOn", True, True), ("HoverOff", False, True)):
        doc = image("BarPatternSwitch%s.svg" % suffix, 90, 26)
        doc.add(path(rounded_rect_path(0.75, 0.75, 88.5, 24.5, 7), fill=doc.linear(0, 0, 0, 26, [(0, "#22224E"), (1, "#17173A")]),
                     stroke=S.HOVER if hover else S.STROKE_OFF, sw=1.5))
        doc.add(path(rounded_rect_path(5, 7, 22, 12, 6), fill=S.WELL, stroke=S.HOVER if hover else S.STROKE_OFF, sw=1.2))
        knob_x = 11 if bars else 21
        doc.add(circle(knob_x, 13, 4.6, fill=doc.linear(0, 8, 0, 18, [(0, "#9393FF"), (1, "#5C5CE0")]), stroke="#FFFFFF", sw=1))
        word = "BARS" if bars else "PATTERNS"
        size = S.fit_size(word, 54, 11, "Bold", 0.04)
        doc.add(S.centred_text(word, 58, 13, size, "#FFFFFF" if hover else S.TEXT, "Bold", 0.04))

    for suffix, state in (("Off", "off"), ("HoverOff", "hover"), ("On", "on"), ("HoverOn", "hoveron")):
        chip_button("TrigMode%s.svg" % suffix, 40, 20, state, word="TRIG", word_size=9)
        chip_button("FitLoopButton%s.svg" % suffix.replace("HoverOff", "Hover"), 60, 24, state, word="FIT", word_size=10)
        doc = images["FitLoopButton%s.svg" % suffix.replace("HoverOff", "Hover")]
        doc.body[-1] = S.centred_text("FIT", 36, 12, 10, S.glyph_colour(state), "Bold", 0.06)
        doc.add(glyph_in(G.loop(S.glyph_colour(state), sw=2.6), 7, 4, 16, 16))

    doc = image("Drag to Midi.svg", 150, 30)
    doc.add(path(rounded_rect_path(1, 1, 148, 28, 8), fill="#1A1A42", stroke=S.STROKE_OFF, sw=1.5, dash="5 4"))
    doc.add(glyph_in(G.midi_socket(S.MIDI, sw=2.2), 9, 5, 20, 20))
    doc.add(S.centred_text("DRAG TO MIDI", 86, 15, 10.5, S.TEXT, "Bold", 0.08))

    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        chip_button("MeasureButton%s.svg" % suffix, 40, 20, state, word="4/4", word_size=10)
        chip_button("PatternButton%s.svg" % suffix, 90, 26, state, word="PATTERN", word_size=10)
    doc = image("PatternButton.svg", 90, 26)
    doc.add(S.centred_text("PATTERN", 45, 13, 11, S.TEXT, "Bold", 0.08))

    doc = image("ClipBackground.svg", 200, 100)
    doc.add(path(rounded_rect_path(1, 1, 198, 98, 8), fill=doc.linear(0, 0, 0, 100, [(0, "#1C1C44"), (1, S.MODULE)]),
                 stroke=S.PANEL_STROKE, sw=2))


# --------------------------------------------------------------------------------------------------
# Sounds and randomizer modules, master header

def modules():
    # The number keys of the slice pop-up and the randomizer (the number is the program's text).
    for suffix, state in (("Off", "off"), ("Hover", "pressed"), ("On", "on")):
        doc = image("NumberPad%s.svg" % suffix, 50, 64)
        doc.add(*S.chip(doc, 0, 0, 50, 64, state, radius=8))
        doc.add(rect(14, 54, 22, 3, 1.5, fill=S.TEXT if state == "on" else S.STROKE_OFF, opacity=0.8))

    for suffix, state in (("Off", "off"), ("Hover", "pressed"), ("On", "on")):
        chip_button("Toggle%s.svg" % suffix, 18, 19, state, G.power, glyph_box=0.8, accent=S.PLAY, radius=4)

    # One shot: a lamp and the words, large enough to read at half size.
    for suffix, state in (("Off", "off"), ("Hover", "pressed"), ("On", "on")):
        doc = image("OneShot%s.svg" % suffix, 104, 24)
        doc.add(*S.chip(doc, 0, 0, 104, 24, state, radius=12))
        lit = state == "on"
        doc.add(circle(14, 12, 4.6, fill=S.lighten(S.PLAY, 0.3) if lit else S.WELL, stroke="#FFFFFF" if lit else S.STROKE_OFF, sw=1.4))
        size = S.fit_size("ONE SHOT", 72, 14, "Bold", 0.05)
        doc.add(S.centred_text("ONE SHOT", 61, 12, size, S.glyph_colour(state), "Bold", 0.05))

    # Mono: two rings (stereo) when off, one lit ring when on.
    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        doc = image("Mono%s.svg" % suffix, 19, 21)
        doc.add(*S.chip(doc, 0, 0, 19, 21, state, radius=4, sw=1.2))
        colour = S.glyph_colour(state)
        if state == "on":
            doc.add(circle(9.5, 10.5, 5.2, stroke=colour, sw=2.2))
            doc.add(circle(9.5, 10.5, 1.8, fill=colour))
        else:
            doc.add(circle(7.0, 10.5, 4.2, stroke=colour, sw=1.8))
            doc.add(circle(12.0, 10.5, 4.2, stroke=colour, sw=1.8))

    for suffix, state, word in (("Off", "off", "STEREO"), ("On", "on", "MULTI")):
        chip_button("StereoMultiToggle%s.svg" % suffix, 60, 28, state, word=word, word_size=10, accent=S.MIDI)
    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "pressed")):
        chip_button("SettingsButton%s.svg" % suffix, 25, 25, state, G.gear, glyph_box=0.72,
                    glyph_colour=S.ACCENT if state == "pressed" else None)
    for suffix, state in (("Off", "off"), ("Hover", "hover"), ("On", "on")):
        chip_button("Search%s.svg" % suffix, 24, 24, state, G.magnifier, glyph_box=0.72)

    # The logos of the brushes, for places that name a brush.
    for name, glyph, colour in (("DrumLogo", G.drum, S.PAD_COLOURS["Kick"]), ("SlicerLogo", G.scissors, S.PAD_COLOURS["Triangle"]),
                                ("VelocityLogo", G.velocity, S.PAD_COLOURS["HiHat"])):
        doc = image(name + ".svg", 48, 48)
        doc.add(circle(24, 24, 22.5, fill=doc.radial(24, 18, 26, [(0, "#2E2E68"), (1, "#1A1A42")]), stroke=colour, sw=2.5))
        doc.add(glyph_in(glyph(S.TEXT), 11, 11, 26, 26))


# --------------------------------------------------------------------------------------------------
# About panel, dialogs, social links, background

ABOUT = ("Taktiva is a drum-programming instrument. Build patterns of bars with their own time "
         "signatures, cut every beat into steps with the brushes, and hear them at once through "
         "sixteen pads of layered samples with their own envelopes, filters and effects.")


def about():
    doc = image("DialogBack.svg", 900, 600)
    doc.add(path(rounded_rect_path(1.5, 1.5, 897, 597, 18), fill=doc.linear(0, 0, 0, 600, [(0, "#24245A"), (0.45, "#191944"), (1, S.MODULE)]),
                 stroke=S.HOVER, sw=3))
    doc.add(rect(3, 3, 894, 150, 16, fill=doc.radial(450, 0, 460, [(0, S.ACCENT, 0.22), (1, S.ACCENT, 0)])))
    for i, key in enumerate(PAD_KEYS):
        doc.add(rect(40 + i * 51.25, 152, 45, 4, 2, fill=S.PAD_COLOURS[key]))
    doc.add(line(40, 445, 860, 445, S.PANEL_STROKE, 2))
    doc.add(line(40, 510, 860, 510, S.PANEL_STROKE, 2))

    doc = image("AboutText.svg", 800, 240)
    words, lines, current = ABOUT.split(), [], ""
    size, leading = 22, 34
    for word in words:
        trial = (current + " " + word).strip()
        if S.text_width(trial, size, "Medium") > 780 and current:
            lines.append(current)
            current = word
        else:
            current = trial
    lines.append(current)
    block = (len(lines) - 1) * leading + 46  # first cap line to the signature's baseline
    first = (240 - block) / 2 + 16
    for i, text in enumerate(lines):
        doc.add(S.text(text, 400, first + i * leading, size, S.TEXT, "Medium"))
    doc.add(S.text("Made with care by Quenloft.", 400, first + (len(lines) - 1) * leading + 46, 18, S.HOVER, "SemiBold"))

    for stem, w, h in (("DialogButton", 180, 50), ("ActivationButton", 180, 50)):
        for suffix, state in (("Off", "off"), ("Hover", "hover"), ("Pressed", "pressed")):
            doc = image("%s%s.svg" % (stem, suffix), w, h)
            doc.add(*S.chip(doc, 0, 0, w, h, state, radius=10, sw=2))

    doc = image("ActivationBack.svg", 600, 300)
    doc.add(path(rounded_rect_path(1.5, 1.5, 597, 297, 16), fill=doc.linear(0, 0, 0, 300, [(0, "#24245A"), (1, S.MODULE)]),
                 stroke=S.HOVER, sw=3))
    doc.add(line(30, 70, 570, 70, S.PANEL_STROKE, 2))

    ring = S.STROKE

    def social(name, w, h, art):
        doc = image(name + ".svg", w, h)
        doc.add(*art(doc))

    social("Facebook", 50, 50, lambda d: [circle(25, 25, 23, fill="#22225A", stroke=ring, sw=2.5),
                                          path("M27.5 40V27H32L32.8 22H27.5V18.8C27.5 17.3 28 16.3 30.1 16.3H33V11.8C32.4 11.7 30.8 11.6 "
                                               "29 11.6C25.1 11.6 22.5 14 22.5 18.3V22H18V27H22.5V40Z", fill=ring)])
    social("Instagram", 50, 50, lambda d: [circle(25, 25, 23, fill="#22225A", stroke=ring, sw=2.5),
                                           path(rounded_rect_path(13, 13, 24, 24, 7), stroke=ring, sw=3),
                                           circle(25, 25, 5.5, stroke=ring, sw=3), circle(31.8, 18.2, 1.8, fill=ring)])
    social("LinkedIn", 50, 50, lambda d: [circle(25, 25, 23, fill="#22225A", stroke=ring, sw=2.5),
                                          rect(14.5, 21, 5, 15, 1, fill=ring), circle(17, 15.5, 3, fill=ring),
                                          path("M23.5 21H28.3V23.2C29.3 21.6 31 20.6 33.4 20.6C37 20.6 38.5 23 38.5 27V36H33.6V27.8C33.6 25.8 "
                                               "33 24.7 31.2 24.7C29.4 24.7 28.4 26 28.4 28V36H23.5Z", fill=ring)])
    social("Youtube", 70, 50, lambda d: [path(rounded_rect_path(2, 6, 66, 38, 12), fill="#22225A", stroke=ring, sw=2.5),
                                         path("M29 16L45 25L29 34Z", fill=ring, stroke=ring, sw=2)])
    social("discord", 60, 60, lambda d: [circle(30, 30, 27.5, fill="#22225A", stroke=ring, sw=2.5),
                                         path("M17 21C21 18.5 25 17.6 26.5 17.5L27.5 19.5C29.2 19.2 30.8 19.2 32.5 19.5L33.5 17.5C35 17.6 39 "
                                              "18.5 43 21C45.6 26 46.8 31.5 46.3 37.5C43.5 40 40.2 41.6 37.2 42.5L35.3 39.6C36.7 39 38 38.3 "
                                              "39.2 37.4C33 40.4 27 40.4 20.8 37.4C22 38.3 23.3 39 24.7 39.6L22.8 42.5C19.8 41.6 16.5 40 13.7 "
                                              "37.5C13.2 31.5 14.4 26 17 21Z" "M24.5 27.5a3 3.3 0 1 0 0.01 0Z" "M35.5 27.5a3 3.3 0 1 0 0.01 0Z",
                                              fill=ring, evenodd=True)])

    doc = image("Background.svg", 1920, 1080)
    doc.add(rect(0, 0, 1920, 1080, fill=doc.linear(0, 0, 0, 1080, [(0, "#2D2D62"), (0.6, S.BACKGROUND), (1, "#222250")])))
    doc.add(rect(0, 0, 1920, 1080, fill=doc.radial(960, 420, 1100, [(0, S.ACCENT, 0.08), (1, S.ACCENT, 0)])))


# --------------------------------------------------------------------------------------------------
# Mouse pointers (PNG files rendered from these drawings; the tip is the hot spot, near the top left)

def pointer(doc, badge_glyph, badge_colour):
    arrow = "M6 4V42L15 33.5L21.5 47.5L28 44.5L21.5 31H33.5Z"
    doc.add(path(arrow, fill="#F4F4FF", stroke=S.MODULE, sw=3.5))
    if badge_glyph:
        doc.add(circle(46, 46, 16, fill=badge_colour, stroke=S.MODULE, sw=2.5))
        doc.add(glyph_in(badge_glyph("#FFFFFF"), 35, 35, 22, 22))


def pointers():
    for name, glyph, colour, is_source in (
            ("CopyPointer", G.copy, S.ACCENT_DEEP, False), ("PastePointer", G.paste, S.ACCENT_DEEP, False),
            ("DrumPointer", G.drumstick, S.PAD_COLOURS["Kick"], False),
            ("DrumSelectPointer", G.drum_select, S.PAD_COLOURS["Kick"], True),
            ("MirrorPointer", G.mirror, S.PAD_COLOURS["Crash"], True),
            ("RandomizePointer", G.dice, S.PAD_COLOURS["Shaker"], True),
            ("RotateLeft", lambda c: G.rotate(c, False, sw=3), S.PAD_COLOURS["Snare"], True),
            ("RotateRight", lambda c: G.rotate(c, True, sw=3), S.PAD_COLOURS["Snare"], True),
            ("SlicePointer", G.scissors, S.PAD_COLOURS["Triangle"], True),
            ("ShiftPointer", G.eraser, S.PAD_COLOURS["Clap"], True),
            ("VelocityBrush", G.velocity, S.PAD_COLOURS["HiHat"], True)):
        doc = source(name, 64, 64) if is_source else image(name + ".svg", 64, 64)
        pointer(doc, glyph, colour)

    # The drum pointer's arrow, drawn over a circle of the selected pad's colour: the tip is the
    # hot spot at the top left.
    doc = image("JustArrow.svg", 70, 90)
    doc.add(path("M10 7V66L24.5 52.5L35 75.5L45.5 70.5L35 48.5H54Z", fill="#F4F4FF", stroke=S.MODULE, sw=4.5))


def main():
    logos()
    toolbar()
    pads()
    knobs()
    pattern_editor()
    modules()
    about()
    pointers()

    with open(os.path.join(ROOT, "resources", "ImageNames.txt"), encoding="utf-8") as f:
        names = [n.strip() for n in f if n.strip()]
    wanted_svgs = {n for n in names if n.endswith(".svg")}
    wanted_sources = {n[:-4] for n in names if n.endswith(".png") and n[:-4] + ".svg" not in wanted_svgs}

    missing = sorted(wanted_svgs - set(images)) + sorted(s + ".png" for s in wanted_sources - set(sources))
    unknown = sorted(set(images) - wanted_svgs) + sorted(s + " (source)" for s in set(sources) - wanted_sources)
    if missing or unknown:
        sys.exit("art and ImageNames.txt differ: missing %s, not listed %s" % (missing, unknown))

    os.makedirs(os.path.join(ART, "sources"), exist_ok=True)
    written = 0
    for folder, docs, suffix in ((ART, images, ""), (os.path.join(ART, "sources"), sources, ".svg")):
        for name, doc in docs.items():
            target = os.path.join(folder, name + suffix)
            content = doc.text()
            if os.path.exists(target):
                with open(target, encoding="utf-8") as f:
                    if f.read() == content:
                        continue
            with open(target, "w", encoding="utf-8") as f:
                f.write(content)
            written += 1
    print("%d images, %d PNG sources; %d files written" % (len(images), len(sources), written))


if __name__ == "__main__":
    main()
