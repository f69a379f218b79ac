// The recovering mode through parse: ill-formed documents and the feed
// each one gives with `recover: true`, the warnings that say what was
// repaired, and the same documents in the default mode, which fails or
// reads them exactly as it always did.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse, parseAsync } from './support/feedloom.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const rss = (channel) => `<rss version="2.0"><channel>${channel}</channel></rss>`;
const atom = (body) => `<feed xmlns="http://www.w3.org/2005/Atom">${body}</feed>`;

// The fields these tests look at: format, title, feed links, and per entry
// its title, links, author names, media count and summary.
function digest(feed) {
  return {
    feedType: feed.feedType,
    title: feed.title?.content,
    links: feed.links.map((l) => l.href),
    entries: feed.entries.map((e) => ({
      title: e.title?.content,
      links: e.links.map((l) => l.href),
      ...(e.authors.length > 0 && { authors: e.authors.map((a) => a.name) }),
      ...(e.media.length > 0 && { media: e.media.length }),
      ...(e.summary && { summary: e.summary.content }),
    })),
  };
}

function outcome(doc, options) {
  try {
    return digest(parse(doc, null, options));
  } catch (error) {
    return { error: `${error.code}: ${error.message}` };
  }
}

const entry = (title, links = [], extra = {}) => ({ title, links, ...extra });
const feed = (feedType, title, entries = [], links = []) => ({ feedType, title, links, entries });
const xmlError = (message) => ({ error: `GenericFailure: unable to parse XML: Parser error: ${message}` });
const noRoot = { error: 'GenericFailure: unable to parse feed: no root element' };

// Each row: the document, the feed it gives in recovering mode with the
// codes of its warnings, and what the default mode gives.
const cases = [
  {
    name: 'HTML entities undefined in XML',
    doc: rss('<title>Caf&eacute; &mdash; news</title>'
      + '<item><title>A&nbsp;B&hellip;</title><link>http://x/1</link></item>'),
    recovered: feed('RSS2', 'Caf\u00e9 \u2014 news', [entry('A\u00a0B\u2026', ['http://x/1'])]),
    codes: ['undefined-entity'],
    // The default mode silently drops both titles.
    strict: feed('RSS2', undefined, [entry(undefined, ['http://x/1'])]),
  },
  {
    name: 'an undefined entity inside markup of a field read whole',
    doc: rss('<title>T</title><copyright>C <b>&x;</b> L</copyright>'
      + '<item><title>a <b><i>&nbsp;</i><u>y &x;</u></b> b</title><link>http://x/1</link></item>'
      + '<item><title>Two</title></item>'),
    recovered: feed('RSS2', 'T', [entry('a <b><i>\u00a0</i><u>y &x;</u></b> b', ['http://x/1']), entry('Two')]),
    codes: ['bare-ampersand', 'undefined-entity'],
    // The default mode drops those two fields alone and reads on after them.
    strict: feed('RSS2', 'T', [entry(undefined, ['http://x/1']), entry('Two')]),
  },
  {
    name: "a bare '&' and a reference without ';'",
    doc: rss('<title>Fish & Chips &amp co</title>'),
    recovered: feed('RSS2', 'Fish & Chips & co'),
    codes: ['bare-ampersand', 'undefined-entity'],
    strict: feed('RSS2', undefined),
  },
  {
    name: "a '<' that starts no markup",
    doc: rss('<title>1 < 2</title><description>a <= b</description>'),
    recovered: feed('RSS2', '1 < 2'),
    codes: ['stray-less-than'],
    strict: xmlError('Expecting </=> found </channel>'),
  },
  {
    name: 'an end tag that closes an unclosed element',
    doc: rss('<item><title>T</title><description><b>Bold</description><link>http://x/1</link></item>'),
    recovered: feed('RSS2', undefined, [entry('T', ['http://x/1'], { summary: '<b>Bold</b>' })]),
    codes: ['misnested-end-tag'],
    strict: xmlError('Expecting </b> found </description>'),
  },
  {
    name: 'an end tag that matches no open element',
    doc: rss('<item><title>T</titel></title><link>http://x/1</link></item>'),
    recovered: feed('RSS2', undefined, [entry('T', ['http://x/1'])]),
    codes: ['stray-end-tag'],
    strict: xmlError('Expecting </title> found </titel>'),
  },
  {
    name: 'a feed cut off in its second item',
    doc: '<rss version="2.0"><channel><title>T</title><item><title>One</title>'
      + '<link>http://x/1</link></item><item><title>Tw',
    recovered: feed('RSS2', 'T', [entry('One', ['http://x/1']), entry('Tw')]),
    codes: ['unclosed-element'],
    strict: xmlError('Unexpected EOF during reading documented terminated at depth 4'),
  },
  {
    name: 'a feed cut off inside a tag and a CDATA section',
    doc: '<rss version="2.0"><channel><title>T</title><item><description><![CDATA[<p>hi</p>',
    recovered: feed('RSS2', 'T', [entry(undefined, [], { summary: '<p>hi</p>' })]),
    codes: ['truncated-markup', 'unclosed-element'],
    strict: xmlError('Unexpected EOF during reading CDATA section'),
  },
  {
    name: 'unquoted and repeated attributes',
    doc: atom('<title>T</title><link href=http://x/ rel=alternate/>'
      + '<entry><id>1</id><title>E</title><link href="http://x/1" href="http://y/"/></entry>'),
    recovered: feed('Atom', 'T', [entry('E', ['http://x/1'])], ['http://x/']),
    codes: ['unquoted-attribute', 'repeated-attribute'],
    strict: feed('Atom', 'T', [entry('E', ['http://x/1'])]),
  },
  {
    name: 'undeclared well-known prefixes',
    doc: rss('<title>T</title><item><title>I</title><dc:creator>Ann</dc:creator>'
      + '<media:content url="http://x/a.jpg"/></item>'),
    recovered: feed('RSS2', 'T', [entry('I', [], { authors: ['Ann'], media: 1 })]),
    codes: ['undeclared-prefix'],
    strict: feed('RSS2', 'T', [entry('I')]),
  },
  {
    name: "a server's warning ahead of the document",
    doc: '\ufeffWarning: something\n<br />\n<?xml version="1.0"?>'
      + rss('<title>T</title>'),
    recovered: feed('RSS2', 'T'),
    codes: ['text-before-root'],
    strict: noRoot,
  },
  {
    name: 'characters XML forbids',
    doc: rss('<title>a\u0001b&#0;c&#1;</title>'),
    recovered: feed('RSS2', 'a\ufffdb\ufffdc\ufffd'),
    codes: ['invalid-character'],
    strict: feed('RSS2', undefined),
  },
  {
    name: 'rss with an unknown version',
    doc: '<rss version="2.01"><channel><title>T</title></channel></rss>',
    recovered: feed('RSS2', 'T'),
    codes: ['unsupported-version'],
    strict: noRoot,
  },
  {
    name: 'rss without a version',
    doc: '<rss><channel><title>T</title></channel></rss>',
    recovered: feed('RSS2', 'T'),
    codes: ['unsupported-version'],
    strict: noRoot,
  },
  {
    name: 'rss 0.94, a draft of the 0.9x line',
    doc: '<rss version="0.94"><channel><title>T</title></channel></rss>',
    recovered: feed('RSS0', 'T'),
    codes: ['unsupported-version'],
    strict: noRoot,
  },
  {
    name: 'a JSON Feed version in http:',
    doc: '{"version":"http://jsonfeed.org/version/1","title":"J","items":[{"id":"1","title":"x"}]}',
    recovered: feed('JSON', 'J', [entry('x')]),
    codes: ['unsupported-version'],
    strict: { error: 'GenericFailure: unsupported version: http://jsonfeed.org/version/1' },
  },
  {
    name: 'RSS 0.90',
    doc: '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
      + 'xmlns="http://my.netscape.com/rdf/simple/0.9/"><channel><title>Old</title>'
      + '<link>http://x/</link></channel><item><title>One</title><link>http://x/1</link></item></rdf:RDF>',
    recovered: feed('RSS0', 'Old', [entry('One', ['http://x/1'])], ['http://x/']),
    codes: ['unsupported-version'],
    strict: feed('RSS1', undefined),
  },
  {
    name: 'an RSS 1.0 item without a link',
    doc: '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">'
      + '<channel><title>C</title></channel><item><title>No link</title></item>'
      + '<item><title>L</title><link>http://x/l</link></item></rdf:RDF>',
    recovered: feed('RSS1', 'C', [entry('No link'), entry('L', ['http://x/l'])]),
    codes: ['missing-link'],
    strict: feed('RSS1', 'C', [entry('L', ['http://x/l'])]),
  },
  {
    name: 'an Atom 0.3 feed with an HTML entity, cut off in its second entry',
    doc: '<feed version="0.3" xmlns="http://purl.org/atom/ns#"><title>Caf&eacute;</title>'
      + '<link rel="alternate" type="text/html" href="http://x/"/><entry><title>One</title>'
      + '<link rel="alternate" type="text/html" href="http://x/1"/><author><name>Ann</name></author>'
      + '<summary type="text/plain" mode="escaped">S &amp; T</summary></entry><entry><title>Tw',
    recovered: feed('Atom', 'Caf\u00e9', [entry('One', ['http://x/1'], { authors: ['Ann'], summary: 'S & T' }), entry('Tw')],
      ['http://x/']),
    codes: ['undefined-entity', 'unclosed-element'],
    strict: xmlError('Error while escaping character at range 4..10: Unrecognized escape symbol: "eacute"'),
  },
  {
    name: 'RSS in an old RSS 2.0 namespace with a misnested end tag',
    doc: '<rss version="2.0" xmlns="http://backend.userland.com/rss2"><channel><title>Old</title>'
      + '<item><title>One</title><description><b>Bold</description><link>http://x/1</link></item></channel></rss>',
    recovered: feed('RSS2', 'Old', [entry('One', ['http://x/1'], { summary: '<b>Bold</b>' })]),
    codes: ['misnested-end-tag'],
    strict: xmlError('Expecting </b> found </description>'),
  },
  {
    name: 'JSON Feed members of the wrong type',
    doc: JSON.stringify({
      version: 'https://jsonfeed.org/version/1.1',
      title: 'J',
      home_page_url: 5,
      items: [
        { id: '1', title: 7, tags: 'one', url: 'http://x/1' },
        'not an item',
        { id: '2', title: 'Two', tags: ['a', 3, null], attachments: {} },
      ],
    }),
    recovered: feed('JSON', 'J', [entry(undefined, ['http://x/1']), entry('Two')]),
    codes: ['wrong-type'],
    strict: { error: 'GenericFailure: unable to parse JSON: invalid type: integer `5`, expected a string at line 1 column 76' },
  },
  {
    name: 'a JSON Feed whose required title is a number',
    doc: '{"version":"https://jsonfeed.org/version/1","title":5,"items":[{"id":{},"title":"x"}]}',
    recovered: feed('JSON', '', [entry('x')]),
    codes: ['wrong-type'],
    strict: { error: 'GenericFailure: unable to parse JSON: invalid type: integer `5`, expected a string at line 1 column 54' },
  },
  {
    name: 'a JSON Feed cut off inside an item',
    doc: '{"version":"https://jsonfeed.org/version/1","title":"J","items":[{"id":"1","title":"One"},'
      + '{"id":"2","url":"http://x/2","title":"Tw',
    recovered: feed('JSON', 'J', [entry('One'), entry('Tw', ['http://x/2'])]),
    codes: ['truncated-markup'],
    strict: { error: 'GenericFailure: unable to parse JSON: EOF while parsing a string at line 1 column 130' },
  },
  {
    name: 'a JSON Feed cut off before its version, with a raw line feed in a string',
    doc: '{"title":"J","items":[{"id":"1","title":"One\ntwo"}],"vers',
    recovered: feed('JSON', 'J', [entry('One\ntwo')]),
    codes: ['invalid-character', 'truncated-markup'],
    strict: { error: 'GenericFailure: unable to parse JSON: control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0' },
  },
];

test('ill-formed documents in recovering and in the default mode', () => {
  for (const c of cases) {
    assert.deepEqual(outcome(c.doc, { recover: true }), c.recovered, c.name);
    const warnings = parse(c.doc, null, { recover: true }).warnings;
    assert.deepEqual(warnings.map((w) => w.code).sort(), [...c.codes].sort(), c.name);
    assert.deepEqual(outcome(c.doc), c.strict, c.name);
    assert.deepEqual(outcome(c.doc, { recover: false }), c.strict, c.name);
  }
});

test('text types the rules do not know read as plain text, or HTML when they name it', () => {
  const doc = '<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/" '
    + 'xmlns:atom="http://www.w3.org/2005/Atom"><channel><item><title>I</title>'
    + '<media:title type="text">MT</media:title><media:description type="text/HTML">'
    + '&lt;p&gt;d</media:description></item></channel></rss>';
  const [media] = parse(doc, null, { recover: true }).entries[0].media;
  assert.deepEqual([media.title, media.description], [
    { contentType: 'text/plain', content: 'MT' },
    { contentType: 'text/html', content: '<p>d' },
  ]);
  assert.throws(() => parse(doc), { message: 'unable to parse feed: unsupported content type text' });

  const atomDoc = atom('<title type="text/html">&lt;b&gt;T&lt;/b&gt;</title><subtitle type="TEXT">S</subtitle>'
    + '<entry><id>1</id><title type="application/xhtml+xml">E</title><summary type="">s</summary></entry>');
  const recovered = parse(atomDoc, null, { recover: true });
  assert.deepEqual(
    [recovered.title, recovered.description, recovered.entries[0].title, recovered.entries[0].summary],
    [
      { contentType: 'text/html', content: '<b>T</b>' },
      { contentType: 'text/plain', content: 'S' },
      { contentType: 'text/html', content: 'E' },
      { contentType: 'text/plain', content: 's' },
    ],
  );
  assert.deepEqual(recovered.warnings.map((w) => [w.code, w.count]), [['unknown-text-type', 4]]);
  assert.throws(() => parse(atomDoc), { message: 'unable to parse feed: unsupported content type text/html' });
});

test('a recovering parse of bytes reads as one of text', () => {
  for (const c of cases) {
    const bytes = new TextEncoder().encode(c.doc);
    assert.deepEqual(digest(parse(bytes, null, { recover: true })), c.recovered, c.name);
  }
});

// A string's characters that XML forbids are found while the string is
// converted for the parser; with or without them, and next to characters
// beyond ASCII, astral ones and unpaired surrogates (which the conversion
// writes as U+FFFD, no repair of the document), the string reads as its
// UTF-8 bytes do, each repair placed in UTF-16 columns.
test('a recovering parse of a string replaces the characters XML forbids wherever they are', async () => {
  const rows = [
    { doc: rss('<title>plain\ttab\r\nline</title>'), title: 'plain\ttab\r\nline', warnings: [] },
    {
      doc: rss('<title>caf\u00e9 \u{1F600} \ufffd \ud800x\udc00</title>'),
      title: 'caf\u00e9 \u{1F600} \ufffd \ufffdx\ufffd',
      warnings: [],
    },
    { doc: `\u0001${rss('<title>T</title>')}`, title: 'T', warnings: [['text-before-root', 1, 1, 1]] },
    { doc: rss('<title>\u{1F600}a\u0002b</title>'), title: '\u{1F600}a\ufffdb', warnings: [['invalid-character', 1, 39, 1]] },
    { doc: rss('<title>T\u001f</title>'), title: 'T\ufffd', warnings: [['invalid-character', 1, 37, 1]] },
    { doc: `${rss('<title>T</title>')}\u0003`, title: 'T', warnings: [] },
    {
      doc: rss('<title>x\u0000y\u0008z\u000b</title>'),
      title: 'x\ufffdy\ufffdz\ufffd',
      warnings: [['invalid-character', 1, 37, 3]],
    },
    {
      doc: rss('<title>\n\u00e9\ufffe</title><link>https://a.example/\uffff</link>'),
      title: '\u00e9\ufffd',
      warnings: [['invalid-character', 2, 2, 2]],
    },
  ];
  for (const row of rows) {
    const feed = parse(row.doc, null, { recover: true });
    const read = [feed.title?.content, feed.warnings.map((w) => [w.code, w.line, w.column, w.count])];
    assert.deepEqual(read, [row.title, row.warnings], JSON.stringify(row.doc));
    const bytes = parse(Buffer.from(row.doc), null, { recover: true });
    assert.deepEqual(digest(feed), digest(bytes), JSON.stringify(row.doc));
    assert.deepEqual(feed.warnings, bytes.warnings, JSON.stringify(row.doc));
    const later = await parseAsync(row.doc, null, { recover: true });
    assert.deepEqual([later.title?.content, later.warnings], [feed.title?.content, feed.warnings]);
  }
});

test('warnings: last, defined, one per kind with its first place and count', () => {
  const doc = '<rss version="2.0"><channel>\n'
    + '  <title>\u00e9\u{1F600} &nbsp;&hellip; & </title>\n'
    + '  <item><title>x &copy;</title></item>\n'
    + '</channel></rss>';
  const recovered = parse(doc, null, { recover: true });
  const keys = Object.keys(recovered);
  assert.equal(keys.at(-1), 'warnings');
  assert.deepEqual(Object.getOwnPropertyDescriptor(recovered, 'warnings'), {
    value: recovered.warnings, writable: true, enumerable: true, configurable: true,
  });
  // Columns count UTF-16 units: the emoji before the first reference is two.
  assert.deepEqual(recovered.warnings.map((w) => ({ ...w })), [
    {
      code: 'undefined-entity',
      message: "A reference that XML does not define (an HTML name, or one without its ';') "
        + 'was decoded as HTML decodes it',
      line: 2, column: 14, count: 3,
    },
    {
      code: 'bare-ampersand',
      message: "An '&' that starts no reference was kept as text",
      line: 2, column: 29, count: 1,
    },
  ]);
  for (const w of recovered.warnings) {
    assert.deepEqual(Object.keys(w), ['code', 'message', 'line', 'column', 'count']);
  }
  // Nothing repaired: an empty list. No recover: no property at all.
  assert.deepEqual(parse(rss('<title>T</title>'), null, { recover: true }).warnings, []);
  assert.equal('warnings' in parse(rss('<title>T</title>')), false);
  assert.equal('warnings' in parse(rss('<title>T</title>'), null, { recover: null }), false);
});

test('a repair after a forbidden character in the same text is placed where it is written', () => {
  // Each forbidden character becomes U+FFFD, three bytes for one: the
  // places of the references after it are counted in the document, not in
  // the repaired text.
  for (const forbidden of ['\u0001', '\u0000\u0000\u0000', '\uFFFE']) {
    const title = `a${forbidden}b & c &nbsp;`;
    const doc = `<rss version="2.0"><channel>\n<title>${title}</title></channel></rss>`;
    const at = (text) => 8 + title.indexOf(text);
    for (const input of [doc, Buffer.from(doc)]) {
      const places = Object.fromEntries(parse(input, null, { recover: true }).warnings
        .map((w) => [w.code, [w.line, w.column]]));
      assert.deepEqual(places['bare-ampersand'], [2, at('& c')], JSON.stringify(forbidden));
      assert.deepEqual(places['undefined-entity'], [2, at('&nbsp;')], JSON.stringify(forbidden));
      assert.deepEqual(places['invalid-character'], [2, at(forbidden)], JSON.stringify(forbidden));
    }
  }
});

test('a warning is placed where the default mode places the error at the same fault', () => {
  for (const breakAs of ['\n', '\r\n', '\r']) {
    const doc = `<rss version="2.0"><channel>${breakAs}<title>\u00e9\u{1F600}${breakAs}x</titel></title>`
      + `${breakAs}</channel></rss>`;
    const strict = (() => {
      try {
        parse(doc);
      } catch (error) {
        return [error.line, error.column];
      }
      return 'parsed';
    })();
    const [warning] = parse(doc, null, { recover: true }).warnings;
    assert.equal(warning.code, 'stray-end-tag', JSON.stringify(breakAs));
    assert.deepEqual([warning.line, warning.column], strict, JSON.stringify(breakAs));
  }
});

test('warnings are defined, never assigned through a setter', () => {
  let called = 0;
  const names = ['warnings', 'code', 'line', 'column', 'count'];
  for (const name of names) {
    Object.defineProperty(Object.prototype, name, { configurable: true, set() { called += 1; } });
  }
  try {
    const recovered = parse(rss('<title>a &nbsp;</title>'), null, { recover: true });
    assert.equal(Object.hasOwn(recovered, 'warnings'), true);
    assert.deepEqual(Object.keys(recovered.warnings[0]), ['code', 'message', 'line', 'column', 'count']);
    assert.equal(recovered.warnings[0].code, 'undefined-entity');
  } finally {
    for (const name of names) delete Object.prototype[name];
  }
  assert.equal(called, 0);
});

test('parseAsync recovers as parse does', async () => {
  for (const c of cases) {
    const recovered = await parseAsync(c.doc, null, { recover: true });
    assert.deepEqual(digest(recovered), c.recovered, c.name);
    assert.deepEqual(recovered.warnings, parse(c.doc, null, { recover: true }).warnings, c.name);
  }
});

test('recover must be a boolean', async () => {
  for (const value of ['yes', 1, {}]) {
    assert.throws(() => parse('<rss/>', null, { recover: value }), { code: 'BooleanExpected' });
    await assert.rejects(parseAsync('<rss/>', null, { recover: value }), { code: 'BooleanExpected' });
  }
  assert.throws(() => parse('<rss/>', null, { recover: 'yes' }), {
    message: 'Failed to convert JavaScript value `String` into a boolean for `recover` of the options',
  });
});

test('a recovering parse never fails on XML syntax', () => {
  const docs = ['<', '<a', '</a>', '<!', '<![CDATA[', '<?', '&', '<rss version="2.0"><channel></item>',
    '<rss version="2.0"><channel><title a="1', '<rss version="2.0"><!DOCTYPE', '<<<<>>>>'];
  for (const doc of docs) {
    try {
      parse(doc, null, { recover: true });
    } catch (error) {
      assert.doesNotMatch(error.message, /unable to parse XML/, JSON.stringify(doc));
    }
  }
});

// Before its version or an item, nothing shows a cut-off JSON document to
// be a feed: it fails as in the default mode.
test('a JSON Feed cut off before its version and any item fails as by default', () => {
  for (const doc of ['{', '{"title":"J","items":[{"i', '{"title":"J","items":[{},']) {
    assert.deepEqual(outcome(doc, { recover: true }), outcome(doc), doc);
  }
});

// A JSON Feed of the shared corpus that a download cut off inside an
// item's content, with a line feed after the cut: its items are those of
// the whole feed, the last one with the content it has. Under CI a missing
// corpus fails the test instead of skipping it.
const corpus = join(root, '..', 'shared', 'corpus', 'rsparser', 'Tests', 'RSParserTests', 'Resources');
const haveCorpus = existsSync(join(corpus, 'allthis.json'));
test('a cut-off JSON Feed of the corpus gives the items it holds',
  { skip: process.env.CI !== 'true' && !haveCorpus && 'shared corpus not found beside the repository' }, () => {
    const whole = parse(readFileSync(join(corpus, 'allthis.json')));
    const cut = parse(readFileSync(join(corpus, 'allthis-partial.json')), null, { recover: true });
    assert.deepEqual(cut.warnings.map((w) => [w.code, w.line, w.column]),
      [['invalid-character', 1, 12171], ['truncated-markup', 1, 12171]]);
    assert.equal(cut.entries.length, 3);
    const [first, second, third] = whole.entries;
    assert.deepEqual(cut.entries.slice(0, 2), [first, second]);
    const { content, ...rest } = cut.entries[2];
    const { content: wholeContent, ...wholeRest } = third;
    assert.deepEqual(rest, wholeRest);
    assert.ok(wholeContent.body.startsWith(content.body), content.body.slice(-40));
    assert.deepEqual(cut.title, whole.title);
  });

// Every prefix of a whole feed that holds its first entry's end tag gives
// at least that entry, as the whole feed gives it.
test('every cut-off prefix keeps the entries it holds', () => {
  const fixtures = [
    ['fuzz/seeds/parse_feed_fuzzer/rss2_news.xml', '</item>'],
    ['fuzz/seeds/parse_feed_fuzzer/rss2_podcast.xml', '</item>'],
    ['fuzz/seeds/parse_feed_fuzzer/rss1.xml', '</item>'],
    ['fuzz/seeds/parse_feed_fuzzer/atom.xml', '</entry>'],
    ['examples/sample.atom', '</entry>'],
    ['examples/sample.json', '\n    }'],
  ];
  for (const [path, endTag] of fixtures) {
    const doc = readFileSync(join(root, path), 'utf8');
    const first = parse(doc, null, { recover: true }).entries[0];
    assert.ok(first, path);
    const from = doc.indexOf(endTag) + endTag.length;
    assert.ok(from > endTag.length, path);
    for (let n = from; n <= doc.length; n += 1) {
      const cut = parse(doc.slice(0, n), null, { recover: true });
      assert.ok(cut.entries.length >= 1, `${path} cut at ${n}`);
      assert.deepEqual(cut.entries[0].title, first.title, `${path} cut at ${n}`);
      assert.deepEqual(cut.entries[0].links, first.links, `${path} cut at ${n}`);
    }
  }
});
