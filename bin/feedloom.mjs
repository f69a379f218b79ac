#!/usr/bin/env node
// The feedloom command: reads a feed from a file or standard input, or
// fetches it from an http(s) URL with fetchFeed, and prints the normalised
// feed as JSON or a short summary.
import { constants as bufferConstants } from 'node:buffer';
import { randomUUID } from 'node:crypto';
import { createReadStream } from 'node:fs';
import { createRequire } from 'node:module';
import { Transform } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { getSystemErrorMap } from 'node:util';
import { createFeedStream, fetchFeed } from '../lib/index.mjs';
import { escapeControls, escapeJsonForTerminal, oneLine, textLine } from '../lib/cli/terminal_text.mjs';

const { version } = createRequire(import.meta.url)('../package.json');

const USAGE = `Usage: feedloom [--source URI] [--json | --summary] [--pretty] [--recover]
                [--sanitize] [--limit N] [--timeout SECONDS] [--max-bytes N]
                [--etag ETAG] [--last-modified DATE] [--user-agent TEXT]
                [--header 'NAME: VALUE']... [--no-discover] FILE|-|URL

Reads an RSS, Atom or JSON Feed document and prints the normalised feed.

  FILE|-|URL         a file, - for standard input, or an http:// or https:// URL
  --source URI       the URI the document came from: the base of relative links
                     and part of generated ids (default: the final URL after
                     redirects for a URL, none for a file or standard input)
  --json             print the feed as JSON, dates as ISO strings (the default)
  --summary          print the first entries as they are read, then the format,
                     title, links and entry count
  --pretty           indent the JSON output
  --recover          read ill-formed feeds as a forgiving reader does, with warnings
  --sanitize         clean the HTML fields (allowlisted elements and attributes,
                     no scripts, http/https/mailto links) and resolve their URLs
  --limit N          stop reading after N entries, closing the input; the output
                     covers those N (and the feed's own fields once read)
  --timeout SECONDS  give up on a URL after this long (default: 30)
  --max-bytes N      read at most N bytes of the document, counted after any
                     decompression (default: 268435456, 256 MiB)
  --etag ETAG        for a URL: ask for the feed only if its ETag is no longer
                     ETAG (If-None-Match); an unchanged feed prints a line
                     saying so
  --last-modified DATE
                     for a URL: the same with its Last-Modified date
                     (If-Modified-Since)
  --user-agent TEXT  for a URL: added to the User-Agent after feedloom/VERSION
  --header 'NAME: VALUE'
                     for a URL: send this request header (repeatable)
  --no-discover      for a URL: read an HTML page as it is instead of
                     following the feed it links to
  --help             print this text
  --version          print the version

Exit status: 0 on success, 1 when the document, the fetch or the output fails,
2 for a usage error.
`;

const SUMMARY_ENTRIES = 10;
// The longest delay setTimeout (and so AbortSignal.timeout) keeps: a longer
// one fires at once.
const MAX_TIMEOUT_MS = 2 ** 31 - 1;

class UsageError extends Error {}

// A failure to report with its code: exit status 1.
class CommandError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

// A value option's text, checked and converted; a usage error otherwise.
function readHeader(text) {
  const colon = text.indexOf(':');
  const name = colon < 0 ? '' : text.slice(0, colon).trim();
  if (!/^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/.test(name) || /[\r\n\0]/.test(text)) {
    throw new UsageError(`--header wants 'NAME: VALUE' with a header name before the colon, not '${text}'`);
  }
  return [name, text.slice(colon + 1).trim()];
}

function readTimeout(text) {
  const seconds = text.trim() === '' ? NaN : Number(text);
  const ms = Math.max(1, Math.round(seconds * 1000));
  if (!(seconds > 0) || !(ms <= MAX_TIMEOUT_MS)) {
    throw new UsageError(`--timeout wants a number of seconds above 0 and at most ${MAX_TIMEOUT_MS / 1000}, `
      + `not '${text}'`);
  }
  return ms;
}

function readLimit(text) {
  const limit = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(limit >= 1 && Number.isSafeInteger(limit))) {
    throw new UsageError(`--limit wants a whole number of entries from 1 to ${Number.MAX_SAFE_INTEGER}, not '${text}'`);
  }
  return limit;
}

function readMaxBytes(text) {
  const bytes = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(bytes >= 1 && bytes <= bufferConstants.MAX_LENGTH)) {
    throw new UsageError(`--max-bytes wants a whole number of bytes from 1 to ${bufferConstants.MAX_LENGTH}, `
      + `not '${text}'`);
  }
  return bytes;
}

// The options: `value` names what a value option takes (the next argument,
// whatever it begins with, or the text after '='), `read` checks it, and
// `fallback` is what an absent option means.
const OPTIONS = {
  source: { value: 'URI' },
  json: {},
  summary: {},
  pretty: {},
  recover: {},
  sanitize: {},
  limit: { value: 'N', read: readLimit },
  timeout: { value: 'SECONDS', read: readTimeout, fallback: 30_000 },
  'max-bytes': { value: 'N', read: readMaxBytes, fallback: 256 * 1024 * 1024 },
  etag: { value: 'ETAG', url: true },
  'last-modified': { value: 'DATE', url: true },
  'user-agent': { value: 'TEXT', url: true },
  header: { value: "'NAME: VALUE'", read: readHeader, repeat: true, url: true },
  'no-discover': { url: true },
  help: {},
  version: {},
};

// Options that exclude each other: one would undo or ignore the other.
const EXCLUSIVE = [['json', 'summary'], ['summary', 'pretty']];

function readCommandLine(args) {
  const values = {};
  const positionals = [];
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (arg === '--') {
      positionals.push(...args.slice(i + 1));
      break;
    }
    if (arg === '-' || !arg.startsWith('-')) {
      positionals.push(arg);
      continue;
    }
    const equals = arg.indexOf('=');
    const name = arg.startsWith('--') ? arg.slice(2, equals < 0 ? undefined : equals) : '';
    const option = Object.hasOwn(OPTIONS, name) ? OPTIONS[name] : undefined;
    if (option === undefined) throw new UsageError(`unknown option '${equals < 0 ? arg : arg.slice(0, equals)}'`);
    if (option.value === undefined) {
      if (equals >= 0) throw new UsageError(`--${name} takes no value`);
      values[name] = true;
      continue;
    }
    let text;
    if (equals >= 0) text = arg.slice(equals + 1);
    else if (i + 1 < args.length) text = args[++i];
    else throw new UsageError(`--${name} wants a value (${option.value})`);
    const value = option.read ? option.read(text) : text;
    if (option.repeat) (values[name] ??= []).push(value);
    else values[name] = value;
  }
  if (values.help || values.version) return values;
  for (const [a, b] of EXCLUSIVE) {
    if (values[a] && values[b]) throw new UsageError(`--${a} and --${b} exclude each other`);
  }
  if (positionals.length !== 1) {
    throw new UsageError(positionals.length === 0 ? 'no input given' : 'more than one input given');
  }
  for (const [name, { fallback }] of Object.entries(OPTIONS)) {
    if (fallback !== undefined && values[name] === undefined) values[name] = fallback;
  }
  return { ...values, input: positionals[0] };
}

// What a system error says, as the system describes its errno ("no such
// file or directory", "broken pipe"), without Node's code and syscall.
function systemProblem(error) {
  return (typeof error.errno === 'number' && getSystemErrorMap().get(error.errno)?.[1]) || error.message;
}

// The kinds of file failure whose system text is unclear to a user.
const FILE_PROBLEMS = { EISDIR: 'is a directory, not a file' };

function fileError(error, name) {
  const code = error.code ?? error.name;
  return new CommandError(code, `${name}: ${FILE_PROBLEMS[code] ?? systemProblem(error)}`);
}

const isUrl = (input) => /^https?:\/\//i.test(input);

// The options of fetchFeed that the command line gives.
function fetchOptions(options) {
  const fetched = {
    timeout: options.timeout,
    maxBytes: options['max-bytes'],
    discover: !options['no-discover'],
    headers: options.header ?? [],
  };
  for (const [option, name] of [['etag', 'etag'], ['last-modified', 'lastModified'], ['user-agent', 'userAgent'],
    ['source', 'source'], ['recover', 'recover'], ['sanitize', 'sanitize']]) {
    if (options[option] !== undefined) fetched[name] = options[option];
  }
  return fetched;
}

// A failed fetch as the command reports it: a parse error with the URL as
// the document's name, the size cap by its option's name, the rest as
// fetchFeed words them (each message names the URL).
function fetchFailure(error, url) {
  if (error.code === 'GenericFailure') return documentError(error, url);
  if (error.code === 'TooLarge') {
    return new CommandError(error.code, error.message.replace('(maxBytes)', '(--max-bytes)'));
  }
  return new CommandError(error.code ?? error.name, error.message);
}

// What --summary says of the fetch before the feed: where the feed was
// found and its validators, for the next conditional fetch.
function fetchLines(result) {
  const lines = [`url: ${oneLine(result.url)}`];
  if (result.permanentUrl !== undefined) lines.push(`permanent url: ${oneLine(result.permanentUrl)}`);
  if (result.discoveredFrom !== undefined) lines.push(`discovered from: ${oneLine(result.discoveredFrom)}`);
  if (result.etag !== undefined) lines.push(`etag: ${oneLine(result.etag)}`);
  if (result.lastModified !== undefined) lines.push(`last-modified: ${oneLine(result.lastModified)}`);
  return `${lines.join('\n')}\n`;
}

// Fetches the feed at a URL and prints it; an unchanged feed (304) prints
// one line saying so.
async function fetchAndPrint(options) {
  let result;
  try {
    result = await fetchFeed(options.input, fetchOptions(options));
  } catch (error) {
    throw fetchFailure(error, options.input);
  }
  if (result.notModified) {
    return writeOutput(`${oneLine(result.url)}: not modified (304)\n${options.summary ? fetchLines(result) : ''}`);
  }
  return writeOutput(options.summary ? fetchLines(result) + summarize(result.feed) : asJson(result.feed, options));
}

// The summary of a fetched feed, whose entries are all known: the same
// lines as a streamed read prints.
function summarize(feed) {
  const lines = feed.entries.slice(0, SUMMARY_ENTRIES).map(entryLine);
  if (feed.entries.length > SUMMARY_ENTRIES) lines.push(`  ... and ${feed.entries.length - SUMMARY_ENTRIES} more`);
  lines.push(...feedLines(feed), `entries: ${feed.entries.length}`);
  return `${lines.join('\n')}\n`;
}

// The feed as JSON; on a terminal with the controls JSON.stringify writes
// raw (C1, bidi) escaped, so that the terminal shows them instead of acting.
function asJson(feed, { pretty }) {
  const json = JSON.stringify(feed, null, pretty ? 2 : undefined);
  return `${process.stdout.isTTY ? escapeJsonForTerminal(json) : json}\n`;
}

// Writes to standard output; a failed write (a full disk, a reader that
// has gone) becomes a CommandError.
function writeOutput(text) {
  return new Promise((resolve, reject) => {
    process.stdout.write(text, (error) => {
      if (error) reject(new CommandError(error.code ?? error.name, `standard output: ${systemProblem(error)}`));
      else resolve();
    });
  });
}

// Reading through a feed stream: the document's bytes go through
// createFeedStream as they arrive, and the entries are handled as they are
// read, so that a file or standard input is never held whole.

// The input as a stream of bytes, with what is known of the document: a
// file or standard input as it is read.
function openInput(options) {
  const { input } = options;
  const name = input === '-' ? 'standard input' : input;
  const stream = input === '-' ? process.stdin : createReadStream(input, { highWaterMark: 1 << 16 });
  return { input: stream, document: { name } };
}

// Passes the bytes on and fails once more than `maxBytes` have come, which
// stops the reading.
function byteLimit(maxBytes, name) {
  let length = 0;
  return new Transform({
    transform(chunk, _encoding, callback) {
      length += chunk.length;
      if (length > maxBytes) {
        callback(new CommandError('TooLarge', `${name}: larger than ${maxBytes} bytes (--max-bytes); stopped reading`));
      } else {
        callback(null, chunk);
      }
    },
  });
}

function parseOptionsOf(document, options) {
  const parseOptions = document.contentType === undefined ? {} : { contentType: document.contentType };
  if (options.recover) parseOptions.recover = true;
  if (options.sanitize) parseOptions.sanitize = true;
  return parseOptions;
}

// A document that does not parse, as compilers write it so that an editor
// can go to the place: name:line:column: CODE: message (the place when the
// error has one).
function documentError(error, name) {
  const place = error.line === undefined ? '' : `:${error.line}:${error.column}`;
  return new CommandError(error.code ?? error.name, `${name}${place}: ${error.code ?? error.name}: ${error.message}`);
}

// The options that only a URL takes, refused for a file or standard input.
function checkNoUrlOptions(options) {
  for (const [name, option] of Object.entries(OPTIONS)) {
    if (option.url && options[name] !== undefined) throw new UsageError(`--${name} is for a URL, not a file or -`);
  }
}

// Reads the document from `input` through a feed stream and awaits
// `take(entry)` for each entry as soon as it is read, until the document
// ends or --limit entries have been taken (the input is then closed).
// Resolves to the feed's own fields (undefined when the reading stopped
// before they were known), the number of entries and whether --limit
// stopped the reading.
async function readStreamed(input, document, options, take) {
  const feedStream = createFeedStream({ source: document.source, ...parseOptionsOf(document, options) });
  let feed;
  let inputFailure = null;
  let readFailure = null;
  feedStream.on('feed', (fields) => { feed = fields; });
  input.on('error', (error) => { inputFailure ??= error; });
  feedStream.on('error', (error) => { readFailure ??= error; });
  let count = 0;
  let stopped = false;
  try {
    await pipeline(input, byteLimit(options['max-bytes'], document.name), feedStream, async (entries) => {
      for await (const entry of entries) {
        count += 1;
        await take(entry, count);
        if (count === options.limit) {
          stopped = true;
          break;
        }
      }
    });
  } catch (error) {
    // Leaving the entries early aborts the rest of the pipeline, the
    // input included.
    if (stopped && error.name === 'AbortError') return { feed, count, stopped };
    if (error instanceof CommandError) throw error;
    if (error === inputFailure) throw fileError(error, document.name);
    if (error === readFailure) throw documentError(error, document.name);
    throw error;
  }
  return { feed, count, stopped };
}

function titleLine(text) {
  return text ? textLine(text) : '(untitled)';
}

function entryLine(entry) {
  const date = (entry.published ?? entry.updated)?.toISOString() ?? 'undated'.padEnd(24);
  return `  ${date}  ${titleLine(entry.title)}`;
}

// The feed's format, title, id, date and links, as the summary gives them.
function feedLines(feed) {
  const lines = [`${feed.feedType} feed: ${titleLine(feed.title)}`, `id: ${oneLine(feed.id)}`];
  if (feed.updated) lines.push(`updated: ${feed.updated.toISOString()}`);
  for (const link of feed.links) {
    lines.push(`link: ${oneLine(link.href)}${link.rel ? ` (${oneLine(link.rel)})` : ''}`);
  }
  return lines;
}

// The first entries as they are read, then the feed's format, title, id,
// date and links (known at the end of the document) and the entry count.
async function printSummary(input, document, options) {
  const { feed, count, stopped } = await readStreamed(input, document, options, async (entry, number) => {
    if (number <= SUMMARY_ENTRIES) await writeOutput(`${entryLine(entry)}\n`);
  });
  const lines = [];
  if (count > SUMMARY_ENTRIES) lines.push(`  ... and ${count - SUMMARY_ENTRIES} more`);
  if (feed !== undefined) lines.push(...feedLines(feed));
  lines.push(`entries: ${count}${stopped ? ` (--limit ${options.limit})` : ''}`);
  return writeOutput(`${lines.join('\n')}\n`);
}

// The feed as JSON, exactly as JSON.stringify writes the object parse
// returns; on a terminal with the controls JSON.stringify writes raw (C1,
// bidi) escaped, so that the terminal shows them instead of acting. The
// feed's own fields come before its entries but are known only at the end
// of the document, so each entry is held as its JSON text until then (the
// text, not the object, and never the document). With --limit, the feed's
// own fields are left out when the reading stopped before they were known.
async function printJson(input, document, options) {
  const indent = options.pretty ? 2 : undefined;
  const held = [];
  const { feed } = await readStreamed(input, document, options, (entry) => {
    held.push(JSON.stringify(entry, null, indent));
  });
  // The entries go where JSON.stringify writes the feed's `entries`, found
  // by a marker no document holds.
  const marker = randomUUID();
  const top = feed ?? { entries: [] };
  const json = JSON.stringify(top, function mark(key, value) {
    return this === top && key === 'entries' ? marker : value;
  }, indent);
  let entries = '[]';
  if (held.length > 0 && indent === undefined) {
    entries = `[${held.join(',')}]`;
  } else if (held.length > 0) {
    entries = `[\n    ${held.map((text) => text.replaceAll('\n', '\n    ')).join(',\n    ')}\n  ]`;
  }
  const text = json.replace(`"${marker}"`, () => entries);
  return writeOutput(`${process.stdout.isTTY ? escapeJsonForTerminal(text) : text}\n`);
}

async function main(args) {
  const options = readCommandLine(args);
  if (options.help) return writeOutput(USAGE);
  if (options.version) return writeOutput(`${version}\n`);
  if (isUrl(options.input)) return fetchAndPrint(options);
  checkNoUrlOptions(options);
  const { input, document } = openInput(options);
  if (options.source !== undefined) document.source = options.source;
  return options.summary ? printSummary(input, document, options) : printJson(input, document, options);
}

// Write failures reach writeOutput through its callback; the 'error' event
// that comes with them must not end the process as uncaught. A failure to
// write to standard error leaves nowhere to tell of it.
process.stdout.on('error', () => {});
process.stderr.on('error', () => {});

main(process.argv.slice(2)).catch((error) => {
  if (error instanceof UsageError) {
    process.stderr.write(`feedloom: ${escapeControls(error.message)}\n\n${USAGE}`);
    process.exitCode = 2;
  } else if (error instanceof CommandError) {
    // System errors already begin with their code ("ENOENT: no such file
    // ..."), parse errors carry it after the document's name.
    const message = error.message.startsWith(`${error.code}: `) || error.message.includes(`: ${error.code}: `)
      ? error.message : `${error.code}: ${error.message}`;
    process.stderr.write(`feedloom: ${escapeControls(message)}\n`);
    process.exitCode = 1;
  } else {
    throw error;
  }
});
