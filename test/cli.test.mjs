// The feedloom command: files, standard input and http URLs served from
// 127.0.0.1, its JSON and summary output, what it escapes for a terminal,
// its limits, exit statuses and messages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { markupText } from '../lib/cli/terminal_text.mjs';
import { parse } from './support/feedloom.mjs';

const bin = fileURLToPath(new URL('../bin/feedloom.mjs', import.meta.url));
const samplePath = fileURLToPath(new URL('../examples/sample.atom', import.meta.url));
const sample = readFileSync(samplePath, 'utf8');
const { version } = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8'));

// Runs the command; resolves to its exit status and both outputs. A given
// `stdout` (a file descriptor) takes the place of the output pipe.
function run(args, stdin = '', { stdout = 'pipe' } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [bin, ...args], { stdio: ['pipe', stdout, 'pipe'] });
    const out = [];
    const err = [];
    child.stdout?.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({
      status,
      stdout: Buffer.concat(out).toString('utf8'),
      stderr: Buffer.concat(err).toString('utf8'),
    }));
    child.stdin.end(stdin);
  });
}

const relativeFeed = '<feed xmlns="http://www.w3.org/2005/Atom"><title>R</title><id>urn:r</id>'
  + '<entry><id>urn:r:1</id><title>One</title><link href="e1"/></entry></feed>';
const asJson = (feed, indent) => `${JSON.stringify(feed, null, indent)}\n`;

test('a file prints as JSON, compact or with --pretty', async () => {
  for (const [args, indent] of [[[samplePath], undefined], [['--json', samplePath], undefined],
    [['--pretty', samplePath], 2]]) {
    assert.deepEqual(await run(args), { status: 0, stdout: asJson(parse(sample), indent), stderr: '' }, args.join(' '));
  }
});

test('a failed write ends with the code and message, not a stack trace', async () => {
  // A reader that closes the pipe after the first chunk: EPIPE.
  const entries = Array.from({ length: 20000 }, (_, i) => `<entry><id>urn:${i}</id><title>${i}</title></entry>`);
  const child = spawn(process.execPath, [bin, '--pretty', '-'], { stdio: 'pipe' });
  const err = [];
  child.stderr.on('data', (chunk) => err.push(chunk));
  child.stdout.once('data', () => child.stdout.destroy());
  child.stdin.end(`<feed xmlns="http://www.w3.org/2005/Atom">${entries.join('')}</feed>`);
  const status = await new Promise((resolve) => child.on('close', resolve));
  assert.deepEqual({ status, stderr: Buffer.concat(err).toString() },
    { status: 1, stderr: 'feedloom: EPIPE: standard output: broken pipe\n' });

  // A full disk: ENOSPC, for the feed and for --help alike.
  const full = openSync('/dev/full', 'w');
  try {
    for (const args of [[samplePath], ['--summary', samplePath], ['--help']]) {
      assert.deepEqual(await run(args, '', { stdout: full }),
        { status: 1, stdout: '', stderr: 'feedloom: ENOSPC: standard output: no space left on device\n' }, args.join(' '));
    }
  } finally {
    closeSync(full);
  }
});

test('standard input is read for -, with --source as the base of links', async () => {
  const source = 'https://loom.example.org/a/feed.atom';
  const result = await run(['--source', source, '-'], relativeFeed);
  assert.deepEqual(result, { status: 0, stdout: asJson(parse(relativeFeed, source)), stderr: '' });
  assert.equal(JSON.parse(result.stdout).entries[0].links[0].href, 'https://loom.example.org/a/e1');
});

test('--recover reads an ill-formed feed and prints its warnings last', async () => {
  // Links give the feed and its entries ids that do not change from run to run.
  const cut = '<rss version="2.0"><channel><title>Caf&eacute;</title><link>http://x/</link>'
    + '<item><title>One</title><link>http://x/1</link></item><item><title>Tw</title><link>http://x/2';
  const result = await run(['--recover', '-'], cut);
  assert.deepEqual(result, { status: 0, stdout: asJson(parse(cut, undefined, { recover: true })), stderr: '' });
  const printed = JSON.parse(result.stdout);
  assert.deepEqual(Object.keys(printed).at(-1), 'warnings');
  assert.deepEqual(printed.warnings.map((w) => w.code), ['undefined-entity', 'unclosed-element']);
  // What recovering does not repair still fails with its place.
  assert.deepEqual(await run(['--recover', '-'], '{"title": "t",\n'), {
    status: 1, stdout: '',
    stderr: 'feedloom: standard input:2:1: GenericFailure: unable to parse JSON: EOF while parsing a value at line 2 column 0\n',
  });
});

test('--summary prints the first entries as they are read, then the format, title, links and entry count', async () => {
  const result = await run(['--summary', samplePath]);
  assert.equal(result.status, 0);
  assert.equal(result.stdout, [
    '  2026-12-08T17:00:00.000Z  Podcast: the shuttle',
    '  2026-12-01T08:30:00.000Z  Setting the warp & reading the draft',
    '  2026-11-20T08:00:00.000Z  Open studio in January',
    'Atom feed: Loom Journal',
    'id: tag:loom.example.org,2026:journal',
    'updated: 2026-12-08T17:00:00.000Z',
    'link: https://loom.example.org/journal/ (alternate)',
    'link: https://loom.example.org/journal/feed.atom (self)',
    'entries: 3',
    '',
  ].join('\n'));
  // Past ten entries the rest is counted; undated, untitled entries say so.
  const entries = Array.from({ length: 12 }, (_, i) => `<entry><id>urn:${i}</id></entry>`).join('');
  const many = await run(['--summary', '-'], `<feed xmlns="http://www.w3.org/2005/Atom">${entries}</feed>`);
  const lines = many.stdout.split('\n');
  assert.equal(lines[0], `  ${'undated'.padEnd(24)}  (untitled)`);
  assert.equal(lines[10], '  ... and 2 more');
  assert.match(lines[11], /^Atom feed: \(untitled\)$/);
  assert.equal(lines[13], 'entries: 12');
});

test('--limit N stops after N entries, and the output covers those N', async () => {
  const items = Array.from({ length: 5 }, (_, i) => `<item><title>T${i}</title><link>http://x/${i}</link></item>`);
  const document = `<rss version="2.0"><channel><title>L</title><link>http://x/</link>${items.join('')}</channel></rss>`;
  const whole = parse(document);
  for (const [limit, shown] of [[2, 2], [5, 5], [9, 5]]) {
    const json = await run(['--limit', String(limit), '-'], document);
    assert.equal(json.status, 0);
    const printed = JSON.parse(json.stdout);
    assert.deepEqual(printed.entries, JSON.parse(JSON.stringify(whole.entries.slice(0, shown))));
    // The feed's own fields, when the reading came to them before it stopped,
    // are parse's, in its order; a full read prints exactly what parse gives.
    const { entries, ...fields } = printed;
    const { entries: all, ...expected } = JSON.parse(JSON.stringify(whole));
    if (Object.keys(fields).length > 0 || shown === all.length) {
      assert.equal(JSON.stringify(fields), JSON.stringify(expected));
    }
    if (limit > 5) assert.equal(json.stdout, asJson(whole));

    const summary = await run(['--summary', `--limit=${limit}`, '-'], document);
    const lines = summary.stdout.trimEnd().split('\n');
    assert.deepEqual(lines.slice(0, shown), items.slice(0, shown).map((_, i) => `  ${'undated'.padEnd(24)}  T${i}`));
    assert.equal(lines.at(-1), limit <= 5 ? `entries: ${shown} (--limit ${limit})` : 'entries: 5');
  }
});

test('--summary shows feed text escaped and markup titles as their text', async () => {
  const cases = [
    [`<rss version="2.0"><channel><title>&#x1b;[2J&#x1b;]0;pwned&#x07;</title><link>https://loom.example.org/</link>
      <item><title>&#x1b;]52;c;cHduZWQ=&#x07;clipboard</title></item>
      <item><title>&#x1b;]8;;https://evil.example/&#x1b;\\link&#x1b;]8;;&#x1b;\\</title></item>
      <item><title>C1 &#x9b;31m CSI, DEL &#x7f;, bidi &#x202e;exe.txt&#x202c;</title></item>
      <item><title>  line&#xa;break&#x9;tab&#xd;  </title></item>
    </channel></rss>`, [
      String.raw`  undated                   \u001b]52;c;cHduZWQ=\u0007clipboard`,
      String.raw`  undated                   \u001b]8;;https://evil.example/\u001b\link\u001b]8;;\u001b\ `.trimEnd(),
      String.raw`  undated                   C1 \u009b31m CSI, DEL \u007f, bidi \u202eexe.txt\u202c`,
      '  undated                   line break tab',
      String.raw`RSS2 feed: \u001b[2J\u001b]0;pwned\u0007`,
      'id: 896dfe4c8765d7415778a6080e67b6b4',
      'link: https://loom.example.org/',
      'entries: 4',
    ]],
    [`<feed xmlns="http://www.w3.org/2005/Atom"><id>urn:&#x1b;[31m</id>
      <title type="html">&lt;b>Loom&lt;/b> &amp;amp; Co &amp;#x1b;[2J</title>
      <link rel="alternate" href="https://loom.example.org/"/>
      <entry><id>1</id><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">A <b>bold</b> &amp; <i>brave</i> move</div></title></entry>
      <entry><id>2</id><title type="html">&lt;p class="x>y">Caf&amp;eacute; &amp;#233; &amp;#x80;&amp;notit; 1 &amp;lt; 2&lt;/p>&lt;!-- note --></title></entry>
      <entry><id>3</id><title type="text">&lt;b>plain&lt;/b> &amp;amp;</title></entry>
    </feed>`, [
      '  undated                   A bold & brave move',
      // &#x80; is the euro sign in HTML; &not is read without its semicolon.
      '  undated                   Caf\u00e9 \u00e9 \u20ac\u00acit; 1 < 2',
      '  undated                   <b>plain</b> &amp;',
      String.raw`Atom feed: Loom & Co \u001b[2J`,
      String.raw`id: urn:\u001b[31m`,
      'link: https://loom.example.org/ (alternate)',
      'entries: 3',
    ]],
  ];
  for (const [document, lines] of cases) {
    assert.deepEqual(await run(['--summary', '-'], document), { status: 0, stdout: `${lines.join('\n')}\n`, stderr: '' });
  }
});

test('markup reads as the text HTML shows', () => {
  const cases = [
    // Numeric references: the HTML replacements for 0, surrogates, values
    // past U+10FFFF and the Windows-1252 range; a missing ';' is allowed.
    ['&#65;&#x42;&#X43;&#68 &#x45', 'ABCD E'],
    ['&#0;&#xD800;&#x110000;&#99999999999999999999;', '\ufffd\ufffd\ufffd\ufffd'],
    ['&#x80;&#x9b;&#x81;&#x1b;&#x7f;', '\u20ac\u203a\u0081\u001b\u007f'],
    ['&#; &#x; &#xg; &# x', '&#; &#x; &#xg; &# x'],
    // Named references: the longest name that matches; only the legacy
    // names work without ';'.
    ['&amp;&AMP;&amp &ampx &lt;b&gt;', '&&& &x <b>'],
    ['&notin; &notit; &not;', '\u2209 \u00acit; \u00ac'],
    ['&hellip; &hellip &bogus; & &;', '\u2026 &hellip &bogus; & &;'],
    ['&NotNestedGreaterGreater;', '\u2aa2\u0338'],
    // Tags, comments and declarations, with '>' inside quoted values.
    ['<p class="a>b" title=\'c>d\' e=f>x</p>', 'x'],
    ['a<!-- <b>c</b> -->b<!-->c<!--->d', 'abcd'],
    ['<!DOCTYPE html><?pi x?>a<![CDATA[b]]>c', 'ac'],
    ['1 < 2, a<3, </> x </ y>z', '1 < 2, a<3,  x z'],
    // Left open: the rest is markup, except a bare '</' at the end.
    ['a<b c="d', 'a'],
    ['a<!-- b', 'a'],
    ['a</', 'a</'],
    ['<div xmlns="http://www.w3.org/1999/xhtml">A <b>bold</b> &amp; <br></br>move</div>', 'A bold & move'],
  ];
  for (const [markup, text] of cases) assert.equal(markupText(markup), text, markup);
});

// Runs the command with a terminal (a pty from script(1)) as its standard
// output; resolves to its exit status and what the terminal received.
function runOnTerminal(args) {
  const quote = (arg) => `'${arg.replaceAll("'", "'\\''")}'`;
  const command = [process.execPath, bin, ...args].map(quote).join(' ');
  return new Promise((resolve, reject) => {
    const child = spawn('script', ['-qec', command, '/dev/null'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const out = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out).toString('utf8') }));
  });
}

test('--json escapes C1 and bidi controls when standard output is a terminal', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-cli-'));
  try {
    const document = '<rss version="2.0"><channel><link>https://loom.example.org/</link><title>C0 &#x1b;[2J'
      + ' C1 &#x9b;2J DEL &#x7f; bidi &#x202a;&#x202e;&#x2066;&#x2069; kept \u00e9\u200f\u2028.</title></channel></rss>';
    const path = join(dir, 'controls.xml');
    writeFileSync(path, document);
    const feed = parse(Buffer.from(document));
    for (const indent of [undefined, 2]) {
      const args = indent ? ['--pretty', path] : [path];
      const json = JSON.stringify(feed, null, indent);
      assert.deepEqual(await run(args), { status: 0, stdout: `${json}\n`, stderr: '' });
      const escaped = json.replace(/[\u007f-\u009f\u202a-\u202e\u2066-\u2069]/g,
        (char) => `\\u${char.charCodeAt(0).toString(16).padStart(4, '0')}`);
      assert.match(escaped, /C0 \\u001b\[2J C1 \\u009b2J DEL \\u007f bidi \\u202a\\u202e\\u2066\\u2069 kept \u00e9\u200f\u2028\./);
      // The terminal turns each line feed into CR LF.
      assert.deepEqual(await runOnTerminal(args), { status: 0, stdout: `${escaped.replaceAll('\n', '\r\n')}\r\n` });
    }
  } finally {
    rmSync(dir, { recursive: true });
  }
});

test('--help and --version print to standard output', async () => {
  const help = await run(['--help']);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: feedloom \[--source URI\] \[--json \| --summary\] \[--pretty\]/);
  assert.deepEqual(await run(['--version']), { status: 0, stdout: `${version}\n`, stderr: '' });
});

test('a usage error exits 2 with the reason and the usage text', async () => {
  const usage = (await run(['--help'])).stdout;
  const url = 'https://loom.example.org/';
  const timeoutWants = (given) => `--timeout wants a number of seconds above 0 and at most 2147483.647, not '${given}'`;
  const maxBytesWants = (given) => `--max-bytes wants a whole number of bytes from 1 to 4294967296, not '${given}'`;
  const limitWants = (given) => `--limit wants a whole number of entries from 1 to 9007199254740991, not '${given}'`;
  const cases = [
    [[], 'no input given'],
    [['a.xml', 'b.xml'], 'more than one input given'],
    [['--json', '--summary', samplePath], '--json and --summary exclude each other'],
    [['--summary', '--pretty', samplePath], '--summary and --pretty exclude each other'],
    [['--timeout', '0', url], timeoutWants('0')],
    [['--timeout', 'soon', url], timeoutWants('soon')],
    [['--timeout', '', url], timeoutWants('')],
    [['--timeout', '-5', url], timeoutWants('-5')],
    [['--timeout=-5', url], timeoutWants('-5')],
    // Past what setTimeout keeps (2^31 - 1 ms).
    [['--timeout', '1e10', url], timeoutWants('1e10')],
    [['--timeout', '2147483.648', url], timeoutWants('2147483.648')],
    [['--timeout', 'Infinity', url], timeoutWants('Infinity')],
    [['--max-bytes', '0', url], maxBytesWants('0')],
    [['--max-bytes', '-1', url], maxBytesWants('-1')],
    [['--max-bytes', '1.5', url], maxBytesWants('1.5')],
    [['--max-bytes', '4294967297', url], maxBytesWants('4294967297')],
    [['--limit', '0', samplePath], limitWants('0')],
    [['--limit', 'all', samplePath], limitWants('all')],
    [['--limit', '2.5', samplePath], limitWants('2.5')],
    [['--limit', '9007199254740992', samplePath], limitWants('9007199254740992')],
    [['--limit'], '--limit wants a value (N)'],
    [['--source'], '--source wants a value (URI)'],
    [['--header', 'X-Trace t1', url], "--header wants 'NAME: VALUE' with a header name before the colon, not 'X-Trace t1'"],
    [['--header', ': v', url], "--header wants 'NAME: VALUE' with a header name before the colon, not ': v'"],
    [['--header', 'X: a\nb', url], "--header wants 'NAME: VALUE' with a header name before the colon, not 'X: a\\u000ab'"],
    [['--etag', '"e"', samplePath], '--etag is for a URL, not a file or -'],
    [['--no-discover', '-'], '--no-discover is for a URL, not a file or -'],
    [['--json=yes', samplePath], '--json takes no value'],
    [['--recover=yes', samplePath], '--recover takes no value'],
    [['--bogus', samplePath], "unknown option '--bogus'"],
    [['--bogus=1', samplePath], "unknown option '--bogus'"],
    [['-x', samplePath], "unknown option '-x'"],
    // What the user typed is quoted with its controls escaped.
    [['--timeout', '\x1b[2J\x9b', url], timeoutWants('\\u001b[2J\\u009b')],
    [['--\x1b]0;x\x07', samplePath], "unknown option '--\\u001b]0;x\\u0007'"],
  ];
  for (const [args, reason] of cases) {
    assert.deepEqual(await run(args), { status: 2, stdout: '', stderr: `feedloom: ${reason}\n\n${usage}` }, reason);
  }
});

test('option values at the edges of their range are taken', async () => {
  const expected = { status: 0, stdout: asJson(parse(sample)), stderr: '' };
  const size = String(Buffer.byteLength(sample));
  for (const args of [['--timeout', '2147483.647', samplePath], ['--timeout', '0.0001', samplePath],
    ['--max-bytes', size, samplePath], [`--max-bytes=${size}`, samplePath], ['--max-bytes', '4294967296', samplePath],
    ['--limit', '9007199254740991', samplePath], ['--', '-']]) {
    assert.deepEqual(await run(args, sample), expected, args.join(' '));
  }
});

test('a document or file that fails exits 1 with the code and message', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-cli-'));
  try {
    const size = Buffer.byteLength(sample);
    const notFeed = join(dir, 'notes.txt');
    writeFileSync(notFeed, 'no markup here');
    const cases = [
      [['-'], '<feed xmlns="http://www.w3.org/2005/Atom"><title>cut',
        'standard input:1:53: GenericFailure: unable to parse XML: Parser error: Unexpected EOF during reading documented terminated at depth 2'],
      [['-'], '{"version": "https://jsonfeed.org/version/9", "title": "T", "items": []}', 'standard input: GenericFailure: unsupported version: https://jsonfeed.org/version/9'],
      [['-'], '{"version": "https://jsonfeed.org/version/1.1",\n "title": 7}',
        'standard input:2:12: GenericFailure: unable to parse JSON: invalid type: integer `7`, expected a string at line 2 column 12'],
      [['--source', 'nowhere', '-'], relativeFeed, 'standard input: GenericFailure: unable to parse XML: Url error: relative URL without a base'],
      [[notFeed], '', `${notFeed}: GenericFailure: unable to parse feed: no root element`],
      [['/nonexistent/feed.xml'], '', 'ENOENT: /nonexistent/feed.xml: no such file or directory'],
      [[dir], '', `EISDIR: ${dir}: is a directory, not a file`],
      [[join(dir, 'feed\x1b[2J.xml')], '', `ENOENT: ${dir}/feed\\u001b[2J.xml: no such file or directory`],
      [['--max-bytes', String(size - 1), samplePath], '', `TooLarge: ${samplePath}: larger than ${size - 1} bytes (--max-bytes); stopped reading`],
      [['--max-bytes', String(size - 1), '-'], sample, `TooLarge: standard input: larger than ${size - 1} bytes (--max-bytes); stopped reading`],
      // Control characters in the parser's message (here U+009B in a version) are escaped too.
      [['-'], '{"version": "https://jsonfeed.org/version/9\u009b", "title": "T", "items": []}',
        'standard input: GenericFailure: unsupported version: https://jsonfeed.org/version/9\\u009b'],
    ];
    for (const [args, stdin, message] of cases) {
      const expected = { status: 1, stdout: '', stderr: `feedloom: ${message}\n` };
      assert.deepEqual(await run(args, stdin), expected, message);
    }
  } finally {
    rmSync(dir, { recursive: true });
  }
});

describeHttp();

function describeHttp() {
  let server;
  let base;
  // No encoding declaration: only the Content-Type says the bytes are Latin-1.
  const latin1 = Buffer.from('<feed xmlns="http://www.w3.org/2005/Atom"><title>Caf\u00e9</title><id>urn:c</id></feed>',
    'latin1');
  const hops = 11;
  let endlessClosed;
  let sentHeaders;
  const answer = (status, headers, body) => (res) => {
    res.writeHead(status, headers);
    res.end(body);
  };
  const routes = {
    '/new/feed.atom': answer(200, { 'content-type': 'application/atom+xml' }, relativeFeed),
    '/old/path/feed': answer(301, { location: '/new/feed.atom' }),
    '/latin1': answer(200, { 'content-type': 'application/atom+xml; charset=iso-8859-1' }, latin1),
    '/latin1-unlabelled': answer(200, { 'content-type': 'application/atom+xml' }, latin1),
    '/loop/a': answer(302, { location: '/loop/b' }),
    '/loop/b': answer(307, { location: 'a' }),
    '/to-ftp': answer(301, { location: 'ftp://loom.example.org/feed' }),
    // A reason phrase that would clear the screen; Node's own server refuses
    // to send one, so it is written on the socket.
    '/bad-reason': (res) => {
      res.socket.end('HTTP/1.1 503 Gone\x1b[2J\x1b]0;pwned\x07\r\ncontent-length: 0\r\nconnection: close\r\n\r\n');
    },
    // Writes for as long as the connection stays open.
    '/endless': (res) => {
      res.writeHead(200, { 'content-type': 'application/rss+xml' });
      const chunk = Buffer.alloc(1 << 16, 0x61);
      const pump = () => {
        while (!res.destroyed && res.write(chunk));
      };
      endlessClosed = new Promise((resolve) => res.on('close', resolve));
      res.on('drain', pump);
      pump();
    },
    // 32 KiB on the wire, 32 MiB once inflated.
    '/gzip-bomb': (res) => {
      res.writeHead(200, { 'content-type': 'application/rss+xml', 'content-encoding': 'gzip' });
      res.end(gzipSync(Buffer.alloc(32 << 20, 0x20)));
    },
    '/not-a-feed': answer(200, { 'content-type': 'text/plain' }, 'no markup here'),
    // Answers 304 to the ETag it gives, and shows the headers it was sent.
    '/conditional': (res, req) => {
      if (req.headers['if-none-match'] === '"r1"') return answer(304, { etag: '"r1"' })(res);
      sentHeaders = req.headers;
      return answer(200, {
        'content-type': 'application/atom+xml', etag: '"r1"', 'last-modified': 'Mon, 21 Dec 2026 10:00:00 GMT',
      }, relativeFeed)(res);
    },
    '/page': answer(200, { 'content-type': 'text/html' },
      '<!doctype html><link rel=alternate type=application/atom+xml href=/new/feed.atom>'),
    // Never answers; the command's timeout ends the wait.
    '/slow': () => {},
    // Answers and then stalls in the body.
    '/stall': (res) => {
      res.writeHead(200, { 'content-type': 'application/rss+xml' });
      res.write('<rss version="2.0">');
    },
  };
  // /hop/0 -> /hop/1 -> ... -> /hop/21, the feed.
  for (let i = 0; i <= hops; i++) {
    routes[`/hop/${i}`] = i < hops ? answer(302, { location: `/hop/${i + 1}` }) : routes['/new/feed.atom'];
  }

  before(async () => {
    server = createServer((req, res) => {
      const route = routes[req.url];
      if (route) return route(res, req);
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not here');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
  });
  after(() => {
    server.closeAllConnections();
    server.close();
  });

  test('a URL is fetched, redirects followed, and the final URL is the source', async () => {
    const direct = await run([`${base}/new/feed.atom`]);
    const expected = asJson(parse(relativeFeed, `${base}/new/feed.atom`));
    assert.deepEqual(direct, { status: 0, stdout: expected, stderr: '' });
    assert.deepEqual(await run([`${base}/old/path/feed`]), { status: 0, stdout: expected, stderr: '' });
    assert.equal(JSON.parse(expected).entries[0].links[0].href, `${base}/new/e1`);
    // Ten redirects are followed.
    assert.deepEqual(await run([`${base}/hop/1`]),
      { status: 0, stdout: asJson(parse(relativeFeed, `${base}/hop/${hops}`)), stderr: '' });
    // --source wins over the URL.
    const given = await run(['--source', 'https://loom.example.org/', `${base}/new/feed.atom`]);
    assert.equal(JSON.parse(given.stdout).entries[0].links[0].href, 'https://loom.example.org/e1');
  });

  test('a failed fetch exits 1 and says what happened to which URL', { timeout: 60_000 }, async () => {
    const closed = createServer();
    await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = closed.address().port;
    await new Promise((resolve) => closed.close(resolve));
    const cases = [
      [[`${base}/missing`], `HTTPError: ${base}/missing answered 404 Not Found`],
      [[`${base}/bad-reason`], `HTTPError: ${base}/bad-reason answered 503 Gone\\u001b[2J\\u001b]0;pwned\\u0007`],
      [['--timeout', '0.2', `${base}/slow`],
        `TimeoutError: ${base}/slow: timed out after 0.2 s waiting for the first byte of the answer`],
      [['--timeout', '1', `${base}/stall`], `TimeoutError: ${base}/stall: timed out after 1 s reading the body (19 bytes read)`],
      [[`${base}/not-a-feed`], `${base}/not-a-feed: GenericFailure: unable to parse feed: no root element`],
      [[`http://127.0.0.1:${port}/`], `ECONNREFUSED: http://127.0.0.1:${port}/: connect ECONNREFUSED 127.0.0.1:${port}`],
      [[`${base}/loop/a`], `RedirectLoop: ${base}/loop/a: redirect loop: ${base}/loop/b leads back to ${base}/loop/a`],
      [[`${base}/hop/0`], `TooManyRedirects: ${base}/hop/0: more than 10 redirects`],
      [[`${base}/to-ftp`],
        `BadRedirect: ${base}/to-ftp redirects to 'ftp://loom.example.org/feed', which is not an http: or https: URL`],
      [['http://[loom/'], 'InvalidURL: http://[loom/: not an absolute http: or https: URL'],
      [[`${base}/page`, '--no-discover'], `${base}/page: GenericFailure: unable to parse feed: no root element`],
      [['--max-bytes', '100000', `${base}/endless`], `TooLarge: ${base}/endless: larger than 100000 bytes (--max-bytes); stopped reading`],
      [['--max-bytes', '1048576', `${base}/gzip-bomb`], `TooLarge: ${base}/gzip-bomb: larger than 1048576 bytes (--max-bytes); stopped reading`],
    ];
    for (const [args, message] of cases) {
      assert.deepEqual(await run(args), { status: 1, stdout: '', stderr: `feedloom: ${message}\n` }, message);
    }
    // The endless body's connection was closed, not read on.
    await endlessClosed;
  });

  test('a URL is fetched conditionally, with the headers given, from the page that names it', async () => {
    const fresh = await run(['--summary', '--last-modified', 'Sun, 20 Dec 2026 00:00:00 GMT',
      '--user-agent', 'Crawler/1', '--header', 'X-Trace: t1', '--header=Accept: application/atom+xml',
      `${base}/conditional`]);
    assert.equal(fresh.status, 0, fresh.stderr);
    assert.match(fresh.stdout, new RegExp(`^url: ${base}/conditional\netag: "r1"\n`
      + 'last-modified: Mon, 21 Dec 2026 10:00:00 GMT\n  undated {19}One\nAtom feed: R\nid: urn:r\nentries: 1\n$'));
    assert.equal(sentHeaders['user-agent'], `feedloom/${version} Crawler/1`);
    assert.equal(sentHeaders['if-modified-since'], 'Sun, 20 Dec 2026 00:00:00 GMT');
    assert.equal(sentHeaders['x-trace'], 't1');
    assert.equal(sentHeaders.accept, 'application/atom+xml');
    assert.deepEqual(await run(['--etag', '"r1"', `${base}/conditional`]),
      { status: 0, stdout: `${base}/conditional: not modified (304)\n`, stderr: '' });
    const discovered = await run(['--summary', `${base}/page`]);
    assert.equal(discovered.status, 0, discovered.stderr);
    assert.match(discovered.stdout, new RegExp(`^url: ${base}/new/feed.atom\ndiscovered from: ${base}/page\n  undated {19}One\nAtom feed: R\n`));
  });

  test('a response is decoded by the charset of its Content-Type', async () => {
    for (const [path, title] of [['/latin1', 'Caf\u00e9'], ['/latin1-unlabelled', 'Caf\ufffd']]) {
      const result = await run([`${base}${path}`]);
      assert.equal(result.status, 0, result.stderr);
      assert.deepEqual(JSON.parse(result.stdout).title, { contentType: 'text/plain', content: title }, path);
    }
  });
}

test('--sanitize cleans the HTML fields and resolves their links', async () => {
  const document = '<feed xmlns="http://www.w3.org/2005/Atom"><id>urn:s</id><entry><id>urn:s:1</id>'
    + '<content type="html">&lt;a href="p" onclick="x()"&gt;p&lt;/a&gt;&lt;script&gt;x()&lt;/script&gt;</content>'
    + '</entry></feed>';
  const result = await run(['--sanitize', '--source', 'http://s.example/f/', '-'], document);
  assert.equal(result.status, 0, result.stderr);
  const feed = JSON.parse(result.stdout);
  assert.equal(feed.entries[0].content.body, '<a href="http://s.example/f/p">p</a>');
  assert.equal(result.stdout, asJson(parse(document, 'http://s.example/f/', { sanitize: true })));
});
