// Streaming against parsing whole: a large generated RSS 2.0 and Atom feed
// (written to a temporary file, removed afterwards) read from disk through
// createFeedStream, each entry dropped as it arrives, and read whole and
// given to parse. Each run is a process of its own; it reports the growth of
// peak resident memory during the read, the time, and for the stream the
// delay from the first chunk to the first entry.
//
//   node bench/stream.mjs [--mb N] [--runs N]    (default 200 MB, 1 run)
import { execFileSync } from 'node:child_process';
import {
  closeSync, createReadStream, mkdtempSync, openSync, readFileSync, rmSync, statSync, writeSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { generate } from './generate.mjs';
import { peak, resetPeak } from './peak_memory.mjs';

const self = fileURLToPath(import.meta.url);

// One measured read in this process; prints its figures as JSON.
async function child(mode, file) {
  const { createFeedStream, parse } = await import('../lib/index.mjs');
  const before = process.memoryUsage().rss;
  resetPeak();
  const started = process.hrtime.bigint();
  let entries = 0;
  let firstEntryMs = null;
  if (mode === 'stream') {
    const input = createReadStream(file, { highWaterMark: 1 << 16 });
    let firstChunk = null;
    input.once('data', () => { firstChunk = process.hrtime.bigint(); });
    for await (const _entry of input.pipe(createFeedStream())) {
      if (entries === 0) firstEntryMs = Number(process.hrtime.bigint() - firstChunk) / 1e6;
      entries += 1;
    }
  } else {
    entries = parse(readFileSync(file)).entries.length;
  }
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  console.log(JSON.stringify({ mode, entries, ms, growth: peak() - before, firstEntryMs }));
}

// Writes a feed of at least `mb` MB to `file`, its items those of a
// generated feed repeated: the head and tail of the generated document
// around its items, which are copied as often as needed.
function writeLargeFeed(format, file, mb) {
  const doc = generate(format, 2000);
  const open = format === 'atom' ? '<entry' : '<item';
  const close = format === 'atom' ? '</entry>' : '</item>';
  const first = doc.indexOf(open);
  const last = doc.lastIndexOf(close) + close.length;
  const items = Buffer.from(doc.slice(first, last));
  const fd = openSync(file, 'w');
  try {
    writeSync(fd, doc.slice(0, first));
    let written = first;
    while (written < mb * 1e6) {
      writeSync(fd, items);
      written += items.length;
    }
    writeSync(fd, doc.slice(last));
  } finally {
    closeSync(fd);
  }
}

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? Number(process.argv[at + 1]) : fallback;
}

async function main() {
  if (process.argv[2] === '--child') {
    await child(process.argv[3], process.argv[4]);
    return;
  }
  const mb = option('--mb', 200);
  const runs = option('--runs', 1);
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-stream-bench-'));
  const MiB = 1024 * 1024;
  try {
    console.log(`| feed | read | entries | time (ms) | MB/s | peak RSS growth (MiB) | first entry after (ms) |`);
    console.log('|---|---|---|---|---|---|---|');
    for (const format of ['rss2-news', 'atom']) {
      const file = join(dir, `${format}.xml`);
      writeLargeFeed(format, file, mb);
      const size = statSync(file).size;
      for (const mode of ['stream', 'parse']) {
        // The best time and the lowest peak of the runs.
        let best = null;
        for (let i = 0; i < runs; i++) {
          const out = execFileSync(process.execPath, [self, '--child', mode, file], { encoding: 'utf8' });
          const r = JSON.parse(out.trim().split('\n').at(-1));
          if (best === null || r.ms < best.ms) best = { ...r, growth: Math.min(r.growth, best?.growth ?? Infinity) };
        }
        const first = best.firstEntryMs === null ? '' : best.firstEntryMs.toFixed(1);
        console.log(`| ${format} ${(size / 1e6).toFixed(0)} MB | ${mode === 'stream' ? 'createFeedStream' : 'parse (whole)'} `
          + `| ${best.entries} | ${best.ms.toFixed(0)} | ${(size / 1e6 / (best.ms / 1000)).toFixed(0)} `
          + `| ${(best.growth / MiB).toFixed(0)} | ${first} |`);
      }
      rmSync(file);
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
