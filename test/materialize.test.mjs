// The feed objects do not depend on code a caller can change: built-ins
// patched after the addon loaded, setters and read-only properties on the
// prototypes of plain objects and arrays, and parses started from inside
// another parse all leave every result as a plain parse gives it.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { FORMATS, generate } from '../bench/generate.mjs';
import { SHAPE } from '../tools/shape.mjs';
import { nativeOnly, parse, parseAsync } from './support/feedloom.mjs';

// emnapi is JavaScript that uses the built-ins as they are at each call.
const ownBuiltIns = { skip: nativeOnly('runs emnapi, whose Node-API is JavaScript over the built-ins of the moment') };

const SOURCE = 'https://weaving.example.org/feed';

// Every record and field of the shape, lists longer than a few items (twelve
// entries, ten categories) and texts beyond Latin-1.
const MEDIA = `<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"
    xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" xmlns:atom="http://www.w3.org/2005/Atom">
  <channel><title>Caf\u00e9 \u2014 notes</title><link>https://e.example/</link>
    <itunes:explicit>true</itunes:explicit>
    <atom:link href="https://e.example/fr" hreflang="fr" rel="alternate"/>
    <item><guid>g1</guid><title>\u201cone\u201d</title>
      ${Array.from({ length: 10 }, (_, i) => `<category>c${i}</category>`).join('')}
      <media:content url="https://e.example/v.mp4" type="video/mp4" height="360" width="640"
          duration="30" fileSize="1000">
        <media:rating scheme="urn:simple">adult</media:rating>
        <media:thumbnail url="https://e.example/t.jpg" time="12:05:01.123" width="10" height="10"/>
        <media:text type="plain" start="00:00:01.000" end="00:00:02.000">Hi</media:text>
        <media:community><media:starRating average="3.5" count="20" min="1" max="10"/>
          <media:statistics views="5" favorites="6"/></media:community>
        <media:credit>Jo</media:credit>
      </media:content>
    </item>
  </channel></rss>`;
const DOCUMENTS = [
  ...FORMATS.map((format) => ({ name: format, doc: generate(format, 12) })),
  { name: 'media', doc: MEDIA },
];

// No destructuring or spreading while something is patched: both run the
// array iterator, one of the patched built-ins.
const parseAll = (call = parse, options = undefined) =>
  DOCUMENTS.map((d) => call(d.doc, SOURCE, options));

// What each document gives with nothing patched.
const EXPECTED = parseAll();

function assertUnchanged(results, what) {
  DOCUMENTS.forEach((d, i) => assert.deepStrictEqual(results[i], EXPECTED[i], `${d.name}, ${what}`));
}

// Every property name of the feed objects, from the one description of their
// shape, and the indices of their longest lists.
const KEYS = [...new Set(SHAPE.flatMap((record) => record.fields.map((f) => f.name)))];
const INDICES = Array.from({ length: 13 }, (_, i) => String(i));

function keysOf(value, into = new Set()) {
  if (Array.isArray(value)) {
    value.forEach((item) => keysOf(item, into));
  } else if (value !== null && typeof value === 'object' && !(value instanceof Date)) {
    for (const [key, item] of Object.entries(value)) {
      into.add(key);
      keysOf(item, into);
    }
  }
  return into;
}

test('the documents hold every property of the shape, in plain objects and arrays', () => {
  const seen = keysOf(EXPECTED);
  // Entry.source is in the shape, but no format's reader sets it.
  assert.deepEqual(KEYS.filter((key) => !seen.has(key)), ['source']);
  // structuredClone makes plain objects, arrays and Dates: equal only if
  // the results are made of those alone.
  EXPECTED.forEach((feed, i) => {
    assert.deepStrictEqual(feed, structuredClone(feed), DOCUMENTS[i].name);
  });
  assert.ok(EXPECTED[0].entries.length > 8 && EXPECTED.at(-1).entries[0].categories.length > 8);
});

// [object, key, patch]: `patch` makes the patched property's descriptor
// from the original one; each patch changes what the built-in gives, so a
// builder that still calls it gets other results.
const value = (replace) => (original) => ({ ...original, value: replace(original.value) });
const TYPED_ARRAY = Object.getPrototypeOf(Float64Array.prototype);
const PATCHES = [
  // First: code V8 has optimized may read a typed array's length directly.
  [TYPED_ARRAY, 'length', (original) => ({ ...original, get() { return original.get.call(this) + 1; } })],
  [String.prototype, 'slice', value((slice) => function (...args) {
    return slice.apply(this, args).toUpperCase();
  })],
  [String.prototype, 'substring', value((substring) => function (...args) {
    return substring.apply(this, args).toUpperCase();
  })],
  [String.prototype, 'substr', value((substr) => function (...args) {
    return substr.apply(this, args).toUpperCase();
  })],
  [Array.prototype, 'push', value((push) => function (...args) {
    return push.apply(this, [...args, ...args]);
  })],
  [Array.prototype, Symbol.iterator, value(() => function* () { yield 'patched'; })],
  [Array, 'from', value(() => () => ['patched'])],
  [Array, 'of', value(() => () => ['patched'])],
  [Object, 'defineProperty', value(() => (object) => object)],
  [Object, 'assign', value(() => (object) => object)],
  [Reflect, 'setPrototypeOf', value(() => () => true)],
  [Reflect, 'defineProperty', value(() => () => true)],
  [Function.prototype, 'call', value((call) => function (...args) {
    return call.apply(this, args.map((a) => (typeof a === 'string' ? a.toUpperCase() : a)));
  })],
  [globalThis, 'Date', value((NativeDate) => class extends NativeDate {})],
  [globalThis, 'Error', value(() => function () { return 'patched'; })],
];

test('built-ins patched after loading play no part in the result', ownBuiltIns, () => {
  for (const [object, key, patch] of PATCHES) {
    const original = Object.getOwnPropertyDescriptor(object, key);
    const patched = patch(original);
    let results;
    Object.defineProperty(object, key, patched);
    try {
      results = parseAll();
    } finally {
      Object.defineProperty(object, key, original);
    }
    assertUnchanged(results, `with ${String(key)} patched`);
  }
});

// Each property of `keys` on `object` as an accessor whose setter counts
// its calls, or as a read-only value.
const POLLUTIONS = [
  ['setters on Object.prototype', Object.prototype, KEYS, 'setter'],
  ['read-only properties of Object.prototype', Object.prototype, KEYS, 'read-only'],
  ['index setters on Object.prototype', Object.prototype, INDICES, 'setter'],
  ['read-only indices of Object.prototype', Object.prototype, INDICES, 'read-only'],
  ['index setters on Array.prototype', Array.prototype, INDICES, 'setter'],
  ['read-only indices of Array.prototype', Array.prototype, INDICES, 'read-only'],
];

test('setters and read-only properties on the prototypes are not used', ownBuiltIns, () => {
  for (const [what, object, keys, kind] of POLLUTIONS) {
    const called = new Set();
    // Without a prototype: the descriptors must not inherit the properties
    // defined before them (`value`, `get` ...).
    const property = (key) => (kind === 'setter'
      ? { __proto__: null, get() {}, set() { called.add(key); }, configurable: true }
      : { __proto__: null, value: 'inherited', writable: false, configurable: true });
    let results;
    try {
      for (const key of keys) Object.defineProperty(object, key, property(key));
      results = parseAll();
    } finally {
      for (const key of keys) delete object[key];
    }
    assert.deepEqual([...called], [], `${what}: no setter called`);
    assertUnchanged(results, what);
  }
});

test('a read-only Object.prototype.links leaves the feed its own links', () => {
  const doc = '<rss version="2.0"><channel><title>T</title><link>https://e.example/</link>'
    + '<item><guid>g1</guid><link>https://e.example/1</link></item></channel></rss>';
  let feed;
  Object.defineProperty(Object.prototype, 'links', { value: [], writable: false, configurable: true });
  try {
    feed = parse(doc);
  } finally {
    delete Object.prototype.links;
  }
  assert.deepEqual(Object.getOwnPropertyDescriptor(feed, 'links'),
    { value: [{ href: 'https://e.example/' }], writable: true, enumerable: true, configurable: true });
  assert.deepEqual(feed.entries[0].links, [{ href: 'https://e.example/1' }]);
});

// A parse started from caller code that runs inside another parse: from a
// patched built-in, an options getter and a Proxy given as the options.
// Both the inner and the outer parses give their plain results. The
// builder itself calls no patched built-in, so only the options run code
// of the caller (`nests`).
const INNER = DOCUMENTS.findIndex((d) => d.name === 'media');
const nestedParse = (calls) => {
  calls.push(parse(DOCUMENTS[INNER].doc, SOURCE));
};

const NESTINGS = [
  ['a patched String.prototype.slice', false, (calls, run) => {
    const { slice } = String.prototype;
    String.prototype.slice = function (...args) {
      String.prototype.slice = slice;
      nestedParse(calls);
      return slice.apply(this, args);
    };
    try {
      return run(undefined);
    } finally {
      String.prototype.slice = slice;
    }
  }],
  ['an options getter', true, (calls, run) => run({
    get contentType() {
      nestedParse(calls);
      return undefined;
    },
  })],
  ['a Proxy as the options', true, (calls, run) => run(new Proxy({}, {
    get(target, key) {
      nestedParse(calls);
      return target[key];
    },
  }))],
];

test('a parse started inside another parse leaves both results whole', async () => {
  for (const [where, nests, nest] of NESTINGS) {
    for (const [name, call] of [['parse', parse], ['parseAsync', parseAsync]]) {
      const calls = [];
      const outer = nest(calls, (options) => parseAll(call, options));
      assertUnchanged(await Promise.all(outer), `${name}, a parse from ${where}`);
      assert.equal(calls.length > 0, nests, `${name}, parses from ${where}`);
      for (const inner of calls) {
        assert.deepStrictEqual(inner, EXPECTED[INNER], `${name}, inner parse from ${where}`);
      }
    }
  }
});
