// Many feeds on many cores: the throughput of the Piscina recipe in
// examples/ with 1, 2, 4 and all cores, next to parseAsync on libuv's pool
// of as many threads (UV_THREADPOOL_SIZE) and parse on one thread.
//
//   node bench/pool_throughput.mjs [FEEDS]    (default 300 feeds, about 19 MB)
//
// Every batch hands all feeds over at once and waits for all of them.
// "feed" brings every feed object back to the main thread; "digest" brings
// back only ids, links and dates, as a crawler that stores in the worker
// would. Each figure is the median of five batches after one warm-up batch.
import { spawnSync } from 'node:child_process';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { Piscina } from 'piscina';
import { parse, parseAsync } from '../lib/index.mjs';
import { feedSet, megabytes } from './async_feeds.mjs';

const FEEDS = Number(process.argv[2] ?? 300);
const BATCHES = 5;
const feeds = feedSet(FEEDS);
const totalMb = feeds.reduce((sum, { text }) => sum + megabytes(text), 0);

// Feeds per second of the median batch.
async function rate(batch) {
  await batch();
  const seconds = [];
  for (let i = 0; i < BATCHES; i++) {
    const start = performance.now();
    await batch();
    seconds.push((performance.now() - start) / 1000);
  }
  seconds.sort((a, b) => a - b);
  return FEEDS / seconds[Math.floor(BATCHES / 2)];
}

// Run as a child with UV_THREADPOOL_SIZE set, which libuv reads once.
if (process.argv[3] === '--libuv') {
  const perSecond = await rate(() => Promise.all(feeds.map(({ text, source }) => parseAsync(text, source))));
  process.stdout.write(String(perSecond));
  process.exit(0);
}

function libuvRate(threads) {
  const child = spawnSync(process.execPath, [fileURLToPath(import.meta.url), String(FEEDS), '--libuv'],
    { env: { ...process.env, UV_THREADPOOL_SIZE: String(threads) }, encoding: 'utf8' });
  if (child.status !== 0) throw new Error(child.stderr);
  return Number(child.stdout);
}

async function piscinaRate(threads, name) {
  const pool = new Piscina({
    filename: new URL('../examples/pool_worker.cjs', import.meta.url).href,
    minThreads: threads,
    maxThreads: threads,
  });
  const perSecond = await rate(() => Promise.all(feeds.map((task) => pool.run(task, { name }))));
  await pool.destroy();
  return perSecond;
}

const cores = availableParallelism();
const format = (perSecond) => `${perSecond.toFixed(0)} (${(perSecond * totalMb / FEEDS).toFixed(0)} MB/s)`;
console.log(`${FEEDS} feeds (Atom, RSS 2.0, JSON Feed; 20 to 200 entries), ${totalMb.toFixed(1)} MB; `
  + `${cores} cores; feeds/s`);
const single = await rate(async () => {
  for (const { text, source } of feeds) parse(text, source);
});
console.log(`\`parse\` on the main thread: ${format(single)}`);
console.log('| threads | Piscina, feed | Piscina, digest | parseAsync, libuv pool |');
console.log('|---|---|---|---|');
for (const threads of [...new Set([1, 2, 4, cores])]) {
  const full = await piscinaRate(threads, 'default');
  const digest = await piscinaRate(threads, 'digestTask');
  console.log(`| ${threads} | ${format(full)} | ${format(digest)} | ${format(libuvRate(threads))} |`);
}
