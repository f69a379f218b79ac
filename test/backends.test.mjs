// The WebAssembly build gives what the native addon gives: the same feed
// objects, the same errors with the same code and message, for every
// document of the shared corpus, as a string and as bytes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const corpus = join(root, '..', 'shared', 'corpus');
const haveCorpus = existsSync(join(corpus, 'index.tsv'));
const haveWasm = existsSync(join(root, 'lib', 'wasm', 'feedloom.wasm'));
const haveNative = existsSync(join(root, 'build', 'Release', 'feedloom.node'));
const inCi = process.env.CI === 'true';

const buildsMissing = !haveWasm ? 'lib/wasm/feedloom.wasm is not built (npm run build:wasm)'
  : !haveNative ? 'build/Release/feedloom.node is not built' : false;
const reason = buildsMissing || (!haveCorpus && 'shared corpus not found beside the repository');
const load = () => ({
  native: require(join(root, 'build', 'Release', 'feedloom.node')),
  wasm: require(join(root, 'lib', 'wasm', 'index.js')),
});

// Random identifiers differ from run to run: compare them by shape only.
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const mask = (key, value) => (key === 'id' && typeof value === 'string' && uuid.test(value) ? '<uuid>' : value);

function outcome(parse, content) {
  try {
    const feed = parse(content, 'http://example.com/feeds/feed.xml');
    return { feed: JSON.stringify(feed, mask), dates: dateKinds(feed) };
  } catch (error) {
    return { error: [error.constructor.name, error.code, error.message] };
  }
}

// JSON text cannot tell a Date from its ISO string: count the Dates.
function dateKinds(value, count = { n: 0 }) {
  if (value instanceof Date) count.n += 1;
  else if (value && typeof value === 'object') for (const v of Object.values(value)) dateKinds(v, count);
  return count.n;
}

// Under CI a missing build or corpus fails the test instead of skipping it.
test('the WebAssembly build reads every corpus document as the native addon does',
  { skip: !inCi && reason }, () => {
    assert.equal(reason, false);
    const { native, wasm } = load();
    const rows = readFileSync(join(corpus, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
    let compared = 0;
    for (const row of rows) {
      const [path] = row.split('\t');
      const bytes = readFileSync(join(corpus, path));
      for (const content of [bytes.toString('utf8'), bytes]) {
        assert.deepEqual(outcome(wasm.parse, content), outcome(native.parse, content), path);
        compared += 1;
      }
    }
    assert.ok(compared > 0);
  });

// Documents damaged at random places with the bytes that matter to the
// readers (markup, references, quotes, NUL, UTF-8 lead and trail bytes):
// the texts, errors and repairs the corpus rarely holds.
test('the WebAssembly build reads damaged documents as the native addon does',
  { skip: !inCi && buildsMissing }, () => {
    assert.equal(buildsMissing, false);
    const { native, wasm } = load();
    const items = Array.from({ length: 12 }, (_, i) => `<item><title>t${i} &amp; caf\u00e9</title>`
      + `<link>https://example.org/${i}</link><pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate>`
      + `<description><![CDATA[<p>x</p>]]></description></item>`);
    const original = Buffer.from('<?xml version="1.0" encoding="utf-8"?><rss version="2.0"><channel>'
      + `<title>S</title>${items.join('')}</channel></rss>`);
    const json = Buffer.from(JSON.stringify({ version: 'https://jsonfeed.org/version/1.1', title: 'J\u20ac',
      items: [{ id: '1', content_html: '<p>a</p>', date_published: '2020-01-02T03:04:05Z' }] }));
    const noise = [0x3c, 0x3e, 0x26, 0x3b, 0x22, 0x7b, 0x7d, 0x00, 0x80, 0xbf, 0xc3, 0xe2, 0xf0, 0xff, 0x0a];
    let seed = 7;
    const random = (n) => {
      seed = (seed * 1103515245 + 12345) >>> 0;
      return seed % n;
    };
    for (let round = 0; round < 3000; round++) {
      const bytes = Buffer.from(round % 3 === 0 ? json : original);
      for (let k = 1 + random(6); k > 0; k--) bytes[random(bytes.length)] = noise[random(noise.length)];
      for (const content of [bytes, bytes.toString('utf8')]) {
        assert.deepEqual(outcome(wasm.parse, content), outcome(native.parse, content), bytes.toString('latin1'));
      }
    }
  });
