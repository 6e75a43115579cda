"""Shared drawing and file helpers of the asset generator.

Every picture is drawn in points by a function `draw(ctx, w, h)` on a cairo
context whose user space is scaled from points to pixels, with y pointing
down as cairo does. Helpers that take game coordinates (y up, from the
picture's lower-left corner) say so.
"""
import io
import math
import os

import cairo
from PIL import Image

# Resolution sets: folder name and content scale (pixels per point).
RESOLUTIONS = (
    ("resources-iphonehd", 1.875),
    ("resources-ipadhd", 4.0),
)

# The track picture is drawn at this extra scale by the game, per folder;
# track pictures are made smaller by the same factor so that the track
# measures the same number of points in every set.
TRACK_PICTURE_SCALE = {
    "resources-iphonehd": 1.2195122,
    "resources-ipadhd": 1.2941633,
}


def px(points, scale):
    """Pixels for a length in points: rounded half up, at least one pixel."""
    return max(1, int(math.floor(points * scale + 0.5)))


def hex_rgb(value, alpha=1.0):
    value = value.lstrip("#")
    return (int(value[0:2], 16) / 255.0, int(value[2:4], 16) / 255.0,
            int(value[4:6], 16) / 255.0, alpha)


def shade(rgba, factor):
    """Darker (factor < 1) or lighter (factor > 1) version of a colour."""
    r, g, b, a = rgba
    if factor < 1:
        return (r * factor, g * factor, b * factor, a)
    t = factor - 1
    return (r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a)


def with_alpha(rgba, alpha):
    return (rgba[0], rgba[1], rgba[2], alpha)


def render(draw, w_pt, h_pt, scale, px_size=None):
    """Runs draw(ctx, w_pt, h_pt) on a transparent surface; returns a PIL RGBA image."""
    if px_size is None:
        px_size = (px(w_pt, scale), px(h_pt, scale))
    pw, ph = px_size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
    ctx = cairo.Context(surface)
    ctx.scale(pw / float(w_pt), ph / float(h_pt))
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    draw(ctx, float(w_pt), float(h_pt))
    surface.flush()
    # cairo keeps premultiplied BGRA in native order (little endian here).
    return Image.frombuffer("RGBA", (pw, ph), bytes(surface.get_data()), "raw", "BGRa",
                            surface.get_stride(), 1).copy()


def save_png(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    buf = io.BytesIO()
    image.save(buf, format="PNG", optimize=True)
    data = buf.getvalue()
    # Leave the file untouched when nothing changed, so re-runs keep git quiet.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = text.encode("utf-8")
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- paths

def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 1e-4), max(ry, 1e-4))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def poly_path(ctx, points):
    ctx.new_sub_path()
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def game_poly_path(ctx, points, h):
    """A polygon given in game coordinates (y up from the bottom edge)."""
    poly_path(ctx, [(x, h - y) for x, y in oriented_ccw(points)])


def signed_area(points):
    a = 0.0
    for i in range(len(points)):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % len(points)]
        a += x1 * y2 - x2 * y1
    return a / 2.0


def oriented_ccw(points):
    return list(points) if signed_area(points) >= 0 else list(reversed(points))


def star_points(cx, cy, r_out, r_in, n=5, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def fill(ctx, rgba):
    ctx.set_source_rgba(*rgba)
    ctx.fill()


def fill_preserve(ctx, rgba):
    ctx.set_source_rgba(*rgba)
    ctx.fill_preserve()


def stroke(ctx, rgba, width):
    ctx.set_source_rgba(*rgba)
    ctx.set_line_width(width)
    ctx.stroke()


def vgradient(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for offset, rgba in stops:
        g.add_color_stop_rgba(offset, *rgba)
    return g


def radial(cx, cy, r, stops):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    for offset, rgba in stops:
        g.add_color_stop_rgba(offset, *rgba)
    return g


def text(ctx, s, cx, cy, size, rgba, family="DejaVu Sans", bold=True, italic=False,
         max_width=None):
    """Text centred at (cx, cy) in the named font family (fontconfig name)."""
    ctx.save()
    ctx.select_font_face(family,
                         cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    if max_width is not None and ext.width > max_width:
        ctx.set_font_size(size * max_width / ext.width)
        ext = ctx.text_extents(s)
    ctx.move_to(cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing)
    ctx.text_path(s)
    ctx.restore()
    ctx.set_source_rgba(*rgba)
    ctx.fill()


def drop_shadow(ctx, path_fn, dx=0.0, dy=2.0, alpha=0.18):
    """Fills a soft flat shadow of a path offset by (dx, dy) points."""
    ctx.save()
    ctx.translate(dx, dy)
    path_fn(ctx)
    ctx.set_source_rgba(0, 0, 0, alpha)
    ctx.fill()
    ctx.restore()
