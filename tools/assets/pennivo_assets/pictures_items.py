"""Play pictures: coin skins and their spin, cloud, arrow, loader, items, star, button."""
import math
import random

import cairo

from . import geometry as g
from .common import (ellipse, fill, fill_preserve, game_poly_path, hex_rgb, poly_path, radial,
                     rounded_rect, shade, star_points, stroke, text, with_alpha)

OUTLINE = hex_rgb("#2D3142", 0.55)

# ---------------------------------------------------------------- coins

COIN_LOOKS = {
    # face colour, inner colour (None: same), obverse mark, reverse mark
    "pence": ("#C8733A", None, "1p", "P"),
    "dime": ("#C5CBD3", None, "10", "D"),
    "euro": ("#E3B23C", "#C9CED6", "\u20ac", "1"),
    "fengshui": ("#D9A931", None, None, None),
    "rupee": ("#B9C0C9", None, "\u20b9", "1"),
    "won": ("#D6B25E", None, "\u20a9", "10"),
    "yen": ("#DADDE2", None, "\u00a5", "5"),
}


def draw_coin_face(ctx, skin, reverse, r):
    """A coin face of radius r centred at the origin (y down)."""
    base_hex, inner_hex, front, back = COIN_LOOKS[skin]
    base = hex_rgb(base_hex)
    ellipse(ctx, 0, 0, r, r)
    fill(ctx, base)
    if inner_hex:
        ellipse(ctx, 0, 0, r * 0.68, r * 0.68)
        fill(ctx, hex_rgb(inner_hex))
    # raised rim ring
    ellipse(ctx, 0, 0, r * 0.86, r * 0.86)
    stroke(ctx, shade(base, 0.78), r * 0.07)
    # shine: a light crescent at the upper left
    ctx.save()
    ellipse(ctx, 0, 0, r * 0.97, r * 0.97)
    ctx.clip()
    ellipse(ctx, r * 0.25, r * 0.28, r * 1.05, r * 1.05)
    ctx.rectangle(-2 * r, -2 * r, 4 * r, 4 * r)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill(ctx, with_alpha(shade(base, 1.45), 0.55))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.restore()
    if skin == "fengshui":
        # square hole and four characters-like marks
        s = r * 0.3
        ctx.rectangle(-s, -s, 2 * s, 2 * s)
        fill(ctx, shade(base, 0.45))
        ctx.rectangle(-s * 0.78, -s * 0.78, 1.56 * s, 1.56 * s)
        fill(ctx, hex_rgb("#3B2A10", 0.85))
        for k in range(4):
            a = k * math.pi / 2 + (math.pi / 4 if reverse else 0)
            x, y = math.cos(a) * r * 0.6, math.sin(a) * r * 0.6
            ctx.rectangle(x - r * 0.08, y - r * 0.13, r * 0.16, r * 0.26)
            fill(ctx, shade(base, 0.62))
        return
    mark = back if reverse else front
    size = r * (0.9 if len(mark) == 1 else 0.72)
    text(ctx, mark, 0, r * 0.02, size, shade(base, 0.55), family="DejaVu Sans", bold=True)
    if reverse:
        for k in range(12):
            a = k * math.pi / 6
            ellipse(ctx, math.cos(a) * r * 0.74, math.sin(a) * r * 0.74, r * 0.045, r * 0.045)
            fill(ctx, shade(base, 0.66))


def coin_spin_frame(skin, index):
    """Frame `index` (0..71, 5 degrees apart) of the coin turning about its vertical axis."""
    theta = math.radians(index * 5.0)

    def draw(ctx, w, h):
        r = w * 0.47
        t = w * 0.09
        c, s = math.cos(theta), math.sin(theta)
        cx, cy = w / 2, h / 2
        base = hex_rgb(COIN_LOOKS[skin][0])
        rim = shade(base, 0.62)
        front_x = cx + t / 2 * s
        back_x = cx - t / 2 * s
        rx = max(r * abs(c), 0.01)
        # the rim: hull of both faces
        ellipse(ctx, front_x, cy, rx, r)
        ellipse(ctx, back_x, cy, rx, r)
        ctx.rectangle(min(front_x, back_x), cy - r, abs(front_x - back_x), 2 * r)
        fill(ctx, rim)
        if abs(s) > 0.3:
            # milled edge: short ridges across the visible band
            ctx.save()
            ellipse(ctx, front_x, cy, rx, r)
            ellipse(ctx, back_x, cy, rx, r)
            ctx.rectangle(min(front_x, back_x), cy - r, abs(front_x - back_x), 2 * r)
            ctx.clip()
            for k in range(-8, 9):
                y = cy + r * math.sin(k * math.pi / 18)
                ctx.move_to(min(front_x, back_x) - rx, y)
                ctx.line_to(max(front_x, back_x) + rx, y)
            stroke(ctx, shade(base, 0.45), w * 0.012)
            ctx.restore()
        visible_x = front_x if c >= 0 else back_x
        if abs(c) > 0.02:
            ctx.save()
            ctx.translate(visible_x, cy)
            ctx.scale(abs(c), 1.0)
            draw_coin_face(ctx, skin, c < 0, r)
            ctx.restore()
            ellipse(ctx, visible_x, cy, rx, r)
            stroke(ctx, shade(base, 0.55), w * 0.02)
    return draw


def coin_flat(skin):
    def draw(ctx, w, h):
        r = w * 0.46
        ctx.save()
        ctx.translate(w / 2 + w * 0.02, h / 2 + w * 0.03)
        ellipse(ctx, 0, 0, r, r)
        fill(ctx, (0, 0, 0, 0.18))
        ctx.restore()
        ctx.save()
        ctx.translate(w / 2, h / 2)
        ellipse(ctx, 0, 0, r, r)
        fill(ctx, shade(hex_rgb(COIN_LOOKS[skin][0]), 0.62))
        draw_coin_face(ctx, skin, False, r * 0.94)
        ctx.restore()
    return draw


# ---------------------------------------------------------------- sheets

def cloud_frame(number):
    """Fall-off puff, frames 5..27: grows and fades out."""
    t = (number - 5) / 22.0
    rnd = random.Random(7)
    puffs = [(rnd.uniform(0, 2 * math.pi), rnd.uniform(0.45, 0.75), rnd.uniform(0.22, 0.32))
             for _ in range(7)]

    def draw(ctx, w, h):
        grow = 0.35 + 0.65 * (1 - (1 - t) ** 2)
        alpha = max(0.0, 1.0 - t ** 1.6)
        cx, cy = w / 2, h / 2
        for layer, colour in ((1.12, hex_rgb("#B8C2CC", alpha)), (1.0, hex_rgb("#FFFFFF", alpha))):
            ellipse(ctx, cx, cy, w * 0.22 * grow * layer, w * 0.22 * grow * layer)
            for a, d, rr in puffs:
                a2 = a + t * 0.6
                ellipse(ctx, cx + math.cos(a2) * d * w * 0.36 * grow,
                        cy + math.sin(a2) * d * w * 0.36 * grow,
                        rr * w * 0.5 * grow * layer, rr * w * 0.5 * grow * layer)
            fill(ctx, colour)
    return draw


def arrow_frame(index):
    """Aiming arrow, frames 0..39 for growing pull. The top edge sits at the coin;
    chevrons point up, the way the coin will go, and light up downwards."""
    ratio = (index + 1) / 40.0

    def draw(ctx, w, h):
        n = 6
        lit = max(1, int(math.ceil(ratio * n)))
        lo, hi = hex_rgb("#FFD23F"), hex_rgb("#FF4D4D")
        hot = tuple(lo[i] + (hi[i] - lo[i]) * ratio for i in range(4))
        # faint track
        rounded_rect(ctx, w * 0.2, 2, w * 0.6, h - 4, w * 0.3)
        fill(ctx, (1, 1, 1, 0.35))
        step = (h - 10) / n
        for k in range(n):
            y = 6 + k * step
            half = w * (0.46 - 0.035 * k)
            ctx.move_to(w / 2 - half, y + step * 0.75)
            ctx.line_to(w / 2, y + step * 0.15)
            ctx.line_to(w / 2 + half, y + step * 0.75)
            on = k < lit
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            stroke(ctx, hot if on else (1, 1, 1, 0.55), w * 0.16)
            if on:
                ctx.move_to(w / 2 - half, y + step * 0.75)
                ctx.line_to(w / 2, y + step * 0.15)
                ctx.line_to(w / 2 + half, y + step * 0.75)
                stroke(ctx, shade(hot, 1.35), w * 0.05)
    return draw


def loader_frame(number):
    """Loading spinner, frames 12..40 make one full turn."""
    phase = (number - 12) / 29.0

    def draw(ctx, w, h):
        cx, cy = w / 2, h / 2
        bars = 12
        for j in range(bars):
            a = 2 * math.pi * j / bars - math.pi / 2
            lag = (phase - j / float(bars)) % 1.0
            alpha = 0.25 + 0.75 * max(0.0, 1.0 - lag * 2.2)
            ctx.move_to(cx + math.cos(a) * w * 0.22, cy + math.sin(a) * w * 0.22)
            ctx.line_to(cx + math.cos(a) * w * 0.42, cy + math.sin(a) * w * 0.42)
            stroke(ctx, (1, 1, 1, alpha), w * 0.09)
    return draw


# ---------------------------------------------------------------- coin feedback

def glow(hex_colour):
    def draw(ctx, w, h):
        col = hex_rgb(hex_colour)
        ctx.set_source(radial(w / 2, h / 2, w / 2, [(0.0, with_alpha(col, 0.0)),
                                                  (0.55, with_alpha(col, 0.0)),
                                                  (0.66, with_alpha(col, 0.9)),
                                                  (1.0, with_alpha(col, 0.0))]))
        ctx.paint()
    return draw


def selection_ring(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.42, h * 0.42)
    stroke(ctx, hex_rgb("#FFFFFF", 0.95), w * 0.07)
    ellipse(ctx, w / 2, h / 2, w * 0.47, h * 0.47)
    stroke(ctx, hex_rgb("#FFD23F", 0.8), w * 0.035)


# ---------------------------------------------------------------- items

def _body_path(ctx, it, h):
    for poly in it.polys:
        game_poly_path(ctx, poly, h)


def _shadow(ctx, it, h, dx=1.5, dy=2.0, alpha=0.2):
    ctx.save()
    ctx.translate(dx, dy)
    _body_path(ctx, it, h)
    fill(ctx, (0, 0, 0, alpha))
    ctx.restore()


def draw_item(it):
    name = it.name
    fn = {"eraser": _eraser, "gum": _gum, "clay": _clay, "tape": _tape,
          "petridish": _petridish, "paint": _paint, "water": _water, "can": _can,
          "paint_tube": _paint_tube, "testtube": _testtube, "magnet": _magnet}[name]

    def draw(ctx, w, h):
        fn(ctx, it, w, h)
    return draw


def _eraser(ctx, it, w, h):
    _shadow(ctx, it, h)
    pink, blue = hex_rgb("#FF8FA3"), hex_rgb("#4A7BD0")
    _body_path(ctx, it, h)
    fill_preserve(ctx, pink)
    ctx.save()
    ctx.clip()
    # the paper sleeve covers 45 % of the eraser's length
    ctx.translate(w / 2, h / 2)
    ctx.rotate(-math.radians(it.info["angle"]))
    bw, bh = it.info["body_w"], it.info["body_h"]
    long_w = bw >= bh
    if long_w:
        ctx.rectangle(bw * 0.05, -bh, bw, 2 * bh)
    else:
        ctx.rectangle(-bw, bh * 0.05, 2 * bw, bh)
    fill(ctx, blue)
    if long_w:
        ctx.rectangle(-bw / 2, -bh / 2, bw, bh * 0.28)
    else:
        ctx.rectangle(-bw / 2, -bh / 2, bw * 0.28, bh)
    fill(ctx, (1, 1, 1, 0.25))
    ctx.restore()
    _body_path(ctx, it, h)
    stroke(ctx, OUTLINE, 1.2)


def _blob_common(ctx, it, w, h, colour, shine=True):
    _shadow(ctx, it, h, alpha=0.15)
    _body_path(ctx, it, h)
    fill_preserve(ctx, colour)
    stroke(ctx, shade(colour, 0.7), 1.4)
    if shine:
        ellipse(ctx, w * 0.36, h * 0.33, w * 0.16, h * 0.1)
        fill(ctx, (1, 1, 1, 0.45))


def _gum(ctx, it, w, h):
    col = hex_rgb(it.info["colour"])
    _blob_common(ctx, it, w, h, col)
    for k in range(3):
        ctx.move_to(w * (0.3 + 0.15 * k), h * 0.6)
        ctx.curve_to(w * (0.35 + 0.15 * k), h * 0.7, w * (0.4 + 0.15 * k), h * 0.55,
                     w * (0.45 + 0.15 * k), h * 0.66)
        stroke(ctx, shade(col, 0.8), 1.2)


def _clay(ctx, it, w, h):
    col = hex_rgb(it.info["colour"])
    _blob_common(ctx, it, w, h, col)
    for k in range(3):
        ellipse(ctx, w * 0.58, h * 0.56, w * (0.08 + 0.06 * k), h * (0.06 + 0.05 * k))
        stroke(ctx, shade(col, 0.8), 1.0)


def _tape(ctx, it, w, h):
    tape = hex_rgb("#F4E4A6", 0.92)
    if it.info["kind"] == "roll":
        _shadow(ctx, it, h, alpha=0.15)
        _body_path(ctx, it, h)
        fill_preserve(ctx, tape)
        stroke(ctx, hex_rgb("#C9B36A"), 1.4)
        for k in range(3):
            ellipse(ctx, w / 2, h / 2, w * (0.44 - 0.03 * k), h * (0.44 - 0.03 * k))
            stroke(ctx, hex_rgb("#D9C27A", 0.6), 0.8)
        ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.3)
        fill(ctx, hex_rgb("#C89B5E"))
        ellipse(ctx, w / 2, h / 2, w * 0.24, h * 0.24)
        ctx.set_source_rgba(0, 0, 0, 0)
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        ctx.fill()
        ctx.set_operator(cairo.OPERATOR_OVER)
        return
    # strip with torn, zigzag ends
    x0, x1, y0, y1 = 2.0, w - 2.0, 2.0, h - 2.0
    teeth = 4
    pts = []
    for k in range(teeth + 1):
        pts.append((x0 + (3 if k % 2 else 0), y0 + (y1 - y0) * k / teeth))
    for k in range(teeth, -1, -1):
        pts.append((x1 - (3 if k % 2 else 0), y0 + (y1 - y0) * k / teeth))
    poly_path(ctx, pts)
    fill_preserve(ctx, hex_rgb("#F4E4A6", 0.85))
    stroke(ctx, hex_rgb("#C9B36A"), 1.0)
    ctx.rectangle(6, h * 0.3, w - 12, h * 0.12)
    fill(ctx, (1, 1, 1, 0.4))


def _petridish(ctx, it, w, h):
    _shadow(ctx, it, h, alpha=0.12)
    _body_path(ctx, it, h)
    fill(ctx, hex_rgb("#DDF3FF", 0.75))
    ellipse(ctx, w / 2, h / 2, w * 0.42, h * 0.42)
    fill(ctx, hex_rgb("#F7E7A1", 0.9))
    rnd = random.Random(it.number * 31)
    for _ in range(9 + it.number * 3):
        a, d = rnd.uniform(0, 2 * math.pi), rnd.uniform(0, 0.32)
        rr = rnd.uniform(0.03, 0.07)
        colour = rnd.choice(["#8BC34A", "#F06292", "#FFB74D", "#9575CD"])
        ellipse(ctx, w / 2 + math.cos(a) * d * w, h / 2 + math.sin(a) * d * h, rr * w, rr * w)
        fill(ctx, hex_rgb(colour, 0.9))
    _body_path(ctx, it, h)
    stroke(ctx, hex_rgb("#FFFFFF", 0.95), 2.2)
    _body_path(ctx, it, h)
    stroke(ctx, hex_rgb("#7FB3D5", 0.9), 0.9)
    ellipse(ctx, w * 0.34, h * 0.26, w * 0.14, h * 0.05)
    fill(ctx, (1, 1, 1, 0.7))


def _paint(ctx, it, w, h):
    col = hex_rgb(it.info["colour"])
    rnd = random.Random(it.number * 17)
    _body_path(ctx, it, h)
    fill(ctx, col)
    # splash lobes and drops around the pool
    for _ in range(7):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(0.38, 0.46)
        rr = rnd.uniform(0.05, 0.09)
        ellipse(ctx, w / 2 + math.cos(a) * d * w, h / 2 + math.sin(a) * d * h, rr * w, rr * w)
        fill(ctx, col)
    ellipse(ctx, w * 0.4, h * 0.38, w * 0.15, h * 0.09)
    fill(ctx, (1, 1, 1, 0.4))
    ellipse(ctx, w * 0.6, h * 0.62, w * 0.05, h * 0.04)
    fill(ctx, (1, 1, 1, 0.3))


def _water(ctx, it, w, h):
    col = hex_rgb("#7FCBFF", 0.8)
    _body_path(ctx, it, h)
    fill_preserve(ctx, col)
    stroke(ctx, hex_rgb("#4FA3E0", 0.8), 1.5)
    for k, (fx, fy, fr) in enumerate(((0.38, 0.4, 0.2), (0.6, 0.62, 0.12))):
        ellipse(ctx, w * fx, h * fy, w * fr, h * fr * 0.35)
        stroke(ctx, (1, 1, 1, 0.6), 1.3)
    ellipse(ctx, w * 0.3, h * 0.3, w * 0.06, h * 0.04)
    fill(ctx, (1, 1, 1, 0.7))


def _can(ctx, it, w, h):
    red, silver = hex_rgb("#E84A4A"), hex_rgb("#CFD6DD")
    _shadow(ctx, it, h)
    if it.info["kind"] == "lying":
        _body_path(ctx, it, h)
        fill_preserve(ctx, red)
        ctx.save()
        ctx.clip()
        ctx.rectangle(0, 0, w * 0.12, h)
        ctx.rectangle(w * 0.88, 0, w * 0.12, h)
        fill(ctx, silver)
        for x in (w * 0.05, w * 0.95):
            ctx.move_to(x, 0)
            ctx.line_to(x, h)
            stroke(ctx, shade(silver, 0.75), 1.0)
        ctx.move_to(w * 0.12, h * 0.55)
        ctx.curve_to(w * 0.35, h * 0.2, w * 0.6, h * 0.9, w * 0.88, h * 0.45)
        stroke(ctx, (1, 1, 1, 0.95), h * 0.16)
        ctx.rectangle(0, h * 0.12, w, h * 0.12)
        fill(ctx, (1, 1, 1, 0.25))
        ctx.restore()
        _body_path(ctx, it, h)
        stroke(ctx, OUTLINE, 1.2)
        return
    # standing can seen from above: coloured edge, metal lid, pull tab
    _body_path(ctx, it, h)
    fill(ctx, red)
    ellipse(ctx, w / 2, h / 2, w * 0.42, h * 0.42)
    fill(ctx, silver)
    ellipse(ctx, w / 2, h / 2, w * 0.36, h * 0.36)
    stroke(ctx, shade(silver, 0.8), 1.0)
    rounded_rect(ctx, w * 0.38, h * 0.22, w * 0.24, h * 0.2, 3)
    fill(ctx, shade(silver, 0.72))
    ellipse(ctx, w / 2, h * 0.56, w * 0.07, h * 0.07)
    fill(ctx, shade(silver, 0.6))
    _body_path(ctx, it, h)
    stroke(ctx, OUTLINE, 1.2)


def _paint_tube(ctx, it, w, h):
    col = hex_rgb(it.info["colour"])
    _shadow(ctx, it, h)
    body, neck, cap = it.polys
    game_poly_path(ctx, body, h)
    fill(ctx, hex_rgb("#F5F5F5"))
    game_poly_path(ctx, neck, h)
    fill(ctx, hex_rgb("#DADDE2"))
    game_poly_path(ctx, cap, h)
    fill(ctx, hex_rgb("#3A3F4B"))
    # colour label and crimped end
    rounded_rect(ctx, 14, h - 23, 34, 16, 3)
    fill(ctx, col)
    for k in range(3):
        ctx.move_to(4 + k * 2.5, h - 24)
        ctx.line_to(4 + k * 2.5, h - 6)
        stroke(ctx, hex_rgb("#B0B6BF"), 0.8)
    ellipse(ctx, 31, h - 15, 6, 4)
    fill(ctx, shade(col, 1.4))
    for poly in it.polys:
        game_poly_path(ctx, poly, h)
    stroke(ctx, OUTLINE, 1.0)


def _testtube(ctx, it, w, h):
    glass = hex_rgb("#E8F6FF", 0.8)
    liquid = hex_rgb("#4CD964", 0.9)
    _shadow(ctx, it, h, alpha=0.15)
    _body_path(ctx, it, h)
    fill(ctx, glass)
    ctx.save()
    _body_path(ctx, it, h)
    ctx.clip()
    if it.info["horizontal"]:
        ctx.rectangle(w * 0.45, 0, w, h)
    else:
        ctx.rectangle(0, h * 0.55, w, h)
    fill(ctx, liquid)
    if it.info["horizontal"]:
        ctx.rectangle(0, h * 0.22, w, h * 0.14)
    else:
        ctx.rectangle(w * 0.22, 0, w * 0.14, h)
    fill(ctx, (1, 1, 1, 0.55))
    ctx.restore()
    _body_path(ctx, it, h)
    stroke(ctx, hex_rgb("#7FB3D5"), 1.2)
    # rim at the open end
    if it.info["horizontal"]:
        rounded_rect(ctx, 1, h * 0.06, 5, h * 0.88, 2)
    else:
        rounded_rect(ctx, w * 0.06, 1, w * 0.88, 5, 2)
    fill_preserve(ctx, hex_rgb("#FFFFFF", 0.95))
    stroke(ctx, hex_rgb("#7FB3D5"), 0.8)


def _magnet(ctx, it, w, h):
    red = hex_rgb("#E53935")
    ctx.save()
    ctx.translate(1.5, 2)
    for poly in it.polys:
        game_poly_path(ctx, poly, h)
    fill(ctx, (0, 0, 0, 0.2))
    ctx.restore()
    for poly in it.polys:
        game_poly_path(ctx, poly, h)
    fill(ctx, red)
    for poly in it.info["tips"]:
        game_poly_path(ctx, poly, h)
    fill(ctx, hex_rgb("#DDE3E8"))
    # a light stripe along the horseshoe
    c = w / 2
    a0 = math.radians(it.info["facing"])
    ctx.save()
    ctx.translate(c, h - c)
    ctx.rotate(-a0)
    ctx.arc(0, 0, 18.5, math.pi / 2, 3 * math.pi / 2)
    ctx.move_to(0, -18.5)
    ctx.line_to(12, -18.5)
    ctx.move_to(0, 18.5)
    ctx.line_to(12, 18.5)
    ctx.restore()
    stroke(ctx, (1, 1, 1, 0.35), 2.0)


# ---------------------------------------------------------------- star, button

def star_picture(ctx, w, h):
    pts = star_points(w / 2, h / 2 + 1, w * 0.48, w * 0.22)
    ctx.save()
    ctx.translate(1, 2)
    poly_path(ctx, pts)
    fill(ctx, (0, 0, 0, 0.18))
    ctx.restore()
    poly_path(ctx, pts)
    fill_preserve(ctx, hex_rgb("#FFD23F"))
    stroke(ctx, hex_rgb("#F59E0B"), 1.6)
    poly_path(ctx, star_points(w / 2, h / 2 + 1, w * 0.3, w * 0.14))
    fill(ctx, hex_rgb("#FFE88A"))


def star_stripes(ctx, w, h):
    rays = 12
    for k in range(rays):
        a0 = 2 * math.pi * k / rays
        a1 = a0 + math.pi / rays
        ctx.move_to(w / 2, h / 2)
        ctx.arc(w / 2, h / 2, w / 2, a0, a1)
        ctx.close_path()
    ctx.set_source(radial(w / 2, h / 2, w / 2, [(0.0, hex_rgb("#FFF3B0", 0.9)),
                                              (1.0, hex_rgb("#FFF3B0", 0.0))]))
    ctx.fill()


def button_picture(ctx, w, h):
    plate = [(x, y) for x, y in g.button_polygon()]
    game_poly_path(ctx, plate, h)
    fill_preserve(ctx, hex_rgb("#8E9AA8"))
    stroke(ctx, hex_rgb("#5D6775"), 1.5)
    ellipse(ctx, w / 2, h / 2 + 1, w * 0.38, h * 0.34)
    fill(ctx, hex_rgb("#6C7785"))
    ellipse(ctx, w / 2, h / 2 - 1, w * 0.33, h * 0.3)
    fill(ctx, hex_rgb("#FF3B3B"))
    ellipse(ctx, w / 2, h / 2 - 3, w * 0.27, h * 0.2)
    fill(ctx, hex_rgb("#FF6B6B"))
    ellipse(ctx, w * 0.4, h * 0.32, w * 0.09, h * 0.06)
    fill(ctx, (1, 1, 1, 0.65))


def button_mask(ctx, w, h):
    """Opaque outside the button's plate: the inverted clip shows only the plate."""
    ctx.rectangle(0, 0, w, h)
    game_poly_path(ctx, g.button_polygon(), h)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill(ctx, (0, 0, 0, 1))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
