// Atom feed and entry documents through parse: whole objects, property order, failures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';
import { assertSame } from './support/graph.mjs';

const plain = (content) => ({ contentType: 'text/plain', content });
const html = (content) => ({ contentType: 'text/html', content });

const blog = `<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
  <title type="text">dive into mark</title>
  <subtitle type="html">A &lt;em&gt;lot&lt;/em&gt; of effort</subtitle>
  <updated>2005-07-31T12:29:29Z</updated>
  <id>tag:example.org,2003:3</id>
  <link rel="alternate" type="text/html" hreflang="en" href="/"/>
  <link rel="self" type="application/atom+xml" href="http://example.org/feed.atom"/>
  <rights>Copyright (c) 2003, Mark Pilgrim</rights>
  <generator uri="http://www.example.com/" version="1.0"> Example Toolkit </generator>
  <icon>/favicon.ico</icon>
  <logo>logo.png</logo>
  <category term=" tech " scheme="http://example.org/cats" label="Technology"/>
  <author><name>Mark Pilgrim</name><uri>http://example.org/</uri><email>f8dy@example.com</email></author>
  <contributor><name>Sam Ruby</name></contributor>
  <entry>
    <title>Atom draft-07 snapshot</title>
    <link rel="enclosure" type="audio/mpeg" length="1337" href="/audio/p.mp3"/>
    <id>tag:example.org,2003:3.2397</id>
    <updated>2005-07-31T12:29:29Z</updated>
    <published>2003-12-13T08:29:29-04:00</published>
    <author><name>Mark Pilgrim</name></author>
    <summary type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Hi<br/></p></div></summary>
    <content type="html">&lt;p&gt;Update&lt;/p&gt;</content>
    <rights>CC0</rights>
    <source><id>ignored</id></source>
  </entry>
  <entry>
    <id>second</id>
    <link href="second.html"/>
    <content type="text/html" src="/2005/second.html"/>
  </entry>
</feed>`;

test('a blog feed, whole object', () => {
  const feed = parse(blog, 'http://example.org/feed.atom');
  assert.deepStrictEqual(feed, {
    feedType: 'Atom',
    id: 'tag:example.org,2003:3',
    title: plain('dive into mark'),
    updated: new Date(Date.UTC(2005, 6, 31, 12, 29, 29)),
    authors: [{ name: 'Mark Pilgrim', uri: 'http://example.org/', email: 'f8dy@example.com' }],
    description: html('A <em>lot</em> of effort'),
    links: [
      { href: 'http://example.org/', rel: 'alternate', mediaType: 'text/html', hrefLang: 'en' },
      { href: 'http://example.org/feed.atom', rel: 'self', mediaType: 'application/atom+xml' },
    ],
    categories: [{ term: 'tech', scheme: 'http://example.org/cats', label: 'Technology' }],
    contributors: [{ name: 'Sam Ruby' }],
    generator: { content: 'Example Toolkit', uri: 'http://www.example.com/', version: '1.0' },
    icon: { uri: 'http://example.org/favicon.ico' },
    logo: { uri: 'http://example.org/logo.png' },
    rights: plain('Copyright (c) 2003, Mark Pilgrim'),
    entries: [
      {
        id: 'tag:example.org,2003:3.2397',
        title: plain('Atom draft-07 snapshot'),
        updated: new Date(Date.UTC(2005, 6, 31, 12, 29, 29)),
        authors: [{ name: 'Mark Pilgrim' }],
        content: { body: '<p>Update</p>', contentType: 'text/html' },
        links: [{
          href: 'http://example.org/audio/p.mp3', rel: 'enclosure', mediaType: 'audio/mpeg', length: 1337,
        }],
        summary: html('<div xmlns="http://www.w3.org/1999/xhtml"><p>Hi<br/></p></div>'),
        categories: [],
        contributors: [],
        published: new Date(Date.UTC(2003, 11, 13, 12, 29, 29)),
        rights: plain('CC0'),
        media: [],
      },
      {
        id: 'second',
        authors: [],
        content: { contentType: 'text/html', src: { href: 'http://example.org/2005/second.html' } },
        links: [{ href: 'http://example.org/second.html', rel: 'alternate' }],
        categories: [],
        contributors: [],
        media: [],
      },
    ],
  });
  assert.deepStrictEqual(Object.keys(feed), [
    'feedType', 'id', 'title', 'updated', 'authors', 'description', 'links', 'categories',
    'contributors', 'generator', 'icon', 'logo', 'rights', 'entries',
  ]);
  assert.deepStrictEqual(Object.keys(feed.entries[0]), [
    'id', 'title', 'updated', 'authors', 'content', 'links', 'summary', 'categories',
    'contributors', 'published', 'rights', 'media',
  ]);
  assert.deepStrictEqual(Object.keys(feed.entries[0].links[0]), ['href', 'rel', 'mediaType', 'length']);
  assert.deepStrictEqual(Object.keys(feed.authors[0]), ['name', 'uri', 'email']);
  assert.deepStrictEqual(Object.keys(feed.categories[0]), ['term', 'scheme', 'label']);
  assert.deepStrictEqual(Object.keys(feed.generator), ['content', 'uri', 'version']);
  assert.deepStrictEqual(Object.keys(feed.title), ['contentType', 'content']);
  assert.deepStrictEqual(Object.keys(feed.entries[0].content), ['body', 'contentType']);
  // Out-of-line content has no body, only its src link.
  assert.deepStrictEqual(Object.keys(feed.entries[1].content), ['contentType', 'src']);
  assert.equal('source' in feed.entries[0], false);
});

test('content types', () => {
  const contentOf = (element) => parse(
    `<entry xmlns="http://www.w3.org/2005/Atom"><id>e</id>${element}</entry>`,
    'http://example.com/a/entry.atom',
  ).entries[0].content;
  const cases = [
    ['<content>x</content>', { body: 'x', contentType: 'text/plain' }],
    ['<content type="xhtml"><div>x</div></content>', { body: '<div>x</div>', contentType: 'text/html' }],
    ['<content type="application/xhtml+xml"><p>x</p></content>', { body: '<p>x</p>', contentType: 'text/xml' }],
    ['<content type="Image/PNG">iVBO</content>', { body: 'iVBO', contentType: 'image/png' }],
    ['<content type="video/mp4" src="v.mp4"/>',
      { contentType: 'video/mp4', src: { href: 'http://example.com/a/v.mp4' } }],
    ['<content src="v.txt"/>', { body: '', contentType: 'text/plain', src: { href: 'http://example.com/a/v.txt' } }],
  ];
  for (const [element, expected] of cases) {
    assert.deepStrictEqual(contentOf(element), expected, element);
  }
});

test('an entry document is a feed with exactly that entry', () => {
  const feed = parse('<entry><id>urn:e</id><title>Only</title></entry>');
  assert.equal(feed.feedType, 'Atom');
  assert.equal(typeof feed.id, 'string');
  assert.notEqual(feed.id, '');
  assert.deepStrictEqual({ ...feed, id: undefined }, {
    feedType: 'Atom',
    id: undefined,
    authors: [],
    links: [],
    categories: [],
    contributors: [],
    entries: [{
      id: 'urn:e', title: plain('Only'), authors: [], links: [], categories: [], contributors: [], media: [],
    }],
  });
});

test('later single elements win and empty ones clear', () => {
  const feed = parse(`<feed><id>f</id><title>One</title><title>Two</title>
    <updated>2005-07-31T12:29:29Z</updated><updated>yesterday</updated>
    <icon>a.ico</icon><icon></icon><generator>G</generator><generator/>
    <link href="a"/><link rel="self"/><link href="b"/></feed>`);
  assert.deepStrictEqual(feed, {
    feedType: 'Atom',
    id: 'f',
    title: plain('Two'),
    authors: [],
    links: [{ href: 'a', rel: 'alternate' }, { href: 'b', rel: 'alternate' }],
    categories: [],
    contributors: [],
    entries: [],
  });
});

test('failures end the parse with the reader message', () => {
  const cases = [
    ['<feed><title type="TEXT">x</title></feed>', 'unable to parse feed: unsupported content type TEXT'],
    ['<feed><entry><content type="not a type">x</content></entry></feed>',
      'unable to parse feed: unsupported content type not a type'],
    ['<feed><entry><author><name>x</author></entry></feed>',
      'unable to parse XML: Parser error: Expecting </name> found </author>'],
  ];
  for (const [text, message] of cases) {
    assert.throws(() => parse(text), { code: 'GenericFailure', message }, text);
  }
});

test('ids, dates and names split by CDATA sections and comments read whole', () => {
  const entry = (children) => parse(`<feed xmlns="http://www.w3.org/2005/Atom"><entry>${children}</entry></feed>`).entries[0];
  const cases = [
    // [read, children, expected]
    [(e) => e.id, '<id>tag:x,2026:<![CDATA[1]]></id>', 'tag:x,2026:1'],
    [(e) => e.id, '<id>\n  <![CDATA[tag:x,2026:2]]>\n</id>', 'tag:x,2026:2'],
    [(e) => e.id, '<id> tag:x<!-- c -->,2026:3 </id>', ' tag:x,2026:3 '],
    [(e) => e.updated, '<updated>2026-12-01T09:00<![CDATA[:00Z]]></updated>', new Date('2026-12-01T09:00:00Z')],
    [(e) => e.authors, '<author><name>A<![CDATA[da]]></name><email>\n<![CDATA[a@x]]>\n</email></author>', [{ name: 'Ada', email: 'a@x' }]],
  ];
  for (const [read, children, expected] of cases) assert.deepEqual(read(entry(children)), expected, children);
});

const atom03 = `<?xml version="1.0" encoding="utf-8"?>
<feed version="0.3" xmlns="http://purl.org/atom/ns#" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <title mode="escaped" type="text/html">dive into &lt;b&gt;mark&lt;/b&gt;</title>
  <tagline>A lot of effort went into making this effortless</tagline>
  <link rel="alternate" type="text/html" href="/" title="home"/>
  <modified>2003-12-13T18:30:02Z</modified>
  <id>tag:diveintomark.org,2003:3</id>
  <generator url="http://www.example.com/" version="1.0">Example Toolkit</generator>
  <copyright mode="base64" type="text/plain">Q29weXJpZ2h0IChjKSAyMDAz</copyright>
  <info type="application/xhtml+xml"><div xmlns="http://www.w3.org/1999/xhtml">Dropped</div></info>
  <author><name>Mark Pilgrim</name><url>http://diveintomark.org/</url><email>f8dy@example.com</email></author>
  <contributor><name>Sam Ruby</name></contributor>
  <entry>
    <title>Atom 0.3 snapshot</title>
    <link rel="alternate" type="text/html" href="/2003/12/13/atom03"/>
    <id>tag:diveintomark.org,2003:3.2397</id>
    <created>2003-12-13T08:00:00Z</created>
    <issued>2003-12-13T08:29:29-04:00</issued>
    <modified>2003-12-13T18:30:02Z</modified>
    <summary type="text/plain">A &lt;b&gt; is bold</summary>
    <content type="application/xhtml+xml" mode="xml" xml:lang="en"><div xmlns="http://www.w3.org/1999/xhtml"><p>Hi</p></div></content>
    <dc:subject>skipped</dc:subject>
  </entry>
  <entry>
    <id>second</id>
    <created>2003-12-12T10:00:00Z</created>
    <content type="text/html" mode="base64">PHA+QmFzZTwvcD4=</content>
  </entry>
</feed>`;

test('an Atom 0.3 feed, whole object', () => {
  const feed = parse(atom03, 'http://diveintomark.org/atom.xml');
  assertSame(feed, {
    feedType: 'Atom',
    id: 'tag:diveintomark.org,2003:3',
    title: html('dive into <b>mark</b>'),
    updated: new Date('2003-12-13T18:30:02Z'),
    authors: [{ name: 'Mark Pilgrim', uri: 'http://diveintomark.org/', email: 'f8dy@example.com' }],
    description: plain('A lot of effort went into making this effortless'),
    links: [{ href: 'http://diveintomark.org/', rel: 'alternate', mediaType: 'text/html', title: 'home' }],
    categories: [],
    contributors: [{ name: 'Sam Ruby' }],
    generator: { content: 'Example Toolkit', uri: 'http://www.example.com/', version: '1.0' },
    rights: plain('Copyright (c) 2003'),
    entries: [
      {
        id: 'tag:diveintomark.org,2003:3.2397',
        title: plain('Atom 0.3 snapshot'),
        updated: new Date('2003-12-13T18:30:02Z'),
        authors: [],
        content: { body: '<div xmlns="http://www.w3.org/1999/xhtml"><p>Hi</p></div>', contentType: 'text/html' },
        links: [{ href: 'http://diveintomark.org/2003/12/13/atom03', rel: 'alternate', mediaType: 'text/html' }],
        summary: plain('A <b> is bold'),
        categories: [],
        contributors: [],
        // issued, though created comes first
        published: new Date('2003-12-13T12:29:29Z'),
        media: [],
      },
      {
        id: 'second',
        authors: [],
        content: { body: '<p>Base</p>', contentType: 'text/html' },
        links: [],
        categories: [],
        contributors: [],
        published: new Date('2003-12-12T10:00:00Z'),
        media: [],
      },
    ],
  });
});

test('Atom 0.3 is told by its namespace; its names mean nothing in Atom 1.0', () => {
  const doc = (ns) => `<feed version="0.3" xmlns="${ns}"><title>T</title><tagline>Sub</tagline>`
    + '<entry><id>e</id><issued>2003-12-13T18:30:02Z</issued></entry></feed>';
  const old = parse(doc('http://purl.org/atom/ns#'));
  assert.equal(old.feedType, 'Atom');
  assert.deepEqual([old.title, old.description, old.entries[0].published],
    [plain('T'), plain('Sub'), new Date('2003-12-13T18:30:02Z')]);
  const current = parse(doc('http://www.w3.org/2005/Atom'));
  assert.deepEqual([current.title, current.description, current.entries[0].published], [plain('T'), undefined, undefined]);
  // A root entry document in Atom 0.3.
  const single = parse('<entry xmlns="http://purl.org/atom/ns#"><id>e</id><modified>2003-12-13T18:30:02Z</modified></entry>');
  assert.deepEqual(single.entries.map((e) => [e.id, e.updated]), [['e', new Date('2003-12-13T18:30:02Z')]]);
  // Its failures are Atom 1.0's.
  assert.throws(() => parse('<feed xmlns="http://purl.org/atom/ns#"><title type="bogus">x</title></feed>'),
    { code: 'GenericFailure', message: 'unable to parse feed: unsupported content type bogus' });
});
