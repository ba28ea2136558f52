// The top left `width` by `height` pixels of a PNG image of 8-bit samples, not interlaced, as a
// PNG of its own: WebKit's driver photographs the whole window, of which the page's frame is
// that corner.
import zlib from 'node:zlib';

const CRC_TABLE = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

const paeth = (a, b, c) => {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

export function cropPng(png, width, height) {
  let at = 8;
  let header = null;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = body;
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const fullWidth = header.readUInt32BE(0);
  const fullHeight = header.readUInt32BE(4);
  const [depth, colour, , , interlace] = header.subarray(8, 13);
  const channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error('cropPng: an unusual PNG');
  const pixel = channels;
  const stride = fullWidth * pixel;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const rows = Math.min(height, fullHeight);
  const keep = Math.min(width, fullWidth) * pixel;
  const out = Buffer.alloc(rows * (keep + 1));
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < rows; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const left = x >= pixel ? row[x - pixel] : 0;
      const up = previous[x];
      const upLeft = x >= pixel ? previous[x - pixel] : 0;
      const add = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      row[x] = (row[x] + add) & 0xff;
    }
    row.copy(out, y * (keep + 1) + 1, 0, keep);  // filter 0: the row as it is
    previous = row;
  }
  const newHeader = Buffer.from(header);
  newHeader.writeUInt32BE(keep / pixel, 0);
  newHeader.writeUInt32BE(rows, 4);
  return Buffer.concat([png.subarray(0, 8), chunk('IHDR', newHeader),
    chunk('IDAT', zlib.deflateSync(out)), chunk('IEND', Buffer.alloc(0))]);
}
