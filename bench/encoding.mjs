// node bench/encoding.mjs: what byte input costs.
//
// 1. A UTF-8 feed given as a Buffer against the same feed as a string: the
//    string has to be copied out of the engine as UTF-8, the Buffer is read
//    where it is, so bytes should be at least as fast.
// 2. Feeds in the multi-byte encodings (and windows-1251), decoded by our
//    own decoders (parse of the bytes with the charset) against decoding
//    them with Node's TextDecoder first and parsing the string, which is
//    the least a TextDecoder-based design would cost. The same feed as
//    UTF-8 bytes is the baseline without any decoding.
//
// The legacy bytes are written from the Encoding Standard's index tables in
// ../shared/reference/whatwg-encoding; without them part 2 is skipped.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from '../lib/index.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const reference = join(root, '..', 'shared', 'reference', 'whatwg-encoding');
const ROUNDS = Number(process.argv[2] ?? 40);

function median(fn) {
  for (let i = 0; i < 5; i++) fn();
  const times = [];
  for (let i = 0; i < ROUNDS; i++) {
    const start = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[times.length >> 1];
}

// An Atom feed of `count` entries whose texts are `words` repeated.
function atom(words, count) {
  const parts = ['<?xml version="1.0"?>\n<feed xmlns="http://www.w3.org/2005/Atom">',
    `<title>${words}</title><id>urn:x-bench</id>`];
  for (let i = 0; i < count; i++) {
    parts.push(`<entry><id>urn:x-bench:${i}</id><title>${words} ${i}</title>`
      + `<link href="https://example.org/posts/${i}"/><updated>2024-01-01T00:00:00Z</updated>`
      + `<summary>${words} ${words} ${words}</summary>`
      + `<content type="html">&lt;p&gt;${words.repeat(6)}&lt;/p&gt;</content></entry>`);
  }
  parts.push('</feed>');
  return parts.join('\n');
}

const row = (name, ms, base) => console.log(`${name.padEnd(46)} ${ms.toFixed(2).padStart(8)} ms`
  + (base ? `  ${(ms / base).toFixed(2)}x` : ''));

console.log(`median of ${ROUNDS} calls\n`);
{
  const text = atom('Notes on warp and weft, with caf\u00e9 cr\u00e8me and \u201cquotes\u201d', 2000);
  const bytes = Buffer.from(text);
  console.log(`UTF-8 Atom feed, ${(bytes.length / 1e6).toFixed(2)} MB`);
  const asString = median(() => parse(text));
  row('parse(string)', asString);
  row('parse(Buffer)', median(() => parse(bytes)), asString);
  row('parse(ArrayBuffer)', median(() => parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length))), asString);
  console.log();
}

function reverseIndex(name) {
  const map = new Map();
  for (const line of readFileSync(join(reference, `index-${name}.txt`), 'utf8').split('\n')) {
    const m = /^\s*(\d+)\s+0x([0-9A-Fa-f]+)/.exec(line);
    if (m && !map.has(parseInt(m[2], 16))) map.set(parseInt(m[2], 16), Number(m[1]));
  }
  return map;
}

// Encoders for text whose every non-ASCII character is in the index.
function encoder(index, toBytes) {
  const map = reverseIndex(index);
  return (text) => {
    const out = [];
    for (const ch of text) {
      const cp = ch.codePointAt(0);
      if (cp < 0x80) out.push(cp);
      else out.push(...toBytes(map.get(cp)));
    }
    return Buffer.from(out);
  };
}

if (!existsSync(reference)) {
  console.log(`${reference} not found: skipping the legacy encodings`);
} else {
  const legacy = [
    ['Shift_JIS', '\u65e5\u672c\u8a9e\u306e\u30cb\u30e5\u30fc\u30b9\u3068\u8a18\u4e8b', encoder('jis0208', (p) => {
      const l = Math.floor(p / 188);
      const t = p % 188;
      return [l + (l < 0x1f ? 0x81 : 0xc1), t + (t < 0x3f ? 0x40 : 0x41)];
    })],
    ['EUC-JP', '\u65e5\u672c\u8a9e\u306e\u30cb\u30e5\u30fc\u30b9\u3068\u8a18\u4e8b',
      encoder('jis0208', (p) => [Math.floor(p / 94) + 0xa1, (p % 94) + 0xa1])],
    ['GBK', '\u4e2d\u6587\u65b0\u95fb\u548c\u6587\u7ae0', encoder('gb18030', (p) => {
      const t = p % 190;
      return [Math.floor(p / 190) + 0x81, t + (t < 0x3f ? 0x40 : 0x41)];
    })],
    ['Big5', '\u4e2d\u6587\u65b0\u805e\u548c\u6587\u7ae0', encoder('big5', (p) => {
      const t = p % 157;
      return [Math.floor(p / 157) + 0x81, t + (t < 0x3f ? 0x40 : 0x62)];
    })],
    ['EUC-KR', '\ud55c\uad6d\uc5b4 \ub274\uc2a4\uc640 \uae30\uc0ac',
      encoder('euc-kr', (p) => [Math.floor(p / 190) + 0x81, (p % 190) + 0x41])],
    ['windows-1251', '\u041d\u043e\u0432\u043e\u0441\u0442\u0438 \u0438 \u0441\u0442\u0430\u0442\u044c\u0438',
      encoder('windows-1251', (p) => [p + 0x80])],
  ];
  for (const [label, words, encode] of legacy) {
    const text = atom(words, 2000);
    const bytes = encode(text);
    const utf8 = Buffer.from(text);
    const contentType = `application/atom+xml; charset=${label}`;
    const decoder = new TextDecoder(label);
    if (decoder.decode(bytes) !== text) throw new Error(`${label}: the generated bytes do not round-trip`);
    console.log(`${label} Atom feed, ${(bytes.length / 1e6).toFixed(2)} MB (${(utf8.length / 1e6).toFixed(2)} MB as UTF-8)`);
    const native = median(() => parse(bytes, null, { contentType }));
    row('parse(bytes, charset): our decoder', native);
    row('parse(new TextDecoder().decode(bytes))', median(() => parse(decoder.decode(bytes))), native);
    row('  of which TextDecoder.decode alone', median(() => decoder.decode(bytes)), native);
    row('parse(the same feed as UTF-8 bytes)', median(() => parse(utf8)), native);
    console.log();
  }
}
