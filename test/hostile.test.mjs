// Hostile document shapes: each parses to the right result or fails with a
// clean error of its own, and messages quote document text safely. The
// sizes are large enough that the old quadratic code took seconds on them;
// time and memory are measured in bench/hostile.mjs, not asserted here.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parse } from './support/feedloom.mjs';

const ATOM = 'http://www.w3.org/2005/Atom';
const MRSS = 'http://search.yahoo.com/mrss/';

const atomEntry = (inner, rootAttributes = '') =>
  `<feed xmlns="${ATOM}" xmlns:media="${MRSS}"${rootAttributes}><entry><id>e</id>${inner}</entry></feed>`;

// The error a parse that builds too much text fails with.
function tooLarge(content) {
  const bytes = Buffer.byteLength(content);
  return {
    code: 'GenericFailure',
    message: `document too large to read: it would build more than ${16 * bytes + 64 * 1048576}`
      + ` bytes of text from ${bytes} bytes of input`,
  };
}

test('many attributes on one element: the first of a repeated name wins', () => {
  let attributes = '';
  for (let i = 0; i < 20000; i++) attributes += ` a${i}="v"`;
  const doc = atomEntry(`<link href="first"${attributes} rel="alternate" href="second"/>`);
  assert.deepEqual(parse(doc, 'http://example.org/').entries[0].links,
    [{ href: 'http://example.org/first', rel: 'alternate' }]);
});

test('many namespace declarations on one element: the last one still binds', () => {
  let declarations = '';
  for (let i = 0; i < 20000; i++) declarations += ` xmlns:p${i}="urn:x:${i}"`;
  const doc = `<feed xmlns="${ATOM}"${declarations} xmlns:last="${ATOM}">`
    + '<last:title>T</last:title><p7:title>not Atom</p7:title></feed>';
  assert.deepEqual(parse(doc).title, { contentType: 'text/plain', content: 'T' });
});

test('a rating goes to each earlier content without one, once', () => {
  const content = (url, own = '') =>
    `<media:content url="http://example.org/${url}">${own}</media:content>`;
  const rating = (value) => `<media:rating>${value}</media:rating>`;
  const ratings = (doc) =>
    parse(doc).entries[0].media[0].content.map((c) => [c.url.slice(19), c.rating?.value]);
  assert.deepEqual(
    ratings(atomEntry(content('1') + content('2', rating('own')) + content('3') + rating('r1')
      + content('4') + rating('r2') + rating('r3') + content('5'))),
    [['1', 'r1'], ['2', 'own'], ['3', 'r1'], ['4', 'r2'], ['5', undefined]]);
  // 5,000 contents, then 5,000 ratings: the first rating is the one kept.
  const many = ratings(atomEntry(content('c').repeat(5000)
    + Array.from({ length: 5000 }, (_, i) => rating(`r${i}`)).join('')));
  assert.equal(many.length, 5000);
  assert.ok(many.every(([, value]) => value === 'r0'));
  // The same in an RSS item.
  const rssItem = '<rss version="2.0" xmlns:media="' + MRSS + '"><channel><title>t</title><item>'
    + content('c').repeat(5000) + rating('r0').repeat(5000) + '</item></channel></rss>';
  const rssMedia = parse(rssItem).entries[0].media;
  assert.equal(rssMedia[0].content.length, 5000);
  assert.ok(rssMedia[0].content.every((c) => c.rating?.value === 'r0'));
  // A long rating copied into many contents is charged.
  const copied = atomEntry(content('c').repeat(2000) + rating('r'.repeat(1 << 20)));
  assert.throws(() => parse(copied), tooLarge(copied));
});

test('nested relative xml:base resolves level by level within the budget', () => {
  const nested = (depth, inner) => `<feed xmlns="${ATOM}" xml:base="http://example.org/">`
    + '<entry><id>e</id>' + '<x xml:base="a/">'.repeat(depth) + inner + '</x>'.repeat(depth)
    + '<link href="l" xml:base="b/"/></entry></feed>';
  assert.deepEqual(parse(nested(300, '')).entries[0].links,
    [{ href: 'http://example.org/b/l', rel: 'alternate' }]);
  const deep = nested(20000, '');
  assert.throws(() => parse(deep), tooLarge(deep));
});

test('a long base with many relative links fails cleanly', () => {
  const long = 'http://example.org/' + 'b'.repeat(1 << 20) + '/';
  const links = (count) => atomEntry('<link href="x"/>'.repeat(count));
  const viaXmlBase = atomEntry('<link href="x"/>'.repeat(2000), ` xml:base="${long}"`);
  assert.throws(() => parse(viaXmlBase), tooLarge(viaXmlBase));
  assert.throws(() => parse(links(2000), long), tooLarge(links(2000)));
  // RSS link texts resolve against the base just as Atom hrefs do.
  const rss = '<rss version="2.0"><channel><title>t</title>'
    + '<item><link>x</link></item>'.repeat(2000) + '</channel></rss>';
  assert.throws(() => parse(rss, long), tooLarge(rss));
  // A few links against the same base are within the budget.
  const few = parse(links(10), long).entries[0].links;
  assert.equal(few.length, 10);
  assert.equal(few[9].href, `${long}x`);
});

test('many empty entries each get an id', () => {
  const count = 100000;
  const xml = parse(`<feed xmlns="${ATOM}">` + '<entry/>'.repeat(count) + '</feed>');
  const json = parse('{"version":"https://jsonfeed.org/version/1.1","title":"t","items":['
    + Array(count).fill('{"id":""}').join(',') + ']}');
  for (const feed of [xml, json]) {
    assert.equal(feed.entries.length, count);
    assert.deepEqual(feed.entries[count - 1], {
      id: feed.entries[count - 1].id, authors: [], links: [], categories: [],
      contributors: [], media: [],
    });
    assert.match(feed.entries[count - 1].id, /^urn:uuid:|^[0-9a-f]{8}-/);
  }
});

test('messages quote at most 200 characters of the document, with controls escaped', () => {
  const cut = (s) => s.slice(0, 200) + '\u2026';
  const rows = [
    // Ordinary documents keep their messages exactly.
    [`<feed xmlns="${ATOM}"><a></b></feed>`,
      'unable to parse XML: Parser error: Expecting </a> found </b>'],
    [`<feed xmlns="${ATOM}"><title>x</${'y'.repeat(300)}>`,
      `unable to parse XML: Parser error: Expecting </title> found </${cut('y'.repeat(300))}>`],
    [`<feed xmlns="${ATOM}"><a\u001b[2J\u007f></b></feed>`,
      'unable to parse XML: Parser error: Expecting </a\\u001b[2J\\u007f> found </b>'],
    [`<feed xmlns="${ATOM}"></a\u0000\u0000>`,
      'unable to parse XML: Parser error: Expecting </feed> found </a\\u0000\\u0000>'],
    [`<feed xmlns="${ATOM}"><title>&${'n'.repeat(300)};</title></feed>`,
      'unable to parse XML: Parser error: Error while escaping character at range 1..301: '
      + `Unrecognized escape symbol: "${cut('n'.repeat(300))}"`],
    [`<feed xmlns="${ATOM}"><title>&#x\u0007;</title></feed>`,
      "unable to parse XML: Parser error: '\\u0007' is not a valid hexadecimal character"],
    [`<feed xmlns="${ATOM}"><!\n`,
      'unable to parse XML: Parser error: Only Comment (`--`), CDATA (`[CDATA[`) and DOCTYPE '
      + "(`DOCTYPE`) nodes can start with a '!', but symbol `\\u000a` found"],
    [atomEntry('<media:title type="a\nb">x</media:title>'),
      'unable to parse feed: unsupported content type a\\u000ab'],
    [atomEntry(`<media:title type="${'t'.repeat(201)}">x</media:title>`),
      `unable to parse feed: unsupported content type ${cut('t'.repeat(201))}`],
    [`{"version":"${'v'.repeat(300)}\\n","title":"t","items":[]}`,
      `unsupported version: ${cut('v'.repeat(300))}`],
    [`{"version":"2\\u001b[31m","title":"t","items":[]}`,
      'unsupported version: 2\\u001b[31m'],
    [`{"version":"https://jsonfeed.org/version/1.1","title":"t","items":"${'x'.repeat(300)}"}`,
      `unable to parse JSON: invalid type: string "${cut('x'.repeat(300))}", expected a sequence`
      + ' at line 1 column 368'],
  ];
  for (const [doc, message] of rows) {
    assert.throws(() => parse(doc), { code: 'GenericFailure', message }, JSON.stringify(doc.slice(0, 80)));
  }
});

test('a message stays under 600 characters however many controls the document quotes', () => {
  // The cut counts the escaped text: 33 six-character escapes, then the ellipsis.
  const esc = '\u001b'.repeat(300);
  const shown = `${'\\u001b'.repeat(33)}\u2026`;
  const rows = [
    [`<feed xmlns="${ATOM}"><${esc}></${esc}x></feed>`,
      `unable to parse XML: Parser error: Expecting </${shown}> found </${shown}>`],
    [atomEntry(`<media:title type="${'\u0001'.repeat(300)}">x</media:title>`),
      `unable to parse feed: unsupported content type ${'\\u0001'.repeat(33)}\u2026`],
    [`{"version":"${'\\u001b'.repeat(300)}","title":"t","items":[]}`,
      `unsupported version: ${shown}`],
    // A JSON string quotes a control in its own form, \u{1b}.
    [`{"version":"https://jsonfeed.org/version/1.1","title":"t","items":"${'\\u001b'.repeat(300)}"}`,
      `unable to parse JSON: invalid type: string "${'\\u{1b}'.repeat(33)}\u2026", expected a sequence`
      + ' at line 1 column 1868'],
  ];
  for (const [doc, message] of rows) {
    assert.throws(() => parse(doc), (error) => {
      assert.equal(error.code, 'GenericFailure');
      assert.equal(error.message, message);
      assert.ok(error.message.length < 600, String(error.message.length));
      return true;
    }, JSON.stringify(doc.slice(0, 80)));
  }
});

