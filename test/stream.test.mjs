// createFeedStream: entries and the feed equal parse's however the document
// is cut, errors are parse's and come after the entries read before them,
// back-pressure holds the writer, destroy stops at once, and the stream works
// with async iteration and stream.pipeline.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { createReadStream, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { Readable, Writable } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { createFeedStream, NativeFeedStream, parse } from './support/feedloom.mjs';
import { chunksOf, errorParts, masked, parsed, streamed } from './support/stream.mjs';

const require = createRequire(import.meta.url);
const { createFeedStreamWith } = require('../lib/stream.js');

const source = 'http://example.com/feeds/feed.xml';

const rss2 = '<?xml version="1.0"?><rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"'
  + ' xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><title>Caf\u00e9</title>'
  + '<link>http://example.com/</link><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate>'
  + '<item><title>One \u00e9\u{1F600}</title><link>/1</link><guid>g1</guid>'
  + '<description>&lt;p onclick="x()"&gt;Hi&lt;script&gt;x&lt;/script&gt; &lt;a href="/a"&gt;a&lt;/a&gt;&lt;/p&gt;</description>'
  + '<category>c</category><media:content url="http://example.com/x.mp3" type="audio/mpeg"/></item>'
  + '<item><title>Two</title><link>http://example.com/2</link><dc:creator>Ann</dc:creator></item>'
  + '<item><title>Three</title><enclosure url="/e.mp3" length="1" type="audio/mpeg"/></item>'
  + '</channel></rss>';
const atom = '<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://example.com/base/" xml:lang="en">'
  + '<title>A</title><id>urn:a</id><updated>2024-01-02T03:04:05Z</updated>'
  + '<entry><title type="html">&lt;b&gt;E1&lt;/b&gt;</title><id>urn:e1</id><link href="e1"/>'
  + '<updated>2024-01-01T00:00:00Z</updated><content type="html">&lt;img src="i.png"&gt;</content></entry>'
  + '<entry><title>E2 \u4e2d</title><id>urn:e2</id><author><name>B</name></author><summary>S</summary></entry>'
  + '</feed>';
const rdf = '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">'
  + '<channel rdf:about="http://example.com/"><title>R</title><link>http://example.com/</link></channel>'
  + '<item rdf:about="http://example.com/r1"><title>R1</title><link>http://example.com/r1</link></item>'
  + '<item rdf:about="http://example.com/r2"><title>R2</title><link>http://example.com/r2</link></item>'
  + '</rdf:RDF>';
const json = JSON.stringify({
  version: 'https://jsonfeed.org/version/1.1',
  title: 'J \u00e9',
  home_page_url: 'https://example.com/',
  items: [
    { id: '1', title: 'J1', content_html: '<p>x<script>y</script></p>', url: '/j1', date_published: '2024-05-01T00:00:00Z' },
    { id: '2', content_text: 'J2 \u{1F600}', tags: ['a', 'b'] },
  ],
});
const rss091 = '<rss version="0.91"><channel><title>Old</title><link>http://example.com/</link>'
  + '<item><title>O1</title><link>http://example.com/o1</link></item></channel></rss>';
const illFormed = '<rss version="2.0"><channel><title>a&nbsp;b</title>'
  + '<item><title>x<b>y</title><link>http://example.com/i</link></item><item><title>Fish & Chips</title></item>'
  + '</channel></rss>';
const latin1 = Buffer.concat([
  Buffer.from('<?xml version="1.0" encoding="ISO-8859-1"?><rss version="2.0"><channel><title>Caf'),
  Buffer.from([0xe9]),
  Buffer.from('</title><item><title>'),
  Buffer.from([0xe0, 0xe9]),
  Buffer.from('</title><link>http://example.com/l</link></item></channel></rss>'),
]);
const undeclared = Buffer.from(latin1.toString('latin1').replace(' encoding="ISO-8859-1"', ''), 'latin1');
const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(rss2.replace('<?xml version="1.0"?>', ''), 'utf16le')]);

// `bytes` in a Uint8Array over a SharedArrayBuffer, which the stream
// copies before it reads them.
function shared(bytes) {
  const view = new Uint8Array(new SharedArrayBuffer(bytes.length));
  view.set(bytes);
  return Buffer.from(view.buffer);
}

// Each row: a document (a string, read as a string and as its UTF-8
// bytes, or bytes only) and the options of the stream and of parse.
const documents = [
  { name: 'RSS 2.0 with Media RSS and Dublin Core', doc: rss2 },
  { name: 'Atom with xml:base', doc: atom },
  { name: 'RSS 1.0', doc: rdf },
  { name: 'JSON Feed', doc: json },
  { name: 'RSS 0.91', doc: rss091 },
  { name: 'an ill-formed feed, recovering', doc: illFormed, options: { recover: true } },
  { name: 'HTML sanitized, URLs resolved', doc: rss2, options: { sanitize: true } },
  { name: 'Atom sanitized, URLs kept', doc: atom, options: { sanitize: true, resolveUrls: false } },
  { name: 'bytes in the declared ISO-8859-1', doc: latin1 },
  { name: 'bytes in the charset of contentType', doc: undeclared, options: { contentType: 'application/rss+xml; charset=iso-8859-1' } },
  { name: 'UTF-16 bytes after a byte-order mark', doc: utf16 },
  { name: 'bytes in a SharedArrayBuffer', doc: shared(Buffer.from(atom)) },
];

function forms(doc) {
  return typeof doc === 'string' ? [['string', doc], ['bytes', Buffer.from(doc)]] : [['bytes', doc]];
}

async function assertStreamsAsParsed(content, size, options) {
  const expected = parsed(content, source, options);
  assert.equal(expected.error, undefined);
  const got = await streamed(chunksOf(content, size), { source, ...options });
  assert.deepEqual(got.errors, []);
  assert.equal(got.feeds.length, 1);
  assert.deepEqual(got.feeds[0], expected.feed);
  assert.deepEqual(got.entries, expected.entries);
  // deepEqual does not look at the order of keys.
  assert.equal(masked(got.feeds[0]), masked(expected.feed));
  assert.equal(masked(got.entries), masked(expected.entries));
}

for (const { name, doc, options } of documents) {
  for (const [form, content] of forms(doc)) {
    for (const size of [Infinity, 1, 7]) {
      test(`${name}, ${form} in chunks of ${size}: the entries and feed of parse`, async () => {
        await assertStreamsAsParsed(content, size, options);
      });
    }
  }
}

test('chunks of every kind of bytes parse takes read as a Buffer does', async () => {
  // Padded to whole elements of a Float64Array.
  const bytes = Buffer.from(`${rdf}${' '.repeat(8 - (Buffer.byteLength(rdf) % 8))}`);
  const expected = parsed(bytes, source);
  const copy = (chunk) => chunk.buffer.slice(chunk.byteOffset, chunk.byteOffset + chunk.length);
  const kinds = [
    ['DataView', (chunk) => new DataView(copy(chunk))],
    ['ArrayBuffer', copy],
    ['Float64Array', (chunk) => new Float64Array(copy(chunk))],
    ['Uint8Array', (chunk) => new Uint8Array(copy(chunk))],
  ];
  for (const [kind, make] of kinds) {
    const stream = createFeedStream({ source });
    const entries = [];
    stream.on('data', (entry) => entries.push(entry));
    const fields = once(stream, 'feed');
    const ended = once(stream, 'end');
    const pieces = chunksOf(bytes, kind === 'Float64Array' ? 8 : 7).map(make);
    for (const piece of pieces.slice(0, -1)) stream.write(piece);
    stream.end(pieces.at(-1));
    const [feed] = await fields;
    await ended;
    assert.equal(masked(entries), masked(expected.entries), kind);
    assert.equal(masked(feed), masked(expected.feed), kind);
  }
});

test('a recovering stream gives the warnings on the feed, as parse does', async () => {
  const got = await streamed([illFormed], { recover: true });
  assert.deepEqual(got.feeds[0].warnings.map((w) => w.code), ['undefined-entity', 'misnested-end-tag', 'bare-ampersand']);
});

test('a character split between string chunks is read whole', async () => {
  // Cut inside the surrogate pair of U+1F600 and after it.
  const cut = rss2.indexOf('\u{1F600}') + 1;
  const expected = parsed(rss2, source);
  const got = await streamed([rss2.slice(0, cut), rss2.slice(cut)], { source });
  assert.equal(got.entries[0].title.content, 'One \u00e9\u{1F600}');
  assert.equal(masked(got.entries), masked(expected.entries));
});

// Each row: a document that parse rejects. The stream emits parse's error
// once, after the entries it read before the fault, which are the first
// entries of the document as far as it goes.
const failures = [
  {
    name: 'an undefined entity after two items',
    doc: '<rss version="2.0"><channel><item><title>a</title><link>http://e/1</link></item>'
      + '<item><title>b</title></item><item>&bogus;</item></channel></rss>',
    before: '<rss version="2.0"><channel><item><title>a</title><link>http://e/1</link></item>'
      + '<item><title>b</title></item></channel></rss>',
  },
  { name: 'no feed root', doc: '<html><body/></html>' },
  {
    name: 'JSON cut short',
    doc: '{"version":"https://jsonfeed.org/version/1.1","title":"t","items":[{"id":"1"},',
    before: '{"version":"https://jsonfeed.org/version/1.1","title":"t","items":[{"id":"1"}]}',
  },
  { name: 'JSON without a required field', doc: '{"version":"https://jsonfeed.org/version/9","items":[]}' },
  { name: 'a misnested end tag', doc: '<rss version="2.0"><channel><item><title>x<b>y</title></item></channel></rss>' },
  { name: 'an empty document', doc: '' },
];

for (const { name, doc, before } of failures) {
  for (const [form, content] of forms(doc)) {
    for (const size of [Infinity, 7]) {
      test(`${name}, ${form} in chunks of ${size}: parse's error, once, after the entries before it`, async () => {
        const expected = parsed(content, source);
        assert.ok(expected.error);
        const got = await streamed(content.length === 0 ? [] : chunksOf(content, size), { source });
        assert.deepEqual(got.errors.map(errorParts), [errorParts(expected.error)]);
        assert.deepEqual(got.feeds, []);
        assert.equal(got.events.at(-1), 'error');
        const prefix = before ? parsed(before, source).entries : [];
        assert.ok(got.entries.length <= prefix.length);
        assert.equal(masked(got.entries), masked(prefix.slice(0, got.entries.length)));
      });
    }
  }
}

// Each row: the options, which createFeedStream reads and checks as parse
// reads its source and options.
const badOptions = [
  { source: 5 },
  { source: {} },
  { recover: 'yes' },
  { sanitize: 1 },
  { resolveUrls: 'no' },
  { contentType: 7 },
  'options',
  42,
];

for (const options of badOptions) {
  test(`createFeedStream(${JSON.stringify(options)}) throws what parse throws`, () => {
    let expected;
    try {
      parse('<rss/>', options?.source, options);
    } catch (error) {
      expected = error;
    }
    assert.ok(expected);
    assert.throws(() => createFeedStream(options), (error) => {
      assert.deepEqual(errorParts(error), errorParts(expected));
      return true;
    });
  });
}

test('strings and bytes in one stream fail with a TypeError', async () => {
  const stream = createFeedStream();
  stream.resume();
  stream.write('<rss version="2.0">');
  stream.write(Buffer.from('<channel/></rss>'));
  const [error] = await once(stream, 'error');
  assert.ok(error instanceof TypeError);
  assert.equal(error.code, 'ERR_FEEDLOOM_MIXED_INPUT');
  assert.match(error.message, /either strings or bytes/);
});

const manyItems = (n) => `<rss version="2.0"><channel><title>M</title>${
  Array.from({ length: n }, (_, i) => `<item><title>t${i}</title><link>http://example.com/${i}</link></item>`).join('')
}</channel></rss>`;

test('async iteration over a file read as a stream, and stream.pipeline', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-stream-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const path = join(dir, 'feed.xml');
  const doc = manyItems(300);
  writeFileSync(path, doc);
  const expected = parsed(Buffer.from(doc), source).entries;

  const iterated = [];
  for await (const entry of createReadStream(path, { highWaterMark: 1024 }).pipe(createFeedStream({ source }))) {
    iterated.push(entry);
  }
  assert.equal(masked(iterated), masked(expected));

  const piped = [];
  let feed;
  const stream = createFeedStream({ source });
  stream.on('feed', (f) => { feed = f; });
  await pipeline(createReadStream(path, { highWaterMark: 1000 }), stream, new Writable({
    objectMode: true,
    write(entry, _encoding, callback) {
      piped.push(entry);
      setImmediate(callback);
    },
  }));
  assert.equal(masked(piped), masked(expected));
  assert.equal(feed.title.content, 'M');
});

test('a slow reader holds the writer, and no more than highWaterMark entries wait', async () => {
  const doc = Buffer.from(manyItems(400));
  const highWaterMark = 5;
  const stream = createFeedStream({ highWaterMark });
  let queued = 0;
  const entries = [];
  Readable.from(chunksOf(doc, 512)).pipe(stream);
  for await (const entry of stream) {
    queued = Math.max(queued, stream.readableLength);
    entries.push(entry);
    await new Promise(setImmediate);
  }
  assert.equal(entries.length, 400);
  assert.ok(queued <= highWaterMark, `${queued} entries were queued`);
});

// Each row: calls on one native stream, the last of which throws `error`
// (a message, or parse's error for a document).
const valid = ['write', '<rss version="2.0"><channel/></rss>'];
const misuse = [
  { calls: [['close'], valid], error: 'The feed stream is closed' },
  { calls: [valid, ['close'], ['end']], error: 'The feed stream is closed' },
  { calls: [valid, ['end'], ['end']], error: 'The feed stream has ended' },
  { calls: [valid, ['end'], valid], error: 'The feed stream has ended: write after end' },
  { calls: [valid, ['feed']], error: 'The feed stream has not ended: call end() first' },
  { calls: [valid, ['end'], ['feed'], ['feed']], error: 'The feed of the stream was given already' },
  { calls: [['write', '<rss>'], ['write', Buffer.from('</rss>')]],
    error: 'A feed stream takes either strings or bytes, not both' },
  // A chunk that is not a document fails as parse does; after a failed
  // read every call gives its error again, which failure() also gives.
  { calls: [['write', 42]], document: 42 },
  { calls: [['write', '<html/>'], ['end']], document: '<html/>', failed: true },
  { calls: [['write', '<html/>'], ['end'], ['write', '<rss/>'], ['end']], document: '<html/>', failed: true },
];

for (const { calls, error, document, failed } of misuse) {
  const name = calls.map(([method]) => method).join(', ');
  test(`the native class: ${name} throws ${error ?? `parse's error for ${JSON.stringify(document)}`}`,
    { skip: NativeFeedStream === undefined && 'the package entries wrap the class' }, () => {
      const stream = new NativeFeedStream();
      for (const [method, ...args] of calls.slice(0, -1)) {
        try {
          stream[method](...args);
        } catch {
          // A failure the row leads up to.
        }
      }
      const [method, ...args] = calls.at(-1);
      let expected = { message: error, code: 'GenericFailure' };
      if (error?.includes('not both')) expected.code = 'InvalidArg';
      if (document !== undefined) expected = parsed(document).error;
      assert.throws(() => stream[method](...args), (thrown) => {
        assert.deepEqual(errorParts(thrown), { ...errorParts(thrown), message: expected.message, code: expected.code });
        return true;
      });
      if (failed) {
        assert.deepEqual(errorParts(stream.failure()), errorParts(expected));
      } else {
        assert.equal(stream.failure(), undefined);
      }
    });
}

test('the native class needs new', { skip: NativeFeedStream === undefined && 'the package entries wrap the class' }, () => {
  assert.throws(() => NativeFeedStream(), { message: 'Class constructor FeedStream needs `new`' });
});

// A stand-in for the addon's class: each write gives `perChunk` entries, a
// chunk "fail" fails after them, and every call is noted.
function fakeNative(perChunk, calls) {
  let count = 0;
  let failure;
  return class FakeFeedStream {
    constructor(src, options) { calls.push(['new', src, options?.recover]); }
    write(chunk) {
      calls.push(['write', String(chunk)]);
      if (failure) throw failure;
      const entries = Array.from({ length: perChunk }, () => ({ id: `e${count++}` }));
      if (String(chunk) === 'fail') {
        failure = new Error('unable to parse XML: bad');
        failure.code = 'GenericFailure';
      }
      return entries;
    }
    end() {
      calls.push(['end']);
      if (failure) throw failure;
      return [{ id: `e${count++}` }];
    }
    feed() { return { feedType: 'RSS2', entries: [] }; }
    failure() { return failure; }
    close() { calls.push(['close']); }
  };
}

test('the write callback waits until the reader takes the entries', async () => {
  const calls = [];
  const stream = createFeedStreamWith(fakeNative(10, calls))({ highWaterMark: 4 });
  let written = false;
  stream.write('a', () => { written = true; });
  await new Promise(setImmediate);
  assert.equal(written, false);
  assert.equal(stream.readableLength, 4);
  // The writer sees the stream full once its writes queue up.
  let accepted = true;
  for (let i = 0; i < 64 && accepted; i++) accepted = stream.write('b'.repeat(1024));
  assert.equal(accepted, false);
  const taken = [];
  for (let i = 0; i < 10; i++) {
    if (stream.readableLength === 0) await once(stream, 'readable');
    taken.push(stream.read().id);
  }
  await new Promise(setImmediate);
  assert.equal(written, true);
  assert.deepEqual(taken, Array.from({ length: 10 }, (_, i) => `e${i}`));
  stream.destroy();
});

test('the error comes once, after every entry read before it has been taken', async () => {
  const calls = [];
  const stream = createFeedStreamWith(fakeNative(6, calls))({ highWaterMark: 2 });
  const events = [];
  stream.write('ok');
  stream.write('fail');
  stream.write('later');
  stream.end();
  stream.on('error', (error) => events.push(`error ${error.message}`));
  stream.on('feed', () => events.push('feed'));
  const closed = new Promise((resolve) => { stream.on('close', resolve); });
  for (let i = 0; i < 12; i++) {
    if (stream.readableLength === 0) await once(stream, 'readable');
    events.push(stream.read().id);
  }
  await closed;
  assert.deepEqual(events, [...Array.from({ length: 12 }, (_, i) => `e${i}`), 'error unable to parse XML: bad']);
  // Nothing is written after the failure, and the native stream is closed.
  assert.deepEqual(calls.filter(([name]) => name === 'write').map(([, chunk]) => chunk), ['ok', 'fail']);
  assert.ok(calls.some(([name]) => name === 'close'));
});

// Reads `stream` until its third entry, destroys it there and resolves on
// 'close' with the events that came after the destroy.
function destroyAtThirdEntry(stream) {
  return new Promise((resolve) => {
    let entries = 0;
    let after = null;
    stream.on('data', () => {
      after?.push('data');
      entries += 1;
      if (entries === 3) {
        stream.destroy();
        after = [];
      }
    });
    stream.on('error', (error) => after?.push(`error ${error.message}`));
    stream.on('feed', () => after?.push('feed'));
    stream.on('end', () => after?.push('end'));
    stream.on('close', () => resolve(after));
  });
}

test('destroy stops at once: no more events, no error, the native stream closed', async () => {
  const calls = [];
  const stream = createFeedStreamWith(fakeNative(5, calls))();
  const after = destroyAtThirdEntry(stream);
  stream.write('a');
  stream.write('b');
  stream.end();
  assert.deepEqual(await after, []);
  assert.deepEqual(calls.at(-1), ['close']);
});

test('destroy of a real stream mid-document ends it without an error', async () => {
  const stream = createFeedStream();
  const after = destroyAtThirdEntry(stream);
  for (const chunk of chunksOf(Buffer.from(manyItems(50)), 100)) stream.write(chunk);
  stream.end();
  assert.deepEqual(await after, []);
});

const corpus = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'corpus');
const present = existsSync(join(corpus, 'index.tsv'));
// Under CI a missing corpus fails this test: a skip would pass unseen.
const underCi = process.env.CI === 'true' || process.env.CI === '1';
const skip = !present && !underCi && `shared corpus not found at ${corpus}`;

// RSS 0.9x and 2.0 entries take the channel's date, which a stream knows
// only from where the channel gives it: an entry read before it has none.
// Those entries are compared without it, and it must be absent or parse's.
function comparable(entries, expected, feedType) {
  if (feedType !== 'RSS0' && feedType !== 'RSS2') return [entries, expected];
  const strip = (list) => list.map(({ updated, ...rest }) => rest);
  entries.forEach((entry, i) => {
    if (entry.updated !== undefined) assert.deepEqual(entry.updated, expected[i]?.updated);
  });
  return [strip(entries), strip(expected)];
}

test('every corpus document as bytes in chunks of 4096 and 65,536 gives what parse gives', { skip }, async () => {
  assert.ok(present, `shared corpus not found at ${corpus} (under CI the corpus must be there)`);
  const rows = readFileSync(join(corpus, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
  for (const row of rows) {
    const [path] = row.split('\t');
    const bytes = readFileSync(join(corpus, path));
    const expected = parsed(bytes, source);
    for (const size of [4096, 65536]) {
      const got = await streamed(chunksOf(bytes, size), { source });
      const where = `${path} in chunks of ${size}`;
      if (expected.error) {
        assert.deepEqual(got.errors.map(errorParts), [errorParts(expected.error)], where);
        continue;
      }
      assert.deepEqual(got.errors, [], where);
      assert.equal(masked(got.feeds), masked([expected.feed]), where);
      const [entries, want] = comparable(got.entries, expected.entries, expected.feed.feedType);
      assert.equal(masked(entries), masked(want), where);
    }
  }
});
