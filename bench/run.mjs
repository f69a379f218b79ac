// npm run bench: throughput, memory and scaling of feedloom's parse on the
// generated feeds of generate.mjs, next to two floors made from its own
// output (JSON.parse of its JSON text, structuredClone of it) and
// fast-xml-parser as the raw XML lower bound; the recovering mode and
// sanitizing against parse alone; then the C++ core alone through the
// Google Benchmark program parse_bench; then streaming a large feed from
// disk (bench/stream.mjs). Large documents are read on several threads by
// default; every table has the read on one thread (`threads: 1`) beside it,
// and bench/threads.mjs compares the two across sizes.
//
//   node bench/run.mjs [--quick] [--no-memory] [--no-core] [--no-peers] [--no-stream] [--no-threads]
//
// The peers (the JavaScript feed parsers of peers.mjs) run on the same
// generated feeds and on sets of real feeds from the shared corpus, each
// set holding the documents that feedloom and every peer read with the
// same entry count.
//
// Prints markdown tables and writes them with every figure to
// bench/results/latest.json (and latest.md). Contenders run interleaved,
// one batch each per round, because this kind of machine runs in speed
// phases; the figure is the median batch. Before timing, every contender's
// entry count is checked, so nothing is fast by failing.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { BENCH_DIR, contendersOf, loadParse, loadWasmParse, ROOT, SOURCE } from './contenders.mjs';
import { extensionOf, FORMATS, generate, SIZES } from './generate.mjs';
import { batchPlan, cpuMsSince, medianOf, roundOrder, timeCalls } from './median.mjs';
import { loadPeers, PEER_PACKAGES } from './peers.mjs';

const args = new Set(process.argv.slice(2));
const QUICK = args.has('--quick');
const BUDGET_MS = QUICK ? 300 : 1500;  // time per contender and document
const RESULTS = join(BENCH_DIR, 'results');
const INPUTS = join(RESULTS, 'inputs');
const SCALE_INPUTS = join(RESULTS, 'scale');
const SCALE = [20, 200, 2000];  // 1x, 10x, 100x

// bench/ has its own dependencies; install them on first use.
function ensureDependencies() {
  const wanted = ['fast-xml-parser', 'sanitize-html', ...PEER_PACKAGES];
  if (wanted.every((name) => existsSync(join(BENCH_DIR, 'node_modules', name)))) return;
  console.error('bench: installing bench/ dependencies (npm install --prefix bench)');
  const npm = process.platform === 'win32' ? 'npm.cmd' : 'npm';
  const r = spawnSync(npm, ['install', '--prefix', BENCH_DIR, '--no-audit', '--no-fund'],
    { stdio: 'inherit' });
  if (r.status !== 0) console.error('bench: install failed; the packages missing are left out');
}

ensureDependencies();
const { loadXmlParser } = await import('./contenders.mjs');
const XMLParser = await loadXmlParser();
const parse = loadParse();
const PEERS = args.has('--no-peers') ? [] : await loadPeers();

const mb = (bytes) => bytes / 1e6;
const fmt = (x, digits = 2) => (x === undefined || Number.isNaN(x) ? '-' : x.toFixed(digits));
const mib = (bytes) => (bytes === undefined ? '-' : (bytes / 1048576).toFixed(1));

function table(head, rows) {
  const line = (cells) => `| ${cells.join(' | ')} |`;
  return [line(head), line(head.map(() => '---')), ...rows.map(line)].join('\n');
}

const timeInterleaved = (calls) => timeCalls(calls, BUDGET_MS);

// As timeInterleaved, for calls of which some return promises: each such
// call is awaited before the next starts, so a batch is one call after
// another, as a caller reading feeds in turn would see them.
async function timeInterleavedAsync(calls) {
  const runOnce = async (call) => {
    const r = call();
    if (typeof r?.then === 'function') await r;
  };
  // A first call of each, as in timeCalls.
  for (const call of calls) await runOnce(call);
  const once = [];
  for (const call of calls) {
    const start = process.hrtime.bigint();
    await runOnce(call);
    once.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  const { batch, rounds } = batchPlan(once, BUDGET_MS, 7);
  const samples = calls.map(() => []);
  const cpuSamples = calls.map(() => []);
  for (let r = -2; r < rounds; r++) {
    // Each round in its own order, as in timeCalls.
    for (const i of roundOrder(calls.length, r)) {
      const cpu = process.cpuUsage();
      const start = process.hrtime.bigint();
      for (let k = 0; k < batch[i]; k++) await runOnce(calls[i]);
      const ms = Number(process.hrtime.bigint() - start) / 1e6 / batch[i];
      const cpuMs = cpuMsSince(cpu) / batch[i];
      if (r >= 0) {
        samples[i].push(ms);
        cpuSamples[i].push(cpuMs);
      }
    }
  }
  return { medians: samples.map(medianOf), cpuMedians: cpuSamples.map(medianOf), rounds };
}

// Reads the document; null when feedloom cannot read it.
function readable(doc) {
  try {
    return { feed: parse(doc, SOURCE) };
  } catch (error) {
    return { error: error.message };
  }
}

function memoryOf(name, file) {
  const r = spawnSync(process.execPath, ['--expose-gc', join(BENCH_DIR, 'memory.mjs'), name, file],
    { encoding: 'utf8', maxBuffer: 1 << 20 });
  if (r.status !== 0) return { error: r.stderr.trim().split('\n').pop() };
  return JSON.parse(r.stdout);
}

mkdirSync(INPUTS, { recursive: true });
mkdirSync(SCALE_INPUTS, { recursive: true });
const report = { date: new Date().toISOString(), node: process.version, quick: QUICK,
  throughput: [], recover: [], sanitize: [], memory: [], scaling: [], core: [] };
const markdown = [];
const out = (text) => {
  console.log(text);
  markdown.push(text);
};

// Throughput and the entry-count check, per document.
out('## Throughput (median per call: wall ms, and CPU ms of all threads; MB/s of the feed document by '
  + 'wall time; ratio = time / floor time)\n');
const rows = [];
for (const format of FORMATS) {
  for (const count of SIZES) {
    const doc = generate(format, count);
    const file = join(INPUTS, `${format}-${count}.${extensionOf(format)}`);
    writeFileSync(file, doc);
    const bytes = Buffer.byteLength(doc);
    const label = [format, String(count), `${(bytes / 1024).toFixed(0)} KiB`];
    const read = readable(doc);
    if (read.error) {
      rows.push([...label, 'feedloom', 'not readable', '-', '-', '-', '-', '-']);
      report.throughput.push({ format, count, bytes, readable: false, error: read.error });
      continue;
    }
    const contenders = contendersOf(format !== 'json', XMLParser);
    const calls = contenders.map((c) => c.prepare(doc, parse, XMLParser));
    const wrong = contenders.filter((c, i) => c.count(calls[i]()) !== count);
    if (wrong.length > 0) {
      throw new Error(`bench: ${wrong.map((c) => c.name).join(', ')} found the wrong entry `
        + `count in ${format}-${count}`);
    }
    const { medians, cpuMedians, rounds } = timeInterleaved(calls);
    const at = (name) => contenders.findIndex((c) => c.name === name);
    const jsonMs = medians[at('JSON.parse floor')];
    const jsonCpuMs = cpuMedians[at('JSON.parse floor')];
    const cloneMs = medians[at('structuredClone floor')];
    contenders.forEach((c, i) => {
      const ms = medians[i];
      const cpuMs = cpuMedians[i];
      rows.push([...(i === 0 ? label : ['', '', '']), c.name, fmt(ms, 3), fmt(cpuMs, 3),
        fmt(mb(bytes) / (ms / 1e3), 0), fmt(ms / jsonMs), fmt(cpuMs / jsonCpuMs), fmt(ms / cloneMs)]);
      report.throughput.push({ format, count, bytes, contender: c.name, ms, cpuMs, rounds,
        mbPerS: mb(bytes) / (ms / 1e3), vsJsonParse: ms / jsonMs, cpuVsJsonParse: cpuMs / jsonCpuMs,
        vsStructuredClone: ms / cloneMs });
    });
  }
}
out(table(['format', 'items', 'size', 'contender', 'wall ms', 'CPU ms', 'MB/s', 'wall x JSON.parse',
  'CPU x JSON.parse', 'wall x structuredClone'], rows));

// The cost of the recovering mode on well-formed feeds, where it repairs
// nothing: parse with `recover: true` against parse, interleaved in one run
// so that the ratio holds even when the machine's speed does not.
out('\n## Recovering mode on well-formed feeds (median ms per call)\n');
const recoverRows = [];
for (const format of FORMATS) {
  for (const count of [100, 2000]) {
    const doc = generate(format, count);
    const calls = [() => parse(doc, SOURCE), () => parse(doc, SOURCE, { recover: true })];
    const [plain, recovered] = calls.map((call) => call());
    if (recovered.warnings.length > 0 || recovered.entries.length !== plain.entries.length) {
      throw new Error(`bench: the recovering mode repaired ${format}-${count}`);
    }
    const { medians } = timeInterleaved(calls);
    const [plainMs, recoverMs] = medians;
    recoverRows.push([format, String(count), fmt(plainMs, 3), fmt(recoverMs, 3), fmt(recoverMs / plainMs, 3)]);
    report.recover.push({ format, count, parseMs: plainMs, recoverMs });
  }
}
out(table(['format', 'items', 'parse', 'parse recover', 'recover / parse'], recoverRows));

// The cost of sanitizing: parse with `sanitize: true` against parse alone
// and against parse followed by the sanitize-html package over the same
// fields (every text/html text and content body), on the HTML-heavy feeds.
const sanitizeHtml = await import('sanitize-html').then((m) => m.default, () => undefined);
if (sanitizeHtml) {
  out('\n## Sanitizing HTML fields (median ms per call)\n');
  const htmlFields = (feed) => {
    const fields = [feed.title, feed.description, feed.rights];
    for (const entry of feed.entries) {
      fields.push(entry.title, entry.summary, entry.rights, entry.content);
      for (const media of entry.media) fields.push(media.title, media.description);
    }
    return fields.filter((f) => f?.contentType === 'text/html');
  };
  const sanitizeRows = [];
  for (const format of ['atom', 'rss2-podcast', 'rss2-news']) {
    for (const count of [100, 2000]) {
      const doc = generate(format, count);
      const calls = [
        () => parse(doc, SOURCE),
        () => parse(doc, SOURCE, { sanitize: true }),
        () => {
          const feed = parse(doc, SOURCE);
          for (const field of htmlFields(feed)) {
            if ('body' in field) field.body = sanitizeHtml(field.body);
            else field.content = sanitizeHtml(field.content);
          }
          return feed;
        },
      ];
      const fields = htmlFields(calls[0]()).length;
      const { medians } = timeInterleaved(calls);
      const [plainMs, sanitizedMs, peerMs] = medians;
      // The sanitizing alone: each time less the parse both include.
      const alone = (peerMs - plainMs) / (sanitizedMs - plainMs);
      sanitizeRows.push([format, String(count), String(fields), fmt(plainMs, 3), fmt(sanitizedMs, 3),
        fmt(peerMs, 3), fmt(sanitizedMs / plainMs), fmt(peerMs / sanitizedMs, 1), fmt(alone, 1)]);
      report.sanitize.push({ format, count, htmlFields: fields, parseMs: plainMs, sanitizeMs: sanitizedMs,
        parseThenSanitizeHtmlMs: peerMs });
    }
  }
  out(table(['format', 'items', 'HTML fields', 'parse', 'parse sanitize', 'parse + sanitize-html',
    'sanitize / parse', 'sanitize-html / sanitize', 'sanitizing alone: sanitize-html / ours'], sanitizeRows));
}

// feedloom against the JavaScript feed parsers, on the generated feeds and
// on sets of real feeds.
const CORPUS = join(ROOT, '..', 'shared', 'corpus');
const REAL_FOLDERS = new Set(['rss-parser', 'node-feedparser', 'sample-feeds', 'rsparser',
  'feed-extractor', 'jsonfeed-to-rss', 'podcast-namespace', 'feedsmith']);
const REAL_SETS = [
  { name: 'real RSS 2.0 / 0.9x', kinds: ['rss2', 'rss09x'] },
  { name: 'real Atom', kinds: ['atom'] },
  { name: 'real RSS 1.0', kinds: ['rss1'] },
  { name: 'real JSON Feed', kinds: ['json'] },
];

// The documents of a real-feed set that feedloom and every peer for their
// kind read with the same number of entries; the rest are counted.
async function realSet(set) {
  const rows = readFileSync(join(CORPUS, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
  const docs = [];
  let left = 0;
  for (const row of rows) {
    const [path, , kind] = row.split('\t');
    if (!REAL_FOLDERS.has(path.split('/')[0]) || !set.kinds.includes(kind)) continue;
    const doc = readFileSync(join(CORPUS, path), 'utf8');
    const isXml = kind !== 'json';
    let count;
    try {
      count = parse(doc, SOURCE).entries.length;
    } catch {
      left += 1;
      continue;
    }
    let agree = true;
    for (const peer of PEERS.filter((p) => p.formats.includes(isXml ? 'xml' : 'json'))) {
      try {
        if (peer.count(await peer.call(doc, isXml)) !== count) agree = false;
      } catch {
        agree = false;
      }
      if (!agree) break;
    }
    if (agree) docs.push(doc);
    else left += 1;
  }
  return { docs, left, isXml: !set.kinds.includes('json') };
}

if (PEERS.length > 0) {
  out('\n## Against the JavaScript feed parsers (median ms per input, wall / CPU of all threads; '
    + 'fastest peer / feedloom = the fastest peer\'s time over feedloom\'s)\n');
  const inputs = [];
  for (const format of FORMATS) {
    for (const count of SIZES) {
      inputs.push({ label: `${format} ${count}`, docs: [generate(format, count)], isXml: format !== 'json',
        small: count === SIZES[0] });
    }
  }
  if (existsSync(join(CORPUS, 'index.tsv'))) {
    for (const set of REAL_SETS) {
      const { docs, left, isXml } = await realSet(set);
      if (docs.length > 0) inputs.push({ label: `${set.name} (${docs.length} feeds; ${left} left out)`, docs, isXml });
    }
  } else {
    out('(the shared corpus is not beside the repository: real-feed sets left out)\n');
  }
  const parseWasm = loadWasmParse();
  const names = ['feedloom', 'feedloom, threads: 1', ...(parseWasm ? ['feedloom WebAssembly'] : []),
    'JSON.parse floor', ...PEERS.map((p) => p.name), 'fast-xml-parser (raw XML)'];
  const peerRows = [];
  const targets = [];
  for (const input of inputs) {
    const peers = PEERS.filter((p) => p.formats.includes(input.isXml ? 'xml' : 'json'));
    const jsons = input.docs.map((doc) => JSON.stringify(parse(doc, SOURCE)));
    const calls = [
      () => { for (const doc of input.docs) parse(doc, SOURCE); },
      () => { for (const doc of input.docs) parse(doc, SOURCE, { threads: 1 }); },
      () => { for (const json of jsons) JSON.parse(json); },
      ...peers.map((p) => async () => { for (const doc of input.docs) await p.call(doc, input.isXml); }),
    ];
    if (parseWasm) calls.push(() => { for (const doc of input.docs) parseWasm(doc, SOURCE); });
    const xml = input.isXml && XMLParser ? new XMLParser({ ignoreAttributes: false }) : null;
    if (xml) calls.push(() => { for (const doc of input.docs) xml.parse(doc); });
    const wasmAt = parseWasm ? 3 + peers.length : -1;
    // Every peer of a generated input must find its entries.
    if (input.docs.length === 1) {
      const want = parse(input.docs[0], SOURCE).entries.length;
      for (const p of peers) {
        const got = p.count(await p.call(input.docs[0], input.isXml));
        if (got !== want) throw new Error(`bench: ${p.name} found ${got} entries in ${input.label}, not ${want}`);
      }
    }
    const { medians, cpuMedians } = await timeInterleavedAsync(calls);
    const byName = new Map();
    const cpuByName = new Map();
    const set = (name, i) => {
      byName.set(name, medians[i]);
      cpuByName.set(name, cpuMedians[i]);
    };
    set('feedloom', 0);
    set('feedloom, threads: 1', 1);
    set('JSON.parse floor', 2);
    peers.forEach((p, i) => set(p.name, 3 + i));
    if (parseWasm) set('feedloom WebAssembly', wasmAt);
    if (xml) set('fast-xml-parser (raw XML)', medians.length - 1);
    const fastestOf = (times) => {
      const peerTimes = peers.map((p) => times.get(p.name));
      const fastest = Math.min(...peerTimes);
      return { ms: fastest, name: peers[peerTimes.indexOf(fastest)].name };
    };
    const fastest = fastestOf(byName);
    const fastestCpu = fastestOf(cpuByName);
    // The figures of feedloom's call `at`: 0 the default, 1 one thread.
    const figuresOf = (at) => ({
      wallVsPeer: fastest.ms / medians[at],
      cpuVsPeer: fastestCpu.ms / cpuMedians[at],
      wallVsFloor: medians[at] / medians[2],
      cpuVsFloor: cpuMedians[at] / cpuMedians[2],
    });
    const figures = figuresOf(0);
    const single = figuresOf(1);
    const ratios = (f) => [`${fmt(f.wallVsPeer, 1)} / ${fmt(f.cpuVsPeer, 1)}`,
      `${fmt(f.wallVsFloor)} / ${fmt(f.cpuVsFloor)}`];
    peerRows.push([input.label,
      ...names.map((n) => (byName.has(n) ? `${fmt(byName.get(n), 3)} / ${fmt(cpuByName.get(n), 3)}` : '-')),
      `${ratios(figures)[0]} (${fastest.name})`, ratios(figures)[1], ...ratios(single)]);
    targets.push({ input, ...figures });
    report.peers ??= [];
    report.peers.push({ input: input.label, documents: input.docs.length, ms: Object.fromEntries(byName),
      cpuMs: Object.fromEntries(cpuByName), fastestPeer: fastest.name, fastestPeerOverFeedloom: figures.wallVsPeer,
      fastestCpuPeer: fastestCpu.name, fastestCpuPeerOverFeedloom: figures.cpuVsPeer,
      feedloomOverJsonParse: figures.wallVsFloor, feedloomCpuOverJsonParse: figures.cpuVsFloor,
      oneThread: single });
  }
  out(table(['input', ...names, 'fastest peer / feedloom, wall / CPU', 'feedloom x JSON.parse, wall / CPU',
    'fastest peer / feedloom threads: 1', 'feedloom threads: 1 x JSON.parse'], peerRows));

  // The targets, each against the figures above (feedloom's default, which
  // reads large documents on several threads): on medium and large XML
  // inputs and the real XML sets, a twelfth of the fastest peer's wall
  // time and within the floor; on JSON Feed, three times feedsmith's speed;
  // on small inputs, no more than half as slow again as the floor.
  out('\n## Targets (from the table above)\n');
  const targetRows = [];
  const check = (input, what, value, ok) => targetRows.push([input.label, what, fmt(value), ok ? 'met' : 'missed']);
  for (const t of targets) {
    if (t.input.small) {
      check(t.input, 'wall x JSON.parse <= 1.5', t.wallVsFloor, t.wallVsFloor <= 1.5);
      continue;
    }
    if (t.input.isXml) check(t.input, 'fastest peer / feedloom wall >= 12', t.wallVsPeer, t.wallVsPeer >= 12);
    else check(t.input, 'fastest peer / feedloom wall >= 3', t.wallVsPeer, t.wallVsPeer >= 3);
    check(t.input, 'wall x JSON.parse <= 0.8', t.wallVsFloor, t.wallVsFloor <= 0.8);
    if (t.input.isXml) check(t.input, 'CPU x JSON.parse <= 1.5', t.cpuVsFloor, t.cpuVsFloor <= 1.5);
  }
  out(table(['input', 'target', 'measured', ''], targetRows));
}

// Memory on the large documents, each contender in its own process.
if (!args.has('--no-memory')) {
  out('\n## Memory, 2,000 items (each contender in its own process)\n');
  const memRows = [];
  const large = SIZES[SIZES.length - 1];
  for (const format of FORMATS) {
    const file = join(INPUTS, `${format}-${large}.${extensionOf(format)}`);
    const entry = report.throughput.find((t) => t.format === format && t.count === large);
    if (entry && entry.readable === false) {
      memRows.push([format, 'feedloom', 'not readable', '-', '-', '-']);
      continue;
    }
    const figures = [...contendersOf(format !== 'json', XMLParser),
      ...PEERS.filter((p) => p.formats.includes(format === 'json' ? 'json' : 'xml'))]
      .map((c) => ({ name: c.name, ...memoryOf(c.name, file) }));
    const floor = figures.find((f) => f.name === 'JSON.parse floor');
    figures.forEach((f, i) => {
      memRows.push([i === 0 ? format : '', f.name, f.error ?? mib(f.peakRssGrowth), mib(f.retainedHeap),
        fmt(f.peakRssGrowth / floor.peakRssGrowth), fmt(f.retainedHeap / floor.retainedHeap)]);
      report.memory.push({ format, count: large, ...f });
    });
  }
  out(table(['format', 'contender', 'peak RSS growth MiB', 'heap retained MiB',
    'peak x JSON.parse', 'retained x JSON.parse'], memRows));
}

// Scaling: time and peak memory of parse at 1x, 10x and 100x the input,
// the three sizes interleaved like the contenders above.
out('\n## Scaling of parse (1x, 10x, 100x the items)\n');
const scaleRows = [];
for (const format of FORMATS) {
  const docs = SCALE.map((count) => ({ count, doc: generate(format, count) }));
  if (readable(docs[0].doc).error) {
    scaleRows.push([format, 'not readable', '', '', '', '', '']);
    continue;
  }
  const { medians, cpuMedians } = timeInterleaved(docs.map(({ doc }) => () => parse(doc, SOURCE)));
  const points = docs.map(({ count, doc }, i) => {
    const file = join(SCALE_INPUTS, `${format}-${count}.${extensionOf(format)}`);
    writeFileSync(file, doc);
    const memory = args.has('--no-memory') ? {} : memoryOf('feedloom', file);
    return { count, bytes: Buffer.byteLength(doc), ms: medians[i], cpuMs: cpuMedians[i], peakRssGrowth: memory.peakRssGrowth };
  });
  const [first] = points;
  points.forEach((p, i) => {
    scaleRows.push([i === 0 ? format : '', `${p.count} (${(p.bytes / 1024).toFixed(0)} KiB)`, fmt(p.ms, 3), fmt(p.cpuMs, 3),
      fmt((p.ms / first.ms) / (p.bytes / first.bytes)), mib(p.peakRssGrowth),
      fmt(p.peakRssGrowth / p.bytes, 1)]);
    report.scaling.push({ format, ...p });
  });
}
out(table(['format', 'items', 'wall ms', 'CPU ms', 'time per byte (vs 1x)', 'peak RSS growth MiB',
  'peak RSS growth / input bytes'], scaleRows));

// Reading on several threads against one, in a process of its own: the
// module's choice on documents of 0.3 to 18 MB, then every document cut
// into parts of 32 KiB whatever its size, which shows where parts stop
// paying.
if (!args.has('--no-threads')) {
  report.threads = {};
  for (const [title, extra] of [['the default against one thread', []],
    ['every document cut into 32 KiB parts', ['--forced', '32768']]]) {
    out(`\n## Threads: ${title} (median wall / CPU ms of all threads)\n`);
    const r = spawnSync(process.execPath, [join(BENCH_DIR, 'threads.mjs'), ...(QUICK ? ['--quick'] : []), ...extra],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
    out(r.status === 0 ? r.stdout.trimEnd() : '(the threads benchmark failed)');
    report.threads[title] = r.status === 0 ? r.stdout : null;
  }
}

// The C++ core alone.
if (!args.has('--no-core')) {
  out('\n## The C++ core alone (parseFeed, Google Benchmark, Release)\n');
  const build = join(ROOT, 'build', 'bench');
  const program = join(build, 'bench', 'parse_bench');
  const steps = [
    ['cmake', ['-S', ROOT, '-B', build, '-DCMAKE_BUILD_TYPE=Release', '-DFEED_BUILD_BENCH=ON']],
    ['cmake', ['--build', build, '--target', 'parse_bench', '-j', process.env.FEED_JOBS ?? '8']],
  ];
  let ok = true;
  for (const [cmd, cmdArgs] of steps) {
    if (existsSync(join(build, 'CMakeCache.txt')) && cmdArgs[0] === '-S') continue;
    const r = spawnSync(cmd, cmdArgs, { stdio: ['ignore', 'ignore', 'inherit'] });
    if (r.status !== 0) ok = false;
    if (!ok) break;
  }
  if (!ok) {
    out('(not built: needs CMake and Google Benchmark)');
  } else {
    const r = spawnSync(program, ['--benchmark_format=json', `--benchmark_min_time=${QUICK ? '0.1' : '0.5'}`,
      INPUTS], { encoding: 'utf8', maxBuffer: 16 << 20 });
    const parsed = r.status === 0 ? JSON.parse(r.stdout) : { benchmarks: [] };
    const coreRows = [];
    for (const b of parsed.benchmarks) {
      if (b.error_occurred) {
        coreRows.push([b.name, 'not readable', '-']);
        report.core.push({ name: b.name, readable: false, error: b.error_message });
        continue;
      }
      coreRows.push([b.name, fmt(b.real_time, 3), fmt(b.bytes_per_second / 1e6, 0)]);
      report.core.push({ name: b.name, ms: b.real_time, mbPerS: b.bytes_per_second / 1e6 });
    }
    out(table(['input', 'ms', 'MB/s'], coreRows));
  }
}

// Streaming: a generated feed of 1 GB (200 MB with --quick) read from disk
// through createFeedStream, against parse of it in 100 MB pieces.
if (!args.has('--no-stream')) {
  out(`\n## Streaming (createFeedStream, a ${QUICK ? 200 : 1000} MB feed from disk)\n`);
  const r = spawnSync(process.execPath, [join(BENCH_DIR, 'stream.mjs'), '--mb', QUICK ? '200' : '1000'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  out(r.status === 0 ? r.stdout.trimEnd() : '(the streaming benchmark failed)');
  report.stream = r.status === 0 ? r.stdout : null;
}

writeFileSync(join(RESULTS, 'latest.json'), `${JSON.stringify(report, null, 1)}\n`);
writeFileSync(join(RESULTS, 'latest.md'), `${markdown.join('\n')}\n`);
console.log(`\nwritten: ${join(RESULTS, 'latest.json')}, ${join(RESULTS, 'latest.md')}`);
