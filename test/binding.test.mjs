// The module boundary: exports, FeedType, argument reading and thrown errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { addonEntry, parse, FeedType } from './support/feedloom.mjs';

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
  assert.deepEqual(Object.keys(cjs), ['FeedType', 'parse', 'parseAsync']);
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
    [[[1, 2]], 'Object [1,2]'],
    [[{ a: 'b', n: [null] }], 'Object {"a":"b","n":[null]}'],
    [[new Date(0)], 'Object "1970-01-01T00:00:00.000Z"'],
    [[{ toJSON: () => undefined }], 'Object undefined'],
    [[new String('boxed')], 'Object "boxed"'],
    [[function foo() {}], 'function foo(..) '],
    [[() => 1], 'function (..) '],
    [[class Loom {}], 'function Loom(..) '],
    // The content is read first: with both arguments wrong, it is named.
    [[1, 2], '1'],
    [[{}, doc], 'Object {}'],
  ];
  for (const [args, description] of cases) {
    assert.throws(() => parse(...args), notAString(description), `parse(${String(args.length)} args) -> ${description}`);
  }
});

test('a present source that is not a string throws StringExpected naming it', () => {
  const cases = [
    [5, '5'],
    [false, 'false'],
    [{}, 'Object {}'],
    [['https://example.org/'], 'Object ["https://example.org/"]'],
    [Symbol.iterator, 'Symbol'],
    [0n, 'Unknown'],
    [parse, 'function parse(..) '],
  ];
  for (const [source, description] of cases) {
    assert.throws(() => parse(doc, source), notAString(description), description);
  }
});

test('an exception of JSON.stringify is thrown again unchanged', () => {
  const thrown = new RangeError('no JSON for you');
  const poisoned = { toJSON() { throw thrown; } };
  assert.throws(() => parse(poisoned), (error) => error === thrown);
  assert.throws(() => parse(doc, poisoned), (error) => error === thrown);

  const cyclic = { name: 'loop' };
  cyclic.self = cyclic;
  assert.throws(() => parse(cyclic), (error) => {
    assert.ok(error instanceof TypeError);
    assert.match(error.message, /circular/);
    assert.equal(error.code, undefined);
    return true;
  });
});

test('a function whose name getter throws passes that exception on', () => {
  const thrown = new Error('nameless');
  const fn = () => {};
  Object.defineProperty(fn, 'name', { get() { throw thrown; } });
  assert.throws(() => parse(fn), (error) => error === thrown);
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
