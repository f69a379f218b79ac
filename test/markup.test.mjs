// Markup inside feed texts through parse: how child elements are written back and escaped.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from './support/feedloom.mjs';

const html = (content) => ({ contentType: 'text/html', content });

const rssEntry = (description) => parse(`<rss version="2.0"><channel><title>T</title>
  <item><guid>g</guid><description>${description}</description></item></channel></rss>`).entries[0];

const atomEntry = (content) => parse(`<feed xmlns="http://www.w3.org/2005/Atom"><id>f</id><title>T</title>
  <entry><id>e</id><title>x</title>${content}</entry></feed>`).entries[0];

test('an RSS description with child markup keeps what the markup means', () => {
  assert.deepStrictEqual(rssEntry('Hi <b>there &amp; you</b><br/>'), {
    id: 'g',
    authors: [],
    links: [],
    summary: html('Hi <b>there &amp; you</b><br/>'),
    categories: [],
    contributors: [],
    media: [],
  });
});

test('RSS descriptions: escaped HTML, CDATA, child text and attributes, empty elements', () => {
  const cases = [
    // Text directly in the description is HTML once decoded.
    ['&lt;p&gt;Hi &amp;amp; bye&lt;/p&gt;', '<p>Hi &amp; bye</p>'],
    ['<![CDATA[<p>a &amp; b</p>]]>', '<p>a &amp; b</p>'],
    ['a &lt;b&gt;x&lt;/b&gt; <![CDATA[<i>y</i>]]>', 'a <b>x</b> <i>y</i>'],
    // Inside a child element, decoded text is escaped again, CDATA included.
    ['<p>Use &lt;script&gt; &amp; 1 &gt; 0</p>', '<p>Use &lt;script&gt; &amp; 1 &gt; 0</p>'],
    ['<p><![CDATA[<script>x</script>]]></p>', '<p>&lt;script&gt;x&lt;/script&gt;</p>'],
    ['<a href="/?a=1&amp;b=2" title=\'say "hi"\'>l</a>', '<a href="/?a=1&amp;b=2" title="say &quot;hi&quot;">l</a>'],
    ['<p></p><p/><br></br><img src="a.png" alt="&lt;x&gt;"/>', '<p></p><p></p><br/><img src="a.png" alt="&lt;x>"/>'],
    // A void element's content follows it: HTML has no </br>.
    ['<br>x</br><img src="a"><b>y</b></img>', '<br/>x<img src="a"/><b>y</b>'],
  ];
  for (const [description, expected] of cases) {
    assert.deepStrictEqual(rssEntry(description).summary, html(expected), description);
  }
});

test('Atom xhtml content keeps escaped text, quoted attributes and void elements', () => {
  const entry = atomEntry('<content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">'
    + '<p title="a &quot;q&quot;">Use &lt;script&gt; tags<br/>x</p></div></content>');
  assert.deepStrictEqual(entry.content, {
    body: '<div xmlns="http://www.w3.org/1999/xhtml"><p title="a &quot;q&quot;">Use &lt;script&gt; tags<br/>x</p></div>',
    contentType: 'text/html',
  });
});

test('Atom html texts are the decoded text, with CDATA as written', () => {
  const entry = atomEntry('<summary type="html">&lt;b&gt;x&lt;/b&gt; &amp;amp;</summary>'
    + '<content type="html"><![CDATA[<i>y</i> &amp;]]></content>');
  assert.deepStrictEqual(entry.summary, html('<b>x</b> &amp;'));
  assert.deepStrictEqual(entry.content, { body: '<i>y</i> &amp;', contentType: 'text/html' });
});

// One fragment with child markup, read into every kind of field: a plain-text
// field takes the child text and attribute values as read, and every element
// as a start and end tag pair; an HTML field escapes them again; XML content
// escapes them and keeps the structure of every element.
const FRAGMENT = 'Tom <b title="&lt;q&gt;">&amp;</b><br/>Jerry<br>!</br>';
const AS_TEXT = 'Tom <b title="<q>">&</b><br></br>Jerry<br>!</br>';
const AS_HTML = 'Tom <b title="&lt;q>">&amp;</b><br/>Jerry<br/>!';
const AS_XML = 'Tom <b title="&lt;q>">&amp;</b><br/>Jerry<br>!</br>';

const RSS_NS = 'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:media="http://search.yahoo.com/mrss/"'
  + ' xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"'
  + ' xmlns:content="http://purl.org/rss/1.0/modules/content/"';
const rss = (channel, item = '') => parse(`<rss version="2.0" ${RSS_NS}><channel>${channel}`
  + `<item><guid>g</guid>${item}</item></channel></rss>`);
const atom = (feed, entry = '') => parse(`<feed xmlns="http://www.w3.org/2005/Atom"><id>f</id>${feed}`
  + `<entry><id>e</id><title>x</title>${entry}</entry></feed>`);
const plain = (content) => ({ contentType: 'text/plain', content });

test('child markup in plain-text, HTML and XML fields', () => {
  const cases = [
    ['RSS channel title', () => rss(`<title>${FRAGMENT}</title>`).title, plain(AS_TEXT)],
    ['RSS channel description', () => rss(`<description>${FRAGMENT}</description>`).description, plain(AS_TEXT)],
    ['RSS copyright', () => rss(`<copyright>${FRAGMENT}</copyright>`).rights, plain(AS_TEXT)],
    ['RSS item title', () => rss('', `<title>${FRAGMENT}</title>`).entries[0].title, plain(AS_TEXT)],
    ['RSS channel category', () => rss(`<category>${FRAGMENT}</category>`).categories[0].term, AS_TEXT],
    ['RSS item category', () => rss('', `<category>${FRAGMENT}</category>`).entries[0].categories[0].term, AS_TEXT],
    ['RSS dc:creator', () => rss('', `<dc:creator>${FRAGMENT}</dc:creator>`).entries[0].authors[0].name, AS_TEXT],
    ['media:title', () => rss('', `<media:title>${FRAGMENT}</media:title>`).entries[0].media[0].title, plain(AS_TEXT)],
    ['media:description type="plain"',
      () => rss('', `<media:description type="plain">${FRAGMENT}</media:description>`).entries[0].media[0].description,
      plain(AS_TEXT)],
    ['itunes:title', () => rss('', `<itunes:title>${FRAGMENT}</itunes:title>`).entries[0].media[0].title, plain(AS_TEXT)],
    ['Atom title', () => atom(`<title>${FRAGMENT}</title>`).title, plain(AS_TEXT)],
    ['Atom summary type="text"', () => atom('', `<summary type="text">${FRAGMENT}</summary>`).entries[0].summary,
      plain(AS_TEXT)],
    ['Atom content type="text"', () => atom('', `<content type="text">${FRAGMENT}</content>`).entries[0].content,
      { body: AS_TEXT, contentType: 'text/plain' }],
    ['RSS description', () => rss('', `<description>${FRAGMENT}</description>`).entries[0].summary, html(AS_HTML)],
    ['content:encoded', () => rss('', `<content:encoded>${FRAGMENT}</content:encoded>`).entries[0].content,
      { body: AS_HTML, contentType: 'text/html' }],
    ['media:description type="html"',
      () => rss('', `<media:description type="html">${FRAGMENT}</media:description>`).entries[0].media[0].description,
      html(AS_HTML)],
    ['Atom title type="html"', () => atom(`<title type="html">${FRAGMENT}</title>`).title, html(AS_HTML)],
    ['Atom content type="xhtml"', () => atom('', `<content type="xhtml">${FRAGMENT}</content>`).entries[0].content,
      { body: AS_HTML, contentType: 'text/html' }],
    ['Atom content type="application/xml"',
      () => atom('', `<content type="application/xml">${FRAGMENT}</content>`).entries[0].content,
      { body: AS_XML, contentType: 'text/xml' }],
  ];
  for (const [field, read, expected] of cases) {
    assert.deepStrictEqual(read(), expected, field);
  }
});

test('an RSS title and dc:creator with markup keep their text as read', () => {
  const feed = rss('<title>Tom <b>&amp;</b> Jerry</title>',
    '<dc:creator><span>Tom &amp; Jerry</span></dc:creator>');
  assert.deepStrictEqual(feed.title, plain('Tom <b>&</b> Jerry'));
  assert.deepStrictEqual(feed.entries[0].authors, [{ name: '<span>Tom & Jerry</span>' }]);
});
