// parseAsync: the same results and errors as parse, AbortSignal handling,
// many calls in flight, and worker threads that end while calls run; and
// the worker-pool recipe of examples/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { nativeOnly, parse, parseAsync } from './support/feedloom.mjs';
import { runWorker } from './support/worker.mjs';
import { assertSame } from './support/graph.mjs';

const ATOM = 'xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/"';

// An Atom feed of `count` entries, each with a link, so every id is stable.
function atomFeed(count, title = 'Loom') {
  const entries = [];
  for (let i = 0; i < count; i++) {
    entries.push(`<entry><title>Entry ${i} \u00e9</title><link href="/e/${i}"/>`
      + `<updated>2026-01-01T00:00:${String(i % 60).padStart(2, '0')}Z</updated>`
      + `<summary type="html">&lt;p&gt;${i}&lt;/p&gt;</summary></entry>`);
  }
  return `<feed ${ATOM}><title>${title}</title><id>urn:loom:${title}</id>${entries.join('')}</feed>`;
}

const jsonFeed = JSON.stringify({
  version: 'https://jsonfeed.org/version/1.1',
  title: 'Notes \ud83e\uddf5',
  home_page_url: 'https://notes.example.org/',
  items: [
    { id: '1', title: 'One', url: 'https://notes.example.org/1', date_published: '2026-12-01T09:30:00Z' },
    { id: '2', content_text: 'Two', tags: ['a', 'b'] },
  ],
});

const documents = [
  ['an Atom feed with a source', [atomFeed(3), 'https://loom.example.org/feed.atom']],
  ['an Atom feed with XHTML and Media RSS', [`<feed ${ATOM}><title>M</title><entry><id>urn:e</id>`
    + '<title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><b>x</b></div></title>'
    + '<media:group><media:content url="https://cdn.example.org/a.mp4" fileSize="12"/></media:group>'
    + '</entry></feed>', 'https://loom.example.org/']],
  ['a JSON Feed without a source', [jsonFeed]],
  ['a JSON Feed with a null source and extra arguments', [jsonFeed, null, undefined, 'ignored']],
  ['an RSS 2.0 channel', ['<rss version="2.0"><channel><title>R</title><link>/</link>'
    + '<item><guid>g1</guid><title>I</title><pubDate>Tue, 01 Dec 2026 09:30:00 GMT</pubDate></item>'
    + '</channel></rss>', 'https://rss.example.org/rss.xml']],
];

test('byte documents resolve to the same feed as parse, with their content type', async () => {
  const latin1 = Buffer.from(`<feed ${ATOM}><title>Caf\u00e9</title><id>urn:c</id></feed>`, 'latin1');
  const utf8 = Buffer.from(atomFeed(3));
  const cases = [
    [latin1, 'https://loom.example.org/', { contentType: 'application/atom+xml; charset=iso-8859-1' }],
    [new Uint8Array(utf8)],
    [utf8.buffer.slice(utf8.byteOffset, utf8.byteOffset + utf8.length), null, {}],
    [new DataView(new TextEncoder().encode(jsonFeed).buffer)],
  ];
  for (const args of cases) assertSame(await parseAsync(...args), parse(...args));
  assert.equal((await parseAsync(...cases[0])).title.content, 'Caf\u00e9');
});

test('bytes changed or transferred right after the call do not change the result', async () => {
  const text = atomFeed(2000);
  const expected = parse(text, 'https://loom.example.org/');
  const changed = Buffer.from(text);
  const promise = parseAsync(changed, 'https://loom.example.org/');
  changed.fill(0x20);
  assertSame(await promise, expected);
  const moved = new TextEncoder().encode(text);
  const pending = parseAsync(moved, 'https://loom.example.org/');
  structuredClone(moved.buffer, { transfer: [moved.buffer] });
  assert.equal(moved.byteLength, 0);
  assertSame(await pending, expected);
});

test('parseAsync resolves to the same feed as parse', async () => {
  for (const [name, args] of documents) {
    const promise = parseAsync(...args);
    assert.ok(promise instanceof Promise, name);
    assertSame(await promise, parse(...args), name);
  }
});

test('the event loop turns while a large document is read',
  { skip: nativeOnly('reads on the calling thread') }, async () => {
  const doc = atomFeed(20000);
  const order = [];
  const promise = parseAsync(doc, 'https://loom.example.org/').then(() => order.push('parsed'));
  setImmediate(() => order.push('immediate'));
  await promise;
  assert.deepEqual(order, ['immediate', 'parsed']);
});

// The error parse throws for `args`, as the fields that rejects compares.
function thrownBy(args) {
  try {
    parse(...args);
  } catch (error) {
    return { name: error.name, code: error.code, message: error.message };
  }
  assert.fail(`parse(${args.map(String).join(', ')}) did not throw`);
}

test('parseAsync rejects with the same errors as parse, never throwing', async () => {
  const cases = [
    [],
    [42],
    [{ a: [1] }],
    [function loom() {}],
    [jsonFeed, 5],
    ['<feed xmlns="http://www.w3.org/2005/Atom"><title>cut'],
    ['<feed xmlns="http://www.w3.org/2005/Atom"><entry><summary type="text/html">x</summary></entry></feed>'],
    ['<feed xmlns="http://www.w3.org/2005/Atom"/>', 'not a url'],
    ['{"version": "https://jsonfeed.org/version/2", "items": []}'],
    ['{"version": '],
    ['plain text'],
  ];
  for (const args of cases) {
    const expected = thrownBy(args);
    await assert.rejects(parseAsync(...args), expected, `${expected.code}: ${expected.message}`);
  }
});

test('a value that cannot be described safely rejects as parse throws',
  { skip: nativeOnly('runs the traps of a Proxy it classifies') }, async () => {
  // A cyclic object, a throwing toJSON and a Proxy are described without
  // running any of their code.
  const cyclic = {};
  cyclic.self = cyclic;
  const values = [cyclic, { toJSON() { throw new Error('toJSON'); } },
    new Proxy({}, { getPrototypeOf() { throw new Error('trap'); } })];
  for (const value of values) {
    let thrown;
    try {
      parse(value);
    } catch (error) {
      thrown = error;
    }
    assert.equal(thrown.code, 'StringExpected');
    assert.equal(thrown.message, 'Failed to convert JavaScript value `Object` into a string');
    await assert.rejects(parseAsync(value), (error) => {
      assert.equal(error.constructor, Error);
      assert.equal(error.code, thrown.code);
      assert.equal(error.message, thrown.message);
      return true;
    });
  }
});

test('options: absent, empty and a signal that never fires all parse', async () => {
  const expected = parse(jsonFeed);
  for (const options of [undefined, null, {}, { signal: undefined }, { signal: null },
    { signal: new AbortController().signal }]) {
    assertSame(await parseAsync(jsonFeed, undefined, options), expected, String(options));
  }
});

test('options that are not an object, or a signal that is not an AbortSignal, reject', async () => {
  const cases = [
    [5, 'ObjectExpected', 'Failed to convert JavaScript value `5` into an options object'],
    ['abc', 'ObjectExpected', 'Failed to convert JavaScript value `String` into an options object'],
    [{ contentType: 7 }, 'StringExpected',
      'Failed to convert JavaScript value `7` into a string for `contentType` of the options'],
  ];
  // Only an AbortSignal is a signal: look-alikes are refused with one message.
  const notASignal = (description) => `Failed to read \`signal\` of the options: \`${description}\` is not an AbortSignal`;
  const lookAlike = new EventTarget();
  Object.defineProperty(lookAlike, 'aborted', { value: false });
  for (const [signal, description] of [
    [{ a: 1 }, 'Object'],
    [{}, 'Object'],
    [{ aborted: false }, 'Object'],
    [{ aborted: true, reason: 'r' }, 'Object'],
    [Object.create(AbortSignal.prototype), 'Object AbortSignal'],
    [lookAlike, 'Object EventTarget'],
    [new AbortController(), 'Object AbortController'],
    [true, 'true'],
    [5, '5'],
    ['signal', 'String'],
    [() => {}, 'function (..) '],
  ]) {
    cases.push([{ signal }, 'InvalidArg', notASignal(description)]);
  }
  for (const [options, code, message] of cases) {
    await assert.rejects(parseAsync(jsonFeed, null, options), { name: 'Error', code, message });
  }
  // The document is read before the options: with both wrong, the error is about the document.
  await assert.rejects(parseAsync(1, null, 5), { code: 'StringExpected' });
  const boom = new Error('boom');
  await assert.rejects(parseAsync(jsonFeed, null, { get signal() { throw boom; } }), (error) => error === boom);
});

test('a Proxy of a signal is a signal, and what its trap throws later rejects the call',
  { skip: nativeOnly('settles the call before it returns') }, async () => {
  const boom = new Error('trap');
  let armed = false;
  const signal = new Proxy(new AbortController().signal, {
    get(target, key) {
      if (armed) throw boom;
      return Reflect.get(target, key);
    },
  });
  const pending = parseAsync(jsonFeed, null, { signal });
  armed = true;
  await assert.rejects(pending, (error) => error === boom);
});

function assertAbortError(error, reason) {
  assert.equal(error instanceof Error, true);
  assert.equal(error.name, 'AbortError');
  assert.equal(error.code, 'ABORT_ERR');
  assert.equal(error.message, 'The operation was aborted');
  assert.equal(error.cause, reason);
  return true;
}

test('a signal aborted before the call rejects with an AbortError', async () => {
  const controller = new AbortController();
  const reason = new Error('stop');
  controller.abort(reason);
  await assert.rejects(parseAsync(jsonFeed, null, { signal: controller.signal }),
    (error) => assertAbortError(error, reason));
  // AbortSignal.abort() gives Node's own DOMException as the reason.
  const signal = AbortSignal.abort();
  await assert.rejects(parseAsync(jsonFeed, null, { signal }), (error) => assertAbortError(error, signal.reason));
});

test('a signal aborted while the document is read rejects with an AbortError',
  { skip: nativeOnly('settles the call before it returns') }, async () => {
  const controller = new AbortController();
  const promise = parseAsync(atomFeed(2000), 'https://loom.example.org/', { signal: controller.signal });
  controller.abort('enough');
  await assert.rejects(promise, (error) => assertAbortError(error, 'enough'));
});

test('a signal aborted after the promise settled changes nothing', async () => {
  const controller = new AbortController();
  const feed = await parseAsync(jsonFeed, null, { signal: controller.signal });
  controller.abort();
  assertSame(feed, parse(jsonFeed));
});

test('many more calls than pool threads all resolve, each to its own feed', async () => {
  const docs = Array.from({ length: 48 }, (_, i) => atomFeed(20 + i, `feed${i}`));
  const results = await Promise.all(docs.map((doc) => parseAsync(doc, 'https://loom.example.org/')));
  results.forEach((feed, i) => assertSame(feed, parse(docs[i], 'https://loom.example.org/'), `feed${i}`));
});

// A worker that loads the module, starts several parseAsync calls on a large
// document and then ends at once: by process.exit in the worker or by
// terminate() from here, while the calls are still on the pool.
const workerSource = `
  const { parentPort, workerData } = require('node:worker_threads');
  import(workerData.entry).then(({ parseAsync }) => {
    for (let i = 0; i < 8; i++) parseAsync(workerData.doc, 'https://loom.example.org/');
    if (workerData.how === 'exit') process.exit(3);
    parentPort.postMessage('started');
  });
`;


test('a worker that ends while its calls are in flight leaves the process running',
  { skip: nativeOnly('settles the call before it returns') }, async () => {
  const doc = atomFeed(20000);
  assert.equal(await runWorker(workerSource, 'exit', doc), 3);
  assert.equal(await runWorker(workerSource, 'terminate', doc), 1);
  const both = await Promise.all([runWorker(workerSource, 'exit', doc), runWorker(workerSource, 'terminate', doc)]);
  assert.deepEqual(both, [3, 1]);
  // The main thread's calls are unaffected.
  const small = atomFeed(5);
  assertSame(await parseAsync(small), parse(small));
});

test('the worker-pool recipe parses on Piscina threads and keeps error codes', async () => {
  const example = (name) => fileURLToPath(new URL(`../examples/${name}`, import.meta.url));
  const { stdout } = await promisify(execFile)(process.execPath,
    [example('pool.mjs'), example('sample.atom'), example('sample.json'), example('pool.mjs')]);
  assert.equal(stdout, [
    `${example('sample.atom')}: "Loom Journal", 3 entries`,
    `${example('sample.json')}: "Loom Notes", 2 entries`,
    `${example('pool.mjs')}: GenericFailure: unable to parse JSON: expected value at line 1 column 1`,
    '',
  ].join('\n'));
});
