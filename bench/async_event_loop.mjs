// How long parse and parseAsync block the event loop on a large Atom feed,
// given as a string and as a Buffer (perf_hooks.monitorEventLoopDelay: max
// and p99 delay), and the throughput
// of 1, 4 and 16 parseAsync calls in flight on a medium feed (the median of
// five runs).
//
//   node bench/async_event_loop.mjs [ENTRIES]    (default 52000, about 34 MB)
//
// The pool size is UV_THREADPOOL_SIZE (libuv's default is 4).
import { monitorEventLoopDelay } from 'node:perf_hooks';
import { setTimeout as sleep } from 'node:timers/promises';
import { parse, parseAsync } from '../lib/index.mjs';
import { atomFeed, megabytes } from './async_feeds.mjs';

const ENTRIES = Number(process.argv[2] ?? 52000);
const ROUNDS = 10;
const SOURCE = 'https://loom.example.org/feed.atom';

const ms = (ns) => (ns / 1e6).toFixed(1);

// Runs `call` ROUNDS times with a pause between calls, while a 1 ms timer
// records how late the event loop runs it.
async function blocking(call) {
  const histogram = monitorEventLoopDelay({ resolution: 1 });
  histogram.enable();
  let total = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const start = performance.now();
    await call();
    total += performance.now() - start;
    await sleep(50);
  }
  histogram.disable();
  return { max: ms(histogram.max), p99: ms(histogram.percentile(99)), perCall: (total / ROUNDS).toFixed(0) };
}

// Feeds per second with `inFlight` calls kept running until `total` are
// done: the median of five runs.
async function throughput(doc, inFlight, total) {
  const rates = [];
  for (let run = 0; run < 5; run++) {
    let started = 0;
    const start = performance.now();
    const lane = async () => {
      while (started < total) {
        started++;
        await parseAsync(doc, SOURCE);
      }
    };
    await Promise.all(Array.from({ length: inFlight }, lane));
    rates.push(total / ((performance.now() - start) / 1000));
  }
  return rates.sort((a, b) => a - b)[2];
}

const big = atomFeed(ENTRIES);
parse(big, SOURCE);
await parseAsync(big, SOURCE);
console.log(`Atom feed of ${ENTRIES} entries, ${megabytes(big).toFixed(1)} MB, ${ROUNDS} calls each`);
console.log('| call | event-loop delay max (ms) | p99 (ms) | time per call (ms) |');
console.log('|---|---|---|---|');
const bigBytes = Buffer.from(big);
const calls = [
  ['`parse`', () => parse(big, SOURCE)],
  ['`parseAsync`', () => parseAsync(big, SOURCE)],
  ['`parse` of a Buffer', () => parse(bigBytes, SOURCE)],
  ['`parseAsync` of a Buffer', () => parseAsync(bigBytes, SOURCE)],
];
for (const [name, call] of calls) {
  const r = await blocking(call);
  console.log(`| ${name} | ${r.max} | ${r.p99} | ${r.perCall} |`);
}

const medium = atomFeed(1000);
const total = 80;
for (let i = 0; i < 20; i++) parse(medium, SOURCE);
const syncRates = [];
for (let run = 0; run < 5; run++) {
  const syncStart = performance.now();
  for (let i = 0; i < total; i++) parse(medium, SOURCE);
  syncRates.push(total / ((performance.now() - syncStart) / 1000));
}
const syncRate = syncRates.sort((a, b) => a - b)[2];
console.log();
console.log(`Atom feed of 1000 entries, ${megabytes(medium).toFixed(2)} MB; `
  + `UV_THREADPOOL_SIZE=${process.env.UV_THREADPOOL_SIZE ?? '4 (default)'}`);
console.log('| calls in flight | feeds/s | MB/s |');
console.log('|---|---|---|');
console.log(`| \`parse\` in a loop | ${syncRate.toFixed(0)} | ${(syncRate * megabytes(medium)).toFixed(0)} |`);
await throughput(medium, 4, 40);
for (const inFlight of [1, 4, 16]) {
  const rate = await throughput(medium, inFlight, total);
  console.log(`| ${inFlight} | ${rate.toFixed(0)} | ${(rate * megabytes(medium)).toFixed(0)} |`);
}
