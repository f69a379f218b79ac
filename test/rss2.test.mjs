// RSS 2.0 and 0.9x documents through parse: a news feed and a podcast field
// by field, then the channel, item, enclosure, media and iTunes rules.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, FeedType } from './support/feedloom.mjs';
import { assertSame } from './support/graph.mjs';

const plain = (content) => ({ contentType: 'text/plain', content });
const html = (content) => ({ contentType: 'text/html', content });
const entry = (fields) => ({
  id: fields.id,
  ...(fields.title && { title: fields.title }),
  ...(fields.updated && { updated: fields.updated }),
  authors: fields.authors ?? [],
  ...(fields.content && { content: fields.content }),
  links: fields.links ?? [],
  ...(fields.summary && { summary: fields.summary }),
  categories: fields.categories ?? [],
  contributors: [],
  ...(fields.published && { published: fields.published }),
  media: fields.media ?? [],
});
const mediaObject = (fields) => ({
  ...(fields.title && { title: fields.title }),
  content: fields.content ?? [],
  ...(fields.duration !== undefined && { duration: fields.duration }),
  thumbnails: fields.thumbnails ?? [],
  texts: fields.texts ?? [],
  ...(fields.description && { description: fields.description }),
  credits: fields.credits ?? [],
});

const NS = 'xmlns:atom="http://www.w3.org/2005/Atom" xmlns:dc="http://purl.org/dc/elements/1.1/"'
  + ' xmlns:content="http://purl.org/rss/1.0/modules/content/" xmlns:media="http://search.yahoo.com/mrss/"'
  + ' xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"';

// A channel with the given children, read with a source URI.
function channel(children, { version = '2.0', source = 'https://news.example.org/rss.xml' } = {}) {
  return parse(`<?xml version="1.0"?><rss version="${version}" ${NS}><channel>${children}</channel></rss>`, source);
}
const item = (children, options) => channel(`<item>${children}</item>`, options).entries[0];

const news = `<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" ${NS}>
  <channel>
    <title>The Loom Gazette &amp; Review</title>
    <link>https://news.example.org/</link>
    <atom:link href="https://news.example.org/rss.xml" rel="self" type="application/rss+xml"/>
    <description>News from the &lt;em&gt;weaving&lt;/em&gt; world</description>
    <language>en-GB</language>
    <copyright>Copyright 2026 The Loom Gazette</copyright>
    <managingEditor>editor@news.example.org (Ada Weaver)</managingEditor>
    <webMaster>web@news.example.org</webMaster>
    <pubDate>Mon, 14 Dec 2026 06:00:00 GMT</pubDate>
    <lastBuildDate>Mon, 14 Dec 2026 09:30:00 +0100</lastBuildDate>
    <category domain="https://news.example.org/sections">Crafts</category>
    <generator>LoomPress 4.2</generator>
    <docs>https://cyber.harvard.edu/rss/rss.html</docs>
    <ttl>30</ttl>
    <image>
      <url>https://news.example.org/logo.png</url>
      <title>The Loom Gazette</title>
      <link>https://news.example.org/</link>
      <width>144</width>
      <height>44</height>
      <description>Our logo</description>
    </image>
    <item>
      <title>New jacquard mill opens</title>
      <link>https://news.example.org/2026/12/mill</link>
      <description><![CDATA[<p>The mill <b>opens</b> on Monday.</p>]]></description>
      <author>reporter@news.example.org (Joe Shuttle)</author>
      <category>Industry</category>
      <category domain="https://news.example.org/tags">mills</category>
      <comments>https://news.example.org/2026/12/mill#comments</comments>
      <guid isPermaLink="true">https://news.example.org/2026/12/mill</guid>
      <pubDate>Sun, 13 Dec 2026 18:45:00 GMT</pubDate>
      <source url="https://other.example.com/rss">Other</source>
      <media:thumbnail url="https://news.example.org/img/mill.jpg" width="120" height="80"/>
    </item>
    <item>
      <title>Letters: on selvedges</title>
      <link>/2026/12/letters</link>
      <description>Readers write &amp;amp; we answer.</description>
      <dc:creator> The Letters Desk </dc:creator>
      <dc:date>2026-12-12T10:00:00Z</dc:date>
      <content:encoded><![CDATA[<p>Dear editor,</p>]]></content:encoded>
    </item>
  </channel>
</rss>`;

test('a news feed is read field by field', () => {
  const feed = parse(news, 'https://news.example.org/rss.xml');
  const updated = new Date('2026-12-14T08:30:00Z');
  assertSame(feed, {
    feedType: 'RSS2',
    id: feed.id,
    title: plain('The Loom Gazette & Review'),
    updated,
    authors: [],
    description: plain('News from the <em>weaving</em> world'),
    links: [
      { href: 'https://news.example.org/' },
      { href: 'https://news.example.org/rss.xml', rel: 'self', mediaType: 'application/rss+xml' },
    ],
    categories: [{ term: 'Crafts', scheme: 'https://news.example.org/sections' }],
    contributors: [
      { name: 'Ada Weaver', email: 'editor@news.example.org' },
      { name: 'webMaster', email: 'web@news.example.org' },
    ],
    generator: { content: 'LoomPress 4.2' },
    language: 'en-gb',
    logo: {
      uri: 'https://news.example.org/logo.png',
      title: 'The Loom Gazette',
      link: { href: 'https://news.example.org/' },
      width: 144,
      height: 44,
      description: 'Our logo',
    },
    published: new Date('2026-12-14T06:00:00Z'),
    rights: plain('Copyright 2026 The Loom Gazette'),
    ttl: 30,
    entries: [
      entry({
        id: 'https://news.example.org/2026/12/mill',
        title: plain('New jacquard mill opens'),
        updated,
        authors: [{ name: 'Joe Shuttle', email: 'reporter@news.example.org' }],
        links: [{ href: 'https://news.example.org/2026/12/mill' }],
        summary: html('<p>The mill <b>opens</b> on Monday.</p>'),
        categories: [{ term: 'Industry' }, { term: 'mills', scheme: 'https://news.example.org/tags' }],
        published: new Date('2026-12-13T18:45:00Z'),
        media: [mediaObject({
          thumbnails: [{ image: { uri: 'https://news.example.org/img/mill.jpg', width: 120, height: 80 } }],
        })],
      }),
      entry({
        id: feed.entries[1].id,
        title: plain('Letters: on selvedges'),
        updated,
        authors: [{ name: 'The Letters Desk' }],
        content: { body: '<p>Dear editor,</p>', contentType: 'text/html', src: { href: 'https://news.example.org/rss.xml' } },
        links: [{ href: 'https://news.example.org/2026/12/letters' }],
        summary: html('Readers write &amp; we answer.'),
        published: new Date('2026-12-12T10:00:00Z'),
      }),
    ],
  });
  // No guid: the id is a hash of the first link and the title, stable across calls.
  assert.match(feed.entries[1].id, /^[0-9a-f]{2,32}$/);
  assert.equal(parse(news, 'https://news.example.org/rss.xml').entries[1].id, feed.entries[1].id);
});

const podcast = `<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" ${NS}>
<channel>
  <title>Shuttle Talk</title>
  <link>https://pod.example.net/</link>
  <language>en-us</language>
  <itunes:author>Ada &amp; Joe</itunes:author>
  <itunes:owner><itunes:name> Ada Weaver </itunes:name><itunes:email>ada@pod.example.net</itunes:email></itunes:owner>
  <itunes:image href="https://pod.example.net/cover.jpg"/>
  <itunes:category text=" Arts "><itunes:category text="Design"/></itunes:category>
  <itunes:explicit>false</itunes:explicit>
  <itunes:type>episodic</itunes:type>
  <description>Talk about looms.</description>
  <item>
    <title>Episode 2: Heddles</title>
    <itunes:title>Heddles</itunes:title>
    <itunes:summary>All about heddles.</itunes:summary>
    <itunes:author>Ada Weaver</itunes:author>
    <itunes:duration>1:02:03</itunes:duration>
    <itunes:image href="https://pod.example.net/ep2.jpg"/>
    <itunes:episode>2</itunes:episode>
    <enclosure url="https://cdn.example.net/ep2.mp3" length="61234567" type="audio/MPEG"/>
    <guid isPermaLink="false">pod-ep-2</guid>
    <pubDate>Fri, 11 Dec 2026 05:00:00 -0500</pubDate>
  </item>
  <item>
    <title>Episode 1: Warp</title>
    <enclosure url="/media/ep1.m4a" length="x" type="audio/x-m4a"/>
    <media:group>
      <media:content url="https://cdn.example.net/ep1-hi.mp4" type="video/mp4" fileSize="900" duration="90"/>
      <media:content url="https://cdn.example.net/ep1-lo.mp4" type="video/mp4" width="320" height="180"/>
    </media:group>
    <media:rating scheme="urn:simple">nonadult</media:rating>
    <guid>pod-ep-1</guid>
    <itunes:duration>25:30</itunes:duration>
  </item>
</channel>
</rss>`;

test('a podcast feed is read field by field', () => {
  const feed = parse(podcast, 'https://pod.example.net/feed.xml');
  assertSame(feed, {
    feedType: 'RSS2',
    id: feed.id,
    title: plain('Shuttle Talk'),
    authors: [{ name: 'Ada & Joe' }],
    description: plain('Talk about looms.'),
    links: [{ href: 'https://pod.example.net/' }],
    categories: [{ term: 'Arts' }],
    contributors: [{ name: 'Ada Weaver', email: 'ada@pod.example.net' }],
    language: 'en-us',
    logo: { uri: 'https://pod.example.net/cover.jpg' },
    entries: [
      entry({
        id: 'pod-ep-2',
        title: plain('Episode 2: Heddles'),
        authors: [{ name: 'Ada Weaver' }],
        published: new Date('2026-12-11T10:00:00Z'),
        media: [mediaObject({
          title: plain('Heddles'),
          content: [{ url: 'https://cdn.example.net/ep2.mp3', contentType: 'audio/mpeg', size: 61234567 }],
          duration: 3723000,
          thumbnails: [{ image: { uri: 'https://pod.example.net/ep2.jpg' } }],
          description: plain('All about heddles.'),
          credits: [{ entity: 'Ada Weaver' }],
        })],
      }),
      entry({
        id: 'pod-ep-1',
        title: plain('Episode 1: Warp'),
        media: [
          mediaObject({
            content: [
              { url: 'https://cdn.example.net/ep1-hi.mp4', contentType: 'video/mp4', duration: 90, size: 900 },
              { url: 'https://cdn.example.net/ep1-lo.mp4', contentType: 'video/mp4', height: 180, width: 320 },
            ],
          }),
          // The enclosure, with the rating that followed it; minutes and seconds read as such.
          mediaObject({
            content: [{
              url: 'https://pod.example.net/media/ep1.m4a',
              contentType: 'audio/x-m4a',
              rating: { urn: 'urn:simple', value: 'nonadult' },
            }],
            duration: 1530000,
          }),
        ],
      }),
    ],
  });
});

test('feedType follows the rss version; other versions have no feed root', () => {
  const doc = (version) => `<rss version="${version}"><channel><title>v</title></channel></rss>`;
  assert.equal(parse(doc('2.0')).feedType, FeedType.RSS2);
  assert.equal(parse(doc('0.91')).feedType, FeedType.RSS0);
  assert.equal(parse(doc('0.92')).feedType, FeedType.RSS0);
  assert.deepEqual(parse(doc('0.91')).title, plain('v'));
  for (const version of ['0.90', '0.93', '0.94', '2.01', '2', '2.0 ']) {
    assert.throws(() => parse(doc(version)), { code: 'GenericFailure', message: 'unable to parse feed: no root element' }, version);
  }
});

const RSS_TAG = new RegExp('<(/?)(channel|title|link|description|language|copyright|managingEditor|webMaster'
  + '|pubDate|lastBuildDate|category|generator|docs|ttl|image|url|width|height|item|author|comments|guid|source)(?=[ >])', 'g');

test('RSS elements in the namespaces RSS 2.0 once had read as in no namespace', () => {
  const source = 'https://news.example.org/rss.xml';
  const expected = parse(news, source);
  for (const uri of ['http://backend.userland.com/rss2', 'http://blogs.law.harvard.edu/tech/rss']) {
    assertSame(parse(news.replace('<rss version="2.0"', `<rss version="2.0" xmlns="${uri}"`), source), expected, uri);
    // Prefixed, as some generators write it; the other namespaces keep theirs.
    const prefixed = news.replace('<rss version="2.0"', `<rss version="2.0" xmlns:r="${uri}"`)
      
      .replace(RSS_TAG, '<$1r:$2');
    assertSame(parse(prefixed, source), expected, `${uri} prefixed`);
  }
  // Another namespace, however close, is not RSS: the channel is found by
  // its name and none of its children is read.
  const other = parse('<rss version="2.0" xmlns="http://backend.userland.com/rss2/"><channel><title>t</title>'
    + '<item><title>i</title></item></channel></rss>');
  assert.equal(other.title, undefined);
  assert.deepEqual(other.entries, []);
});

test('the channel is the first channel child, and nothing after it is read', () => {
  const noRoot = { code: 'GenericFailure', message: 'unable to parse feed: no root element' };
  assert.throws(() => parse('<rss version="2.0"><chanel><title>x</title></chanel></rss>'), noRoot);
  assert.throws(() => parse('<rss version="2.0"></rss>'), noRoot);
  const two = parse('<rss version="2.0"><junk/><channel><title>one</title><item><title>a</title></item></channel>'
    + '<channel><title>two</title><item><title>b</title></item></channel></rss>');
  assert.deepEqual(two.title, plain('one'));
  assert.deepEqual(two.entries.map((e) => e.title.content), ['a']);
  // A document cut off, or broken, after the channel's end tag still reads.
  assert.deepEqual(parse('<rss version="2.0"><channel><title>t</title></channel>').title, plain('t'));
  assert.deepEqual(parse('<rss version="2.0"><channel><title>t</title></channel><x></y></rss>').title, plain('t'));
  // The channel's own name counts in any namespace; its children are RSS only
  // when they are unqualified in a document without another default namespace.
  const foreign = parse('<rss version="2.0" xmlns="http://example.com/other"><channel><title>t</title><item/></channel></rss>');
  assert.equal('title' in foreign, false);
  assert.deepEqual(foreign.entries, []);
  const cut = () => parse('<rss version="2.0"><channel><title>x</title>');
  assert.throws(cut, { message: 'unable to parse XML: Parser error: Unexpected EOF during reading documented terminated at depth 2' });
});

test('channel rules: replace, append and when-present', () => {
  assert.deepEqual(channel('<title>a</title><title>b</title>').title, plain('b'));
  assert.deepEqual(channel('<title>a</title><title></title>').title, plain(''));
  assert.deepEqual(channel('<title>Big <b>news</b></title>').title, plain('Big <b>news</b>'));
  assert.deepEqual(channel('<link>/a</link><link></link><link> b </link>').links,
    [{ href: 'https://news.example.org/a' }, { href: 'https://news.example.org/b' }]);
  const cases = [
    ['<ttl>60</ttl>', 60], ['<ttl>+60</ttl>', 60], ['<ttl>60</ttl><ttl>-1</ttl>', 60],
    ['<ttl>60s</ttl>', undefined], ['<ttl>4294967296</ttl>', undefined], ['<ttl> 60</ttl>', undefined],
    ['<ttl>4294967295</ttl>', 4294967295],
  ];
  for (const [xml, ttl] of cases) assert.equal(channel(xml).ttl, ttl, xml);
  assert.equal(channel('<language>EN-us</language>').language, 'en-us');
  assert.equal(channel('<language> DE </language>').language, ' de ');
  assert.equal('language' in channel('<language>en</language><language/>'), false);
  assert.deepEqual(channel('<generator uri="a" uri="b">G</generator>').generator, { content: 'G', uri: 'a' },
    'a repeated attribute is not well-formed and dropped');
  assert.deepEqual(channel('<generator uri="https://gen.example/"> Gen 1 </generator>').generator,
    { content: 'Gen 1', uri: 'https://gen.example/' });
  assert.equal('generator' in channel('<generator>G</generator><generator/>'), false);
  assert.deepEqual(channel('<managingEditor></managingEditor><webMaster> w </webMaster>').contributors,
    [{ name: 'webMaster', email: ' w ' }]);
  // updated: lastBuildDate and updated share the slot; a bad date clears it.
  assert.deepEqual(channel('<updated>2026-01-02T03:04:05Z</updated>').updated, new Date('2026-01-02T03:04:05Z'));
  assert.equal('updated' in channel('<lastBuildDate>Tue, 10 Oct 2023 10:00:00 GMT</lastBuildDate><updated>soon</updated>'), false);
  // Dublin Core and other namespaces at channel level change nothing.
  const ignored = channel('<dc:date>2026-01-01T00:00:00Z</dc:date><dc:language>fr</dc:language><media:title>m</media:title>');
  assert.equal('published' in ignored, false);
  assert.equal('language' in ignored, false);
});

test('every entry takes the channel updated, whatever it held', () => {
  const items = '<item><title>1</title></item><lastBuildDate>Tue, 10 Oct 2023 10:00:00 GMT</lastBuildDate>'
    + '<item><title>2</title></item><item><title>3</title></item>';
  for (const version of ['0.91', '0.92']) {
    assert.deepEqual(channel(items, { version }).entries.map((e) => e.updated),
      Array(3).fill(new Date('2023-10-10T10:00:00Z')), version);
  }
  const feed = channel(items);
  assert.deepEqual(feed.entries.map((e) => e.updated), Array(3).fill(new Date('2023-10-10T10:00:00Z')));
  assert.ok(channel('<item><title>1</title></item>').entries.every((e) => !('updated' in e)));
  // In its place among the keys, and gone from every entry when a later
  // element clears the channel's.
  assert.deepEqual(Object.keys(feed.entries[0]).slice(0, 3), ['id', 'title', 'updated']);
  const cleared = channel('<item><title>1</title></item><lastBuildDate>Tue, 10 Oct 2023 10:00:00 GMT</lastBuildDate>'
    + '<item><title>2</title></item><updated>soon</updated><item><title>3</title></item>');
  assert.ok(cleared.entries.every((e) => !('updated' in e)));
});

test('the channel image and its limits', () => {
  const logo = (xml) => channel(xml).logo;
  assert.deepEqual(logo('<image><url>u.png</url><width>200</width><height>0</height></image>'), { uri: 'u.png' });
  assert.deepEqual(logo('<image><url>u</url><width>1</width><height>400</height></image>'),
    { uri: 'u', width: 1, height: 400 });
  assert.deepEqual(logo('<image><url>u</url><width>145</width><height>401</height><width>88</width></image>'),
    { uri: 'u', width: 88 });
  assert.equal(logo('<image><url>a</url></image><image><title>no url</title></image>'), undefined);
  assert.equal(logo('<image><url></url></image>'), undefined);
  // An iTunes image fills only an absent logo; an RSS image replaces it.
  assert.deepEqual(logo('<itunes:image href="i.jpg"/><image><url>r.png</url></image>'), { uri: 'r.png' });
  assert.deepEqual(logo('<image><url>r.png</url></image><itunes:image href="i.jpg"/>'), { uri: 'r.png' });
  assert.equal(logo('<itunes:image href="i.jpg"/><image><title>t</title></image>'), undefined);
  assert.deepEqual(logo('<image><url>r.png</url><link>/home</link></image>').link, { href: 'https://news.example.org/home' });
});

test('item rules: guid, authors, dates, links', () => {
  assert.equal(item('<guid>a</guid><guid isPermaLink="false"> b </guid>').id, 'b');
  assert.equal(item('<guid>a</guid><guid></guid>').id, 'a');
  assert.deepEqual(item('<author>a@b (A)</author><dc:creator><b>B</b></dc:creator>').authors,
    [{ name: 'A', email: 'a@b' }, { name: '<b>B</b>' }]);
  assert.deepEqual(item('<pubDate>Tue, 10 Oct 2023 10:00:00 GMT</pubDate><dc:date>2023-10-11T00:00:00Z</dc:date>').published,
    new Date('2023-10-11T00:00:00Z'));
  assert.equal('published' in item('<pubDate>Tue, 10 Oct 2023 10:00:00 GMT</pubDate><dc:date>later</dc:date>'), false);
  assert.deepEqual(item('<link>a.html</link><atom:link href="ignored"/>').links, [{ href: 'https://news.example.org/a.html' }]);
  assert.deepEqual(item('<description> <![CDATA[ <i>x</i> ]]> </description>').summary, html('<i>x</i>'));
  assert.deepEqual(item('<category> </category>').categories, [{ term: '' }]);
  // Trimmed in place, past the length a short string holds inline.
  assert.deepEqual(item('<category>\n  Weaving and spinning, <i>mostly</i>\t</category>').categories,
    [{ term: 'Weaving and spinning, <i>mostly</i>' }]);
  assert.deepEqual(item('<dc:creator>\n  Ada Weaver of the Loomcast Guild  </dc:creator>').authors,
    [{ name: 'Ada Weaver of the Loomcast Guild' }]);
});

test('author, managingEditor and webMaster: a name beside an address', () => {
  const cases = [
    // [text, person]
    ['writer@example.com (Writer)', { name: 'Writer', email: 'writer@example.com' }],
    ['writer@example.com(Writer)', { name: 'Writer', email: 'writer@example.com' }],
    ['  writer@example.com   ( Jo Writer )  ', { name: 'Jo Writer', email: 'writer@example.com' }],
    ['mailto:writer@example.com (Writer)', { name: 'Writer', email: 'writer@example.com' }],
    ['MAILTO:writer@example.com (Writer)', { name: 'Writer', email: 'writer@example.com' }],
    ['writer@example.com (Writer (Sports desk))', { name: 'Writer (Sports desk)', email: 'writer@example.com' }],
    ['Lo&amp;#239;c@example.com (Lo&amp;#239;c)', { name: 'Lo&#239;c', email: 'Lo&#239;c@example.com' }],
    ['Example editor &lt;editor@example.com&gt;', { name: 'Example editor', email: 'editor@example.com' }],
    ['"Editor, Example" &lt;editor@example.com&gt;', { name: 'Editor, Example', email: 'editor@example.com' }],
    ['Editor&lt;mailto:editor@example.com&gt;', { name: 'Editor', email: 'editor@example.com' }],
    // Anything else keeps the element's name as the name, the text as the email.
    ['writer@example.com', { name: 'R', email: 'writer@example.com' }],
    ['Example editor (editor@example.com)', { name: 'R', email: 'Example editor (editor@example.com)' }],
    ['John Doe (Staff)', { name: 'R', email: 'John Doe (Staff)' }],
    ['writer@example.com ()', { name: 'R', email: 'writer@example.com ()' }],
    ['&lt;editor@example.com&gt;', { name: 'R', email: '<editor@example.com>' }],
    ['writer at example.com (Writer)', { name: 'R', email: 'writer at example.com (Writer)' }],
    ['writer@example.com (Writer) extra', { name: 'R', email: 'writer@example.com (Writer) extra' }],
    ['mailto:user%40example.com%20%28name%29', { name: 'R', email: 'mailto:user%40example.com%20%28name%29' }],
  ];
  for (const [text, person] of cases) {
    const expect = (role) => (person.name === 'R' ? { ...person, name: role } : person);
    assert.deepEqual(item(`<author>${text}</author>`).authors, [expect('author')], text);
    assert.deepEqual(channel(`<managingEditor>${text}</managingEditor><webMaster>${text}</webMaster>`).contributors,
      [expect('managingEditor'), expect('webMaster')], text);
  }
  assert.deepEqual(item('<author>a@b (A)</author>', { version: '0.92' }).authors, [{ name: 'A', email: 'a@b' }]);
});

test('an item without a link is reached through its permalink guid', () => {
  const cases = [
    // [children, links]
    ['<guid>https://news.example.org/a/1</guid>', [{ href: 'https://news.example.org/a/1' }]],
    ['<guid isPermaLink="true"> http://News.Example.org/a b </guid>', [{ href: 'http://news.example.org/a%20b' }]],
    ['<guid>https://h.example/1</guid><guid>https://h.example/2</guid>', [{ href: 'https://h.example/2' }]],
    ['<guid>https://h.example/1</guid><guid></guid>', [{ href: 'https://h.example/1' }]],
    // A link of its own wins, wherever it stands.
    ['<guid>https://h.example/g</guid><link>https://h.example/l</link>', [{ href: 'https://h.example/l' }]],
    ['<link>/l</link><guid>https://h.example/g</guid>', [{ href: 'https://news.example.org/l' }]],
    ['<guid>https://h.example/g</guid><link></link>', [{ href: 'https://h.example/g' }]],
    // Not a permalink, not absolute, not the web: no link.
    ['<guid isPermaLink="false">https://h.example/g</guid>', []],
    ['<guid isPermaLink="TRUE">https://h.example/g</guid>', []],
    ['<guid>https://h.example/g</guid><guid isPermaLink="false">https://h.example/h</guid>', []],
    ['<guid>/a/1</guid>', []],
    ['<guid>tag:news.example.org,2026:1</guid>', []],
    ['<guid>urn:uuid:0f4e0dd2-7d5c-4a4b-9a7c-3c3f7e6b2b11</guid>', []],
    ['<guid>mailto:a@b.example</guid>', []],
    ['<guid>https://[x/</guid>', []],
    ['<guid><![CDATA[https://h.example/c]]></guid>', [{ href: 'https://h.example/c' }]],
    // Padding the URL parser does not strip (no-break spaces) leaves the
    // guid unparsed: the href is its text as written, trimmed.
    ['<guid>\u00a0https://H.example/N\u00a0</guid>', [{ href: 'https://H.example/N' }]],
    ['<guid>\u00a0https://H.example/N</guid><guid isPermaLink="false">x</guid>', []],
  ];
  for (const [children, links] of cases) assert.deepEqual(item(children).links, links, children);
  // The id stays the guid as written (trimmed).
  assert.equal(item('<guid isPermaLink="true"> http://News.Example.org/a b </guid>').id, 'http://News.Example.org/a b');
  assert.deepEqual(item('<guid>https://h.example/1</guid>', { version: '0.92' }).links, [{ href: 'https://h.example/1' }]);
});

test('text split by CDATA sections and comments reads whole', () => {
  const cases = [
    // [read, children, expected]
    [(x) => item(x).links, '<link>https://h.example/<![CDATA[1]]></link>', [{ href: 'https://h.example/1' }]],
    [(x) => item(x).id, '<guid>\n <![CDATA[g-1]]>\n</guid>', 'g-1'],
    [(x) => item(x).published, '<pubDate>Tue, 10 Oct 2023 <!-- c -->10:00:00 GMT</pubDate>', new Date('2023-10-10T10:00:00Z')],
    [(x) => item(x).authors, '<author><![CDATA[a@b]]> (A)</author>', [{ name: 'A', email: 'a@b' }]],
    [(x) => channel(x).links, '<link>https://h.example/<![CDATA[c]]></link>', [{ href: 'https://h.example/c' }]],
    [(x) => channel(x).ttl, '<ttl>6<![CDATA[0]]></ttl>', 60],
    [(x) => channel(x).generator, '<generator>Gen <![CDATA[1]]></generator>', { content: 'Gen 1' }],
  ];
  for (const [read, children, expected] of cases) assert.deepEqual(read(children), expected, children);
});

test('pubDate and dc:date in the variants feeds write', () => {
  const cases = [
    // [text, instant]
    ['Tue, 11 Jan 2011 01:30:00 GMT', '2011-01-11T01:30:00Z'],
    ['Tue 11 Jan 2011 01:30:00 GMT', '2011-01-11T01:30:00Z'],
    ['Wed 5 Jan 2011 01:30:00 -0500', '2011-01-05T06:30:00Z'],
    ['Tue , 11 Jan 2011 01:30:00 GMT', '2011-01-11T01:30:00Z'],
    ['2011-01-11T01:30+00:00', '2011-01-11T01:30:00Z'],
    ['2011-01-11 01:30:00', '2011-01-11T01:30:00Z'],
    ['2011-01-11 01:30:00.0', '2011-01-11T01:30:00Z'],
    ['2011-01', '2011-01-01T00:00:00Z'],
    ['Sun Jan  9 16:29:06 PST 2011', undefined],
  ];
  for (const [text, instant] of cases) {
    const expected = instant && new Date(instant);
    assert.deepEqual(item(`<pubDate>${text}</pubDate>`).published, expected, text);
    assert.deepEqual(item(`<dc:date>${text}</dc:date>`).published, expected, text);
  }
});

test('module namespaces are known in the spellings generators write', () => {
  const cases = [
    // [prefix, namespace URI, element]
    ['content', 'http://purl.org/rss/1.0/modules/content', '<content:encoded>c</content:encoded>'],
    ['dc', 'http://purl.org/dc/elements/1.1', '<dc:creator>Ada</dc:creator>'],
    ['media', 'http://search.yahoo.com/mrss', '<media:title>m</media:title>'],
    ['itunes', 'http://www.itunes.com/DTDs/Podcast-1.0.dtd', '<itunes:author>Ada</itunes:author>'],
    ['itunes', 'HTTP://WWW.ITUNES.COM/DTDS/PODCAST-1.0.DTD', '<itunes:author>Ada</itunes:author>'],
  ];
  const read = (prefix, uri, element) => {
    const { entries: [e] } = parse(`<rss version="2.0" xmlns:${prefix}="${uri}"><channel><item>${element}</item></channel></rss>`);
    return { content: e.content?.body, authors: e.authors, media: e.media.map((m) => m.title?.content) };
  };
  for (const [prefix, uri, element] of cases) {
    const canonical = NS.match(new RegExp(`xmlns:${prefix}="([^"]*)"`))[1];
    assert.deepEqual(read(prefix, uri, element), read(prefix, canonical, element), uri);
    assert.notDeepEqual(read(prefix, 'https://example.com/other', element), read(prefix, canonical, element), uri);
  }
});

test('content:encoded replaces content; an empty one clears it', () => {
  assert.deepEqual(item('<content:encoded> <p>x</p> </content:encoded>').content,
    { body: ' <p>x</p> ', contentType: 'text/html', src: { href: 'https://news.example.org/rss.xml' } });
  assert.equal('content' in item('<content:encoded>a</content:encoded><content:encoded></content:encoded>'), false);
  assert.deepEqual(parse(`<rss version="2.0" ${NS}><channel><item><content:encoded>b</content:encoded></item></channel></rss>`)
    .entries[0].content, { body: 'b', contentType: 'text/html' }, 'no base URL, no src');
  // src is the base URL the body's relative links resolve against, an xml:base included.
  assert.deepEqual(item('<content:encoded xml:base="/posts/7/">&lt;a href="p.html"&gt;</content:encoded>').content,
    { body: '<a href="p.html">', contentType: 'text/html', src: { href: 'https://news.example.org/posts/7/' } });
  // The base is given in its serialised form, whatever form the source had.
  assert.deepEqual(item('<content:encoded>c</content:encoded>', { source: ' HTTPS://News.Example.ORG:443/a/../r%7e?q#f ' }).content,
    { body: 'c', contentType: 'text/html', src: { href: 'https://news.example.org/r%7e?q#f' } });
  const both = item('<description>s</description><content:encoded>c</content:encoded>');
  assert.deepEqual([both.summary, both.content.body], [html('s'), 'c']);
});

test('enclosures resolve against the base URL and need a usable url', () => {
  const contents = (xml, options) => item(xml, options).media.map((m) => m.content);
  assert.deepEqual(contents('<enclosure url="e.mp3" type="audio/mpeg" length="10"/>'),
    [[{ url: 'https://news.example.org/e.mp3', contentType: 'audio/mpeg', size: 10 }]]);
  assert.deepEqual(contents('<enclosure url="e.mp3"/>', { source: null }), []);
  assert.deepEqual(parse(`<rss version="2.0"><channel xml:base="https://b.example/x/"><item><enclosure url="e.mp3"/></item></channel></rss>`)
    .entries[0].media[0].content, [{ url: 'https://b.example/x/e.mp3' }]);
  assert.deepEqual(contents('<enclosure type="audio/mpeg" length="1"/>'), []);
  assert.deepEqual(contents('<enclosure url="https://h/e" length="ten" type="not a type"/>'), [[{ url: 'https://h/e' }]]);
  assert.deepEqual(contents('<enclosure url="https://h/1"/><enclosure url="https://h/2"/>'), [[{ url: 'https://h/1' }, { url: 'https://h/2' }]]);
});

test('media groups come first, then the item-level object when it is worth keeping', () => {
  const media = item('<enclosure url="https://h/e.mp3"/><media:group><media:content url="https://h/g1"/></media:group>'
    + '<media:group/><media:title>T</media:title>').media;
  assertSame(media, [
    mediaObject({ content: [{ url: 'https://h/g1' }] }),
    mediaObject({}),
    mediaObject({ title: plain('T'), content: [{ url: 'https://h/e.mp3' }] }),
  ]);
  const kept = (xml) => item(xml).media.length;
  assert.equal(kept('<itunes:author>A</itunes:author><itunes:duration>60</itunes:duration>'), 0);
  assert.equal(kept('<media:credit>c</media:credit><media:community/>'), 0);
  assert.equal(kept('<itunes:image href="i"/>'), 1);
  assert.equal(kept('<media:text>line</media:text>'), 1);
  assert.equal(kept('<itunes:summary>s</itunes:summary>'), 1);
  assert.throws(() => item('<media:title type="text">x</media:title>'),
    { message: 'unable to parse feed: unsupported content type text' });
  assert.throws(() => item('<itunes:title type="TEXT">x</itunes:title>'),
    { message: 'unable to parse feed: unsupported content type TEXT' });
});

test('iTunes channel rules', () => {
  const feed = (xml) => channel(xml);
  assert.deepEqual(feed('<itunes:owner><itunes:name>N</itunes:name></itunes:owner>').contributors, []);
  assert.deepEqual(feed('<itunes:owner><itunes:email>e</itunes:email><name>x</name><itunes:name> N </itunes:name></itunes:owner>').contributors,
    [{ name: 'N', email: 'e' }]);
  assert.deepEqual(feed('<itunes:author>   </itunes:author><itunes:author/>').authors, [{ name: '' }]);
  assert.deepEqual(feed('<itunes:category><itunes:category text="x"/></itunes:category>').categories, []);
  const rating = (xml) => feed(xml).rating;
  assert.equal(rating('<itunes:explicit>yes</itunes:explicit>'), undefined);
  assert.deepEqual(rating('<itunes:explicit>True</itunes:explicit><itunes:explicit>true</itunes:explicit>'), { urn: 'itunes', value: 'True' });
  assert.deepEqual(rating('<itunes:explicit>no</itunes:explicit><itunes:explicit>TRUE</itunes:explicit>'), { urn: 'itunes', value: 'TRUE' });
  assert.throws(() => feed('<itunes:owner><itunes:name>x</itunes:owner>'), { message: /^unable to parse XML: Parser error: Expecting <\/itunes:name>/ });
});

test('an episode without an author or dc:creator takes its itunes:author', () => {
  const cases = [
    // [children, authors]
    ['<itunes:author> Ada Weaver </itunes:author>', [{ name: 'Ada Weaver' }]],
    ['<itunes:author>A</itunes:author><itunes:author>B</itunes:author>', [{ name: 'A' }, { name: 'B' }]],
    ['<itunes:author>   </itunes:author><itunes:author/>', []],
    ['<itunes:author>I</itunes:author><author>a@b (A)</author>', [{ name: 'A', email: 'a@b' }]],
    ['<dc:creator>C</dc:creator><itunes:author>I</itunes:author>', [{ name: 'C' }]],
    ['<author></author><itunes:author>I</itunes:author>', [{ name: 'I' }]],
  ];
  for (const [children, authors] of cases) assert.deepEqual(item(children).authors, authors, children);
  // The credit of an episode that has other media stays as written.
  const episode = item('<itunes:author> A </itunes:author><enclosure url="https://h/e.mp3"/>');
  assert.deepEqual([episode.authors, episode.media[0].credits], [[{ name: 'A' }], [{ entity: ' A ' }]]);
});

test('iTunes item rules', () => {
  const only = (xml) => item(xml).media;
  assertSame(only('<itunes:duration>1:02:03</itunes:duration><itunes:summary type="html">&lt;b&gt;s&lt;/b&gt;</itunes:summary>'),
    [mediaObject({ duration: 3723000, description: html('<b>s</b>') })]);
  assertSame(only('<itunes:image href="a.jpg"/><itunes:image/>'), [mediaObject({ thumbnails: [{ image: { uri: 'a.jpg' } }] })]);
  assert.equal(only('<itunes:title>t</itunes:title><itunes:duration>soon</itunes:duration>')[0].duration, undefined);
  assert.deepEqual(only('<itunes:title>t</itunes:title><itunes:author> A </itunes:author>')[0].credits, [{ entity: ' A ' }]);
});
