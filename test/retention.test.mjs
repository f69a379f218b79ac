// What a kept value of a parse result holds alive: an entry's id keeps at
// most its own entry's texts, a feed field at most the feed's own texts,
// never the whole document's. V8 substrings of 13 or more characters are
// slices that keep their parent string alive, so this is about which
// string the texts are cut from.
//
// The heap is measured after full collections, which needs --expose-gc: when
// the test runner has no `gc`, the measurement runs in a child process that
// has it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import v8 from 'node:v8';
import { parse } from './support/feedloom.mjs';

const PARSES = 40;
const ITEMS = 1000;
const KEPT = 617;  // the entry whose id is kept from every parse

function document() {
  const items = [];
  for (let i = 0; i < ITEMS; i++) {
    items.push({
      id: `https://example.org/posts/${i}`,
      url: `https://example.org/posts/${i}/page`,
      title: `Post number ${i} about warp and weft`,
      // Some entries beyond Latin-1, some within it, most ASCII: each width
      // of string.
      content_html: `<p>${'Body text of a post, long enough to matter. '.repeat(20)}`
        + `${i % 3 === 0 ? '\u2014' : i % 3 === 1 ? 'caf\u00e9' : ''}</p>`,
      tags: ['weaving', `topic-${i % 17}`],
    });
  }
  return JSON.stringify({ version: 'https://jsonfeed.org/version/1.1',
    title: 'Weaving notes from the workshop', items });
}

function heapUsed() {
  globalThis.gc();
  globalThis.gc();
  return v8.getHeapStatistics().used_heap_size;
}

// In a frame of its own, so that no register still holds the last feed
// when the heap is measured.
function keepFrom(text, kept) {
  const feed = parse(text);
  kept.push(feed.entries[KEPT].id, feed.title.content);
}

// Parses the document PARSES times, keeping one entry id and the feed title
// of each parse; returns the heap growth and the sizes it is bounded by.
function measure() {
  const text = document();
  const sample = parse(text);
  const entryChars = JSON.stringify(sample.entries[KEPT]).length;
  const feedChars = JSON.stringify({ ...sample, entries: [] }).length;
  const feedTextChars = JSON.stringify(sample).length;
  // Warm-up: the builder's compiled code and the engine's caches are not
  // part of what a result keeps.
  for (let i = 0; i < 5; i++) parse(text);
  const kept = [];
  const before = heapUsed();
  for (let i = 0; i < PARSES; i++) keepFrom(text, kept);
  const growth = heapUsed() - before;
  return { growth, entryChars, feedChars, feedTextChars, kept };
}

function measured() {
  if (typeof globalThis.gc === 'function') return measure();
  const child = spawnSync(process.execPath,
    ['--expose-gc', fileURLToPath(import.meta.url)],
    { env: { ...process.env, FEEDLOOM_RETENTION_CHILD: '1' }, encoding: 'utf8' });
  assert.equal(child.status, 0, child.stderr);
  return JSON.parse(child.stdout);
}

if (process.env.FEEDLOOM_RETENTION_CHILD === '1') {
  process.stdout.write(JSON.stringify(measure()));
} else {
  test('kept entry ids and feed fields hold only their own texts alive', () => {
    const { growth, entryChars, feedChars, feedTextChars, kept } = measured();
    for (let i = 0; i < PARSES; i++) {
      assert.equal(kept[2 * i], `https://example.org/posts/${KEPT}`);
      assert.equal(kept[2 * i + 1], 'Weaving notes from the workshop');
    }
    // Each parse may keep one entry's string and the feed's own string, two
    // bytes a character at most, plus the kept slices; 1 MiB covers what
    // the collector leaves over. Keeping the whole feed's text instead would
    // cost feedTextChars bytes or more per parse, far above.
    const bound = PARSES * 2 * (entryChars + feedChars + 256) + (1 << 20);
    assert.ok(PARSES * feedTextChars > 4 * bound, 'the document is large enough to tell');
    assert.ok(growth < bound,
      `heap grew by ${growth} bytes for ${PARSES} kept ids, bound ${bound}`);
  });
}
