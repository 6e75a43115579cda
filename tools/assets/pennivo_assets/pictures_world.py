"""World pictures: tracks and their thumbnails, backdrops, world cards."""
import math
import random

import cairo

from . import geometry as g
from .common import (ellipse, fill, fill_preserve, game_poly_path, hex_rgb, poly_path, radial,
                     rounded_rect, shade, star_points, stroke, text, vgradient, with_alpha)

STYLES = {
    # field, grid lines, wall, wall detail, backdrop top, backdrop bottom
    # The fields are dark (a slate, a lab bench, a wooden desk): the level's HUD and the
    # tutorial's texts are white and must read over whatever part of the field is under them.
    "tutorial": ("#2C3E57", "#4A6283", "#4A90D9", "#FFFFFF", "#7FD3FF", "#C9F0FF"),
    "math": ("#2C3E57", "#4A6283", "#4A90D9", "#FFFFFF", "#7FD3FF", "#C9F0FF"),
    "science": ("#244C45", "#3C6B62", "#7F8C99", "#DDE3E8", "#6EE7C8", "#D3FFF1"),
    "art": ("#5C3B24", "#7A5234", "#C68642", "#E7B27A", "#FFB4A2", "#FFE5D9"),
}


def _style(world):
    return [hex_rgb(c) for c in STYLES[world]]


def _field_texture(ctx, world, w, h):
    field, grid, wall, detail, _, _ = _style(world)
    ctx.rectangle(0, 0, w, h)
    fill(ctx, field)
    if world in ("math", "tutorial"):
        step = 16.0
        for k in range(int(w / step) + 1):
            ctx.move_to(k * step, 0)
            ctx.line_to(k * step, h)
        for k in range(int(h / step) + 1):
            ctx.move_to(0, h - k * step)
            ctx.line_to(w, h - k * step)
        stroke(ctx, with_alpha(grid, 0.7), 0.6)
        ctx.move_to(g.WALL + 28, 0)
        ctx.line_to(g.WALL + 28, h)
        stroke(ctx, hex_rgb("#FF8A8A", 0.7), 1.0)
    elif world == "science":
        step = 32.0
        for k in range(int(w / step) + 1):
            ctx.move_to(k * step, 0)
            ctx.line_to(k * step, h)
        for k in range(int(h / step) + 1):
            ctx.move_to(0, h - k * step)
            ctx.line_to(w, h - k * step)
        stroke(ctx, grid, 1.2)
    else:
        rnd = random.Random(int(h))
        for _ in range(int(h / 40)):
            x, y = rnd.uniform(0, w), rnd.uniform(0, h)
            r = rnd.uniform(2, 6)
            colour = hex_rgb(rnd.choice(["#FF6B6B", "#4DABF7", "#FFD43B", "#69DB7C", "#B197FC"]), 0.22)
            ellipse(ctx, x, y, r, r)
            fill(ctx, colour)
        for k in range(int(h / 6)):
            y = k * 6.0
            ctx.move_to(0, y)
            ctx.line_to(w, y)
        stroke(ctx, with_alpha(grid, 0.35), 0.5)


DOODLES = {
    "math": ["2+2=4", "a\u00b2+b\u00b2=c\u00b2", "\u03c0\u22483.14", "7\u00d78=56", "x+1=5",
             "\u221a9=3", "12\u00f74=3", "\u2220 90\u00b0"],
    "science": ["H\u2082O", "E=mc\u00b2", "CO\u2082", "pH 7", "NaCl", "O\u2082", "g=9.8", "\u269b"],
}


def _doodles(ctx, world, w, h):
    """Faint pencil marks on the field, so each track reads as a desk of its world."""
    rnd = random.Random(int(h) * 7 + len(world))
    x0, x1 = g.WALL + 24, w - g.WALL - 24
    y = g.WALL + 60
    while y < h - g.WALL - 40:
        x = rnd.uniform(x0 + 30, x1 - 30)
        if world == "art":
            colour = hex_rgb(rnd.choice(["#FF6B6B", "#4DABF7", "#FFD43B", "#69DB7C", "#B197FC"]), 0.28)
            ctx.move_to(x - 40, h - y)
            ctx.curve_to(x - 10, h - y - 18, x + 10, h - y + 18, x + 40, h - y - 4)
            stroke(ctx, colour, rnd.uniform(5, 9))
        else:
            words = DOODLES["math" if world in ("math", "tutorial") else "science"]
            ctx.save()
            ctx.translate(x, h - y)
            ctx.rotate(rnd.uniform(-0.25, 0.25))
            text(ctx, rnd.choice(words), 0, 0, rnd.uniform(13, 18), hex_rgb("#FFFFFF", 0.16),
                 family="DejaVu Sans", bold=False, italic=True)
            ctx.restore()
        y += rnd.uniform(90, 140)


def _wall_fill(ctx, world, polys, h):
    field, grid, wall, detail, _, _ = _style(world)
    # shadow cast on the field
    ctx.save()
    ctx.translate(0, 3)
    for p in polys:
        game_poly_path(ctx, p, h)
    fill(ctx, (0, 0, 0, 0.16))
    ctx.restore()
    for p in polys:
        game_poly_path(ctx, p, h)
    fill(ctx, wall)
    ctx.save()
    for p in polys:
        game_poly_path(ctx, p, h)
    ctx.clip()
    x0, y0, x1, y1 = g.bounds(polys)
    if world in ("math", "tutorial"):
        # ruler ticks every 8 points
        for p in polys:
            px0, py0, px1, py1 = g.bounds([p])
            if px1 - px0 >= py1 - py0:
                for k in range(int(px0 // 8), int(px1 // 8) + 1):
                    ln = 9 if k % 4 == 0 else 5
                    ctx.move_to(k * 8, h - py1)
                    ctx.line_to(k * 8, h - py1 + ln)
                    ctx.move_to(k * 8, h - py0)
                    ctx.line_to(k * 8, h - py0 - ln)
            else:
                for k in range(int(py0 // 8), int(py1 // 8) + 1):
                    ln = 9 if k % 4 == 0 else 5
                    ctx.move_to(px0, h - k * 8)
                    ctx.line_to(px0 + ln, h - k * 8)
                    ctx.move_to(px1, h - k * 8)
                    ctx.line_to(px1 - ln, h - k * 8)
        stroke(ctx, with_alpha(detail, 0.85), 1.0)
    elif world == "science":
        for p in polys:
            px0, py0, px1, py1 = g.bounds([p])
            along_x = px1 - px0 >= py1 - py0
            n = int(((px1 - px0) if along_x else (py1 - py0)) // 40) + 1
            for k in range(n):
                if along_x:
                    cx, cy = px0 + 20 + k * 40, (py0 + py1) / 2
                else:
                    cx, cy = (px0 + px1) / 2, py0 + 20 + k * 40
                ellipse(ctx, cx, h - cy, 3, 3)
                fill(ctx, detail)
        ctx.rectangle(x0, 0, x1 - x0, h)
    else:
        rnd = random.Random(len(polys))
        for p in polys:
            px0, py0, px1, py1 = g.bounds([p])
            along_x = px1 - px0 >= py1 - py0
            for k in range(5):
                off = rnd.uniform(0.15, 0.85)
                if along_x:
                    y = h - (py0 + (py1 - py0) * off)
                    ctx.move_to(px0, y)
                    ctx.curve_to(px0 + (px1 - px0) * 0.3, y - 2, px0 + (px1 - px0) * 0.6, y + 2, px1, y)
                else:
                    x = px0 + (px1 - px0) * off
                    ctx.move_to(x, h - py0)
                    ctx.curve_to(x - 2, h - (py0 + (py1 - py0) * 0.3), x + 2,
                                 h - (py0 + (py1 - py0) * 0.6), x, h - py1)
        stroke(ctx, with_alpha(detail, 0.7), 1.0)
    ctx.new_path()
    ctx.restore()
    for p in polys:
        game_poly_path(ctx, p, h)
    stroke(ctx, shade(wall, 0.72), 1.2)


def track_picture(track):
    world = track.world

    def draw(ctx, w, h):
        _field_texture(ctx, world, w, h)
        _doodles(ctx, world, w, h)
        # open edges: the desk ends there
        for side, a, b in track.gaps:
            if side == "left":
                x0, y0, gw, gh = 0, h - b, g.WALL, b - a
                grad = cairo.LinearGradient(g.WALL, 0, 0, 0)
            elif side == "right":
                x0, y0, gw, gh = w - g.WALL, h - b, g.WALL, b - a
                grad = cairo.LinearGradient(w - g.WALL, 0, w, 0)
            elif side == "bottom":
                x0, y0, gw, gh = a, h - g.WALL, b - a, g.WALL
                grad = cairo.LinearGradient(0, h - g.WALL, 0, h)
            else:
                x0, y0, gw, gh = a, 0, b - a, g.WALL
                grad = cairo.LinearGradient(0, g.WALL, 0, 0)
            grad.add_color_stop_rgba(0, 0.15, 0.15, 0.25, 0.15)
            grad.add_color_stop_rgba(1, 0.15, 0.15, 0.25, 0.85)
            ctx.rectangle(x0, y0, gw, gh)
            ctx.set_source(grad)
            ctx.fill()
            # red and white hazard dashes along the edge of the desk
            if side in ("left", "right"):
                ex = g.WALL if side == "left" else w - g.WALL
                ctx.move_to(ex, y0)
                ctx.line_to(ex, y0 + gh)
            else:
                ey = h - g.WALL if side == "bottom" else g.WALL
                ctx.move_to(x0, ey)
                ctx.line_to(x0 + gw, ey)
            ctx.set_line_cap(cairo.LINE_CAP_BUTT)
            stroke(ctx, hex_rgb("#FFFFFF"), 5)
            ctx.set_dash([8, 8])
            if side in ("left", "right"):
                ctx.move_to(ex, y0)
                ctx.line_to(ex, y0 + gh)
            else:
                ctx.move_to(x0, ey)
                ctx.line_to(x0 + gw, ey)
            stroke(ctx, hex_rgb("#FF4D4D"), 5)
            ctx.set_dash([])
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for cx, cy, rx, ry in track.pits:
            poly = g.ellipse_poly(cx, cy, rx, ry, 16)
            ctx.save()
            ctx.translate(0, -2)
            game_poly_path(ctx, g.ellipse_poly(cx, cy, rx + 4, ry + 4, 16), h)
            fill(ctx, hex_rgb("#8A7F73"))
            ctx.restore()
            game_poly_path(ctx, poly, h)
            ctx.set_source(radial(cx, h - cy, max(rx, ry), [(0, hex_rgb("#0E1014")),
                                                            (1, hex_rgb("#3A3D46"))]))
            ctx.fill()
        bands = [p for _, p in track.band_polygons()]
        _wall_fill(ctx, world, bands + track.blocks, h)
    return draw


def track_thumb(track):
    """The track drawn small, centred in a 96 x 136 point box (inside the level card)."""
    tw, th = 96.0, 136.0
    draw_track = track_picture(track)

    def draw(ctx, w, h):
        s = min(w / track.w, h / track.h)
        ox, oy = (w - track.w * s) / 2, (h - track.h * s) / 2
        rounded_rect(ctx, ox - 3, oy - 3, track.w * s + 6, track.h * s + 6, 6)
        fill(ctx, (0, 0, 0, 0.2))
        ctx.save()
        ctx.translate(ox, oy)
        ctx.scale(s, s)
        draw_track(ctx, track.w, track.h)
        ctx.restore()
    return draw, (tw, th)


# ---------------------------------------------------------------- backdrop

def bg_gradient(world):
    _, _, _, _, top, bottom = _style(world)

    def draw(ctx, w, h):
        ctx.rectangle(0, 0, w, h)
        ctx.set_source(vgradient(0, h, [(0, top), (1, bottom)]))
        ctx.fill()
    return draw


def wave(index):
    def draw(ctx, w, h):
        amp = h * (0.18 + 0.06 * index)
        periods = 1.5 + 0.5 * index
        ctx.move_to(0, h)
        steps = 60
        for k in range(steps + 1):
            x = w * k / steps
            y = h * 0.5 + amp * math.sin(2 * math.pi * periods * k / steps + index)
            ctx.line_to(x, y)
        ctx.line_to(w, h)
        ctx.close_path()
        fill(ctx, (1, 1, 1, 0.85))
    return draw


def _pencil(ctx, w, h, body="#FFC93C"):
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(-0.5)
    L, T = w * 0.42, w * 0.07
    ctx.rectangle(-L, -T, L * 1.5, 2 * T)
    fill(ctx, hex_rgb(body))
    ctx.rectangle(-L - T * 1.2, -T, T * 1.2, 2 * T)
    fill(ctx, hex_rgb("#FF8FA3"))
    poly_path(ctx, [(L * 0.5, -T), (L, 0), (L * 0.5, T)])
    fill(ctx, hex_rgb("#F1D3A3"))
    poly_path(ctx, [(L * 0.85, -T * 0.3), (L, 0), (L * 0.85, T * 0.3)])
    fill(ctx, hex_rgb("#3A3F4B"))
    ctx.restore()


# The drifting backdrop items pass behind every menu's labels, many of them white: drawn at a
# third of their strength they stay a backdrop and never wash out the text over them.
BACKDROP_ITEM_ALPHA = 0.35


def _faint(draw):
    def faint(ctx, w, h):
        ctx.push_group()
        draw(ctx, w, h)
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(BACKDROP_ITEM_ALPHA)
    return faint


def random_item(index):
    def draw(ctx, w, h):
        if index == 1:
            _pencil(ctx, w, h)
        elif index == 2:      # paper clip
            ctx.save()
            ctx.translate(w / 2, h / 2)
            ctx.rotate(0.4)
            for r, l in ((w * 0.22, h * 0.3), (w * 0.14, h * 0.2)):
                ctx.new_sub_path()
                ctx.arc(0, -l, r, math.pi, 0)
                ctx.line_to(r, l)
                ctx.arc(0, l, r, 0, math.pi)
                ctx.line_to(-r, -l * 0.4)
            stroke(ctx, hex_rgb("#8E9AA8"), w * 0.06)
            ctx.restore()
        elif index == 3:      # eraser
            ctx.save()
            ctx.translate(w / 2, h / 2)
            ctx.rotate(0.3)
            rounded_rect(ctx, -w * 0.4, -h * 0.22, w * 0.8, h * 0.44, 5)
            fill(ctx, hex_rgb("#FF8FA3"))
            rounded_rect(ctx, 0, -h * 0.22, w * 0.4, h * 0.44, 5)
            fill(ctx, hex_rgb("#4A7BD0"))
            ctx.restore()
        else:                 # set square
            poly_path(ctx, [(w * 0.1, h * 0.9), (w * 0.9, h * 0.9), (w * 0.1, h * 0.1)])
            poly_path(ctx, [(w * 0.28, h * 0.75), (w * 0.55, h * 0.75), (w * 0.28, h * 0.45)])
            ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
            fill(ctx, hex_rgb("#7BD389", 0.85))
            ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    return _faint(draw)


def world_item(world, index):
    def draw(ctx, w, h):
        white = (1, 1, 1, 0.9)
        if world == "math":
            sym = {1: "+", 2: "\u03c0", 3: "\u221a"}[index]
            text(ctx, sym, w / 2, h / 2, h * 0.8, white, family="DejaVu Sans", bold=True)
        elif world == "science":
            if index == 1:    # atom
                for k in range(3):
                    ctx.save()
                    ctx.translate(w / 2, h / 2)
                    ctx.rotate(k * math.pi / 3)
                    ellipse(ctx, 0, 0, w * 0.45, h * 0.16)
                    ctx.restore()
                    stroke(ctx, white, 2.5)
                ellipse(ctx, w / 2, h / 2, w * 0.08, w * 0.08)
                fill(ctx, white)
            else:             # flask
                poly_path(ctx, [(w * 0.4, h * 0.1), (w * 0.6, h * 0.1), (w * 0.6, h * 0.4),
                                (w * 0.85, h * 0.88), (w * 0.15, h * 0.88), (w * 0.4, h * 0.4)])
                stroke(ctx, white, 2.5)
                poly_path(ctx, [(w * 0.27, h * 0.65), (w * 0.73, h * 0.65), (w * 0.85, h * 0.88),
                                (w * 0.15, h * 0.88)])
                fill(ctx, white)
        else:
            if index == 1:    # palette
                ellipse(ctx, w / 2, h / 2, w * 0.45, h * 0.36)
                ellipse(ctx, w * 0.62, h * 0.62, w * 0.08, w * 0.08)
                ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
                fill(ctx, white)
                ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
                for k, c in enumerate(("#FF6B6B", "#4DABF7", "#FFD43B", "#69DB7C")):
                    ellipse(ctx, w * (0.28 + 0.12 * k), h * (0.38 + 0.04 * (k % 2)), w * 0.05, w * 0.05)
                    fill(ctx, hex_rgb(c))
            elif index == 2:  # brush
                ctx.save()
                ctx.translate(w / 2, h / 2)
                ctx.rotate(0.7)
                rounded_rect(ctx, -w * 0.05, -h * 0.45, w * 0.1, h * 0.55, 3)
                fill(ctx, white)
                poly_path(ctx, [(-w * 0.07, h * 0.1), (w * 0.07, h * 0.1), (0, h * 0.45)])
                fill(ctx, hex_rgb("#FF6B6B", 0.9))
                ctx.restore()
            elif index == 3:  # crayon
                _pencil(ctx, w, h, body="#B197FC")
            else:             # splat
                for k in range(8):
                    a = k * math.pi / 4
                    ellipse(ctx, w / 2 + math.cos(a) * w * 0.3, h / 2 + math.sin(a) * h * 0.3,
                            w * 0.08, w * 0.08)
                ellipse(ctx, w / 2, h / 2, w * 0.28, h * 0.28)
                fill(ctx, white)
    return _faint(draw)


def bg_thumb(world):
    _, _, wall, _, top, bottom = _style(world)

    def draw(ctx, w, h):
        rounded_rect(ctx, 4, 6, w - 8, h - 8, 18)
        fill(ctx, (0, 0, 0, 0.18))
        rounded_rect(ctx, 4, 2, w - 8, h - 8, 18)
        ctx.set_source(vgradient(0, h, [(0, shade(top, 0.92)), (1, bottom)]))
        ctx.fill_preserve()
        stroke(ctx, (1, 1, 1, 1), 4)
        rnd = random.Random(len(world))
        for _ in range(10):
            x, y, r = rnd.uniform(20, w - 20), rnd.uniform(20, h - 20), rnd.uniform(4, 10)
            ellipse(ctx, x, y, r, r)
            fill(ctx, (1, 1, 1, 0.35))
    return draw


def world_thumb(world):
    def draw(ctx, w, h):
        ellipse(ctx, w / 2, h / 2 + 3, w * 0.46, h * 0.46)
        fill(ctx, (0, 0, 0, 0.15))
        ellipse(ctx, w / 2, h / 2, w * 0.46, h * 0.46)
        fill(ctx, (1, 1, 1, 0.95))
        if world == "math":
            rounded_rect(ctx, w * 0.28, h * 0.2, w * 0.44, h * 0.6, 8)
            fill(ctx, hex_rgb("#4A90D9"))
            rounded_rect(ctx, w * 0.33, h * 0.26, w * 0.34, h * 0.14, 3)
            fill(ctx, hex_rgb("#DFF3FF"))
            text(ctx, "123", w * 0.5, h * 0.33, h * 0.09, hex_rgb("#2D3142"))
            for r in range(3):
                for c in range(3):
                    ellipse(ctx, w * (0.38 + 0.12 * c), h * (0.5 + 0.1 * r), w * 0.04, w * 0.04)
                    fill(ctx, hex_rgb("#FFD23F") if (r + c) % 2 else (1, 1, 1, 1))
        elif world == "science":
            poly_path(ctx, [(w * 0.42, h * 0.18), (w * 0.58, h * 0.18), (w * 0.58, h * 0.42),
                            (w * 0.78, h * 0.8), (w * 0.22, h * 0.8), (w * 0.42, h * 0.42)])
            fill_preserve(ctx, hex_rgb("#E8F6FF"))
            stroke(ctx, hex_rgb("#7F8C99"), 3)
            poly_path(ctx, [(w * 0.32, h * 0.6), (w * 0.68, h * 0.6), (w * 0.78, h * 0.8),
                            (w * 0.22, h * 0.8)])
            fill(ctx, hex_rgb("#4CD964"))
            for k in range(3):
                ellipse(ctx, w * (0.45 + 0.07 * k), h * (0.5 - 0.09 * k), w * 0.03, w * 0.03)
                fill(ctx, hex_rgb("#4CD964", 0.7))
        else:
            ellipse(ctx, w / 2, h / 2, w * 0.32, h * 0.26)
            ellipse(ctx, w * 0.6, h * 0.6, w * 0.06, w * 0.06)
            ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
            fill(ctx, hex_rgb("#E7B27A"))
            ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
            for k, c in enumerate(("#FF6B6B", "#4DABF7", "#FFD43B", "#69DB7C", "#B197FC")):
                a = math.pi * (0.9 + 0.28 * k)
                ellipse(ctx, w / 2 + math.cos(a) * w * 0.2, h / 2 + math.sin(a) * h * 0.15,
                        w * 0.045, w * 0.045)
                fill(ctx, hex_rgb(c))
    return draw
