"""Menu and HUD pictures: buttons, icons, badges, avatars, bubbles."""
import math

import cairo

from .common import (ellipse, fill, fill_preserve, hex_rgb, poly_path, radial, rounded_rect,
                     shade, star_points, stroke, text, with_alpha)
from .pictures_items import coin_flat

TITLE_FONT = "Leckerli One"
INK = hex_rgb("#2D3142")
WHITE = (1, 1, 1, 1)

BLUE = hex_rgb("#3FA7F5")
GREEN = hex_rgb("#4CC36B")
YELLOW = hex_rgb("#FFC93C")
RED = hex_rgb("#FF5A5F")
PURPLE = hex_rgb("#9B6BFF")
ORANGE = hex_rgb("#FF9F43")
GREY = hex_rgb("#AAB4BE")
FB_BLUE = hex_rgb("#3B5998")


# ---------------------------------------------------------------- icons (unit box 0..1)

def icon_retry(ctx, s, col):
    ctx.arc(0.5 * s, 0.52 * s, 0.26 * s, math.radians(-60), math.radians(220))
    stroke(ctx, col, 0.1 * s)
    a = math.radians(-60)
    tip = (0.5 * s + 0.26 * s * math.cos(a), 0.52 * s + 0.26 * s * math.sin(a))
    poly_path(ctx, [(tip[0] + 0.14 * s, tip[1] - 0.02 * s), (tip[0] - 0.06 * s, tip[1] - 0.14 * s),
                    (tip[0] - 0.02 * s, tip[1] + 0.12 * s)])
    fill(ctx, col)


def icon_pause(ctx, s, col):
    rounded_rect(ctx, 0.32 * s, 0.28 * s, 0.12 * s, 0.44 * s, 0.03 * s)
    rounded_rect(ctx, 0.56 * s, 0.28 * s, 0.12 * s, 0.44 * s, 0.03 * s)
    fill(ctx, col)


def icon_bolt(ctx, s, col):
    poly_path(ctx, [(0.56 * s, 0.16 * s), (0.3 * s, 0.56 * s), (0.48 * s, 0.56 * s),
                    (0.42 * s, 0.86 * s), (0.7 * s, 0.44 * s), (0.52 * s, 0.44 * s)])
    fill(ctx, col)


def icon_back(ctx, s, col):
    ctx.move_to(0.68 * s, 0.5 * s)
    ctx.line_to(0.32 * s, 0.5 * s)
    ctx.move_to(0.48 * s, 0.32 * s)
    ctx.line_to(0.3 * s, 0.5 * s)
    ctx.line_to(0.48 * s, 0.68 * s)
    stroke(ctx, col, 0.1 * s)


def icon_gear(ctx, s, col):
    teeth = 8
    pts = []
    for k in range(teeth * 2):
        r = 0.42 if k % 2 == 0 else 0.32
        for da in (-0.16, 0.16):
            a = (k + 0.5 + da) * math.pi / teeth
            pts.append((0.5 * s + r * s * math.cos(a), 0.5 * s + r * s * math.sin(a)))
    poly_path(ctx, pts)
    ellipse(ctx, 0.5 * s, 0.5 * s, 0.13 * s, 0.13 * s)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill(ctx, col)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def icon_trophy(ctx, s, col):
    ctx.move_to(0.3 * s, 0.22 * s)
    ctx.line_to(0.7 * s, 0.22 * s)
    ctx.curve_to(0.7 * s, 0.5 * s, 0.6 * s, 0.58 * s, 0.5 * s, 0.58 * s)
    ctx.curve_to(0.4 * s, 0.58 * s, 0.3 * s, 0.5 * s, 0.3 * s, 0.22 * s)
    fill(ctx, col)
    ctx.arc(0.3 * s, 0.34 * s, 0.09 * s, math.pi / 2, 3 * math.pi / 2)
    ctx.new_sub_path()
    ctx.arc_negative(0.7 * s, 0.34 * s, 0.09 * s, math.pi / 2, -math.pi / 2)
    stroke(ctx, col, 0.05 * s)
    ctx.rectangle(0.46 * s, 0.56 * s, 0.08 * s, 0.14 * s)
    rounded_rect(ctx, 0.34 * s, 0.7 * s, 0.32 * s, 0.09 * s, 0.02 * s)
    fill(ctx, col)


def icon_bag(ctx, s, col):
    rounded_rect(ctx, 0.26 * s, 0.38 * s, 0.48 * s, 0.42 * s, 0.06 * s)
    fill(ctx, col)
    ctx.arc(0.5 * s, 0.4 * s, 0.13 * s, math.pi, 2 * math.pi)
    stroke(ctx, col, 0.06 * s)


def icon_medal(ctx, s, col):
    poly_path(ctx, [(0.36 * s, 0.16 * s), (0.46 * s, 0.16 * s), (0.56 * s, 0.42 * s),
                    (0.46 * s, 0.46 * s)])
    poly_path(ctx, [(0.64 * s, 0.16 * s), (0.54 * s, 0.16 * s), (0.44 * s, 0.42 * s),
                    (0.54 * s, 0.46 * s)])
    fill(ctx, with_alpha(col, 0.75))
    ellipse(ctx, 0.5 * s, 0.6 * s, 0.2 * s, 0.2 * s)
    fill(ctx, col)
    poly_path(ctx, star_points(0.5 * s, 0.61 * s, 0.12 * s, 0.05 * s))
    fill(ctx, (0, 0, 0, 0.25))


def icon_magnet(ctx, s, col):
    ctx.arc(0.5 * s, 0.48 * s, 0.2 * s, 0, math.pi)
    ctx.move_to(0.3 * s, 0.48 * s)
    ctx.line_to(0.3 * s, 0.3 * s)
    ctx.move_to(0.7 * s, 0.48 * s)
    ctx.line_to(0.7 * s, 0.3 * s)
    stroke(ctx, col, 0.12 * s)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.move_to(0.3 * s, 0.3 * s)
    ctx.line_to(0.3 * s, 0.2 * s)
    ctx.move_to(0.7 * s, 0.3 * s)
    ctx.line_to(0.7 * s, 0.2 * s)
    stroke(ctx, hex_rgb("#DDE3E8"), 0.12 * s)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)


def icon_drop(ctx, s, col):
    ctx.move_to(0.5 * s, 0.16 * s)
    ctx.curve_to(0.6 * s, 0.36 * s, 0.72 * s, 0.48 * s, 0.72 * s, 0.6 * s)
    ctx.arc(0.5 * s, 0.6 * s, 0.22 * s, 0, math.pi)
    ctx.curve_to(0.28 * s, 0.48 * s, 0.4 * s, 0.36 * s, 0.5 * s, 0.16 * s)
    fill(ctx, col)


def icon_gum(ctx, s, col):
    ellipse(ctx, 0.5 * s, 0.52 * s, 0.26 * s, 0.2 * s)
    fill(ctx, col)
    ellipse(ctx, 0.42 * s, 0.46 * s, 0.07 * s, 0.04 * s)
    fill(ctx, (1, 1, 1, 0.5))


def slash(ctx, s):
    ctx.move_to(0.22 * s, 0.22 * s)
    ctx.line_to(0.78 * s, 0.78 * s)
    stroke(ctx, WHITE, 0.14 * s)
    ctx.move_to(0.22 * s, 0.22 * s)
    ctx.line_to(0.78 * s, 0.78 * s)
    stroke(ctx, RED, 0.08 * s)


def icon_person(ctx, s, col):
    ellipse(ctx, 0.5 * s, 0.38 * s, 0.17 * s, 0.17 * s)
    fill(ctx, col)
    ctx.arc(0.5 * s, 0.9 * s, 0.32 * s, math.pi, 2 * math.pi)
    fill(ctx, col)


# ---------------------------------------------------------------- builders

def round_button(colour, icon, icon_colour=WHITE):
    def draw(ctx, w, h):
        s = min(w, h)
        ellipse(ctx, w / 2, h / 2 + s * 0.03, s * 0.47, s * 0.47)
        fill(ctx, shade(colour, 0.72))
        ellipse(ctx, w / 2, h / 2 - s * 0.01, s * 0.46, s * 0.46)
        fill_preserve(ctx, colour)
        stroke(ctx, WHITE, s * 0.05)
        ellipse(ctx, w / 2 - s * 0.12, h / 2 - s * 0.2, s * 0.16, s * 0.08)
        fill(ctx, (1, 1, 1, 0.3))
        ctx.save()
        ctx.translate((w - s) / 2, (h - s) / 2 - s * 0.01)
        icon(ctx, s, icon_colour)
        ctx.restore()
    return draw


def pill_button(colour, pressed=False, disabled=False, icon=None):
    def draw(ctx, w, h):
        col = GREY if disabled else colour
        lip = h * 0.12
        r = (h - lip) / 2
        if not pressed:
            rounded_rect(ctx, 1, lip, w - 2, h - lip - 1, r)
            fill(ctx, shade(col, 0.7))
            rounded_rect(ctx, 1, 1, w - 2, h - lip - 1, r)
        else:
            rounded_rect(ctx, 1, lip, w - 2, h - lip - 1, r)
        fill_preserve(ctx, shade(col, 0.9) if pressed else col)
        stroke(ctx, WHITE, 2)
        if icon is not None:
            icon(ctx, w, h, lip if pressed else 0)
    return draw


def facebook_f(ctx, w, h, dy):
    s = h * 0.62
    x0, y0 = h * 0.22, (h * 0.88 - s) / 2 + dy
    rounded_rect(ctx, x0, y0, s, s, s * 0.2)
    fill(ctx, WHITE)
    text(ctx, "f", x0 + s * 0.55, y0 + s * 0.58, s * 0.95, FB_BLUE, family="DejaVu Sans")


def shine(ctx, w, h):
    rays = 16
    for k in range(rays):
        a0 = 2 * math.pi * k / rays
        ctx.move_to(w / 2, h / 2)
        ctx.arc(w / 2, h / 2, w / 2, a0, a0 + math.pi / rays)
        ctx.close_path()
    ctx.set_source(radial(w / 2, h / 2, w / 2, [(0, (1, 1, 0.85, 0.95)), (1, (1, 1, 0.85, 0.0))]))
    ctx.fill()


def chip(ctx, cx, cy, r, col=GREEN):
    ellipse(ctx, cx, cy, r, r)
    fill(ctx, col)
    for k in range(6):
        a = k * math.pi / 3
        ctx.move_to(cx + math.cos(a) * r * 0.7, cy + math.sin(a) * r * 0.7)
        ctx.line_to(cx + math.cos(a) * r * 0.98, cy + math.sin(a) * r * 0.98)
    stroke(ctx, WHITE, r * 0.22)
    ellipse(ctx, cx, cy, r * 0.52, r * 0.52)
    fill_preserve(ctx, shade(col, 1.25))
    stroke(ctx, WHITE, r * 0.1)


def ico_chips(ctx, w, h):
    chip(ctx, w / 2, h / 2, w * 0.45)


def badge(colour, inner):
    def draw(ctx, w, h):
        ellipse(ctx, w / 2, h / 2 + h * 0.03, w * 0.46, h * 0.46)
        fill(ctx, (0, 0, 0, 0.15))
        ellipse(ctx, w / 2, h / 2, w * 0.46, h * 0.46)
        fill_preserve(ctx, colour)
        stroke(ctx, WHITE, w * 0.05)
        inner(ctx, w, h)
    return draw


def _chips_stack(ctx, w, h, stacks):
    for sx, n in stacks:
        for k in range(n):
            cy = h * 0.7 - k * h * 0.07
            ellipse(ctx, w * sx, cy, w * 0.13, h * 0.05)
            fill_preserve(ctx, GREEN if k % 2 == 0 else YELLOW)
            stroke(ctx, WHITE, 1)


def chips_badge(kind):
    def inner(ctx, w, h):
        if kind == "loose":
            chip(ctx, w * 0.42, h * 0.55, w * 0.14)
            chip(ctx, w * 0.6, h * 0.45, w * 0.12, YELLOW)
        elif kind == "purse":
            rounded_rect(ctx, w * 0.28, h * 0.42, w * 0.44, h * 0.3, 6)
            fill(ctx, hex_rgb("#FF8FA3"))
            ctx.arc(w * 0.5, h * 0.44, w * 0.12, math.pi, 2 * math.pi)
            stroke(ctx, hex_rgb("#C2185B"), 2)
            chip(ctx, w * 0.5, h * 0.58, w * 0.09, YELLOW)
        elif kind == "swag":
            ellipse(ctx, w * 0.5, h * 0.6, w * 0.24, h * 0.2)
            fill(ctx, hex_rgb("#C68642"))
            poly_path(ctx, [(w * 0.42, h * 0.38), (w * 0.58, h * 0.38), (w * 0.54, h * 0.44),
                            (w * 0.46, h * 0.44)])
            fill(ctx, hex_rgb("#A0632B"))
            text(ctx, "$", w * 0.5, h * 0.6, h * 0.2, YELLOW)
        elif kind == "loot":
            rounded_rect(ctx, w * 0.26, h * 0.42, w * 0.48, h * 0.3, 4)
            fill(ctx, hex_rgb("#A0632B"))
            rounded_rect(ctx, w * 0.26, h * 0.3, w * 0.48, h * 0.14, 6)
            fill(ctx, hex_rgb("#C68642"))
            ctx.rectangle(w * 0.46, h * 0.4, w * 0.08, h * 0.1)
            fill(ctx, YELLOW)
            _chips_stack(ctx, w, h, [(0.36, 1), (0.64, 1)])
        elif kind == "vault":
            rounded_rect(ctx, w * 0.26, h * 0.26, w * 0.48, h * 0.48, 6)
            fill(ctx, hex_rgb("#7F8C99"))
            ellipse(ctx, w * 0.5, h * 0.5, w * 0.13, w * 0.13)
            stroke(ctx, WHITE, 3)
            for k in range(4):
                a = k * math.pi / 2
                ctx.move_to(w * 0.5, h * 0.5)
                ctx.line_to(w * 0.5 + math.cos(a) * w * 0.1, h * 0.5 + math.sin(a) * w * 0.1)
            stroke(ctx, WHITE, 2)
        else:  # truck
            rounded_rect(ctx, w * 0.2, h * 0.36, w * 0.4, h * 0.26, 3)
            fill(ctx, hex_rgb("#FF9F43"))
            rounded_rect(ctx, w * 0.6, h * 0.44, w * 0.2, h * 0.18, 3)
            fill(ctx, hex_rgb("#3FA7F5"))
            for x in (0.3, 0.7):
                ellipse(ctx, w * x, h * 0.64, w * 0.06, w * 0.06)
                fill(ctx, INK)
            _chips_stack(ctx, w, h, [(0.4, 3)])
    return badge(hex_rgb("#FFF3C4"), inner)


def powerup_badge(icon, colour, active):
    def draw(ctx, w, h):
        if active:
            ctx.set_source(radial(w / 2, h / 2, w / 2, [(0.6, with_alpha(YELLOW, 0.9)),
                                                      (1.0, with_alpha(YELLOW, 0.0))]))
            ctx.paint()
        s = w * (0.84 if active else 0.92)
        off = (w - s) / 2
        ellipse(ctx, w / 2, h / 2 + s * 0.03, s * 0.48, s * 0.48)
        fill(ctx, shade(colour, 0.7))
        ellipse(ctx, w / 2, h / 2, s * 0.48, s * 0.48)
        fill_preserve(ctx, colour)
        stroke(ctx, YELLOW if active else WHITE, s * 0.06)
        ctx.save()
        ctx.translate(off, off)
        icon(ctx, s, WHITE)
        slash(ctx, s)
        ctx.restore()
    return draw


def powerup_pack(ctx, w, h):
    rounded_rect(ctx, w * 0.14, h * 0.3, w * 0.72, h * 0.56, 8)
    fill_preserve(ctx, PURPLE)
    stroke(ctx, WHITE, 3)
    ctx.rectangle(w * 0.46, h * 0.3, w * 0.08, h * 0.56)
    fill(ctx, YELLOW)
    ctx.arc(w * 0.4, h * 0.27, w * 0.1, 0, 2 * math.pi)
    ctx.new_sub_path()
    ctx.arc(w * 0.6, h * 0.27, w * 0.1, 0, 2 * math.pi)
    stroke(ctx, YELLOW, 3)
    for k, ic in enumerate((icon_magnet, icon_drop, icon_gum)):
        ctx.save()
        ctx.translate(w * (0.14 + 0.24 * k), h * 0.52)
        ic(ctx, w * 0.24, WHITE)
        ctx.restore()


def achievement(kind):
    def inner(ctx, w, h):
        if kind == "star":
            poly_path(ctx, star_points(w / 2, h / 2 + 2, w * 0.3, w * 0.13))
            fill_preserve(ctx, YELLOW)
            stroke(ctx, hex_rgb("#F59E0B"), 2)
        elif kind == "touch":
            for r, c in ((0.3, RED), (0.2, WHITE), (0.1, RED)):
                ellipse(ctx, w / 2, h / 2, w * r, w * r)
                fill(ctx, c)
        elif kind == "fall":
            ctx.move_to(w * 0.5, h * 0.24)
            ctx.line_to(w * 0.5, h * 0.66)
            ctx.move_to(w * 0.36, h * 0.54)
            ctx.line_to(w * 0.5, h * 0.7)
            ctx.line_to(w * 0.64, h * 0.54)
            stroke(ctx, INK, w * 0.07)
            slash(ctx, w)
        else:
            text(ctx, "PAR", w / 2, h / 2, h * 0.26, INK, family="DejaVu Sans")
    return badge(hex_rgb("#8FD3FF"), inner)


def placeholder_shop(ctx, w, h):
    rounded_rect(ctx, 4, 4, w - 8, h - 8, 10)
    fill_preserve(ctx, hex_rgb("#E6EAF0"))
    stroke(ctx, GREY, 2)
    text(ctx, "?", w / 2, h / 2, h * 0.5, GREY)


def retry_bubble(ctx, w, h):
    """Speech bubble whose tail points up at 18 % of its width (its anchor)."""
    tail_h = h * 0.22
    rounded_rect(ctx, 1, tail_h, w - 2, h - tail_h - 1, (h - tail_h) * 0.35)
    ctx.move_to(w * 0.12, tail_h + 1)
    ctx.line_to(w * 0.18, 0.5)
    ctx.line_to(w * 0.28, tail_h + 1)
    ctx.close_path()
    fill_preserve(ctx, WHITE)
    stroke(ctx, hex_rgb("#D0D7E0"), 1)


def powerup_count(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.46, h * 0.46)
    fill_preserve(ctx, RED)
    stroke(ctx, WHITE, w * 0.08)


def logo(ctx, w, h):
    ctx.save()
    ctx.translate(0, 3)
    text(ctx, "Pennivo", w * 0.54, h * 0.5, h * 0.62, (0, 0, 0, 0.2), family=TITLE_FONT,
         bold=False, max_width=w * 0.78)
    ctx.restore()
    text(ctx, "Pennivo", w * 0.54, h * 0.5, h * 0.62, WHITE, family=TITLE_FONT, bold=False,
         max_width=w * 0.78)
    ctx.save()
    ctx.translate(w * 0.02, h * 0.25)
    coin_flat("pence")(ctx, h * 0.5, h * 0.5)
    ctx.restore()


def input_field(select=False):
    def draw(ctx, w, h):
        rounded_rect(ctx, 1, 1, w - 2, h - 2, h * 0.3)
        fill_preserve(ctx, WHITE)
        stroke(ctx, hex_rgb("#C9D3DD"), 2)
        if select:
            ctx.move_to(w - h * 0.75, h * 0.42)
            ctx.line_to(w - h * 0.55, h * 0.6)
            ctx.line_to(w - h * 0.35, h * 0.42)
            stroke(ctx, GREY, 2.5)
    return draw


def selectbox(checked):
    def draw(ctx, w, h):
        rounded_rect(ctx, 1.5, 1.5, w - 3, h - 3, 5)
        fill_preserve(ctx, WHITE)
        stroke(ctx, hex_rgb("#C9D3DD"), 2)
        if checked:
            ctx.move_to(w * 0.25, h * 0.52)
            ctx.line_to(w * 0.43, h * 0.7)
            ctx.line_to(w * 0.76, h * 0.3)
            stroke(ctx, GREEN, 3)
    return draw


def ico_arrow(ctx, w, h):
    ctx.move_to(w * 0.3, h * 0.15)
    ctx.line_to(w * 0.75, h * 0.5)
    ctx.line_to(w * 0.3, h * 0.85)
    stroke(ctx, WHITE, w * 0.24)


def bulletpoint(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.4, h * 0.4)
    fill(ctx, WHITE)


def lock(ctx, w, h):
    ctx.arc(w / 2, h * 0.42, w * 0.26, math.pi, 2 * math.pi)
    ctx.line_to(w * 0.76, h * 0.5)
    ctx.move_to(w * 0.24, h * 0.5)
    ctx.line_to(w * 0.24, h * 0.42)
    stroke(ctx, WHITE, w * 0.12)
    rounded_rect(ctx, w * 0.1, h * 0.46, w * 0.8, h * 0.5, 3)
    fill(ctx, YELLOW)
    ellipse(ctx, w / 2, h * 0.68, w * 0.08, w * 0.08)
    fill(ctx, INK)


def divider(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    fill(ctx, (1, 1, 1, 0.5))


def ranking_you(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    fill(ctx, hex_rgb("#FFE066", 0.45))


def feedback_you(ctx, w, h):
    rounded_rect(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
    fill(ctx, RED)
    # No text of its own: the ranking row writes "YOU" on it.


def img_coins(ctx, w, h):
    for k, (x, y) in enumerate(((0.3, 0.62), (0.62, 0.64), (0.46, 0.42))):
        ctx.save()
        s = w * 0.42
        ctx.translate(w * x - s / 2, h * y - s / 2)
        coin_flat(("pence", "dime", "euro")[k])(ctx, s, s)
        ctx.restore()


def bell_bg(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.47, h * 0.47)
    fill_preserve(ctx, hex_rgb("#FFF3C4"))
    stroke(ctx, WHITE, w * 0.05)


def bell(angle):
    def draw(ctx, w, h):
        ctx.save()
        ctx.translate(w / 2, h * 0.18)
        ctx.rotate(math.radians(angle))
        ctx.move_to(-w * 0.3, h * 0.55)
        ctx.curve_to(-w * 0.26, h * 0.15, -w * 0.2, h * 0.06, 0, h * 0.06)
        ctx.curve_to(w * 0.2, h * 0.06, w * 0.26, h * 0.15, w * 0.3, h * 0.55)
        ctx.close_path()
        fill_preserve(ctx, YELLOW)
        stroke(ctx, hex_rgb("#F59E0B"), 2)
        ellipse(ctx, 0, h * 0.6, w * 0.08, w * 0.08)
        fill(ctx, hex_rgb("#F59E0B"))
        ellipse(ctx, 0, h * 0.03, w * 0.05, w * 0.05)
        fill(ctx, hex_rgb("#F59E0B"))
        ctx.restore()
    return draw


AVATAR_LOOKS = [
    ("#FFD8B1", "#6D4C41", "#4CC36B"),
    ("#F1C27D", "#212121", "#3FA7F5"),
    ("#C68642", "#3E2723", "#FF9F43"),
    ("#FFE0BD", "#F4B400", "#9B6BFF"),
    ("#8D5524", "#000000", "#FF5A5F"),
]


def avatar(index):
    skin, hair, shirt = [hex_rgb(c) for c in AVATAR_LOOKS[index - 1]]

    def draw(ctx, w, h):
        ellipse(ctx, w / 2, h / 2, w * 0.48, h * 0.48)
        fill(ctx, hex_rgb("#DFF3FF"))
        ctx.save()
        ellipse(ctx, w / 2, h / 2, w * 0.48, h * 0.48)
        ctx.clip()
        ctx.arc(w / 2, h * 1.02, w * 0.36, math.pi, 2 * math.pi)
        fill(ctx, shirt)
        ellipse(ctx, w / 2, h * 0.46, w * 0.22, h * 0.25)
        fill(ctx, skin)
        ctx.arc(w / 2, h * 0.42, w * 0.23, math.pi, 2 * math.pi)
        fill(ctx, hair)
        for x in (0.42, 0.58):
            ellipse(ctx, w * x, h * 0.48, w * 0.025, w * 0.03)
            fill(ctx, INK)
        ctx.arc(w / 2, h * 0.54, w * 0.07, 0.15 * math.pi, 0.85 * math.pi)
        stroke(ctx, INK, w * 0.02)
        ctx.restore()
    return draw


def avatar_default(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.48, h * 0.48)
    fill(ctx, hex_rgb("#C9D3DD"))
    ctx.save()
    ellipse(ctx, w / 2, h / 2, w * 0.48, h * 0.48)
    ctx.clip()
    icon_person(ctx, w, WHITE)
    ctx.restore()


def avatar_border(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w * 0.46, h * 0.46)
    stroke(ctx, WHITE, w * 0.07)


def flag_mask(ctx, w, h):
    rounded_rect(ctx, 0, 0, w, h, h * 0.22)
    fill(ctx, (1, 1, 1, 1))


def flag_frame(ctx, w, h):
    rounded_rect(ctx, 1, 1, w - 2, h - 2, h * 0.2)
    stroke(ctx, WHITE, 2)


def flag_placeholder(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    fill(ctx, hex_rgb("#DDE3E8"))
    ctx.move_to(w * 0.3, h * 0.2)
    ctx.line_to(w * 0.3, h * 0.85)
    stroke(ctx, GREY, w * 0.06)
    poly_path(ctx, [(w * 0.32, h * 0.2), (w * 0.74, h * 0.34), (w * 0.32, h * 0.5)])
    fill(ctx, GREY)


def tab(pressed):
    return pill_button(BLUE if not pressed else shade(BLUE, 0.85), pressed=pressed)


def ui_pictures():
    """Path (under images/ui/) -> (width, height, draw)."""
    p = {}
    p["btn_retry.png"] = (48, 48, round_button(YELLOW, icon_retry))
    p["btn_pause.png"] = (48, 48, round_button(BLUE, icon_pause))
    p["btn_powerup.png"] = (56, 56, round_button(PURPLE, icon_bolt))
    p["img_retry_bubble.png"] = (120, 44, retry_bubble)
    p["ico_chips.png"] = (28, 28, ico_chips)
    p["img_powerup_count.png"] = (22, 22, powerup_count)
    for name, icon, col in (("magnet", icon_magnet, RED), ("slip", icon_drop, BLUE),
                            ("gum", icon_gum, hex_rgb("#FF7EB6"))):
        p["badges/powerup/img_powerup_%s.png" % name] = (56, 56, powerup_badge(icon, col, False))
        p["badges/powerup/img_powerup_%s_active.png" % name] = (56, 56, powerup_badge(icon, col, True))
    p["badges/powerup/img_powerup_pack.png"] = (72, 72, powerup_pack)
    for kind in ("vault", "loose", "loot", "purse", "swag", "truck"):
        p["badges/chips/img_chips_%s.png" % kind] = (80, 80, chips_badge(kind))
    for kind in ("star", "touch", "fall", "par"):
        p["badges/achievement/img_ach_%s.png" % kind] = (64, 64, achievement(kind))
    p["placeholder_shop.png"] = (72, 72, placeholder_shop)
    p["btn_tab.png"] = (120, 36, tab(False))
    p["btn_tab_pressed.png"] = (120, 36, tab(True))
    # Narrow enough that an invitation row's PLAY and DECLINE leave room for the name.
    p["btn_small.png"] = (88, 34, pill_button(GREEN))
    p["btn_small_pressed.png"] = (88, 34, pill_button(GREEN, pressed=True))
    p["btn_small_disabled.png"] = (88, 34, pill_button(GREEN, pressed=True, disabled=True))
    # 44 high: two buttons a tenth of the screen apart (the new game screen) keep a gap.
    p["btn_default.png"] = (240, 44, pill_button(ORANGE))
    p["btn_default_pressed.png"] = (240, 44, pill_button(ORANGE, pressed=True))
    p["btn_facebook.png"] = (240, 44, pill_button(FB_BLUE, icon=facebook_f))
    p["btn_facebook_pressed.png"] = (240, 44, pill_button(FB_BLUE, pressed=True, icon=facebook_f))
    p["bg_btn_shine.png"] = (96, 96, shine)
    p["bg_btn_shine_small.png"] = (64, 64, shine)
    p["img_logo.png"] = (300, 120, logo)
    p["bg_input_text.png"] = (280, 44, input_field())
    p["bg_input_select.png"] = (280, 44, input_field(select=True))
    p["bg_input_selectbox.png"] = (24, 24, selectbox(False))
    p["bg_input_selectbox_selected.png"] = (24, 24, selectbox(True))
    p["btn_back.png"] = (44, 44, round_button(WHITE, icon_back, BLUE))
    p["ico_settings.png"] = (32, 32, lambda ctx, w, h: icon_gear(ctx, w, WHITE))
    p["btn_ranking.png"] = (64, 64, round_button(YELLOW, icon_trophy))
    p["btn_shop.png"] = (64, 64, round_button(GREEN, icon_bag))
    p["btn_awards.png"] = (64, 64, round_button(RED, icon_medal))
    p["ico_arrow.png"] = (16, 24, ico_arrow)
    p["ico_bulletpoint.png"] = (10, 10, bulletpoint)
    p["img_lock.png"] = (20, 24, lock)
    p["img_divider_wide.png"] = (384, 2, divider)
    p["bg_ranking_you.png"] = (384, 60, ranking_you)
    p["img_feedback_you.png"] = (40, 20, feedback_you)
    p["img_coins.png"] = (72, 56, img_coins)
    p["bg_bell.png"] = (96, 96, bell_bg)
    p["img_bell_00000.png"] = (64, 64, bell(0))
    p["img_bell_00001.png"] = (64, 64, bell(14))
    p["img_avatar_default.png"] = (56, 56, avatar_default)
    p["img_avatar_border.png"] = (60, 60, avatar_border)
    for i in range(1, 6):
        p["img_avatar_%d.png" % i] = (56, 56, avatar(i))
    p["img_big_avatar_default.png"] = (96, 96, avatar_default)
    p["img_big_avatar_border.png"] = (96, 96, avatar_border)
    p["img_flag_mask.png"] = (28, 20, flag_mask)
    p["img_flag_frame.png"] = (28, 20, flag_frame)
    return p
