#!/usr/bin/python3
"""Renders the levels of a world at rest before the first shot, through the game itself (the level
solver's --render), and lays them side by side in one contact sheet, each with its number and name.

    tools/assets/level_sheet.py Math docs/levels-math.png
    tools/assets/level_sheet.py Math out.png --close     # as the level opens, zoomed in on the coins

By default each level is shown whole, as it first shows before the intro zooms in on the coins.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree free of caches
from PIL import Image, ImageDraw  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("world")
    ap.add_argument("out")
    ap.add_argument("--solver", default=os.path.join(ROOT, "build", "tools", "solver", "pennivo_solver"))
    ap.add_argument("--resources", default=os.path.join(ROOT, "Resources"))
    ap.add_argument("--close", action="store_true", help="each level as it opens, zoomed in on the coins")
    ap.add_argument("--frame", default="900x1200", help="the frame each level is rendered in (WxH)")
    ap.add_argument("--columns", type=int, default=5)
    args = ap.parse_args()

    with open(os.path.join(args.resources, "LevelsConfig.json"), encoding="utf-8") as f:
        worlds = json.load(f)["worlds"]
    world = next((w for w in worlds if w["name"] == args.world), None)
    if world is None:
        sys.exit("level_sheet: no world %r in the level file" % args.world)
    tiles = []
    with tempfile.TemporaryDirectory() as tmp:
        for index, level in enumerate(world["levels"]):
            path = os.path.join(tmp, "%d.png" % index)
            command = [args.solver, "%s:%d" % (args.world, index), "--render", path, "--frame", args.frame,
                       "--resources", args.resources]
            if not args.close:
                command.append("--overview")
            done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit("level_sheet: %s %d: %s" % (args.world, index, done.stderr.strip()))
            picture = Image.open(path).convert("RGB")
            if not args.close:
                # The whole level stands in the middle of the frame, a little under half its width.
                w, h = picture.size
                picture = picture.crop((int(w * 0.27), 0, int(w * 0.73), h))
            tiles.append(("%d  %s" % (index, level["name"]), picture))
    label = 28
    tw = max(t.width for _, t in tiles)
    th = max(t.height for _, t in tiles)
    columns = min(args.columns, len(tiles))
    rows = (len(tiles) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * tw, rows * (th + label)), (255, 255, 255))
    draw = ImageDraw.Draw(sheet)
    for i, (name, picture) in enumerate(tiles):
        x, y = (i % columns) * tw, (i // columns) * (th + label)
        sheet.paste(picture, (x, y + label))
        draw.text((x + 8, y + 6), name, fill=(20, 30, 50))
    sheet.save(args.out)
    print("%s: %d levels of %s" % (args.out, len(tiles), args.world))


if __name__ == "__main__":
    main()
