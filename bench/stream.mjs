// Streaming against parsing whole: a large generated RSS 2.0 and Atom feed
// (written to a temporary file, removed afterwards) read from disk through
// createFeedStream, each entry dropped as it arrives, against parse of the
// same document split into feeds of 100 MB (each read from disk whole and
// parsed; a document of a gigabyte is not something to parse whole). Each
// run is a process of its own; it reports the growth of peak resident
// memory during the read, the time, and for the stream the delay from the
// first chunk to the first entry, and checks the stream against its
// targets: peak growth at most 64 MiB, throughput at least 0.8 of parse's,
// the first entry within 10 ms.
//
//   node bench/stream.mjs [--mb N] [--runs N]    (default 1000 MB, 1 run)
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
    // The pieces: `file` is one 100 MB piece, read and parsed as often as
    // the whole document holds pieces.
    const pieces = Number(process.argv[5]);
    for (let i = 0; i < pieces; i++) entries += parse(readFileSync(file)).entries.length;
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
  const mb = option('--mb', 1000);
  const pieceMb = Math.min(mb, 100);
  const runs = option('--runs', 1);
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-stream-bench-'));
  const MiB = 1024 * 1024;
  try {
    console.log(`| feed | read | entries | time (ms) | MB/s | peak RSS growth (MiB) | first entry after (ms) |`);
    console.log('|---|---|---|---|---|---|---|');
    const misses = [];
    for (const format of ['rss2-news', 'atom']) {
      const file = join(dir, `${format}.xml`);
      const pieceFile = join(dir, `${format}-piece.xml`);
      writeLargeFeed(format, file, mb);
      writeLargeFeed(format, pieceFile, pieceMb);
      const size = statSync(file).size;
      const pieces = Math.max(1, Math.round(size / statSync(pieceFile).size));
      const rate = {};
      for (const mode of ['stream', 'parse']) {
        // The best time and the lowest peak of the runs.
        let best = null;
        for (let i = 0; i < runs; i++) {
          const childArgs = mode === 'stream' ? [file] : [pieceFile, String(pieces)];
          const out = execFileSync(process.execPath, [self, '--child', mode, ...childArgs], { encoding: 'utf8' });
          const r = JSON.parse(out.trim().split('\n').at(-1));
          if (best === null || r.ms < best.ms) best = { ...r, growth: Math.min(r.growth, best?.growth ?? Infinity) };
        }
        const bytes = mode === 'stream' ? size : statSync(pieceFile).size * pieces;
        rate[mode] = bytes / best.ms;
        const first = best.firstEntryMs === null ? '' : best.firstEntryMs.toFixed(1);
        const read = mode === 'stream' ? 'createFeedStream' : `parse, ${pieces} × ${pieceMb} MB`;
        console.log(`| ${format} ${(size / 1e6).toFixed(0)} MB | ${read} `
          + `| ${best.entries} | ${best.ms.toFixed(0)} | ${(bytes / 1e6 / (best.ms / 1000)).toFixed(0)} `
          + `| ${(best.growth / MiB).toFixed(0)} | ${first} |`);
        if (mode === 'stream') {
          if (best.growth > 64 * MiB) misses.push(`${format}: peak growth ${(best.growth / MiB).toFixed(0)} MiB > 64`);
          if (best.firstEntryMs > 10) misses.push(`${format}: first entry after ${best.firstEntryMs.toFixed(1)} ms > 10`);
        }
      }
      const ratio = rate.stream / rate.parse;
      console.log(`| ${format} | stream ÷ parse throughput | | | ${ratio.toFixed(2)} | | |`);
      if (ratio < 0.8) misses.push(`${format}: throughput ${ratio.toFixed(2)} of parse's < 0.8`);
      rmSync(file);
      rmSync(pieceFile);
    }
    console.log(misses.length === 0 ? '\nstream targets: all met' : `\nstream targets missed: ${misses.join('; ')}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

await main();
