# Writes the four preset palettes of the colour drop-down (JASC-PAL, CR LF). Each of the 16
# grid columns is one hue, its 16 rows run from dark to light, so a column of the 16 x 16 grid
# reads as one shade family; gray.pal is the plain ramp 0..255.
#   /usr/bin/python3 make_palettes.py
import colorsys


def write(name, entries):
    with open(name, 'wb') as f:
        f.write(b'JASC-PAL\r\n0100\r\n256\r\n')
        for r, g, b in entries:
            f.write(b'%d %d %d\r\n' % (r, g, b))


def ramp(hues, sat, light_lo, light_hi):
    out = []
    for c in range(16):
        h = hues[c % len(hues)]
        s = sat[c % len(sat)]
        for r in range(16):
            l = light_lo + (light_hi - light_lo) * r / 15
            out.append(tuple(int(round(v * 255)) for v in colorsys.hls_to_rgb(h, l, s)))
    return out


write('brown.pal', ramp([0.05, 0.06, 0.07, 0.08, 0.09, 0.10, 0.11, 0.12], [0.35, 0.5, 0.65, 0.8], 0.06, 0.85))
write('flesh.pal', ramp([0.03, 0.04, 0.05, 0.06, 0.07, 0.08], [0.3, 0.45, 0.6], 0.2, 0.93))
write('blue.pal', ramp([0.45, 0.5, 0.55, 0.58, 0.61, 0.64, 0.67, 0.72], [0.4, 0.6, 0.8, 1.0], 0.08, 0.9))
write('gray.pal', [(i, i, i) for i in range(256)])
