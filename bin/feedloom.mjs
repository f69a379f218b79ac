#!/usr/bin/env node
// The feedloom command: reads a feed from a file, standard input or an
// http(s) URL and prints the normalised feed as JSON or a short summary.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { parseArgs } from 'node:util';
import { parse } from '../lib/index.mjs';

const { version } = createRequire(import.meta.url)('../package.json');

const USAGE = `Usage: feedloom [--source URI] [--json | --summary] [--pretty] [--recover] [--timeout SECONDS] FILE|-|URL

Reads an RSS, Atom or JSON Feed document and prints the normalised feed.

  FILE|-|URL         a file, - for standard input, or an http:// or https:// URL
  --source URI       the URI the document came from: the base of relative links
                     and part of generated ids (default: the final URL after
                     redirects for a URL, none for a file or standard input)
  --json             print the feed as JSON, dates as ISO strings (the default)
  --summary          print the format, title, links, entry count and first entries
  --pretty           indent the JSON output
  --recover          read ill-formed feeds as a forgiving reader does, with warnings
  --timeout SECONDS  give up on a URL after this long (default: 30)
  --help             print this text
  --version          print the version

Exit status: 0 on success, 1 when the document or the fetch fails, 2 for a
usage error.
`;

const SUMMARY_ENTRIES = 10;

class UsageError extends Error {}

// A failure to report with its code: exit status 1.
class CommandError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

function readCommandLine(args) {
  let parsed;
  try {
    parsed = parseArgs({
      args,
      allowPositionals: true,
      options: {
        source: { type: 'string' },
        json: { type: 'boolean' },
        summary: { type: 'boolean' },
        pretty: { type: 'boolean' },
        recover: { type: 'boolean' },
        timeout: { type: 'string' },
        help: { type: 'boolean' },
        version: { type: 'boolean' },
      },
    });
  } catch (error) {
    throw new UsageError(error.message);
  }
  const { values, positionals } = parsed;
  if (values.help || values.version) return values;
  if (values.json && values.summary) throw new UsageError('--json and --summary exclude each other');
  if (positionals.length !== 1) {
    throw new UsageError(positionals.length === 0 ? 'no input given' : 'more than one input given');
  }
  const timeout = values.timeout === undefined ? 30 : Number(values.timeout);
  if (!(timeout > 0) || !Number.isFinite(timeout)) {
    throw new UsageError(`--timeout wants a positive number of seconds, not '${values.timeout}'`);
  }
  return { ...values, input: positionals[0], timeoutMs: Math.round(timeout * 1000) };
}

// Whether parse takes the bytes of a document with their Content-Type:
// without byte input, a Buffer is refused like any other non-string.
function acceptsBytes() {
  try {
    parse(Buffer.from('{}'));
  } catch (error) {
    return error.code !== 'StringExpected';
  }
  return true;
}

const BYTE_INPUT = acceptsBytes();

// How a document becomes the arguments of parse: its bytes with the
// Content-Type they came with where parse accepts bytes, otherwise the
// bytes read as UTF-8 text.
function parseArguments({ bytes, contentType, source }) {
  if (BYTE_INPUT) return [bytes, source, contentType === undefined ? {} : { contentType }];
  return [new TextDecoder('utf-8').decode(bytes), source];
}

async function readStream(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return Buffer.concat(chunks);
}

async function fetchDocument(url, timeoutMs) {
  let response;
  try {
    response = await fetch(url, {
      redirect: 'follow',
      signal: AbortSignal.timeout(timeoutMs),
      headers: {
        accept: 'application/atom+xml, application/rss+xml, application/feed+json, '
          + 'application/xml;q=0.9, text/xml;q=0.9, application/json;q=0.9, */*;q=0.8',
      },
    });
  } catch (error) {
    throw fetchError(error, url, timeoutMs);
  }
  if (!response.ok) {
    await response.body?.cancel();
    throw new CommandError('HTTPError',
      `${response.url} answered ${response.status} ${response.statusText}`.trimEnd());
  }
  let bytes;
  try {
    bytes = Buffer.from(await response.arrayBuffer());
  } catch (error) {
    throw fetchError(error, url, timeoutMs);
  }
  return { bytes, contentType: response.headers.get('content-type') ?? undefined, source: response.url };
}

// Node's fetch fails with a TimeoutError when the signal fires, otherwise
// with a TypeError whose cause holds the system error (ECONNREFUSED, ...).
function fetchError(error, url, timeoutMs) {
  if (error.name === 'TimeoutError') {
    return new CommandError('TimeoutError', `no answer from ${url} within ${timeoutMs / 1000} s`);
  }
  const cause = error.cause ?? error;
  return new CommandError(cause.code ?? error.name, `${url}: ${cause.message ?? error.message}`);
}

async function readDocument(input, timeoutMs) {
  if (/^https?:\/\//i.test(input)) return fetchDocument(input, timeoutMs);
  try {
    const bytes = input === '-' ? await readStream(process.stdin) : await readFile(input);
    return { bytes };
  } catch (error) {
    throw new CommandError(error.code ?? error.name, error.message);
  }
}

function oneLine(text) {
  return text.replace(/\s+/g, ' ').trim();
}

function summarize(feed) {
  const lines = [`${feed.feedType} feed: ${feed.title ? oneLine(feed.title.content) : '(untitled)'}`];
  lines.push(`id: ${feed.id}`);
  if (feed.updated) lines.push(`updated: ${feed.updated.toISOString()}`);
  for (const link of feed.links) lines.push(`link: ${link.href}${link.rel ? ` (${link.rel})` : ''}`);
  lines.push(`entries: ${feed.entries.length}`);
  for (const entry of feed.entries.slice(0, SUMMARY_ENTRIES)) {
    const date = (entry.published ?? entry.updated)?.toISOString() ?? 'undated'.padEnd(24);
    lines.push(`  ${date}  ${entry.title ? oneLine(entry.title.content) : '(untitled)'}`);
  }
  if (feed.entries.length > SUMMARY_ENTRIES) {
    lines.push(`  ... and ${feed.entries.length - SUMMARY_ENTRIES} more`);
  }
  return `${lines.join('\n')}\n`;
}

async function main(args) {
  const options = readCommandLine(args);
  if (options.help) return process.stdout.write(USAGE);
  if (options.version) return process.stdout.write(`${version}\n`);
  const document = await readDocument(options.input, options.timeoutMs);
  if (options.source !== undefined) document.source = options.source;
  let feed;
  try {
    const [content, source, parseOptions] = parseArguments(document);
    feed = parse(content, source, options.recover ? { ...parseOptions, recover: true } : parseOptions);
  } catch (error) {
    throw new CommandError(error.code ?? error.name, error.message);
  }
  process.stdout.write(options.summary
    ? summarize(feed)
    : `${JSON.stringify(feed, null, options.pretty ? 2 : undefined)}\n`);
}

// A reader that stops early (feedloom ... | head) has had what it wanted.
process.stdout.on('error', (error) => {
  if (error.code !== 'EPIPE') throw error;
  process.exit(0);
});

main(process.argv.slice(2)).catch((error) => {
  if (error instanceof UsageError) {
    process.stderr.write(`feedloom: ${error.message}\n\n${USAGE}`);
    process.exitCode = 2;
  } else if (error instanceof CommandError) {
    // System errors already begin with their code ("ENOENT: no such file ...").
    const message = error.message.startsWith(`${error.code}: `)
      ? error.message : `${error.code}: ${error.message}`;
    process.stderr.write(`feedloom: ${message}\n`);
    process.exitCode = 1;
  } else {
    throw error;
  }
});
