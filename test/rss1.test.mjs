// RSS 1.0 (RDF) documents through parse: the root's channel, image and items,
// Dublin Core and content:encoded.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';
import { assertSame } from './support/graph.mjs';

const plain = (content) => ({ contentType: 'text/plain', content });

function rdf(children, source = 'https://rdf.example.org/index.rdf') {
  return parse('<?xml version="1.0"?><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"'
    + ' xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/"'
    + ' xmlns:content="http://purl.org/rss/1.0/modules/content/"'
    + ` xmlns:media="http://search.yahoo.com/mrss/">${children}</rdf:RDF>`, source);
}

test('an RSS 1.0 feed is read field by field', () => {
  const feed = rdf(`
    <channel rdf:about="https://rdf.example.org/">
      <title> Loom Notes </title>
      <link>https://rdf.example.org/</link>
      <description>Notes on looms</description>
      <dc:language>EN-us</dc:language>
      <dc:rights>CC BY</dc:rights>
      <dc:creator> Ada </dc:creator>
      <dc:date>2026-12-01T09:00:00+01:00</dc:date>
      <image rdf:resource="https://rdf.example.org/logo.png"/>
      <items><rdf:Seq><rdf:li rdf:resource="https://rdf.example.org/1"/></rdf:Seq></items>
    </channel>
    <image rdf:about="https://rdf.example.org/logo.png">
      <title>Logo</title>
      <url>https://rdf.example.org/logo.png</url>
      <link>/</link>
      <width>88</width>
    </image>
    <item rdf:about="https://rdf.example.org/1">
      <title>First</title>
      <link>/1</link>
      <dc:description>DC summary, ignored</dc:description>
      <description>The first note</description>
      <dc:date>2026-12-02T10:00:00Z</dc:date>
      <dc:creator>Joe</dc:creator>
      <dc:rights>mine</dc:rights>
      <content:encoded><![CDATA[ <p>Body</p> ]]></content:encoded>
      <media:title>not read in RSS 1.0</media:title>
    </item>
    <item rdf:about="https://rdf.example.org/2"><title>No link: dropped</title></item>
    <textinput><title>Search</title></textinput>`);
  assertSame(feed, {
    feedType: 'RSS1',
    id: feed.id,
    title: plain('Loom Notes'),
    authors: [{ name: 'Ada' }],
    description: plain('Notes on looms'),
    links: [{ href: 'https://rdf.example.org/' }],
    categories: [],
    contributors: [],
    language: 'EN-us',
    logo: { uri: 'https://rdf.example.org/logo.png', title: 'Logo', link: { href: 'https://rdf.example.org/' } },
    published: new Date('2026-12-01T08:00:00Z'),
    rights: plain('CC BY'),
    entries: [{
      id: feed.entries[0].id,
      title: plain('First'),
      authors: [{ name: 'Joe' }],
      content: { body: '<p>Body</p>', contentType: 'text/html' },
      links: [{ href: 'https://rdf.example.org/1' }],
      summary: plain('The first note'),
      categories: [],
      contributors: [],
      published: new Date('2026-12-02T10:00:00Z'),
      rights: plain('mine'),
      media: [],
    }],
  });
});

test('RSS 1.0 rules', () => {
  // Items without a channel still make a feed; titles come from the first text only.
  const bare = rdf('<item><title>a<b>b</b>c</title><link>https://x.example/a</link></item>');
  assert.equal('title' in bare, false);
  assert.deepEqual(bare.entries.map((e) => e.title), [plain('a')]);
  // The Dublin Core description fills only a missing summary.
  const summary = (xml) => rdf(`<item><link>https://x.example/</link>${xml}</item>`).entries[0].summary;
  assert.deepEqual(summary('<dc:description>dc</dc:description><description>rss</description>'), plain('rss'));
  assert.deepEqual(summary('<description>rss</description><dc:description>dc</dc:description>'), plain('rss'));
  assert.deepEqual(summary('<dc:description> dc </dc:description>'), plain('dc'));
  // A channel-level image reference is not the image; a later root image without a url clears the logo.
  assert.equal(rdf('<channel><image><url>u</url></image></channel>').logo, undefined);
  assert.equal(rdf('<image><url>u</url></image><image><title>t</title></image>').logo, undefined);
  // Nothing of the channel reaches the entries, and entries never get updated.
  const dated = rdf('<channel><dc:date>2026-01-01T00:00:00Z</dc:date></channel><item><link>l</link></item>');
  assert.deepEqual(dated.published, new Date('2026-01-01T00:00:00Z'));
  assert.equal('updated' in dated.entries[0], false);
  assert.equal('published' in dated.entries[0], false);
  // Elements outside the RSS 1.0 namespace at the root are skipped.
  assert.deepEqual(rdf('<foo:item xmlns:foo="http://example.com/x"><link>l</link></foo:item>').entries, []);
  assert.throws(() => rdf('<item><link>l</link><content:encoded>a</b></content:encoded></item>'),
    { message: 'unable to parse XML: Parser error: Expecting </content:encoded> found </b>' });
});

test('text split by CDATA sections and comments reads whole', () => {
  const item = (xml) => rdf(`<item><link>https://x.example/</link>${xml}</item>`).entries[0];
  const channel = (xml) => rdf(`<channel>${xml}</channel>`);
  const cases = [
    // [read, children, expected]
    [(x) => item(x).title, '<title>\n  <![CDATA[Wheat]]>\n</title>', plain('Wheat')],
    [(x) => item(x).title, '<title>He<![CDATA[llo]]> <!-- c -->world</title>', plain('Hello world')],
    [(x) => item(x).title, '<title>a<!-- c -->b<b>c</b>d</title>', plain('ab')],
    [(x) => item(x).summary, '<description> <![CDATA[<p>x</p>]]> </description>', plain('<p>x</p>')],
    [(x) => item(x).summary, '<dc:description>d<![CDATA[c]]></dc:description>', plain('dc')],
    [(x) => item(x).rights, '<dc:rights>CC<![CDATA[ BY]]></dc:rights>', plain('CC BY')],
    [(x) => item(x).authors, '<dc:creator>\n<![CDATA[Ada]]>\n</dc:creator>', [{ name: 'Ada' }]],
    [(x) => item(x).published, '<dc:date>2026-12-01<![CDATA[T09:00:00Z]]></dc:date>', new Date('2026-12-01T09:00:00Z')],
    [(x) => rdf(`<item>${x}</item>`).entries[0].links, '<link>https://x.example/<![CDATA[1]]></link>', [{ href: 'https://x.example/1' }]],
    [(x) => channel(x).title, '<title> <![CDATA[Loom]]><![CDATA[ Notes]]> </title>', plain('Loom Notes')],
    [(x) => channel(x).description, '<description><!-- c -->Notes</description>', plain('Notes')],
    [(x) => channel(x).links, '<link><![CDATA[https://x.example/]]>a</link>', [{ href: 'https://x.example/a' }]],
    [(x) => channel(x).language, '<dc:language>e<![CDATA[n]]></dc:language>', 'en'],
  ];
  for (const [read, children, expected] of cases) assert.deepEqual(read(children), expected, children);
});

test('dc:date in W3C-DTF, to the year', () => {
  const cases = [
    // [text, instant]
    ['2022-01-01T12:00+00:00', '2022-01-01T12:00:00Z'],
    ['2022-01-01T12:00:30.5-01:00', '2022-01-01T13:00:30.500Z'],
    ['2022-01-01T12:00', '2022-01-01T12:00:00Z'],
    ['2022-01-01', '2022-01-01T00:00:00Z'],
    ['2022-01', '2022-01-01T00:00:00Z'],
    ['2022', '2022-01-01T00:00:00Z'],
    ['Sat, 01 Jan 2022 12:00:00 GMT', '2022-01-01T12:00:00Z'],
    ['2022-1-1', undefined],
  ];
  for (const [text, instant] of cases) {
    const feed = rdf(`<channel><dc:date>${text}</dc:date></channel><item><link>l</link><dc:date>${text}</dc:date></item>`);
    const expected = instant && new Date(instant);
    assert.deepEqual([feed.published, feed.entries[0].published], [expected, expected], text);
  }
});
