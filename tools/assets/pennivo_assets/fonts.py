"""The two fonts: Londrina Solid from npm, a Debian display font for the titles.

Londrina Solid (SIL OFL 1.1) comes from the npm package
@fontsource/londrina-solid as a WOFF2 file (Latin subset, weight 400) and is
unpacked to TrueType with Debian's woff2_decompress. The title font the
game names, Lavanderia, is not available; Leckerli One (SIL OFL 1.1, Debian
fonts-leckerli-one) ships under its own file name and fallback.json maps the
game's title font file to it for the engine's font look-up.
"""
import glob
import json
import os
import shutil
import subprocess
import tarfile
import tempfile
from collections import OrderedDict

LONDRINA_PACKAGE = "@fontsource/londrina-solid"
LONDRINA_WOFF2 = "package/files/londrina-solid-latin-400-normal.woff2"
LECKERLI_TTF = "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf"
LECKERLI_COPYRIGHT = "/usr/share/doc/fonts-leckerli-one/copyright"

TITLE_FONT = "fonts/Lavanderia-Regular.ttf"
TITLE_STAND_IN = "fonts/LeckerliOne-Regular.ttf"


def _copy_if_changed(src, dst):
    if os.path.exists(dst):
        with open(src, "rb") as a, open(dst, "rb") as b:
            if a.read() == b.read():
                return
    shutil.copyfile(src, dst)


def generate(out_root, fetch_londrina=True):
    fonts = os.path.join(out_root, "fonts")
    os.makedirs(fonts, exist_ok=True)
    if fetch_londrina:
        tmp = tempfile.mkdtemp(prefix="pennivo-font-")
        try:
            subprocess.run(["npm", "pack", "--silent", LONDRINA_PACKAGE], cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL)
            tgz = glob.glob(os.path.join(tmp, "*.tgz"))[0]
            with tarfile.open(tgz) as tar:
                members = [m for m in tar.getmembers()
                           if m.name in (LONDRINA_WOFF2, "package/LICENSE")]
                tar.extractall(tmp, members=members)
            woff2 = os.path.join(tmp, LONDRINA_WOFF2)
            subprocess.run(["woff2_decompress", woff2], check=True, stdout=subprocess.DEVNULL)
            ttf = woff2[:-len(".woff2")] + ".ttf"
            _copy_if_changed(ttf, os.path.join(fonts, "LondrinaSolid-Regular.ttf"))
            _copy_if_changed(os.path.join(tmp, "package", "LICENSE"),
                             os.path.join(fonts, "LondrinaSolid-OFL.txt"))
        finally:
            shutil.rmtree(tmp)
    _copy_if_changed(LECKERLI_TTF, os.path.join(out_root, TITLE_STAND_IN))
    _copy_if_changed(LECKERLI_COPYRIGHT, os.path.join(fonts, "LeckerliOne-OFL.txt"))
    mapping = OrderedDict([("fonts", OrderedDict([(TITLE_FONT, TITLE_STAND_IN)]))])
    with open(os.path.join(fonts, "fallback.json"), "w", encoding="utf-8") as f:
        json.dump(mapping, f, indent=2)
        f.write("\n")
