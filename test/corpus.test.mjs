// Robustness over the shared feed corpus: every document parses or fails with
// one of the parser's own messages; none crashes the process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from './support/feedloom.mjs';

const corpus = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'corpus');
const present = existsSync(join(corpus, 'index.tsv'));
// Under CI a missing corpus fails these tests: a skip would pass unseen.
const underCi = process.env.CI === 'true' || process.env.CI === '1';
const skip = !present && !underCi && `shared corpus not found at ${corpus}`;

const knownPrefixes = [
  'unable to parse feed: ',
  'unable to parse JSON: ',
  'unable to parse XML: Parser error: ',
  'unable to parse XML: Url error: ',
  'unsupported version: ',
];

function walk(kinds, asBytes) {
  const rows = readFileSync(join(corpus, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
  const counts = { parsed: 0, failed: 0, byMessage: new Map() };
  for (const row of rows) {
    const [path, , kind] = row.split('\t');
    if (!kinds.includes(kind)) continue;
    // As bytes the document's own encoding is detected; as a string it is
    // read as UTF-8 whatever it declares.
    const text = asBytes ? readFileSync(join(corpus, path)) : readFileSync(join(corpus, path), 'utf8');
    try {
      const feed = parse(text, 'http://example.com/feeds/feed.xml');
      assert.equal(typeof feed.id, 'string', path);
      assert.ok(feed.id.length > 0, path);
      assert.ok(Array.isArray(feed.entries), path);
      for (const entry of feed.entries) assert.ok(entry.id.length > 0, path);
      counts.parsed += 1;
    } catch (error) {
      if (error instanceof assert.AssertionError) throw error;
      assert.equal(error.code, 'GenericFailure', `${path}: ${error.message}`);
      assert.ok(knownPrefixes.some((p) => error.message.startsWith(p)), `${path}: ${error.message}`);
      counts.failed += 1;
      const key = error.message.replace(/ at line \d+ column \d+$/, '').slice(0, 60);
      counts.byMessage.set(key, (counts.byMessage.get(key) ?? 0) + 1);
    }
  }
  return counts;
}

for (const kind of ['atom', 'json', 'rss2', 'rss09x', 'rss1', 'other/unknown']) for (const asBytes of [false, true]) {
  const how = asBytes ? 'as bytes' : 'as strings';
  test(`corpus ${kind} documents ${how} parse or fail cleanly`, { skip }, (t) => {
    assert.ok(present, `shared corpus not found at ${corpus} (under CI the corpus must be there)`);
    const counts = walk([kind], asBytes);
    t.diagnostic(`${kind} ${how}: ${counts.parsed} parsed, ${counts.failed} failed`);
    for (const [message, n] of [...counts.byMessage].sort((a, b) => b[1] - a[1]).slice(0, 8)) {
      t.diagnostic(`  ${n} x ${message}`);
    }
    assert.ok(counts.parsed + counts.failed > 0);
  });
}
