#!/ usr / bin / python3
"""Independent look at an image file for the image I/O tests: prints what PIL sees as JSON
and, when a second argument is given, writes every frame's pixels there as raw RGBA."""
import json
import sys

from PIL import Image

path = sys.argv[1]
out = sys.argv[2] if len(sys.argv) > 2 else None
im = Image.open(path)
report = {
    "format": im.format,
    "mode": im.mode,
    "width": im.size[0],
    "height": im.size[1],
    "frames": getattr(im, "n_frames", 1),
    "palette_size": len(im.getpalette()) // 3 if im.mode == "P" and im.getpalette() else 0,
    "info": {k: (v if isinstance(v, (int, float, str)) else repr(v)) for k, v in im.info.items()
             if k not in ("icc_profile", "exif", "extension", "comment")},
}
if "dpi" in im.info:
    dpi = im.info["dpi"]
    report["dpi"] = [float(v) for v in dpi] if isinstance(dpi, tuple) else [float(dpi), float(dpi)]
durations = []
pixels = bytearray()
if report["format"] not in ("WMF",):
    for i in range(report["frames"]):
        im.seek(i)
        durations.append(im.info.get("duration", 0))
        pixels += im.convert("RGBA").tobytes()
    if "transparency" in im.info:
        report["transparency"] = im.info["transparency"] if isinstance(im.info["transparency"], int) else repr(im.info["transparency"])
report["durations"] = durations
if out:
    with open(out, "wb") as f:
        f.write(pixels)
print(json.dumps(report))
