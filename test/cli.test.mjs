// The feedloom command: files, standard input and http URLs served from
// 127.0.0.1, its JSON and summary output, exit statuses and messages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { parse } from './support/feedloom.mjs';

const bin = fileURLToPath(new URL('../bin/feedloom.mjs', import.meta.url));
const samplePath = fileURLToPath(new URL('../examples/sample.atom', import.meta.url));
const sample = readFileSync(samplePath, 'utf8');
const { version } = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8'));

const byteInput = (() => {
  try {
    parse(Buffer.from('{}'));
  } catch (error) {
    return error.code !== 'StringExpected';
  }
  return true;
})();

// Runs the command; resolves to its exit status and both outputs.
function run(args, stdin = '') {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [bin, ...args], { stdio: 'pipe' });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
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

test('a reader that closes the output early ends the command quietly', async () => {
  const entries = Array.from({ length: 20000 }, (_, i) => `<entry><id>urn:${i}</id><title>${i}</title></entry>`);
  const child = spawn(process.execPath, [bin, '--pretty', '-'], { stdio: 'pipe' });
  const err = [];
  child.stderr.on('data', (chunk) => err.push(chunk));
  child.stdout.once('data', () => child.stdout.destroy());
  child.stdin.end(`<feed xmlns="http://www.w3.org/2005/Atom">${entries.join('')}</feed>`);
  const status = await new Promise((resolve) => child.on('close', resolve));
  assert.deepEqual({ status, stderr: Buffer.concat(err).toString() }, { status: 0, stderr: '' });
});

test('standard input is read for -, with --source as the base of links', async () => {
  const source = 'https://loom.example.org/a/feed.atom';
  const result = await run(['--source', source, '-'], relativeFeed);
  assert.deepEqual(result, { status: 0, stdout: asJson(parse(relativeFeed, source)), stderr: '' });
  assert.equal(JSON.parse(result.stdout).entries[0].links[0].href, 'https://loom.example.org/a/e1');
});

test('--summary prints the format, title, links, entry count and first entries', async () => {
  const result = await run(['--summary', samplePath]);
  assert.equal(result.status, 0);
  assert.equal(result.stdout, [
    'Atom feed: Loom Journal',
    'id: tag:loom.example.org,2026:journal',
    'updated: 2026-12-08T17:00:00.000Z',
    'link: https://loom.example.org/journal/ (alternate)',
    'link: https://loom.example.org/journal/feed.atom (self)',
    'entries: 3',
    '  2026-12-08T17:00:00.000Z  Podcast: the shuttle',
    '  2026-12-01T08:30:00.000Z  Setting the warp &amp; reading the draft',
    '  2026-11-20T08:00:00.000Z  Open studio in January',
    '',
  ].join('\n'));
  // Past ten entries the rest is counted; undated, untitled entries say so.
  const entries = Array.from({ length: 12 }, (_, i) => `<entry><id>urn:${i}</id></entry>`).join('');
  const many = await run(['--summary', '-'], `<feed xmlns="http://www.w3.org/2005/Atom">${entries}</feed>`);
  const lines = many.stdout.split('\n');
  assert.match(lines[0], /^Atom feed: \(untitled\)$/);
  assert.equal(lines[2], 'entries: 12');
  assert.equal(lines[3], `  ${'undated'.padEnd(24)}  (untitled)`);
  assert.equal(lines[13], '  ... and 2 more');
});

test('--help and --version print to standard output', async () => {
  const help = await run(['--help']);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: feedloom \[--source URI\] \[--json \| --summary\] \[--pretty\]/);
  assert.deepEqual(await run(['--version']), { status: 0, stdout: `${version}\n`, stderr: '' });
});

test('a usage error exits 2 with the reason and the usage text', async () => {
  const usage = (await run(['--help'])).stdout;
  const cases = [
    [[], 'no input given'],
    [['a.xml', 'b.xml'], 'more than one input given'],
    [['--json', '--summary', samplePath], '--json and --summary exclude each other'],
    [['--timeout', '0', 'https://loom.example.org/'], "--timeout wants a positive number of seconds, not '0'"],
    [['--timeout', 'soon', 'https://loom.example.org/'], "--timeout wants a positive number of seconds, not 'soon'"],
    [['--source'], "Option '--source <value>' argument missing"],
  ];
  for (const [args, reason] of cases) {
    assert.deepEqual(await run(args), { status: 2, stdout: '', stderr: `feedloom: ${reason}\n\n${usage}` }, reason);
  }
  const unknown = await run(['--bogus', samplePath]);
  assert.equal(unknown.status, 2);
  assert.match(unknown.stderr, /^feedloom: Unknown option '--bogus'/);
});

test('a document or file that fails exits 1 with the code and message', async () => {
  const cases = [
    [['-'], '<feed xmlns="http://www.w3.org/2005/Atom"><title>cut',
      'GenericFailure: unable to parse XML: Parser error: Unexpected EOF during reading documented terminated at depth 2'],
    [['-'], '{"version": "https://jsonfeed.org/version/9", "title": "T", "items": []}', 'GenericFailure: unsupported version: https://jsonfeed.org/version/9'],
    [['--source', 'nowhere', '-'], relativeFeed, 'GenericFailure: unable to parse XML: Url error: relative URL without a base'],
    [['/nonexistent/feed.xml'], '', "ENOENT: no such file or directory, open '/nonexistent/feed.xml'"],
  ];
  for (const [args, stdin, message] of cases) {
    const expected = { status: 1, stdout: '', stderr: `feedloom: ${message}\n` };
    assert.deepEqual(await run(args, stdin), expected, message);
  }
});

describeHttp();

function describeHttp() {
  let server;
  let base;
  const latin1 = Buffer.from('<?xml version="1.0" encoding="iso-8859-1"?>'
    + '<feed xmlns="http://www.w3.org/2005/Atom"><title>Caf\u00e9</title><id>urn:c</id></feed>', 'latin1');
  const routes = {
    '/new/feed.atom': (res) => {
      res.writeHead(200, { 'content-type': 'application/atom+xml' });
      res.end(relativeFeed);
    },
    '/old/path/feed': (res) => {
      res.writeHead(301, { location: '/new/feed.atom' });
      res.end();
    },
    '/latin1': (res) => {
      res.writeHead(200, { 'content-type': 'application/atom+xml; charset=iso-8859-1' });
      res.end(latin1);
    },
    // Never answers; the command's timeout ends the wait.
    '/slow': () => {},
  };

  before(async () => {
    server = createServer((req, res) => {
      const route = routes[req.url];
      if (route) return route(res);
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
    // --source wins over the URL.
    const given = await run(['--source', 'https://loom.example.org/', `${base}/new/feed.atom`]);
    assert.equal(JSON.parse(given.stdout).entries[0].links[0].href, 'https://loom.example.org/e1');
  });

  test('an HTTP error status, a timeout and a refused connection exit 1', async () => {
    assert.deepEqual(await run([`${base}/missing`]),
      { status: 1, stdout: '', stderr: `feedloom: HTTPError: ${base}/missing answered 404 Not Found\n` });
    assert.deepEqual(await run(['--timeout', '0.2', `${base}/slow`]),
      { status: 1, stdout: '', stderr: `feedloom: TimeoutError: no answer from ${base}/slow within 0.2 s\n` });

    const closed = createServer();
    await new Promise((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = closed.address().port;
    await new Promise((resolve) => closed.close(resolve));
    assert.deepEqual(await run([`http://127.0.0.1:${port}/`]), {
      status: 1,
      stdout: '',
      stderr: `feedloom: ECONNREFUSED: http://127.0.0.1:${port}/: connect ECONNREFUSED 127.0.0.1:${port}\n`,
    });
  });

  test('a response in a non-UTF-8 charset is read by its Content-Type',
    { skip: !byteInput && 'parse takes no bytes yet, so the command can only pass UTF-8 text' }, async () => {
      const result = await run([`${base}/latin1`]);
      assert.equal(result.status, 0, result.stderr);
      assert.deepEqual(JSON.parse(result.stdout).title, { contentType: 'text/plain', content: 'Caf\u00e9' });
    });
}
