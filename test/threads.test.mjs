// The read of a document in parts on several threads gives exactly what the
// read on the calling thread gives: every corpus document, strict and
// recovering, as a string and as bytes, with documents forced into small
// parts (FEEDLOOM_TEST_PART_BYTES, set before the addon loads); failures
// with the same message, code and place; the same from several worker
// threads at once; and the `threads` option checked as the others are.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';

process.env.FEEDLOOM_TEST_PART_BYTES = '128';
const { addonEntry, createFeedStream, parse, parseAsync } = await import('./support/feedloom.mjs');
// Present only where documents may be read in parts (not in WebAssembly).
const { partedReads } = createRequire(import.meta.url)(addonEntry);

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
// Random identifiers (of feeds and entries with nothing to name them by)
// differ from read to read.
function replacer(key, value) {
  if (key === 'id' && typeof value === 'string' && uuid.test(value)) return '<uuid>';
  return value;
}

// What a parse gives, as text: the feed as JSON, or the error's parts.
function outcome(content, options) {
  try {
    return JSON.stringify(parse(content, 'http://example.com/feeds/feed.xml', options), replacer);
  } catch (error) {
    return JSON.stringify({ message: error.message, code: error.code, line: error.line, column: error.column });
  }
}

// Whether `content` reads the same on one thread and on several, strict
// and recovering; the place of a difference otherwise.
function difference(content) {
  for (const recover of [false, true]) {
    const one = outcome(content, { recover, threads: 1 });
    for (const threads of [undefined, 3]) {
      const many = outcome(content, { recover, threads });
      if (one !== many) return { recover, threads, one: one.slice(0, 300), many: many.slice(0, 300) };
    }
  }
  return null;
}

// Feeds large enough for many parts: texts of both widths, entries that
// take the feed's date, xml:base and namespaces on the root.
function rss(items, extra = () => '') {
  const body = Array.from({ length: items }, (_, i) => `<item><title>Item ${i} \u00e9\u4e2d</title>`
    + `<link>/p/${i}</link>${i % 3 ? `<pubDate>Tue, 10 Jun 2003 04:0${i % 10}:00 GMT</pubDate>` : ''}`
    + `<category>tag ${i % 4}</category><dc:creator>Writer ${i % 2}</dc:creator>${extra(i)}</item>`).join('\n');
  return `<?xml version="1.0"?>\n<rss version="2.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xml:base="http://h.example/a/">`
    + `<channel><title>T</title><link>http://h.example/</link><lastBuildDate>Mon, 09 Jun 2003 00:00:00 GMT</lastBuildDate>`
    + `${body}</channel></rss>`;
}

function atom(entries, extra = () => '') {
  const body = Array.from({ length: entries }, (_, i) => `<entry xml:lang="en-${i % 3}"><id>urn:e:${i}</id>`
    + `<title type="html">&lt;b&gt;${i}&lt;/b&gt; \u{1F600}</title><updated>2024-01-0${1 + (i % 9)}T00:00:00Z</updated>`
    + `<link href="e/${i}"/><author><name>A ${i % 5}</name></author>${extra(i)}</entry>`).join('\n');
  return `<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://h.example/b/"><id>urn:f</id><title>F</title>`
    + `<updated>2024-02-01T00:00:00Z</updated>${body}</feed>`;
}

function jsonFeed(items) {
  return JSON.stringify({
    version: 'https://jsonfeed.org/version/1.1',
    title: 'J',
    items: Array.from({ length: items }, (_, i) => ({ id: `j${i}`, content_text: `text ${i} \u00fc`, tags: [`t${i % 3}`] })),
  });
}

const generated = [
  ['RSS 2.0', rss(400)],
  ['Atom', atom(400)],
  ['JSON Feed', jsonFeed(400)],
  // A fault in one late entry: the strict read fails at its place, the
  // recovering one repairs it, whichever thread met it first.
  ['RSS 2.0, a bad entity late', rss(400, (i) => (i === 350 ? '<description>&bogus;</description>' : ''))],
  ['Atom, an unclosed element late', atom(400, (i) => (i === 390 ? '<summary>open' : ''))],
  ['Atom, a bare ampersand early', atom(400, (i) => (i === 2 ? '<summary>a & b</summary>' : ''))],
  ['RSS 2.0, cut short', rss(400).slice(0, -5000)],
];

test('generated feeds read the same in parts as on one thread', () => {
  const before = partedReads?.();
  for (const [name, doc] of generated) {
    for (const content of [doc, Buffer.from(doc)]) {
      assert.equal(difference(content), null, `${name} (${typeof content === 'string' ? 'string' : 'bytes'})`);
    }
  }
  if (partedReads) assert.ok(partedReads() > before, 'no generated document was read in parts');
});

const corpus = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'corpus');
const present = existsSync(join(corpus, 'index.tsv'));
// Under CI a missing corpus fails this test: a skip would pass unseen.
const underCi = process.env.CI === 'true' || process.env.CI === '1';
const skip = !present && !underCi && `shared corpus not found at ${corpus}`;

test('every corpus document reads the same in parts as on one thread', { skip }, () => {
  assert.ok(present, `shared corpus not found at ${corpus} (under CI the corpus must be there)`);
  const before = partedReads?.();
  const rows = readFileSync(join(corpus, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
  const differing = [];
  for (const row of rows) {
    const [path] = row.split('\t');
    const bytes = readFileSync(join(corpus, path));
    for (const [how, content] of [['string', bytes.toString('utf8')], ['bytes', bytes]]) {
      const found = difference(content);
      if (found) differing.push({ path, how, ...found });
    }
  }
  assert.deepEqual(differing.slice(0, 5), []);
  if (partedReads) assert.ok(partedReads() > before, 'no corpus document was read in parts');
});

test('parses in several worker threads at once read as on one thread', async () => {
  const docs = generated.map(([, doc]) => doc);
  const expected = docs.map((doc) => outcome(doc, { threads: 1 }));
  const source = `
    const { parentPort, workerData } = require('node:worker_threads');
    import(workerData.entry).then(({ parse }) => {
      const uuid = ${uuid};
      const replacer = (key, value) => (key === 'id' && typeof value === 'string' && uuid.test(value) ? '<uuid>' : value);
      const results = [];
      for (let round = 0; round < 3; round++) {
        results.push(workerData.docs.map((doc) => {
          try {
            return JSON.stringify(parse(doc, 'http://example.com/feeds/feed.xml'), replacer);
          } catch (error) {
            return JSON.stringify({ message: error.message, code: error.code, line: error.line, column: error.column });
          }
        }));
      }
      parentPort.postMessage(results);
    });`;
  const entry = new URL('./support/feedloom.mjs', import.meta.url).href;
  const runs = Array.from({ length: 4 }, () => new Promise((resolve, reject) => {
    const worker = new Worker(source, { eval: true, workerData: { entry, docs } });
    worker.once('message', resolve);
    worker.once('error', reject);
  }));
  for (const rounds of await Promise.all(runs)) {
    for (const results of rounds) assert.deepEqual(results, expected);
  }
});

test('threads must be a positive integer, in parse, parseAsync and createFeedStream', async () => {
  const doc = rss(3);
  for (const threads of [1, 2, 64, 2 ** 40, null, undefined]) {
    assert.equal(outcome(doc, { threads }), outcome(doc, { threads: 1 }));
    assert.equal((await parseAsync(doc, null, { threads })).entries.length, 3);
    createFeedStream({ threads }).destroy();
  }
  for (const [threads, code, message] of [
    ['2', 'NumberExpected', 'Failed to convert JavaScript value `String` into a number for `threads` of the options'],
    [true, 'NumberExpected', 'Failed to convert JavaScript value `true` into a number for `threads` of the options'],
    [2n, 'NumberExpected', 'Failed to convert JavaScript value `Unknown` into a number for `threads` of the options'],
    [0, 'InvalidArg', 'Failed to convert JavaScript value `0` into a positive integer for `threads` of the options'],
    [-2, 'InvalidArg', 'Failed to convert JavaScript value `-2` into a positive integer for `threads` of the options'],
    [1.5, 'InvalidArg', 'Failed to convert JavaScript value `1.5` into a positive integer for `threads` of the options'],
    [NaN, 'InvalidArg', 'Failed to convert JavaScript value `NaN` into a positive integer for `threads` of the options'],
    [Infinity, 'InvalidArg', 'Failed to convert JavaScript value `Infinity` into a positive integer for `threads` of the options'],
  ]) {
    assert.throws(() => parse(doc, null, { threads }), { code, message }, String(threads));
    await assert.rejects(parseAsync(doc, null, { threads }), { code, message }, String(threads));
    assert.throws(() => createFeedStream({ threads }), { code, message }, String(threads));
  }
});
