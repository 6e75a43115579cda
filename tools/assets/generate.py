#!/usr/bin/python3
"""Generates every resource of the game under Resources/ (see Resources/README.md).

    tools/assets/generate.py            # everything
    tools/assets/generate.py --no-fonts --no-sounds   # pictures and data only

Pictures are drawn from code at both resolution sets; the shape file is
written from the same geometry that draws tracks and items; the level file
is written from tools/assets/pennivo_assets/levels.py after every level's
layout (and the teaching levels' planned shot) has been checked; the level
solver (tools/solver) then proves the pars and writes the stored solutions.
Re-running rewrites only files that change.
"""
import argparse
import json
import os
import sys
from collections import OrderedDict

sys.dont_write_bytecode = True  # keep the source tree free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from PIL import Image, ImageDraw  # noqa: E402

from pennivo_assets import flags, fonts, geometry as g, levels, sheets, sounds  # noqa: E402
from pennivo_assets import pictures_items as pi, pictures_ui as pu, pictures_world as pw  # noqa: E402
from pennivo_assets.common import (RESOLUTIONS, TRACK_PICTURE_SCALE, px, render, save_png,  # noqa: E402
                                   write_text)

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
WORLD_KINDS = {"math": 3, "science": 2, "art": 4}


def picture_table(all_levels):
    """Every picture of the resolution folders: path -> (w, h, draw, pixel size or None)."""
    t = OrderedDict()
    for skin in g.COIN_SKINS:
        t["images/coins/%s/flat.png" % skin] = (64, 64, pi.coin_flat(skin), None)
    t["images/ui/feedback_green.png"] = (64, 64, pi.glow("#4CD964"), None)
    t["images/ui/feedback_red.png"] = (64, 64, pi.glow("#FF4D4D"), None)
    t["images/ui/coin_selected.png"] = (56, 56, pi.selection_ring, None)
    for key, it in sorted(g.ITEMS.items()):
        t["images/items/%s/%s.png" % (it.name, key)] = (it.w, it.h, pi.draw_item(it), None)
    t["images/items/star/img_star.png"] = (g.STAR_SIZE, g.STAR_SIZE, pi.star_picture, None)
    t["images/items/star/img_star_stripes.png"] = (72, 72, pi.star_stripes, None)
    bw, bh = g.BUTTON_SIZE
    t["images/items/button/img_button.png"] = (bw, bh, pi.button_picture, None)
    t["images/items/button/img_button_mask.png"] = (bw, bh, pi.button_mask, None)
    for path, (w, h, draw) in pu.ui_pictures().items():
        t["images/ui/" + path] = (w, h, draw, None)
    for world, kinds in WORLD_KINDS.items():
        base = "images/worlds/%s/background/" % world
        t[base + "bg_gradient.png"] = (384, 512, pw.bg_gradient(world), None)
        # The card fits between the selection's title (above) and its "LOCKED" sign (below).
        t[base + "bg_thumb.png"] = (150, 168, pw.bg_thumb(world), None)
        t[base + "thumb.png"] = (104, 104, pw.world_thumb(world), None)
        for i in range(1, kinds + 1):
            t[base + "bg_item_%d.png" % i] = (72, 72, pw.world_item(world, i), None)
    for i in range(1, 4):
        t["images/background/waves/wave_%d.png" % i] = (480, 100, pw.wave(i), None)
    for i in range(1, 5):
        t["images/background/random/bg_item_%d.png" % i] = (80, 80, pw.random_item(i), None)
    for world, lv in all_levels:
        tr = lv.track
        base = "images/worlds/%s/tracks/%s/" % (tr.world, tr.path)
        t[base + "track.png"] = (tr.w, tr.h, pw.track_picture(tr), "track")
        draw, (tw, th) = pw.track_thumb(tr)
        t[base + "thumb.png"] = (tw, th, draw, None)
    return t


def sheet_table():
    """Sprite sheets: plist path -> (frame w, h, [(frame name, draw)])."""
    t = OrderedDict()
    for skin in g.COIN_SKINS:
        t["images/coins/%s/coin.plist" % skin] = (
            g.COIN_SIZE, g.COIN_SIZE,
            [("coin_3d_000%02d" % i, pi.coin_spin_frame(skin, i)) for i in range(72)])
    t["images/cloud/cloud.plist"] = (
        80, 80, [("cloud_000%02d" % i, pi.cloud_frame(i)) for i in range(5, 28)])
    t["images/ui/arrow/arrow.plist"] = (
        44, 120, [("img_arrow_000%02d" % i, pi.arrow_frame(i)) for i in range(40)])
    t["images/ui/loader/loader.plist"] = (
        64, 64, [("loader_000%02d" % i, pi.loader_frame(i)) for i in range(12, 41)])
    return t


def write_picture_table(out, pictures, folders=RESOLUTIONS):
    """Draws every picture of a picture table into each resolution folder."""
    for folder, scale in folders:
        for path, (w, h, draw, kind) in pictures.items():
            size = None
            if kind == "track":
                s = scale / TRACK_PICTURE_SCALE[folder]
                size = (px(w, s), px(h, s))
            save_png(render(draw, w, h, scale, size), os.path.join(out, folder, path))


def write_pictures(out, all_levels, log):
    pictures = picture_table(all_levels)
    for folder, scale in RESOLUTIONS:
        write_picture_table(out, pictures, [(folder, scale)])
        for plist, (fw, fh, frames) in sheet_table().items():
            images = [(name, render(draw, fw, fh, scale)) for name, draw in frames]
            texture = os.path.splitext(os.path.basename(plist))[0] + ".png"
            sheet, text = sheets.pack(images, texture)
            save_png(sheet, os.path.join(out, folder, os.path.dirname(plist), texture))
            write_text(os.path.join(out, folder, plist), text)
        log("pictures: %s (%d pictures, %d sheets)" % (folder, len(pictures), len(sheet_table())))
    return pictures


def write_pv_resources(out, log):
    base = os.path.join(out, "PVResources")
    # Avatars are uploaded as file bytes, so one picture serves every set.
    for i in range(1, 6):
        save_png(render(pu.avatar(i), 96, 96, 1.0, (256, 256)),
                 os.path.join(base, "images/avatars/img_big_avatar_%d.png" % i))
    # Flags are scaled to cover the flag mask wherever they are shown.
    missing = []
    for c in flags.countries():
        im, found = flags.flag_image(c["alpha-2"])
        if not found:
            missing.append(c["alpha-2"])
        save_png(im, os.path.join(base, "images/ui/flags/%s.png" % c["alpha-2"]))
    save_png(flags.placeholder_image(), os.path.join(base, "images/ui/flags/placeholder.png"))
    log("flags: %d countries, drawn for lack of a Debian flag: %s" % (
        len(flags.countries()), " ".join(missing) or "none"))


def physics_json(all_levels):
    bodies = []
    coin = g.coin_polygon()
    for skin in g.COIN_SKINS:
        bodies.append(g.shape_entry("coin_" + skin, [coin], g.COIN_SIZE))
    bodies.append(g.shape_entry("push_button", [g.button_polygon()], g.BUTTON_SIZE[0]))
    for key, it in sorted(g.ITEMS.items()):
        bodies.append(g.shape_entry(key, it.polys, it.w))
    for world, lv in all_levels:
        tr = lv.track
        bodies.append(g.shape_entry("%s_wall_%s" % (tr.world, tr.path), tr.wall_polygons(), tr.w))
        bodies.append(g.shape_entry("%s_kill_%s" % (tr.world, tr.path), tr.kill_polygons(), tr.w))
    return json.dumps({"rigidBodies": bodies}, indent=1) + "\n"


def levels_json():
    return json.dumps(levels.levels_config(), indent=1) + "\n"


def level_preview(out, world, lv, scale_pt):
    """The level as the player first sees it: track, button, items and coins."""
    folder, cs = RESOLUTIONS[0]
    ps = TRACK_PICTURE_SCALE[folder]
    tr = lv.track
    base = Image.open(os.path.join(out, folder, "images/worlds/%s/tracks/%s/track.png" % (tr.world, tr.path)))
    w_pt, h_pt = base.width / cs * ps, base.height / cs * ps
    canvas = base.resize((int(w_pt * scale_pt), int(h_pt * scale_pt)), Image.LANCZOS).convert("RGBA")

    def put(picture, x_frac, y_frac):
        im = picture if isinstance(picture, Image.Image) else Image.open(os.path.join(out, folder, picture))
        im = im.convert("RGBA")
        size = (max(1, int(im.width / cs * scale_pt)), max(1, int(im.height / cs * scale_pt)))
        im = im.resize(size, Image.LANCZOS)
        cx, cy = x_frac * w_pt * scale_pt, (1 - y_frac) * h_pt * scale_pt
        canvas.alpha_composite(im, (int(cx - size[0] / 2), int(cy - size[1] / 2)))

    data = levels.level_json(lv)
    order = ["sticky", "slippery", "bouncy", "static", "attract", "collect"]
    for group in order:
        for item in data["items"].get(group, []):
            if item["name"] == "star":
                put("images/items/star/img_star.png", item["positionX"], item["positionY"])
            else:
                put("images/items/%s/%s_%d.png" % (item["name"], item["name"], item["number"]),
                    item["positionX"], item["positionY"])
    put("images/items/button/img_button.png", data["hole"]["positionX"], data["hole"]["positionY"])
    sheet = Image.open(os.path.join(out, folder, "images/coins/pence/coin.png"))
    fw = px(g.COIN_SIZE, cs)
    coin = sheet.crop((0, 0, fw, fw))
    for c in data["coins"]:
        put(coin, c["positionX"], c["positionY"])
    return canvas


def contact_sheet(out, pictures, path, all_levels, log):
    """All pictures of the iphonehd set, one of each sheet, and every level laid out."""
    folder = RESOLUTIONS[0][0]
    tiles = []
    for p in pictures:
        if "/tracks/" in p:
            continue
        tiles.append((p, Image.open(os.path.join(out, folder, p))))
    for plist in sheet_table():
        tex = os.path.join(out, folder, os.path.dirname(plist),
                           os.path.splitext(os.path.basename(plist))[0] + ".png")
        tiles.append((plist, Image.open(tex)))
    cell, label = 132, 14
    cols = 14
    rows = (len(tiles) + cols - 1) // cols
    scale_pt = 0.42
    previews = [("%s/%s" % (w, lv.path), level_preview(out, w, lv, scale_pt)) for w, lv in all_levels]
    per_row = 11
    track_h = max(im.height for _, im in previews) + label
    track_rows = (len(previews) + per_row - 1) // per_row
    W = cols * cell
    H = rows * (cell + label) + track_rows * (track_h + label) + 10
    sheet = Image.new("RGBA", (W, H), (190, 222, 240, 255))
    d = ImageDraw.Draw(sheet)
    for i, (name, im) in enumerate(tiles):
        x, y = (i % cols) * cell, (i // cols) * (cell + label)
        th = im.copy()
        th.thumbnail((cell - 8, cell - 8))
        sheet.alpha_composite(th.convert("RGBA"), (x + (cell - th.width) // 2, y + (cell - th.height) // 2))
        short = name.split("/")[-1][:22] if not name.endswith(".plist") else name.split("/")[-2] + ".plist"
        d.text((x + 3, y + cell), short, fill=(20, 30, 50, 255))
    y0 = rows * (cell + label) + 10
    tw = W // per_row
    for i, (name, im) in enumerate(previews):
        x, y = (i % per_row) * tw, y0 + (i // per_row) * (track_h + label)
        sheet.alpha_composite(im, (x + (tw - im.width) // 2, y))
        d.text((x + 4, y + im.height + 2), name, fill=(20, 30, 50, 255))
    save_png(sheet.convert("RGB"), path)
    log("contact sheet: %s (%dx%d)" % (os.path.relpath(path, ROOT), W, H))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "Resources"))
    ap.add_argument("--contact-sheet", default=os.path.join(ROOT, "docs", "assets-contact-sheet.png"))
    ap.add_argument("--no-pictures", action="store_true", help="skip the pictures and sheets")
    ap.add_argument("--no-sounds", action="store_true", help="skip sound synthesis")
    ap.add_argument("--no-fonts", action="store_true", help="skip fetching Londrina Solid from npm")
    ap.add_argument("--tracks-of", metavar="WORLD",
                    help="while laying out a world's levels: write the level and shape files and draw only "
                         "that world's tracks (nothing else, no contact sheet)")
    args = ap.parse_args()
    log = print

    all_levels = levels.build()
    for world, lv in all_levels:
        levels.check_level(world, lv)
    for world in {w for w, _ in all_levels}:
        levels.check_world(world, [lv for w, lv in all_levels if w == world])
    log("levels: %d checked" % len(all_levels))
    write_text(os.path.join(args.out, "LevelsConfig.json"), levels_json())
    write_text(os.path.join(args.out, "physics", "Physics.json"), physics_json(all_levels))
    write_text(os.path.join(args.out, "images", "ui", "flags", "flags.json"), flags.flags_json())
    if args.tracks_of:
        tracks = "images/worlds/%s/tracks/" % args.tracks_of.lower()
        pictures = {p: v for p, v in picture_table(all_levels).items() if p.startswith(tracks)}
        write_picture_table(args.out, pictures)
        log("pictures: %d of %s's tracks" % (len(pictures), args.tracks_of))
        return
    if not args.no_pictures:
        pictures = write_pictures(args.out, all_levels, log)
        write_pv_resources(args.out, log)
        if args.contact_sheet:
            contact_sheet(args.out, pictures, args.contact_sheet, all_levels, log)
    if not args.no_sounds:
        log("sounds: %d effects and the music" % len(sounds.generate(args.out)))
    fonts.generate(args.out, fetch_londrina=not args.no_fonts)
    log("fonts: done")


if __name__ == "__main__":
    main()
