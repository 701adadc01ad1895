"""The visual language of the interface: colours, the framed button ("chip") in its states, and text.

Everything sits on the dark blue-violet of the scheme (0xff282858) and its module colour
(20, 20, 47); outlines use the scheme's stroke colours, lit states the violet-blue of the scheme's
level controls, and the pads' own colours mark everything that belongs to a pad.
"""
import os

import ttf
from svg import num, path, rect, rounded_rect_path

# The scheme's colours ("Colors.json") and the fixed colours the widgets use.
BACKGROUND = "#282858"
MODULE = "#14142F"
HEADER = "#232357"
PANEL_STROKE = "#323262"
STROKE = "#C8C8F0"        # BeatSlice_Outline
STROKE_OFF = "#3C3C64"    # BeatSlice_Outline_Off
TEXT = "#D7DBF6"
HOVER = "#6969AC"
IDLE_FRAME = "#39395B"
SELECTED = "#ADB1CB"
ARMED = "#A65165"
ACCENT = "#6F6FFF"        # the level controls' gradient top
ACCENT_DEEP = "#3E3EB4"
WELL = "#0D0D26"

PAD_COLOURS = {
    "Kick": "#BE3063", "Snare": "#495DCB", "Rim": "#30BE71", "Clap": "#E11430",
    "HiHat": "#C3A03F", "OpenHat": "#B96643", "Crash": "#5A3AA6", "Ride": "#7CA83D",
    "Tom1": "#803232", "Tom2": "#F06DFF", "Tom3": "#DC30AF", "Shaker": "#982EA5",
    "Triangle": "#14BEBE", "FX1": "#283282", "FX2": "#1419BE", "FX3": "#285A19",
}

PLAY = PAD_COLOURS["Rim"]
STOP = PAD_COLOURS["Clap"]
SOLO = PAD_COLOURS["HiHat"]
MUTE = PAD_COLOURS["Kick"]
MIDI = PAD_COLOURS["Triangle"]
LOCK = PAD_COLOURS["HiHat"]

# How a framed button looks in each state: top and bottom of its fill, its outline, its glyph.
CHIP = {
    "off":       ("#262658", "#1B1B42", STROKE_OFF, "#9C9CD2"),
    "hover":     ("#33336E", "#26265A", HOVER, TEXT),
    "pressed":   ("#121234", "#1D1D48", HOVER, STROKE),
    "on":        ("#8080FF", "#4B4BCF", "#B8B8FF", "#FFFFFF"),
    "hoveron":   ("#9393FF", "#5C5CE0", TEXT, "#FFFFFF"),
    "pressedon": ("#4242B8", "#6A6AF0", "#B8B8FF", "#E8E8FF"),
}


def glyph_colour(state):
    return CHIP[state][3]


def chip(doc, x, y, w, h, state, radius=None, accent=None, sw=1.5):
    """A framed button face. `accent` replaces the lit violet of the on states (solo, mute, play)."""
    top, bottom, stroke, _ = CHIP[state]
    if accent and state in ("on", "hoveron", "pressedon"):
        top, bottom = {"on": (lighten(accent, 0.25), accent), "hoveron": (lighten(accent, 0.4), lighten(accent, 0.1)),
                       "pressedon": (darken(accent, 0.25), accent)}[state]
        stroke = lighten(accent, 0.55)
    r = radius if radius is not None else min(w, h) * 0.22
    inset = sw / 2
    fill = doc.linear(0, y, 0, y + h, [(0, top), (1, bottom)])
    out = [path(rounded_rect_path(x + inset, y + inset, w - sw, h - sw, r), fill=fill, stroke=stroke, sw=sw)]
    if state in ("off", "hover", "on", "hoveron"):
        # a faint highlight along the top edge gives the face some relief
        out.append(path("M%s %sH%s" % (num(x + r), num(y + sw + 0.6), num(x + w - r)), stroke="#FFFFFF", sw=0.8,
                        opacity=0.16 if state.endswith("on") else 0.07))
    return out


def _rgb(colour):
    colour = colour.lstrip("#")
    return [int(colour[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(rgb):
    return "#" + "".join("%02X" % max(0, min(255, round(v))) for v in rgb)


def luminance(colour):
    r, g, b = (v / 255 for v in _rgb(colour))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def lighten(colour, amount):
    return _hex([v + (255 - v) * amount for v in _rgb(colour)])


def darken(colour, amount):
    return _hex([v * (1 - amount) for v in _rgb(colour)])


def mix(a, b, t):
    return _hex([x + (y - x) * t for x, y in zip(_rgb(a), _rgb(b))])


# Text, drawn as the outlines of the embedded Montserrat.
_FONTS = {}
_WEIGHTS = {"Regular": "400Regular", "Medium": "500Medium", "SemiBold": "600SemiBold", "Bold": "700Bold",
            "ExtraBold": "800ExtraBold"}


def font_folder():
    base = os.environ.get("TAKTIVA_NPM_DIR")
    if not base:
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        base = os.path.join(root, ".cache", "npm")
    return os.path.join(base, "node_modules", "@expo-google-fonts", "montserrat")


def font(weight="SemiBold"):
    if weight not in _FONTS:
        folder = _WEIGHTS[weight]
        _FONTS[weight] = ttf.Font(os.path.join(font_folder(), folder, "Montserrat_%s.ttf" % folder))
    return _FONTS[weight]


def text(s, x, baseline, size, colour, weight="SemiBold", anchor="middle", tracking=0.0, opacity=None):
    return path(ttf.text_path(font(weight), s, size, x, baseline, anchor, tracking), fill=colour, opacity=opacity)


def centred_text(s, cx, cy, size, colour, weight="SemiBold", tracking=0.0, opacity=None):
    """Text whose capitals are centred vertically on cy."""
    baseline = cy + ttf.cap_height(font(weight), size) / 2
    return text(s, cx, baseline, size, colour, weight, "middle", tracking, opacity)


def text_width(s, size, weight="SemiBold", tracking=0.0):
    return ttf.measure(font(weight), s, size, tracking)


def fit_size(s, width, size, weight="SemiBold", tracking=0.0):
    """The largest size up to `size` at which the text fits the width."""
    w = text_width(s, size, weight, tracking)
    return size if w <= width else size * width / w
