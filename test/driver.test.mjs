// Format detection, root dispatch and identifier filling, through parse.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, FeedType } from './support/feedloom.mjs';

const json = JSON.stringify({
  version: 'https://jsonfeed.org/version/1.1',
  title: 'T',
  items: [{ id: 'a', content_text: 'x' }],
});
const atom = '<feed xmlns="http://www.w3.org/2005/Atom"><title>A</title>'
  + '<entry><title>E</title><link href="http://example.com/e"/></entry></feed>';

function failsWith(fn, message) {
  assert.throws(fn, (error) => {
    assert.ok(error instanceof Error);
    assert.equal(error.code, 'GenericFailure');
    assert.equal(error.message, message);
    return true;
  });
}

const noRoot = 'unable to parse feed: no root element';

test('documents without a feed root', () => {
  const cases = [
    ['', 'empty input'],
    ['hello', 'plain text'],
    [' '.repeat(9000) + atom, 'the first < lies past the sniff window'],
    ['<html><body/></html>', 'an html root'],
    ['<rss><channel/></rss>', 'rss without a version'],
    ['<rss version="0.94"><channel/></rss>', 'rss 0.94'],
    ['<rss version="2.0 "><channel/></rss>', 'a version with a trailing space'],
    ['<?xml version="1.0"?><!-- only a comment -->', 'no element at all'],
    ['<feed xmlns="http://www.w3.org/2005/Atom"', 'a root start tag cut off before >'],
    ['<feed a="1" a="2"><title>x</title></feed>'.slice(0, 12), 'a cut attribute'],
  ];
  for (const [text, why] of cases) {
    assert.throws(() => parse(text), { code: 'GenericFailure', message: noRoot }, why);
  }
});

test('sniffing picks JSON or XML by the first { or <', () => {
  assert.equal(parse('  ' + json).feedType, FeedType.JSON);
  assert.equal(parse('x' + atom).feedType, FeedType.Atom);
  assert.equal(parse('\n\n' + atom).feedType, FeedType.Atom);
  // A byte-order mark is not skipped by the sniffer, so the JSON reader sees it.
  failsWith(() => parse('\uFEFF' + json), 'unable to parse JSON: expected value at line 1 column 1');
});

test('root dispatch', () => {
  assert.equal(parse(atom).feedType, 'Atom');
  assert.equal(parse(atom.replace('<feed xmlns=', '<a:feed xmlns:a="http://www.w3.org/2005/Atom" xmlns=').replace('</feed>', '</a:feed>')).feedType, 'Atom');
  const rdf = '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">'
    + '<channel><title>R</title></channel></rdf:RDF>';
  assert.equal(parse(rdf).feedType, 'RSS1');
  assert.equal(parse('x<rss version="2.0"><channel><title>S</title></channel></rss>').title.content, 'S');
  const entryDoc = parse('<entry xmlns="http://www.w3.org/2005/Atom"><id>urn:x</id><title>Only</title></entry>');
  assert.equal(entryDoc.feedType, 'Atom');
  assert.equal(entryDoc.entries.length, 1);
  assert.equal(entryDoc.entries[0].id, 'urn:x');
  assert.match(entryDoc.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
});

test('an XML source must be an absolute URL; a JSON source need not be', () => {
  const relative = 'unable to parse XML: Url error: relative URL without a base';
  failsWith(() => parse(atom, 'feeds/a.xml'), relative);
  failsWith(() => parse(atom, ''), relative);
  assert.equal(parse(json, 'feeds/a.xml').feedType, 'JSON');
  assert.equal(parse(atom, 'http://example.com/feed').feedType, 'Atom');
});

test('XML errors inside the document', () => {
  failsWith(() => parse('<feed xmlns="http://www.w3.org/2005/Atom"><title>x</title>'),
    'unable to parse XML: Parser error: Unexpected EOF during reading documented terminated at depth 1');
  failsWith(() => parse('<feed><title>a</b></feed>'),
    'unable to parse XML: Parser error: Expecting </title> found </b>');
  assert.throws(() => parse('<feed><title>a&nbsp;b</title></feed>'), {
    code: 'GenericFailure',
    message: /^unable to parse XML: Parser error: Error while escaping character at range \d+\.\.\d+: Unrecognized escape symbol: "nbsp"$/,
  });
});

test('identifiers are filled after reading', () => {
  const doc = '<feed xmlns="http://www.w3.org/2005/Atom"><title>Feed</title>'
    + '<link href="http://example.com/"/>'
    + '<entry><title>One</title><link href="http://example.com/1"/></entry>'
    + '<entry><title>Two</title></entry>'
    + '<entry></entry>'
    + '<entry><id> </id></entry></feed>';
  const a = parse(doc, 'http://example.com/feed.xml');
  const b = parse(doc, 'http://example.com/feed.xml');
  const hash = /^[0-9a-f]{2,32}$/;
  assert.match(a.id, hash);
  assert.equal(a.id, b.id);
  assert.match(a.entries[0].id, hash);
  assert.equal(a.entries[0].id, b.entries[0].id);
  // No link: source and title; another source gives another id.
  assert.match(a.entries[1].id, hash);
  assert.notEqual(a.entries[1].id, parse(doc, 'http://example.org/other.xml').entries[1].id);
  // Nothing to hash: a fresh random UUID each time.
  assert.equal(a.entries[2].id.length, 36);
  assert.notEqual(a.entries[2].id, b.entries[2].id);
  // A white-space id is not empty.
  assert.equal(a.entries[3].id, ' ');
});

test('a string document is never decoded again in its declared encoding', () => {
  const labels = ['ISO-8859-1', 'windows-1252', 'UTF-16', 'shift_jis', 'koi8-r', 'no-such-label'];
  for (const label of labels) {
    const doc = `<?xml version="1.0" encoding="${label}"?>`
      + '<feed xmlns="http://www.w3.org/2005/Atom"><title>caf\u00e9 \u65e5\u672c</title></feed>';
    assert.deepEqual(parse(doc).title, { contentType: 'text/plain', content: 'caf\u00e9 \u65e5\u672c' }, label);
  }
  // A leading byte-order mark is skipped by the XML reader.
  assert.equal(parse('\uFEFF' + atom).title.content, 'A');
});
