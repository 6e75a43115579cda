"""Worlds, levels and tracks, and the checks of their layout.

Levels are written in track points (x across 0..384, y up from the bottom
edge) and turned into the fractions the level file stores. The tutorial and
the first level of each world teach with a planned straight shot: the
shooter, the middle of the gate formed by the other two coins and the goal
button on one line; `check_level` proves that this line is clear of every
solid body, fall-off zone, sticky item and magnet field, that it passes the
gate with room to spare, and that a full pull still strikes the button hard
enough to press it. Every other level places its coins itself and takes
more than one shot; `check_level` only checks that its pieces lie on the
field apart from each other, and the level solver (tools/solver) plays it:
it proves that no single shot wins and finds the fewest shots that do,
which are stored beside the level file and replayed by the tests.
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
                 items=(), gaps=(), blocks=(), pits=(), coins=None, path=None):
        self.name = name
        self.fixed_path = path        # the track picture; None: by the level's place in its world
        self.fixed_coins = coins      # explicit coins; None: the planned straight shot's gate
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
        if self.fixed_coins:
            return list(self.fixed_coins)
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


# The first level of every world teaches with one straight shot. Every later level is laid out
# around a gate that points at the button: the two gate coins stand one above the other, the
# shooter beside them, and a static item right above the gate. No single shot can pass between
# two coins and still reach the button: the shooter must first cross the gate sideways, and
# that new gate lets the bottom coin through on a slanted way up past the static item. Each
# level adds its world's items on or beside those ways; the solver (tools/solver) proves that
# no single shot of its grid wins, finds the fewest shots that do, and the pars are its counts
# (or one more).

def teach(name, par, items, pits=()):
    return _m(name, par, 704, (192, 120), (192, 520), items=items, pits=pits)


STATIC_OF = {"Math": ("can", 1), "Science": ("testtube", 1), "Art": ("paint_tube", 1)}


def gate_level(world, name, par, side, button_y, extras=(), button_x=300, path=None,
               static_at=(167, 440), top_at=(167, 330)):
    """The gate level drawn for a shooter on the left (`side` -1) and mirrored for the right
    (+1). `extras` are items in the left-handed drawing; "route" stars sit on the bottom
    coin's way to the button at the given height. `top_at` is the gate's top coin: standing
    further out it leaves the bottom coin's way up a wider window."""
    def x_of(x):
        return x if side < 0 else 384 - x

    height = button_y + 104
    a, b, c = (92, 265), (192, 200), tuple(top_at)
    static_name, static_number = STATIC_OF[world]
    items = [(static_name, static_number) + tuple(static_at)]
    for item in extras:
        if item[0] == "route":
            y = item[1]
            items.append(star(192 + (button_x - 192) * (y - 200) / float(button_y - 200), y))
        elif item[0] == "under":
            items.append(star(button_x + item[1], button_y - 52))
        else:
            items.append(item)
    items = [(n, _mirrored_magnet(k) if n == "magnet" and side > 0 else k, x_of(x), y)
             for n, k, x, y in items]
    coins = [(x_of(x), y) for x, y in (a, b, c)]
    return _m(name, par, height, coins[0], (x_of(button_x), button_y), items=items, coins=coins,
              path=path)


def _mirrored_magnet(number):
    """The magnet whose field lies on the other side: right and left, slanted right and left."""
    return {1: 3, 3: 1, 4: 5, 5: 4}.get(number, number)


# The par of each gate level: the fewest shots the level solver found, or one more where the
# stored run takes one shot more (a far more forgiving run than the fewest shots allow, or the
# run that collects all three stars).
SOLVED = {
    ("Math", "Straight Line"): 2,
    ("Math", "Right Angle"): 2,
    ("Math", "Sticky Sums"): 2,
    ("Math", "Tape Measure"): 2,
    ("Math", "Magnet Maths"): 3,
    ("Math", "Prime Time"): 2,
    ("Math", "Fractions"): 3,
    ("Math", "Long Division"): 2,
    ("Math", "Infinity"): 4,
    ("Science", "Test Tubes"): 2,
    ("Science", "Puddles"): 2,
    ("Science", "Magnetic Field"): 2,
    ("Science", "Petri Dish"): 2,
    ("Science", "Chain Reaction"): 3,
    ("Science", "Lab Safety"): 3,
    ("Science", "Centrifuge"): 2,
    ("Science", "Catalyst"): 3,
    ("Science", "Big Bang"): 2,
    ("Art", "Splatter"): 2,
    ("Art", "Clay Models"): 2,
    ("Art", "Sticky Fingers"): 2,
    ("Art", "Colour Wheel"): 2,
    ("Art", "Masterpiece"): 3,
    ("Art", "Gallery"): 2,
    ("Art", "Still Life"): 3,
    ("Art", "Mosaic"): 3,
    ("Art", "Mural"): 2,
}


LEFT, RIGHT = -1, 1


def world_levels(world, rows):
    """The gate levels of a world in the order they are played, easiest first: by par, and among
    equal pars the more forgiving shots and the fewer obstacles first. Each row holds a level's
    own layout (name, the shooter's side, the button's height, its track picture, its extras and,
    where they differ from the common drawing, `gate_level`'s keyword arguments), so that moving
    a level in the order leaves the level as the solver played it."""
    out = []
    for name, side, button_y, path, extras, *layout in rows:
        out.append(gate_level(world, name, SOLVED.get((world, name), 2), side, button_y, extras,
                              path=path, **(layout[0] if layout else {})))
    return out


def stars_under_button():
    """Two stars side by side right under the button, where a winning strike passes."""
    return [("under", -22), ("under", 22)]


def three_stars():
    return [star(250, 262), ("route", 420), ("route", 600)]


WORLDS = [
    ("tutorial", "Learn to flick", None, [
        _m("Tutorial", 3, 640, (192, 120), (192, 500), gate_at=0.4),
    ]),
    ("Math", "Numbers, lines and angles", None, [
        teach("One Two Three", 2, [star(192, 410), ("eraser", 1, 96, 600)], pits=[(70, 160, 30, 24)]),
    ] + world_levels("Math", [
        # name, shooter's side, button height, track picture, extras
        ("Right Angle", RIGHT, 688, "track_03",
         [("gum", 1, 320, 370), ("route", 460), star(234, 310), star(256, 560)]),
        ("Sticky Sums", LEFT, 696, "track_04", [star(195, 300), ("route", 420), ("route", 600)]),
        ("Straight Line", LEFT, 680, "track_02", [("route", 500)]),
        ("Tape Measure", RIGHT, 704, "track_05",
         [("tape", 2, 100, 520), ("eraser", 2, 300, 400), star(320, 300)]),
        ("Prime Time", RIGHT, 720, "track_07",
         [("gum", 2, 300, 360), ("eraser", 1, 90, 620), ("magnet", 2, 100, 520), ("route", 640)]),
        ("Long Division", RIGHT, 736, "track_09",
         [("eraser", 3, 90, 380), ("gum", 1, 320, 390), ("magnet", 5, 318, 500), ("route", 520)],
         {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Magnet Maths", LEFT, 712, "track_06", [("magnet", 3, 318, 540), star(60, 400)]),
        ("Fractions", LEFT, 728, "track_08",
         [("magnet", 3, 318, 540), ("tape", 1, 96, 480), star(205, 390), star(175, 562),
          ("route", 420)], {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Infinity", LEFT, 744, "track_10",
         [("magnet", 3, 318, 560), ("tape", 2, 120, 600), ("eraser", 2, 230, 410),
          ("can", 2, 80, 380), star(60, 700)]),
    ])),
    ("Science", "Experiments and magnets", "class_science", [
        teach("First Experiment", 2, [("petridish", 1, 90, 420), star(192, 390)]),
    ] + world_levels("Science", [
        # name, shooter's side, button height, track picture, extras
        ("Puddles", RIGHT, 688, "track_03",
         [("water", 1, 96, 640), ("route", 460), star(139, 252), star(282, 560)]),
        ("Test Tubes", LEFT, 680, "track_02", [("route", 500)], {"static_at": (150, 450)}),
        ("Magnetic Field", LEFT, 696, "track_04",
         [("magnet", 3, 318, 540), ("route", 420)] + stars_under_button(),
         {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Petri Dish", RIGHT, 704, "track_05", [("petridish", 1, 316, 380), ("route", 480)]),
        ("Big Bang", LEFT, 744, "track_10",
         [("petridish", 2, 300, 360), ("magnet", 3, 318, 490), ("testtube", 2, 70, 560),
          star(60, 720)], {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Centrifuge", LEFT, 728, "track_08",
         [("water", 2, 90, 600), ("magnet", 5, 318, 445),
          ("petridish", 1, 316, 370)] + three_stars(),
         {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Chain Reaction", LEFT, 712, "track_06",
         [("petridish", 1, 90, 560), ("clay", 1, 316, 380), star(60, 380)]),
        ("Catalyst", RIGHT, 736, "track_09",
         [("magnet", 3, 318, 560), ("clay", 2, 96, 520), ("route", 420)]),
        ("Lab Safety", RIGHT, 720, "track_07",
         [("magnet", 3, 318, 520), ("clay", 1, 316, 380), ("route", 640)],
         {"static_at": (150, 450), "top_at": (140, 330)}),
    ])),
    ("Art", "Paint, clay and colour", "class_art", [
        teach("First Stroke", 2, [("paint", 1, 192, 400), star(192, 462), ("eraser", 1, 290, 620)]),
    ] + world_levels("Art", [
        # name, shooter's side, button height, track picture, extras
        ("Sticky Fingers", LEFT, 696, "track_04",
         [("tape", 1, 316, 380), ("route", 420)] + stars_under_button()),
        ("Clay Models", RIGHT, 688, "track_03",
         [("clay", 1, 316, 380), ("route", 460), star(144, 280), star(282, 560)]),
        ("Colour Wheel", RIGHT, 704, "track_05",
         [("tape", 1, 316, 380), ("eraser", 2, 80, 520), ("route", 620)]),
        ("Gallery", RIGHT, 720, "track_07",
         [("clay", 2, 316, 370), ("eraser", 1, 100, 620), star(60, 520)]),
        ("Mural", LEFT, 744, "track_10",
         [("magnet", 3, 318, 560), ("clay", 1, 316, 380), ("tape", 2, 130, 720), star(300, 480)],
         {"static_at": (150, 450), "top_at": (140, 330)}),
        ("Splatter", LEFT, 680, "track_02", [("route", 500)]),
        ("Masterpiece", LEFT, 712, "track_06", [("magnet", 3, 318, 540)]),
        ("Mosaic", RIGHT, 736, "track_09",
         [("magnet", 1, 66, 700), ("tape", 2, 110, 380), ("route", 620)]),
        ("Still Life", LEFT, 728, "track_08",
         [("magnet", 3, 318, 540), ("gum", 1, 320, 370), ("route", 420)] + stars_under_button(),
         {"static_at": (150, 450)}),
    ])),
]


def build():
    """Returns (worlds for the level file, list of (world, level) with tracks)."""
    all_levels = []
    for world, _desc, _product, levels in WORLDS:
        for i, lv in enumerate(levels):
            lv.path = lv.fixed_path or ("t1" if world == "tutorial" else "track_%02d" % (i + 1))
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
    if lv.fixed_coins:
        return check_layout(tag, lv)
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

    check_layout(tag, lv)
    return {"travel": travel, "vy": vy}


def check_layout(tag, lv):
    """Raises AssertionError naming the level when something lies off the field or on another."""
    track = lv.track
    r = g.COIN_RADIUS
    coins = lv.coins()
    bw, bh = g.BUTTON_SIZE
    bx, by = lv.button
    button_poly = g.translate(g.button_polygon(), bx - bw / 2, by - bh / 2)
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
    return {}


def _poly_poly_dist(a, b):
    best = float("inf")
    for i in range(len(a)):
        best = min(best, poly_seg_dist(b, a[i], a[(i + 1) % len(a)]))
        if best == 0.0:
            return 0.0
    return best
