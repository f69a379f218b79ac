// fetchFeed against HTTP servers on 127.0.0.1: headers sent, conditional
// GET, redirects, content codings and charsets, the size cap, timeouts,
// aborts and feed discovery.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { createRequire } from 'node:module';
import { brotliCompressSync, deflateSync, gzipSync } from 'node:zlib';
import { addonEntry, createFeedStream, parse } from './support/feedloom.mjs';

const require = createRequire(import.meta.url);
const { fetchFeedWith } = require('../lib/fetch.js');
const { version } = require('../package.json');

// fetchFeed over the addon under test, whichever build it is.
const addon = require(addonEntry);
const fetchFeed = fetchFeedWith({ ...addon, createFeedStream });

const atom = (title) => `<feed xmlns="http://www.w3.org/2005/Atom"><title>${title}</title><id>urn:f</id>`
  + '<entry><id>urn:f:1</id><title>One</title><link href="e1"/></entry></feed>';
const feedBody = atom('Loom');
const ATOM = 'application/atom+xml';
const ETAG = '"v1"';
const LAST_MODIFIED = 'Mon, 21 Dec 2026 10:00:00 GMT';

let server;
let other;
let base;
let otherBase;
// The request headers each path last arrived with.
const seen = new Map();
// Resolves when the response of a path is closed, by the client or at its end.
const closed = new Map();

const answer = (status, headers, body) => (req, res) => {
  res.writeHead(status, headers);
  res.end(body);
};
const feed = (body = feedBody, headers = {}) => answer(200, { 'content-type': ATOM, ...headers }, body);
const redirect = (status, location) => answer(status, { location });
// Writes chunks for as long as the connection stays open.
const endless = (req, res) => {
  res.writeHead(200, { 'content-type': 'application/rss+xml' });
  res.write('<rss version="2.0"><channel><title>');
  const chunk = Buffer.alloc(1 << 16, 0x61);
  const pump = () => {
    while (!res.destroyed && res.write(chunk));
  };
  res.on('drain', pump);
  pump();
};

const page = (head, bodyText = '') => `<!DOCTYPE html><html><head><title>Blog</title>${head}</head>`
  + `<body>${bodyText}</body></html>`;

const routes = {
  '/feed': feed(feedBody, { etag: ETAG, 'last-modified': LAST_MODIFIED }),
  '/conditional': (req, res) => {
    const fresh = req.headers['if-none-match'] === ETAG || req.headers['if-modified-since'] === LAST_MODIFIED;
    if (fresh) {
      res.writeHead(304, { etag: ETAG, 'last-modified': LAST_MODIFIED });
      res.end();
    } else {
      feed(feedBody, { etag: ETAG, 'last-modified': LAST_MODIFIED })(req, res);
    }
  },
  // A 304 that names no validators: the ones sent are given back.
  '/bare-304': answer(304, {}),
  '/p301': redirect(301, '/p308'),
  '/moved-conditional': redirect(308, '/conditional'),
  '/p308': redirect(308, '/feed'),
  '/mixed': redirect(301, '/t302'),
  '/t302': redirect(302, '/p308'),
  '/t307': redirect(307, '/feed'),
  '/t303': redirect(303, '/feed'),
  '/loop/a': redirect(302, '/loop/b'),
  '/loop/b': redirect(301, 'a'),
  '/to-ftp': redirect(301, 'ftp://127.0.0.1/feed'),
  '/no-location': answer(302, {}),
  '/missing': answer(404, { 'content-type': 'text/plain' }, 'gone'),
  '/broken': answer(500, { 'content-type': 'text/plain' }, 'oops'),
  '/gzip': answer(200, { 'content-type': ATOM, 'content-encoding': 'gzip' }, gzipSync(feedBody)),
  '/br': answer(200, { 'content-type': ATOM, 'content-encoding': 'br' }, brotliCompressSync(feedBody)),
  '/deflate': answer(200, { 'content-type': ATOM, 'content-encoding': 'deflate' }, deflateSync(feedBody)),
  // The declaration says UTF-8, the Content-Type Latin-1, which wins.
  '/latin1': answer(200, { 'content-type': `${ATOM}; charset=iso-8859-1` },
    Buffer.from(`<?xml version="1.0" encoding="utf-8"?>${atom('Caf\u00e9')}`, 'latin1')),
  '/endless': endless,
  // 64 KiB on the wire, 64 MiB once inflated.
  '/gzip-bomb': answer(200, { 'content-type': 'application/rss+xml', 'content-encoding': 'gzip' },
    gzipSync(Buffer.alloc(64 << 20, 0x20))),
  '/not-a-feed': answer(200, { 'content-type': 'text/plain' }, 'no markup here'),
  '/silent': () => {},
  '/to-silent': redirect(302, '/silent'),
  '/stall': (req, res) => {
    res.writeHead(200, { 'content-type': 'application/rss+xml' });
    res.write('<rss version="2.0">');
  },
  // Two feed links, relative to a base given after the first.
  '/blog/': answer(200, { 'content-type': 'text/html; charset=utf-8' }, page(
    '<link rel="alternate" type="application/atom+xml" title="Atom" href="feed">'
    + '<base href="/site/"><link rel="alternate" type="application/rss+xml" href="/rss">')),
  '/site/feed': feed(atom('Found')),
  '/blog/feed': feed(atom('Wrong base')),
  // HTML known by its start alone.
  '/unlabelled-page': answer(200, { 'content-type': 'application/octet-stream' },
    '\ufeff<!-- x -->\n<html><link rel=alternate type=application/feed+json href=/json>'),
  '/json': answer(200, { 'content-type': 'application/feed+json' },
    JSON.stringify({ version: 'https://jsonfeed.org/version/1.1', title: 'J', items: [{ id: 'j1' }] })),
  // A feed served as HTML is read as the feed it is.
  '/feed-as-html': answer(200, { 'content-type': 'text/html' }, `<?xml version="1.0"?>${feedBody}`),
  '/no-feeds': answer(200, { 'content-type': 'text/html' },
    page('<link rel="stylesheet" href="s.css"><link rel="alternate" hreflang="fr" href="/fr/">')),
  // A page whose feed link leads to another page.
  '/page-to-page': answer(200, { 'content-type': 'text/html' },
    page('<link rel="alternate" type="application/rss+xml" href="/no-feeds">')),
  '/to-other': (req, res) => {
    res.writeHead(302, { location: `${otherBase}/feed` });
    res.end();
  },
};
// /hop/0 -> /hop/1 -> ... -> /hop/11, the feed.
for (let i = 0; i <= 11; i++) routes[`/hop/${i}`] = i < 11 ? redirect(302, `/hop/${i + 1}`) : routes['/feed'];

function handler(req, res) {
  const path = req.url;
  seen.set(path, req.headers);
  closed.set(path, new Promise((resolve) => res.on('close', resolve)));
  const route = routes[path];
  if (route) return route(req, res);
  res.writeHead(404);
  res.end();
}

before(async () => {
  server = createServer(handler);
  other = createServer(handler);
  for (const s of [server, other]) await new Promise((resolve) => s.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  otherBase = `http://127.0.0.1:${other.address().port}`;
});
after(() => {
  for (const s of [server, other]) {
    s.closeAllConnections();
    s.close();
  }
});

const parsed = (body, url, contentType = ATOM) => parse(body, url, { contentType });

test('a feed is fetched with our headers and read as parse reads it', async () => {
  const result = await fetchFeed(`${base}/feed`);
  assert.deepEqual(result, {
    status: 200, notModified: false, url: `${base}/feed`, etag: ETAG, lastModified: LAST_MODIFIED,
    contentType: ATOM, feed: parsed(feedBody, `${base}/feed`),
  });
  const sent = seen.get('/feed');
  assert.equal(sent['user-agent'], `feedloom/${version}`);
  assert.match(sent.accept, /^application\/rss\+xml, application\/atom\+xml, application\/feed\+json, /);
  assert.equal(sent['accept-encoding'], 'gzip, deflate, br');
  assert.equal(sent['if-none-match'], undefined);

  await fetchFeed(new URL(`${base}/feed`), {
    userAgent: 'Reader/2.0 (+https://reader.example)',
    headers: { 'X-Trace': 'abc', accept: 'application/atom+xml' },
  });
  const custom = seen.get('/feed');
  assert.equal(custom['user-agent'], `feedloom/${version} Reader/2.0 (+https://reader.example)`);
  assert.equal(custom['x-trace'], 'abc');
  assert.equal(custom.accept, 'application/atom+xml');
});

test('a conditional GET sends each validator and a 304 is not read', async () => {
  const notModified = { status: 304, notModified: true, url: `${base}/conditional`, etag: ETAG,
    lastModified: LAST_MODIFIED };
  const cases = [
    [{ etag: ETAG }, { 'if-none-match': ETAG }, notModified],
    [{ lastModified: LAST_MODIFIED }, { 'if-modified-since': LAST_MODIFIED }, notModified],
    [{ lastModified: new Date(LAST_MODIFIED) }, { 'if-modified-since': LAST_MODIFIED }, notModified],
    [{ etag: ETAG, lastModified: LAST_MODIFIED }, { 'if-none-match': ETAG, 'if-modified-since': LAST_MODIFIED },
      notModified],
    // Null is absent: a crawler's first fetch of a feed passes what it has.
    [{ etag: null, lastModified: null, timeout: null, headers: null }, {}, {
      status: 200, notModified: false, url: `${base}/conditional`, etag: ETAG, lastModified: LAST_MODIFIED,
      contentType: ATOM, feed: parsed(feedBody, `${base}/conditional`),
    }],
    [{ etag: '"v0"' }, { 'if-none-match': '"v0"' }, {
      status: 200, notModified: false, url: `${base}/conditional`, etag: ETAG, lastModified: LAST_MODIFIED,
      contentType: ATOM, feed: parsed(feedBody, `${base}/conditional`),
    }],
  ];
  for (const [options, headers, expected] of cases) {
    assert.deepEqual(await fetchFeed(`${base}/conditional`, options), expected);
    const sent = seen.get('/conditional');
    for (const name of ['if-none-match', 'if-modified-since']) assert.equal(sent[name], headers[name], name);
  }
  assert.deepEqual(await fetchFeed(`${base}/bare-304`, { etag: '"e"', lastModified: 'yesterday' }),
    { status: 304, notModified: true, url: `${base}/bare-304`, etag: '"e"', lastModified: 'yesterday' });
});

test('redirects are followed and a chain of permanent ones gives permanentUrl', async () => {
  const cases = [
    ['/feed', undefined],
    ['/p301', `${base}/feed`],
    ['/p308', `${base}/feed`],
    ['/mixed', undefined],
    ['/t307', undefined],
    ['/t303', undefined],
  ];
  for (const [path, permanentUrl] of cases) {
    const result = await fetchFeed(`${base}${path}`);
    assert.equal(result.url, `${base}/feed`, path);
    assert.equal(result.permanentUrl, permanentUrl, path);
    assert.equal('permanentUrl' in result, permanentUrl !== undefined, path);
    assert.deepEqual(result.feed, parsed(feedBody, `${base}/feed`), path);
  }
  // A 304 at the end of a permanent chain names the new URL too.
  assert.deepEqual(await fetchFeed(`${base}/moved-conditional`, { etag: ETAG }), {
    status: 304, notModified: true, url: `${base}/conditional`, permanentUrl: `${base}/conditional`,
    etag: ETAG, lastModified: LAST_MODIFIED,
  });
});

test('a redirect to another origin does not carry the credentials on', async () => {
  const result = await fetchFeed(`${base}/to-other`, { headers: { authorization: 'Bearer s', cookie: 'c=1' } });
  assert.equal(result.url, `${otherBase}/feed`);
  assert.equal(seen.get('/to-other').authorization, 'Bearer s');
  const sent = seen.get('/feed');
  assert.equal(sent.authorization, undefined);
  assert.equal(sent.cookie, undefined);
  assert.equal(sent['user-agent'], `feedloom/${version}`);
});

test('failures reject with a code that names them', async () => {
  const refused = createServer();
  await new Promise((resolve) => refused.listen(0, '127.0.0.1', resolve));
  const port = refused.address().port;
  await new Promise((resolve) => refused.close(resolve));
  const cases = [
    ['/loop/a', { code: 'RedirectLoop', message: `${base}/loop/a: redirect loop: ${base}/loop/b leads back to ${base}/loop/a` }],
    ['/hop/0', { code: 'TooManyRedirects', message: `${base}/hop/0: more than 10 redirects` }],
    ['/to-ftp', { code: 'BadRedirect',
      message: `${base}/to-ftp redirects to 'ftp://127.0.0.1/feed', which is not an http: or https: URL` }],
    ['/no-location', { code: 'HTTPError', status: 302, message: `${base}/no-location answered 302 Found` }],
    ['/missing', { code: 'HTTPError', status: 404, message: `${base}/missing answered 404 Not Found` }],
    ['/broken', { code: 'HTTPError', status: 500, message: `${base}/broken answered 500 Internal Server Error` }],
    ['/not-a-feed', { code: 'GenericFailure', message: 'unable to parse feed: no root element' }],
    [`http://127.0.0.1:${port}/`, { code: 'ECONNREFUSED', message: `http://127.0.0.1:${port}/: connect ECONNREFUSED 127.0.0.1:${port}` }],
    ['ftp://127.0.0.1/feed', { code: 'InvalidURL', message: 'ftp://127.0.0.1/feed: not an absolute http: or https: URL' }],
    ['/relative', { code: 'InvalidURL', message: '/relative: not an absolute http: or https: URL' }],
  ];
  for (const [target, expected] of cases) {
    const url = target.startsWith('/') && target !== '/relative' ? `${base}${target}` : target;
    await assert.rejects(fetchFeed(url), expected, target);
  }
  // Ten redirects are followed.
  assert.equal((await fetchFeed(`${base}/hop/1`)).url, `${base}/hop/11`);
});

test('wrong arguments are TypeErrors', async () => {
  const url = 'http://x.example/';
  const cases = [
    [[42], 'ERR_INVALID_ARG_TYPE', 'The "url" argument must be a string or a URL'],
    [[url, 'fast'], 'ERR_INVALID_ARG_TYPE', 'The "options" argument must be an object'],
    ...[0, '5', Infinity, 2 ** 31].map((timeout) => [[url, { timeout }], 'ERR_INVALID_ARG_VALUE',
      'options.timeout must be a number of milliseconds above 0 and at most 2147483647, or an object']),
    [[url, { timeout: { connect: -1 } }], 'ERR_INVALID_ARG_VALUE',
      'options.timeout.connect must be a number of milliseconds above 0 and at most 2147483647'],
    [[url, { timeout: { total: '1' } }], 'ERR_INVALID_ARG_VALUE',
      'options.timeout.total must be a number of milliseconds above 0 and at most 2147483647'],
    [[url, { timeout: { body: 5 } }], 'ERR_INVALID_ARG_VALUE',
      'options.timeout.body is not a limit (connect, firstByte, total)'],
    ...[0, 1.5, '9'].map((maxBytes) => [[url, { maxBytes }], 'ERR_INVALID_ARG_VALUE',
      'options.maxBytes must be a whole number of bytes from 1']),
    [[url, { signal: {} }], 'ERR_INVALID_ARG_TYPE', 'options.signal must be an AbortSignal'],
    [[url, { etag: 1 }], 'ERR_INVALID_ARG_TYPE', 'options.etag must be a string'],
    [[url, { userAgent: 1 }], 'ERR_INVALID_ARG_TYPE', 'options.userAgent must be a string'],
    [[url, { source: 1 }], 'ERR_INVALID_ARG_TYPE', 'options.source must be a string'],
    [[url, { lastModified: 1 }], 'ERR_INVALID_ARG_TYPE', 'options.lastModified must be a string or a Date'],
    [[url, { discover: 'no' }], 'ERR_INVALID_ARG_TYPE', 'options.discover must be a boolean'],
    [[url, { recover: 1 }], 'ERR_INVALID_ARG_TYPE', 'options.recover must be a boolean'],
    [[url, { sanitize: 'yes' }], 'ERR_INVALID_ARG_TYPE', 'options.sanitize must be a boolean'],
    // The rest of the message is fetch's own.
    [[url, { headers: { 'bad name': 'v' } }], 'ERR_INVALID_ARG_VALUE', /^options\.headers: .*"bad name"/],
  ];
  for (const [args, code, message] of cases) {
    await assert.rejects(fetchFeed(...args), { name: 'TypeError', code, message }, String(message));
  }
});

test('compressed bodies are decoded and a Content-Type charset wins over the declaration', async () => {
  for (const path of ['/gzip', '/br', '/deflate']) {
    const result = await fetchFeed(`${base}${path}`);
    assert.deepEqual(result.feed, parsed(feedBody, `${base}${path}`), path);
  }
  const latin1 = await fetchFeed(`${base}/latin1`);
  assert.deepEqual(latin1.feed.title, { contentType: 'text/plain', content: 'Caf\u00e9' });
  assert.equal(latin1.contentType, `${ATOM}; charset=iso-8859-1`);
});

test('a body past maxBytes rejects and closes the connection', async () => {
  const cases = [
    ['/endless', 100_000],
    ['/gzip-bomb', 1 << 20],
  ];
  for (const [path, maxBytes] of cases) {
    await assert.rejects(fetchFeed(`${base}${path}`, { maxBytes }), {
      code: 'TooLarge', maxBytes, message: `${base}${path}: larger than ${maxBytes} bytes (maxBytes); stopped reading`,
    });
  }
  // The endless answer ends only when the client goes.
  await closed.get('/endless');
});

test('a timeout names what it was waiting for', async (t) => {
  // A TCP server that never answers the TLS handshake: https stays connecting.
  const sockets = new Set();
  const mute = createTcpServer((socket) => sockets.add(socket));
  await new Promise((resolve) => mute.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    for (const socket of sockets) socket.destroy();
    mute.close();
  });
  const mutePort = mute.address().port;
  const connecting = `https://127.0.0.1:${mutePort}/`;
  const firstByte = 'waiting for the first byte of the answer';
  // The whole call's limit, then each phase's own, which names itself.
  const cases = [
    [connecting, 500, 'connect', 500, 'connecting'],
    [`${base}/silent`, 500, 'firstByte', 500, firstByte],
    [`${base}/stall`, 500, 'body', 500, 'reading the body (19 bytes read)'],
    [connecting, { connect: 400 }, 'connect', 400, 'connecting'],
    [`${base}/silent`, { connect: 5000, firstByte: 400, total: 10_000 }, 'firstByte', 400, firstByte],
    // After a redirect, the next request starts its phases again.
    [`${base}/to-silent`, { firstByte: 400 }, 'firstByte', 400, firstByte],
    [`${base}/stall`, { firstByte: 5000, total: 600 }, 'body', 600, 'reading the body (19 bytes read)'],
  ];
  for (const [url, timeout, phase, ms, says] of cases) {
    const failedAt = url === `${base}/to-silent` ? `${base}/silent` : url;
    await assert.rejects(fetchFeed(url, { timeout }), {
      code: 'TimeoutError', phase, url: failedAt, timeout: ms, message: `${failedAt}: timed out after ${ms / 1000} s ${says}`,
    }, `${phase} ${JSON.stringify(timeout)}`);
  }
});

test('an abort stops the fetch, mid-body too, as parseAsync does', async () => {
  const controller = new AbortController();
  routes['/abort-mid-body'] = (req, res) => {
    res.writeHead(200, { 'content-type': ATOM });
    res.write('<feed xmlns="http://www.w3.org/2005/Atom"><title>');
    setTimeout(() => controller.abort(new Error('enough')), 50);
  };
  const expected = { name: 'AbortError', code: 'ABORT_ERR', message: 'The operation was aborted' };
  const rejection = await fetchFeed(`${base}/abort-mid-body`, { signal: controller.signal }).catch((e) => e);
  for (const [key, value] of Object.entries(expected)) assert.equal(rejection[key], value, key);
  assert.equal(rejection.cause.message, 'enough');
  await closed.get('/abort-mid-body');
  await assert.rejects(fetchFeed(`${base}/feed`, { signal: AbortSignal.abort() }), expected);
});

test('an HTML page leads to the first feed it links to', async () => {
  const found = await fetchFeed(`${base}/blog/`);
  assert.deepEqual(found, {
    status: 200, notModified: false, url: `${base}/site/feed`, contentType: ATOM,
    feed: parsed(atom('Found'), `${base}/site/feed`), discoveredFrom: `${base}/blog/`,
  });
  const sniffed = await fetchFeed(`${base}/unlabelled-page`);
  assert.equal(sniffed.url, `${base}/json`);
  assert.equal(sniffed.discoveredFrom, `${base}/unlabelled-page`);
  assert.equal(sniffed.feed.title.content, 'J');

  const asHtml = await fetchFeed(`${base}/feed-as-html`);
  assert.deepEqual(asHtml.feed, parse(`<?xml version="1.0"?>${feedBody}`, `${base}/feed-as-html`,
    { contentType: 'text/html' }));
  assert.equal('discoveredFrom' in asHtml, false);

  await assert.rejects(fetchFeed(`${base}/no-feeds`), {
    code: 'NoFeedFound', url: `${base}/no-feeds`,
    message: `${base}/no-feeds is an HTML page that links to no feed `
      + '(no <link rel="alternate"> with an RSS, Atom or JSON Feed type)',
  });
  // Discovery is followed once: a page that leads to a page is read as a feed.
  await assert.rejects(fetchFeed(`${base}/page-to-page`),
    { code: 'GenericFailure', message: 'unable to parse feed: no root element' });
  await assert.rejects(fetchFeed(`${base}/blog/`, { discover: false }),
    { code: 'GenericFailure', message: 'unable to parse feed: no root element' });
});

test('the parse options and the response reach the reading', async () => {
  const calls = [];
  const recording = fetchFeedWith({
    ...addon,
    createFeedStream(options) {
      calls.push(options);
      return createFeedStream(options);
    },
  });
  const latin1 = await recording(`${base}/latin1`, { recover: true, source: 'https://loom.example/' });
  assert.deepEqual(calls, [{ source: 'https://loom.example/', contentType: `${ATOM}; charset=iso-8859-1`, recover: true }]);
  assert.deepEqual(latin1.feed.warnings, []);

  routes['/html-fields'] = feed('<feed xmlns="http://www.w3.org/2005/Atom"><id>urn:s</id><entry><id>urn:s:1</id>'
    + '<content type="html">&lt;a href="p" onclick="x()"&gt;p&lt;/a&gt;&lt;script&gt;x()&lt;/script&gt;</content>'
    + '</entry></feed>');
  const sanitized = await recording(`${base}/html-fields`, { sanitize: true });
  assert.equal(sanitized.feed.entries[0].content.body, `<a href="${base}/p">p</a>`);
});
