"""Small helpers that write the plain SVG the interface art is made of.

Only what JUCE's SVG reader draws is written: paths and basic shapes, solid fills, linear and
radial gradients in user space, groups with transforms and a view box. Numbers are rounded to two
decimals so the files stay short and their diffs readable.
"""


def num(v):
    if isinstance(v, str):
        return v
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        out.append('%s="%s"' % (key.rstrip("_").replace("_", "-"), num(value)))
    return " ".join(out)


class Doc:
    """One SVG document: a view box, gradient definitions and a list of elements."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.defs = []
        self.body = []
        self._ids = 0

    def _id(self, prefix):
        self._ids += 1
        return "%s%d" % (prefix, self._ids)

    def linear(self, x1, y1, x2, y2, stops):
        """A linear gradient in user space; stops are (offset, colour[, opacity]). Returns its url."""
        gid = self._id("g")
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" %s>%s</linearGradient>'
                         % (gid, attrs(x1=x1, y1=y1, x2=x2, y2=y2), _stops(stops)))
        return "url(#%s)" % gid

    def radial(self, cx, cy, r, stops):
        gid = self._id("r")
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" %s>%s</radialGradient>'
                         % (gid, attrs(cx=cx, cy=cy, r=r), _stops(stops)))
        return "url(#%s)" % gid

    def add(self, *elements):
        for e in elements:
            if e:
                self.body.append(e)
        return self

    def text(self):
        lines = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %s %s">' % (num(self.width), num(self.height))]
        if self.defs:
            lines.append("  <defs>")
            lines.extend("    " + d for d in self.defs)
            lines.append("  </defs>")
        lines.extend("  " + b for b in self.body)
        lines.append("</svg>")
        return "\n".join(lines) + "\n"


def _stops(stops):
    out = []
    for stop in stops:
        offset, colour = stop[0], stop[1]
        opacity = stop[2] if len(stop) > 2 else None
        out.append('<stop %s/>' % attrs(offset=offset, stop_color=colour, stop_opacity=opacity))
    return "".join(out)


def rect(x, y, w, h, rx=0, fill="none", stroke=None, sw=None, opacity=None):
    return "<rect %s/>" % attrs(x=x, y=y, width=w, height=h, rx=rx or None, fill=fill, stroke=stroke,
                                stroke_width=sw, opacity=opacity)


def circle(cx, cy, r, fill="none", stroke=None, sw=None, opacity=None):
    return "<circle %s/>" % attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, opacity=opacity)


def ellipse(cx, cy, rx, ry, fill="none", stroke=None, sw=None, opacity=None):
    return "<ellipse %s/>" % attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke, stroke_width=sw,
                                   opacity=opacity)


def path(d, fill="none", stroke=None, sw=None, cap="round", join="round", opacity=None, evenodd=False, dash=None):
    stroked = stroke is not None and stroke != "none"
    return "<path %s/>" % attrs(d=d, fill=fill, fill_rule="evenodd" if evenodd else None, stroke=stroke,
                                stroke_width=sw, stroke_linecap=cap if stroked else None,
                                stroke_linejoin=join if stroked else None, stroke_dasharray=dash,
                                opacity=opacity)


def line(x1, y1, x2, y2, stroke, sw, cap="round", opacity=None):
    return path("M%s %sL%s %s" % (num(x1), num(y1), num(x2), num(y2)), stroke=stroke, sw=sw, cap=cap, opacity=opacity)


def group(elements, transform=None, opacity=None):
    inner = "".join(e for e in elements if e)
    return "<g %s>%s</g>" % (attrs(transform=transform, opacity=opacity), inner) if (transform or opacity is not None) else inner


def place(elements, box, x, y, w, h):
    """Draws elements made for a square box of side `box` into the rectangle (x, y, w, h), centred
    and uniformly scaled."""
    s = min(w, h) / box
    tx = x + (w - box * s) / 2
    ty = y + (h - box * s) / 2
    return group(elements, "translate(%s %s) scale(%s)" % (num(tx), num(ty), num(s)))


def rounded_rect_path(x, y, w, h, r):
    """A rounded rectangle as path data. It starts in the middle of the top edge and closes along
    it, so the closing segment is a straight piece of the outline (JUCE draws a bump where a
    stroked path closes exactly at a corner arc's end)."""
    r = min(r, w / 2, h / 2)
    return ("M%s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sZ"
            % tuple(num(v) for v in (x + w / 2, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h,
                                     x + r, r, r, x, y + h - r, y + r, r, r, x + r, y)))
