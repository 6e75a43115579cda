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
import itertools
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
                 items=(), gaps=(), blocks=(), pits=(), holes=(), outside=(), ledges=(), coins=None,
                 path=None, difficulty=None):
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
        self.holes, self.outside, self.ledges = holes, outside, ledges
        self.difficulty = difficulty  # the solver's figure (its --table), which orders the world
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


# The first level of every world teaches with one straight shot between two coins; its way
# slants, each world's its own, so that no other level's run wins it. Every later level is a
# puzzle of its own (the rows below), proved by the solver (tools/solver): no single shot of its
# grid wins, and the par is the fewest shots that do (or one more).

def teach(name, par, items, pits=(), shooter=(192, 120), button=(192, 520), gate_at=0.33, gate_half=60.0, gaps=()):
    return _m(name, par, 704, shooter, button, items=items, pits=pits, gate_at=gate_at, gate_half=gate_half,
              gaps=gaps)


def rect(x0, y0, x1, y1):
    """A rectangle from its lower-left to its upper-right corner (track points)."""
    return g.rect_poly(x0, y0, x1 - x0, y1 - y0)


def island(cx, cy, r, n=16):
    """A round island (or any round piece) of radius r."""
    return g.ellipse_poly(cx, cy, r, r, n)


def round_corner(corner, centre, r, a0, a1, n=6):
    """The solid between a board's corner and an arc of radius r round `centre` from angle a0 to
    a1 (degrees): a fan of triangles from the corner, each convex."""
    cx, cy = centre
    arc = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
            cy + r * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]
    return [[corner, arc[k], arc[k + 1]] for k in range(n)]


def bar(x0, y0, x1, y1, thick):
    """A straight inner wall from (x0, y0) to (x1, y1), `thick` points across."""
    dx, dy = x1 - x0, y1 - y0
    d = math.hypot(dx, dy)
    nx, ny = -dy / d * thick / 2, dx / d * thick / 2
    return [(x0 - nx, y0 - ny), (x1 - nx, y1 - ny), (x1 + nx, y1 + ny), (x0 + nx, y0 + ny)]


def designed(name, par, height, path, coins, button, items=(), difficulty=None, **track):
    """A level laid out piece by piece: its track (outside, ledges, blocks, pits, holes, gaps:
    see geometry.Track), its coins (the first is no more the shooter than the others), its button
    and its items. `difficulty` is the figure the solver's table measured for it."""
    return _m(name, par, height, coins[0], button, items=items, coins=coins, path=path, difficulty=difficulty,
              **track)


def by_difficulty(levels):
    """The levels after a world's first in the order they are played: by the difficulty figure the
    solver measured for each (its --table), easiest first; levels not measured yet keep their place
    after the measured ones."""
    measured = sorted((lv for lv in levels if lv.difficulty is not None), key=lambda lv: lv.difficulty)
    return measured + [lv for lv in levels if lv.difficulty is None]


# Math: after the straight shot of its first level, each level teaches one idea and the later
# ones combine them: banking off a wall round a bend, pits to go round, an eraser's rebound, gum
# that stops a coin, a narrow bridge between two drops, a magnet's pull round an island, then
# the long divided track, the slanted board and the figure of eight that hold several. The world
# plays them by the difficulty the solver's table measured (`by_difficulty`): the eraser's
# rebound and the magnet first, the divided track last.
MATH = [
    # An L: the way up the left arm turns right along the top to the button; the top arm's end
    # is open, and a coin that flies past the button falls off the desk.
    designed("Right Angle", 3, 800, "track_02", difficulty=2.96,
             coins=[(116, 100), (70, 220), (168, 246)], button=(288, 686),
             items=[star(116, 610)],
             outside=[rect(200, -64, 448, 540)], gaps=[("right", 580, 740)], pits=[(60, 380, 20, 16)]),
    # Two slots across the board take away a coin that rolls into them; the top narrows to the
    # button.
    designed("Take Away", 3, 840, "track_03", difficulty=2.51,
             coins=[(250, 110), (170, 150), (300, 196)], button=(192, 752),
             items=[star(66, 470), star(318, 560)],
             holes=[rect(166, 428, 222, 440), rect(64, 268, 120, 280)],
             outside=[[(-64, 600), (136, 904), (-64, 904)], [(448, 600), (248, 904), (448, 904)]]),
    # A wall across the board with a gap on the right: the button waits above its far end, where
    # a coin comes down on it off the eraser on the top wall; a pit lies under the wall and the
    # desk ends on the left above it.
    designed("Rebound", 3, 760, "track_04", difficulty=2.27,
             coins=[(300, 160), (200, 110), (250, 250)], button=(120, 620),
             items=[("eraser", 1, 230, 708), star(300, 520), star(250, 590), star(196, 502)],
             blocks=[rect(32, 420, 250, 444)], pits=[(210, 340, 26, 20)], gaps=[("left", 480, 560)]),
    # A T upside down: the button waits at the end of the narrow way up the middle, and gum at
    # its mouth stops a coin that clips the corner; a pit and an open stretch of the left edge
    # lie in the room below.
    designed("Sticky Sums", 3, 820, "track_05", difficulty=2.91,
             coins=[(300, 110), (150, 120), (230, 230)], button=(200, 730),
             items=[("gum", 1, 134, 500), ("gum", 2, 268, 640), star(200, 600), star(330, 420)],
             outside=[rect(-64, 460, 110, 884), rect(290, 460, 448, 884)], pits=[(70, 380, 24, 18)],
             gaps=[("left", 150, 250)]),
    # An hourglass over a drop: the only way up is the narrow bridge between the two ledges; the
    # button stands off to one side beyond it.
    designed("Narrow Margin", 2, 820, "track_06", difficulty=3.02,
             coins=[(150, 236), (244, 176), (206, 306)], button=(276, 716),
             items=[star(192, 446), star(100, 660)],
             ledges=[[(-64, 330), (148, 440), (-64, 550)], [(448, 330), (236, 440), (448, 550)]]),
    # An island in the middle, and a magnet over the button that pulls a coin passing below it up
    # onto the button; a post below the button and left of it turns aside a coin coming straight
    # up from the left, and the lower corners of the board fall away.
    designed("Magnet Maths", 3, 780, "track_07", difficulty=2.42,
             coins=[(176, 84), (100, 170), (270, 150)], button=(300, 624),
             items=[("magnet", 2, 300, 710), star(95, 330), star(330, 430), star(207, 475)],
             blocks=[island(240, 380, 60), island(198, 528, 10)],
             ledges=[[(-64, -64), (130, -64), (-64, 200)], [(448, -64), (254, -64), (448, 200)]]),
    # A long wall down from the top divides the board into two lanes joined at the bottom: along
    # the bottom over the tape and up the right lane past its pit to the button; a can at the top
    # of the left lane, a pit below it, an eraser in the corner.
    designed("Long Division", 3, 760, "track_08", difficulty=3.88,
             coins=[(96, 110), (52, 244), (160, 226)], button=(278, 650),
             items=[("tape", 2, 192, 130), ("eraser", 2, 330, 120), ("can", 1, 106, 640), star(280, 300),
                    star(106, 420), star(300, 520)],
             blocks=[rect(180, 260, 204, 760)], pits=[(300, 420, 20, 16), (72, 540, 22, 18)]),
    # A slanted board, its two long sides parallel: the way runs up the slant to the button at
    # its top; a magnet on the upper side pulls a coin off the way, gum parks one, a can stands
    # in the way, a pit lies on the lower side and the desk is open on the left.
    designed("Parallelogram", 3, 760, "track_09", difficulty=3.42,
             coins=[(90, 100), (176, 120), (112, 226)], button=(280, 676),
             items=[("magnet", 4, 104, 520), ("gum", 1, 250, 420), ("can", 2, 180, 330), star(300, 560),
                    star(150, 440), star(220, 620)],
             outside=[[(150, -64), (448, -64), (448, 440)], [(-64, 300), (234, 824), (-64, 824)]],
             pits=[(286, 300, 22, 18)], gaps=[("left", 250, 296)]),
    # Two islands make a figure of eight: the way goes round them, past a magnet, an eraser and
    # two pits, to the button in the pocket above the upper island.
    designed("Infinity", 3, 740, "track_10", difficulty=3.73,
             coins=[(200, 80), (126, 136), (252, 196)], button=(192, 668),
             items=[("magnet", 5, 318, 340), ("eraser", 2, 56, 350), star(70, 500), star(320, 250), star(192, 560)],
             blocks=[island(192, 250, 44), island(192, 450, 44)],
             outside=[rect(-64, 600, 116, 804), rect(268, 600, 448, 804)],
             pits=[(80, 200, 22, 18), (310, 540, 22, 18)]),
]



def corner_cuts(height, cut):
    """The four corners of a board cut off square across, `cut` points along each edge from the
    field's corner: the outside pieces of an octagonal board."""
    w, h, f, o = g.TRACK_WIDTH, float(height), g.WALL, g.WALL_OUTSIDE
    e = 2 * f + cut + o   # the cut's line runs through (f + cut, f) and (f, f + cut)
    return [[(-o, -o), (e, -o), (-o, e)],
            [(w + o, -o), (w + o, e), (w - e, -o)],
            [(-o, h + o), (-o, h - e), (e, h + o)],
            [(w + o, h + o), (w - e, h + o), (w + o, h - e)]]


# Science: after the straight shot of its first level, each level teaches one of the lab's items
# and the later ones combine them: test tubes to bank off up a staircase, a puddle that speeds a
# coin towards an open edge, a magnet that holds a coin in the arm of a cross, petri dishes in a
# flask's shoulders, clay in a zigzag, then the burner, the centrifuge, the helix and the chain
# reaction that hold several. The world plays them by the difficulty the solver's table measured
# (`by_difficulty`): the petri dishes first, the staircase of test tubes last.
SCIENCE = [
    # A staircase of two steps up to the right to the button at the top of its narrow column: a
    # standing test tube on the middle step's left and a lying one on its right to bank off; the
    # middle step's right wall is open, and pits lie in the corners under both steps.
    designed("Test Tube Rack", 2, 760, "track_02", difficulty=3.34,
             coins=[(240, 200), (140, 70), (320, 76)], button=(240, 672),
             items=[("testtube", 2, 120, 380), ("testtube", 1, 300, 320), star(190, 600), star(120, 470)],
             outside=[rect(-64, 280, 96, 500), rect(-64, 500, 150, 824)],
             gaps=[("right", 300, 360)], pits=[(64, 236, 20, 16), (140, 300, 20, 16)]),
    # A wall across the board leaves a way up on the left, beside the open edge, to the button
    # above it: the puddle in the middle sends a coin that crosses it on twice as fast, a post
    # left of the puddle stands in the way of a coin slanting over from the right, and a pit
    # waits in the bottom corner.
    designed("Puddle Jump", 2, 780, "track_03", difficulty=2.90,
             coins=[(150, 240), (60, 110), (320, 60)], button=(80, 690),
             items=[("water", 1, 250, 400), star(90, 610), star(320, 470), star(250, 660)],
             blocks=[rect(140, 540, 352, 562), island(165, 418, 10)],
             ledges=[[(-64, 240), (60, 300), (60, 470), (-64, 530)]], pits=[(300, 140, 22, 18)]),
    # A cross: the coins start in its foot, an island stands beside the way up to the button at
    # its top, the magnet in the left arm pulls a passing coin in and holds it, and the right arm
    # ends open. Two shots win; all three stars take a third: the coin the magnet holds sent up
    # past the island, a wrong shot that is undone but keeps its stars.
    designed("Magnetic North", 3, 820, "track_04", difficulty=2.21,
             coins=[(150, 260), (120, 90), (280, 110)], button=(240, 744),
             items=[("magnet", 1, 56, 410), star(134, 514), star(108, 690), star(240, 650)],
             blocks=[island(150, 620, 28)],
             outside=[rect(-64, -64, 80, 300), rect(304, -64, 448, 300), rect(-64, 520, 80, 884),
                      rect(304, 520, 448, 884)],
             gaps=[("right", 330, 490)]),
    # A flask: its shoulders slant in to the neck that holds the button; a petri dish at its foot
    # and one under each shoulder stop a coin that crosses them, and pits lie in the bottom
    # corners.
    designed("Petri Dishes", 2, 800, "track_05", difficulty=1.47,
             coins=[(170, 350), (90, 230), (300, 250)], button=(192, 690),
             items=[("petridish", 1, 192, 180), ("petridish", 1, 86, 320), ("petridish", 2, 300, 340),
                    star(192, 620), star(260, 120), star(52, 200)],
             outside=[[(-64, 330), (32, 330), (124, 560), (124, 864), (-64, 864)],
                      [(352, 330), (448, 330), (448, 864), (260, 864), (260, 560)]],
             pits=[(60, 120, 16, 12), (330, 120, 18, 14)]),
    # A zigzag: a shelf from the left wall and a long wall from the right, the way up turning
    # round both to the button in the top corner; clay in the middle and the top parks a coin, a
    # pit lies in the middle and the left wall is open above the shelf.
    designed("Modelling Clay", 2, 800, "track_06", difficulty=3.15,
             coins=[(200, 240), (70, 120), (310, 96)], button=(100, 716),
             items=[("clay", 1, 300, 440), ("clay", 2, 280, 680), star(200, 180), star(300, 620),
                    star(60, 640)],
             blocks=[rect(32, 250, 150, 272), rect(170, 500, 352, 522)],
             pits=[(256, 370, 34, 26)], gaps=[("left", 300, 470)]),
    # A burner: the coins start in the stem, a small pit in it; above it a standing test tube
    # splits the flame and a lying one shelves the left, where the button is; a puddle on the
    # right speeds a coin towards the open stretch of the right wall and the pit in the corner.
    designed("Bunsen Burner", 2, 800, "track_07", difficulty=3.26,
             coins=[(230, 240), (128, 90), (256, 76)], button=(150, 716),
             items=[("water", 1, 306, 620), ("testtube", 2, 150, 610), ("testtube", 1, 100, 540),
                    star(300, 490), star(264, 700), star(64, 480)],
             outside=[rect(-64, -64, 104, 420), rect(280, -64, 448, 420)],
             pits=[(330, 716, 18, 14), (134, 186, 10, 8)], gaps=[("right", 440, 560)]),
    # An octagon round an island: the coins start right of its foot, a petri dish below them
    # holds a coin knocked down; the way to the button goes up the right of the island, the left
    # side holds a magnet and a pit, and another pit lies left of the foot. Two shots win; all
    # three stars take a third, the coin held by the magnet sent on again.
    designed("Centrifuge", 3, 780, "track_08", difficulty=2.28,
             coins=[(255, 250), (160, 110), (330, 165)], button=(220, 690),
             items=[("magnet", 1, 60, 520), ("petridish", 1, 250, 80), star(192, 560), star(70, 300),
                    star(130, 640)],
             blocks=[island(150, 360, 44)], outside=corner_cuts(780, 104),
             pits=[(62, 600, 18, 14), (96, 200, 16, 12)]),
    # A wavy corridor: bumps from either side in turn, a puddle, clay and a magnet on the way, and
    # pits in the bends; the high coin starts left of the button's line. Two shots win; all three
    # stars take a third: the coin held in the upper bend sent across it to the star on the
    # right, a wrong shot that is undone but keeps its star.
    designed("Double Helix", 3, 840, "track_09", difficulty=2.69,
             coins=[(170, 300), (110, 100), (290, 90)], button=(200, 764),
             items=[("water", 1, 300, 300), ("magnet", 3, 324, 700), ("clay", 1, 84, 580),
                    star(200, 560), star(240, 422), star(300, 560)],
             outside=[[(-64, 220), (140, 330), (-64, 440)], [(448, 390), (240, 500), (448, 610)],
                      [(-64, 560), (130, 650), (-64, 740)]],
             pits=[(316, 200, 20, 16), (60, 530, 16, 12)]),
    # Four blocks like a molecule in the middle of the board: clay and a petri dish beside it, a
    # magnet and a test tube above it, a puddle in the way to the button; the top corners fall
    # away and pits lie in the bottom corners.
    designed("Chain Reaction", 2, 820, "track_10", difficulty=3.22,
             coins=[(192, 250), (110, 110), (320, 100)], button=(192, 740),
             items=[("water", 1, 192, 600), ("clay", 2, 60, 420), ("petridish", 1, 316, 420),
                    ("magnet", 1, 60, 560), ("testtube", 2, 300, 620), star(192, 290), star(60, 650),
                    star(320, 540)],
             blocks=[rect(92, 310, 150, 368), rect(234, 310, 292, 368), rect(92, 472, 150, 530),
                     rect(234, 472, 292, 530)],
             ledges=[[(-64, 620), (70, 700), (70, 884), (-64, 884)],
                     [(448, 620), (448, 884), (314, 884), (314, 700)]],
             pits=[(46, 52, 32, 26), (338, 52, 32, 26)]),
]

# Art: after the straight shot of its first level, each level teaches one of the art room's items
# and the later ones combine them: paint that speeds a coin on, clay and tape that stop it, an
# eraser's rebound, then the tiles of a mosaic, a still life under a magnet, the masterpiece, the
# colour wheel and the gallery that hold them all. Played in the order of the difficulty the
# solver's table measured.
ART = [
    # A vase: narrow at the foot, wide at the top; the button is too far up for a plain shot and
    # a coin that slides over the paint on the way gets there; a pit above the foot and an open
    # top corner on the right where a coin that flies on falls off.
    designed("Splatter", 3, 860, "track_02",
             coins=[(140, 100), (250, 150), (190, 238)], button=(100, 760),
             items=[("paint", 1, 236, 430), ("paint", 3, 110, 560), star(150, 420), star(300, 600)],
             outside=[[(-64, -64), (150, -64), (-64, 420)], [(448, -64), (234, -64), (448, 420)]],
             ledges=[[(260, 924), (448, 924), (448, 660)]], pits=[(192, 330, 22, 18)], difficulty=1.78),
    # A palette: its corners cut round, a thumb hole on the left; clay in front of the button stops a
    # coin coming straight at it, and more clay on the right. Par 4: two shots win, but only a
    # four-shot run wins with every nudge of a player's hand, and it banks off the left wall
    # through all three stars.
    designed("Clay Models", 4, 800, "track_03",
             coins=[(204, 252), (300, 170), (116, 110)], button=(192, 700),
             items=[("clay", 1, 192, 572), ("clay", 2, 292, 430), star(300, 560), star(80, 330), star(120, 396)],
             outside=[[(-64, -64), (130, -64), (-64, 170)], [(448, -64), (254, -64), (448, 170)],
                      [(-64, 600), (120, 864), (-64, 864)], [(448, 600), (264, 864), (448, 864)]],
             pits=[(100, 500, 28, 24)], difficulty=2.89),
    # A fork: a wedge hangs from the top and splits the board into two arms; the button waits in the
    # left arm behind a roll of tape, tape lies across the way to the right arm, which is open at
    # its end, and a doorway in the left wall lets a coin out.
    designed("Sticky Fingers", 3, 760, "track_04",
             coins=[(118, 128), (206, 214), (300, 146)], button=(92, 650),
             items=[("tape", 1, 62, 480), ("tape", 2, 250, 330), star(292, 600), star(192, 400)],
             outside=[[(150, 824), (234, 824), (192, 520)]], gaps=[("top", 250, 352), ("left", 170, 240)], difficulty=2.82),
    # A mural: a long wall slants across the board; the button hides above its high end, reached off
    # the slanted eraser in the top right corner; the bottom left corner falls away and a doorway
    # in the right wall lets a coin out.
    designed("Mural", 3, 800, "track_10",
             coins=[(262, 110), (166, 172), (318, 256)], button=(100, 700),
             items=[("eraser", 3, 314, 724), star(300, 560), star(200, 290)],
             blocks=[bar(40, 420, 250, 520, 22)],
             ledges=[[(-64, -64), (110, -64), (-64, 160)]], gaps=[("right", 240, 330)], difficulty=3.10),
    # A mosaic: square tiles across the middle of the board, a coin's width apart; paint between two of
    # them and tape on the way up; a pit under the button's side.
    designed("Mosaic", 3, 820, "track_09",
             coins=[(270, 96), (160, 150), (290, 240)], button=(130, 730),
             items=[("paint", 3, 192, 320), ("tape", 2, 260, 620), star(60, 300), star(300, 500), star(192, 640)],
             blocks=[rect(52, 400, 112, 460), rect(162, 420, 222, 480), rect(272, 400, 332, 460)],
             pits=[(330, 700, 20, 18), (90, 250, 22, 18)], difficulty=2.25),
    # A still life: a magnet hangs over the middle of the table and pulls a coin passing under it;
    # clay and a paint tube stand in the way to the button, the table's top corners fall away and a
    # pit lies beside the coins.
    designed("Still Life", 3, 800, "track_08",
             coins=[(200, 140), (300, 110), (104, 196)], button=(192, 690),
             items=[("magnet", 2, 192, 440), ("clay", 2, 90, 520), ("paint_tube", 1, 290, 560), star(192, 300),
                    star(310, 420), star(60, 680)],
             ledges=[[(-64, 864), (-64, 640), (130, 864)], [(448, 864), (448, 640), (254, 864)]],
             pits=[(290, 250, 18, 16)], difficulty=2.22),
    # A colour wheel: a round board with its hub in the middle; blue paint under the hub speeds a
    # coin on, a paint tube shields the button above the hub from a coin coming straight up, and
    # green and orange clay on either side of it stop a coin coming round the rim; the way to the
    # button goes round the hub, past a pit on either side.
    designed("Colour Wheel", 3, 820, "track_05",
             coins=[(200, 90), (290, 210), (120, 190)], button=(192, 724),
             items=[("paint", 1, 192, 320), ("paint_tube", 1, 192, 640), ("clay", 1, 96, 600), ("clay", 2, 288, 600),
                    star(192, 250), star(60, 520), star(324, 520)],
             blocks=[island(192, 460, 50)],
             outside=round_corner((-64, 884), (192, 628), 160, 90, 180) +
             round_corner((448, 884), (192, 628), 160, 0, 90) +
             round_corner((-64, -64), (192, 192), 160, 180, 270) +
             round_corner((448, -64), (192, 192), 160, 270, 360),
             pits=[(64, 400, 18, 14), (320, 400, 18, 14)], difficulty=3.30),
    # A gallery: a hall that turns twice, up the left, along the middle and up the right to the
    # button; a paint tube hangs on the hall's upper wall with a pit under it, clay waits in the
    # hall's left end and an eraser in its right end turns a coin up towards the button; a doorway
    # in the right wall beside the button lets a coin out.
    designed("Gallery", 3, 820, "track_07",
             coins=[(80, 96), (160, 170), (70, 300)], button=(290, 730),
             items=[("eraser", 3, 290, 372), ("paint_tube", 1, 110, 500), ("clay", 1, 80, 410),
                    star(300, 620), star(60, 200)],
             outside=[rect(184, -64, 448, 330), rect(-64, 530, 204, 884)],
             pits=[(124, 462, 18, 14)], gaps=[("right", 600, 680)], difficulty=2.90),
    # The masterpiece: a cross-shaped board with a round palette in the middle of its crossing; paint
    # on the left of it, clay on the right, an eraser on the right wall, tape by the left wall and a
    # magnet whose pull leads a coin into the top arm to the button; pits on either side. Par 4:
    # two shots win, the four of the stored run collect all three stars.
    designed("Masterpiece", 4, 860, "track_06",
             coins=[(192, 80), (138, 204), (250, 246)], button=(192, 770),
             items=[("paint", 1, 80, 420), ("clay", 1, 290, 440), ("tape", 1, 66, 610), ("eraser", 2, 330, 560),
                    ("magnet", 3, 320, 628), star(60, 340), star(192, 590), star(240, 696)],
             blocks=[island(192, 470, 36)],
             outside=[rect(-64, -64, 104, 300), rect(280, -64, 448, 300), rect(-64, 660, 104, 924),
                      rect(280, 660, 448, 924)],
             pits=[(150, 340, 18, 16), (320, 340, 20, 18)], difficulty=3.13),
]


WORLDS = [
    ("tutorial", "Learn to flick", None, [
        # Its straight shot slants down to the right, from a shooter near the top of the board to
        # the button below, through a gate a little narrower than the worlds' first levels hold:
        # the way up is where most levels' runs shoot, so that no other level's run wins it and
        # its own wins no other.
        _m("Tutorial", 3, 640, (56, 500), (296, 268), gate_at=0.45, gate_half=46),
    ]),
    ("Math", "Numbers, lines and angles", None, [
        # Its straight shot goes down to the right, from a shooter at the top of the board to the
        # button near its bottom, past the star just beyond the gate; the pit lies beside the way
        # and the eraser off it, so that it is no other level's shot.
        teach("One Two Three", 2, [star(216, 287), ("eraser", 1, 300, 600)], pits=[(70, 160, 30, 24)],
              shooter=(104, 560), button=(264, 170), gate_at=0.4, gate_half=50),
    ] + by_difficulty(MATH)),
    ("Science", "Experiments and magnets", "class_science", [
        # Its straight shot slants up to the right, past the petri dish that lies beside the way, so
        # that it is no other level's shot. Three shots to learn it in, as the tutorial gives, so that
        # the world's first level is its easiest.
        teach("First Experiment", 3, [("petridish", 1, 280.5, 259.7), star(214, 283.6)],
              shooter=(82, 190), button=(302, 346), gate_at=0.5, gate_half=44),
    ] + by_difficulty(SCIENCE)),
    ("Art", "Paint, clay and colour", "class_art", [
        # Its straight shot slants down to the left, from a shooter near the top of the board, over
        # the paint just before the button; the board is open at the top, at the bottom and along
        # most of its left side, so that a coin the paint speeds past the button falls off rather
        # than coming back onto it. No other level's run wins it and its own wins no other.
        teach("First Stroke", 2, [("paint", 1, 127.6, 402.8), star(210.4, 506.9), ("eraser", 1, 290, 430.2)],
              shooter=(302, 622), button=(84, 348), gate_at=0.6, gate_half=43,
              gaps=[("top", 32, 352), ("left", 32, 554), ("bottom", 32, 352)]),
    ] + by_difficulty(ART))
]


def build():
    """Returns (worlds for the level file, list of (world, level) with tracks)."""
    all_levels = []
    for world, _desc, _product, levels in WORLDS:
        for i, lv in enumerate(levels):
            lv.path = lv.fixed_path or ("t1" if world == "tutorial" else "track_%02d" % (i + 1))
            lv.track = g.Track(world.lower(), lv.path, lv.height, lv.gaps, lv.blocks, lv.pits, lv.holes,
                               lv.outside, lv.ledges)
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


def poly_seg_dist(poly, a, b):
    """Distance between a convex polygon and a segment (0 when they meet)."""
    if g.inside(a, poly) or g.inside(b, poly):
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
        return check_layout(tag, lv, world in FULLY_CHECKED)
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
        if any(g.inside((cx + r * math.cos(a), cy + r * math.sin(a)), button_poly)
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

    check_layout(tag, lv, world in FULLY_CHECKED)
    return {"travel": travel, "vy": vy}


STAR_BOB = 10.0  # a star bobs this far up from where it is placed


def star_shape(x, y):
    """The star's body over its whole bob: a circle of 0.4 of its width, from y up to y + bob."""
    r = g.STAR_SIZE * 0.4
    pts = [(x + r * math.cos(math.pi * k / 8), y + STAR_BOB + r * math.sin(math.pi * k / 8)) for k in range(9)]
    pts += [(x + r * math.cos(math.pi + math.pi * k / 8), y + r * math.sin(math.pi + math.pi * k / 8))
            for k in range(9)]
    return g.dedupe(pts)


# The worlds whose levels are held to the full checks: coin layouts of their own, at least one
# star a level, every item clear of the walls and every star clear over its bob. The other worlds'
# levels keep the looser checks they were laid out with until they are made again.
FULLY_CHECKED = ("Math", "Science", "Art")


def check_layout(tag, lv, full=True):
    """Raises AssertionError naming the level when something lies off the board or on another:
    coins, the button, items and stars (over their bob) clear of every wall, piece, hole and
    ledge and 2 points apart, no star under an item's picture. Without `full`, items only have
    their middle on the field, stars are taken where they are placed and only coins and the
    button are kept off the walls and fall-off zones."""
    track = lv.track
    r = g.COIN_RADIUS
    coins = lv.coins()
    bw, bh = g.BUTTON_SIZE
    bx, by = lv.button
    button_poly = g.translate(g.button_polygon(), bx - bw / 2, by - bh / 2)
    shapes = [("coin", [g.ellipse_poly(x, y, r, r, 16)]) for x, y in coins]
    shapes.append(("button", [button_poly]))
    pictures = []
    for name, number, x, y in lv.items:
        if name == "star":
            shapes.append(("star", [star_shape(x, y) if full else g.ellipse_poly(x, y, g.STAR_SIZE * 0.4,
                                                                                 g.STAR_SIZE * 0.4, 12)]))
        else:
            shapes.append((name, placed_polys(name, number, x, y)))
            it = g.ITEMS["%s_%d" % (name, number)]
            pictures.append((name, g.rect_poly(x - it.w / 2, y - it.h / 2, it.w, it.h)))
    # Every coin, item and the button on the board.
    fx0, fy0, fx1, fy1 = track.field_rect()
    for what, polys in shapes:
        x0, y0, x1, y1 = g.bounds(polys)
        if full or what in ("coin", "button"):
            assert fx0 <= x0 and x1 <= fx1 and fy0 <= y0 and y1 <= fy1, \
                tag + ": %s at (%g, %g) is off the field" % (what, (x0 + x1) / 2, (y0 + y1) / 2)
        else:
            assert fx0 <= (x0 + x1) / 2 <= fx1 and fy0 <= (y0 + y1) / 2 <= fy1, \
                tag + ": %s at (%g, %g) is off the field" % (what, (x0 + x1) / 2, (y0 + y1) / 2)
            continue
        for kind, pieces in (("wall", track.wall_polygons()), ("fall-off zone", track.kill_polygons())):
            for piece in pieces:
                gap = min(_poly_poly_dist(p, piece) for p in polys)
                assert gap > 0.0, tag + ": %s at (%g, %g) lies on a %s" % (
                    what, (x0 + x1) / 2, (y0 + y1) / 2, kind)
    # Nothing rests on anything else: coins, items and the button keep apart.
    for i in range(len(shapes)):
        for j in range(i + 1, len(shapes)):
            (na, pa), (nb, pb) = shapes[i], shapes[j]
            gap = min(_poly_poly_dist(a, b) for a in pa for b in pb)
            assert gap >= 2.0, tag + ": %s and %s overlap (%.1f)" % (na, nb, gap)
    # A star shows: no item's picture over it.
    for what, polys in shapes if full else []:
        if what != "star":
            continue
        for name, picture in pictures:
            gap = _poly_poly_dist(polys[0], picture)
            assert gap >= 2.0, tag + ": a star lies under the %s (%.1f)" % (name, gap)
    return {}


def _same_places(a, b, within=24.0):
    """Whether two coin layouts are the same three places in any order, as they are or mirrored
    left to right: every coin within `within` points of one of the other's."""
    for mirror in (False, True):
        for order in itertools.permutations(range(3)):
            if all(math.hypot(a[i][0] - ((g.TRACK_WIDTH - b[j][0]) if mirror else b[j][0]), a[i][1] - b[j][1]) <= within
                   for i, j in enumerate(order)):
                return True
    return False


def _sides(t):
    return sorted(math.hypot(t[i][0] - t[(i + 1) % 3][0], t[i][1] - t[(i + 1) % 3][1]) for i in range(3))


def check_world(world, levels):
    """Raises AssertionError when two levels of a fully checked world share a coin layout (the same
    places, mirrored or not, or the same triangle elsewhere), a name or a track, or a level holds no
    star."""
    if world not in FULLY_CHECKED:
        return
    for i, lv in enumerate(levels):
        assert any(n == "star" for n, _, _, _ in lv.items), "%s/%s: no star" % (world, lv.name)
        for other in levels[:i]:
            tag = "%s: %s and %s" % (world, other.name, lv.name)
            assert other.name != lv.name and other.path != lv.path, tag + " share a name or a track"
            a, b = lv.coins(), other.coins()
            assert not _same_places(a, b), tag + " share their coins' places"
            assert not all(abs(x - y) < 8.0 for x, y in zip(_sides(a), _sides(b))), tag + " share a coin triangle"


def _poly_poly_dist(a, b):
    best = float("inf")
    for i in range(len(a)):
        best = min(best, poly_seg_dist(b, a[i], a[(i + 1) % len(a)]))
        if best == 0.0:
            return 0.0
    return best
