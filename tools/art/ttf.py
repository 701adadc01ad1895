"""Text as SVG paths, read from a TrueType font's glyph outlines.

The interface draws text in Montserrat; JUCE's SVG reader draws no <text>, so text inside the art is
written as the font's own outlines. Only what that needs is read: the character map (format 4),
horizontal metrics, the glyph locations and the quadratic outlines (simple and composite glyphs)
and the pair kerning of the 'kern' table when the font has one.
"""
import struct


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.tables = {}
        count = struct.unpack_from(">H", self.data, 4)[0]
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)

        head = self.tables["head"][0]
        self.units_per_em = struct.unpack_from(">H", self.data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", self.data, head + 50)[0] == 1
        self.num_glyphs = struct.unpack_from(">H", self.data, self.tables["maxp"][0] + 4)[0]
        hhea = self.tables["hhea"][0]
        self.ascent, self.descent = struct.unpack_from(">hh", self.data, hhea + 4)
        self.num_metrics = struct.unpack_from(">H", self.data, hhea + 34)[0]
        self.cmap = self._read_cmap()
        self.kerning = self._read_kern()
        self._cache = {}

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        chosen = None
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            if struct.unpack_from(">H", self.data, base + offset)[0] == 4 and (platform, encoding) in ((3, 1), (0, 3), (0, 4)):
                chosen = base + offset
                break
        if chosen is None:
            raise ValueError("font has no Unicode format-4 character map")
        segments = struct.unpack_from(">H", self.data, chosen + 6)[0] // 2
        ends = struct.unpack_from(">%dH" % segments, self.data, chosen + 14)
        starts = struct.unpack_from(">%dH" % segments, self.data, chosen + 16 + 2 * segments)
        deltas = struct.unpack_from(">%dh" % segments, self.data, chosen + 16 + 4 * segments)
        range_base = chosen + 16 + 6 * segments
        ranges = struct.unpack_from(">%dH" % segments, self.data, range_base)
        mapping = {}
        for s in range(segments):
            for code in range(starts[s], ends[s] + 1):
                if code == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    glyph = (code + deltas[s]) & 0xFFFF
                else:
                    address = range_base + 2 * s + ranges[s] + 2 * (code - starts[s])
                    glyph = struct.unpack_from(">H", self.data, address)[0]
                    if glyph:
                        glyph = (glyph + deltas[s]) & 0xFFFF
                mapping[code] = glyph
        return mapping

    def _read_kern(self):
        pairs = {}
        if "kern" not in self.tables:
            return pairs
        base = self.tables["kern"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        offset = base + 4
        for _ in range(count):
            length, coverage = struct.unpack_from(">HH", self.data, offset + 2)
            if coverage >> 8 == 0:
                n = struct.unpack_from(">H", self.data, offset + 6)[0]
                for k in range(n):
                    left, right, value = struct.unpack_from(">HHh", self.data, offset + 14 + 6 * k)
                    pairs[(left, right)] = value
            offset += length
        return pairs

    def advance(self, glyph):
        hmtx = self.tables["hmtx"][0]
        index = min(glyph, self.num_metrics - 1)
        return struct.unpack_from(">H", self.data, hmtx + 4 * index)[0]

    def _glyph_range(self, glyph):
        loca = self.tables["loca"][0]
        if self.long_loca:
            start, end = struct.unpack_from(">II", self.data, loca + 4 * glyph)
        else:
            start, end = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * glyph))
        return self.tables["glyf"][0] + start, end - start

    def contours(self, glyph):
        """The glyph's contours in font units, each a list of (x, y, on_curve)."""
        if glyph in self._cache:
            return self._cache[glyph]
        offset, length = self._glyph_range(glyph)
        result = []
        if length > 0:
            count = struct.unpack_from(">h", self.data, offset)[0]
            result = self._simple(offset, count) if count >= 0 else self._composite(offset)
        self._cache[glyph] = result
        return result

    def _simple(self, offset, count):
        ends = struct.unpack_from(">%dH" % count, self.data, offset + 10)
        points = ends[-1] + 1 if count else 0
        instructions = struct.unpack_from(">H", self.data, offset + 10 + 2 * count)[0]
        p = offset + 12 + 2 * count + instructions
        flags = []
        while len(flags) < points:
            flag = self.data[p]
            p += 1
            flags.append(flag)
            if flag & 8:
                repeat = self.data[p]
                p += 1
                flags.extend([flag] * repeat)

        def coordinates(short_bit, same_bit):
            nonlocal p
            values, value = [], 0
            for flag in flags:
                if flag & short_bit:
                    delta = self.data[p]
                    p += 1
                    value += delta if flag & same_bit else -delta
                elif not flag & same_bit:
                    value += struct.unpack_from(">h", self.data, p)[0]
                    p += 2
                values.append(value)
            return values

        xs = coordinates(2, 16)
        ys = coordinates(4, 32)
        contours, start = [], 0
        for end in ends:
            contours.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(start, end + 1)])
            start = end + 1
        return contours

    def _composite(self, offset):
        p = offset + 10
        result = []
        while True:
            flags, glyph = struct.unpack_from(">HH", self.data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", self.data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from(">bb", self.data, p)
                p += 2
            scale = (1.0, 0.0, 0.0, 1.0)
            if flags & 8:
                s = struct.unpack_from(">h", self.data, p)[0] / 16384.0
                scale = (s, 0.0, 0.0, s)
                p += 2
            elif flags & 0x40:
                sx, sy = (v / 16384.0 for v in struct.unpack_from(">hh", self.data, p))
                scale = (sx, 0.0, 0.0, sy)
                p += 4
            elif flags & 0x80:
                scale = tuple(v / 16384.0 for v in struct.unpack_from(">hhhh", self.data, p))
                p += 8
            a, b, c, d = scale
            for contour in self.contours(glyph):
                result.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
            if not flags & 0x20:
                break
        return result

    def glyph_for(self, char):
        return self.cmap.get(ord(char), 0)


def _contour_path(points, transform):
    """SVG commands for one closed quadratic contour; implied on-curve points are made explicit."""
    if not points:
        return ""
    n = len(points)
    start = next((i for i in range(n) if points[i][2]), None)
    if start is None:  # all off-curve: start at the midpoint of the first two
        x0 = (points[0][0] + points[1][0]) / 2
        y0 = (points[0][1] + points[1][1]) / 2
        ordered = points[1:] + points[:1]
        first = (x0, y0)
    else:
        ordered = points[start + 1:] + points[:start + 1]
        first = points[start][:2]
    out = ["M%s %s" % transform(*first)]
    pending = None
    for x, y, on in ordered:
        if on:
            if pending is None:
                out.append("L%s %s" % transform(x, y))
            else:
                out.append("Q%s %s %s %s" % (transform(*pending) + transform(x, y)))
                pending = None
        else:
            if pending is not None:
                mx, my = (pending[0] + x) / 2, (pending[1] + y) / 2
                out.append("Q%s %s %s %s" % (transform(*pending) + transform(mx, my)))
            pending = (x, y)
    if pending is not None:
        out.append("Q%s %s %s %s" % (transform(*pending) + transform(*first)))
    out.append("Z")
    return "".join(out)


def _fmt(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def measure(font, text, size, tracking=0.0):
    """Width of the text in user units at the given size (the em height)."""
    scale = size / font.units_per_em
    width, previous = 0.0, None
    for i, char in enumerate(text):
        glyph = font.glyph_for(char)
        if previous is not None:
            width += font.kerning.get((previous, glyph), 0) * scale
        width += font.advance(glyph) * scale
        if i < len(text) - 1:
            width += tracking * size
        previous = glyph
    return width


def text_path(font, text, size, x, y, anchor="middle", tracking=0.0):
    """Path data of the text with its baseline at y; anchor "start", "middle" or "end" at x."""
    scale = size / font.units_per_em
    width = measure(font, text, size, tracking)
    pen = x - {"start": 0.0, "middle": width / 2, "end": width}[anchor]
    parts, previous = [], None
    for char in text:
        glyph = font.glyph_for(char)
        if previous is not None:
            pen += font.kerning.get((previous, glyph), 0) * scale
        origin = pen

        def transform(gx, gy, origin=origin):
            return _fmt(origin + gx * scale), _fmt(y - gy * scale)

        for contour in font.contours(glyph):
            parts.append(_contour_path(contour, transform))
        pen += font.advance(glyph) * scale + tracking * size
        previous = glyph
    return "".join(parts)


def cap_height(font, size):
    """Height of a capital H above the baseline, in user units."""
    ys = [y for contour in font.contours(font.glyph_for("H")) for _, y, _ in contour]
    return (max(ys) if ys else font.ascent * 0.7) * size / font.units_per_em
