#!/usr/bin/env python3
"""Writes the controller model family: res/data/Tarvik.typ and the three model description
files (UTF-8 sources; the build converts the Chinese ones to GBK and Big5).

The catalogue index decides a model's feature flags (fixed table of the program):
  2 separate display unit, 4 PWM, 8 high-speed inputs instead of analog inputs,
  16 large unit (12 I, 8 Q, 4 analog channels), 32 link blocks, 64 economy unit (no expansion).
Run it after changing the family; commit its output.
"""
import os
import sys

FLAGS = [8, 0, 64, 4, 10, 2, 6, 24, 16, 80, 20, 26, 18, 22, 48, 52, 66, 82]
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'res', 'data')


def model(flags):
    large = bool(flags & 16)
    hs = bool(flags & 8)
    name = 'TKR' + ('20' if large else '12') + '-' + ('H' if hs else 'A')
    if flags & 4:
        name += 'P'
    if flags & 32:
        name += 'L'
    if flags & 64:
        name += 'E'
    if flags & 2:
        name += 'D'
    counts = {
        'Input': 12 if large else 8,
        'Analog input': 0 if hs else (4 if large else 2),
        'Output': 8 if large else 4,
        'Marker': 15,
        'N Marker': 15,
        'X': 0 if flags & 64 else 12,
        'Y': 0 if flags & 64 else 12,
        'L': 8 if flags & 32 else 0,
        'H': 15,
        'PWM': 2 if flags & 4 else 0,
        'Shift': 1,
        'RTC': 15,
        'Timer': 15,
        'Counter': 15,
        'Comparator Analog': 15,
        '1KHz Input': 2 if hs else 0,
    }
    return name, counts


def describe(lang, flags, name, c):
    large = bool(flags & 16)
    hs = bool(flags & 8)
    if lang == 'en':
        lines = [
            f"{name}  {'large' if large else 'compact'} controller",
            'Supply: 24 V DC',
            (f"Inputs: {c['Input']} I, {c['1KHz Input']} of them 1 kHz" if hs else
             f"Inputs: {c['Input']} I, {c['Analog input']} of them 0-10 V"),
            f"Outputs: {c['Output']} relays Q",
            'Display: separate unit, 8 keys' if flags & 2 else 'Display: built-in LCD, 8 keys',
            'Expansion: none' if flags & 64 else 'Expansion: 3 units, 12 X and 12 Y',
            f"PWM outputs: {c['PWM']}" if c['PWM'] else 'PWM outputs: none',
            f"Link blocks: {c['L']}" if c['L'] else 'Link blocks: none',
            f"Timers {c['Timer']}, counters {c['Counter']}, RTC {c['RTC']}",
            f"Comparators {c['Comparator Analog']}, markers {c['Marker']} M, {c['N Marker']} N",
            f"HMI screens {c['H']}, shift blocks {c['Shift']}",
        ]
    elif lang == 'zh_CN':
        lines = [
            f"{name}  {'大型' if large else '紧凑型'}控制器",
            '电源：直流 24 V',
            (f"输入：{c['Input']} 点 I，其中 {c['1KHz Input']} 点 1 kHz" if hs else
             f"输入：{c['Input']} 点 I，其中 {c['Analog input']} 点 0-10 V"),
            f"输出：{c['Output']} 点继电器 Q",
            '显示：独立显示单元，8 键' if flags & 2 else '显示：内置液晶屏，8 键',
            '扩展：无' if flags & 64 else '扩展：3 个单元，12 X 和 12 Y',
            f"PWM 输出：{c['PWM']} 路" if c['PWM'] else 'PWM 输出：无',
            f"连接块：{c['L']} 个" if c['L'] else '连接块：无',
            f"定时器 {c['Timer']}，计数器 {c['Counter']}，时钟 {c['RTC']}",
            f"比较器 {c['Comparator Analog']}，中间继电器 {c['Marker']} M，{c['N Marker']} N",
            f"HMI 画面 {c['H']}，移位块 {c['Shift']}",
        ]
    else:
        lines = [
            f"{name}  {'大型' if large else '緊湊型'}控制器",
            '電源：直流 24 V',
            (f"輸入：{c['Input']} 點 I，其中 {c['1KHz Input']} 點 1 kHz" if hs else
             f"輸入：{c['Input']} 點 I，其中 {c['Analog input']} 點 0-10 V"),
            f"輸出：{c['Output']} 點繼電器 Q",
            '顯示：獨立顯示單元，8 鍵' if flags & 2 else '顯示：內建液晶屏，8 鍵',
            '擴充：無' if flags & 64 else '擴充：3 個單元，12 X 和 12 Y',
            f"PWM 輸出：{c['PWM']} 路" if c['PWM'] else 'PWM 輸出：無',
            f"連接塊：{c['L']} 個" if c['L'] else '連接塊：無',
            f"計時器 {c['Timer']}，計數器 {c['Counter']}，時鐘 {c['RTC']}",
            f"比較器 {c['Comparator Analog']}，輔助繼電器 {c['Marker']} M，{c['N Marker']} N",
            f"HMI 畫面 {c['H']}，移位塊 {c['Shift']}",
        ]
    assert len(lines) == 11
    encoding = {'en': 'cp1252', 'zh_CN': 'gbk', 'zh_TW': 'big5'}[lang]
    for line in lines:
        size = len(line.encode(encoding))
        if size > 41:
            sys.exit(f'{lang}: line longer than 41 bytes ({size}): {line}')
    return lines


def main():
    os.makedirs(OUT, exist_ok=True)
    typ = []
    spe = {'en': ['Total=18'], 'zh_CN': ['Total=18'], 'zh_TW': ['Total=18']}
    for flags in FLAGS:
        name, counts = model(flags)
        assert len(name) <= 19 and ' ' not in name
        typ.append(f'Mode={name}')
        typ += [f'{key}={value}' for key, value in counts.items()]
        typ.append('')
        for lang in spe:
            spe[lang] += describe(lang, flags, name, counts)
    files = {
        'Tarvik.typ': typ,
        'Tarvik.spe': spe['en'],
        'Quill_Symplified.spe.txt': spe['zh_CN'],
        'Quill_Traditional.spe.txt': spe['zh_TW'],
    }
    for file_name, lines in files.items():
        with open(os.path.join(OUT, file_name), 'w', encoding='utf-8', newline='\n') as f:
            f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
