// fetchFeed: fetches a feed over HTTP(S) with Node's fetch as a well-behaved
// crawler does (a User-Agent, conditional GET, redirects followed and
// checked by hand, a timeout that names what timed out, a size cap) and
// reads the body through createFeedStream. An HTML page is looked through
// for the feed it links to, which is then fetched.
'use strict';

const diagnostics = require('node:diagnostics_channel');

const { version } = require('../package.json');

const DEFAULT_MAX_BYTES = 256 * 1024 * 1024;
const DEFAULT_TIMEOUT_MS = 30_000;
// The longest delay a Node timer keeps; a longer one fires at once.
const MAX_TIMEOUT_MS = 2 ** 31 - 1;
const MAX_REDIRECTS = 10;
const REDIRECTS = new Set([301, 302, 303, 307, 308]);
// Redirects that tell a client to use the new URL from now on (RFC 9110
// sections 15.4.2 and 15.4.9).
const PERMANENT_REDIRECTS = new Set([301, 308]);
// The feed types first, then the generic XML and JSON types that feeds are
// also served as, and HTML, whose page may name a feed.
const ACCEPT = 'application/rss+xml, application/atom+xml, application/feed+json, '
  + 'application/rdf+xml;q=0.9, application/xml;q=0.9, text/xml;q=0.9, application/json;q=0.8, '
  + 'text/html;q=0.5, */*;q=0.1';
// The content codings Node's fetch decodes.
const ACCEPT_ENCODING = 'gzip, deflate, br';
// How much of a body is looked at to tell an HTML page from a feed.
const SNIFF_BYTES = 1024;

// What the request was doing when the time ran out, as the error says it.
const PHASES = {
  connect: 'connecting',
  firstByte: 'waiting for the first byte of the answer',
  body: 'reading the body',
};

function fetchError(code, message, properties) {
  const error = new Error(message);
  error.code = code;
  return Object.assign(error, properties);
}

function typeError(code, message) {
  const error = new TypeError(message);
  error.code = code;
  return error;
}

function abortError(signal) {
  const error = new Error('The operation was aborted', { cause: signal.reason });
  error.name = 'AbortError';
  error.code = 'ABORT_ERR';
  return error;
}

// The http(s) URL `text` names, relative to `base`, else undefined.
function httpUrl(text, base) {
  if (!URL.canParse(text, base)) return undefined;
  const url = new URL(text, base);
  return url.protocol === 'http:' || url.protocol === 'https:' ? url : undefined;
}

// Node's fetch refuses a URL with a user name or password in it (as the
// Fetch Standard's Request constructor does), so such a URL is turned away
// before it is asked for, with an error that says why.
const hasCredentials = (url) => url.username !== '' || url.password !== '';

// `url` without its user name and password, for an error message that may
// be logged.
function withoutUserInfo(url) {
  const shown = new URL(url);
  shown.username = '';
  shown.password = '';
  return shown.href;
}

const TIMEOUT_LIMITS = ['connect', 'firstByte', 'total'];
const isDelay = (ms) => typeof ms === 'number' && ms > 0 && ms <= MAX_TIMEOUT_MS;

// The limits of `options.timeout`: a number bounds the whole call; an
// object may also bound connecting and the wait for the first byte of each
// request, and its `total` defaults to DEFAULT_TIMEOUT_MS.
function readTimeouts(timeout) {
  const wants = `a number of milliseconds above 0 and at most ${MAX_TIMEOUT_MS}`;
  if (typeof timeout !== 'object' || timeout === null) {
    if (!isDelay(timeout)) throw typeError('ERR_INVALID_ARG_VALUE', `options.timeout must be ${wants}, or an object`);
    return { total: timeout };
  }
  for (const key of Object.keys(timeout)) {
    if (!TIMEOUT_LIMITS.includes(key)) {
      throw typeError('ERR_INVALID_ARG_VALUE', `options.timeout.${key} is not a limit (${TIMEOUT_LIMITS.join(', ')})`);
    }
  }
  const { connect, firstByte, total = DEFAULT_TIMEOUT_MS } = timeout;
  for (const [name, ms] of [['connect', connect], ['firstByte', firstByte], ['total', total]]) {
    if (ms !== undefined && !isDelay(ms)) throw typeError('ERR_INVALID_ARG_VALUE', `options.timeout.${name} must be ${wants}`);
  }
  return { connect, firstByte, total };
}

function checkOptions(url, options) {
  if (typeof url !== 'string' && !(url instanceof URL)) {
    throw typeError('ERR_INVALID_ARG_TYPE', 'The "url" argument must be a string or a URL');
  }
  const target = httpUrl(String(url));
  if (target === undefined) {
    throw fetchError('InvalidURL', `${url}: not an absolute http: or https: URL`);
  }
  if (hasCredentials(target)) {
    throw fetchError('InvalidURL', `${withoutUserInfo(target)}: a URL with a user name or password is not fetched; `
      + 'send an Authorization header in options.headers instead');
  }
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') {
    throw typeError('ERR_INVALID_ARG_TYPE', 'The "options" argument must be an object');
  }
  // Null means absent, as it does for parse, so that a stored value that
  // is not there can be passed as it is.
  const given = {};
  for (const [name, value] of Object.entries(options)) if (value !== null) given[name] = value;
  const {
    timeout = DEFAULT_TIMEOUT_MS, maxBytes = DEFAULT_MAX_BYTES, signal, headers, userAgent,
    etag, lastModified, discover = true, recover, sanitize, source, onEntry,
  } = given;
  const timeouts = readTimeouts(timeout);
  if (!Number.isSafeInteger(maxBytes) || maxBytes < 1) {
    throw typeError('ERR_INVALID_ARG_VALUE', 'options.maxBytes must be a whole number of bytes from 1');
  }
  if (onEntry !== undefined && typeof onEntry !== 'function') {
    throw typeError('ERR_INVALID_ARG_TYPE', 'options.onEntry must be a function');
  }
  if (signal !== undefined && !(signal instanceof AbortSignal)) {
    throw typeError('ERR_INVALID_ARG_TYPE', 'options.signal must be an AbortSignal');
  }
  for (const [name, value] of [['userAgent', userAgent], ['etag', etag], ['source', source]]) {
    if (value !== undefined && typeof value !== 'string') {
      throw typeError('ERR_INVALID_ARG_TYPE', `options.${name} must be a string`);
    }
  }
  if (lastModified !== undefined && typeof lastModified !== 'string' && !(lastModified instanceof Date)) {
    throw typeError('ERR_INVALID_ARG_TYPE', 'options.lastModified must be a string or a Date');
  }
  for (const [name, value] of [['discover', discover], ['recover', recover], ['sanitize', sanitize]]) {
    if (value !== undefined && typeof value !== 'boolean') {
      throw typeError('ERR_INVALID_ARG_TYPE', `options.${name} must be a boolean`);
    }
  }
  return {
    target, timeouts, maxBytes, signal, discover, source, parse: { recover, sanitize, onEntry },
    headers: requestHeaders(headers, userAgent, etag, lastModified),
  };
}

// The request's headers: ours, then the caller's over them, then the
// validators of a conditional GET (RFC 9110 section 13.1).
function requestHeaders(callerHeaders, userAgent, etag, lastModified) {
  const headers = new Headers({
    'user-agent': userAgent ? `feedloom/${version} ${userAgent}` : `feedloom/${version}`,
    accept: ACCEPT,
    'accept-encoding': ACCEPT_ENCODING,
  });
  if (callerHeaders !== undefined) {
    let given;
    try {
      given = new Headers(callerHeaders);
    } catch (error) {
      throw typeError('ERR_INVALID_ARG_VALUE', `options.headers: ${error.message}`);
    }
    for (const [name, value] of given) headers.set(name, value);
  }
  if (etag !== undefined) headers.set('if-none-match', etag);
  if (lastModified !== undefined) {
    headers.set('if-modified-since', typeof lastModified === 'string' ? lastModified : lastModified.toUTCString());
  }
  return headers;
}

// The headers to send on after a redirect to another origin: without the
// caller's credentials, which were meant for the first (as the Fetch
// Standard's HTTP-redirect fetch drops Authorization).
function withoutCredentials(headers) {
  const kept = new Headers(headers);
  for (const name of ['authorization', 'cookie', 'proxy-authorization']) kept.delete(name);
  return kept;
}

// Follows what Node's fetch does with one request, so that a timeout can
// say how far it got: its headers are sent once it has a connection, and
// fetch resolves when the answer's headers arrive. The request is found by
// its origin and path among those fetch creates while this one is pending;
// two requests for the same URL at the same moment may be told apart wrongly,
// which changes no more than the phase a timeout names.
function trackRequest(url, onSent) {
  const origin = url.origin;
  const path = `${url.pathname}${url.search}`;
  let request = null;
  const created = (message) => {
    if (request === null && message.request.origin === origin && message.request.path === path) {
      request = message.request;
    }
  };
  const sent = (message) => {
    if (message.request === request) onSent();
  };
  diagnostics.subscribe('undici:request:create', created);
  diagnostics.subscribe('undici:client:sendHeaders', sent);
  return function dispose() {
    diagnostics.unsubscribe('undici:request:create', created);
    diagnostics.unsubscribe('undici:client:sendHeaders', sent);
  };
}

// One call of fetchFeed: the signal its requests share, the phase the
// current request is in, and the timers that stop it. A timer that fires
// aborts the requests and says which limit ran out; so does the caller's
// signal.
class Call {
  constructor(checked) {
    this.controller = new AbortController();
    this.headers = checked.headers;
    this.maxBytes = checked.maxBytes;
    this.parse = checked.parse;
    this.source = checked.source;
    this.timeouts = checked.timeouts;
    this.url = checked.target.href;
    this.phase = 'connect';
    this.bytesRead = 0;
    // What stopped the call: { phase, ms } for a timeout, 'abort' for the
    // caller's signal.
    this.stopped = undefined;
    this.phaseTimer = undefined;
    this.totalTimer = setTimeout(() => this.stop({ phase: this.phase, ms: this.timeouts.total }),
      this.timeouts.total);
  }

  stop(why) {
    this.stopped ??= why;
    this.controller.abort();
  }

  // Starts a phase of the current request, with its own limit if it has one.
  enter(phase) {
    clearTimeout(this.phaseTimer);
    this.phase = phase;
    this.bytesRead = 0;
    const ms = this.timeouts[phase];
    this.phaseTimer = ms === undefined ? undefined : setTimeout(() => this.stop({ phase, ms }), ms);
  }

  end() {
    clearTimeout(this.phaseTimer);
    clearTimeout(this.totalTimer);
  }
}

// Whether the start of a body is an HTML page: its first markup (after a
// byte-order mark, white space, comments, processing instructions such as
// an XML declaration) is an HTML doctype or an html, head or body element.
// Undecided (undefined) when the start gives no answer.
function sniffHtml(start) {
  const text = start.toString('latin1').replace(/^\xef\xbb\xbf/, '');
  const markup = /(?:\s+|<!--[\s\S]*?-->|<\?[\s\S]*?\?>)*/y;
  markup.exec(text);
  const rest = text.slice(markup.lastIndex);
  if (rest === '') return undefined;
  if (rest[0] !== '<') return false;
  const doctype = /^<!doctype\s+([a-z]+)/i.exec(rest);
  if (doctype) return doctype[1].toLowerCase() === 'html';
  const root = /^<([a-z][a-z0-9:-]*)/i.exec(rest);
  if (!root) return undefined;
  return ['html', 'head', 'body'].includes(root[1].toLowerCase());
}

function isHtmlType(contentType) {
  const essence = contentType?.split(';')[0].trim().toLowerCase();
  return essence === 'text/html' || essence === 'application/xhtml+xml';
}

function charsetOf(contentType) {
  return /;\s*charset\s*=\s*"?([^";\s]+)/i.exec(contentType ?? '')?.[1];
}

// The text of an HTML page's bytes: in the Content-Type's charset when
// it names one that TextDecoder knows, else UTF-8.
function decodeHtml(bytes, contentType) {
  const label = charsetOf(contentType);
  let decoder;
  try {
    decoder = new TextDecoder(label ?? 'utf-8');
  } catch {
    decoder = new TextDecoder('utf-8');
  }
  return decoder.decode(bytes);
}

function fetchFeedWith({ createFeedStream, discoverFeeds }) {
  // Reads a body chunk by chunk, counting its bytes against the cap. The
  // first chunks are kept until they show whether the body is an HTML
  // page; an HTML page is gathered for discovery, anything else goes to the
  // feed stream as it arrives.
  async function readBody(response, call, url, maxBytes, streamOptions, mayBeHtml) {
    const reader = response.body.getReader();
    const tooLarge = async () => {
      // Cancelling the body closes the connection.
      await reader.cancel().catch(() => {});
      return fetchError('TooLarge', `${url}: larger than ${maxBytes} bytes (maxBytes); stopped reading`,
        { maxBytes, url });
    };
    // A body sent as it is that announces more than the cap is not read at
    // all; a compressed one's Content-Length says nothing of what it
    // inflates to, so only its decoded bytes are counted.
    const coding = response.headers.get('content-encoding');
    if ((coding === null || coding.trim().toLowerCase() === 'identity')
      && Number(response.headers.get('content-length')) > maxBytes) {
      throw await tooLarge();
    }
    let length = 0;
    const next = async () => {
      const { done, value } = await reader.read();
      if (done) return null;
      length += value.byteLength;
      call.bytesRead = length;
      if (length > maxBytes) throw await tooLarge();
      return value;
    };
    try {
      const start = [];
      let startLength = 0;
      if (mayBeHtml !== false) {
        let chunk;
        while (startLength < SNIFF_BYTES && (chunk = await next()) !== null) {
          start.push(chunk);
          startLength += chunk.byteLength;
        }
        const sniffed = sniffHtml(Buffer.concat(start, startLength).subarray(0, SNIFF_BYTES));
        if (sniffed ?? isHtmlType(streamOptions.contentType)) {
          for (let more; (more = await next()) !== null;) start.push(more);
          return { html: decodeHtml(Buffer.concat(start), streamOptions.contentType) };
        }
      }
      return { feed: await readFeed(start, next, streamOptions) };
    } catch (error) {
      await reader.cancel().catch(() => {});
      throw error;
    }
  }

  // Writes the chunks to a feed stream, waiting when it asks for it, and
  // gives the feed object with every entry the stream read — or, with
  // `onEntry`, hands each entry to it as it is read and gives the feed with
  // no entries, so that nothing of the document is held beyond what the
  // stream holds.
  async function readFeed(start, next, { onEntry, sanitize, ...readOptions }) {
    const stream = createFeedStream(sanitize === undefined ? readOptions : { ...readOptions, sanitize });
    const entries = [];
    let feed;
    let failure;
    stream.on('feed', (value) => { feed = value; });
    stream.on('data', onEntry === undefined ? (entry) => { entries.push(entry); } : (entry) => {
      try {
        onEntry(entry);
      } catch (error) {
        stream.destroy(new EntryCallbackFailure(error));
      }
    });
    const ended = new Promise((resolve, reject) => {
      stream.once('end', resolve);
      stream.once('error', (error) => {
        failure = error;
        reject(error);
      });
    });
    ended.catch(() => {});
    const write = async (chunk) => {
      if (!stream.write(chunk)) {
        await new Promise((resolve) => {
          const done = () => {
            stream.off('drain', done);
            stream.off('error', done);
            resolve();
          };
          stream.on('drain', done);
          stream.on('error', done);
        });
      }
    };
    try {
      for (const chunk of start) {
        if (failure) break;
        await write(chunk);
      }
      for (let chunk; failure === undefined && (chunk = await next()) !== null;) await write(chunk);
    } catch (error) {
      stream.destroy();
      throw error;
    }
    if (failure === undefined) stream.end();
    await ended;
    for (const entry of entries) feed.entries.push(entry);
    return feed;
  }

  // One GET with its redirects followed; gives the final response's
  // result, or the page's text when it is an HTML page to look through.
  async function fetchOnce(target, call, mayBeHtml) {
    const seen = new Set();
    let current = target;
    let permanent = true;
    let hops = 0;
    for (;;) {
      seen.add(current.href);
      call.url = current.href;
      call.enter('connect');
      const dispose = trackRequest(current, () => {
        if (call.phase === 'connect') call.enter('firstByte');
      });
      let response;
      try {
        response = await fetch(current, {
          redirect: 'manual', signal: call.controller.signal, headers: call.headers,
        });
      } finally {
        dispose();
      }
      call.enter('body');
      const location = REDIRECTS.has(response.status) ? response.headers.get('location') : null;
      if (location === null) {
        return finishResponse(response, current, call, mayBeHtml,
          hops > 0 && permanent ? current.href : undefined);
      }
      await response.body?.cancel();
      const next = httpUrl(location, current);
      if (next === undefined) {
        throw fetchError('BadRedirect',
          `${current.href} redirects to '${location}', which is not an http: or https: URL`,
          { url: current.href, location });
      }
      if (hasCredentials(next)) {
        throw fetchError('BadRedirect',
          `${current.href} redirects to a URL with a user name or password, which is not followed`,
          { url: current.href, location });
      }
      if (seen.has(next.href)) {
        throw fetchError('RedirectLoop', `${target.href}: redirect loop: ${current.href} leads back to ${next.href}`,
          { url: target.href });
      }
      if (++hops > MAX_REDIRECTS) {
        throw fetchError('TooManyRedirects', `${target.href}: more than ${MAX_REDIRECTS} redirects`,
          { url: target.href });
      }
      permanent &&= PERMANENT_REDIRECTS.has(response.status);
      if (next.origin !== current.origin) call.headers = withoutCredentials(call.headers);
      current = next;
    }
  }

  async function finishResponse(response, url, call, mayBeHtml, permanentUrl) {
    const header = (name) => response.headers.get(name) ?? undefined;
    const result = { status: response.status };
    if (response.status === 304) {
      await response.body?.cancel();
      Object.assign(result, { notModified: true, url: url.href });
      if (permanentUrl !== undefined) result.permanentUrl = permanentUrl;
      const etag = header('etag') ?? call.headers.get('if-none-match') ?? undefined;
      const lastModified = header('last-modified') ?? call.headers.get('if-modified-since') ?? undefined;
      if (etag !== undefined) result.etag = etag;
      if (lastModified !== undefined) result.lastModified = lastModified;
      return result;
    }
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      const reason = `${response.status} ${response.statusText}`.trimEnd();
      throw fetchError('HTTPError', `${url.href} answered ${reason}`, { status: response.status, url: url.href });
    }
    Object.assign(result, { notModified: false, url: url.href });
    if (permanentUrl !== undefined) result.permanentUrl = permanentUrl;
    for (const [key, name] of [['etag', 'etag'], ['lastModified', 'last-modified'], ['contentType', 'content-type']]) {
      const value = header(name);
      if (value !== undefined) result[key] = value;
    }
    const streamOptions = { source: call.source ?? url.href, ...call.parse };
    if (result.contentType !== undefined) streamOptions.contentType = result.contentType;
    if (response.body === null) {
      result.feed = await readFeed([], async () => null, streamOptions);
      return result;
    }
    const body = await readBody(response, call, url.href, call.maxBytes, streamOptions, mayBeHtml);
    if (body.html !== undefined) return { page: result, html: body.html };
    result.feed = body.feed;
    return result;
  }

  async function fetchWithDiscovery(target, call, discover) {
    const first = await fetchOnce(target, call, discover ? undefined : false);
    if (first.html === undefined) return first;
    const pageUrl = first.page.url;
    const found = discoverFeeds(first.html, pageUrl)
      .map((feed) => httpUrl(feed.href))
      .find((href) => href !== undefined && !hasCredentials(href));
    if (found === undefined) {
      throw fetchError('NoFeedFound',
        `${pageUrl} is an HTML page that links to no feed (no <link rel="alternate"> with an RSS, Atom or JSON Feed type)`,
        { url: pageUrl });
    }
    const result = await fetchOnce(found, call, false);
    result.discoveredFrom = pageUrl;
    return result;
  }

  return async function fetchFeed(url, options) {
    const checked = checkOptions(url, options);
    const { signal } = checked;
    if (signal?.aborted) throw abortError(signal);
    const call = new Call(checked);
    const onAbort = () => call.stop('abort');
    signal?.addEventListener('abort', onAbort, { once: true });
    try {
      return await fetchWithDiscovery(checked.target, call, checked.discover);
    } catch (error) {
      throw describeFailure(error, call, signal);
    } finally {
      call.end();
      signal?.removeEventListener('abort', onAbort);
    }
  };
}

// What the caller's onEntry threw, carried through the feed stream to be
// rejected with as it is.
class EntryCallbackFailure {
  constructor(error) {
    this.error = error;
  }
}

// The error a failed fetch rejects with: its own errors and the parser's as
// they are; the timeout and the caller's abort as such, whatever fetch or
// the body's reader rejected with; a network failure with the system's code;
// what onEntry threw as it is.
function describeFailure(error, call, signal) {
  if (error instanceof EntryCallbackFailure) return error.error;
  const { stopped } = call;
  if (stopped === 'abort') return abortError(signal);
  if (stopped !== undefined) {
    const { phase, ms } = stopped;
    const read = phase === 'body' ? ` (${call.bytesRead} bytes read)` : '';
    return fetchError('TimeoutError', `${call.url}: timed out after ${ms / 1000} s ${PHASES[phase]}${read}`,
      { phase, url: call.url, timeout: ms });
  }
  if (typeof error?.code === 'string') return error;
  const cause = error?.cause ?? error;
  return fetchError(typeof cause?.code === 'string' ? cause.code : 'FetchError',
    `${call.url}: ${cause?.message ?? String(error)}`, { url: call.url, cause });
}

module.exports = { fetchFeedWith, sniffHtml };
