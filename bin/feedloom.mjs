#!/usr/bin/env node
// The feedloom command: reads a feed from a file, standard input or an
// http(s) URL and prints the normalised feed as JSON or a short summary.
import { constants as bufferConstants } from 'node:buffer';
import { createReadStream } from 'node:fs';
import { createRequire } from 'node:module';
import { getSystemErrorMap } from 'node:util';
import { parse } from '../lib/index.mjs';
import { escapeControls, escapeJsonForTerminal, oneLine, textLine } from '../lib/cli/terminal_text.mjs';

const { version } = createRequire(import.meta.url)('../package.json');

const USAGE = `Usage: feedloom [--source URI] [--json | --summary] [--pretty] [--timeout SECONDS]
                [--max-bytes N] FILE|-|URL

Reads an RSS, Atom or JSON Feed document and prints the normalised feed.

  FILE|-|URL         a file, - for standard input, or an http:// or https:// URL
  --source URI       the URI the document came from: the base of relative links
                     and part of generated ids (default: the final URL after
                     redirects for a URL, none for a file or standard input)
  --json             print the feed as JSON, dates as ISO strings (the default)
  --summary          print the format, title, links, entry count and first entries
  --pretty           indent the JSON output
  --timeout SECONDS  give up on a URL after this long (default: 30)
  --max-bytes N      read at most N bytes of the document, counted after any
                     decompression (default: 268435456, 256 MiB)
  --help             print this text
  --version          print the version

Exit status: 0 on success, 1 when the document, the fetch or the output fails,
2 for a usage error.
`;

const SUMMARY_ENTRIES = 10;
const MAX_REDIRECTS = 20;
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
function readTimeout(text) {
  const seconds = text.trim() === '' ? NaN : Number(text);
  const ms = Math.max(1, Math.round(seconds * 1000));
  if (!(seconds > 0) || !(ms <= MAX_TIMEOUT_MS)) {
    throw new UsageError(`--timeout wants a number of seconds above 0 and at most ${MAX_TIMEOUT_MS / 1000}, `
      + `not '${text}'`);
  }
  return ms;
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
  timeout: { value: 'SECONDS', read: readTimeout, fallback: 30_000 },
  'max-bytes': { value: 'N', read: readMaxBytes, fallback: 256 * 1024 * 1024 },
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
    values[name] = option.read ? option.read(text) : text;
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

// Collects the chunks of `stream` (a file, standard input or a response
// body), stopping at once, which closes a connection, when they pass
// `maxBytes`.
async function readAtMost(stream, maxBytes, name) {
  const chunks = [];
  let length = 0;
  for await (const chunk of stream) {
    length += chunk.length;
    if (length > maxBytes) {
      throw new CommandError('TooLarge', `${name}: larger than ${maxBytes} bytes (--max-bytes); stopped reading`);
    }
    chunks.push(chunk);
  }
  return Buffer.concat(chunks, length);
}

const REDIRECTS = new Set([301, 302, 303, 307, 308]);

// The http(s) URL a Location header leads to from `base`, else undefined.
function resolveRedirect(location, base) {
  if (!URL.canParse(location, base)) return undefined;
  const next = new URL(location, base);
  return next.protocol === 'http:' || next.protocol === 'https:' ? next.href : undefined;
}

// Fetches `url`, following redirects itself so that a loop is told apart
// from a long chain and every step is checked.
async function fetchDocument(url, { timeout, 'max-bytes': maxBytes }) {
  const signal = AbortSignal.timeout(timeout);
  const seen = new Set();
  let current = new URL(url).href;
  let answered = false;
  try {
    for (;;) {
      seen.add(current);
      const response = await fetch(current, {
        redirect: 'manual',
        signal,
        headers: {
          accept: 'application/atom+xml, application/rss+xml, application/feed+json, '
            + 'application/xml;q=0.9, text/xml;q=0.9, application/json;q=0.9, */*;q=0.8',
        },
      });
      const location = REDIRECTS.has(response.status) ? response.headers.get('location') : null;
      if (location === null) {
        answered = true;
        return await readResponse(response, current, maxBytes);
      }
      await response.body?.cancel();
      const next = resolveRedirect(location, current);
      if (next === undefined) {
        throw new CommandError('BadRedirect', `${current} redirects to '${location}', which is not an http(s) URL`);
      }
      if (seen.has(next)) {
        throw new CommandError('RedirectLoop', `${url}: redirect loop: ${current} leads back to ${next}`);
      }
      if (seen.size > MAX_REDIRECTS) {
        throw new CommandError('TooManyRedirects', `${url}: more than ${MAX_REDIRECTS} redirects`);
      }
      current = next;
    }
  } catch (error) {
    throw fetchError(error, current, timeout, answered);
  }
}

async function readResponse(response, url, maxBytes) {
  if (!response.ok) {
    await response.body?.cancel();
    throw new CommandError('HTTPError', `${url} answered ${response.status} ${response.statusText}`.trimEnd());
  }
  const bytes = response.body ? await readAtMost(response.body, maxBytes, url) : Buffer.alloc(0);
  const source = response.url || url;
  return { bytes, contentType: response.headers.get('content-type') ?? undefined, source, name: source };
}

// Node's fetch fails with a TimeoutError when the signal fires, otherwise
// with a TypeError whose cause holds the system error (ECONNREFUSED, ...).
// `answered`: the final response had begun, so the body was cut short.
function fetchError(error, url, timeoutMs, answered) {
  if (error instanceof CommandError) return error;
  if (error.name === 'TimeoutError') {
    return new CommandError('TimeoutError', answered
      ? `${url}: the answer did not end within ${timeoutMs / 1000} s`
      : `no answer from ${url} within ${timeoutMs / 1000} s`);
  }
  const cause = error.cause ?? error;
  return new CommandError(cause.code ?? error.name, `${url}: ${cause.message ?? error.message}`);
}

async function readDocument(options) {
  const { input } = options;
  if (/^https?:\/\//i.test(input)) {
    if (!URL.canParse(input)) throw new CommandError('InvalidURL', `${input}: not a valid URL`);
    return fetchDocument(input, options);
  }
  const name = input === '-' ? 'standard input' : input;
  try {
    const stream = input === '-' ? process.stdin : createReadStream(input, { highWaterMark: 1 << 20 });
    return { bytes: await readAtMost(stream, options['max-bytes'], name), name };
  } catch (error) {
    throw error instanceof CommandError ? error : fileError(error, name);
  }
}

function summarize(feed) {
  const title = (text) => (text ? textLine(text) : '(untitled)');
  const lines = [`${feed.feedType} feed: ${title(feed.title)}`];
  lines.push(`id: ${oneLine(feed.id)}`);
  if (feed.updated) lines.push(`updated: ${feed.updated.toISOString()}`);
  for (const link of feed.links) {
    lines.push(`link: ${oneLine(link.href)}${link.rel ? ` (${oneLine(link.rel)})` : ''}`);
  }
  lines.push(`entries: ${feed.entries.length}`);
  for (const entry of feed.entries.slice(0, SUMMARY_ENTRIES)) {
    const date = (entry.published ?? entry.updated)?.toISOString() ?? 'undated'.padEnd(24);
    lines.push(`  ${date}  ${title(entry.title)}`);
  }
  if (feed.entries.length > SUMMARY_ENTRIES) {
    lines.push(`  ... and ${feed.entries.length - SUMMARY_ENTRIES} more`);
  }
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

async function main(args) {
  const options = readCommandLine(args);
  if (options.help) return writeOutput(USAGE);
  if (options.version) return writeOutput(`${version}\n`);
  const document = await readDocument(options);
  if (options.source !== undefined) document.source = options.source;
  let feed;
  try {
    feed = parse(document.bytes, document.source,
      document.contentType === undefined ? {} : { contentType: document.contentType });
  } catch (error) {
    // As compilers write it, so that an editor can go to the place:
    // name:line:column: CODE: message (the place when the error has one).
    const place = error.line === undefined ? '' : `:${error.line}:${error.column}`;
    throw new CommandError(error.code ?? error.name, `${document.name}${place}: ${error.code ?? error.name}: ${error.message}`);
  }
  return writeOutput(options.summary ? summarize(feed) : asJson(feed, options));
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
