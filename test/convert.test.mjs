// The feed object graph that parse returns: whole objects, property order,
// absent properties, Dates, number kinds, texts and generated ids.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

const V1 = 'https://jsonfeed.org/version/1';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// SipHash-2-4 with 128-bit output (the reference implementation's 16-byte
// mode) under the identifier keys: the hashed id of a link href and title.
const MASK64 = (1n << 64n) - 1n;
function hashedId(...pieces) {
  const bytes = Buffer.from(pieces.join(''), 'utf8');
  const rotl = (x, b) => ((x << b) | (x >> (64n - b))) & MASK64;
  const k0 = 0x1b3f96a2c4e05d87n;
  const k1 = 0x6e21d3b8f07b5e36n;
  let v0 = 0x736f6d6570736575n ^ k0;
  let v1 = 0x646f72616e646f6dn ^ k1 ^ 0xeen;
  let v2 = 0x6c7967656e657261n ^ k0;
  let v3 = 0x7465646279746573n ^ k1;
  const round = () => {
    v0 = (v0 + v1) & MASK64; v1 = rotl(v1, 13n); v1 ^= v0; v0 = rotl(v0, 32n);
    v2 = (v2 + v3) & MASK64; v3 = rotl(v3, 16n); v3 ^= v2;
    v0 = (v0 + v3) & MASK64; v3 = rotl(v3, 21n); v3 ^= v0;
    v2 = (v2 + v1) & MASK64; v1 = rotl(v1, 17n); v1 ^= v2; v2 = rotl(v2, 32n);
  };
  const whole = bytes.length - (bytes.length % 8);
  for (let i = 0; i < whole; i += 8) {
    const m = bytes.readBigUInt64LE(i);
    v3 ^= m; round(); round(); v0 ^= m;
  }
  let last = BigInt(bytes.length & 0xff) << 56n;
  for (let j = whole; j < bytes.length; j++) last |= BigInt(bytes[j]) << BigInt(8 * (j - whole));
  v3 ^= last; round(); round(); v0 ^= last;
  v2 ^= 0xeen; round(); round(); round(); round();
  const h1 = v0 ^ v1 ^ v2 ^ v3;
  v1 ^= 0xddn; round(); round(); round(); round();
  const h2 = v0 ^ v1 ^ v2 ^ v3;
  return h1.toString(16) + h2.toString(16);
}

// Deep equality plus the same key order in every object of the graph.
function assertGraph(actual, expected, path = 'feed') {
  if (expected instanceof Date) {
    assert.ok(actual instanceof Date, `${path} is a Date`);
    assert.equal(actual.getTime(), expected.getTime(), path);
    return;
  }
  if (Array.isArray(expected)) {
    assert.ok(Array.isArray(actual), `${path} is an array`);
    assert.equal(actual.length, expected.length, `${path}.length`);
    expected.forEach((item, i) => assertGraph(actual[i], item, `${path}[${i}]`));
    return;
  }
  if (expected !== null && typeof expected === 'object') {
    assert.equal(Object.getPrototypeOf(actual), Object.prototype, `${path} is a plain object`);
    assert.deepEqual(Object.keys(actual), Object.keys(expected), `${path} keys`);
    for (const key of Object.keys(expected)) assertGraph(actual[key], expected[key], `${path}.${key}`);
    return;
  }
  assert.equal(actual, expected, path);
}

const plain = (content) => ({ contentType: 'text/plain', content });
const emptyEntry = (id) => ({
  id, authors: [], links: [], categories: [], contributors: [], media: [],
});

test('a minimal feed has its lists as empty arrays and nothing absent set', () => {
  const feed = parse(JSON.stringify({ version: V1, title: 'Only a title', items: [] }));
  assert.match(feed.id, UUID_V4);
  assertGraph(feed, {
    feedType: 'JSON',
    id: feed.id,
    title: plain('Only a title'),
    authors: [],
    links: [],
    categories: [],
    contributors: [],
    entries: [],
  });
  for (const key of ['updated', 'description', 'generator', 'icon', 'language', 'logo',
    'published', 'rating', 'rights', 'ttl']) {
    assert.equal(key in feed, false, key);
  }
  assert.equal(JSON.stringify(feed).includes('null'), false);
});

test('a full JSON Feed converts into the whole expected object graph', () => {
  const source = 'https://example.org/feed.json';
  const html = '<p>caf\u00e9 \ud83d\ude00</p>';
  const text = JSON.stringify({
    version: `${V1}.1`,
    title: 'Loom',
    home_page_url: 'HTTPS://Example.ORG:443/a/../b',
    feed_url: source,
    description: 'About looms',
    icon: 'https://example.org/icon.png',
    favicon: 'https://example.org/favicon.ico',
    author: { name: 'Ada', url: 'https://example.org/ada' },
    items: [
      {
        id: 'item-1',
        url: 'https://example.org/1',
        external_url: 'https://elsewhere.example/x',
        title: 'First',
        content_html: html,
        summary: 'Sum',
        date_published: '2020-01-02T03:04:05.678901Z',
        date_modified: '2021-02-03T04:05:06+02:00',
        author: { name: 'Bo' },
        tags: ['a', 'b', 'a'],
        attachments: [
          { url: 'https://example.org/a.mp3', mime_type: 'audio/mpeg', title: 'Audio',
            size_in_bytes: 0 },
          { url: 'rel/x.ogg', mime_type: 'audio/ogg' },
        ],
      },
      { id: '', title: 'Second', content_text: 'Just text' },
      { id: '', url: 'https://example.org/3' },
    ],
  });
  const feed = parse(text, source);
  assertGraph(feed, {
    feedType: 'JSON',
    id: hashedId('https://example.org/b', 'Loom'),
    title: plain('Loom'),
    authors: [{ name: 'Ada', uri: 'https://example.org/ada' }],
    description: plain('About looms'),
    links: [{ href: 'https://example.org/b' }, { href: source }],
    categories: [],
    contributors: [],
    icon: { uri: 'https://example.org/favicon.ico' },
    logo: { uri: 'https://example.org/icon.png' },
    entries: [
      {
        id: 'item-1',
        title: plain('First'),
        updated: new Date(Date.UTC(2021, 1, 3, 2, 5, 6)),
        authors: [{ name: 'Bo' }],
        content: { body: html, contentType: 'text/html', length: Buffer.byteLength(html) },
        links: [
          { href: 'https://example.org/1' },
          { href: 'https://elsewhere.example/x' },
          { href: 'https://example.org/a.mp3', mediaType: 'audio/mpeg', title: 'Audio', length: 0 },
          { href: 'rel/x.ogg', mediaType: 'audio/ogg' },
        ],
        summary: plain('Sum'),
        categories: [{ term: 'a' }, { term: 'b' }, { term: 'a' }],
        contributors: [],
        published: new Date(1577934245678),
        media: [],
      },
      {
        id: hashedId(source, 'Second'),
        title: plain('Second'),
        authors: [],
        content: { body: 'Just text', contentType: 'text/plain', length: 9 },
        links: [],
        categories: [],
        contributors: [],
        media: [],
      },
      { ...emptyEntry(hashedId('https://example.org/3')), links: [{ href: 'https://example.org/3' }] },
    ],
  });
});

test('timestamps become Dates exact to the millisecond, sub-millisecond digits dropped', () => {
  const cases = [
    ['2020-01-02T03:04:05.678901Z', 1577934245678],
    ['2020-01-02T03:04:05.6789Z', 1577934245678],
    ['2020-01-02T03:04:05Z', 1577934245000],
    ['1970-01-01T00:00:00.000999Z', 0],
    ['1969-12-31T23:59:59.5Z', -500],
    ['1969-12-31T23:59:59.9999Z', -1],
    ['1900-01-01T00:00:00Z', Date.UTC(1900, 0, 1)],
    ['2021-02-03T04:05:06.250-07:30', Date.UTC(2021, 1, 3, 11, 35, 6, 250)],
    ['9999-12-31T23:59:59.999999999Z', 253402300799999],
  ];
  const items = cases.map(([date], i) => ({ id: String(i), date_published: date, date_modified: date }));
  const feed = parse(JSON.stringify({ version: V1, title: 't', items }));
  cases.forEach(([date, ms], i) => {
    const entry = feed.entries[i];
    assert.ok(entry.published instanceof Date, date);
    assert.equal(entry.published.getTime(), ms, date);
    assert.equal(entry.updated.getTime(), ms, date);
    assert.notEqual(entry.published, entry.updated, 'each timestamp is its own Date');
  });
});

test('a timestamp that does not parse leaves its property out', () => {
  const feed = parse(JSON.stringify({
    version: V1, title: 't', items: [{ id: 'x', date_published: 'yesterday' }],
  }));
  assertGraph(feed.entries[0], emptyEntry('x'));
  assert.equal('published' in feed.entries[0], false);
});

test('byte counts up to 2^63 - 1 keep their value as far as a double can', () => {
  const cases = [
    ['0', 0],
    ['1', 1],
    ['4294967296', 4294967296],
    ['9007199254740991', 9007199254740991],
    ['9007199254740993', 9007199254740992],
    ['9223372036854775807', 9223372036854775807],
    // Beyond the signed 64-bit range the count is clamped to 2^63 - 1.
    ['9223372036854775808', 9223372036854775807],
    ['18446744073709551615', 9223372036854775807],
  ];
  const attachments = cases.map(([size]) => `{"url": "https://example.org/a", "mime_type": "a/b", "size_in_bytes": ${size}}`);
  const text = `{"version": "${V1}", "title": "t", "items": [{"id": "i", "attachments": [${attachments.join(',')}]}]}`;
  const links = parse(text).entries[0].links;
  assert.deepEqual(links.map((link) => link.length), cases.map(([, n]) => n));
  for (const link of links) assert.deepEqual(Object.keys(link), ['href', 'mediaType', 'length']);
});

test('texts slice out of the shared string exactly, whatever their characters', () => {
  const samples = [
    'plain ASCII',
    '',
    'caf\u00e9 cr\u00e8me \u00ff',
    '\u20ac 100',
    '\ud83d\ude00\ud83d\ude01 two astral',
    'mixed a\u00e9\u4e2d\ud834\udd1e z',
    '\u00a0inner\u3000space\u00a0',
    'x',
  ];
  // Each width of string: only ASCII, up to U+00FF, and beyond.
  const sets = [
    samples.filter((s) => /^[\x00-\x7f]*$/.test(s)),
    samples.filter((s) => /^[\x00-\xff]*$/.test(s)),
    samples,
  ];
  for (const set of sets) {
    const items = set.map((s, i) => ({ id: `${s}#${i}`, content_html: s, tags: [s, s] }));
    const feed = parse(JSON.stringify({ version: V1, title: 'T', items }));
    set.forEach((s, i) => {
      const entry = feed.entries[i];
      assert.equal(entry.id, `${s}#${i}`);
      assert.deepEqual(entry.content,
        { body: s.trim(), contentType: 'text/html', length: Buffer.byteLength(s) });
      assert.deepEqual(entry.categories.map((c) => c.term), [s.trim(), s.trim()]);
    });
  }
});

test('names, terms and media types repeated across entries come out whole in each', () => {
  // Each width of string, and one longer than the texts that are shared.
  const rows = [
    ['Ada', 'weaving', 'audio/x-loom'],
    ['Dana M\u00fcller', 'caf\u00e9', 'audio/x-caf'],
    ['\u674e \u2014 ed.', '\u20ac news', 'video/x-loom'],
    ['n'.repeat(70), 't'.repeat(70), `audio/x-${'m'.repeat(70)}`],
  ];
  for (const [name, term, type] of rows) {
    const items = [0, 1, 2].map((i) => ({
      id: `i${i}`,
      authors: [{ name }],
      tags: i === 1 ? [term, 'other', term] : [term],
      attachments: [{ url: `https://example.org/${i}`, mime_type: type }],
    }));
    const text = JSON.stringify({ version: `${V1}.1`, title: 'T', authors: [{ name }], items });
    const feed = parse(text);
    assert.deepEqual(feed.authors, [{ name }]);
    feed.entries.forEach((entry, i) => {
      const message = `${name}: entries[${i}]`;
      assert.deepEqual(entry.authors, [{ name }], message);
      assert.deepEqual(entry.categories, items[i].tags.map((t) => ({ term: t })), message);
      assert.deepEqual(entry.links.map((l) => l.mediaType), [type], message);
    });
  }
});

test('a feed with thousands of entries converts every one of them', () => {
  const items = [];
  for (let i = 0; i < 3000; i++) {
    items.push({
      id: `id-${i}`,
      url: `https://example.org/${i}`,
      title: i % 3 === 0 ? `T\u00e9${i}` : `T${i}`,
      summary: i % 7 === 0 ? undefined : `S\ud83d\ude00${i}`,
      date_published: new Date(Date.UTC(2020, 0, 1) + i * 1000).toISOString(),
      tags: Array.from({ length: i % 4 }, (_, k) => `t${k}`),
    });
  }
  const feed = parse(JSON.stringify({ version: V1, title: 'big', items }));
  assert.equal(feed.entries.length, items.length);
  feed.entries.forEach((entry, i) => {
    const item = items[i];
    const expected = {
      id: item.id,
      title: plain(item.title),
      authors: [],
      links: [{ href: item.url }],
      ...(item.summary === undefined ? {} : { summary: plain(item.summary) }),
      categories: item.tags.map((term) => ({ term })),
      contributors: [],
      published: new Date(Date.UTC(2020, 0, 1) + i * 1000),
      media: [],
    };
    assertGraph(entry, expected, `entries[${i}]`);
  });
});

test('every parse returns fresh objects', () => {
  const text = JSON.stringify({ version: V1, title: 'T', items: [{ id: 'a', tags: ['x'] }] });
  const first = parse(text, 'https://example.org/');
  first.entries[0].categories.push({ term: 'added' });
  first.title.content = 'changed';
  const second = parse(text, 'https://example.org/');
  assert.deepEqual(second.entries[0].categories, [{ term: 'x' }]);
  assert.equal(second.title.content, 'T');
  assert.notEqual(first.entries, second.entries);
});

test('hashed ids are stable and hyphen-free; random ids are v4 UUIDs, new on each parse', () => {
  const source = 'https://example.org/feed.json';
  const text = JSON.stringify({
    version: V1,
    title: 'T',
    items: [
      { id: '', url: 'https://example.org/p', title: 'Post' },
      { id: '', url: 'https://example.org/q' },
      { id: '', title: 'No link' },
      { id: '' },
      { id: ' ' },
    ],
  });
  const runs = [parse(text, source), parse(text, source)];
  for (const feed of runs) {
    // The feed has no links: its id is a hash of the source and the title.
    assert.equal(feed.id, hashedId(source, 'T'));
    assert.deepEqual(feed.entries.map((e) => e.id).slice(0, 3), [
      hashedId('https://example.org/p', 'Post'),
      hashedId('https://example.org/q'),
      hashedId(source, 'No link'),
    ]);
    for (const entry of feed.entries.slice(0, 3)) assert.match(entry.id, /^[0-9a-f]{2,32}$/);
    assert.match(feed.entries[3].id, UUID_V4);
    assert.equal(feed.entries[4].id, ' ');
  }
  assert.notEqual(runs[0].entries[3].id, runs[1].entries[3].id);

  const unsourced = [parse(text), parse(text)];
  for (const feed of unsourced) {
    assert.match(feed.id, UUID_V4);
    assert.match(feed.entries[2].id, UUID_V4);
    assert.equal(feed.entries[0].id, hashedId('https://example.org/p', 'Post'));
  }
  assert.notEqual(unsourced[0].id, unsourced[1].id);
});

test('media counts beyond the JavaScript number kinds are clamped', () => {
  const feed = parse(`<feed xmlns="http://www.w3.org/2005/Atom"
      xmlns:media="http://search.yahoo.com/mrss/"><id>f</id><entry><id>e</id>
    <media:group>
      <media:content url="http://example.com/a.mp4" fileSize="18446744073709551615"/>
      <media:community>
        <media:starRating average="4.5" count="4294967296" min="2147483647" max="2147483648"/>
        <media:statistics views="18446744073709551615" favorites="0"/>
      </media:community>
    </media:group></entry></feed>`);
  assertGraph(feed.entries[0].media, [{
    content: [{ url: 'http://example.com/a.mp4', size: 9223372036854775807 }],
    thumbnails: [],
    texts: [],
    community: {
      starsAvg: 4.5,
      starsCount: 2147483647,
      starsMin: 2147483647,
      starsMax: 2147483647,
      statsViews: 2147483647,
      statsFavorites: 0,
    },
    credits: [],
  }], 'media');
});

test('every prefix of a document gives a feed or a GenericFailure, nothing else', () => {
  const documents = [
    JSON.stringify({
      version: V1,
      title: 'caf\u00e9',
      home_page_url: 'https://example.org/',
      items: [{ id: '1', title: '\ud83d\ude00', tags: ['a'], date_published: '2020-01-02T03:04:05Z',
        attachments: [{ url: 'https://example.org/a', mime_type: 'a/b', size_in_bytes: 5 }] }],
    }),
    `<feed xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/">
      <title>T\u00e9</title><id>f</id><updated>2020-01-02T03:04:05Z</updated>
      <entry><id>e</id><title type="html">&lt;b&gt;x&lt;/b&gt;</title><link href="/a" length="7"/>
        <media:content url="http://example.org/v.mp4" duration="90" width="2" height="1"/>
      </entry></feed>`,
  ];
  for (const text of documents) {
    for (let end = 0; end <= text.length; end++) {
      let feed;
      try {
        feed = parse(text.slice(0, end), 'https://example.org/feed');
      } catch (error) {
        assert.ok(error instanceof Error);
        assert.equal(error.code, 'GenericFailure', `prefix of ${end}: ${error.message}`);
        continue;
      }
      assert.equal(typeof feed.id, 'string');
      assert.ok(Array.isArray(feed.entries));
      assert.equal(JSON.stringify(feed).includes(':null'), false, `prefix of ${end}`);
    }
  }
});
