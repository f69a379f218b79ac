// The addon in several JavaScript environments at once: two worker threads
// load it side by side and parse concurrently with the main thread.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Worker } from 'node:worker_threads';
import { parse } from './support/feedloom.mjs';

const entry = new URL('./support/feedloom.mjs', import.meta.url).href;

// Each worker loads the module itself, parses a feed of its own many times
// and posts back the last result (Dates and all, by structured clone).
const workerSource = `
  const { parentPort, workerData } = require('node:worker_threads');
  import(workerData.entry).then(({ parse, FeedType }) => {
    const { name } = workerData;
    const items = Array.from({ length: 200 }, (_, i) => ({
      id: name + '-' + i,
      title: name + ' \\u00e9 ' + i,
      date_published: new Date(Date.UTC(2020, 0, 1, 0, 0, i)).toISOString(),
    }));
    const text = JSON.stringify({ version: 'https://jsonfeed.org/version/1', title: name, items });
    let feed;
    for (let round = 0; round < 50; round++) feed = parse(text, 'https://example.org/' + name);
    let error;
    try { parse(42); } catch (e) { error = { code: e.code, message: e.message }; }
    parentPort.postMessage({ feed, error, feedType: FeedType.JSON });
  });
`;

function run(name) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(workerSource, { eval: true, workerData: { entry, name } });
    worker.once('message', resolve);
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code !== 0) reject(new Error(`worker ${name} exited with ${code}`));
    });
  });
}

test('two workers load the addon and parse at the same time as the main thread', async () => {
  const pending = [run('left'), run('right')];
  const text = JSON.stringify({ version: 'https://jsonfeed.org/version/1', title: 'main', items: [] });
  for (let i = 0; i < 50; i++) assert.equal(parse(text).title.content, 'main');
  const results = await Promise.all(pending);

  for (const [i, name] of ['left', 'right'].entries()) {
    const { feed, error, feedType } = results[i];
    assert.equal(feedType, 'JSON');
    assert.deepEqual(error, {
      code: 'StringExpected',
      message: 'Failed to convert JavaScript value `42` into a string',
    });
    assert.equal(feed.feedType, 'JSON');
    assert.equal(feed.title.content, name);
    assert.equal(feed.entries.length, 200);
    feed.entries.forEach((e, k) => {
      assert.equal(e.id, `${name}-${k}`);
      assert.deepEqual(e.title, { contentType: 'text/plain', content: `${name} \u00e9 ${k}` });
      assert.equal(e.published.getTime(), Date.UTC(2020, 0, 1, 0, 0, k));
    });
  }
  // The main thread's module still works after the workers have gone.
  assert.equal(parse(text).feedType, 'JSON');
});
