"""Front-panel pictures of the controller family and the LCD character table.

Called by gen_art.py. Every coordinate below is one the panel layout code relies on: the LCD
window, the key polygons, the terminals, lamps and analog displays stand exactly where the
layout puts its cells, regions and overlays. Change them only together with that code.
"""
import os

FONT = "DejaVu Sans"

BODY = '#e4e4dc'
BODY_EDGE = '#808078'
KEY = '#5a6b80'
KEY_EDGE = '#2c3440'
KEY_PRESSED = '#e0a020'
TERM = '#c8c8c0'
LCD_FRAME = '#404848'

# Key polygons by layout: (live, separate display unit) -> 8 polygons, relative to the
# controller picture origin.
KEYS = {
    (False, False): [[(155, 134), (183, 134), (155, 162)], [(215, 134), (243, 134), (243, 162)],
                     [(155, 198), (155, 225), (185, 225)], [(215, 225), (245, 225), (245, 196)],
                     [(200, 139), (181, 158), (200, 169), (218, 158)],
                     [(200, 192), (181, 204), (200, 222), (219, 204)],
                     [(176, 161), (158, 180), (176, 200), (188, 180)],
                     [(224, 162), (211, 180), (224, 199), (241, 189)]],
    (False, True): [[(17, 115), (47, 115), (17, 143)], [(77, 115), (107, 115), (107, 142)],
                    [(18, 180), (18, 208), (48, 208)], [(77, 208), (106, 180), (106, 208)],
                    [(62, 120), (43, 138), (62, 151), (80, 138)],
                    [(62, 173), (43, 185), (62, 203), (82, 186)],
                    [(37, 142), (20, 162), (38, 180), (50, 161)],
                    [(86, 142), (73, 162), (86, 180), (103, 162)]],
    (True, False): [[(155, 143), (155, 170), (186, 143)], [(214, 143), (245, 143), (245, 170)],
                    [(155, 206), (155, 234), (186, 234)], [(215, 234), (245, 206), (245, 234)],
                    [(201, 140), (188, 166), (201, 174), (215, 166)],
                    [(202, 203), (188, 210), (202, 235), (215, 210)],
                    [(178, 174), (155, 188), (178, 203), (186, 188)],
                    [(225, 174), (217, 188), (225, 203), (248, 188)]],
    (True, True): [[(18, 124), (18, 152), (47, 124)], [(76, 124), (106, 124), (106, 151)],
                   [(18, 189), (18, 217), (47, 217)], [(106, 188), (77, 217), (106, 217)],
                   [(62, 129), (43, 146), (62, 159), (79, 146)],
                   [(61, 182), (43, 195), (62, 211), (80, 195)],
                   [(38, 151), (20, 171), (38, 190), (51, 171)],
                   [(86, 151), (74, 170), (86, 189), (103, 170)]],
}
# Highlight top-left points of the plain layout without display unit; highlight sizes.
HIGHLIGHT_AT = [(154, 132), (214, 132), (154, 197), (214, 197), (179, 137), (179, 189),
                (157, 159), (209, 159)]
HIGHLIGHT_SIZE = [(32, 30), (32, 30), (32, 31), (32, 31), (42, 34), (42, 34), (42, 34), (42, 34)]
HIGHLIGHT_IDS = [689, 705, 707, 709, 719, 713, 715, 717]
KEY_LABELS = ['', 'SEL', 'ESC', 'OK', '+', '-', '', '']

# Controller pictures by flags: plain id, live id.
PICTURES = {0: (645, 646), 2: (647, 648), 4: (720, 721), 6: (724, 725), 8: (722, 723),
            10: (726, 727), 16: (728, 729), 18: (739, 740), 20: (649, 650), 22: (651, 652),
            24: (730, 731), 26: (736, 737), 48: (732, 733), 52: (734, 735), 64: (847, 848),
            66: (851, 853), 80: (842, 843), 82: (850, 849)}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">\n{body}</svg>\n')


def text(x, y, s, size, color='#202020', anchor='middle', weight='bold'):
    s = s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    return (f'  <text x="{x}" y="{y}" font-family="{FONT}" font-size="{size}" '
            f'font-weight="{weight}" fill="{color}" text-anchor="{anchor}">{s}</text>\n')


def rect(x, y, w, h, fill, stroke='none', sw=1, rx=0):
    return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{sw}"/>\n')


def poly(points, fill, stroke=KEY_EDGE, sw=1):
    pts = ' '.join(f'{x},{y}' for x, y in points)
    return (f'  <polygon points="{pts}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" '
            f'shape-rendering="geometricPrecision"/>\n')


def circle(cx, cy, r, fill, stroke='none', sw=1):
    return (f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{stroke}" '
            f'stroke-width="{sw}" shape-rendering="geometricPrecision"/>\n')


def centroid(points):
    return (sum(p[0] for p in points) / len(points), sum(p[1] for p in points) / len(points))


def arrow(points, key):
    cx, cy = centroid(points)
    d = {6: (-1, 0), 7: (1, 0)}.get(key)
    if d is None:
        return text(cx, cy + 4, KEY_LABELS[key], 11, '#ffffff')
    dx = d[0] * 4
    tri = [(cx + dx, cy), (cx - dx, cy - 4), (cx - dx, cy + 4)]
    return poly(tri, '#ffffff', '#ffffff', 0.5)


def keys(layout, dx=0, dy=0, color=KEY):
    body = ''
    for k, points in enumerate(KEYS[layout]):
        moved = [(x + dx, y + dy) for x, y in points]
        body += poly(moved, color)
        if KEY_LABELS[k] or k in (6, 7):
            if k < 4:
                cx, cy = centroid(moved)
                body += text(cx, cy + 3, KEY_LABELS[k], 7, '#ffffff')
            else:
                body += arrow(moved, k)
    return body


def lcd_window(x0, y0):
    # 12 cells of 10 x 21 per line, 4 lines visible; white so that the glyph bitmaps match.
    return rect(x0 - 6, y0 - 6, 132, 96, LCD_FRAME, rx=3) + rect(x0 - 2, y0 - 2, 124, 88, '#ffffff')


def screw_row(x0, y0, count, pitch, label_prefix, first=1, labels=True):
    body = ''
    for k in range(count):
        x = x0 + pitch * k
        body += rect(x, y0, 13, 13, TERM, '#606060')
        body += f'  <line x1="{x + 3}" y1="{y0 + 10}" x2="{x + 10}" y2="{y0 + 3}" stroke="#505050" stroke-width="1.5"/>\n'
        if labels:
            body += text(x + 6.5, y0 - 3, f'{label_prefix}{first + k}', 6, '#303030', weight='normal')
    return body


def model_label(flags):
    large = bool(flags & 16)
    name = 'TKR' + ('20' if large else '12') + '-' + ('H' if flags & 8 else 'A')
    for bit, letter in ((4, 'P'), (32, 'L'), (64, 'E'), (2, 'D')):
        if flags & bit:
            name += letter
    return name


def controller(flags, live):
    large = bool(flags & 16)
    hs = bool(flags & 8)
    display = bool(flags & 2)
    if live:
        w, h = (590, 400) if large else (398, 377)
    else:
        w, h = (449, 377) if large else (263, 377)
    unit_w = 449 if large else 263
    body = rect(0, 0, w, h, '#ffffff')
    body += rect(1, 1, unit_w - 2, h - 2, BODY, BODY_EDGE, 2, 8)
    # Terminal covers top and bottom.
    body += rect(6, 4, unit_w - 12, 46, '#d4d4cc', BODY_EDGE, 1, 4)
    body += rect(6, h - 50, unit_w - 12, 46, '#d4d4cc', BODY_EDGE, 1, 4)
    n_inputs = 12 if large else 8
    if live:
        # Inputs: the overlay draws the live terminals; the picture gives the terminal bed.
        # Each terminal's name stands below the bed, clear of the terminal drawn over it.
        if large:
            groups = 3 if hs else 2
            for g in range(groups):
                body += rect(104 + 90 * g, 9, 72, 35, '#b8b8b0', '#707070', 1, 2)
                for j in range(4):
                    body += text(107 + 90 * g + 18 * j + 6.5, 50, f'I{4 * g + j + 1}', 6, '#303030', weight='normal')
            if not hs:
                body += text(104 + 90 * 2 + 36, 30, 'AI1-AI4', 8)
        else:
            first = 124 if hs else 88
            body += rect(first - 3, 9, 18 * 5 + 19, 35, '#b8b8b0', '#707070', 1, 2)
            for k in range(6):
                body += text(first + 18 * k + 6.5, 50, f'I{k + 1}', 6, '#303030', weight='normal')
            body += text(40, 30, 'HS' if hs else 'L+ M', 8)
    else:
        pitch = 30 if large else 18
        body += screw_row(20, 24, 2, pitch, '', labels=False)
        body += text(26.5, 21, 'L+', 6, '#303030', weight='normal')
        body += text(26.5 + pitch, 21, 'M', 6, '#303030', weight='normal')
        body += screw_row(20 + 2 * pitch, 24, n_inputs, pitch, 'I')
    body += text(unit_w / 2, 62, 'TARVIK  ' + model_label(flags), 10)
    # Outputs: lamps along the bottom (live) or output terminals (plain).
    n_out = 8 if large else 4
    if live:
        for k in range(n_out):
            x = (32 if large else 49) + 54 * k
            body += rect(x - 3, 349, 25, 25, '#c8c8c0', '#707070', 1, 3)
            body += text(x + 9.5, 345, f'Q{k + 1}', 7, weight='normal')
    else:
        for k in range(n_out):
            x = (26 if large else 30) + 54 * k
            body += rect(x, h - 40, 40, 30, '#c0c0b8', '#707070', 1, 2)
            body += text(x + 20, h - 20, f'Q{k + 1}', 9, weight='normal')
    if display:
        # The separate display unit covers the left of the face; mark its port and the lamp.
        body += rect(130, 160, 30, 20, '#909088', '#505050', 1, 2)
        body += text(145, 195, 'HMI', 7, weight='normal')
        lamp_y = 161 if live else 152
        body += rect(175, lamp_y - 2, 19, 19, '#a0a098', '#505050', 1, 3)
        body += text(185, lamp_y + 30, 'RUN', 7, weight='normal')
    else:
        y0 = 156 if live else 147
        body += lcd_window(18, y0)
        body += keys((live, False))
    if flags & 4:
        body += text(unit_w - 40, 110, 'PWM', 8, '#4060a0')
    if flags & 32:
        body += text(unit_w - 40, 122, 'LINK', 8, '#4060a0')
    if flags & 64:
        body += text(unit_w - 40, 134, 'ECO', 8, '#4060a0')
    if live and not hs:
        # The analog module beside the unit.
        if large:
            body += rect(unit_w + 20, 40, w - unit_w - 22, 350, BODY, BODY_EDGE, 2, 6)
        else:
            body += rect(unit_w + 20, 40, w - unit_w - 22, 260, BODY, BODY_EDGE, 2, 6)
        channels = 4 if large else 2
        for c in range(channels):
            if large:
                dx, dy, bx, by = 496, 66 + 88 * c, 480, 96 + 88 * c
            else:
                dx, dy, bx, by = 310, 72 + 110 * c, 296, 108 + 112 * c
            body += rect(bx - 6, dy - 14, 94, 44, '#d8d8d0', '#707070', 1, 4)
            body += text(bx - 2, dy - 4, f'A{c + 1}', 8, anchor='start')
            body += rect(dx - 2, dy - 2, 44, 14, '#ffffff', '#404848', 1)
            for j in range(3):
                x = bx + 27 * j
                body += rect(x, by, 22, 14, '#9098a8', '#404850', 1, 2)
                body += text(x + 11, by + 11, ['<', '-', '+'][j], 10, '#ffffff')
    return w, h, body


def display_unit():
    # 258 x 155: LCD window at (18, 43) and the keys of the display-unit layout.
    body = rect(0, 0, 258, 155, '#ffffff') + rect(1, 1, 256, 153, BODY, BODY_EDGE, 2, 8)
    body += lcd_window(18, 43)
    body += keys((False, True), 136, -86)
    body += text(129, 148, 'TARVIK HMI', 8)
    return svg(258, 155, body)


def highlight(k):
    x0, y0 = HIGHLIGHT_AT[k]
    w, h = HIGHLIGHT_SIZE[k]
    points = [(x - x0, y - y0) for x, y in KEYS[(False, False)][k]]
    body = rect(0, 0, w, h, '#ffffff') + poly(points, KEY_PRESSED, '#805000')
    return svg(w, h, body)


def terminal(on):
    fill = '#30b030' if on else '#b0b0a8'
    body = rect(0, 0, 16, 31, '#ffffff') + rect(1, 1, 14, 29, fill, '#404040', 1, 2)
    body += circle(8, 9, 4.5, '#e8e8e8', '#404040')
    body += f'  <line x1="5" y1="12" x2="11" y2="6" stroke="#404040" stroke-width="1.5"/>\n'
    body += rect(5, 19, 6, 8, '#ffffff' if on else '#808080', '#404040')
    return svg(16, 31, body)


def lamp(on, size):
    r = size / 2 - 1.5
    fill = '#ff2020' if on else '#603030'
    body = rect(0, 0, size, size, '#ffffff') + circle(size / 2, size / 2, r, fill, '#302020', 1.2)
    if on:
        body += circle(size / 2 - r / 3, size / 2 - r / 3, r / 3, '#ffc0c0')
    return svg(size, size, body)


def status_lamp(lit):
    fill = '#20e020' if lit else '#305030'
    body = rect(0, 0, 15, 15, '#ffffff') + circle(7.5, 7.5, 6, fill, '#203020', 1.2)
    return svg(15, 15, body)


def adjust_button(symbol):
    body = rect(0, 0, 23, 15, '#ffffff') + rect(0.5, 0.5, 22, 14, KEY_PRESSED, '#805000', 1, 2)
    body += text(11.5, 11.5, symbol, 10, '#ffffff')
    return svg(23, 15, body)


def strip(units):
    w = [70, 158, 246][units - 1]
    body = rect(0, 0, w, 55, '#ffffff')
    for g in range(units):
        x = 88 * g
        body += rect(x - 2 if g else 0, 2, 70 if g else 68, 51, BODY, BODY_EDGE, 1.5, 4)
        body += text(x + 35, 50, f'EXP{g + 1}  X{4 * g + 1}-X{4 * g + 4}', 6, weight='normal')
    return svg(w, 55, body)


def output_part(g):
    body = rect(0, 0, 91, 43, '#ffffff') + rect(0.5, 0.5, 90, 42, BODY, BODY_EDGE, 1.5, 4)
    body += text(45, 11, f'Y{4 * g + 1}-Y{4 * g + 4}', 7, weight='normal')
    return svg(91, 43, body)


def scaled(name, w, h, inner_w, inner_h, inner):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {inner_w} {inner_h}">\n{inner}</svg>\n')


# ---- LCD character table --------------------------------------------------------------------
# code = character + 247 for printable ASCII; the HMI byte ranges map onto the specials:
#   0x10, 0x11 -> 263, 264; 0x80..0x9F -> 375..406; 0xA0..0xD8 -> 413..469;
#   0xD9..0xE4 -> 487..498; 0xE8..0xEE -> 499..505; 0xF8..0xFC -> 800..804;
#   0xF4, 0xF5, 0xFD, 0xF6 -> 471, 470, 473, 475; 0x7B..0x7F -> 507..511.
# The special pictures follow ISO 8859-1 for 0xA0..0xD8 and a line-drawing and arrow set for
# the rest, so HMI texts typed with accented letters show them.
def lcd_codes():
    lines = ['# LCD character bitmaps: <code> U+<Unifont code point> | solid | blank | underline']
    for ch in range(0x20, 0x7F):
        lines.append(f'{ch + 247} U+{ch:04X}')
    specials = {}
    specials[263] = 0x25B6  # ▶
    specials[264] = 0x25C0  # ◀
    for k in range(265, 279):
        specials[k] = [0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C,
                       0x2534, 0x253C, 0x2550, 0x2551, 0x2592][k - 265]
    # The programming page's block frames (374, 407, 472, 474, 476, 477): pieces of a box whose
    # top and bottom edges are "-" cells, with the stubs where an input enters on the left and
    # where the output leaves on the right. No HMI byte maps onto these codes.
    specials[374] = 0x251C  # ├ right edge, the output leaving
    # 0x80..0x9F: Latin letters with marks and symbols (code page 437 order, upper half)
    cp437 = [0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB,
             0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4,
             0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5,
             0x20A7, 0x0192]
    for k in range(32):
        specials[375 + k] = cp437[k]
    for k in range(407, 413):
        specials[k] = [0x2191, 0x2193, 0x2190, 0x2192, 0x2195, 0x2194][k - 407]
    specials[407] = 0x2524  # ┤ left edge, an input entering
    for k in range(413, 470):  # 0xA0..0xD8: ISO 8859-1
        cp = 0xA0 + (k - 413)
        specials[k] = 0x00B0 if cp == 0xA0 else cp
    specials[426] = 0x2010  # the soft hyphen has no glyph of its own: a visible hyphen
    specials[470] = 0x2264  # ≤
    specials[471] = 0x2265  # ≥
    specials[472] = 0x2514  # └ frame, bottom left
    specials[473] = 0x00B1  # ±
    specials[474] = 0x2518  # ┘ frame, bottom right
    specials[475] = 0x00F7  # ÷
    for k in range(476, 482):
        specials[k] = [0x2510, 0x250C, 0x03BC, 0x03A9, 0x03C0, 0x03A3][k - 476]  # ┐ ┌ frame, top
    specials[482] = 0x25BA  # ► current choice
    for k in range(483, 496):
        specials[k] = 0x00D9 + (k - 483) if k >= 487 else [0x25B2, 0x25BC, 0x25C4, 0x2022][k - 483]
    for k in range(487, 496):
        specials[k] = 0x00D9 + (k - 487)  # Ù..á continue ISO 8859-1 for bytes 0xD9..
    specials[496] = 0x2191  # ↑ upper limit
    specials[497] = 0x2193  # ↓ lower limit
    specials[498] = 0x25A0  # ■ lock / on
    for k in range(499, 506):
        specials[k] = 0x00E8 + (k - 499)
    specials[507] = 0x2190  # ← link direction (also "{")
    specials[508] = 0x007C  # |
    specials[509] = 0x2192  # → link direction (also "}")
    specials[510] = 0x007E  # ~
    specials[511] = 0x2302  # ⌂
    for k in range(800, 806):
        specials[k] = [0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD][k - 800]
    for code in sorted(specials):
        if code == 506:
            continue
        lines.append(f'{code} U+{specials[code]:04X}')
    lines.append('506 solid')
    return '\n'.join(lines) + '\n'


def main(art):
    def write(name, content):
        os.makedirs(os.path.join(art, 'bmp'), exist_ok=True)
        with open(os.path.join(art, 'bmp', name), 'w', encoding='utf-8', newline='\n') as f:
            f.write(content)

    for flags, (plain_id, live_id) in PICTURES.items():
        for live, pid in ((False, plain_id), (True, live_id)):
            w, h, body = controller(flags, live)
            write(f'{pid}-controller-{flags}-{"live" if live else "plain"}.svg', svg(w, h, body))
    write('653-display-unit.svg', display_unit())
    for k in range(8):
        write(f'{HIGHLIGHT_IDS[k]}-key-{k}-pressed.svg', highlight(k))
    write('678-input-on.svg', terminal(True))
    write('677-input-off.svg', terminal(False))
    write('680-lamp-on.svg', lamp(True, 19))
    write('679-lamp-off.svg', lamp(False, 19))
    write('682-status-lit.svg', status_lamp(True))
    write('681-status-dark.svg', status_lamp(False))
    write('656-adjust-select-pressed.svg', adjust_button('<'))
    write('660-adjust-down-pressed.svg', adjust_button('-'))
    write('658-adjust-up-pressed.svg', adjust_button('+'))
    for units, pid in ((1, 683), (2, 684), (3, 685)):
        write(f'{pid}-expansion-{units}.svg', strip(units))
    for g, pid in ((0, 686), (1, 687), (2, 688)):
        write(f'{pid}-expansion-outputs-{g + 1}.svg', output_part(g))
    w, h, body = controller(0, False)
    write('870-model-small.svg', scaled('small', 132, 189, w, h, body))
    write('871-model-large.svg', scaled('large', 198, 283, w, h, body))
    os.makedirs(os.path.join(art, 'lcd'), exist_ok=True)
    with open(os.path.join(art, 'lcd', 'codes.txt'), 'w', newline='\n') as f:
        f.write(lcd_codes())
