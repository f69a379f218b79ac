// Documents given as bytes: every kind of view, in plain and shared memory.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

// Padded to a multiple of eight bytes, so that a view of any kind holds it.
const doc = '{"version":"https://jsonfeed.org/version/1","title":"T","items":[]}';
const padded = doc.padEnd(Math.ceil(doc.length / 8) * 8, ' ');
const expected = parse(doc);
delete expected.id;

// A feed read from bytes, without its random id.
function read(...args) {
  const feed = parse(...args);
  delete feed.id;
  return feed;
}

// A buffer of `Kind` holding `padded` at byte offset 8, with bytes before
// and after the view that make any misread length fail the parse: a view
// read too long takes the closing brackets, one read too short cuts the
// JSON.
function view(Kind, Buffer = ArrayBuffer) {
  const bytes = new TextEncoder().encode(padded);
  const buffer = new Buffer(8 + bytes.length + 8);
  const all = new Uint8Array(buffer);
  all.fill(0x5d);  // ']'
  all.set(bytes, 8);
  if (Kind === DataView) return new DataView(buffer, 8, bytes.length);
  return new Kind(buffer, 8, bytes.length / Kind.BYTES_PER_ELEMENT);
}

const kinds = [Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array,
  Uint32Array, Float32Array, Float64Array, BigInt64Array, BigUint64Array, DataView, Buffer];
if (typeof globalThis.Float16Array === 'function') kinds.push(globalThis.Float16Array);

test('every kind of view is read for its own bytes, in plain and shared memory', () => {
  for (const Kind of kinds) {
    for (const Memory of [ArrayBuffer, SharedArrayBuffer]) {
      const content = Kind === Buffer ? Buffer.from(view(Uint8Array, Memory).buffer, 8, padded.length)
        : view(Kind, Memory);
      assert.deepEqual(read(content), expected, `${Kind.name} over ${Memory.name}`);
    }
  }
  assert.deepEqual(read(new TextEncoder().encode(doc).buffer), expected, 'ArrayBuffer');
});
