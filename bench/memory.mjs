// One contender's memory on one document, in a process of its own (run with
// node --expose-gc): the growth of peak resident memory during one call, and
// the heap that its result keeps after full collections. Prints JSON.
//
//   node --expose-gc bench/memory.mjs <contender name> <document file>
//
// The peak is Linux's VmHWM, reset just before the call (clear_refs 5), so
// what the process did to get ready does not hide the call's own peak; where
// that is unavailable, the process's maxRSS is used and the figure is a
// lower bound.
import { readFileSync } from 'node:fs';
import v8 from 'node:v8';
import { CONTENDERS, loadParse, loadXmlParser } from './contenders.mjs';
import { peak, resetPeak } from './peak_memory.mjs';
import { loadPeers } from './peers.mjs';

const [name, file] = process.argv.slice(2);

function collect() {
  globalThis.gc();
  globalThis.gc();
}


if (typeof globalThis.gc !== 'function') throw new Error('bench/memory.mjs needs --expose-gc');
const doc = readFileSync(file, 'utf8');
const parse = loadParse();
const XMLParser = await loadXmlParser();
const contender = CONTENDERS.find((c) => c.name === name);
let run;
if (contender) {
  run = contender.prepare(doc, parse, XMLParser);
} else {
  const peer = (await loadPeers()).find((p) => p.name === name);
  if (!peer) throw new Error(`bench/memory.mjs: no contender ${name}`);
  const isXml = !file.endsWith('.json');
  run = () => peer.call(doc, isXml);
}

collect();
const exact = resetPeak();
const rssBefore = process.memoryUsage().rss;
const heapBefore = v8.getHeapStatistics().used_heap_size;
const peakBefore = peak();
let result = run();
if (typeof result?.then === 'function') result = await result;
const peakAfter = peak();
collect();
const retained = v8.getHeapStatistics().used_heap_size - heapBefore;
process.stdout.write(JSON.stringify({
  peakRssGrowth: peakAfter - (exact ? rssBefore : peakBefore),
  retainedHeap: retained,
  exactPeak: exact,
  kept: typeof result === 'object' && result !== null,
}));
result = null;
