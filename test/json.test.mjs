// JSON Feed through parse: version 1.1 authors and language, and item ids given as numbers.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

const V11 = 'https://jsonfeed.org/version/1.1';
const plain = (content) => ({ contentType: 'text/plain', content });
const entry = (id, fields = {}) => ({
  id, authors: [], links: [], categories: [], contributors: [], media: [], ...fields,
});

// Written out by hand: JSON.stringify cannot write 1.5e3 or -0.
const feedOf = (items, members = '') => `{"version":"${V11}","title":"T",${members}"items":[${items}]}`;

test('a version 1.1 feed: authors over author, language as written, numeric ids as text', () => {
  const { id, ...feed } = parse(feedOf(`
    {"id": 1.5e3, "title": "A", "author": {"name": "Old"}, "authors": [{"name": "Cy"}]},
    {"id": -0, "author": {"name": "Dee", "url": "https://dee.example/"}},
    {"id": "s", "author": {"name": "Old"}, "authors": []}`,
  `"language": "en-GB", "author": {"name": "Old"},
    "authors": [{"name": "Ada", "url": "https://ada.example/"}, {"url": "https://nameless.example/"}, {"name": " Bo "}],`));
  assert.equal(typeof id, 'string');
  assert.deepStrictEqual(feed, {
    feedType: 'JSON',
    title: plain('T'),
    authors: [{ name: 'Ada', uri: 'https://ada.example/' }, { name: 'Bo' }],
    links: [],
    categories: [],
    contributors: [],
    language: 'en-GB',
    entries: [
      entry('1.5e3', { title: plain('A'), authors: [{ name: 'Cy' }] }),
      entry('-0', { authors: [{ name: 'Dee', uri: 'https://dee.example/' }] }),
      entry('s'),
    ],
  });
});

test('a numeric item id is its text exactly as written', () => {
  const cases = [
    ['123', '123'],
    ['1.5e3', '1.5e3'],
    ['-0', '-0'],
    ['1E+2', '1E+2'],
    ['0.10', '0.10'],
    ['12345678901234567890123', '12345678901234567890123'],
    // Beyond the range of a double: the text is all there is.
    ['1e999999', '1e999999'],
    ['9'.repeat(400), '9'.repeat(400)],
  ];
  for (const [written, id] of cases) {
    assert.equal(parse(feedOf(`{"id": ${written}}`)).entries[0].id, id, written);
  }
});

test('a size_in_bytes that is no byte count leaves the length out, not the feed', () => {
  const attachment = (size) =>
    `{"url":"https://x.example/a.mp3","mime_type":"audio/mpeg","size_in_bytes":${size},"duration_in_seconds":${size}}`;
  const sizes = ['1.5', '-5', '1e20', '1e999999', '18446744073709551616', '12'];
  const feed = parse(feedOf(`{"id":"a","attachments":[${sizes.map(attachment).join(',')}]}`));
  assert.deepStrictEqual(feed.entries[0].links.map((link) => link.length),
    [undefined, undefined, undefined, undefined, undefined, 12]);
});

test('an escaped surrogate that is not half of a pair reads as U+FFFD', () => {
  const feed = parse(feedOf('{"id":"a\\ud800","title":"\\udc00 \\ud83d\\ude00 \\ud83d"}'));
  assert.equal(feed.entries[0].id, 'a\ufffd');
  assert.deepStrictEqual(feed.entries[0].title, plain('\ufffd \u{1f600} \ufffd'));
});

test('other item ids and wrongly typed 1.1 members fail the parse', () => {
  const cases = [
    [feedOf('{"id":true}'), 'invalid type: boolean `true`, expected a string at line 1 column 77'],
    [feedOf('{"id":null}'), 'invalid type: null, expected a string at line 1 column 77'],
    [feedOf('{"id":{}}'), 'invalid type: map, expected a string at line 1 column 74'],
    [feedOf('{"id":[]}'), 'invalid type: sequence, expected a string at line 1 column 74'],
    [feedOf('{"id":"a","authors":{"name":"A"}}'),
      'invalid type: map, expected a sequence at line 1 column 88'],
    [feedOf('', '"language":["en"],'), 'invalid type: sequence, expected a string at line 1 column 70'],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parse(text), { code: 'GenericFailure', message: `unable to parse JSON: ${message}` }, text);
  }
});

test('item dates in the forms JSON Feeds write', () => {
  const cases = [
    // [text, instant]
    ['2022-07-26T13:01:01Z', '2022-07-26T13:01:01Z'],
    ['2022-07-26T13:01:01+0200', '2022-07-26T11:01:01Z'],
    // Without an offset a date-time is UTC; minutes alone are enough.
    ['2022-07-26 13:01:01', '2022-07-26T13:01:01Z'],
    ['2018-01-06T08:00', '2018-01-06T08:00:00Z'],
    ['2018-01-06T08:00-05:00', '2018-01-06T13:00:00Z'],
    ['2018-01-06', '2018-01-06T00:00:00Z'],
    ['2018-01', '2018-01-01T00:00:00Z'],
    ['2018-01-06T08', undefined],
    ['06/01/2018 08:00', undefined],
  ];
  const items = cases.map(([date], i) => `{"id":"${i}","date_published":"${date}","date_modified":"${date}"}`);
  const feed = parse(feedOf(items.join(',')));
  cases.forEach(([date, instant], i) => {
    const { published, updated } = feed.entries[i];
    assert.deepEqual([published, updated], instant ? [new Date(instant), new Date(instant)] : [undefined, undefined], date);
  });
});

test('links are serialised as URLs when they are absolute, never resolved against the source', () => {
  const cases = [
    // [written, href]
    ['https://a.example', 'https://a.example/'],
    ['HTTPS://A.example:443/x/../y', 'https://a.example/y'],
    [' https://a.example/ ', 'https://a.example/'],
    ['/relative/path', '/relative/path'],
    ['not a url', 'not a url'],
  ];
  for (const [written, href] of cases) {
    const url = JSON.stringify(written);
    const feed = parse(feedOf(`{"id":"1","url":${url},"external_url":${url},"attachments":[{"url":${url},"mime_type":"a/b"}]}`,
      `"home_page_url":${url},"feed_url":${url},`), 'https://source.example/feed.json');
    assert.deepEqual(feed.links, [{ href }, { href }], written);
    assert.deepEqual(feed.entries[0].links, [{ href }, { href }, { href, mediaType: 'a/b' }], written);
  }
  // Images and author URLs are not links: they stay as written.
  const feed = parse(feedOf('', '"icon":"HTTPS://A.example/i.png","authors":[{"name":"a","url":"HTTPS://A.example"}],'));
  assert.deepEqual([feed.logo, feed.authors], [{ uri: 'HTTPS://A.example/i.png' }, [{ name: 'a', uri: 'HTTPS://A.example' }]]);
});
