// The sanitize and resolveUrls options of parse and parseAsync: which fields
// are rewritten in each format, the base each field's links resolve
// against, and the options' errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse, parseAsync } from './support/feedloom.mjs';

const html = (content) => ({ contentType: 'text/html', content });
const plain = (content) => ({ contentType: 'text/plain', content });

const atom = `<feed xmlns="http://www.w3.org/2005/Atom" xml:base="http://a.example/blog/">
  <id>urn:a</id>
  <title type="html">&lt;b onclick="x()"&gt;Blog&lt;/b&gt;</title>
  <subtitle>plain &lt;b onclick="x()"&gt;</subtitle>
  <rights type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><a href="/c">c</a></div></rights>
  <entry xml:base="posts/">
    <id>urn:a:1</id>
    <title type="text">&lt;script&gt;kept as text&lt;/script&gt;</title>
    <summary type="html">&lt;a href="javascript:alert(1)"&gt;s&lt;/a&gt;&lt;img src="i.png" onerror="x()"&gt;</summary>
    <content type="xhtml" xml:base="2024/"><div xmlns="http://www.w3.org/1999/xhtml"><a href="p.html">p</a><script>alert(1)</script><p xml:base="http://c.example/x/"><img src="i.png"/></p></div></content>
  </entry>
</feed>`;

test('sanitize rewrites the HTML texts of a feed and its entries, never plain text', () => {
  const feed = parse(atom, 'http://src.example/feed', { sanitize: true });
  assert.deepEqual(feed.title, html('<b>Blog</b>'));
  assert.deepEqual(feed.description, plain('plain <b onclick="x()">'));
  assert.deepEqual(feed.rights, html('<div><a href="http://a.example/c">c</a></div>'));
  const [entry] = feed.entries;
  assert.deepEqual(entry.title, plain('<script>kept as text</script>'));
  assert.deepEqual(entry.summary, html('<a>s</a><img src="http://a.example/blog/posts/i.png"/>'));
  // The content's own xml:base, its ancestors' and one inside the markup.
  assert.deepEqual(entry.content, {
    body: '<div><a href="http://a.example/blog/posts/2024/p.html">p</a>'
      + '<p><img src="http://c.example/x/i.png"/></p></div>',
    contentType: 'text/html',
  });
});

test('resolveUrls alone resolves links and keeps the rest of the markup', () => {
  const feed = parse(atom, 'http://src.example/feed', { resolveUrls: true });
  assert.equal(feed.entries[0].summary.content,
    '<a href="javascript:alert(1)">s</a><img src="http://a.example/blog/posts/i.png" onerror="x()">');
  assert.equal(feed.entries[0].content.body,
    '<div xmlns="http://www.w3.org/1999/xhtml"><a href="http://a.example/blog/posts/2024/p.html">p</a>'
    + '<script>alert(1)</script><p xml:base="http://c.example/x/"><img src="http://c.example/x/i.png"/></p></div>');
  // Sanitizing without resolving keeps relative links as written.
  const kept = parse(atom, 'http://src.example/feed', { sanitize: true, resolveUrls: false });
  assert.equal(kept.entries[0].summary.content, '<a>s</a><img src="i.png"/>');
});

test('without the options every field is exactly as read', () => {
  for (const options of [undefined, {}, { sanitize: false }, { sanitize: null, resolveUrls: undefined }]) {
    const feed = parse(atom, 'http://src.example/feed', options);
    assert.deepEqual(feed.title, html('<b onclick="x()">Blog</b>'));
    assert.equal(feed.entries[0].summary.content,
      '<a href="javascript:alert(1)">s</a><img src="i.png" onerror="x()">');
  }
});

test('RSS descriptions, content:encoded and Media RSS texts resolve against the item base', () => {
  const rss = `<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/"
      xmlns:media="http://search.yahoo.com/mrss/"><channel><title>T</title>
    <description>&lt;p style="color:red"&gt;chan&lt;/p&gt;</description>
    <item xml:base="http://r.example/items/">
      <title>a &lt;b&gt; title</title>
      <description><![CDATA[<a href="one">1</a><iframe src="x">in</iframe>]]></description>
      <content:encoded><![CDATA[<p><a href="two" target="_blank">2</a><p>next]]></content:encoded>
      <media:description type="html">&lt;i onmouseover="x()"&gt;m&lt;/i&gt;</media:description>
    </item></channel></rss>`;
  const feed = parse(rss, 'http://src.example/rss', { sanitize: true });
  // A channel description is plain text: untouched.
  assert.deepEqual(feed.description, plain('<p style="color:red">chan</p>'));
  const [item] = feed.entries;
  assert.deepEqual(item.title, plain('a <b> title'));
  assert.deepEqual(item.summary, html('<a href="http://r.example/items/one">1</a>'));
  assert.equal(item.content.body, '<p><a href="http://r.example/items/two">2</a></p><p>next</p>');
  assert.deepEqual(item.media[0].description, html('<i>m</i>'));
});

test('JSON Feed content_html resolves against the source', async () => {
  const json = JSON.stringify({
    version: 'https://jsonfeed.org/version/1.1',
    title: 'J',
    items: [{ id: '1', content_html: '<a href="/x" onclick="y()">x</a><style>p{}</style>', content_text: '<b>' }],
  });
  // The length stays that of the text as written.
  const expected = { body: '<a href="http://j.example/x">x</a>', contentType: 'text/html', length: 50 };
  assert.deepEqual(parse(json, 'http://j.example/feed.json', { sanitize: true }).entries[0].content, expected);
  const viaAsync = await parseAsync(json, 'http://j.example/feed.json', { sanitize: true });
  assert.deepEqual(viaAsync.entries[0].content, expected);
  assert.deepEqual(viaAsync.entries[0].summary, plain('<b>'));
});

test('sanitize and resolveUrls take booleans only', () => {
  for (const [options, text] of [
    [{ sanitize: 1 }, 'Failed to convert JavaScript value `1` into a boolean for `sanitize` of the options'],
    [{ resolveUrls: 'yes' }, 'Failed to convert JavaScript value `String` into a boolean for `resolveUrls` of the options'],
  ]) {
    assert.throws(() => parse(atom, undefined, options), { code: 'BooleanExpected', message: text });
  }
});

test('links resolved against a long base count against the text budget', () => {
  const base = `http://h.example/${'b'.repeat(60_000)}/`;
  const links = '&lt;a href="x"&gt;x&lt;/a&gt;'.repeat(3000);
  const rss = `<rss version="2.0"><channel><title>T</title><item xml:base="${base}">
    <description>${links}</description></item></channel></rss>`;
  assert.equal(parse(rss).entries[0].summary.content.length, 3000 * 17);
  assert.throws(() => parse(rss, undefined, { resolveUrls: true }),
    { code: 'GenericFailure', message: /would build more than \d+ bytes of text from \d+ bytes of input/ });
});
