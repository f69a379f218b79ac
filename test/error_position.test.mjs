// Where a parse failed: `line` and `column` on the thrown error, as an
// editor shows them (columns in UTF-16 code units), for XML, JSON and element
// errors, in strings and byte documents, from parse and parseAsync.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, parseAsync } from './support/feedloom.mjs';

// U+00E9 (two UTF-8 bytes, one unit), U+20AC (three bytes, one unit) and
// U+1F600 (four bytes, two units: a surrogate pair).
const WIDE = '\u00e9\u20ac\u{1F600}';

// [document, message, line, column]: the message is the one parse has always
// given; line and column name the place in the document.
const cases = [
  // A mismatched end tag: its '<'.
  [`<rss version="2.0"><channel>\n<title>${WIDE}</titel>`,
    'unable to parse XML: Parser error: Expecting </title> found </titel>', 2, 12],
  // A reference XML does not know, after text on a later line.
  [`<feed xmlns="http://www.w3.org/2005/Atom">\r\n<title>${WIDE}\n  a &nbsp; b</title></feed>`,
    'unable to parse XML: Parser error: Error while escaping character at range 15..19: Unrecognized escape symbol: "nbsp"',
    3, 5],
  [`<feed><title>${WIDE}&#xD800;</title></feed>`,
    "unable to parse XML: Parser error: '55296' is not a valid codepoint", 1, 18],
  // A tag cut off: its '<'; a document cut off: its end.
  [`<feed>\n<title>${WIDE}</title>\n<entry><link href="x`,
    'unable to parse XML: Parser error: Unexpected EOF during reading tag', 3, 8],
  [`<rss version="2.0"><channel>\n  <title>${WIDE}</title>\n`,
    'unable to parse XML: Parser error: Unexpected EOF during reading documented terminated at depth 2', 3, 1],
  // An element whose value cannot be read: its start tag.
  [`<feed>\n<title>${WIDE}</title> <subtitle type="TEXT">x</subtitle></feed>`,
    'unable to parse feed: unsupported content type TEXT', 2, 21],
  [`<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"><channel><item>${WIDE}\n`
    + '\t<media:title type="text">t</media:title></item></channel></rss>',
  'unable to parse feed: unsupported content type text', 2, 2],
  [`<feed><entry><title>${WIDE}</title><content type="bogus">x</content></entry></feed>`,
    'unable to parse feed: unsupported content type bogus', 1, 33],
  [`<feed>${WIDE}<link xml:base="http://[x" href="a"/></feed>`,
    'unable to parse XML: Url error: invalid IPv6 address', 1, 11],
  // JSON: the place the JSON reader names; its message counts bytes, the
  // column UTF-16 units.
  [`{"version": "https://jsonfeed.org/version/1.1", "title": "${WIDE}", "items": [\n  {"id": 1, "title": 2}]}`,
    'unable to parse JSON: invalid type: integer `2`, expected a string at line 2 column 23', 2, 23],
  [`{"title": "${WIDE}" "x"}`, 'unable to parse JSON: expected `,` or `}` at line 1 column 23', 1, 18],
  ['{"title": "t",\n', 'unable to parse JSON: EOF while parsing a value at line 2 column 0', 2, 1],
];

test('XML, JSON and element errors carry the line and column of the fault', () => {
  for (const [text, message, line, column] of cases) {
    assert.throws(() => parse(text), (error) => {
      assert.equal(error.code, 'GenericFailure', text);
      assert.equal(error.message, message, text);
      assert.deepEqual([error.line, error.column], [line, column], text);
      return true;
    });
  }
});

test('errors without a place in the document have no line or column', () => {
  const placeless = [
    ['no feed here', undefined],
    ['<html><body/></html>', undefined],
    ['{"version": "https://jsonfeed.org/version/2", "title": "t", "items": []}', undefined],
    ['<feed/>', ''],
  ];
  for (const [text, source] of placeless) {
    assert.throws(() => parse(text, source), (error) => {
      assert.equal(error.code, 'GenericFailure');
      assert.ok(!('line' in error) && !('column' in error), text);
      return true;
    });
  }
});

test('in a byte document the place is counted in its decoded text', () => {
  // windows-1252: one byte each for e-acute and the euro sign.
  const head = Buffer.from('<?xml version="1.0" encoding="windows-1252"?>\n<rss version="2.0"><channel><title>', 'latin1');
  const bytes = Buffer.concat([head, Buffer.from([0xe9, 0x80]), Buffer.from('</titel>')]);
  assert.throws(() => parse(bytes), {
    message: 'unable to parse XML: Parser error: Expecting </title> found </titel>', line: 2, column: 38,
  });
  // UTF-16 with a byte-order mark, and a character outside the BMP.
  const utf16 = Buffer.from(`\ufeff<feed>\n${WIDE}<title>x</feed>`, 'utf16le');
  assert.throws(() => parse(utf16), { line: 2, column: 13 });
});

test('parseAsync rejects with the same place', async () => {
  const [text, message, line, column] = cases[0];
  await assert.rejects(parseAsync(text), { code: 'GenericFailure', message, line, column });
  await assert.rejects(parseAsync(Buffer.from(text)), { message, line, column });
});
