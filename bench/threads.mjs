// Reading on several threads against reading on one: parse of generated
// feeds from a few hundred KiB to about 18 MB with `threads: 1`, the
// default (the module's choice) and 2 and 4 threads, interleaved; wall time
// (what the caller waits) and the CPU time of all threads (what a server
// pays). Prints a markdown table.
//
//   node bench/threads.mjs [--quick] [--forced BYTES]
//
// With --forced, every document is cut into parts of BYTES, however small
// (the tests' FEEDLOOM_TEST_PART_BYTES, set before the addon loads): the
// table then shows where reading in parts stops paying, which is how the
// size below which the module reads on one thread was chosen.
import { generate } from './generate.mjs';
import { timeCalls } from './median.mjs';

const argv = process.argv.slice(2);
const quick = argv.includes('--quick');
const forcedAt = argv.indexOf('--forced');
if (forcedAt >= 0) process.env.FEEDLOOM_TEST_PART_BYTES = argv[forcedAt + 1];
const { loadParse, SOURCE } = await import('./contenders.mjs');
const parse = loadParse();

const fmt = (x, digits = 2) => (x === undefined || Number.isNaN(x) ? '-' : x.toFixed(digits));
const COUNTS = forcedAt >= 0 ? [20, 50, 100, 200, 500, 1000] : [200, 500, 1000, 2000, 5000, 10000];
const FORMATS = quick ? ['rss2-news', 'atom', 'json'] : ['rss2-news', 'rss2-podcast', 'atom', 'rss1', 'json'];
const CHOICES = [['threads: 1', { threads: 1 }], ['default', undefined], ['threads: 2', { threads: 2 }],
  ['threads: 4', { threads: 4 }]];

const rows = [];
for (const format of FORMATS) {
  for (const count of COUNTS) {
    const doc = generate(format, count);
    const calls = CHOICES.map(([, options]) => () => parse(doc, SOURCE, options));
    const want = JSON.stringify(calls[0]());
    for (const call of calls.slice(1)) {
      if (JSON.stringify(call()) !== want) {
        throw new Error(`bench/threads: ${format}-${count} reads differently on several threads`);
      }
    }
    const { medians, cpuMedians } = timeCalls(calls, quick ? 200 : 800);
    rows.push([format, String(count), `${(Buffer.byteLength(doc) / 1024).toFixed(0)} KiB`,
      ...medians.map((ms, i) => `${fmt(ms, 3)} / ${fmt(cpuMedians[i], 3)}`),
      fmt(medians[0] / medians[1]), fmt(cpuMedians[1] / cpuMedians[0])]);
  }
}
const head = ['format', 'items', 'size', ...CHOICES.map(([name]) => `${name} wall / CPU ms`),
  'wall: threads: 1 / default', 'CPU: default / threads: 1'];
const line = (cells) => `| ${cells.join(' | ')} |`;
console.log([line(head), line(head.map(() => '---')), ...rows.map(line)].join('\n'));
