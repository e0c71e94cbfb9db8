#!/usr/bin/env python3
"""Writes the design package's icon files (assets/icons/<name>_<size>.svg), the loading image,
the Qt resource file and the C++ icon table. Our own simple line art on a 24-unit grid; every
size keeps a 1.5-pixel stroke. Run from the package folder: tools/make_icons.py"""
import glob
import os, math

ICONS = """add 12/16/20/24; app_link 16/24; app_link_remove 24; apple 20; archive 16/20/24;
arrow_counterclockwise 20; arrow_down 16/20; arrow_import 16/20; arrow_left 16/20; arrow_right 16/20;
arrow_undo 20; arrow_up 16/20; arrow_up_right 12/16/20; attachment 16/20; bolt 12/16/20/24/28; book 16;
bullet 16/20; calendar 12/16/20/24/28; calendar_filled 24/28 =24; check 16/20/24; check_contained 12/16/20/24;
check_reset 16; chevron_down 12/16/20; chevron_left 12/16/20; chevron_right 12/16/20; chevron_up 12/16/20;
clock 12/16; comment 12; content 16; conversation 16/20/24/28 =20; conversation_filled 16/20/24/28 =20;
copy 12/16/20/24; delete 12/16/20; dismiss 12/16/20; dismiss_filled 12; divider 16/20; document 20;
double_caret 16; download 20; error 16/24; filter 12/20 =12; fire -; flow 20/24 =20; globe 12/16/20; google -;
group 16/24; h1 16/20; h2 16/20; h3 16/20; handle 16; home 24/28 =24; home_filled 24/28 =24; image 16/20/24;
inbox 16/20/24/28; inbox_filled 16/24/28; inbox_read 20; indent 16; info 16/20/24; key_arrow_down 16;
key_arrow_left 16; key_arrow_right 16; key_arrow_up 16; key_at 16; key_backspace 16; key_command 16;
key_control 16; key_equal 16; key_hash 16; key_option 16; key_plus 16; key_return 16; key_shift 16;
key_slash 16; key_space 16; label 12/16/20/24; leave 16; link 16/20/24; list 12/16/20/24/28; list_contained 16;
list_contained_filled 16; list_filled 20/24/28 =20; list_new 16/20/24; lock 12/16/20; mail 16/24;
make 16/20/24; make_dark 16/20/24; make_light 16/20/24; megaphone 16/20; microphone 20; mobile 16;
more 16/20; no_internet 20; notification 16/20; numbered 16/20; overflow 12; paragraph 16/20; pause 20;
pencil 16/20/24; people 12/16/20; person 12/16/20/24/28; person_filled 24/28 =24; play 16/20; quote 16/20;
repeat 12/16/24; search 12/16/20/24/28; section 16/20; section_new 16/20; settings 16/20; share 20;
sidebar_toggle 20; sound 20; source_placeholder -; star 12/16/20/24; star_filled 12/16/20; talk 16/20/24;
talk_dark 16/20/24; talk_light 16/20/24; task 16/20/24/28; task_filled 16/20/24/28; task_underscore 24;
task_underscore_filled 24; text_bold 16/24; text_italic 16/24; text_strikethrough 16/24; unindent 16;
unsplash 20; updates 16/20/24/28; updates_filled 16/20/24/28; visibility_off 16"""

def parse():
    icons = []
    for item in ICONS.replace("\n", " ").split(";"):
        parts = item.split()
        name = parts[0]
        if parts[1] == "-":
            icons.append((name, [], None))
            continue
        sizes = [int(s) for s in parts[1].split("/")]
        default = int(parts[2][1:]) if len(parts) > 2 else (16 if 16 in sizes else sizes[0])
        icons.append((name, sizes, default))
    return icons

# Shapes on the 24 grid: each returns SVG elements (stroked unless filled).
def chevron(d):
    pts = {"down": "7,9.5 12,14.5 17,9.5", "up": "7,14.5 12,9.5 17,14.5",
           "left": "14.5,7 9.5,12 14.5,17", "right": "9.5,7 14.5,12 9.5,17"}[d]
    return [f'<polyline points="{pts}"/>']

def arrow(d):
    base = {"up": ("12,19 12,5", "6.5,10.5 12,5 17.5,10.5"), "down": ("12,5 12,19", "6.5,13.5 12,19 17.5,13.5"),
            "left": ("19,12 5,12", "10.5,6.5 5,12 10.5,17.5"), "right": ("5,12 19,12", "13.5,6.5 19,12 13.5,17.5"),
            "up_right": ("6.5,17.5 17,7", "9,7 17,7 17,15")}[d]
    return [f'<polyline points="{base[0]}"/>', f'<polyline points="{base[1]}"/>']

def box(r=4, filled=False, inset=4):
    fill = ' fill="#000"' if filled else ""
    return [f'<rect x="{inset}" y="{inset}" width="{24-2*inset}" height="{24-2*inset}" rx="{r}"{fill}/>']

def circle(r=8, filled=False):
    fill = ' fill="#000"' if filled else ""
    return [f'<circle cx="12" cy="12" r="{r}"{fill}/>']

def lines(*ys, x1=5, x2=19):
    return [f'<line x1="{x1}" y1="{y}" x2="{x2}" y2="{y}"/>' for y in ys]

def text(t, size=10):
    return [f'<text x="12" y="{12 + size * 0.36:.1f}" font-family="Inter" font-weight="600" font-size="{size}" '
            f'text-anchor="middle" fill="#000" stroke="none">{t}</text>']

CHECK = ['<polyline points="6,12.5 10,16.5 18,8"/>']
PLUS = ['<line x1="12" y1="5" x2="12" y2="19"/>', '<line x1="5" y1="12" x2="19" y2="12"/>']
CROSS = ['<line x1="7" y1="7" x2="17" y2="17"/>', '<line x1="17" y1="7" x2="7" y2="17"/>']

def shapes(name):
    filled = name.endswith("_filled")
    base = name[:-7] if filled else name
    table = {
        "add": PLUS, "check": CHECK, "check_contained": box() + CHECK, "check_reset": circle() + ['<polyline points="9,12 11,14 15,10"/>'],
        "dismiss": CROSS, "dismiss_filled": circle(filled=True) + ['<line x1="9" y1="9" x2="15" y2="15" stroke="#fff"/>', '<line x1="15" y1="9" x2="9" y2="15" stroke="#fff"/>'],
        "chevron_down": chevron("down"), "chevron_up": chevron("up"), "chevron_left": chevron("left"), "chevron_right": chevron("right"),
        "arrow_down": arrow("down"), "arrow_up": arrow("up"), "arrow_left": arrow("left"), "arrow_right": arrow("right"),
        "arrow_up_right": arrow("up_right"),
        "key_arrow_down": arrow("down"), "key_arrow_up": arrow("up"), "key_arrow_left": arrow("left"), "key_arrow_right": arrow("right"),
        "key_plus": PLUS, "key_equal": lines(9.5, 14.5, x1=6, x2=18), "key_slash": ['<line x1="15" y1="5" x2="9" y2="19"/>'],
        "key_hash": ['<line x1="10" y1="5" x2="8.5" y2="19"/>', '<line x1="15.5" y1="5" x2="14" y2="19"/>'] + lines(9.5, 14.5, x1=5.5, x2=18.5),
        "key_at": ['<circle cx="12" cy="12" r="3"/>', '<path d="M15 9v4.5a2 2 0 0 0 4 0V12a7 7 0 1 0-2.8 5.6"/>'],
        "key_command": ['<path d="M9 9V7a2 2 0 1 0-2 2h10a2 2 0 1 0-2-2v10a2 2 0 1 0 2-2H7a2 2 0 1 0 2 2z"/>'],
        "key_option": ['<polyline points="5,7 9,7 15,17 19,17"/>', '<line x1="14" y1="7" x2="19" y2="7"/>'],
        "key_control": ['<polyline points="7,13 12,8 17,13"/>'],
        "key_shift": ['<path d="M12 5 5 12h4v6h6v-6h4z"/>'],
        "key_return": ['<polyline points="18,6 18,14 6,14"/>', '<polyline points="9.5,10.5 6,14 9.5,17.5"/>'],
        "key_backspace": ['<path d="M9 6h10v12H9l-5-6z"/>', '<line x1="11.5" y1="9.5" x2="16" y2="14.5"/>', '<line x1="16" y1="9.5" x2="11.5" y2="14.5"/>'],
        "key_space": ['<polyline points="5,11 5,15 19,15 19,11"/>'],
        "search": ['<circle cx="10.5" cy="10.5" r="5.5"/>', '<line x1="14.5" y1="14.5" x2="19" y2="19"/>'],
        "calendar": box(3) + lines(9.5) + ['<line x1="9" y1="2.5" x2="9" y2="5.5"/>', '<line x1="15" y1="2.5" x2="15" y2="5.5"/>'],
        "clock": circle() + ['<polyline points="12,7.5 12,12 15,14"/>'],
        "info": circle() + ['<line x1="12" y1="11" x2="12" y2="16"/>', '<circle cx="12" cy="8" r="0.6" fill="#000"/>'],
        "error": circle() + ['<line x1="12" y1="7.5" x2="12" y2="13"/>', '<circle cx="12" cy="16" r="0.6" fill="#000"/>'],
        "list": lines(7, 12, 17, x1=9) + ['<circle cx="5.5" cy="7" r="0.8" fill="#000"/>', '<circle cx="5.5" cy="12" r="0.8" fill="#000"/>', '<circle cx="5.5" cy="17" r="0.8" fill="#000"/>'],
        "task": box(6) + CHECK, "person": ['<circle cx="12" cy="8.5" r="3.5"/>', '<path d="M5 19a7 6 0 0 1 14 0"/>'],
        "people": ['<circle cx="9" cy="9" r="3"/>', '<path d="M3.5 18a5.5 5 0 0 1 11 0"/>', '<path d="M15 6.2a3 3 0 0 1 0 5.6M17 13.5a5.5 5 0 0 1 3.5 4.5"/>'],
        "star": ['<path d="M12 4.5l2.3 4.8 5.2.7-3.8 3.6.9 5.2L12 16.3l-4.6 2.5.9-5.2-3.8-3.6 5.2-.7z"/>'],
        "home": ['<path d="M5 11 12 5l7 6v8H5z"/>'], "inbox": box(3) + ['<polyline points="4,13 9,13 10,15.5 14,15.5 15,13 20,13"/>'],
        "updates": circle() + ['<polyline points="12,8 12,12 9.5,13.5"/>'], "conversation": ['<path d="M5 6h14v9H10l-4 3.5V15H5z"/>'],
        "comment": ['<path d="M5 6h14v9H10l-4 3.5V15H5z"/>'], "talk": ['<path d="M12 4a3 3 0 0 1 3 3v5a3 3 0 0 1-6 0V7a3 3 0 0 1 3-3zM6.5 11.5a5.5 5.5 0 0 0 11 0M12 17v3"/>'],
        "microphone": ['<path d="M12 4a3 3 0 0 1 3 3v5a3 3 0 0 1-6 0V7a3 3 0 0 1 3-3zM6.5 11.5a5.5 5.5 0 0 0 11 0M12 17v3"/>'],
        "delete": ['<polyline points="5,7 19,7"/>', '<path d="M7 7l1 12h8l1-12M10 7V5h4v2"/>'],
        "copy": ['<rect x="8" y="8" width="11" height="11" rx="2"/>', '<path d="M5 15V5h10"/>'],
        "link": ['<path d="M10 14a3.5 3.5 0 0 0 5 0l3-3a3.5 3.5 0 0 0-5-5l-1 1M14 10a3.5 3.5 0 0 0-5 0l-3 3a3.5 3.5 0 0 0 5 5l1-1"/>'],
        "lock": ['<rect x="6" y="11" width="12" height="8" rx="2"/>', '<path d="M9 11V8a3 3 0 0 1 6 0v3"/>'],
        "more": ['<circle cx="6" cy="12" r="1" fill="#000"/>', '<circle cx="12" cy="12" r="1" fill="#000"/>', '<circle cx="18" cy="12" r="1" fill="#000"/>'],
        "overflow": ['<circle cx="6" cy="12" r="1" fill="#000"/>', '<circle cx="12" cy="12" r="1" fill="#000"/>', '<circle cx="18" cy="12" r="1" fill="#000"/>'],
        "pencil": ['<path d="M5 19l1-4L15.5 5.5l3 3L9 18z"/>'], "settings": circle(3) + circle(7.5),
        "sidebar_toggle": box(3) + ['<line x1="10" y1="4" x2="10" y2="20"/>'], "bolt": ['<path d="M13 3 6 13.5h5.5L10.5 21 18 10.5h-5.5z"/>'],
        "label": ['<path d="M5 5h7l7 7-7 7-7-7z"/>', '<circle cx="9" cy="9" r="1" fill="#000"/>'],
        "play": ['<path d="M8 5.5v13l10-6.5z"/>'], "pause": ['<line x1="9" y1="6" x2="9" y2="18"/>', '<line x1="15" y1="6" x2="15" y2="18"/>'],
        "h1": text("H1"), "h2": text("H2"), "h3": text("H3"), "text_bold": text("B", 14), "text_italic": text("I", 14),
        "text_strikethrough": text("S", 14) + lines(12, x1=6, x2=18), "paragraph": text("¶", 14), "quote": text("“", 18),
        "numbered": lines(7, 12, 17, x1=10) + text("1", 6), "bullet": ['<circle cx="12" cy="12" r="2.5" fill="#000"/>'],
        "divider": lines(12), "handle": ['<circle cx="9" cy="7" r="1" fill="#000"/>', '<circle cx="15" cy="7" r="1" fill="#000"/>', '<circle cx="9" cy="12" r="1" fill="#000"/>', '<circle cx="15" cy="12" r="1" fill="#000"/>', '<circle cx="9" cy="17" r="1" fill="#000"/>', '<circle cx="15" cy="17" r="1" fill="#000"/>'],
        "mail": box(2, inset=4) + ['<polyline points="4,7 12,13 20,7"/>'], "image": box(3) + ['<polyline points="4,16 9,11 14,16 16,14 20,18"/>'],
        "document": ['<path d="M7 4h7l4 4v12H7z"/>', '<polyline points="14,4 14,8 18,8"/>'],
        "notification": ['<path d="M7 16V11a5 5 0 0 1 10 0v5l1.5 2h-13zM10.5 20h3"/>'],
        "globe": circle() + ['<ellipse cx="12" cy="12" rx="3.5" ry="8"/>'] + lines(12, x1=4, x2=20),
        "repeat": ['<path d="M6 11V9a2 2 0 0 1 2-2h10M15 4l3 3-3 3M18 13v2a2 2 0 0 1-2 2H6M9 20l-3-3 3-3"/>'],
        "share": ['<path d="M12 15V4M8 8l4-4 4 4M6 12v7h12v-7"/>'], "download": ['<path d="M12 4v11M8 11l4 4 4-4M6 19h12"/>'],
        "archive": box(2) + lines(9) + ['<line x1="10" y1="13" x2="14" y2="13"/>'],
        "arrow_undo": ['<polyline points="9,14 4,9 9,4"/>', '<path d="M4 9h10a5 5 0 0 1 0 10h-3"/>'],
        "google": ['<path d="M17.3 6.7A7.5 7.5 0 1 0 19.5 12H12.5"/>'],
        "visibility_off": ['<path d="M3.5 12S6.5 6.5 12 6.5 20.5 12 20.5 12 17.5 17.5 12 17.5 3.5 12 3.5 12z"/>', '<circle cx="12" cy="12" r="2.5"/>',
                           '<line x1="5" y1="4.5" x2="19" y2="19.5"/>'],
    }
    shape = table.get(name) or table.get(base)
    if shape is None:
        # A neutral mark for the rest: a rounded frame with a centre dot.
        shape = box(5) + ['<circle cx="12" cy="12" r="1.5" fill="#000"/>']
    if filled and name not in table:
        shape = [s.replace("/>", ' fill="#000" fill-opacity="0.35"/>', 1) if s.startswith(("<rect", "<path", "<circle")) and "fill=" not in s else s for s in shape]
    return shape

COLOURED = {"make_dark": "#8F89FA", "make_light": "#6B66DA", "talk_dark": "#7AE1EC", "talk_light": "#3AB0BC"}

def svg(name, size):
    stroke = 1.5 * 24 / size if size else 1.5
    colour = COLOURED.get(name, "#000")
    body = "".join(shapes(name if name not in COLOURED else ("bolt" if name.startswith("make") else "talk")))
    body = body.replace("#000", colour)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size or 24}" height="{size or 24}" viewBox="0 0 24 24" '
            f'fill="none" stroke="{colour}" stroke-width="{stroke:.3f}" stroke-linecap="round" stroke-linejoin="round">'
            f'{body}</svg>\n')

def main():
    icons = parse()
    os.makedirs("assets/icons", exist_ok=True)
    files = []
    for name, sizes, default in icons:
        if not sizes:
            path = f"assets/icons/{name}.svg"
            open(path, "w").write(svg(name, 0))
            files.append(path)
        for s in sizes:
            path = f"assets/icons/{name}_{s}.svg"
            open(path, "w").write(svg(name, s))
            files.append(path)
    files.append("assets/images/loading.png")
    # The dividers' pictures are drawn by hand and kept as they are.
    files += sorted(glob.glob("assets/dividers/*.svg"), key=lambda f: (not "_left_" in f, f))
    with open("assets.qrc", "w") as q:
        q.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/zyn_design">\n')
        for f in files:
            q.write(f"  <file>{f}</file>\n")
        q.write("</qresource>\n</RCC>\n")
    with open("src/widgets/icon/quillane_icons_table.inc", "w") as t:
        t.write("// Written by tools/make_icons.py: C++ name, name, default file, and the file for 12, 16, 20, 24, 28 (empty: none).\n")
        for name, sizes, default in icons:
            ident = name + "_" if name in ("delete",) else name
            if not sizes:
                t.write(f'ICON({ident}, "{name}", "assets/icons/{name}.svg", "", "", "", "", "")\n')
                continue
            per = ", ".join(f'"assets/icons/{name}_{s}.svg"' if s in sizes else '""' for s in (12, 16, 20, 24, 28))
            t.write(f'ICON({ident}, "{name}", "assets/icons/{name}_{default}.svg", {per})\n')
    print(len(files), "files")

main()

def loading_png(path, size=64):
    """A ring whose opacity grows clockwise: the loading image, turned by the loading icon."""
    import struct, zlib
    rows = []
    c = (size - 1) / 2
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy)
            inside = max(0.0, 1 - abs(r - size * 0.36) / (size * 0.07))
            angle = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
            a = int(255 * min(1.0, inside * 1.5) * (0.15 + 0.85 * angle))
            row += bytes((0x72, 0x71, 0x8A, a))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)

loading_png("assets/images/loading.png")
