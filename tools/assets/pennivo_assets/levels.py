"""Worlds, levels and tracks, and the checks that keep every level winnable.

Levels are written in track points (x across 0..384, y up from the bottom
edge) and turned into the fractions the level file stores. Every level has
a planned straight shot: the shooter, the middle of the gate formed by the
other two coins and the goal button on one line. `check_level` proves that
this line is clear of every solid body, fall-off zone, sticky item and
magnet field, that it passes the gate with room to spare, and that a full
pull still strikes the button hard enough to press it.
"""
import math
from collections import OrderedDict

from . import geometry as g

# Shot physics of the game (at zoom 1): a full pull gives 3750 points/s; the
# coin loses 6 points/s per point travelled; a press needs |vy| > 360.
FULL_SHOT_SPEED = 3750.0
SPEED_LOSS_PER_POINT = 6.0
PRESS_SPEED = 360.0
PRESS_MARGIN = 1.25           # plan presses with 25 % to spare
SLIPPERY_FACTOR = 2.4
CLEARANCE = 4.0               # room between the coin's path and anything it must miss


class Level:
    def __init__(self, name, par, height, shooter, button, gate_at=0.33, gate_half=60.0,
                 items=(), gaps=(), blocks=(), pits=()):
        self.name = name
        self.par = par
        self.height = float(height)
        self.shooter = shooter
        self.button = button
        self.gate_at = gate_at
        self.gate_half = gate_half
        self.items = list(items)      # (name, number, x, y) ; star: ("star", 0, x, y)
        self.gaps, self.blocks, self.pits = gaps, blocks, pits
        self.path = None
        self.track = None

    def direction(self):
        (sx, sy), (bx, by) = self.shooter, self.button
        d = math.hypot(bx - sx, by - sy)
        return (bx - sx) / d, (by - sy) / d

    def coins(self):
        (sx, sy), (bx, by) = self.shooter, self.button
        ux, uy = self.direction()
        gx, gy = sx + (bx - sx) * self.gate_at, sy + (by - sy) * self.gate_at
        nx, ny = -uy, ux
        a = (gx + nx * self.gate_half, gy + ny * self.gate_half)
        b = (gx - nx * self.gate_half, gy - ny * self.gate_half)
        return [self.shooter, a, b]


def _m(*args, **kw):
    return Level(*args, **kw)


def star(x, y):
    return ("star", 0, x, y)


# Track height, items and shapes per level. Field: x 32..352.
WORLDS = [
    ("tutorial", "Learn to flick", None, [
        _m("Tutorial", 3, 640, (192, 120), (192, 500), gate_at=0.4),
    ]),
    ("Math", "Numbers, lines and angles", None, [
        _m("One Two Three", 2, 704, (192, 120), (192, 520),
           items=[star(192, 410), ("eraser", 1, 96, 600)]),
        _m("Straight Line", 2, 768, (192, 110), (192, 560),
           items=[("eraser", 2, 84, 430), ("eraser", 2, 300, 430), star(192, 440)],
           gaps=[("left", 300, 380)]),
        _m("Right Angle", 3, 768, (120, 120), (262, 570),
           items=[("eraser", 3, 300, 250), ("gum", 1, 80, 430), ("can", 1, 296, 420),
                  star(205, 390)]),
        _m("Sticky Sums", 3, 768, (192, 110), (192, 600),
           items=[("gum", 1, 100, 420), ("gum", 2, 286, 370), ("tape", 1, 292, 560),
                  star(192, 480)],
           pits=[(84, 250, 30, 24)]),
        _m("Tape Measure", 3, 832, (192, 130), (192, 600),
           items=[("tape", 2, 100, 450), ("can", 2, 292, 460), ("water", 1, 192, 400),
                  ("eraser", 1, 288, 720), star(192, 520)],
           gaps=[("right", 540, 640)]),
        _m("Magnet Maths", 3, 832, (192, 120), (192, 620),
           items=[("magnet", 1, 64, 470), ("magnet", 2, 300, 740), ("eraser", 1, 292, 380),
                  star(192, 460)]),
        _m("Prime Time", 4, 896, (272, 130), (136, 660),
           items=[("eraser", 3, 96, 300), ("gum", 2, 300, 560), ("can", 1, 290, 760),
                  ("water", 1, 205, 420), star(176, 500), star(100, 790)],
           pits=[(300, 420, 32, 26)], gaps=[("top", 200, 300)]),
    ]),
    ("Science", "Experiments and magnets", "class_science", [
        _m("First Experiment", 2, 704, (192, 120), (192, 520),
           items=[("petridish", 1, 90, 420), star(192, 390)]),
        _m("Test Tubes", 2, 768, (192, 110), (192, 560),
           items=[("testtube", 2, 96, 390), ("testtube", 2, 288, 390), ("testtube", 1, 192, 690),
                  star(192, 450)]),
        _m("Puddles", 3, 768, (192, 110), (192, 600),
           items=[("water", 1, 192, 420), ("water", 2, 110, 640), ("petridish", 1, 300, 250),
                  star(192, 500)],
           gaps=[("left", 420, 500)]),
        _m("Magnetic Field", 3, 832, (192, 120), (192, 640),
           items=[("magnet", 3, 320, 450), ("magnet", 4, 70, 610), ("clay", 1, 296, 190),
                  star(192, 540)]),
        _m("Petri Dish", 3, 832, (110, 120), (258, 620),
           items=[("petridish", 2, 290, 320), ("petridish", 1, 80, 470), ("testtube", 1, 110, 700),
                  star(200, 430)]),
        _m("Chain Reaction", 3, 896, (192, 130), (192, 660),
           items=[("magnet", 5, 320, 650), ("clay", 1, 96, 480), ("water", 2, 192, 380),
                  ("eraser", 2, 300, 420), star(192, 560)],
           pits=[(76, 200, 30, 24)]),
        _m("Lab Safety", 4, 960, (192, 140), (192, 690),
           items=[("magnet", 1, 66, 560), ("magnet", 3, 318, 780), ("testtube", 2, 300, 500),
                  ("petridish", 2, 300, 200), ("water", 1, 192, 450), star(192, 600),
                  star(300, 870)],
           gaps=[("right", 600, 680)], pits=[(84, 380, 30, 24)]),
    ]),
    ("Art", "Paint, clay and colour", "class_art", [
        _m("First Stroke", 2, 704, (192, 120), (192, 520),
           items=[("paint", 1, 192, 400), star(192, 462), ("eraser", 1, 290, 620)]),
        _m("Splatter", 2, 768, (192, 110), (192, 560),
           items=[("paint", 2, 90, 450), ("paint", 3, 296, 600), ("eraser", 2, 300, 330),
                  star(192, 470)]),
        _m("Clay Models", 3, 768, (192, 110), (192, 600),
           items=[("clay", 1, 92, 380), ("clay", 2, 292, 470), ("paint_tube", 1, 100, 680),
                  star(192, 500)],
           gaps=[("left", 480, 560)]),
        _m("Sticky Fingers", 3, 832, (264, 120), (128, 610),
           items=[("tape", 1, 300, 460), ("gum", 2, 76, 320), ("clay", 2, 290, 680),
                  ("paint", 3, 200, 380), star(160, 500)]),
        _m("Colour Wheel", 3, 832, (192, 120), (192, 640),
           items=[("magnet", 1, 66, 480), ("magnet", 3, 318, 380), ("paint", 1, 192, 300),
                  ("paint_tube", 1, 290, 720), star(192, 540)]),
        _m("Masterpiece", 4, 960, (192, 140), (192, 700),
           items=[("eraser", 1, 100, 560), ("eraser", 3, 300, 300), ("paint", 2, 192, 480),
                  ("tape", 2, 290, 640), star(192, 400), star(90, 820)],
           pits=[(300, 480, 30, 26)], gaps=[("top", 240, 330)]),
        _m("Gallery", 4, 960, (120, 140), (250, 700),
           items=[("magnet", 5, 320, 460), ("magnet", 4, 66, 640), ("paint", 1, 190, 450),
                  ("clay", 1, 300, 220), ("can", 2, 80, 800), ("testtube", 1, 290, 840),
                  ("water", 1, 286, 600), star(210, 560)]),
    ]),
]


def build():
    """Returns (worlds for the level file, list of (world, level) with tracks)."""
    all_levels = []
    for world, _desc, _product, levels in WORLDS:
        for i, lv in enumerate(levels):
            lv.path = "t1" if world == "tutorial" else "track_%02d" % (i + 1)
            lv.track = g.Track(world.lower(), lv.path, lv.height, lv.gaps, lv.blocks, lv.pits)
            all_levels.append((world, lv))
    return all_levels


def _frac(v, total):
    return round(v / total, 4)


def level_json(lv):
    w, h = g.TRACK_WIDTH, lv.height
    groups = OrderedDict((k, []) for k in ("bouncy", "sticky", "slippery", "static", "attract",
                                            "collect"))
    for name, number, x, y in lv.items:
        group = g.GROUP_OF[name]
        entry = OrderedDict()
        entry["name"] = name
        if name != "star":
            entry["number"] = number
        entry["positionX"] = _frac(x, w)
        entry["positionY"] = _frac(y, h)
        if group in ("static", "collect"):
            entry["zOrderOffset"] = 0.0
        groups[group].append(entry)
    out = OrderedDict()
    out["name"] = lv.name
    out["path"] = lv.path
    out["par"] = lv.par
    out["hole"] = OrderedDict([("positionX", _frac(lv.button[0], w)),
                               ("positionY", _frac(lv.button[1], h))])
    out["items"] = OrderedDict((k, v) for k, v in groups.items() if v)
    out["coins"] = [OrderedDict([("positionX", _frac(x, w)), ("positionY", _frac(y, h))])
                    for x, y in lv.coins()]
    return out


def levels_config():
    worlds = []
    for world, desc, product, levels in WORLDS:
        entry = OrderedDict()
        entry["name"] = world
        entry["description"] = desc
        if product:
            entry["product_type"] = product
        entry["levels"] = [level_json(lv) for lv in levels]
        worlds.append(entry)
    return OrderedDict([("worlds", worlds)])


# ---------------------------------------------------------------- checks

def _seg_point_dist(p, a, b):
    ax, ay = a
    bx, by = b
    px_, py_ = p
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px_ - ax) * dx + (py_ - ay) * dy) / L))
    return math.hypot(px_ - (ax + t * dx), py_ - (ay + t * dy))


def _segments_cross(p1, p2, q1, q2):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    d1, d2 = orient(q1, q2, p1), orient(q1, q2, p2)
    d3, d4 = orient(p1, p2, q1), orient(p1, p2, q2)
    return d1 * d2 < 0 and d3 * d4 < 0


def _inside(p, poly):
    inside = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > p[1]) != (y2 > p[1]):
            x = x1 + (p[1] - y1) * (x2 - x1) / (y2 - y1)
            if x > p[0]:
                inside = not inside
    return inside


def poly_seg_dist(poly, a, b):
    """Distance between a convex polygon and a segment (0 when they meet)."""
    if _inside(a, poly) or _inside(b, poly):
        return 0.0
    n = len(poly)
    best = float("inf")
    for i in range(n):
        e1, e2 = poly[i], poly[(i + 1) % n]
        if _segments_cross(a, b, e1, e2):
            return 0.0
        best = min(best, _seg_point_dist(e1, a, b), _seg_point_dist(a, e1, e2),
                   _seg_point_dist(b, e1, e2))
    return best


def placed_polys(name, number, x, y):
    it = g.ITEMS["%s_%d" % (name, number)]
    return [g.translate(p, x - it.w / 2, y - it.h / 2) for p in it.polys]


def check_level(world, lv):
    """Raises AssertionError naming the level when its planned shot cannot win."""
    tag = "%s/%s (%s)" % (world, lv.path, lv.name)
    track = lv.track
    r = g.COIN_RADIUS
    (sx, sy), (bx, by) = lv.shooter, lv.button
    ux, uy = lv.direction()
    bw, bh = g.BUTTON_SIZE
    button_poly = g.translate(g.button_polygon(), bx - bw / 2, by - bh / 2)
    # Where the coin's edge first meets the button along the planned line.
    travel = 0.0
    step = 0.5
    while True:
        cx, cy = sx + ux * travel, sy + uy * travel
        if any(_inside((cx + r * math.cos(a), cy + r * math.sin(a)), button_poly)
               for a in [k * math.pi / 16 for k in range(32)]):
            break
        travel += step
        assert travel < 2000, tag + ": the planned line misses the button"
    end = (sx + ux * travel, sy + uy * travel)
    start = (sx, sy)

    # The gate: both other coins clear of the path, the path through the middle.
    coins = lv.coins()
    for c in coins[1:]:
        d = _seg_point_dist(c, start, end)
        assert d >= 2 * r + CLEARANCE, tag + ": the path touches a gate coin (%.1f)" % d

    # Everything the coin must not touch on its way.
    blockers = [("wall", p) for p in track.wall_polygons()]
    blockers += [("fall-off zone", p) for p in track.kill_polygons()]
    slippery_at = []
    for name, number, x, y in lv.items:
        group = g.GROUP_OF[name]
        if name == "star":
            continue
        polys = placed_polys(name, number, x, y)
        if group == "slippery":
            for p in polys:
                if poly_seg_dist(p, start, end) < r:
                    # Distance travelled when the coin first touches it.
                    t = 0.0
                    while poly_seg_dist(p, start, (sx + ux * t, sy + uy * t)) >= r:
                        t += 1.0
                    slippery_at.append(t)
            continue
        blockers += [(name, p) for p in polys]
        if name == "magnet":
            blockers.append(("magnet field", g.magnet_field_polygon(number, (x, y))))
    for what, poly in blockers:
        d = poly_seg_dist(poly, start, end)
        assert d >= r + CLEARANCE, tag + ": the path touches a %s (%.1f)" % (what, d)

    # Speed at the button with a full pull: one slippery boost at most (2 s rule).
    v, pos = FULL_SHOT_SPEED, 0.0
    for t in sorted(slippery_at)[:1]:
        v -= SPEED_LOSS_PER_POINT * (t - pos)
        assert v > 100, tag + ": the coin is too slow to slide on the slippery item"
        v *= SLIPPERY_FACTOR
        pos = t
    v -= SPEED_LOSS_PER_POINT * (travel - pos)
    vy = v * abs(uy)
    assert vy > PRESS_SPEED * PRESS_MARGIN, tag + ": the button is out of reach (vy %.0f)" % vy

    # Every coin, item and the button inside the field, clear of the walls and pits.
    fx0, fy0, fx1, fy1 = track.field_rect()
    things = [("coin", (x, y), r) for x, y in coins] + [("button", lv.button, bw / 2)]
    for name, number, x, y in lv.items:
        if name == "star":
            things.append(("star", (x, y), g.STAR_SIZE / 2))
        else:
            it = g.ITEMS["%s_%d" % (name, number)]
            things.append((name, (x, y), min(it.w, it.h) / 2))
    for what, (x, y), rad in things:
        assert fx0 + rad <= x <= fx1 - rad and fy0 <= y <= fy1, \
            tag + ": %s at (%g, %g) is off the field" % (what, x, y)
    for what, (x, y), rad in things:
        if what in ("coin", "button"):
            for poly in track.kill_polygons() + track.blocks:
                assert poly_seg_dist(poly, (x, y), (x, y)) >= rad, \
                    tag + ": %s at (%g, %g) sits on a hole or block" % (what, x, y)
    # Nothing rests on anything else: coins, items and the button keep apart.
    shapes = [("coin", [g.ellipse_poly(x, y, r, r, 16)]) for x, y in coins]
    shapes.append(("button", [button_poly]))
    for name, number, x, y in lv.items:
        if name == "star":
            s_ = g.STAR_SIZE * 0.4
            shapes.append(("star", [g.ellipse_poly(x, y, s_, s_, 12)]))
        else:
            shapes.append((name, placed_polys(name, number, x, y)))
    for i in range(len(shapes)):
        for j in range(i + 1, len(shapes)):
            (na, pa), (nb, pb) = shapes[i], shapes[j]
            gap = min(_poly_poly_dist(a, b) for a in pa for b in pb)
            assert gap >= 2.0, tag + ": %s and %s overlap (%.1f)" % (na, nb, gap)
    return {"travel": travel, "vy": vy}


def _poly_poly_dist(a, b):
    best = float("inf")
    for i in range(len(a)):
        best = min(best, poly_seg_dist(b, a[i], a[(i + 1) % len(a)]))
        if best == 0.0:
            return 0.0
    return best
