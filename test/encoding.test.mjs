// Byte documents: Buffers, TypedArrays, DataViews and ArrayBuffers, decoded by
// their byte-order mark, the charset of options.contentType or the XML
// declaration, and the limits on how a wrong argument is described.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

const NO_ROOT = { code: 'GenericFailure', message: 'unable to parse feed: no root element' };

// ASCII text as bytes.
const ascii = (s) => Buffer.from(s, 'latin1');

// An encoder for documents that are ASCII except for `text`, whose bytes in
// the encoding are `textBytes` (written out from the Encoding Standard's
// index tables).
function around(text, textBytes) {
  return (doc) => {
    const pieces = doc.split(text);
    return Buffer.concat(pieces.flatMap((p, i) => (i ? [Buffer.from(textBytes), ascii(p)] : [ascii(p)])));
  };
}

function utf16(bigEndian, bom) {
  return (doc) => {
    const le = Buffer.from((bom ? '\ufeff' : '') + doc, 'utf16le');
    return bigEndian ? le.swap16() : le;
  };
}

// One row per encoding: the label the document declares, its text (titles
// in the script's language) and how a document becomes bytes.
const scripts = [
  {
    name: 'windows-1252, bytes 0x80-0x9F included',
    label: 'windows-1252',
    text: '\u20ac 5 \u201cquoted\u201d \u2013 caf\u00e9',
    bytes: [0x80, 0x20, 0x35, 0x20, 0x93, ...ascii('quoted'), 0x94, 0x20, 0x96, 0x20, ...ascii('caf'), 0xe9],
  },
  {
    name: 'ISO-8859-1, which means windows-1252',
    label: 'ISO-8859-1',
    text: '\u201cNa\u00efve\u201d \u2026',
    bytes: [0x93, ...ascii('Na'), 0xef, ...ascii('ve'), 0x94, 0x20, 0x85],
  },
  {
    name: 'ISO-8859-2',
    label: 'ISO-8859-2',
    text: 'Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144',
    bytes: [0x5a, 0x61, 0xbf, 0xf3, 0xb3, 0xe6, 0x20, 0x67, 0xea, 0xb6, 0x6c, 0xb1, 0x20, 0x6a, 0x61, 0xbc, 0xf1],
  },
  {
    name: 'windows-1251',
    label: 'windows-1251',
    text: '\u041d\u043e\u0432\u043e\u0441\u0442\u0438',
    bytes: [0xcd, 0xee, 0xe2, 0xee, 0xf1, 0xf2, 0xe8],
  },
  {
    name: 'KOI8-R',
    label: 'KOI8-R',
    text: '\u041d\u043e\u0432\u043e\u0441\u0442\u0438',
    bytes: [0xee, 0xcf, 0xd7, 0xcf, 0xd3, 0xd4, 0xc9],
  },
  {
    // Trail bytes 0x7B and 0x5B are '{' and '[' in ASCII.
    name: 'Shift_JIS',
    label: 'Shift_JIS',
    text: '\u65e5\u672c\u8a9e\u306e\u30cb\u30e5\u30fc\u30b9',
    bytes: [0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea, 0x82, 0xcc, 0x83, 0x6a, 0x83, 0x85, 0x81, 0x5b, 0x83, 0x58],
  },
  {
    name: 'EUC-JP',
    label: 'EUC-JP',
    text: '\u65e5\u672c\u8a9e\u306e\u30cb\u30e5\u30fc\u30b9',
    bytes: [0xc6, 0xfc, 0xcb, 0xdc, 0xb8, 0xec, 0xa4, 0xce, 0xa5, 0xcb, 0xa5, 0xe5, 0xa1, 0xbc, 0xa5, 0xb9],
  },
  {
    name: 'ISO-2022-JP',
    label: 'ISO-2022-JP',
    text: '\u65e5\u672c\u8a9e\u306e\u30cb\u30e5\u30fc\u30b9',
    bytes: [0x1b, 0x24, 0x42, 0x46, 0x7c, 0x4b, 0x5c, 0x38, 0x6c, 0x24, 0x4e, 0x25, 0x4b, 0x25, 0x65, 0x21, 0x3c, 0x25,
      0x39, 0x1b, 0x28, 0x42],
  },
  {
    name: 'GBK',
    label: 'GBK',
    text: '\u4e2d\u6587\u65b0\u95fb',
    bytes: [0xd6, 0xd0, 0xce, 0xc4, 0xd0, 0xc2, 0xce, 0xc5],
  },
  {
    name: 'gb18030, with a four-byte sequence',
    label: 'gb18030',
    text: '\u4e2d\u6587\u65b0\u95fb \u00e9 \u{1f600}',
    bytes: [0xd6, 0xd0, 0xce, 0xc4, 0xd0, 0xc2, 0xce, 0xc5, 0x20, 0xa8, 0xa6, 0x20, 0x94, 0x39, 0xfc, 0x36],
  },
  {
    // Trail bytes 0x73 and 0x44 are 's' and 'D' in ASCII.
    name: 'Big5',
    label: 'Big5',
    text: '\u4e2d\u6587\u65b0\u805e',
    bytes: [0xa4, 0xa4, 0xa4, 0xe5, 0xb7, 0x73, 0xbb, 0x44],
  },
  {
    name: 'EUC-KR',
    label: 'EUC-KR',
    text: '\ud55c\uad6d\uc5b4 \ub274\uc2a4',
    bytes: [0xc7, 0xd1, 0xb1, 0xb9, 0xbe, 0xee, 0x20, 0xb4, 0xba, 0xbd, 0xba],
  },
].map((s) => ({ ...s, encode: around(s.text, s.bytes) }));

const cyrillic = '\u041d\u043e\u0432\u043e\u0441\u0442\u0438 \u0434\u043d\u044f';
// The label "UTF-16" names UTF-16LE, as in browsers.
const utf16Rows = [
  { name: 'UTF-16LE with a byte-order mark', label: 'UTF-16', encode: utf16(false, true) },
  { name: 'UTF-16BE with a byte-order mark', label: 'UTF-16BE', encode: utf16(true, true) },
  { name: 'UTF-16LE without a byte-order mark', label: 'UTF-16LE', encode: utf16(false, false) },
  { name: 'UTF-16BE without a byte-order mark', label: 'UTF-16BE', encode: utf16(true, false) },
].map((s) => ({ ...s, text: cyrillic }));

const declaration = (label) => (label ? `<?xml version="1.0" encoding="${label}"?>\n` : '');

const atom = (text, label) => `${declaration(label)}<feed xmlns="http://www.w3.org/2005/Atom">`
  + `<title>${text}</title><entry><title>${text}</title><summary>${text}</summary></entry></feed>`;

const rss = (text, label) => `${declaration(label)}<rss version="2.0"><channel><title>${text}</title>`
  + `<item><title>${text}</title><description>${text}</description></item></channel></rss>`;

const jsonFeed = (text) => JSON.stringify({
  version: 'https://jsonfeed.org/version/1.1',
  title: text,
  items: [{ id: '1', title: text, summary: text }],
});

// The three places each document puts its text.
function texts(feed) {
  return {
    title: feed.title?.content,
    entryTitle: feed.entries[0]?.title?.content,
    summary: feed.entries[0]?.summary?.content,
  };
}

function checkScripts(format, document) {
  for (const { name, label, text, encode } of [...scripts, ...utf16Rows]) {
    const expected = { title: text, entryTitle: text, summary: text };
    test(`${format}: ${name}, named by the XML declaration`, () => {
      assert.deepEqual(texts(parse(encode(document(text, label)))), expected);
    });
    test(`${format}: ${name}, named by the contentType charset`, () => {
      const contentType = `application/xml; charset=${label}`;
      assert.deepEqual(texts(parse(encode(document(text)), null, { contentType })), expected);
    });
  }
}

describe('Atom documents in each encoding', () => {
  checkScripts('Atom', atom);
});

describe('RSS 2.0 documents in each encoding', () => {
  checkScripts('RSS 2.0', rss);
});

describe('JSON Feeds as bytes', () => {
  const text = '\u65e5\u672c\u8a9e \u00e9 \u{1f600}';
  const expected = { title: text, entryTitle: text, summary: text };
  const rows = [
    ['UTF-8 with a byte-order mark', Buffer.from(`\ufeff${jsonFeed(text)}`)],
    ['UTF-8 without a byte-order mark, after white space', Buffer.from(`  \n${jsonFeed(text)}`)],
    ['UTF-16LE with a byte-order mark', utf16(false, true)(jsonFeed(text))],
    ['UTF-16BE with a byte-order mark', utf16(true, true)(jsonFeed(text))],
    ['UTF-16LE without a byte-order mark', utf16(false, false)(jsonFeed(text))],
    ['UTF-16BE without a byte-order mark', utf16(true, false)(jsonFeed(text))],
  ];
  for (const [name, bytes] of rows) {
    test(name, () => assert.deepEqual(texts(parse(bytes)), expected));
  }
  test('in a legacy encoding named by the contentType charset', () => {
    const { text: sjis, encode } = scripts.find((s) => s.label === 'Shift_JIS');
    const feed = parse(encode(jsonFeed(sjis)), null, { contentType: 'application/feed+json; charset="shift_jis"' });
    assert.deepEqual(texts(feed), { title: sjis, entryTitle: sjis, summary: sjis });
  });
});

describe('which encoding wins', () => {
  const koi8 = scripts.find((s) => s.label === 'KOI8-R');
  const utf8 = (doc) => Buffer.from(doc, 'utf8');
  const rows = [
    {
      name: 'a UTF-8 byte-order mark over a declaration of windows-1251',
      bytes: Buffer.concat([Buffer.of(0xef, 0xbb, 0xbf), utf8(atom(cyrillic, 'windows-1251'))]),
      text: cyrillic,
    },
    {
      name: 'a UTF-16LE byte-order mark over a declaration of ISO-8859-1',
      bytes: utf16(false, true)(atom(cyrillic, 'ISO-8859-1')),
      text: cyrillic,
    },
    {
      name: 'a UTF-8 byte-order mark over the contentType charset',
      bytes: Buffer.concat([Buffer.of(0xef, 0xbb, 0xbf), utf8(atom(cyrillic))]),
      options: { contentType: 'text/xml; charset=koi8-r' },
      text: cyrillic,
    },
    {
      name: 'the contentType charset over the declaration',
      bytes: koi8.encode(atom(koi8.text, 'windows-1251')),
      options: { contentType: 'application/atom+xml; charset=KOI8-R' },
      text: koi8.text,
    },
    {
      name: 'an unknown contentType charset leaves the declaration',
      bytes: koi8.encode(atom(koi8.text, 'koi8-r')),
      options: { contentType: 'text/xml; charset=x-no-such-charset' },
      text: koi8.text,
    },
    {
      name: 'a contentType that is not a media type leaves the declaration',
      bytes: koi8.encode(atom(koi8.text, 'koi8-r')),
      options: { contentType: 'charset=windows-1251' },
      text: koi8.text,
    },
    {
      name: 'an unknown declared label means UTF-8',
      bytes: utf8(atom(cyrillic, 'x-no-such-label')),
      text: cyrillic,
    },
    {
      name: 'a declaration of UTF-16 in an ASCII-compatible document means UTF-8',
      bytes: utf8(atom(cyrillic, 'utf-16')),
      text: cyrillic,
    },
    {
      name: 'without a declaration or charset, UTF-8',
      bytes: utf8(atom(cyrillic)),
      text: cyrillic,
    },
    {
      name: 'bytes that are not UTF-8 become U+FFFD',
      bytes: Buffer.concat([ascii('<feed xmlns="http://www.w3.org/2005/Atom"><title>a'), Buffer.of(0xff, 0xe2, 0x82),
        ascii('b</title><entry><title>b</title><summary>b</summary></entry></feed>')]),
      expected: { title: 'a\ufffd\ufffdb', entryTitle: 'b', summary: 'b' },
    },
  ];
  for (const { name, bytes, options, text, expected } of rows) {
    test(name, () => {
      assert.deepEqual(texts(parse(bytes, null, options)), expected ?? { title: text, entryTitle: text, summary: text });
    });
  }

  test('the replacement encoding reads as one U+FFFD, which has no root', () => {
    assert.throws(() => parse(ascii(atom('x', 'iso-2022-kr'))), NO_ROOT);
    assert.throws(() => parse(ascii(atom('x')), null, { contentType: 'text/xml; charset=hz-gb-2312' }), NO_ROOT);
  });

  test('a string is never decoded again, whatever the options say', () => {
    const doc = atom('caf\u00e9', 'windows-1251');
    const expected = { title: 'caf\u00e9', entryTitle: 'caf\u00e9', summary: 'caf\u00e9' };
    assert.deepEqual(texts(parse(doc)), expected);
    assert.deepEqual(texts(parse(doc, null, { contentType: 'text/xml; charset=koi8-r' })), expected);
  });
});

describe('kinds of byte input', () => {
  const doc = Buffer.from(atom('caf\u00e9 \u65e5\u672c'));
  const expected = { title: 'caf\u00e9 \u65e5\u672c', entryTitle: 'caf\u00e9 \u65e5\u672c', summary: 'caf\u00e9 \u65e5\u672c' };
  // The document sits at an odd offset of a larger buffer, between bytes
  // that would break it if they were read.
  const offset = 13;
  const padded = new ArrayBuffer(offset + doc.length + 7);
  new Uint8Array(padded).fill(0x3c);
  new Uint8Array(padded, offset).set(doc);
  const even = new ArrayBuffer(doc.length + (doc.length % 2) + 16);
  new Uint8Array(even).fill(0x20);
  new Uint8Array(even, 8).set(doc);
  const rows = [
    ['a Buffer', doc],
    ['a Buffer that is a slice of a larger ArrayBuffer', Buffer.from(padded, offset, doc.length)],
    ['a Uint8Array with an offset', new Uint8Array(padded, offset, doc.length)],
    ['a Uint8Array from subarray', new Uint8Array(padded).subarray(offset, offset + doc.length)],
    ['a DataView with an offset', new DataView(padded, offset, doc.length)],
    ['an ArrayBuffer', padded.slice(offset, offset + doc.length)],
    // Trailing spaces fill out the last element.
    ['a Uint16Array with an offset', new Uint16Array(even, 8, Math.ceil(doc.length / 2) + 4)],
  ];
  for (const [name, bytes] of rows) {
    test(name, () => assert.deepEqual(texts(parse(bytes)), expected));
  }

  test('the bytes are read, not copied or changed', () => {
    const bytes = Buffer.from(doc);
    parse(bytes);
    assert.deepEqual(bytes, doc);
  });

  test('empty bytes have no root element', () => {
    for (const empty of [Buffer.alloc(0), new Uint8Array(0), new ArrayBuffer(0), new DataView(new ArrayBuffer(0))]) {
      assert.throws(() => parse(empty), NO_ROOT);
    }
  });

  test('a source and options go with bytes as with a string', () => {
    const relative = Buffer.from(`<feed xmlns="http://www.w3.org/2005/Atom"><link href="a/b"/></feed>`);
    assert.equal(parse(relative, 'https://example.org/feed/').links[0].href, 'https://example.org/feed/a/b');
    assert.deepEqual(texts(parse(doc, undefined, {})), expected);
    assert.deepEqual(texts(parse(doc, null, { contentType: null })), expected);
  });
});

describe('wrong arguments', () => {
  const notAString = (description) => ({
    code: 'StringExpected',
    message: `Failed to convert JavaScript value \`${description}\` into a string`,
  });

  test('a value that is neither a string nor bytes is cut after 200 characters', () => {
    // Its description is its kind and its constructor's name, never its
    // contents, so only a long name needs the cut.
    const named = (name) => Object.defineProperty(class {}, 'name', { value: name });
    const rows = [
      [{ a: 1 }, 'Object'],
      [new Array(5000).fill(1), 'Object Array'],
      [new (named('N'.repeat(193)))(), `Object ${'N'.repeat(193)}`],
      [new (named('N'.repeat(194)))(), `Object ${'N'.repeat(193)}\u2026`],
      // Characters, not UTF-16 units or bytes: 193 emoji after 'Object '.
      [new (named('\u{1f600}'.repeat(300)))(), `Object ${'\u{1f600}'.repeat(193)}\u2026`],
      [new Set([1]), 'Object Set'],
    ];
    for (const [value, description] of rows) {
      assert.throws(() => parse(value), notAString(description));
    }
  });

  test('a source that is not a string is cut the same way', () => {
    const long = Object.defineProperty(function () {}, 'name', { value: 'x'.repeat(1000) });
    assert.throws(() => parse('{}', long), notAString(`function ${'x'.repeat(191)}\u2026`));
  });

  test('options that are not an object, or a contentType that is not a string', () => {
    const rows = [
      ['extra', 'ObjectExpected', 'Failed to convert JavaScript value `String` into an options object'],
      [5, 'ObjectExpected', 'Failed to convert JavaScript value `5` into an options object'],
      [function f() {}, 'ObjectExpected', 'Failed to convert JavaScript value `function f(..) ` into an options object'],
      [{ contentType: 5 }, 'StringExpected',
        'Failed to convert JavaScript value `5` into a string for `contentType` of the options'],
      [{ contentType: ['text/xml'] }, 'StringExpected',
        'Failed to convert JavaScript value `Object Array` into a string for `contentType` of the options'],
    ];
    for (const [options, code, message] of rows) {
      assert.throws(() => parse(Buffer.from('{}'), null, options), { code, message });
      assert.throws(() => parse('{}', null, options), { code, message });
    }
  });

  test('the document is read before the source and the options', () => {
    assert.throws(() => parse(1, 2, 3), notAString('1'));
    assert.throws(() => parse('{}', 2, 3), notAString('2'));
  });

  test('a contentType getter that throws throws its own error', () => {
    const thrown = new RangeError('from the getter');
    const options = { get contentType() { throw thrown; } };
    assert.throws(() => parse(Buffer.from('{}'), null, options), (e) => e === thrown);
  });
});
