"""World pictures: tracks and their thumbnails, backdrops, world cards."""
import math
import random

import cairo

from . import geometry as g
from .common import (ellipse, fill, fill_preserve, game_poly_path, hex_rgb, oriented_ccw, poly_path,
                     radial, rounded_rect, shade, star_points, stroke, text, vgradient, with_alpha)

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


def _doodles(ctx, world, w, h, track=None):
    """Faint pencil marks on the field, so each track reads as a desk of its world; none where the
    board has a piece, a hole or nothing."""
    rnd = random.Random(int(h) * 7 + len(world))
    x0, x1 = g.WALL + 24, w - g.WALL - 24
    y = g.WALL + 60
    while y < h - g.WALL - 40:
        x = rnd.uniform(x0 + 30, x1 - 30)
        if track is not None and not all(track.on_board((x + dx, y + dy)) for dx in (-40, 0, 40)
                                         for dy in (-12, 0, 12)):
            y += rnd.uniform(90, 140)
            continue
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


def _edge_detail(ctx, world, a, b, inward, depth, h):
    """The world's wall detail on a strip of wall `depth` deep along the edge a-b (game points),
    the wall lying on the `inward` side: ruler ticks, rivets or wood grain."""
    field, grid, wall, detail, _, _ = _style(world)
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay)
    if length < 1e-6:
        return
    ux, uy = (bx - ax) / length, (by - ay) / length
    nx, ny = inward
    if world in ("math", "tutorial"):
        # Ticks every 8 points from the edge into the wall, a long one every 32.
        k0 = int(math.ceil(min(0.0, 0.0)))
        for k in range(k0, int(length // 8) + 1):
            ln = 9 if k % 4 == 0 else 5
            px_, py_ = ax + ux * k * 8, ay + uy * k * 8
            ctx.move_to(px_, h - py_)
            ctx.line_to(px_ + nx * ln, h - (py_ + ny * ln))
        stroke(ctx, with_alpha(detail, 0.85), 1.0)
    elif world == "science":
        for k in range(int(length // 40) + 1):
            px_, py_ = ax + ux * (20 + k * 40), ay + uy * (20 + k * 40)
            if k * 40 + 20 > length:
                break
            ellipse(ctx, px_ + nx * depth * 0.5, h - (py_ + ny * depth * 0.5), 3, 3)
            fill(ctx, detail)
    else:
        rnd = random.Random(int(length) * 31 + int(ax + ay))
        for _ in range(3):
            off = rnd.uniform(0.2, 0.8) * depth
            ctx.move_to(ax + nx * off, h - (ay + ny * off))
            mx, my = (ax + bx) / 2 + nx * (off + rnd.uniform(-2, 2)), (ay + by) / 2 + ny * (off + rnd.uniform(-2, 2))
            ctx.curve_to(mx, h - my, mx, h - my, bx + nx * off, h - (by + ny * off))
        stroke(ctx, with_alpha(detail, 0.7), 1.0)


def _poly_edges(poly):
    """The edges of a convex polygon in game coordinates, each with its inward unit normal."""
    pts = oriented_ccw(poly)
    out = []
    for i in range(len(pts)):
        a, b = pts[i], pts[(i + 1) % len(pts)]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        if length < 1e-6:
            continue
        # Counter-clockwise in y-up coordinates: the inside lies to the left of each edge.
        out.append((a, b, (-(b[1] - a[1]) / length, (b[0] - a[0]) / length)))
    return out


def _wall_piece(ctx, world, poly, h):
    """A wall piece standing on the board (an inner wall or an island): shadow, body, the
    world's detail along every edge and an outline."""
    field, grid, wall, detail, _, _ = _style(world)
    ctx.save()
    ctx.translate(0, 3)
    game_poly_path(ctx, poly, h)
    fill(ctx, (0, 0, 0, 0.16))
    ctx.restore()
    game_poly_path(ctx, poly, h)
    fill(ctx, wall)
    ctx.save()
    game_poly_path(ctx, poly, h)
    ctx.clip()
    for a, b, inward in _poly_edges(poly):
        _edge_detail(ctx, world, a, b, inward, g.WALL, h)
    ctx.restore()
    game_poly_path(ctx, poly, h)
    stroke(ctx, shade(wall, 0.72), 1.2)


def _facing_board(track, a, b, outward, step=4.0):
    """The runs of the edge a-b whose outer side is board (not another off-board piece, not off
    the picture): [(start, end), ...] as points."""
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay)
    n = max(1, int(math.ceil(length / step)))
    samples = []
    for k in range(n + 1):
        t = min(1.0, k / float(n))
        px_, py_ = ax + (bx - ax) * t + outward[0] * 2.0, ay + (by - ay) * t + outward[1] * 2.0
        on = 0.0 < px_ < track.w and 0.0 < py_ < track.h and \
            not any(g.inside((px_, py_), poly) for poly in track.off_board())
        samples.append((t, on))
    out = []
    for t0, t1 in g._intervals(samples):
        out.append(((ax + (bx - ax) * t0, ay + (by - ay) * t0), (ax + (bx - ax) * t1, ay + (by - ay) * t1)))
    return out


def _off_board(ctx, track, h):
    """Cuts the outside and the ledges out of the picture: the board's own rim wall along the
    outside's edges, red and white hazard dashes along the ledges' edges."""
    world = track.world
    field, grid, wall, detail, _, _ = _style(world)
    # The rim's shadow falls on the board below the outside's edges.
    ctx.save()
    ctx.translate(0, 3)
    for poly in track.outside:
        game_poly_path(ctx, poly, h)
    fill(ctx, (0, 0, 0, 0.16))
    ctx.restore()
    # The ledges: the board's edge darkens where it drops away.
    for poly in track.ledges:
        for a, b, inward in _poly_edges(poly):
            for p0, p1 in _facing_board(track, a, b, (-inward[0], -inward[1])):
                nx, ny = -inward[0] * 10, -inward[1] * 10
                grad = cairo.LinearGradient(p0[0], h - p0[1], p0[0] + nx, h - (p0[1] + ny))
                grad.add_color_stop_rgba(0, 0.1, 0.1, 0.18, 0.45)
                grad.add_color_stop_rgba(1, 0.1, 0.1, 0.18, 0.0)
                poly_path(ctx, [(p0[0], h - p0[1]), (p1[0], h - p1[1]), (p1[0] + nx, h - (p1[1] + ny)),
                                (p0[0] + nx, h - (p0[1] + ny))])
                ctx.set_source(grad)
                ctx.fill()
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for poly in track.off_board():
        game_poly_path(ctx, poly, h)
        ctx.fill()
    ctx.restore()
    # The rim: a wall band along the outside's edges that face the board, inside the outside.
    for poly in track.outside:
        ctx.save()
        game_poly_path(ctx, poly, h)
        ctx.clip()
        for a, b, inward in _poly_edges(poly):
            for p0, p1 in _facing_board(track, a, b, (-inward[0], -inward[1])):
                d = g.WALL
                quad = [p0, p1, (p1[0] + inward[0] * d, p1[1] + inward[1] * d),
                        (p0[0] + inward[0] * d, p0[1] + inward[1] * d)]
                # Reach a little past the run's ends so that the rims of two edges meet.
                ux, uy = p1[0] - p0[0], p1[1] - p0[1]
                ln = math.hypot(ux, uy) or 1.0
                ux, uy = ux / ln * d, uy / ln * d
                quad = [(quad[0][0] - ux, quad[0][1] - uy), (quad[1][0] + ux, quad[1][1] + uy),
                        (quad[2][0] + ux, quad[2][1] + uy), (quad[3][0] - ux, quad[3][1] - uy)]
                game_poly_path(ctx, quad, h)
                fill(ctx, wall)
                _edge_detail(ctx, world, p0, p1, inward, d, h)
                ctx.move_to(p0[0] + inward[0] * d, h - (p0[1] + inward[1] * d))
                ctx.line_to(p1[0] + inward[0] * d, h - (p1[1] + inward[1] * d))
                ctx.move_to(p0[0], h - p0[1])
                ctx.line_to(p1[0], h - p1[1])
                stroke(ctx, shade(wall, 0.72), 1.2)
        ctx.restore()
    # The ledges' edges: hazard dashes where the board drops away.
    for poly in track.ledges:
        for a, b, inward in _poly_edges(poly):
            for p0, p1 in _facing_board(track, a, b, (-inward[0], -inward[1])):
                _hazard_line(ctx, (p0[0], h - p0[1]), (p1[0], h - p1[1]))


def _hazard_line(ctx, p0, p1):
    """Red and white dashes along a drop (cairo coordinates)."""
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.move_to(*p0)
    ctx.line_to(*p1)
    stroke(ctx, hex_rgb("#FFFFFF"), 5)
    ctx.set_dash([8, 8])
    ctx.move_to(*p0)
    ctx.line_to(*p1)
    stroke(ctx, hex_rgb("#FF4D4D"), 5)
    ctx.set_dash([])
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)


def _pit(ctx, poly, h):
    """A hole in the desk: a rim and a dark inside."""
    cx = sum(x for x, _ in poly) / len(poly)
    cy = sum(y for _, y in poly) / len(poly)
    r = max(math.hypot(x - cx, y - cy) for x, y in poly)
    grown = [(cx + (x - cx) * (1 + 4.0 / max(r, 1.0)), cy + (y - cy) * (1 + 4.0 / max(r, 1.0))) for x, y in poly]
    ctx.save()
    ctx.translate(0, -2)
    game_poly_path(ctx, grown, h)
    fill(ctx, hex_rgb("#8A7F73"))
    ctx.restore()
    game_poly_path(ctx, poly, h)
    ctx.set_source(radial(cx, h - cy, r, [(0, hex_rgb("#0E1014")), (1, hex_rgb("#3A3D46"))]))
    ctx.fill()


def track_picture(track):
    world = track.world

    def draw(ctx, w, h):
        _field_texture(ctx, world, w, h)
        _doodles(ctx, world, w, h, track)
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
                _hazard_line(ctx, (ex, y0), (ex, y0 + gh))
            else:
                ey = h - g.WALL if side == "bottom" else g.WALL
                _hazard_line(ctx, (x0, ey), (x0 + gw, ey))
        for poly in track.pit_polygons():
            _pit(ctx, poly, h)
        bands = [p for _, p in track.band_polygons()]
        _wall_fill(ctx, world, bands, h)
        for poly in track.blocks:
            _wall_piece(ctx, world, poly, h)
        if track.off_board():
            _off_board(ctx, track, h)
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
