#!/usr/bin/env python3
"""Draws every image of the installer's skin, once for each scale of screen.

    make_skin_images.py <out folder>

The skin is written for a 96 DPI screen. Every image is drawn three times from
the same shapes: at 1x into <out>/res, and at 1.5x and 2x into <out>/@1.5x/res
and <out>/@2x/res, under the same relative names (so "res/common/closebtn.png"
has the siblings "@1.5x/res/common/closebtn.png" and
"@2x/res/common/closebtn.png"). A picture of w x h at 1x is round(w x f) x
round(h x f) at factor f, halves rounded up, the same rule the toolkit uses
for every skin length. The toolkit picks the set by the window's DPI.

A restyle is an edit of the palette below and a rebuild: the skin XML takes
its colours from the same palette (fill_skin_colours.py). Shapes are drawn at
four times their size and reduced with LANCZOS, so curves and diagonals are
anti-aliased; straight one-pixel lines are drawn at the final size, round(f)
pixels thick, so they stay crisp. Nothing is random: the same script gives
the same bytes.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

# ---- Palette -----------------------------------------------------------------
BRAND = (0x1F, 0x6F, 0xEB)       # the product's blue: heroes, primary buttons, links
SURFACE = (0xFF, 0xFF, 0xFF)     # content areas and tiles
NEUTRAL = (0xF3, 0xF5, 0xF8)     # footers, tracks, disabled fills
ACCENT = (0xF0, 0x5A, 0x4F)      # warnings, the close button under the pointer
INK = (0x1F, 0x29, 0x37)         # text on light surfaces


def mix(a, b, t):
    """The colour a share t of the way from a to b."""
    return tuple(round(a[i] * (1 - t) + b[i] * t) for i in range(3))


BLACK = (0, 0, 0)
BRAND_DEEP = mix(BRAND, BLACK, 0.28)   # the dark end of the heroes
BRAND_HOT = mix(BRAND, SURFACE, 0.14)
BRAND_PUSHED = mix(BRAND, BLACK, 0.16)
BRAND_TINT = mix(BRAND, SURFACE, 0.91)  # pressed secondary buttons
LINE = mix(NEUTRAL, INK, 0.10)          # one-pixel separators and borders
BORDER = mix(NEUTRAL, INK, 0.20)        # borders of inputs and boxes
INK_SOFT = mix(INK, SURFACE, 0.42)      # secondary text and glyphs
ACCENT_PUSHED = mix(ACCENT, BLACK, 0.16)

# Colours the skin XML uses, by token name (see fill_skin_colours.py).
XML_COLOURS = {
    "brand": BRAND,
    "brandHot": BRAND_HOT,
    "brandPushed": BRAND_PUSHED,
    "onBrand": SURFACE,
    "onBrandSoft": mix(SURFACE, BRAND, 0.22),
    "ink": INK,
    "inkSoft": INK_SOFT,
    "inkMuted": mix(INK, SURFACE, 0.62),
    "accent": ACCENT,
    "surface": SURFACE,
}

SCALE = 4  # shapes are drawn this many times larger, then reduced

# The sets of images: folder prefix and factor. The 1x set keeps the plain
# names that the skin XML uses.
SETS = (("", 1.0), ("@1.5x/", 1.5), ("@2x/", 2.0))

FACTOR = 1.0  # the factor of the set being drawn (set by draw_set)


def px(v):
    """A 1x length in pixels of the set being drawn: halves round up."""
    return int(math.floor(v * FACTOR + 0.5))


def ds(v):
    """A 1x coordinate in the supersampled drawing space of the set."""
    return v * FACTOR * SCALE

# ---- Drawing helpers ---------------------------------------------------------


class Art:
    """A transparent picture drawn at SCALE times its size."""

    def __init__(self, width, height, fill=None):
        self.width, self.height = px(width), px(height)
        colour = (fill + (255,)) if fill else (0, 0, 0, 0)
        self.img = Image.new("RGBA", (self.width * SCALE, self.height * SCALE), colour)

    def layer(self, draw, colour, alpha=255):
        """Composites `colour` through the mask that `draw(ImageDraw, s)` paints
        (s scales 1x coordinates to the drawing size)."""
        mask = Image.new("L", self.img.size, 0)
        draw(ImageDraw.Draw(mask), ds)
        if alpha != 255:
            mask = mask.point(lambda v: v * alpha // 255)
        paint = Image.new("RGBA", self.img.size, colour + (255,))
        paint.putalpha(mask)
        self.img = Image.alpha_composite(self.img, paint)

    def rounded(self, box, radius, colour, alpha=255):
        self.layer(lambda d, s: d.rounded_rectangle([s(box[0]), s(box[1]), s(box[2]) - 1, s(box[3]) - 1],
                                                    radius=s(radius), fill=255), colour, alpha)

    def ring(self, box, radius, width, colour, alpha=255):
        """A rounded frame `width` pixels wide just inside `box`."""
        def draw(d, s):
            d.rounded_rectangle([s(box[0]), s(box[1]), s(box[2]) - 1, s(box[3]) - 1], radius=s(radius), fill=255)
            inner = [box[0] + width, box[1] + width, box[2] - width, box[3] - width]
            d.rounded_rectangle([s(inner[0]), s(inner[1]), s(inner[2]) - 1, s(inner[3]) - 1],
                                radius=s(max(radius - width, 0)), fill=0)
        self.layer(draw, colour, alpha)

    def ellipse(self, box, colour, alpha=255):
        self.layer(lambda d, s: d.ellipse([s(box[0]), s(box[1]), s(box[2]) - 1, s(box[3]) - 1], fill=255),
                   colour, alpha)

    def polyline(self, points, width, colour, alpha=255):
        """A stroke with round ends and joints."""
        def draw(d, s):
            scaled = [(s(x), s(y)) for x, y in points]
            d.line(scaled, fill=255, width=round(s(width)), joint="curve")
            r = s(width) / 2
            for x, y in (scaled[0], scaled[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=255)
        self.layer(draw, colour, alpha)

    def vertical_gradient(self, box, top, bottom):
        """Fills `box` (1x pixels) with a top-to-bottom gradient."""
        x0, y0, x1, y1 = (px(v) * SCALE for v in box)
        ramp = Image.linear_gradient("L").resize((x1 - x0, y1 - y0))
        band = Image.composite(Image.new("RGBA", ramp.size, bottom + (255,)),
                               Image.new("RGBA", ramp.size, top + (255,)), ramp)
        self.img.paste(band, (x0, y0))

    def final(self):
        # Resampled premultiplied, so transparent pixels lend no colour to edges.
        small = self.img.convert("RGBa").resize((self.width, self.height), Image.LANCZOS)
        return small.convert("RGBA")


def hairline(img, box, colour, alpha=255):
    """A crisp rectangle of whole pixels, blended over `img` (final size);
    `box` is in 1x pixels, and each side is as long as its 1x length scaled,
    so a 1x line of one pixel is round(f) pixels thick."""
    x0, y0 = px(box[0]), px(box[1])
    x1, y1 = x0 + px(box[2] - box[0]), y0 + px(box[3] - box[1])
    paint = Image.new("RGBA", img.size, (0, 0, 0, 0))
    ImageDraw.Draw(paint).rectangle([x0, y0, x1 - 1, y1 - 1], fill=colour + (alpha,))
    return Image.alpha_composite(img, paint)


def frame_line(img, colour, alpha):
    """A one-pixel (at 1x) outline round the whole picture."""
    w, h = img.size
    t = px(1)
    boxes = ((0, 0, w, t), (0, h - t, w, h), (0, t, t, h - t), (w - t, t, w, h - t))
    paint = Image.new("RGBA", img.size, (0, 0, 0, 0))
    for box in boxes:
        ImageDraw.Draw(paint).rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=colour + (alpha,))
        img = Image.alpha_composite(img, paint)
        paint = Image.new("RGBA", img.size, (0, 0, 0, 0))
    return img


class Writer:
    def __init__(self, root):
        self.root = root
        self.prefix = ""
        self.count = 0

    def save(self, name, img):
        path = os.path.join(self.root, *(self.prefix + name).split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # No metadata and a fixed compression: the archive is reproducible.
        img.save(path, "PNG", optimize=True)
        self.count += 1


# ---- Window backgrounds --------------------------------------------------------

WINDOW = (600, 400)


def background(hero_height, footer_top, rings):
    """A page background: a blue hero band (title bar included), a white body,
    an optional grey footer, and a one-pixel frame round the window."""
    w, h = WINDOW
    art = Art(w, h, SURFACE)
    art.vertical_gradient((0, 0, w, hero_height), BRAND_DEEP, BRAND)
    # Diagonal light across the hero, stronger on the right.
    art.layer(lambda d, s: d.polygon([(s(w * 0.45), 0), (s(w), 0), (s(w), s(hero_height)),
                                      (s(w * 0.62), s(hero_height))], fill=255), SURFACE, 14)
    for cx, cy, r, alpha in rings:
        art.layer(lambda d, s, cx=cx, cy=cy, r=r: d.ellipse([s(cx - r), s(cy - r), s(cx + r), s(cy + r)],
                                                             fill=255), SURFACE, alpha)
        art.layer(lambda d, s, cx=cx, cy=cy, r=r: d.ellipse([s(cx - r - 18), s(cy - r - 18), s(cx + r + 18),
                                                             s(cy + r + 18)], outline=255, width=round(s(1))),
                  SURFACE, 30)
    # The hero ends where the body starts: nothing of the drawing spills over.
    body = Image.new("RGBA", art.img.size, (0, 0, 0, 0))
    ImageDraw.Draw(body).rectangle([0, px(hero_height) * SCALE, art.img.size[0], art.img.size[1]],
                                   fill=SURFACE + (255,))
    art.img = Image.alpha_composite(art.img, body)
    img = art.final()
    if footer_top:
        img = hairline(img, (0, footer_top, w, h), NEUTRAL)
        img = hairline(img, (0, footer_top, w, footer_top + 1), LINE)
    return frame_line(img, BLACK, 40)


def backgrounds(out):
    # Page 0 (one click), 1 (custom), 2 (progress), 3 (finished).
    out.save("res/mainWnd/bg1.png", background(240, 340, [(560, 40, 120, 16), (470, 230, 60, 10)]))
    out.save("res/mainWnd/bg2.png", background(110, 330, [(560, 10, 90, 16)]))
    out.save("res/mainWnd/bg3.png", background(250, 0, [(80, 220, 90, 10), (560, 40, 120, 14)]))
    out.save("res/mainWnd/bg4.png", background(250, 0, [(300, 120, 150, 9), (560, 40, 120, 14)]))


# ---- Marks: logo, finished, prompt icons ---------------------------------------


def logo(size):
    """A white tile carrying a blue speech bubble with three dots, the last in
    the accent colour; drawn in a 96-unit design space."""
    u = size / 96.0
    art = Art(size, size)
    # Soft shadow under the tile.
    shadow = Art(size, size)
    shadow.rounded((10 * u, 12 * u, 86 * u, 88 * u), 22 * u, BRAND_DEEP, 120)
    art.img = Image.alpha_composite(art.img, shadow.img.filter(ImageFilter.GaussianBlur(ds(4 * u))))
    art.rounded((8 * u, 6 * u, 88 * u, 86 * u), 22 * u, SURFACE)
    art.rounded((22 * u, 22 * u, 74 * u, 62 * u), 16 * u, BRAND)
    art.layer(lambda d, s: d.polygon([(s(30 * u), s(56 * u)), (s(44 * u), s(60 * u)), (s(28 * u), s(72 * u))],
                                     fill=255), BRAND)
    for i, colour in enumerate((SURFACE, SURFACE, ACCENT)):
        cx = (35 + 13 * i) * u
        art.ellipse((cx - 4.5 * u, 37.5 * u, cx + 4.5 * u, 46.5 * u), colour)
    return art.final()


def finished(size=96):
    art = Art(size, size)
    c = size / 2
    art.ellipse((2, 2, size - 2, size - 2), SURFACE, 50)
    art.ellipse((10, 10, size - 10, size - 10), SURFACE)
    art.polyline([(c - 17, c + 1), (c - 5, c + 13), (c + 18, c - 12)], 7, BRAND)
    return art.final()


def prompt_icon(kind, size=32):
    art = Art(size, size)
    colour = BRAND if kind == "info" else ACCENT
    art.ellipse((1, 1, size - 1, size - 1), colour)
    c = size / 2
    if kind == "info":
        art.ellipse((c - 2.2, 7.5, c + 2.2, 11.9), SURFACE)
        art.rounded((c - 1.8, 14, c + 1.8, 25), 1.8, SURFACE)
    else:
        art.rounded((c - 1.8, 7, c + 1.8, 19), 1.8, SURFACE)
        art.ellipse((c - 2.2, 21.3, c + 2.2, 25.7), SURFACE)
    return art.final()


def marks(out):
    out.save("res/mainWnd/logo.png", logo(96))
    out.save("res/mainWnd/logo_small.png", logo(56))
    out.save("res/mainWnd/finished.png", finished())
    out.save("res/common/icon_info.png", prompt_icon("info"))
    out.save("res/common/icon_warn.png", prompt_icon("warn"))


# ---- Buttons, boxes, links -------------------------------------------------------

BUTTON = (32, 44)  # nine-grid images; the skin stretches them with corner 6,6,6,6


def button(fill_top, fill_bottom, border=None):
    w, h = BUTTON
    art = Art(w, h)
    if border:
        art.rounded((0, 0, w, h), 6, border)
    inset = 1 if border else 0
    grad = Art(w, h)
    grad.vertical_gradient((0, 0, w, h), fill_top, fill_bottom)
    mask = Art(w, h)
    mask.rounded((inset, inset, w - inset, h - inset), 6 - inset, SURFACE)
    art.img = Image.alpha_composite(art.img, Image.composite(grad.img, Image.new("RGBA", grad.img.size),
                                                             mask.img.getchannel("A")))
    return art.final()


def buttons(out):
    lift = lambda c: mix(c, SURFACE, 0.08)  # noqa: E731 - a faint top light
    out.save("res/common/btn_primary_normal.png", button(lift(BRAND), BRAND))
    out.save("res/common/btn_primary_hot.png", button(lift(BRAND_HOT), BRAND_HOT))
    out.save("res/common/btn_primary_pushed.png", button(BRAND_PUSHED, BRAND_PUSHED))
    out.save("res/common/btn_primary_disabled.png", button(mix(NEUTRAL, INK, 0.14), mix(NEUTRAL, INK, 0.14)))
    out.save("res/common/btn_secondary_normal.png", button(SURFACE, SURFACE, BORDER))
    out.save("res/common/btn_secondary_hot.png", button(SURFACE, SURFACE, BRAND))
    out.save("res/common/btn_secondary_pushed.png", button(BRAND_TINT, BRAND_TINT, BRAND))
    out.save("res/common/btn_secondary_disabled.png", button(NEUTRAL, NEUTRAL, LINE))


def input_frame(border):
    art = Art(32, 36)
    art.rounded((0, 0, 32, 36), 4, border)
    art.rounded((1, 1, 31, 35), 3, SURFACE)
    return art.final()


def check_box(fill, border, checked):
    art = Art(16, 16)
    art.rounded((0, 0, 16, 16), 3.5, border)
    art.rounded((1, 1, 15, 15), 2.5, fill)
    if checked:
        art.polyline([(4.2, 8.2), (6.8, 10.8), (11.8, 5.4)], 1.8, SURFACE)
    return art.final()


def chevron(direction, size, colour, stroke):
    art = Art(size, size)
    c, r = size / 2, size * 0.16
    if direction == "right":
        points = [(c - r, c - 2 * r), (c + r, c), (c - r, c + 2 * r)]
    else:
        points = [(c + r, c - 2 * r), (c - r, c), (c + r, c + 2 * r)]
    art.polyline(points, stroke, colour)
    return art.final()


def controls(out):
    out.save("res/common/edit_normal.png", input_frame(BORDER))
    out.save("res/common/edit_hot.png", input_frame(mix(BORDER, INK, 0.25)))
    out.save("res/common/edit_focused.png", input_frame(BRAND))
    out.save("res/common/edit_disabled.png", input_frame(LINE))
    out.save("res/common/checkbox_normal.png", check_box(SURFACE, BORDER, False))
    out.save("res/common/checkbox_hot.png", check_box(SURFACE, BRAND, False))
    out.save("res/common/checkbox_selected.png", check_box(BRAND, BRAND, True))
    out.save("res/common/checkbox_selected_hot.png", check_box(BRAND_HOT, BRAND_HOT, True))
    out.save("res/common/checkbox_disabled.png", check_box(NEUTRAL, LINE, False))
    out.save("res/common/chevron_right.png", chevron("right", 12, INK_SOFT, 1.4))
    out.save("res/common/chevron_right_hot.png", chevron("right", 12, BRAND, 1.4))


# ---- Title bar buttons -----------------------------------------------------------

TITLE = 30


def title_button(glyph, back=None, back_alpha=255):
    art = Art(TITLE, TITLE)
    if back:
        art.rounded((2, 2, TITLE - 2, TITLE - 2), 4, back, back_alpha)
    glyph(art)
    return art.final()


def glyph_min(art):
    c = TITLE / 2
    art.rounded((c - 5.5, c - 0.6, c + 5.5, c + 0.6), 0.6, SURFACE)


def glyph_close(art):
    c, r = TITLE / 2, 5
    art.polyline([(c - r, c - r), (c + r, c + r)], 1.3, SURFACE)
    art.polyline([(c + r, c - r), (c - r, c + r)], 1.3, SURFACE)


def glyph_back(art):
    c = TITLE / 2
    art.polyline([(c + 2.5, c - 6), (c - 3.5, c), (c + 2.5, c + 6)], 1.6, SURFACE)


def title_buttons(out):
    # White glyphs for the blue bands of the main window and the prompts.
    for name, glyph in (("minbtn", glyph_min), ("backbtn", glyph_back)):
        out.save(f"res/common/{name}.png", title_button(glyph))
        out.save(f"res/common/{name}_hot.png", title_button(glyph, SURFACE, 46))
        out.save(f"res/common/{name}_pushed.png", title_button(glyph, SURFACE, 76))
    out.save("res/common/closebtn.png", title_button(glyph_close))
    out.save("res/common/closebtn_hot.png", title_button(glyph_close, ACCENT))
    out.save("res/common/closebtn_pushed.png", title_button(glyph_close, ACCENT_PUSHED))


# ---- Progress bar and prompt frame ----------------------------------------------------


def bar(colour_left, colour_right, height=8, width=32):
    art = Art(width, height)
    grad = Image.linear_gradient("L").rotate(90).resize(art.img.size)
    fill = Image.composite(Image.new("RGBA", art.img.size, colour_right + (255,)),
                           Image.new("RGBA", art.img.size, colour_left + (255,)), grad)
    mask = Art(width, height)
    mask.rounded((0, 0, width, height), height / 2, SURFACE)
    art.img = Image.composite(fill, art.img, mask.img.getchannel("A"))
    return art.final()


def progress(out):
    out.save("res/mainWnd/installPrg_bg.png", bar(mix(NEUTRAL, INK, 0.08), mix(NEUTRAL, INK, 0.08)))
    out.save("res/mainWnd/installPrg.png", bar(BRAND, BRAND_HOT))
    out.save("res/mainWnd/installPrg3.png", bar(BRAND_PUSHED, BRAND))


def prompt_frame():
    """Nine-grid frame of the prompts (corner 8,34,8,8): a 30-pixel blue caption
    band, a white body, a one-pixel outline."""
    w, h = 40, 60
    art = Art(w, h, SURFACE)
    art.vertical_gradient((0, 0, w, TITLE), BRAND_PUSHED, BRAND)
    return frame_line(art.final(), BLACK, 40)


# ---- Progress animation ----------------------------------------------------------

ANIM = 120
ANIM_PERIOD = 30   # frames per turn: the installer plays 30 frames, 60 ms each
ANIM_FRAMES = 60   # two turns, for skins that play all of them


def comet_arc():
    """A ring segment whose opacity rises from its tail to a round head at
    12 o'clock; rotated for every frame."""
    size = px(ANIM) * SCALE
    c = size / 2
    radius, width = ds(44), ds(6)
    sweep = math.radians(130)
    mask = Image.new("L", (size, size), 0)
    pixels = mask.load()
    for y in range(size):
        dy = y + 0.5 - c
        for x in range(size):
            dx = x + 0.5 - c
            dist = math.hypot(dx, dy)
            if abs(dist - radius) > width / 2:
                continue
            # Angle behind the head, clockwise motion: the tail trails to the left.
            behind = (math.atan2(dx, -dy) + 2 * math.pi) % (2 * math.pi)
            behind = 2 * math.pi - behind if behind else 0
            if behind <= sweep:
                pixels[x, y] = round(255 * (1 - behind / sweep) ** 1.6)
    draw = ImageDraw.Draw(mask)
    r = width / 2
    draw.ellipse([c - r, c - radius - r, c + r, c - radius + r], fill=255)
    return mask


def animation_frame(arc, index):
    phase = (index % ANIM_PERIOD) / ANIM_PERIOD
    art = Art(ANIM, ANIM)
    # Track. Everything here is white on transparent, so the hero's blue
    # shows through the frame.
    art.layer(lambda d, s: d.ellipse([s(16), s(16), s(104), s(104)], outline=255, width=round(s(6))), SURFACE, 56)
    centre = art.img.size[0] / 2
    turned = arc.rotate(-360 * phase, resample=Image.BICUBIC, center=(centre, centre))
    head = Image.new("RGBA", art.img.size, SURFACE + (255,))
    head.putalpha(turned)
    art.img = Image.alpha_composite(art.img, head)
    # The package: a box whose lid opens a little while an arrow drops in.
    art.ring((44, 60, 76, 84), 3, 3, SURFACE)
    art.rounded((47, 63, 73, 81), 1.5, SURFACE, 150)
    art.rounded((42, 55, 78, 61), 2, SURFACE)
    # The arrow falls faster and faster into the box once per turn, fading in
    # at the top and out at the lid, so frame 29 joins frame 0 unseen.
    y = 26 + 40 * phase ** 2
    alpha = round(255 * max(0.0, min(1.0, phase / 0.15, (0.85 - phase) / 0.15)))
    if alpha > 0:
        art.polyline([(60, y - 10), (60, y + 2)], 3, SURFACE, alpha)
        art.polyline([(54.5, y - 3.5), (60, y + 2), (65.5, y - 3.5)], 3, SURFACE, alpha)
    # White in every pixel, only the alpha varies: stored as grey and alpha,
    # half the bytes the archive has to decode at start-up.
    return art.final().convert("LA")


def animation(out):
    arc = comet_arc()
    frames = [animation_frame(arc, i) for i in range(ANIM_PERIOD)]
    for i in range(ANIM_FRAMES):
        out.save(f"res/mainWnd/installBtnAnimate/{i:03d}.png", frames[i % ANIM_PERIOD])


def draw_set(out, prefix, factor):
    global FACTOR
    FACTOR = factor
    out.prefix = prefix
    backgrounds(out)
    marks(out)
    buttons(out)
    controls(out)
    title_buttons(out)
    progress(out)
    out.save("res/common/prompt_frame.png", prompt_frame())
    animation(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_skin_images.py <out folder>\n")
        return 2
    out = Writer(argv[1])
    for prefix, factor in SETS:
        draw_set(out, prefix, factor)
    print(f"{out.count} images in {argv[1]}: {', '.join((p or '') + 'res' for p, _ in SETS)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
