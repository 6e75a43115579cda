"""Geometry shared by the pictures and the shape file.

All lengths are points. Polygons are lists of (x, y) in game coordinates:
origin at the picture's lower-left corner, y up. The shape file stores every
coordinate divided by the picture's width (both axes), which is how the game
reads it back.
"""
import math

COIN_SIZE = 40.0          # coin frame, points (square)
COIN_RADIUS = COIN_SIZE * 0.48
BUTTON_SIZE = (96.0, 48.0)
TRACK_WIDTH = 384.0       # every track measures 384 points across
WALL = 32.0               # visible wall band of a track
WALL_OUTSIDE = 64.0       # wall thickness beyond the picture edge (keeps fast coins in)
KILL_OUTSIDE = 96.0       # fall-off zone depth beyond the picture edge
STAR_SIZE = 40.0
MAGNET_SIZE = 64.0

COIN_SKINS = ("pence", "dime", "euro", "fengshui", "rupee", "won", "yen")


# ---------------------------------------------------------------- primitives

def ellipse_poly(cx, cy, rx, ry, n=16, start=0.0):
    return [(cx + rx * math.cos(start + 2 * math.pi * i / n),
             cy + ry * math.sin(start + 2 * math.pi * i / n)) for i in range(n)]


def rect_poly(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def rounded_rect_poly(x, y, w, h, r, seg=3):
    r = min(r, w / 2.0, h / 2.0)
    pts = []
    corners = ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
               (x + r, y + h - r, 90), (x + r, y + r, 180))
    for cx, cy, a0 in corners:
        for k in range(seg + 1):
            a = math.radians(a0 + 90.0 * k / seg)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return dedupe(pts)


def dedupe(pts, eps=1e-6):
    out = []
    for p in pts:
        if not out or abs(out[-1][0] - p[0]) > eps or abs(out[-1][1] - p[1]) > eps:
            out.append(p)
    if len(out) > 1 and abs(out[0][0] - out[-1][0]) <= eps and abs(out[0][1] - out[-1][1]) <= eps:
        out.pop()
    return out


def rotate(pts, angle_deg, cx, cy):
    a = math.radians(angle_deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def translate(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


def is_convex(pts):
    n = len(pts)
    if n < 3:
        return False
    sign = 0
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        x3, y3 = pts[(i + 2) % n]
        cross = (x2 - x1) * (y3 - y2) - (y2 - y1) * (x3 - x2)
        if abs(cross) < 1e-9:
            continue
        s = 1 if cross > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return sign != 0


def bounds(polys):
    xs = [x for p in polys for x, _ in p]
    ys = [y for p in polys for _, y in p]
    return min(xs), min(ys), max(xs), max(ys)


# ---------------------------------------------------------------- coin, button

def coin_polygon():
    c = COIN_SIZE / 2
    return ellipse_poly(c, c, COIN_RADIUS, COIN_RADIUS, 16)


def button_polygon():
    w, h = BUTTON_SIZE
    return ellipse_poly(w / 2, h / 2, w * 0.48, h * 0.46, 28)


# ---------------------------------------------------------------- items

class Item:
    """One item variant: picture size and its body's convex polys."""

    def __init__(self, name, number, w, h, polys, **info):
        self.name = name
        self.number = number
        self.w = float(w)
        self.h = float(h)
        self.polys = polys
        self.info = info

    @property
    def key(self):
        return "%s_%d" % (self.name, self.number)


def _eraser(number, w, h, angle):
    size = max(w, h) if angle else None
    if angle:
        bw, bh = 60.0, 26.0
        cx = cy = size / 2
        body = rounded_rect_poly(cx - bw / 2, cy - bh / 2, bw, bh, 6)
        body = rotate(body, angle, cx, cy)
        return Item("eraser", number, size, size, [body], body_w=bw, body_h=bh, angle=angle)
    body = rounded_rect_poly(2, 2, w - 4, h - 4, 6)
    return Item("eraser", number, w, h, [body], body_w=w - 4, body_h=h - 4, angle=0)


def _magnet(number, facing):
    """Horseshoe magnet whose poles face `facing` degrees (counter-clockwise from +x)."""
    s = MAGNET_SIZE
    c = s / 2
    r_out, t, arm = 22.0, 11.0, 22.0
    r_in = r_out - t
    polys = []
    seg = 6
    for k in range(seg):
        a0 = math.radians(90 + 180.0 * k / seg)
        a1 = math.radians(90 + 180.0 * (k + 1) / seg)
        polys.append([(c + r_out * math.cos(a0), c + r_out * math.sin(a0)),
                       (c + r_in * math.cos(a0), c + r_in * math.sin(a0)),
                       (c + r_in * math.cos(a1), c + r_in * math.sin(a1)),
                       (c + r_out * math.cos(a1), c + r_out * math.sin(a1))])
    polys.append(rect_poly(c, c + r_in, arm, t))
    polys.append(rect_poly(c, c - r_out, arm, t))
    polys = [rotate(p, facing, c, c) for p in polys]
    tips = [rotate(rect_poly(c + arm - 8, c + r_in, 8, t), facing, c, c),
            rotate(rect_poly(c + arm - 8, c - r_out, 8, t), facing, c, c)]
    return Item("magnet", number, s, s, polys, facing=facing, tips=tips)


# Where the magnet's field lies for each orientation (the game's table):
# field node position as fractions of (w, h), rotation clockwise degrees.
MAGNET_FIELDS = {
    1: ((1.5, 0.5), 0.0),
    2: ((0.5, -0.5), 0.0),
    3: ((-0.5, 0.5), 0.0),
    4: ((1.2, -0.1), 40.0),
    5: ((-0.2, -0.1), -40.0),
}


def magnet_field_polygon(number, centre):
    """The field box of a magnet placed with its centre at `centre` (track points)."""
    (fx, fy), rot = MAGNET_FIELDS[number]
    s = MAGNET_SIZE
    x0, y0 = centre[0] - s / 2, centre[1] - s / 2
    fcx, fcy = x0 + fx * s, y0 + fy * s
    box = rect_poly(fcx - s / 2, fcy - s / 2, s, s)
    # Node rotation is clockwise, game coordinates are y up: turn by -rot.
    return rotate(box, -rot, fcx, fcy)


def _blob(name, number, w, h, n=28, **info):
    return Item(name, number, w, h, [ellipse_poly(w / 2, h / 2, w / 2 - 1, h / 2 - 1, n)], **info)


def build_items():
    items = [
        _eraser(1, 72, 36, 0),
        _eraser(2, 36, 72, 0),
        _eraser(3, 64, 64, 45),
        _blob("gum", 1, 44, 38, colour="#FF7EB6"),
        _blob("gum", 2, 38, 38, colour="#7EC8FF"),
        _blob("clay", 1, 56, 44, colour="#6BCB5A"),
        _blob("clay", 2, 48, 48, colour="#FF9F43"),
        _blob("tape", 1, 56, 56, n=32, kind="roll"),
        Item("tape", 2, 96, 24, [rect_poly(2, 2, 92, 20)], kind="strip"),
        _blob("petridish", 1, 64, 64, n=32),
        _blob("petridish", 2, 84, 84, n=36),
        _blob("paint", 1, 72, 60, colour="#3D8BFF"),
        _blob("paint", 2, 88, 72, colour="#FF4D5A"),
        _blob("paint", 3, 64, 64, colour="#FFC53D"),
        _blob("water", 1, 88, 56, n=32),
        _blob("water", 2, 120, 72, n=36),
        Item("can", 1, 64, 32, [rounded_rect_poly(2, 2, 60, 28, 5)], kind="lying"),
        _blob("can", 2, 44, 44, n=28, kind="standing"),
        Item("paint_tube", 1, 80, 30, [
            rounded_rect_poly(2, 5, 56, 20, 4),
            [(58, 7), (70, 10), (70, 20), (58, 23)],
            rect_poly(70, 10, 8, 10)], colour="#9B59F5"),
        Item("testtube", 1, 96, 26, [
            rect_poly(4, 3, 72, 20),
            [(76, 3), (84, 4.5), (89, 8), (91, 13), (89, 18), (84, 21.5), (76, 23)]],
            horizontal=True),
        Item("testtube", 2, 26, 96, [
            rect_poly(3, 20, 20, 72),
            [(3, 20), (4.5, 12), (8, 7), (13, 5), (18, 7), (21.5, 12), (23, 20)]],
            horizontal=False),
    ]
    facings = {1: 0.0, 2: -90.0, 3: 180.0, 4: -40.0, 5: -140.0}
    for number, facing in facings.items():
        items.append(_magnet(number, facing))
    return {it.key: it for it in items}


ITEMS = build_items()

# Level-file group of each item name (the game's table).
GROUP_OF = {
    "eraser": "bouncy",
    "petridish": "sticky", "gum": "sticky", "clay": "sticky", "tape": "sticky",
    "water": "slippery", "paint": "slippery",
    "can": "static", "paint_tube": "static", "testtube": "static",
    "magnet": "attract",
    "star": "collect",
}
SOLID_GROUPS = ("bouncy", "static", "attract")


# ---------------------------------------------------------------- tracks

def inside(p, poly):
    """Whether point p lies inside the polygon (even-odd rule)."""
    result = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > p[1]) != (y2 > p[1]):
            x = x1 + (p[1] - y1) * (x2 - x1) / (y2 - y1)
            if x > p[0]:
                result = not result
    return result


def _intervals(samples):
    """(a, b) runs of the positions whose flag is set, from [(position, flag), ...] in order."""
    out, start, last = [], None, None
    for pos, flag in samples:
        if flag and start is None:
            start = pos
        if not flag and start is not None:
            out.append((start, last))
            start = None
        last = pos
    if start is not None:
        out.append((start, last))
    return out


class Track:
    """A track picture's outline: walls (solid) and fall-off zones.

    gaps: (side, a, b) with side in "left", "right", "bottom", "top"; a..b
    runs along the side (y for left/right, x for bottom/top) where the wall
    is open and a fall-off zone lies instead.
    blocks: solid convex polygons on the track, drawn as wall pieces: inner
    walls and islands to bank off.
    pits: (cx, cy, rx, ry) holes in the desk, fall-off zones inside the track.
    holes: convex polygons, holes of any shape (drawn and played as pits).
    outside: solid convex polygons that shape the board (bends, L-shapes,
    narrow passages): the board ends at their edges with a wall, and the
    picture is empty beyond.
    ledges: convex polygons where the board ends without a wall: empty in the
    picture, fall-off zones in play, the picture's edge wall cut where they
    cover it.
    """

    def __init__(self, world, path, height, gaps=(), blocks=(), pits=(), holes=(), outside=(),
                 ledges=()):
        self.world = world
        self.path = path
        self.w = TRACK_WIDTH
        self.h = float(height)
        self.gaps = list(gaps)
        self.blocks = [list(b) for b in blocks]
        self.pits = list(pits)
        self.holes = [list(p) for p in holes]
        self.outside = [list(p) for p in outside]
        self.ledges = [list(p) for p in ledges]
        for poly in self.blocks + self.holes + self.outside + self.ledges:
            assert is_convex(dedupe(poly)), "%s/%s: a piece is not convex: %r" % (world, path, poly)

    def _ledge_cuts(self, side, lo, hi):
        """Where ledges cover the wall band of a side: (a, b) runs along it."""
        if not self.ledges:
            return []
        t = WALL / 2.0
        samples = []
        pos = lo
        while pos <= hi:
            if side == "left":
                p = (t, pos)
            elif side == "right":
                p = (self.w - t, pos)
            elif side == "bottom":
                p = (pos, t)
            else:
                p = (pos, self.h - t)
            samples.append((pos, any(inside(p, poly) for poly in self.ledges)))
            pos += 1.0
        return [(a, b + 1.0) for a, b in _intervals(samples)]

    def _side_segments(self, side, lo, hi):
        cuts = sorted([(a, b) for s, a, b in self.gaps if s == side] + self._ledge_cuts(side, lo, hi))
        segs, pos = [], lo
        for a, b in cuts:
            if a > pos:
                segs.append((pos, a))
            pos = max(pos, b)
        if pos < hi:
            segs.append((pos, hi))
        return segs

    def band_polygons(self):
        """Wall band polys as visible in the picture (inside its edges)."""
        w, h, t = self.w, self.h, WALL
        out = []
        for a, b in self._side_segments("left", 0, h):
            out.append(("left", rect_poly(0, a, t, b - a)))
        for a, b in self._side_segments("right", 0, h):
            out.append(("right", rect_poly(w - t, a, t, b - a)))
        for a, b in self._side_segments("bottom", t, w - t):
            out.append(("bottom", rect_poly(a, 0, b - a, t)))
        for a, b in self._side_segments("top", t, w - t):
            out.append(("top", rect_poly(a, h - t, b - a, t)))
        return out

    def wall_polygons(self):
        """Solid polys: the band extended beyond the picture, the blocks and the outside."""
        w, h, t, o = self.w, self.h, WALL, WALL_OUTSIDE
        out = []
        for side, poly in self.band_polygons():
            x0, y0, x1, y1 = bounds([poly])
            if side == "left":
                x0 = -o
                if y0 <= 0:
                    y0 = -o
                if y1 >= h:
                    y1 = h + o
            elif side == "right":
                x1 = w + o
                if y0 <= 0:
                    y0 = -o
                if y1 >= h:
                    y1 = h + o
            elif side == "bottom":
                y0 = -o
            else:
                y1 = h + o
            out.append(rect_poly(x0, y0, x1 - x0, y1 - y0))
        out.extend(self.blocks)
        out.extend(self.outside)
        return out

    def pit_polygons(self):
        """The holes inside the board."""
        return [ellipse_poly(cx, cy, rx, ry, 16) for cx, cy, rx, ry in self.pits] + self.holes

    def kill_polygons(self):
        w, h, t, k = self.w, self.h, WALL, KILL_OUTSIDE
        out = []
        for side, a, b in self.gaps:
            if side == "left":
                out.append(rect_poly(-k, a, k + t, b - a))
            elif side == "right":
                out.append(rect_poly(w - t, a, k + t, b - a))
            elif side == "bottom":
                out.append(rect_poly(a, -k, b - a, k + t))
            else:
                out.append(rect_poly(a, h - t, b - a, k + t))
        out.extend(self.pit_polygons())
        out.extend(self.ledges)
        # A net all round, just outside the walls: a coin that ever gets
        # through a wall falls off instead of sliding away for good.
        o = WALL_OUTSIDE
        out.append(rect_poly(-o - k, -o - k, w + 2 * (o + k), k))
        out.append(rect_poly(-o - k, h + o, w + 2 * (o + k), k))
        out.append(rect_poly(-o - k, -o, k, h + 2 * o))
        out.append(rect_poly(w + o, -o, k, h + 2 * o))
        return out

    def off_board(self):
        """The pieces of the picture that are not board: the outside and the ledges."""
        return self.outside + self.ledges

    def on_board(self, p):
        """Whether p lies on the open board: inside the walls, off every piece and hole."""
        fx0, fy0, fx1, fy1 = self.field_rect()
        if not (fx0 <= p[0] <= fx1 and fy0 <= p[1] <= fy1):
            return False
        return not any(inside(p, poly) for poly in self.off_board() + self.blocks + self.pit_polygons())

    def field_rect(self):
        return (WALL, WALL, self.w - WALL, self.h - WALL)


# ---------------------------------------------------------------- shape file

def shape_entry(name, polys, ref_width):
    out = []
    for poly in polys:
        pts = dedupe(poly)
        assert is_convex(pts) and len(pts) >= 3, "%s: polygon is not convex: %r" % (name, pts)
        out.append([{"x": round(x / ref_width, 6), "y": round(y / ref_width, 6)} for x, y in pts])
    return {"name": name, "origin": {"x": 0, "y": 0}, "polygons": out}
