// parseAsync and its AbortSignal: an abort stops the reading on the pool,
// takes calls still queued off the queue and, whenever it comes before the
// promise settles, rejects with the AbortError. What these tests compare is
// the order in which things settle, never a duration: a call that is read
// in full would settle after the reference call each of them races with.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getEventListeners, setMaxListeners } from 'node:events';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { nativeOnly, parseAsync } from './support/feedloom.mjs';
import { runWorker } from './support/worker.mjs';

// The WebAssembly build reads at once on the calling thread: it never
// queues, never listens to a signal, and there is nothing to stop.
const onPool = { skip: nativeOnly('reads on the calling thread and settles the call before it returns') };

const ATOM = 'http://www.w3.org/2005/Atom';

function entries(count) {
  const parts = [];
  for (let i = 0; i < count; i++) {
    parts.push(`<entry><id>urn:e:${i}</id><title>Entry ${i}</title><link href="/e/${i}"/>`
      + '<updated>2026-01-01T00:00:00Z</updated>'
      + `<summary type="html">&lt;p&gt;Entry ${i} of a long feed&lt;/p&gt;</summary></entry>`);
  }
  return parts.join('');
}

// A feed of `count` entries, and one of the same entries inside an element
// that the reader skips: read at the same cost or less, built at none, so
// that it settles once the reading alone is done.
const feedOf = (count) => `<feed xmlns="${ATOM}"><title>t</title>${entries(count)}</feed>`;
const skippedOf = (count) => `<feed xmlns="${ATOM}"><title>t</title>`
  + `<x:skipped xmlns:x="urn:x">${entries(count)}</x:skipped></feed>`;

function isAbortError(error, reason) {
  assert.equal(error.name, 'AbortError');
  assert.equal(error.code, 'ABORT_ERR');
  assert.equal(error.message, 'The operation was aborted');
  assert.equal(error.cause, reason);
  return true;
}

// Settles to [label, outcome] so that the order of several can be seen.
const labelled = (label, promise) => promise.then(
  (feed) => ({ label, feed }),
  (error) => ({ label, error }));

test('an abort stops the reading: the call rejects before a read of the same bytes ends', onPool, async () => {
  const count = 60000;
  const doc = Buffer.from(feedOf(count));
  const skipped = Buffer.from(skippedOf(count));
  for (const reason of ['first', 'second']) {
    // The aborted call reads while the reference call is made.
    const controller = new AbortController();
    const aborted = labelled('aborted', parseAsync(doc, null, { signal: controller.signal }));
    const reference = labelled('reference', parseAsync(skipped));
    controller.abort(reason);
    const first = await Promise.race([aborted, reference]);
    assert.equal(first.label, 'aborted', reason);
    isAbortError(first.error, reason);
    assert.equal((await reference).feed.entries.length, 0);
  }
});

test('an abort takes queued calls off the queue, so later pool work is not stuck behind them', onPool, async () => {
  const doc = feedOf(5000);
  const skipped = Buffer.from(skippedOf(60000));
  const controller = new AbortController();
  setMaxListeners(64, controller.signal);
  const calls = Array.from({ length: 64 }, () => parseAsync(doc, null, { signal: controller.signal }));
  const outcomes = Promise.allSettled(calls);
  assert.equal(getEventListeners(controller.signal, 'abort').length, 64);
  // The pool takes work in order: the reference call would run before the
  // file is read even if the calls ahead of both were read in full.
  const reference = labelled('reference', parseAsync(skipped));
  controller.abort();
  const read = labelled('readFile', readFile(fileURLToPath(import.meta.url), 'utf8'));
  const first = await Promise.race([read, reference]);
  assert.equal(first.label, 'readFile');
  assert.match(first.feed, /^\/\/ parseAsync and its AbortSignal/);
  for (const outcome of await outcomes) {
    assert.equal(outcome.status, 'rejected');
    isAbortError(outcome.reason, controller.signal.reason);
  }
  assert.equal((await reference).feed.entries.length, 0);
});

test('an abort frees the copies of the document that queued calls hold, before it returns', onPool, async () => {
  const doc = Buffer.from(feedOf(40000));
  const poolSize = Number(process.env.UV_THREADPOOL_SIZE ?? 4);
  const count = poolSize + 8;
  const controller = new AbortController();
  setMaxListeners(count, controller.signal);
  const calls = Array.from({ length: count }, () => parseAsync(doc, null, { signal: controller.signal }));
  const outcomes = Promise.allSettled(calls);
  const before = process.memoryUsage.rss();
  controller.abort();
  const freed = before - process.memoryUsage.rss();
  // The 8 calls that no pool thread had taken let go of their copies (a
  // call that kept its copy until it settled would free none here); three
  // of them is the bound, for what else the process does meanwhile (on a
  // loaded machine 3.98 copies were seen freed).
  assert.ok(freed >= 3 * doc.length, `${freed} bytes freed, copies of ${doc.length}`);
  for (const outcome of await outcomes) isAbortError(outcome.reason, controller.signal.reason);
});

test('an abort after the reading, before the feed is built, still rejects', onPool, async () => {
  const controller = new AbortController();
  const promise = parseAsync(feedOf(200), null, { signal: controller.signal });
  // Hold the JavaScript thread while the pool reads the small feed, so
  // that the abort comes once its completion is waiting.
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 200);
  controller.abort('late');
  await assert.rejects(promise, (error) => isAbortError(error, 'late'));
});

test('each call takes its abort listener off the signal when it settles', onPool, async () => {
  const controller = new AbortController();
  const { signal } = controller;
  const small = feedOf(3);
  const pending = [parseAsync(small, null, { signal }), parseAsync(small, null, { signal })];
  assert.equal(getEventListeners(signal, 'abort').length, 2);
  for (const feed of await Promise.all(pending)) assert.equal(feed.entries.length, 3);
  assert.equal(getEventListeners(signal, 'abort').length, 0);
  // Also a call that failed, and calls that the abort ended.
  await assert.rejects(parseAsync('<feed', null, { signal }), { code: 'GenericFailure' });
  const aborted = [parseAsync(small, null, { signal }), parseAsync(small, null, { signal })]
    .map((promise) => assert.rejects(promise, { name: 'AbortError' }));
  controller.abort();
  await Promise.all(aborted);
  assert.equal(getEventListeners(signal, 'abort').length, 0);
});

// A worker that starts calls with signals, aborts some of them and ends at
// once, by process.exit or by terminate() from here, while the calls and
// their listeners are still live.
const workerSource = `
  const { parentPort, workerData } = require('node:worker_threads');
  import(workerData.entry).then(({ parseAsync }) => {
    const controllers = Array.from({ length: 8 }, () => new AbortController());
    for (const { signal } of controllers) parseAsync(workerData.doc, null, { signal }).catch(() => {});
    controllers[0].abort();
    controllers[7].abort();
    if (workerData.how === 'exit') process.exit(3);
    parentPort.postMessage('started');
  });
`;


test('a worker that ends while its calls listen to their signals leaves the process running', onPool, async () => {
  const doc = feedOf(20000);
  assert.deepEqual(await Promise.all([runWorker(workerSource, 'exit', doc), runWorker(workerSource, 'terminate', doc)]), [3, 1]);
  const controller = new AbortController();
  const feed = await parseAsync(feedOf(2), null, { signal: controller.signal });
  assert.equal(feed.entries.length, 2);
});

test('a signal whose addEventListener is not callable or throws', onPool, async () => {
  const small = feedOf(1);
  const uncallable = new AbortController().signal;
  Object.defineProperty(uncallable, 'addEventListener', { value: 5 });
  // Not listened to: the call still checks the signal when it settles.
  assert.equal((await parseAsync(small, null, { signal: uncallable })).entries.length, 1);
  const boom = new Error('boom');
  const throwing = new AbortController().signal;
  Object.defineProperty(throwing, 'addEventListener', { value: () => { throw boom; } });
  await assert.rejects(parseAsync(small, null, { signal: throwing }), (error) => error === boom);
});
