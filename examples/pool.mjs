// Many feeds on all cores: a Piscina pool of worker threads, each parsing
// whole feeds with the synchronous parse. `npm install piscina` first.
//
//   node examples/pool.mjs FILE...
import { readFile } from 'node:fs/promises';
import { availableParallelism } from 'node:os';
import { Piscina } from 'piscina';

const pool = new Piscina({
  filename: new URL('./pool_worker.cjs', import.meta.url).href,
  maxThreads: availableParallelism(),
});

// Parses one feed on a pool thread; resolves to the feed object, or to the
// digest of pool_worker.cjs with { digest: true }, and rejects with an
// Error that has the `code` parse gave.
export async function parseInPool(text, source, { digest = false } = {}) {
  const { feed, error } = await pool.run({ text, source }, digest ? { name: 'digestTask' } : {});
  if (error) throw Object.assign(new Error(error.message), { code: error.code });
  return feed;
}

const files = process.argv.slice(2);
if (files.length === 0) files.push(new URL('./sample.atom', import.meta.url).pathname);
const results = await Promise.allSettled(files.map(async (file) => {
  const text = await readFile(file, 'utf8');
  return parseInPool(text, undefined, { digest: true });
}));
results.forEach((result, i) => {
  if (result.status === 'fulfilled') {
    console.log(`${files[i]}: "${result.value.title ?? ''}", ${result.value.entries.length} entries`);
  } else {
    console.log(`${files[i]}: ${result.reason.code}: ${result.reason.message}`);
  }
});
await pool.destroy();
