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

function skipReason() {
  if (!haveWasm) return 'lib/wasm/feedloom.wasm is not built (npm run build:wasm)';
  if (!haveNative) return 'build/Release/feedloom.node is not built';
  if (!haveCorpus) return 'shared corpus not found beside the repository';
  return false;
}
const reason = skipReason();
if (reason && inCi) {
  test('both backends and the corpus are present under CI', () => assert.fail(reason));
}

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

test('the WebAssembly build reads every corpus document as the native addon does',
  { skip: !inCi && reason }, () => {
    const native = require(join(root, 'build', 'Release', 'feedloom.node'));
    const wasm = require(join(root, 'lib', 'wasm', 'index.js'));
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
