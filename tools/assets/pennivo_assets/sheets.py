"""Sprite sheets: frames of one size packed on a grid, with an XML property list.

The list is the engine's sheet format 2: a "frames" dictionary of frame name
to rectangle (pixels in the texture), offset, rotation flag, source size and
source colour rectangle, and "metadata" naming the texture beside the list.
Frames are not trimmed: every frame keeps its full size and a zero offset.
"""
from xml.sax.saxutils import escape

from PIL import Image

PADDING = 2
MAX_TEXTURE = 2048


def pack(frames, texture_name):
    """frames: list of (name, PIL image), all the same size. Returns (texture, plist text)."""
    fw, fh = frames[0][1].size
    for name, im in frames:
        assert im.size == (fw, fh), "%s: frame size differs" % name
    cols = max(1, min(len(frames), (MAX_TEXTURE + PADDING) // (fw + PADDING)))
    rows = (len(frames) + cols - 1) // cols
    # Prefer a squarer sheet when it fits in the same width.
    while cols > 1 and ((len(frames) + cols - 2) // (cols - 1)) * (fh + PADDING) <= \
            (cols - 1) * (fw + PADDING):
        cols -= 1
        rows = (len(frames) + cols - 1) // cols
    tw = cols * (fw + PADDING) - PADDING
    th = rows * (fh + PADDING) - PADDING
    assert tw <= MAX_TEXTURE and th <= MAX_TEXTURE, "%s: sheet %dx%d too large" % (
        texture_name, tw, th)
    sheet = Image.new("RGBA", (tw, th), (0, 0, 0, 0))
    entries = []
    for i, (name, im) in enumerate(frames):
        x = (i % cols) * (fw + PADDING)
        y = (i // cols) * (fh + PADDING)
        sheet.paste(im, (x, y))
        entries.append((name, x, y))
    return sheet, plist_text(entries, fw, fh, texture_name, (tw, th))


def plist_text(entries, fw, fh, texture_name, size):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">',
             '<dict>',
             '    <key>frames</key>',
             '    <dict>']
    for name, x, y in entries:
        lines += ['        <key>%s</key>' % escape(name),
                  '        <dict>',
                  '            <key>frame</key>',
                  '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, fw, fh),
                  '            <key>offset</key>',
                  '            <string>{0,0}</string>',
                  '            <key>rotated</key>',
                  '            <false/>',
                  '            <key>sourceColorRect</key>',
                  '            <string>{{0,0},{%d,%d}}</string>' % (fw, fh),
                  '            <key>sourceSize</key>',
                  '            <string>{%d,%d}</string>' % (fw, fh),
                  '        </dict>']
    lines += ['    </dict>',
              '    <key>metadata</key>',
              '    <dict>',
              '        <key>format</key>',
              '        <integer>2</integer>',
              '        <key>realTextureFileName</key>',
              '        <string>%s</string>' % escape(texture_name),
              '        <key>size</key>',
              '        <string>{%d,%d}</string>' % size,
              '        <key>textureFileName</key>',
              '        <string>%s</string>' % escape(texture_name),
              '    </dict>',
              '</dict>',
              '</plist>',
              '']
    return "\n".join(lines)
