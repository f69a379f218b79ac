// Types of feedloom (CommonJS entry): parse(), parseAsync(),
// createFeedStream() and the objects they give. index.d.mts adds the ES
// module's default export.
import type { Duplex } from 'node:stream';
//
// Every object is a fresh plain object. An optional property is left out
// when the document gives no value (it is never null); a list is always an
// array, empty when there is nothing.

/** The five feed formats; each value equals its key. */
export declare const FeedType: {
  readonly Atom: 'Atom';
  readonly JSON: 'JSON';
  readonly RSS0: 'RSS0';
  readonly RSS1: 'RSS1';
  readonly RSS2: 'RSS2';
};

/** The format a document was read as: Atom 1.0, JSON Feed, RSS 0.9x, RSS 1.0 or RSS 2.0. */
export type FeedType = 'Atom' | 'JSON' | 'RSS0' | 'RSS1' | 'RSS2';

/** A human-readable text. */
export interface Text {
  /** How `content` is to be read, for example "text/plain" or "text/html". */
  contentType: string;
  src?: string;
  /**
   * For "text/html": escaped HTML in the feed comes decoded; elements written
   * in the feed come back with their text and attribute values escaped, and
   * void elements as `<br/>`. For "text/plain": elements written in the feed
   * come back as written, their text as read.
   */
  content: string;
}

export interface Person {
  name: string;
  uri?: string;
  email?: string;
}

export interface Link {
  href: string;
  rel?: string;
  mediaType?: string;
  hrefLang?: string;
  title?: string;
  /** Size of the target in bytes. */
  length?: number;
}

export interface Category {
  term: string;
  scheme?: string;
  label?: string;
}

/** The full content of an entry. */
export interface Content {
  body?: string;
  contentType: string;
  /** Size in bytes. */
  length?: number;
  /**
   * Atom: the `src` of `content`, where the content lives when it is not
   * inline. RSS 2.0 and 0.9x `content:encoded`: not a location of the
   * content (the body is right here) but the element's base URL (the
   * `source` of `parse`, or an `xml:base`), against which relative links in
   * `body` resolve; absent when the element has no base URL.
   */
  src?: Link;
}

export interface Image {
  uri: string;
  title?: string;
  link?: Link;
  width?: number;
  height?: number;
  description?: string;
}

export interface Generator {
  content: string;
  uri?: string;
  version?: string;
}

export interface MediaRating {
  urn: string;
  value: string;
}

/** One media file. */
export interface MediaContent {
  /** An absolute URL. */
  url?: string;
  contentType?: string;
  height?: number;
  width?: number;
  /** Running time in whole seconds. */
  duration?: number;
  /** Size in bytes. */
  size?: number;
  rating?: MediaRating;
}

export interface MediaThumbnail {
  image: Image;
  /** Offset into the media in milliseconds. */
  time?: number;
}

/** One timed text line. */
export interface MediaText {
  text: Text;
  /** Milliseconds. */
  startTime?: number;
  /** Milliseconds. */
  endTime?: number;
}

export interface MediaCommunity {
  starsAvg?: number;
  starsCount?: number;
  starsMin?: number;
  starsMax?: number;
  statsViews?: number;
  statsFavorites?: number;
}

export interface MediaCredit {
  entity: string;
}

/** One group of media attached to an entry. */
export interface MediaObject {
  title?: Text;
  content: MediaContent[];
  /** Running time in milliseconds. */
  duration?: number;
  thumbnails: MediaThumbnail[];
  texts: MediaText[];
  description?: Text;
  community?: MediaCommunity;
  credits: MediaCredit[];
}

export interface Entry {
  /**
   * RSS 2.0: the guid. A JSON Feed id given as a number is its text as
   * written ("1.5e3"). Generated when the document gives none.
   */
  id: string;
  title?: Text;
  updated?: Date;
  /** For JSON Feed: the 1.1 `authors` when given, else the 1.0 `author`. */
  authors: Person[];
  content?: Content;
  links: Link[];
  summary?: Text;
  categories: Category[];
  contributors: Person[];
  published?: Date;
  source?: string;
  rights?: Text;
  media: MediaObject[];
}

export interface Feed {
  feedType: FeedType;
  id: string;
  title?: Text;
  updated?: Date;
  /** For JSON Feed: the 1.1 `authors` when given, else the 1.0 `author`. */
  authors: Person[];
  description?: Text;
  links: Link[];
  categories: Category[];
  contributors: Person[];
  generator?: Generator;
  icon?: Image;
  /** For JSON Feed: the 1.1 `language`, as written. */
  language?: string;
  logo?: Image;
  published?: Date;
  /** RSS: `itunes:explicit` when it says true (urn "itunes"). */
  rating?: MediaRating;
  rights?: Text;
  /** RSS 2.0 and 0.9x: time to live in minutes. */
  ttl?: number;
  entries: Entry[];
}

/** The kinds of repair that a recovering parse reports. */
export type WarningCode =
  | 'undefined-entity'
  | 'bare-ampersand'
  | 'invalid-character'
  | 'stray-less-than'
  | 'misnested-end-tag'
  | 'stray-end-tag'
  | 'unclosed-element'
  | 'truncated-markup'
  | 'repeated-attribute'
  | 'unquoted-attribute'
  | 'undeclared-prefix'
  | 'text-before-root'
  | 'unsupported-version'
  | 'wrong-type'
  | 'unknown-text-type'
  | 'missing-link';

/** One kind of repair that a recovering parse made. */
export interface Warning {
  code: WarningCode;
  /** What was done, in words. */
  message: string;
  /** The first place that needed it: 1-based line of the document's text. */
  line: number;
  /** 1-based column in UTF-16 code units, as an editor counts them. */
  column: number;
  /** The number of places that needed it. */
  count: number;
}

/** What parse() returns with `recover: true`: the feed and its repairs. */
export interface RecoveredFeed extends Feed {
  /** One per kind of repair, in the order of their first places; empty when nothing was repaired. */
  warnings: Warning[];
}

/** Names of the Node-API status codes, the `code` of a thrown error. */
export type ErrorCode =
  | 'Ok'
  | 'InvalidArg'
  | 'ObjectExpected'
  | 'StringExpected'
  | 'NameExpected'
  | 'FunctionExpected'
  | 'NumberExpected'
  | 'BooleanExpected'
  | 'ArrayExpected'
  | 'GenericFailure'
  | 'Cancelled'
  | 'EscapeCalledTwice'
  | 'HandleScopeMismatch'
  | 'CallbackScopeMismatch'
  | 'QueueFull'
  | 'Closing'
  | 'BigintExpected'
  | 'DateExpected'
  | 'ArrayBufferExpected'
  | 'DetachableArraybufferExpected'
  | 'WouldDeadlock'
  | 'NoExternalBuffersAllowed'
  | 'Unknown';

/**
 * What parse() throws and parseAsync() rejects with: "GenericFailure" with
 * the parser's message for a document that is not a readable feed,
 * "StringExpected" for a document that is neither a string nor bytes, a
 * source that is not a string or a `contentType` that is not a string,
 * "BooleanExpected" for a `recover`, `sanitize` or `resolveUrls` that is
 * not a boolean, "NumberExpected" for a `threads` that is not a number,
 * "ObjectExpected" for options that are not an object, "InvalidArg" for a
 * `threads` that is not a positive integer, for a
 * TypedArray of a kind the addon does not know and, for parseAsync, for a
 * `signal` that is not an AbortSignal.
 */
export interface FeedError extends Error {
  code: ErrorCode;
  /**
   * For a "GenericFailure" that has a place in the document (XML or JSON
   * syntax, an element or value that cannot be read): the line of that
   * place, from 1. Lines end at LF, CR LF or a lone CR; in a byte document
   * they are counted in its decoded text.
   */
  line?: number;
  /** With `line`: the column, from 1, in UTF-16 code units, as an editor shows it. */
  column?: number;
}

/** What parseAsync() rejects with when its signal has fired, shaped like Node's own. */
export interface AbortError extends Error {
  name: 'AbortError';
  code: 'ABORT_ERR';
  /** The signal's `reason`. */
  cause: unknown;
}

export interface ParseAsyncOptions extends ParseOptions {
  /**
   * Checked when the call is made and listened to until the call settles:
   * an abort takes a queued call off the pool's queue or stops the reading
   * within 64 KiB, and whenever it comes before the promise settles, the
   * promise rejects with an AbortError and the feed objects are not built.
   * Undefined and null mean none; anything else that is not an AbortSignal
   * rejects with "InvalidArg".
   */
  signal?: AbortSignal | null;
}

/**
 * A whole feed document: decoded text, or its raw bytes (parse reads them in
 * place, parseAsync copies them when the call is made; a view's own offset
 * and length count).
 */
export type FeedContent = string | ArrayBuffer | ArrayBufferView;

export interface ParseOptions {
  /**
   * The HTTP Content-Type the document came with, such as
   * `response.headers.get('content-type')`. Its charset names the encoding
   * of byte content (after a byte-order mark, before the XML declaration);
   * it is not looked at for a string. Undefined and null mean none.
   */
  contentType?: string | null;
  /**
   * Read ill-formed XML and off-rule feeds as a forgiving feed reader does
   * (for aggregators and readers; not for validators): the feed gains a
   * `warnings` property, last, that says what was repaired. Undefined and
   * null mean false.
   */
  recover?: boolean | null;
  /**
   * Rewrites every HTML field (content type text/html: HTML and XHTML
   * titles, subtitles, rights, summaries, content bodies, Media RSS texts)
   * as safe HTML: allowlisted elements and attributes only, no scripts,
   * styles, frames, event handlers or `style`, links and images only for
   * http, https, mailto and relative URLs, every element closed. Plain-text
   * fields are untouched. Without it, HTML fields are exactly as the feed
   * wrote them and must be cleaned before they are shown. Default false.
   */
  sanitize?: boolean | null;
  /**
   * Resolves the URL attributes inside HTML fields (href, src, srcset ...)
   * against the field's base: its element's xml:base, else `source`.
   * Default: the value of `sanitize`.
   */
  resolveUrls?: boolean | null;
  /**
   * The most threads parse() reads a large document on, its own included:
   * a document of 512 KiB or more is cut into parts whose entries are read on
   * a thread pool shared by the whole process (worker threads included)
   * while this thread builds the objects; the result is the same as on one
   * thread. `1` reads on the calling thread only. Default (undefined, null):
   * the module chooses, up to the pool's size (the available parallelism,
   * at most 8). parseAsync (which already runs on libuv's pool) and
   * createFeedStream check it and read on one thread. A value that is not a
   * number throws "NumberExpected", one that is not a positive integer
   * "InvalidArg".
   */
  threads?: number | null;
}

/** Options that ask for a recovering parse. */
export interface RecoverOptions extends ParseOptions {
  recover: true;
}

/**
 * Parses a feed document (RSS 0.9x, 1.0, 2.0, Atom 1.0 or JSON Feed 1).
 * Bytes are decoded by their byte-order mark, else the charset of
 * `options.contentType`, else the XML declaration's encoding, else as UTF-8;
 * bytes the encoding cannot decode become U+FFFD. `source` is the URI the
 * document was fetched from; relative links of XML documents resolve
 * against it, and it takes part in generated ids. Throws a FeedError.
 */
/**
 * Which build reads the feeds: `'native'`, the addon built or prebuilt for
 * this platform, or `'wasm'`, the WebAssembly build that the package falls
 * back to where no native binary loads (and that `feedloom/wasm`, browsers,
 * workers and Deno always use). Both give the same results.
 */
export declare const backend: 'native' | 'wasm';

export declare function parse(
  content: FeedContent,
  source: string | null | undefined,
  options: RecoverOptions,
): RecoveredFeed;
export declare function parse(
  content: FeedContent,
  source?: string | null,
  options?: ParseOptions | null,
): Feed;

/**
 * parse() with the reading of the document on the libuv thread pool: the
 * content is copied when the call is made, and only the building of the
 * objects runs on the calling thread. Rejects (never throws) with the
 * FeedError that parse() would throw, with the exception a getter of
 * `options` threw, or with an AbortError.
 */
export declare function parseAsync(
  content: FeedContent,
  source: string | null | undefined,
  options: ParseAsyncOptions & RecoverOptions,
): Promise<RecoveredFeed>;
export declare function parseAsync(
  content: FeedContent,
  source?: string | null,
  options?: ParseAsyncOptions | null,
): Promise<Feed>;

/** A feed that an HTML page links to, from discoverFeeds(). */
export interface DiscoveredFeed {
  /** The link's href resolved against the page's base URL; as written when it does not resolve. */
  href: string;
  /** The media type's essence in lower case, such as "application/atom+xml". */
  type: string;
  /** The link's `title` attribute, when it has one. */
  title?: string;
}

/**
 * The feeds an HTML page names, in document order: every `<link>` (in the
 * head or the body) whose `rel` holds "alternate" and whose `type` is an
 * RSS, Atom, RSS 1.0 or JSON Feed type, with a non-empty `href`. The hrefs
 * resolve against the page's first `<base href>` (itself resolved against
 * `baseUrl`), else `baseUrl`. Throws a TypeError (code
 * "ERR_INVALID_ARG_TYPE") when `html` is not a string or `baseUrl` is
 * neither a string nor undefined or null.
 */
export declare function discoverFeeds(html: string, baseUrl?: string | null): DiscoveredFeed[];

/** Limits of a fetch in milliseconds; a timeout's error names the phase whose limit ran out. */
export interface FetchTimeouts {
  /** For each request: from its start until it is sent (DNS, TCP and TLS). */
  connect?: number;
  /** For each request: from its sending until the answer's headers arrive. */
  firstByte?: number;
  /** The whole call, redirects, discovery and body included. Default 30000. */
  total?: number;
}

/** Options of fetchFeed(); null and undefined mean absent. */
export interface FetchOptions {
  /**
   * Milliseconds for the whole fetch, redirects, discovery and body
   * included (default 30000), or limits per phase.
   */
  timeout?: number | FetchTimeouts | null;
  /** The most bytes of a body to read, counted after decompression. Default 268435456 (256 MiB). */
  maxBytes?: number | null;
  /** Stops the fetch: it rejects with an AbortError. */
  signal?: AbortSignal | null;
  /** Request headers, over feedloom's own (User-Agent, Accept, Accept-Encoding). */
  headers?: HeadersInit | null;
  /** Added to the User-Agent after `feedloom/<version>`. */
  userAgent?: string | null;
  /** The ETag of the copy the caller holds: sent as If-None-Match. */
  etag?: string | null;
  /** The Last-Modified of the copy the caller holds: sent as If-Modified-Since. */
  lastModified?: string | Date | null;
  /** Follow the first feed an HTML page links to. Default true. */
  discover?: boolean | null;
  /** The feed's `source` for parse (relative links, generated ids) instead of the final URL. */
  source?: string | null;
  /** As for parse. */
  recover?: boolean | null;
  /** As for parse. */
  sanitize?: boolean | null;
  /**
   * Receives each entry as soon as it is read, in document order; `feed.entries` is then
   * empty. What it throws, the call rejects with.
   */
  onEntry?: ((entry: Entry) => void) | null;
}

/** What a fetch of a changed (or first fetched) feed resolves to. */
export interface FetchedFeed {
  /** The HTTP status, a 2xx. */
  status: number;
  notModified: false;
  /** The URL the feed was read from, after redirects (and discovery). */
  url: string;
  /** The final URL, when every redirect to it was permanent (301 or 308): the URL to store. */
  permanentUrl?: string;
  /** The response's ETag, to send as `etag` next time. */
  etag?: string;
  /** The response's Last-Modified, to send as `lastModified` next time. */
  lastModified?: string;
  /** The response's Content-Type. */
  contentType?: string;
  /** The page the feed was found from, when the URL was an HTML page. */
  discoveredFrom?: string;
  /** What parse(body, url, { contentType }) gives. */
  feed: Feed;
}

/** What a fetch resolves to when the server answers 304 Not Modified: no body is read. */
export interface NotModified {
  status: 304;
  notModified: true;
  url: string;
  permanentUrl?: string;
  /** The response's, else the one sent. */
  etag?: string;
  /** The response's, else the one sent. */
  lastModified?: string;
}

export type FetchResult = FetchedFeed | NotModified;

/** The codes of fetchFeed()'s own errors; network failures carry the system's (ECONNREFUSED, ...). */
export type FetchErrorCode =
  | 'InvalidURL'
  | 'HTTPError'
  | 'BadRedirect'
  | 'RedirectLoop'
  | 'TooManyRedirects'
  | 'TimeoutError'
  | 'TooLarge'
  | 'NoFeedFound'
  | 'FetchError';

/** What fetchFeed() rejects with, beside the parser's FeedError and an AbortError. */
export interface FetchError extends Error {
  code: FetchErrorCode | (string & {});
  /** The URL the failure concerns. */
  url?: string;
  /** HTTPError: the response's status. */
  status?: number;
  /** TimeoutError: what the fetch was waiting for. */
  phase?: 'connect' | 'firstByte' | 'body';
  /** TimeoutError: the limit that ran out, in milliseconds. */
  timeout?: number;
  /** TooLarge: the cap given. */
  maxBytes?: number;
}

/**
 * Fetches a feed over http or https with Node's fetch and parses it: sends
 * a User-Agent, an Accept naming the feed types and the validators of a
 * conditional GET; follows at most 10 redirects; reads the body through
 * createFeedStream, at most `maxBytes` of it; follows the first feed an
 * HTML page links to. Rejects with a FetchError, the parser's FeedError, a
 * TypeError for a wrong argument, or an AbortError.
 */
export declare function fetchFeed(url: string | URL, options?: FetchOptions | null): Promise<FetchResult>;

/** The options of createFeedStream: those of parse, with its source. */
export interface FeedStreamOptions extends ParseOptions {
  /** The URI the document is fetched from, as parse's `source`. */
  source?: string | null;
  /**
   * The most entries the readable side queues before the writer is held
   * (back-pressure). Default 16.
   */
  highWaterMark?: number;
}

/** Options that ask for a recovering stream. */
export interface RecoverStreamOptions extends FeedStreamOptions {
  recover: true;
}

/**
 * A feed document read as it arrives: the writable side takes its bytes
 * (Buffers, any ArrayBufferView, ArrayBuffers) or its text (strings), one
 * kind per stream; the
 * readable side gives each entry, in object mode, as soon as it is read,
 * the object parse() would put in `entries`. `'feed'` gives the feed's own
 * fields (parse's object with `entries: []`) once, before `'end'`. A
 * document parse() rejects ends the stream with its FeedError, after the
 * entries read before the fault. The entries it yields are Entry objects;
 * read() and async iteration keep Duplex's types, so that stream.pipeline
 * takes the stream as a transform.
 */
export interface FeedStream<F extends Feed = Feed> extends Duplex {
  on(event: 'feed', listener: (feed: F) => void): this;
  on(event: 'data', listener: (entry: Entry) => void): this;
  on(event: 'error', listener: (error: FeedError | Error) => void): this;
  on(event: string | symbol, listener: (...args: any[]) => void): this;
  once(event: 'feed', listener: (feed: F) => void): this;
  once(event: 'data', listener: (entry: Entry) => void): this;
  once(event: 'error', listener: (error: FeedError | Error) => void): this;
  once(event: string | symbol, listener: (...args: any[]) => void): this;
  addListener(event: 'feed', listener: (feed: F) => void): this;
  addListener(event: 'data', listener: (entry: Entry) => void): this;
  addListener(event: string | symbol, listener: (...args: any[]) => void): this;
}

/**
 * A stream that reads a feed document as it arrives (see FeedStream).
 * Throws, as parse() does, for options it cannot read.
 */
export declare function createFeedStream(options: RecoverStreamOptions): FeedStream<RecoveredFeed>;
export declare function createFeedStream(options?: FeedStreamOptions | null): FeedStream;
