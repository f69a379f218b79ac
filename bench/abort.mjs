// How soon parseAsync gives up once its AbortSignal fires, on the 34 MB
// Atom feed of async_feeds.mjs: the time from abort() to the rejection,
// for a call aborted right after it was made and one aborted while it
// reads, given as a string and as a Buffer (median and maximum of ROUNDS);
// then 64 calls queued on one signal and aborted at once: the time until
// all have rejected and until an fs.readFile issued after the abort is
// done, next to the time of one whole parseAsync of the feed.
//
//   node bench/abort.mjs [ENTRIES]    (default 52000, about 34 MB)
import { readFile } from 'node:fs/promises';
import { setMaxListeners } from 'node:events';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { parseAsync } from '../lib/index.mjs';
import { atomFeed, megabytes } from './async_feeds.mjs';

const ENTRIES = Number(process.argv[2] ?? 52000);
const ROUNDS = 20;
const SOURCE = 'https://loom.example.org/feed.atom';

const ms = (x) => x.toFixed(2);
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];

// Milliseconds from abort() to the rejection of one call, aborted `delayMs`
// after it was made.
async function abortOnce(doc, delayMs) {
  const controller = new AbortController();
  const promise = parseAsync(doc, SOURCE, { signal: controller.signal });
  if (delayMs > 0) await sleep(delayMs);
  const start = performance.now();
  controller.abort();
  try {
    await promise;
  } catch {
    return performance.now() - start;
  }
  throw new Error('the aborted call resolved');
}

const text = atomFeed(ENTRIES);
const bytes = Buffer.from(text);
await parseAsync(text, SOURCE);
const wholeTimes = [];
for (let i = 0; i < 5; i++) {
  const start = performance.now();
  await parseAsync(bytes, SOURCE);
  wholeTimes.push(performance.now() - start);
}
const whole = median(wholeTimes);
console.log(`Atom feed of ${ENTRIES} entries, ${megabytes(text).toFixed(1)} MB; `
  + `a whole parseAsync of the Buffer takes ${ms(whole)} ms (median of 5)`);
console.log('| input | aborted | abort() to rejection, median (ms) | max (ms) |');
console.log('|---|---|---|---|');
for (const [name, doc] of [['string', text], ['Buffer', bytes]]) {
  for (const [when, delayMs] of [['right after the call', 0], ['after 50 ms of reading', 50]]) {
    const times = [];
    for (let i = 0; i < ROUNDS; i++) times.push(await abortOnce(doc, delayMs));
    console.log(`| ${name} | ${when} | ${ms(median(times))} | ${ms(Math.max(...times))} |`);
  }
}

const queued = [];
const unblocked = [];
const aborting = [];
for (let round = 0; round < 5; round++) {
  const controller = new AbortController();
  setMaxListeners(64, controller.signal);
  const calls = Array.from({ length: 64 }, () => parseAsync(bytes, SOURCE, { signal: controller.signal }));
  const start = performance.now();
  controller.abort();
  aborting.push(performance.now() - start);
  const read = readFile(fileURLToPath(import.meta.url)).then(() => performance.now() - start);
  const settled = Promise.allSettled(calls).then(() => performance.now() - start);
  unblocked.push(await read);
  queued.push(await settled);
}
console.log();
console.log('64 calls of the Buffer on one signal, aborted at once (median of 5):');
console.log(`- abort() itself returned after ${ms(median(aborting))} ms`);
console.log(`- all 64 rejected after ${ms(median(queued))} ms`);
console.log(`- an fs.readFile issued after the abort done after ${ms(median(unblocked))} ms`);
