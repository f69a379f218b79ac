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
