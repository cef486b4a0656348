// Parses an animated cursor with the npm package ani-cursor and prints what it found as JSON.
// usage: node ani_cursor_check.js FILE   (NODE_PATH must reach the package)
const fs = require("fs");
const { parseAni } = require("ani-cursor/dist/parser");
const ani = parseAni(new Uint8Array(fs.readFileSync(process.argv[2])));
console.log(JSON.stringify({
  frames: ani.metadata.nFrames,
  steps: ani.metadata.nSteps,
  rate: ani.rate,
  seq: ani.seq,
  // The package keeps the zero bytes that end and pad a RIFF text.
  title: ani.title && ani.title.replace(/\0+$/, ""),
  artist: ani.artist && ani.artist.replace(/\0+$/, ""),
  images: ani.images.length,
}));
