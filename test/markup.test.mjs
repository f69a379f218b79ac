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
    ['<br>x</br>', '<br>x</br>'],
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
