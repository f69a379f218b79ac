// fetchFeed against HTTP servers on 127.0.0.1: headers sent, conditional
// GET, redirects, content codings and charsets, the size cap, timeouts,
// aborts, feed discovery, and the answers of a hostile server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { createServer as createTcpServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  brotliCompressSync, constants as zlibConstants, createBrotliCompress, deflateSync, gzipSync,
} from 'node:zlib';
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
// The start of a feed that a body too large to read goes on from: a stream
// that saw no feed would fail at once as no feed.
const FEED_START = '<rss version="2.0"><channel><title>';
// Writes chunks for as long as the connection stays open.
const endless = (req, res) => {
  res.writeHead(200, { 'content-type': 'application/rss+xml' });
  res.write(FEED_START);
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
    gzipSync(Buffer.concat([Buffer.from(FEED_START), Buffer.alloc(64 << 20, 0x20)]))),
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

test('with onEntry, each entry goes to it as it is read and the feed keeps none', async () => {
  const whole = parsed(feedBody, `${base}/feed`);
  const seenEntries = [];
  const result = await fetchFeed(`${base}/feed`, { onEntry: (entry) => seenEntries.push(entry) });
  assert.deepEqual(seenEntries, whole.entries);
  assert.deepEqual(result.feed, { ...whole, entries: [] });

  const failure = new Error('stop here');
  await assert.rejects(fetchFeed(`${base}/feed`, { onEntry: () => { throw failure; } }), (error) => error === failure);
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
    [[url, { onEntry: 'log' }], 'ERR_INVALID_ARG_TYPE', 'options.onEntry must be a function'],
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

// A server that answers with the raw bytes a route writes, for answers that
// Node's own server would not send; each connection says when it closes.
async function rawServer(t, routesByPath) {
  const socketClosed = new Map();
  const requests = [];
  const raw = createTcpServer((socket) => {
    socket.on('error', () => {});
    socket.once('data', (data) => {
      const path = data.toString('latin1').split(' ')[1];
      requests.push(path);
      socketClosed.set(path, new Promise((resolve) => socket.once('close', resolve)));
      routesByPath[path]?.(socket);
    });
  });
  await new Promise((resolve) => raw.listen(0, '127.0.0.1', resolve));
  const sockets = new Set();
  raw.on('connection', (socket) => sockets.add(socket));
  t.after(() => {
    for (const socket of sockets) socket.destroy();
    raw.close();
  });
  return { url: `http://127.0.0.1:${raw.address().port}`, socketClosed, requests };
}

// Inflates to the start of a feed and then `inflatedBytes` of spaces: gzip
// as repeated members of 64 MiB (which a gzip reader reads one after
// another), brotli as one stream.
async function bomb(coding, inflatedBytes) {
  const piece = Buffer.alloc(64 << 20, 0x20);
  if (coding === 'gzip') {
    const member = gzipSync(piece, { level: 1 });
    return Buffer.concat([gzipSync(FEED_START), ...Array(inflatedBytes / piece.length).fill(member)]);
  }
  const compress = createBrotliCompress({ params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 1 } });
  const chunks = [];
  compress.on('data', (chunk) => chunks.push(chunk));
  const ended = new Promise((resolve) => compress.on('end', resolve));
  compress.write(FEED_START);
  for (let written = 0; written < inflatedBytes; written += piece.length) compress.write(piece);
  compress.end();
  await ended;
  return Buffer.concat(chunks);
}

test('a hostile server gets an error with a code or a documented result, and the connection closed', async (t) => {
  const unhandled = [];
  const onUnhandled = (reason) => unhandled.push(reason);
  process.on('unhandledRejection', onUnhandled);
  t.after(() => process.off('unhandledRejection', onUnhandled));

  const rss = '<rss version="2.0"><channel><title>T</title></channel></rss>';
  const head = (extra) => `HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n${extra}\r\n`;
  const timers = new Set();
  t.after(() => timers.forEach(clearInterval));
  const raw = await rawServer(t, {
    // The body is shorter than its Content-Length: the server closes, or waits.
    '/length-larger-closed': (socket) => socket.end(head('Content-Length: 1000\r\n') + rss),
    '/length-larger-open': (socket) => socket.write(head('Content-Length: 1000\r\n') + rss),
    // The body is longer: only the declared bytes are the body.
    '/length-smaller': (socket) => socket.write(head('Content-Length: 20\r\n') + rss),
    '/closes-mid-body': (socket) => {
      socket.write(`${head('Transfer-Encoding: chunked\r\n')}5\r\n<rss \r\n`);
      setTimeout(() => socket.destroy(), 50);
    },
    // 4 MiB in one header line.
    '/huge-header': (socket) => {
      socket.write('HTTP/1.1 200 OK\r\nX-Padding: ');
      socket.end(`${'a'.repeat(4 << 20)}\r\n\r\n${rss}`);
    },
    '/one-byte-a-second': (socket) => {
      socket.write(head('Transfer-Encoding: chunked\r\n'));
      const timer = setInterval(() => socket.write('1\r\n \r\n'), 1000);
      timers.add(timer);
      socket.once('close', () => clearInterval(timer));
    },
    // Announces 1 GiB, then sends nothing: only a client that believes the
    // header stops before its timeout.
    '/announces-a-gibibyte': (socket) => socket.write(head('Content-Length: 1073741824\r\n')),
    '/unasked-304': (socket) => socket.write('HTTP/1.1 304 Not Modified\r\n\r\n'),
  });

  const inflated = 1 << 30;
  const [gzipBomb, brotliBomb] = await Promise.all([bomb('gzip', inflated), bomb('br', inflated)]);
  const methods = [];
  const socketClosed = new Map();
  const hostile = createServer((req, res) => {
    methods.push(`${req.method} ${req.url}`);
    socketClosed.set(req.url, new Promise((resolve) => req.socket.once('close', resolve)));
    const redirectTo = (status, location) => {
      res.writeHead(status, { location });
      res.end();
    };
    const endlessBody = (status, headers) => {
      res.writeHead(status, headers);
      const chunk = Buffer.alloc(1 << 16, 0x20);
      const pump = () => {
        while (!res.destroyed && res.write(chunk));
      };
      res.on('drain', pump);
      pump();
    };
    const port = hostile.address().port;
    const routesHere = {
      '/gzip-bomb': () => {
        res.writeHead(200, { 'content-type': 'application/rss+xml', 'content-encoding': 'gzip' });
        res.end(gzipBomb);
      },
      '/brotli-bomb': () => {
        res.writeHead(200, { 'content-type': 'application/rss+xml', 'content-encoding': 'br' });
        res.end(brotliBomb);
      },
      '/not-gzip': () => {
        res.writeHead(200, { 'content-type': 'application/rss+xml', 'content-encoding': 'gzip' });
        res.end(rss);
      },
      '/to-file': () => redirectTo(302, 'file:///etc/passwd'),
      '/to-data': () => redirectTo(301, 'data:application/rss+xml,<rss/>'),
      '/to-javascript': () => redirectTo(307, 'javascript:alert(1)'),
      '/to-credentials': () => redirectTo(302, `http://user:secret@127.0.0.1:${port}/feed`),
      '/see-other': () => redirectTo(303, '/feed'),
      '/feed': () => {
        res.writeHead(200, { 'content-type': 'application/rss+xml' });
        res.end(rss);
      },
      '/self-page': () => {
        res.writeHead(200, { 'content-type': 'text/html' });
        res.end('<!doctype html><link rel=alternate type=application/rss+xml href=/self-page>');
      },
      // Feed links that are not fetched come before the one that is.
      '/page-credentials': () => {
        res.writeHead(200, { 'content-type': 'text/html' });
        res.end('<!doctype html><link rel=alternate type=application/rss+xml href=file:///etc/feed.xml>'
          + `<link rel=alternate type=application/rss+xml href=//user:secret@127.0.0.1:${port}/feed>`
          + '<link rel=alternate type=application/rss+xml href=/feed>');
      },
      '/missing-endless': () => endlessBody(404, { 'content-type': 'text/html' }),
      '/redirect-endless': () => endlessBody(302, { location: '/feed' }),
    };
    (routesHere[req.url] ?? (() => redirectTo(404, '/')))();
  });
  await new Promise((resolve) => hostile.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    hostile.closeAllConnections();
    hostile.close();
  });
  const at = `http://127.0.0.1:${hostile.address().port}`;

  const parseError = (text) => {
    try {
      parse(text);
    } catch ({ code, message, line, column }) {
      return { code, message, line, column };
    }
    return assert.fail(`${text} parses`);
  };
  const tooLarge = (url) => ({ code: 'TooLarge', maxBytes: 1 << 20, message: `${url}: larger than 1048576 bytes (maxBytes); stopped reading` });
  const badRedirect = (path, location) => ({ code: 'BadRedirect', url: `${at}${path}`, location,
    message: `${at}${path} redirects to '${location}', which is not an http: or https: URL` });
  const socketError = (url) => ({ code: 'UND_ERR_SOCKET', url, message: `${url}: other side closed` });
  // [what, url, options, the rejection (or the result), the connection the client must close]
  const cases = [
    ['a gzip bomb', `${at}/gzip-bomb`, { maxBytes: 1 << 20 }, tooLarge(`${at}/gzip-bomb`), socketClosed, '/gzip-bomb'],
    ['a brotli bomb', `${at}/brotli-bomb`, { maxBytes: 1 << 20 }, tooLarge(`${at}/brotli-bomb`), socketClosed, '/brotli-bomb'],
    ['a body that is not the gzip it says', `${at}/not-gzip`, {}, {
      code: 'Z_DATA_ERROR', url: `${at}/not-gzip`, message: `${at}/not-gzip: incorrect header check`,
    }, socketClosed, '/not-gzip'],
    ['a Content-Length past maxBytes', `${raw.url}/announces-a-gibibyte`, { maxBytes: 1 << 20, timeout: 10_000 },
      tooLarge(`${raw.url}/announces-a-gibibyte`), raw.socketClosed, '/announces-a-gibibyte'],
    ['a file: Location', `${at}/to-file`, {}, badRedirect('/to-file', 'file:///etc/passwd')],
    ['a data: Location', `${at}/to-data`, {}, badRedirect('/to-data', 'data:application/rss+xml,<rss/>')],
    ['a javascript: Location', `${at}/to-javascript`, {}, badRedirect('/to-javascript', 'javascript:alert(1)')],
    ['a Location with credentials', `${at}/to-credentials`, {}, {
      code: 'BadRedirect', url: `${at}/to-credentials`, location: `http://user:secret@127.0.0.1:${hostile.address().port}/feed`,
      message: `${at}/to-credentials redirects to a URL with a user name or password, which is not followed`,
    }],
    ['a URL with credentials, told without them', `http://user:secret@127.0.0.1:${hostile.address().port}/feed`, {}, {
      code: 'InvalidURL',
      message: `${at}/feed: a URL with a user name or password is not fetched; send an Authorization header in options.headers instead`,
    }],
    ['a Content-Length past the body, then a close', `${raw.url}/length-larger-closed`, {},
      socketError(`${raw.url}/length-larger-closed`)],
    ['a Content-Length past the body, left open', `${raw.url}/length-larger-open`, { timeout: 500 }, {
      code: 'TimeoutError', phase: 'body', message: `${raw.url}/length-larger-open: timed out after 0.5 s reading the body (${rss.length} bytes read)`,
    }, raw.socketClosed, '/length-larger-open'],
    // The declared 20 bytes are read as the whole body.
    ['a Content-Length short of the body', `${raw.url}/length-smaller`, {}, parseError(rss.slice(0, 20)),
      raw.socketClosed, '/length-smaller'],
    ['a close mid-body', `${raw.url}/closes-mid-body`, {}, socketError(`${raw.url}/closes-mid-body`)],
    ['a header of 4 MiB', `${raw.url}/huge-header`, {}, {
      code: 'UND_ERR_HEADERS_OVERFLOW', message: `${raw.url}/huge-header: Headers Overflow Error`,
    }, raw.socketClosed, '/huge-header'],
    ['one byte a second', `${raw.url}/one-byte-a-second`, { timeout: 2500 }, {
      code: 'TimeoutError', phase: 'body', timeout: 2500,
      message: new RegExp(`^${raw.url}/one-byte-a-second: timed out after 2.5 s reading the body \\(\\d+ bytes read\\)$`),
    }, raw.socketClosed, '/one-byte-a-second'],
    ['an HTTP error with an endless body', `${at}/missing-endless`, {}, { code: 'HTTPError', status: 404 },
      socketClosed, '/missing-endless'],
    // Discovery is followed once: the page is then read as a feed.
    ['a page that links to itself', `${at}/self-page`, {}, { code: 'GenericFailure', message: 'unable to parse feed: no root element' }],
  ];
  for (const [what, url, options, expected, closes, path] of cases) {
    const rssBefore = process.memoryUsage().rss;
    let peak = rssBefore;
    const sampler = setInterval(() => { peak = Math.max(peak, process.memoryUsage().rss); }, 5);
    const error = await fetchFeed(url, options).then(() => assert.fail(`${what}: resolved`), (e) => e);
    clearInterval(sampler);
    assert.equal(typeof error.code, 'string', what);
    for (const [key, value] of Object.entries(expected)) {
      if (value instanceof RegExp) assert.match(error[key], value, `${what}: ${key}`);
      else assert.deepEqual(error[key], value, `${what}: ${key}`);
    }
    // Inflated whole, a bomb would take a gigabyte.
    assert.ok(peak - rssBefore < 64 << 20, `${what}: grew by ${peak - rssBefore} bytes`);
    if (closes) await closes.get(path);
  }

  // Documented results rather than errors.
  assert.deepEqual(await fetchFeed(`${raw.url}/unasked-304`),
    { status: 304, notModified: true, url: `${raw.url}/unasked-304` });
  const seeOther = await fetchFeed(`${at}/see-other`);
  assert.equal(seeOther.url, `${at}/feed`);
  assert.equal('permanentUrl' in seeOther, false);
  const passedOver = await fetchFeed(`${at}/page-credentials`);
  assert.equal(passedOver.url, `${at}/feed`);
  assert.equal(passedOver.discoveredFrom, `${at}/page-credentials`);
  const redirected = await fetchFeed(`${at}/redirect-endless`);
  assert.equal(redirected.url, `${at}/feed`);
  await socketClosed.get('/redirect-endless');
  // Every request is a GET, a 303's next one too; the page that links to
  // itself was asked for twice; the URL with credentials was never asked for.
  assert.deepEqual(methods.filter((m) => !m.startsWith('GET ')), []);
  assert.deepEqual(methods.filter((m) => m === 'GET /self-page'), ['GET /self-page', 'GET /self-page']);
  assert.deepEqual(methods.filter((m) => m === 'GET /see-other'), ['GET /see-other']);
  assert.deepEqual(unhandled, []);
});

// A certificate for 127.0.0.1, made for this test only (self-signed, valid
// to 2126), and its key.
const TEST_CERT = [
  '-----BEGIN CERTIFICATE-----',
  'MIIBjzCCATagAwIBAgIUfN6d0aYI7H8uGQttqya67KhGgnAwCgYIKoZIzj0EAwIw',
  'FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIyMTExMTA1NVoYDzIxMjYxMTI3',
  'MTExMDU1WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO',
  'PQMBBwNCAATXKbWnFsIrV5L+3xof2sJ7VzDpZoCSDxcQjFZbAHTo3rEWF1LvbY1n',
  'Tc3d+LVNQ3hg7Vtv2x5e7+OSVAmw1Zx9o2QwYjAdBgNVHQ4EFgQUustZg2IyfRmB',
  'aEWEDFZ7DPt+0M4wHwYDVR0jBBgwFoAUustZg2IyfRmBaEWEDFZ7DPt+0M4wDwYD',
  'VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC',
  'IB379QaIcpLGiRhaI9AHYTwgGx4sObG4R510/hUROM41AiA7nLiioSJs7ImxCc/J',
  'uhbz7I24dsFZ35ffIe4kWduHCg==',
  '-----END CERTIFICATE-----',
].join('\n');
const TEST_KEY = [
  '-----BEGIN PRIVATE KEY-----',
  'MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgUgQo0/xBqBPepyEY',
  'eSTp274r6Ce5J1FHHqJPFPi6d4GhRANCAATXKbWnFsIrV5L+3xof2sJ7VzDpZoCS',
  'DxcQjFZbAHTo3rEWF1LvbY1nTc3d+LVNQ3hg7Vtv2x5e7+OSVAmw1Zx9',
  '-----END PRIVATE KEY-----',
].join('\n');

test('a redirect from https: to http: is followed, without the credentials', async (t) => {
  const asked = [];
  const secure = createHttpsServer({ cert: TEST_CERT, key: TEST_KEY }, (req, res) => {
    asked.push(req.headers.authorization);
    res.writeHead(302, { location: `${base}/feed` });
    res.end();
  });
  await new Promise((resolve) => secure.listen(0, '127.0.0.1', resolve));
  t.after(() => {
    secure.closeAllConnections();
    secure.close();
  });
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-fetch-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const ca = join(dir, 'ca.pem');
  writeFileSync(ca, TEST_CERT);
  // Node reads extra trusted certificates only when it starts, so the
  // fetch runs in a child process.
  const support = new URL('./support/feedloom.mjs', import.meta.url).href;
  const script = `
    import { createRequire } from 'node:module';
    import { addonEntry, createFeedStream } from ${JSON.stringify(support)};
    const require = createRequire(${JSON.stringify(support)});
    const { fetchFeedWith } = require('../../lib/fetch.js');
    const fetchFeed = fetchFeedWith({ ...require(addonEntry), createFeedStream });
    fetchFeed(process.argv[1], { headers: { authorization: 'Bearer s' } }).then(
      ({ feed, ...rest }) => console.log(JSON.stringify({ ...rest, title: feed.title.content })),
      (error) => console.log(JSON.stringify({ code: error.code, message: error.message })));`;
  const target = `https://127.0.0.1:${secure.address().port}/to-http`;
  const child = spawn(process.execPath, ['--input-type=module', '-e', script, target], {
    env: { ...process.env, NODE_EXTRA_CA_CERTS: ca }, stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  await once(child, 'close');
  assert.deepEqual(JSON.parse(out), {
    status: 200, notModified: false, url: `${base}/feed`, etag: ETAG, lastModified: LAST_MODIFIED,
    contentType: ATOM, title: 'Loom',
  });
  assert.deepEqual(asked, ['Bearer s']);
  assert.equal(seen.get('/feed').authorization, undefined);
});
