// The module boundary: exports, FeedType, argument reading and thrown errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { addonEntry, nativeOnly, parse, FeedType } from './support/feedloom.mjs';

const require = createRequire(import.meta.url);

// A JSON Feed with no links: its id is a hash of the source and the title
// when a source is given, and random without one.
const doc = JSON.stringify({
  version: 'https://jsonfeed.org/version/1',
  title: 'T',
  items: [],
});
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const HASHED = /^[0-9a-f]{2,32}$/;

function notAString(description) {
  return {
    name: 'Error',
    code: 'StringExpected',
    message: `Failed to convert JavaScript value \`${description}\` into a string`,
  };
}

test('the CommonJS and ES module entries export the same FeedType and parse', () => {
  const cjs = require(addonEntry);
  // The package's and the WebAssembly build's entries also say which backend
  // they are and add the parts written in JavaScript. A bare addon has the
  // class that the package's entries wrap as createFeedStream.
  const added = new Set(['backend', 'createFeedStream', 'fetchFeed']);
  assert.deepEqual(Object.keys(cjs).filter((key) => !added.has(key)), Object.hasOwn(cjs, 'FeedStream')
    ? ['FeedStream', 'FeedType', 'parse', 'parseAsync', 'discoverFeeds']
    : ['FeedType', 'parse', 'parseAsync', 'discoverFeeds']);
  assert.equal(cjs.parse, parse);
  assert.equal(cjs.FeedType, FeedType);
  assert.equal(typeof parse, 'function');
  assert.equal(parse.name, 'parse');
});

test('FeedType names the five formats, each value its own key', () => {
  assert.deepEqual(Object.entries(FeedType), [
    ['Atom', 'Atom'],
    ['JSON', 'JSON'],
    ['RSS0', 'RSS0'],
    ['RSS1', 'RSS1'],
    ['RSS2', 'RSS2'],
  ]);
  assert.equal(Object.getPrototypeOf(FeedType), Object.prototype);
  assert.equal(Object.isFrozen(FeedType), false);
});

test('FeedType can be extended and changed without changing what parse returns', () => {
  const saved = { ...FeedType };
  try {
    FeedType.Extra = 'Extra';
    FeedType.JSON = 'changed';
    assert.equal(FeedType.Extra, 'Extra');
    assert.equal(parse(doc).feedType, 'JSON');
  } finally {
    delete FeedType.Extra;
    FeedType.JSON = saved.JSON;
  }
  assert.deepEqual({ ...FeedType }, saved);
});

test('a content that is not a string throws StringExpected naming the value', () => {
  const cases = [
    [[], 'Undefined'],
    [[undefined], 'Undefined'],
    [[null], 'Null'],
    [[42], '42'],
    [[-1.5], '-1.5'],
    [[NaN], 'NaN'],
    [[true], 'true'],
    [[false], 'false'],
    [[Symbol('s')], 'Symbol'],
    [[10n], 'Unknown'],
    // An object is named by its constructor, unless that is Object.
    [[[1, 2]], 'Object Array'],
    [[{ a: 'b', n: [null] }], 'Object'],
    [[Object.create(null)], 'Object'],
    [[new Date(0)], 'Object Date'],
    [[{ toJSON: () => 'json' }], 'Object'],
    [[new String('boxed')], 'Object String'],
    [[new Map()], 'Object Map'],
    [[new (class Loom {})()], 'Object Loom'],
    [[function foo() {}], 'function foo(..) '],
    [[() => 1], 'function (..) '],
    [[class Loom {}], 'function Loom(..) '],
    // The content is read first: with both arguments wrong, it is named.
    [[1, 2], '1'],
    [[{}, doc], 'Object'],
  ];
  for (const [args, description] of cases) {
    assert.throws(() => parse(...args), notAString(description), `parse(${String(args.length)} args) -> ${description}`);
  }
});

test('a present source that is not a string throws StringExpected naming it', () => {
  const cases = [
    [5, '5'],
    [false, 'false'],
    [{}, 'Object'],
    [['https://example.org/'], 'Object Array'],
    [Symbol.iterator, 'Symbol'],
    [0n, 'Unknown'],
    [parse, 'function parse(..) '],
  ];
  for (const [source, description] of cases) {
    assert.throws(() => parse(doc, source), notAString(description), description);
  }
});

test('describing a wrong value runs none of its code and never throws',
  { skip: nativeOnly('runs the traps of a Proxy it classifies') }, () => {
  // Every hook a description could run records itself and throws.
  const ran = [];
  const hook = (name) => () => { ran.push(name); throw new Error(name); };
  const traps = {};
  for (const trap of ['get', 'has', 'ownKeys', 'getPrototypeOf', 'getOwnPropertyDescriptor', 'apply']) {
    traps[trap] = hook(trap);
  }
  const cyclic = { name: 'loop' };
  cyclic.self = cyclic;
  const namedByGetter = () => {};
  Object.defineProperty(namedByGetter, 'name', { get: hook('name getter') });
  class Tagged { get [Symbol.toStringTag]() { return hook('toStringTag')(); } }
  const constructorGetter = Object.create({ get constructor() { return hook('constructor getter')(); } });
  const behindProxy = Object.create(new Proxy({}, traps));
  const cases = [
    [{ toJSON: hook('toJSON') }, 'Object'],
    [cyclic, 'Object'],
    [new Proxy({}, traps), 'Object'],
    [new Proxy([], traps), 'Object'],
    [new Proxy(function named() {}, traps), 'function (..) '],
    [namedByGetter, 'function (..) '],
    [new Tagged(), 'Object Tagged'],
    [constructorGetter, 'Object'],
    [behindProxy, 'Object'],
  ];
  for (const [value, description] of cases) {
    assert.throws(() => parse(value), notAString(description), description);
    assert.throws(() => parse(doc, value), notAString(description), description);
  }
  // The built-ins were taken when the addon was loaded.
  const saved = [Reflect.getOwnPropertyDescriptor, Object.getOwnPropertyDescriptor];
  try {
    Reflect.getOwnPropertyDescriptor = hook('Reflect.getOwnPropertyDescriptor');
    Object.getOwnPropertyDescriptor = hook('Object.getOwnPropertyDescriptor');
    assert.throws(() => parse(new (class Loom {})()), notAString('Object Loom'));
  } finally {
    [Reflect.getOwnPropertyDescriptor, Object.getOwnPropertyDescriptor] = saved;
  }
  assert.deepEqual(ran, []);
});

test('names in a description are escaped, and cut after 200 escaped characters', () => {
  const named = (name) => Object.defineProperty(class {}, 'name', { value: name });
  const escapes = (n) => '\\u001b'.repeat(n);
  const cases = [
    [named('a\u001b[31mb\u0007\n'), 'function a\\u001b[31mb\\u0007\\u000a(..) '],
    [named('\u007f\u0000'), 'function \\u007f\\u0000(..) '],
    [new (named('Tab\there'))(), 'Object Tab\\u0009here'],
    // "function " and 191 letters make the 200 characters.
    [named('x'.repeat(300)), `function ${'x'.repeat(191)}\u2026`],
    [named('x'.repeat(186)), `function ${'x'.repeat(186)}(..) `],
    // An escape is six characters and is never cut in two.
    [new (named('\u001b'.repeat(200)))(), `Object ${escapes(32)}\u2026`],
    [named('\u001b'.repeat(200)), `function ${escapes(31)}\u2026`],
  ];
  for (const [value, description] of cases) {
    assert.throws(() => parse(value), notAString(description), JSON.stringify(description));
  }
});

test('an argument error stays under 600 characters whatever the value', () => {
  const huge = Object.defineProperty(class {}, 'name', { value: '\u001b\n'.repeat(5000) });
  const calls = [
    () => parse(huge),
    () => parse(new huge()),
    () => parse(doc, huge),
    () => parse(doc, null, huge),
    () => parse(doc, null, { contentType: huge }),
    () => parse(doc, null, { contentType: new huge() }),
  ];
  for (const call of calls) {
    assert.throws(call, (error) => {
      assert.match(error.code, /^(StringExpected|ObjectExpected)$/);
      assert.ok(error.message.length < 600, error.message.length);
      assert.doesNotMatch(error.message, /[\u0000-\u001f\u007f]/);
      return true;
    });
  }
});

test('a document the parser rejects throws GenericFailure with its message', () => {
  const noRoot = 'unable to parse feed: no root element';
  const cases = [
    ['', noRoot],
    ['hello', noRoot],
    ['<html><body/></html>', noRoot],
    [JSON.stringify({ version: 'https://example.org/v9', title: 't', items: [] }),
      'unsupported version: https://example.org/v9'],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parse(text), (error) => {
      assert.ok(error instanceof Error);
      assert.equal(Object.getPrototypeOf(error), Error.prototype);
      assert.equal(error.code, 'GenericFailure');
      assert.equal(error.message, message);
      return true;
    }, JSON.stringify(text));
  }
});

test('undefined, null and a missing source all mean no source', () => {
  for (const args of [[doc], [doc, undefined], [doc, null]]) {
    const first = parse(...args);
    const second = parse(...args);
    // Without a source and without links the feed id is random.
    assert.match(first.id, UUID_V4);
    assert.match(second.id, UUID_V4);
    assert.notEqual(first.id, second.id);
  }
});

test('an empty source is a present source', () => {
  const id = parse(doc, '').id;
  assert.match(id, HASHED);
  assert.equal(parse(doc, '').id, id);
  assert.notEqual(parse(doc, 'https://example.org/feed.json').id, id);
});

test('arguments after the third are ignored', () => {
  const source = 'https://example.org/feed.json';
  assert.deepEqual(parse(doc, source, undefined, 'extra', 1, {}), parse(doc, source));
  assert.deepEqual(parse.call({ not: 'used' }, doc, source), parse(doc, source));
});

test('non-ASCII text and lone surrogates in the document are read', () => {
  // A lone surrogate reaches the parser as U+FFFD (JavaScript strings are
  // read as UTF-8).
  const text = '{"version": "https://jsonfeed.org/version/1", "items": [],'
    + ' "title": "caf\u00e9 \ud83d\ude00 \ud800!"}';
  assert.equal(text.includes('\\u'), false);
  assert.deepEqual(parse(text).title, {
    contentType: 'text/plain',
    content: 'caf\u00e9 \ud83d\ude00 \ufffd!',
  });
});

test('unpaired surrogates anywhere in a string document read as U+FFFD', () => {
  // Around the ends of the blocks the reader takes at a time, and in every
  // unpaired form; Node's own UTF-8 encoder gives the expected text.
  const head = '<rss version="2.0"><channel><title>';
  const tail = '</title></channel></rss>';
  const forms = ['\ud800', '\udc00', '\udc00\ud800', '\ud800\ud800\udc00', '\ud83d\ude00'];
  for (const form of forms) {
    for (const at of [0, 7, 8, 15, 16, 17, 31, 33]) {
      const title = `${'x'.repeat(at)}${form}${'y'.repeat(40 - at)}`;
      const expected = Buffer.from(title, 'utf8').toString('utf8');
      assert.equal(parse(head + title + tail).title.content, expected, `${JSON.stringify(form)} at ${at}`);
    }
  }
});

test('a document is read whole however many bytes its characters take', () => {
  // The document's UTF-8 form is from one to three bytes per UTF-16 unit;
  // every share of wide characters, around the point where one write into
  // a buffer sized from the string's length no longer holds it all.
  const head = '<rss version="2.0"><channel><title>';
  const tail = '</title></channel></rss>';
  for (const wide of ['\u00e9', '\u65e5', '\ud83d\ude00']) {
    for (let n = 0; n <= 64; n++) {
      const title = 'a'.repeat(64 - n) + wide.repeat(n);
      assert.equal(parse(head + title + tail).title.content, title, `${n} x ${wide.length} units`);
    }
  }
});

test('feedType is the FeedType member of the format read', () => {
  const cases = [
    ['Atom', '<feed xmlns="http://www.w3.org/2005/Atom"><id>a</id></feed>'],
    ['JSON', doc],
    ['RSS0', '<rss version="0.91"><channel><title>a</title></channel></rss>'],
    ['RSS1', '<RDF xmlns="http://purl.org/rss/1.0/"><channel><title>a</title></channel></RDF>'],
    ['RSS2', '<rss version="2.0"><channel><title>a</title></channel></rss>'],
  ];
  for (const [member, text] of cases) {
    const feed = parse(text);
    assert.equal(feed.feedType, FeedType[member], member);
    assert.equal(feed.feedType, member, member);
  }
});

test('a read-only property of Object.prototype does not stop parse', () => {
  const rss = '<rss version="2.0"><channel><title>a</title><link>https://example.org/</link>'
    + '<item><title>x</title><link>https://example.org/x</link></item></channel></rss>';
  const expected = parse(rss, 'https://example.org/');
  Object.defineProperty(Object.prototype, 'links', { value: 'read-only', writable: false, configurable: true });
  try {
    const feed = parse(rss, 'https://example.org/');
    assert.deepEqual(Object.getOwnPropertyDescriptor(feed, 'links').value, expected.links);
    assert.deepEqual(Object.getOwnPropertyDescriptor(feed.entries[0], 'links').value, expected.entries[0].links);
  } finally {
    delete Object.prototype.links;
  }
});
