#!/usr/bin/env python3
"""Writes the SVG sources of the pictures under res/art/ (block pictures, type strip, tool bar
buttons, cursors, front panels) and the LCD character table res/art/lcd/codes.txt.

The SVGs are committed; the build rasterises them (tools/artgen.cpp). Run this script after
changing a drawing here, and commit its output. Every SVG declares its exact pixel size.
"""
import math
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, '..', 'res', 'art'))
FONT = "DejaVu Sans"

# Block picture states: off (black on white), on (online: red), alt (simulation: green).
STATES = {
    'off': {'ink': '#000000', 'fill': '#ffffff', 'accent': '#000000'},
    'on': {'ink': '#b00000', 'fill': '#ffe4e4', 'accent': '#d00000'},
    'alt': {'ink': '#006000', 'fill': '#dcf5dc', 'accent': '#008000'},
}


def svg(width, height, body, view=None):
    view = view or f'0 0 {width} {height}'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{view}">\n{body}</svg>\n')


def text(x, y, s, size, color, weight='bold', anchor='middle', family=FONT):
    s = s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    return (f'  <text x="{x}" y="{y}" font-family="{family}" font-size="{size}" '
            f'font-weight="{weight}" fill="{color}" text-anchor="{anchor}">{s}</text>\n')


def line(x1, y1, x2, y2, color, width=2.0):
    return (f'  <line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{color}" '
            f'stroke-width="{width}" stroke-linecap="square"/>\n')


def path(d, color, width=2.0, fill='none'):
    return (f'  <path d="{d}" stroke="{color}" stroke-width="{width}" fill="{fill}" '
            f'stroke-linejoin="round"/>\n')


def rect(x, y, w, h, color, fill, width=2.0, rx=0):
    return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" stroke="{color}" '
            f'stroke-width="{width}" fill="{fill}"/>\n')


def circle(cx, cy, r, color, fill, width=2.0):
    return (f'  <circle cx="{cx}" cy="{cy}" r="{r}" stroke="{color}" stroke-width="{width}" '
            f'fill="{fill}"/>\n')


def write(folder, name, content):
    os.makedirs(os.path.join(ART, folder), exist_ok=True)
    with open(os.path.join(ART, folder, name), 'w', encoding='utf-8', newline='\n') as f:
        f.write(content)


# ---------------------------------------------------------------------------------------------
# Block pictures: drawn in diagram units (60 x 60), rendered at 48 x 48. The box spans the hit
# area (x 6..54); pins stand on the square's edges at the y the pin layout gives them.
# ---------------------------------------------------------------------------------------------
BOX = (10, 4, 40, 52)  # x, y, w, h of the function box


def block_frame(s, inputs, outputs, negated=()):
    c = STATES[s]
    x, y, w, h = BOX
    body = rect(x, y, w, h, c['ink'], c['fill'], 2.2)
    for py in inputs:
        body += line(0, py, x, py, c['ink'], 2.2)
    for py in outputs:
        if py in negated:
            body += circle(x + w + 3.5, py, 3.2, c['ink'], '#ffffff', 2.0)
            body += line(x + w + 7, py, 60, py, c['ink'], 2.2)
        else:
            body += line(x + w, py, 60, py, c['ink'], 2.2)
    return body


def io_block(s, label, has_input, has_output, glyph=''):
    """Operand blocks: a rounded box with the operand letter and a small symbol."""
    c = STATES[s]
    body = rect(10, 10, 40, 40, c['ink'], c['fill'], 2.2, rx=5)
    if has_input:
        body += line(0, 30, 10, 30, c['ink'], 2.2)
    if has_output:
        body += line(50, 30, 60, 30, c['ink'], 2.2)
    size = 20 if len(label) == 1 else (15 if len(label) == 2 else 11)
    body += text(30, 34 if glyph else 37, label, size, c['ink'])
    body += glyph
    return body


def contact_glyph(s):
    c = STATES[s]
    # a normally open contact: two bars
    return line(23, 44, 23, 49, c['accent'], 1.6) + line(37, 44, 37, 49, c['accent'], 1.6) + \
        line(16, 46.5, 23, 46.5, c['accent'], 1.4) + line(37, 46.5, 44, 46.5, c['accent'], 1.4)


def coil_glyph(s):
    c = STATES[s]
    return path('M25 42 Q21 46.5 25 51', c['accent'], 1.6) + path('M35 42 Q39 46.5 35 51',
                                                                      c['accent'], 1.6)


def wave_glyph(s, kind):
    c = STATES[s]
    if kind == 'square':
        return path('M15 48 h5 v-6 h5 v6 h5 v-6 h5 v6 h5', c['accent'], 1.5)
    if kind == 'sine':
        return path('M15 45 Q19 39 23 45 T31 45 T39 45 T47 45', c['accent'], 1.5)
    if kind == 'pwm':
        return path('M14 48 h3 v-6 h9 v6 h3 v-6 h4 v6 h10', c['accent'], 1.5)
    return ''


def gate(symbol, negate=False, edge=False, inputs=(15, 30, 45)):
    def draw(s):
        c = STATES[s]
        body = block_frame(s, inputs, (30,), negated=(30,) if negate else ())
        body += text(30, 30 if edge else 37, symbol, 17 if len(symbol) > 1 else 21, c['ink'])
        if edge:
            body += path('M21 49 h6 v-9 h6', c['accent'], 1.8)
            body += path('M25 44 l2 -4 l2 4', c['accent'], 1.4)
        return body
    return draw


def not_gate(s):
    c = STATES[s]
    body = block_frame(s, (30,), (30,), negated=(30,))
    return body + text(30, 38, '1', 21, c['ink'])


def pin_label(x, y, s, color, anchor='start'):
    return text(x, y, s, 8, color, weight='normal', anchor=anchor)


def rs_block(s):
    c = STATES[s]
    body = block_frame(s, (20, 40), (30,))
    body += pin_label(12, 23, 'S', c['ink']) + pin_label(12, 43, 'R', c['ink'])
    body += text(32, 35, 'RS', 13, c['ink'])
    return body


def pulse_block(s):
    c = STATES[s]
    body = block_frame(s, (30,), (30,))
    body += text(30, 24, 'P', 13, c['ink'])
    body += path('M16 44 h8 v-10 h4 v10 h16', c['accent'], 1.8)
    return body


def edge_block(rising):
    def draw(s):
        c = STATES[s]
        body = block_frame(s, (30,), (30,))
        body += text(30, 24, 'D' if rising else 'd', 14, c['ink'])
        if rising:
            body += path('M16 46 h10 v-12 h14', c['accent'], 1.8)
            body += path('M22.5 41 l3.5 -6 l3.5 6', c['accent'], 1.4)
        else:
            body += path('M16 34 h10 v12 h14', c['accent'], 1.8)
            body += path('M22.5 39 l3.5 6 l3.5 -6', c['accent'], 1.4)
        return body
    return draw


def timer_block(variant):
    # variant 'a': modes 0 and 4 (inputs at 20, 40); 'b': other modes (15, 30, 45);
    # '6': mode 6 (inputs 15, 30, 45; outputs 15, 30, 45). Outside mode 6 the outputs are 20 and 40.
    def draw(s):
        c = STATES[s]
        ins = (20, 40) if variant == 'a' else (15, 30, 45)
        outs = (15, 30, 45) if variant == '6' else (20, 40)
        body = block_frame(s, ins, outs)
        body += circle(30, 22, 9, c['accent'], '#ffffff', 1.8)
        body += line(30, 22, 30, 16, c['accent'], 1.6) + line(30, 22, 34, 24, c['accent'], 1.6)
        if variant == 'a':
            body += path('M15 50 h5 v-7 h10 v7 h15', c['ink'], 1.4)
            body += path('M22 50 h0', c['ink'], 1.0)
        elif variant == 'b':
            body += path('M15 50 h4 v-7 h4 v7 h4 v-7 h4 v7 h4 v-7 h4 v7 h4', c['ink'], 1.4)
        else:
            body += path('M15 50 h6 v-7 h8 v7 h6 v-7 h8 v7', c['ink'], 1.4)
        body += text(30, 41 if variant != '6' else 40, 'T', 9, c['ink'])
        return body
    return draw


def counter_block(mode7):
    def draw(s):
        c = STATES[s]
        # The pin points: y + 3.75, 15, 27.5, 40, 52.5 truncated in mode 7, y + 12k otherwise.
        ins = (3, 15, 27, 40, 52) if mode7 else (12, 24, 36, 48)
        body = block_frame(s, (), (20, 40))
        for py in ins:
            body += line(0, py, 10, py, c['ink'], 2.0)
        body += text(30, 28, 'C', 17, c['ink'])
        body += text(30, 46, 'Hz' if mode7 else '+/-', 10, c['accent'])
        return body
    return draw


def rtc_block(s):
    c = STATES[s]
    body = block_frame(s, (30,), (30,))
    body += circle(30, 27, 13, c['ink'], '#ffffff', 2.0)
    for k in range(12):
        a = k * math.pi / 6
        body += line(30 + 10.5 * math.sin(a), 27 - 10.5 * math.cos(a), 30 + 12 * math.sin(a),
                     27 - 12 * math.cos(a), c['ink'], 1.2)
    body += line(30, 27, 30, 19, c['accent'], 1.8) + line(30, 27, 36, 30, c['accent'], 1.8)
    body += text(30, 52, 'RTC', 8, c['ink'])
    return body


def compare_block(variant):
    def draw(s):
        c = STATES[s]
        ins = (12, 24, 36, 48) if variant == 'a' else (15, 30, 45)
        body = block_frame(s, ins, (30,))
        body += text(31, 27, 'A', 15, c['ink'])
        body += text(31, 45, 'Ax-Ay' if variant == 'a' else 'Ax:R', 8, c['accent'])
        return body
    return draw


def pwm_block(s):
    c = STATES[s]
    body = block_frame(s, (12, 24, 36, 48), ())
    body += text(30, 27, 'PWM', 11, c['ink'])
    body += wave_glyph(s, 'pwm')
    return body


def shift_block(s):
    c = STATES[s]
    body = block_frame(s, (20, 40), ())
    body += text(30, 25, 'S', 15, c['ink'])
    body += path('M16 40 h22 M33 35 l6 5 l-6 5', c['accent'], 1.8)
    body += path('M16 48 h22 M33 43 l6 5 l-6 5', c['accent'], 1.2)
    return body


def link_block(s):
    c = STATES[s]
    body = block_frame(s, (30,), ())
    body += text(30, 26, 'L', 15, c['ink'])
    body += path('M16 42 h28 M21 37 l-5 5 l5 5 M39 37 l5 5 l-5 5', c['accent'], 1.8)
    return body


def hmi_block(s):
    c = STATES[s]
    body = block_frame(s, (30,), ())
    body += rect(15, 12, 30, 20, c['ink'], '#ffffff', 1.8, rx=1)
    body += line(18, 19, 38, 19, c['accent'], 1.4) + line(18, 25, 32, 25, c['accent'], 1.4)
    body += text(30, 49, 'HMI', 10, c['ink'])
    return body


def constant_block(value):
    def draw(s):
        c = STATES[s]
        body = rect(10, 10, 40, 40, c['ink'], c['fill'], 2.2, rx=5)
        body += line(50, 30, 60, 30, c['ink'], 2.2)
        body += text(30, 38, value, 22, c['ink'])
        return body
    return draw


def operand(label, has_input, glyph_kind):
    def draw(s):
        glyph = {'contact': contact_glyph, 'coil': coil_glyph}.get(glyph_kind)
        g = glyph(s) if glyph else (wave_glyph(s, glyph_kind) if glyph_kind else '')
        # Every operand block has an output pin: the coils (Q, Y, M, N) serve as contacts too.
        return io_block(s, label, has_input, True, g)
    return draw


def split_block(value):
    # 48 x 24 units: input at (0, 12), output at (48, 12).
    def draw(s):
        c = STATES[s]
        if value == 0:  # entry half: the wire ends in a connector
            body = line(0, 12, 30, 12, c['ink'], 2.2)
            body += path('M26 6 l8 6 l-8 6', c['ink'], 2.0)
            body += circle(40, 12, 5, c['ink'], c['fill'], 2.0)
        else:  # exit half: the wire continues from a connector
            body = circle(8, 12, 5, c['ink'], c['fill'], 2.0)
            body += line(13, 12, 48, 12, c['ink'], 2.2)
            body += path('M30 6 l8 6 l-8 6', c['ink'], 2.0)
        return body
    return draw


# type, name, (off, on, alt), drawing; the type picture strip uses the index given.
BLOCKS = [
    ('input', (205, 601, 534), operand('I', False, 'contact')),
    ('ainput', (206, None, None), operand('Ai', False, 'sine')),
    ('hsinput', (517, None, None), operand('HS', False, 'square')),
    ('output', (207, 618, 210), operand('Q', True, 'coil')),
    ('x', (219, 628, 552), operand('X', False, 'contact')),
    ('y', (221, 629, 222), operand('Y', True, 'coil')),
    ('marker', (212, 612, 214), operand('M', True, 'coil')),
    ('nmarker', (743, 744, 745), operand('N', True, 'coil')),
    ('hmi', (225, 610, 532), hmi_block),
    ('shift', (781, 783, 782), shift_block),
    ('link', (577, 611, 535), link_block),
    ('high', (630, 632, 631), constant_block('1')),
    ('low', (633, None, None), constant_block('0')),
    ('pulse', (195, 620, 544), pulse_block),
    ('rs', (597, 621, 598), rs_block),
    ('rising', (198, 609, 531), edge_block(True)),
    ('falling', (199, 608, 530), edge_block(False)),
    ('and', (231, 604, 526), gate('&')),
    ('and-edge', (188, 605, 527), gate('&', edge=True)),
    ('nand', (189, 614, 537), gate('&', negate=True)),
    ('nand-edge', (190, 613, 538), gate('&', negate=True, edge=True)),
    ('or', (191, 617, 541), gate('≥1')),
    ('nor', (192, 615, 539), gate('≥1', negate=True)),
    ('xor', (193, 627, 553), gate('=1', inputs=(20, 40))),
    ('not', (194, 616, 540), not_gate),
    ('pwm', (230, 619, 543), pwm_block),
    ('rtc', (202, 622, 546), rtc_block),
    ('timer', (200, 625, 550), timer_block('a')),
    ('timer-mode6', (950, 952, 951), timer_block('6')),
    ('timer-two-inputs', (234, 626, 551), timer_block('b')),
    ('counter-window', (515, 607, 529), counter_block(True)),
    ('counter', (201, 606, 528), counter_block(False)),
    ('compare', (203, 602, 523), compare_block('a')),
    ('compare-ref', (245, 603, 525), compare_block('b')),
]
SPLITS = [('junction-entry', (574, 623, 548), split_block(0)),
          ('junction-exit', (575, 624, 549), split_block(1))]

# Type picture strip 570: index -> block name (off picture).
STRIP = ['timer', 'timer-two-inputs', 'counter', 'counter-window', 'rtc', 'compare-ref',
         'compare', 'pulse', 'rs', 'input', 'ainput', 'hsinput', 'output', 'marker', 'nmarker',
         'high', 'low', 'x', 'y', 'hmi', 'pwm', 'link', 'and', 'and-edge', 'nand', 'nand-edge',
         'or', 'nor', 'xor', 'not', 'shift']


def write_blocks():
    drawings = {}
    for name, ids, draw in BLOCKS:
        drawings[name] = draw
        for state, pid in zip(('off', 'on', 'alt'), ids):
            if pid is None:
                continue
            write('bmp', f'{pid}-{name}-{state}.svg', svg(48, 48, draw(state), '0 0 60 60'))
    for name, ids, draw in SPLITS:
        for state, pid in zip(('off', 'on', 'alt'), ids):
            write('bmp', f'{pid}-{name}-{state}.svg', svg(48, 24, draw(state), '0 0 48 24'))
    body = ''
    for k, name in enumerate(STRIP):
        body += f'  <g transform="translate({k * 60} 0)">\n{drawings[name]("off")}  </g>\n'
    write('bmp', '570-type-strip.svg', svg(48 * len(STRIP), 48, body, f'0 0 {60 * len(STRIP)} 60'))
    return drawings


# ---------------------------------------------------------------------------------------------
# Small bars and simulation panel pictures
# ---------------------------------------------------------------------------------------------
def write_small():
    write('bmp', '514-lcd-underline.svg',
          svg(13, 2, '  <rect x="0" y="0" width="10" height="2" fill="#000000"/>\n'))
    write('bmp', '513-hmi-cursor-on.svg',
          svg(13, 2, '  <rect x="0" y="0" width="13" height="2" fill="#000000"/>\n'))
    write('bmp', '768-lcd-slot-on.svg',
          svg(20, 2, '  <rect x="0" y="0" width="20" height="2" fill="#0000c0"/>\n'))
    write('bmp', '769-lcd-slot-off.svg',
          svg(20, 2, '  <rect x="0" y="0" width="20" height="2" fill="#ffffff"/>\n'))
    # Simulation panel buttons and lamps (24 x 24).
    write('bmp', '872-sim-button-on.svg', svg(24, 24, rect(2, 2, 20, 20, '#006000', '#30c030', 2, 4)))
    write('bmp', '873-sim-button-off.svg', svg(24, 24, rect(2, 2, 20, 20, '#404040', '#d0d0d0', 2, 4)))
    write('bmp', '874-sim-lamp-on.svg', svg(24, 24, circle(12, 12, 9, '#800000', '#ff3030')))
    write('bmp', '875-sim-lamp-off.svg', svg(24, 24, circle(12, 12, 9, '#404040', '#e0e0e0')))


# ---------------------------------------------------------------------------------------------
# Tool bar buttons, 24 x 24 (drawn on a 24-unit grid)
# ---------------------------------------------------------------------------------------------
INK = '#202020'
BLUE = '#2060c0'
GREEN = '#209020'
RED = '#c02020'


def doc(extra=''):
    return path('M5 2 h10 l5 5 v15 h-15 z', INK, 1.5, '#ffffff') + path('M15 2 v5 h5', INK, 1.2) + extra


def folder():
    return path('M2 6 h7 l2 2 h10 v12 h-19 z', INK, 1.5, '#f0d070')


def disk():
    return rect(3, 3, 18, 18, INK, BLUE, 1.5, 2) + rect(7, 3, 10, 6, INK, '#ffffff', 1.2) + \
        rect(6, 13, 12, 8, INK, '#e0e0e0', 1.2)


def printer():
    return rect(6, 3, 12, 7, INK, '#ffffff', 1.4) + rect(2, 9, 20, 9, INK, '#c0c0c0', 1.5, 2) + \
        rect(6, 15, 12, 7, INK, '#ffffff', 1.4)


def magnifier(sign=''):
    body = circle(10, 10, 6.5, INK, '#e8f0ff', 2) + line(15, 15, 21, 21, INK, 3)
    if sign in '+-' and sign:
        body += line(7, 10, 13, 10, INK, 1.8)
    if sign == '+':
        body += line(10, 7, 10, 13, INK, 1.8)
    if sign == '1':
        body += text(10, 13.5, '1', 9, INK)
    return body


def arrow_curve(left):
    if left:
        return path('M19 17 a7 7 0 0 0 -12 -8', BLUE, 2.2) + path('M5 4 v6 h6', BLUE, 2.2)
    return path('M5 17 a7 7 0 0 1 12 -8', BLUE, 2.2) + path('M19 4 v6 h-6', BLUE, 2.2)


def block_icon(drawings, name):
    return f'  <g transform="scale(0.4)">\n{drawings[name]("off")}  </g>\n'


def buttons(drawings):
    b = {}
    b[32773] = doc(text(12, 19, '+', 11, GREEN))
    b[57600] = doc()
    b[57601] = folder()
    b[57603] = disk()
    b[57607] = printer()
    b[58377] = printer()
    b[57609] = doc(circle(11, 12, 4.5, INK, '#e8f0ff', 1.5) + line(14, 15, 18, 19, INK, 2))
    b[57635] = circle(7, 18, 3.5, INK, 'none', 1.6) + circle(17, 18, 3.5, INK, 'none', 1.6) + \
        line(9, 15, 16, 3, INK, 1.6) + line(15, 15, 8, 3, INK, 1.6)
    b[57634] = rect(3, 3, 11, 14, INK, '#ffffff', 1.4) + rect(10, 7, 11, 14, INK, '#ffffff', 1.4)
    b[57637] = rect(4, 4, 14, 17, INK, '#d0a060', 1.5, 2) + rect(8, 2, 6, 4, INK, '#c0c0c0', 1.2) + \
        rect(10, 10, 11, 12, INK, '#ffffff', 1.4)
    b[32779] = line(5, 5, 19, 19, RED, 3) + line(19, 5, 5, 19, RED, 3)
    b[57643] = arrow_curve(True)
    b[57644] = arrow_curve(False)
    b[57636] = magnifier()
    b[32820] = magnifier('+')
    b[58378] = magnifier('+')
    b[32819] = magnifier('-')
    b[58379] = magnifier('-')
    b[32917] = magnifier('1')
    b[32817] = circle(12, 12, 10, BLUE, BLUE, 1) + text(12, 17, '?', 15, '#ffffff')
    b[32833] = rect(2, 4, 20, 16, INK, '#ffffff', 1.4, 2) + \
        path('M4 16 h4 v-8 h5 v8 h4 v-8 h3', GREEN, 1.8)
    b[32788] = path('M7 4 l12 8 l-12 8 z', GREEN, 1.5, GREEN)
    b[32789] = rect(5, 5, 14, 14, RED, RED, 1.5, 1)
    b[32777] = rect(3, 2, 18, 20, INK, '#d8d8d0', 1.4, 2) + rect(6, 5, 12, 6, INK, '#a0d0a0', 1.2) + \
        circle(9, 16, 2, INK, '#808080', 1) + circle(15, 16, 2, INK, '#808080', 1)
    b[32778] = rect(2, 4, 7, 6, INK, '#ffffff', 1.4) + rect(15, 14, 7, 6, INK, '#ffffff', 1.4) + \
        path('M9 7 h3 v10 h3', INK, 1.4)
    b[32796] = path('M2 12 h6 M16 12 h6', INK, 2) + rect(8, 8, 8, 8, INK, '#c0c0c0', 1.5) + \
        line(10, 6, 10, 8, INK, 1.5) + line(14, 6, 14, 8, INK, 1.5)
    b[32786] = rect(3, 3, 8, 18, INK, '#d8d8d0', 1.3, 1) + rect(13, 7, 9, 11, INK, '#ffffff', 1.3) + \
        path('M11 12 h2', GREEN, 2) + circle(7, 7, 1.6, GREEN, GREEN, 1)
    b[32791] = rect(3, 3, 8, 18, INK, '#d8d8d0', 1.3, 1) + \
        path('M12 12 h9 M17 8 l4 4 l-4 4', BLUE, 2)
    b[32792] = rect(13, 3, 8, 18, INK, '#d8d8d0', 1.3, 1) + \
        path('M3 12 h9 M8 8 l4 4 l-4 4', BLUE, 2)
    b[32831] = rect(3, 3, 18, 18, INK, '#ffffff', 1.4) + ''.join(
        line(6, y, 18, y, INK, 1.4) for y in (8, 12, 16))
    b[32782] = rect(2, 4, 20, 14, INK, '#a0d0a0', 1.5, 2) + line(5, 9, 17, 9, INK, 1.4) + \
        line(5, 13, 13, 13, INK, 1.4) + line(8, 21, 16, 21, INK, 1.5)
    b[32783] = rect(3, 3, 18, 18, INK, '#ffffff', 1.4) + line(3, 9, 21, 9, INK, 1.2) + \
        line(10, 3, 10, 21, INK, 1.2) + line(3, 15, 21, 15, INK, 1.2)
    b[32868] = path('M6 3 v16 l4 -4 l3 6 l2.5 -1.2 l-3 -6 h6 z', INK, 1.4, '#ffffff')
    b[32869] = circle(4, 6, 2, INK, INK, 1) + circle(20, 18, 2, INK, INK, 1) + \
        path('M4 6 h8 v12 h8', BLUE, 2)
    b[32875] = text(12, 19, 'A', 18, INK, family='DejaVu Serif')
    b[32873] = line(2, 12, 22, 12, BLUE, 2) + circle(12, 12, 3.5, INK, INK, 1) + \
        line(12, 3, 12, 8, INK, 1.5) + line(12, 16, 12, 21, INK, 1.5)
    b[32870] = rect(3, 5, 18, 14, INK, '#ffffff', 1.4, 3) + text(12, 16, 'I/O', 8, INK)
    b[32871] = rect(5, 3, 14, 18, INK, '#ffffff', 1.4) + text(12, 16, '&', 11, INK)
    b[32872] = rect(5, 3, 14, 18, INK, '#ffffff', 1.4) + circle(12, 12, 5, INK, 'none', 1.4) + \
        line(12, 12, 12, 8.5, INK, 1.3) + line(12, 12, 14.5, 13, INK, 1.3)
    b[32805] = ''.join(rect(x, y, 6, 6, INK, '#ffffff', 1.3) for x in (3, 15) for y in (3, 15)) + \
        path('M9 6 h6 M9 18 h6', BLUE, 1.5)
    b[32808] = line(3, 3, 21, 3, RED, 2) + rect(4, 5, 6, 12, INK, '#ffffff', 1.3) + \
        rect(14, 5, 6, 8, INK, '#ffffff', 1.3)
    b[32809] = line(3, 21, 21, 21, RED, 2) + rect(4, 7, 6, 12, INK, '#ffffff', 1.3) + \
        rect(14, 11, 6, 8, INK, '#ffffff', 1.3)
    b[32810] = line(3, 3, 3, 21, RED, 2) + rect(5, 4, 12, 6, INK, '#ffffff', 1.3) + \
        rect(5, 14, 8, 6, INK, '#ffffff', 1.3)
    b[32811] = line(21, 3, 21, 21, RED, 2) + rect(7, 4, 12, 6, INK, '#ffffff', 1.3) + \
        rect(11, 14, 8, 6, INK, '#ffffff', 1.3)
    b[58375] = doc(path('M9 9 l5 4 l-5 4 z', INK, 1, INK))
    b[58376] = doc(path('M15 9 l-5 4 l5 4 z', INK, 1, INK))
    b[58373] = line(5, 5, 19, 19, INK, 2.5) + line(19, 5, 5, 19, INK, 2.5)
    tools = {32878: 'input', 32879: 'ainput', 32921: 'hsinput', 32880: 'output', 32883: 'x',
             32884: 'y', 32881: 'marker', 33016: 'nmarker', 32885: 'hmi', 32886: 'pwm',
             33038: 'shift', 32887: 'link', 32977: 'high', 32978: 'low', 32896: 'pulse',
             32971: 'rs', 32899: 'rising', 32900: 'falling', 32901: 'timer', 32907: 'counter',
             32906: 'rtc', 32908: 'compare', 32888: 'and', 32889: 'and-edge', 32890: 'nand',
             32891: 'nand-edge', 32892: 'or', 32893: 'nor', 32894: 'xor', 32895: 'not'}
    for cmd, name in tools.items():
        b[cmd] = block_icon(drawings, name)
    for cmd, body in b.items():
        write('btn', f'{cmd}.svg', svg(24, 24, body))


# ---------------------------------------------------------------------------------------------
# Cursors, 32 x 32, black with a white outline so they read on any background
# ---------------------------------------------------------------------------------------------
def outlined(body_black):
    """Draws the shape twice: a wide white halo, then the black shape."""
    halo = body_black.replace('stroke="#000000"', 'stroke="#ffffff"')
    halo = halo.replace('stroke-width="1.5"', 'stroke-width="4"').replace(
        'stroke-width="2.0"', 'stroke-width="4.5"')
    return halo + body_black


K = '#000000'


def crosshair(cx, cy, size=9):
    return line(cx - size, cy, cx + size, cy, K, 1.5) + line(cx, cy - size, cx, cy + size, K, 1.5)


def cursors():
    c = {}
    hot = {}
    c[248] = outlined(line(12, 4, 12, 24, K, 1.5) + line(8, 4, 16, 4, K, 1.5) +
                      line(8, 24, 16, 24, K, 1.5)) + text(22, 28, 'T', 10, K)
    hot[248] = (12, 14)
    c[249] = outlined(crosshair(10, 10)) + rect(16, 16, 12, 12, K, '#ffffff', 1.5)
    hot[249] = (10, 10)
    c[254] = outlined(crosshair(8, 8, 7) + path('M8 8 h10 v14 h10', K, 2.0))
    hot[254] = (8, 8)
    c[255] = outlined(line(16, 4, 16, 28, K, 2.0) + path('M5 16 h6 M21 16 h6', K, 2.0) +
                      path('M8 12 l-4 4 l4 4 M24 12 l4 4 l-4 4', K, 2.0))
    hot[255] = (16, 16)
    c[256] = outlined(line(4, 16, 28, 16, K, 2.0) + path('M16 5 v6 M16 21 v6', K, 2.0) +
                      path('M12 8 l4 -4 l4 4 M12 24 l4 4 l4 -4', K, 2.0))
    hot[256] = (16, 16)
    hand = ('M11 16 V5 a2 2 0 0 1 4 0 V14 V11 a2 2 0 0 1 4 0 V15 V12 a2 2 0 0 1 4 0 V16 V14 '
            'a2 2 0 0 1 4 0 V22 q0 7 -7 7 h-4 q-4 0 -7 -5 l-4 -6 a2 2 0 0 1 3 -3 z')
    c[567] = path(hand, K, 1.5, '#ffffff')
    hot[567] = (13, 3)
    c[565] = path(hand, K, 1.5, '#ffffff') + path('M1 30 h3 v-5 h3 v5 h3 v-5 h3', '#0000c0', 1.5)
    hot[565] = (13, 3)
    c[576] = outlined(crosshair(10, 10)) + circle(24, 24, 4, K, K, 1.5) + \
        line(16, 24, 31, 24, K, 1.5)
    hot[576] = (10, 10)
    c[760] = path('M3 3 v20 l5 -5 l4 8 l3 -1.5 l-4 -8 h7 z', K, 1.5, '#ffffff') + \
        text(24, 16, '?', 14, K)
    hot[760] = (3, 3)
    c[552] = outlined(crosshair(16, 16, 7)) + rect(22, 22, 8, 8, K, 'none', 1.5)
    hot[552] = (16, 16)
    for cid, body in c.items():
        write('cur', f'{cid}.svg', svg(32, 32, body))
    with open(os.path.join(ART, 'cur', 'hotspots.txt'), 'w', newline='\n') as f:
        f.write('# cursor id, hot spot x, y (pixels)\n')
        for cid in sorted(hot):
            f.write(f'{cid} {hot[cid][0]} {hot[cid][1]}\n')


def main():
    for folder in ('bmp', 'btn', 'cur'):
        shutil.rmtree(os.path.join(ART, folder), ignore_errors=True)
    drawings = write_blocks()
    write_small()
    buttons(drawings)
    cursors()
    try:
        import gen_panels  # front panels and LCD characters
        gen_panels.main(ART)
    except ImportError:
        pass


if __name__ == '__main__':
    main()
