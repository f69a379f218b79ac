// discoverFeeds: the feeds an HTML page links to, through the binding.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { addonEntry } from './support/feedloom.mjs';

const { discoverFeeds } = createRequire(import.meta.url)(addonEntry);

const PAGE = 'https://blog.example/2026/12/post.html';

test('the feed links of a page, resolved, in document order', () => {
  const cases = [
    ['head links with titles, a relative base after them',
      '<!doctype html><html><head><link rel="alternate" type="application/rss+xml" title="RSS" href="feed.xml">'
        + '<LINK Type="application/atom+xml" HREF=\'/atom\' REL="Alternate Feed"><base href="/b/"></head>',
      PAGE,
      [{ href: 'https://blog.example/b/feed.xml', type: 'application/rss+xml', title: 'RSS' },
        { href: 'https://blog.example/atom', type: 'application/atom+xml' }]],
    ['a link in the body and a JSON Feed, non-ASCII title',
      '<body><p>x</p><link rel=alternate type="application/feed+json; charset=utf-8" title="Caf\u00e9" '
        + 'href=//cdn.example/f.json></body>',
      PAGE,
      [{ href: 'https://cdn.example/f.json', type: 'application/feed+json', title: 'Caf\u00e9' }]],
    ['no base URL: relative hrefs stay as written',
      '<link rel=alternate type=application/rdf+xml href=index.rdf>', undefined,
      [{ href: 'index.rdf', type: 'application/rdf+xml' }]],
    ['null base URL and a page with no feed', '<link rel=stylesheet href=a.css>', null, []],
  ];
  for (const [name, html, baseUrl, expected] of cases) {
    const found = discoverFeeds(html, baseUrl);
    assert.deepEqual(found, expected, name);
    for (const feed of found) assert.equal(Object.getPrototypeOf(feed), Object.prototype, name);
  }
});

test('the array and its objects are made without caller code', () => {
  // A setter on Array.prototype would catch an assigned element. It is
  // there only for the call: the test runner itself fills arrays.
  let found;
  Object.defineProperty(Array.prototype, '0', { configurable: true, set() { throw new Error('set'); } });
  try {
    found = discoverFeeds('<link rel=alternate type=application/atom+xml href=a>', PAGE);
  } finally {
    delete Array.prototype[0];
  }
  assert.equal(Object.hasOwn(found, 0), true);
  assert.deepEqual({ ...found[0] }, { href: 'https://blog.example/2026/12/a', type: 'application/atom+xml' });
});

test('arguments of the wrong kind are TypeErrors', () => {
  const cases = [
    [[], 'The "html" argument must be a string, not Undefined'],
    [[Buffer.from('<link>')], 'The "html" argument must be a string, not Object Buffer'],
    [['<p>', 42], 'The "baseUrl" argument must be a string, undefined or null, not 42'],
    [['<p>', new URL(PAGE)], 'The "baseUrl" argument must be a string, undefined or null, not Object URL'],
  ];
  for (const [args, message] of cases) {
    assert.throws(() => discoverFeeds(...args), { name: 'TypeError', code: 'ERR_INVALID_ARG_TYPE', message });
  }
});
