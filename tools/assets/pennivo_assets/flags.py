"""Country list and flag pictures.

The list comes from Debian's iso-codes (ISO 3166-1): display name (the
common name where ISO gives one), alpha-2 code and numeric code, sorted by
name without regard to case or accents. Flags come from Debian's
famfamfam-flag-png (public domain, 16 x 11 pixels), enlarged four times
with nearest-neighbour sampling so that their pixels stay crisp; a country
that set lacks gets a plain drawn flag carrying its code.
"""
import json
import os
import unicodedata
from collections import OrderedDict

from PIL import Image, ImageDraw

ISO_FILE = "/usr/share/iso-codes/json/iso_3166-1.json"
FLAG_DIR = "/usr/share/flags/countries/16x11"
FLAG_FACTOR = 4


def _sort_key(name):
    plain = "".join(c for c in unicodedata.normalize("NFKD", name) if not unicodedata.combining(c))
    return (plain.casefold(), name)


def countries():
    with open(ISO_FILE, encoding="utf-8") as f:
        data = json.load(f)["3166-1"]
    out = []
    for entry in data:
        name = entry.get("common_name") or entry["name"]
        out.append(OrderedDict([("name", name), ("alpha-2", entry["alpha_2"]),
                                ("country-code", entry["numeric"])]))
    out.sort(key=lambda e: _sort_key(e["name"]))
    return out


def flags_json():
    return json.dumps(countries(), ensure_ascii=False, indent=1) + "\n"


def flag_image(alpha2):
    src = os.path.join(FLAG_DIR, alpha2.lower() + ".png")
    if os.path.exists(src):
        im = Image.open(src).convert("RGBA")
        return im.resize((im.width * FLAG_FACTOR, im.height * FLAG_FACTOR), Image.NEAREST), True
    im = Image.new("RGBA", (16 * FLAG_FACTOR, 11 * FLAG_FACTOR), (233, 236, 239, 255))
    d = ImageDraw.Draw(im)
    d.rectangle([0, 0, im.width - 1, im.height - 1], outline=(170, 180, 190, 255), width=2)
    d.text((im.width // 2 - 6, im.height // 2 - 5), alpha2, fill=(90, 100, 110, 255))
    return im, False


def placeholder_image():
    im = Image.new("RGBA", (16 * FLAG_FACTOR, 11 * FLAG_FACTOR), (221, 227, 232, 255))
    d = ImageDraw.Draw(im)
    d.line([(20, 8), (20, 38)], fill=(170, 180, 190, 255), width=3)
    d.polygon([(22, 8), (46, 15), (22, 23)], fill=(170, 180, 190, 255))
    return im
