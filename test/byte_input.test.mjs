// Documents given as bytes: every kind of view, views of shared memory, and
// buffers that caller code resizes, transfers or writes while a call reads
// them. Run also against the ASan build (FEEDLOOM_TEST_ADDON), where a read
// of freed memory is a report, not a chance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import v8 from 'node:v8';
import vm from 'node:vm';
import { Worker } from 'node:worker_threads';
import { nativeOnly, parse, parseAsync } from './support/feedloom.mjs';

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');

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

// What a getter of the options does to `buffer` before the bytes are read.
const mutations = {
  resize(buffer) {
    buffer.resize(0);
  },
  transfer(buffer) {
    structuredClone(buffer, { transfer: [buffer] });
    gc();
  },
};

function resizable() {
  const bytes = new TextEncoder().encode(doc);
  const buffer = new ArrayBuffer(bytes.length, { maxByteLength: bytes.length });
  new Uint8Array(buffer).set(bytes);
  return buffer;
}

const emptied = { code: 'GenericFailure', message: 'unable to parse feed: no root element' };

test('parse reads the bytes as they are after every getter of the options ran',
  { skip: nativeOnly('fails to read a view that a getter detached') }, () => {
  for (const [name, mutate] of Object.entries(mutations)) {
    for (const content of [(b) => b, (b) => new Uint8Array(b), (b) => new DataView(b)]) {
      const buffer = resizable();
      const options = { get contentType() { mutate(buffer); return undefined; } };
      assert.throws(() => parse(content(buffer), null, options), emptied, name);
      assert.equal(buffer.byteLength, 0);
    }
  }
});

test('parseAsync copies the bytes only after every getter of the options and the signal ran', async () => {
  const getters = {
    contentType: (mutate, buffer) => ({ get contentType() { mutate(buffer); return undefined; } }),
    signal: (mutate, buffer) => ({ get signal() { mutate(buffer); return new AbortController().signal; } }),
  };
  for (const [name, mutate] of Object.entries(mutations)) {
    for (const [getter, options] of Object.entries(getters)) {
      const buffer = resizable();
      await assert.rejects(parseAsync(new Uint8Array(buffer), null, options(mutate, buffer)), emptied,
        `${name} from ${getter}`);
    }
  }
  // The state of a signal is read through AbortSignal's own getter, so a
  // getter the caller put on the signal never runs.
  for (const mutate of Object.values(mutations)) {
    const buffer = resizable();
    const signal = new AbortController().signal;
    let ran = false;
    Object.defineProperty(signal, 'aborted', { get() { ran = true; mutate(buffer); return false; } });
    const feed = await parseAsync(new Uint8Array(buffer), null, { signal });
    delete feed.id;
    assert.deepEqual(feed, expected);
    assert.equal(ran, false);
  }
  // A change made once the call has returned does not reach the copy.
  for (const mutate of Object.values(mutations)) {
    const buffer = resizable();
    const pending = parseAsync(new Uint8Array(buffer));
    mutate(buffer);
    const feed = await pending;
    delete feed.id;
    assert.deepEqual(feed, expected);
  }
});

test('a view of shared memory that another thread writes during 1,000 parses', async () => {
  const items = Array.from({ length: 40 }, (_, i) => `<item><title>t${i} &amp; x</title>`
    + `<link>https://example.org/${i}</link><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item>`);
  const rss = `<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel><title>S</title>${items.join('')}</channel></rss>`;
  const bytes = new TextEncoder().encode(rss);
  const shared = new SharedArrayBuffer(bytes.length);
  const content = new Uint8Array(shared);
  content.set(bytes);
  assert.equal(parse(content, 'https://example.org/').entries.length, 40);
  const control = new Int32Array(new SharedArrayBuffer(8));
  // The worker writes bytes that matter to the readers (markup, entity
  // starts, UTF-8 lead and continuation bytes, NUL) at random places and
  // puts the original back, until told to stop; control[1] counts rounds.
  const worker = new Worker(`
    const { workerData: { shared, control, original } } = require('node:worker_threads');
    const bytes = new Uint8Array(shared);
    const noise = [0x3c, 0x3e, 0x26, 0x3b, 0x22, 0x00, 0x80, 0xbf, 0xc3, 0xe2, 0xf0, 0xff, 0x0a];
    let seed = 1;
    const random = (n) => { seed = (seed * 1103515245 + 12345) >>> 0; return seed % n; };
    while (Atomics.load(control, 0) === 0) {
      for (let i = 0; i < 64; i++) bytes[random(bytes.length)] = noise[random(noise.length)];
      bytes.set(original);
      Atomics.add(control, 1, 1);
    }
  `, { eval: true, workerData: { shared, control, original: bytes } });
  try {
    while (Atomics.load(control, 1) === 0) await new Promise((resolve) => setTimeout(resolve, 1));
    const before = Atomics.load(control, 1);
    for (let i = 0; i < 1000; i++) {
      try {
        const feed = parse(content, 'https://example.org/');
        assert.equal(feed.feedType, 'RSS2');
      } catch (error) {
        assert.equal(error.code, 'GenericFailure', error.message);
      }
    }
    assert.ok(Atomics.load(control, 1) > before, 'the worker wrote while the parses ran');
  } finally {
    Atomics.store(control, 0, 1);
    await worker.terminate();
  }
});
