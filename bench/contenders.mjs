// What the benchmarks run: feedloom's parse (the Release build of the
// addon), the two floors built from its own output, and fast-xml-parser as
// the raw XML lower bound. Shared by run.mjs and the memory child process.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const BENCH_DIR = dirname(fileURLToPath(import.meta.url));
export const ROOT = join(BENCH_DIR, '..');
export const SOURCE = 'https://weaving.example.org/feed';

// The Release addon, never a Debug build that lib/ may pick when it is newer.
export function loadParse() {
  const file = join(ROOT, 'build', 'Release', 'feedloom.node');
  if (!existsSync(file)) {
    throw new Error(`bench: ${file} is missing; run \`npm install\` at the repository root`);
  }
  return createRequire(import.meta.url)(file).parse;
}

// The WebAssembly build's parse (lib/wasm, made by npm run build:wasm), or
// null when it is not built.
let wasmParse;
export function loadWasmParse() {
  if (wasmParse !== undefined) return wasmParse;
  const file = join(ROOT, 'lib', 'wasm', 'index.js');
  wasmParse = existsSync(join(ROOT, 'lib', 'wasm', 'feedloom.wasm'))
    ? createRequire(import.meta.url)(file).parse : null;
  return wasmParse;
}

// fast-xml-parser's XMLParser class, or null when bench/'s dependencies are
// not installed.
export async function loadXmlParser() {
  try {
    const module = await import('fast-xml-parser');
    return module.XMLParser;
  } catch {
    return null;
  }
}

export const asArray = (value) => (value === undefined ? [] : Array.isArray(value) ? value : [value]);

// The entries fast-xml-parser found, so that it is checked like feedloom.
export function xmlEntryCount(tree) {
  if (tree.feed) return asArray(tree.feed.entry).length;
  if (tree.rss) return asArray(tree.rss.channel?.item).length;
  if (tree['rdf:RDF']) return asArray(tree['rdf:RDF'].item).length;
  return -1;
}

// The contenders, in the order they run in each round. `prepare` makes the
// call for one document (each in its own scope, so that a call holds only
// its own inputs); `count` reads the entry count of its result.
export const CONTENDERS = [
  {
    name: 'feedloom',
    prepare: (doc, parse) => () => parse(doc, SOURCE),
    count: (r) => r.entries.length,
  },
  {
    // The read on the calling thread only, beside the default, which reads
    // a large document in parts on the module's threads.
    name: 'feedloom, threads: 1',
    prepare: (doc, parse) => () => parse(doc, SOURCE, { threads: 1 }),
    count: (r) => r.entries.length,
  },
  {
    name: 'feedloom WebAssembly',
    wasm: true,
    prepare: (doc) => {
      const parseWasm = loadWasmParse();
      return () => parseWasm(doc, SOURCE);
    },
    count: (r) => r.entries.length,
  },
  {
    name: 'JSON.parse floor',
    prepare: (doc, parse) => {
      const json = JSON.stringify(parse(doc, SOURCE));
      return () => JSON.parse(json);
    },
    count: (r) => r.entries.length,
  },
  {
    name: 'structuredClone floor',
    prepare: (doc, parse) => {
      const feed = parse(doc, SOURCE);
      return () => structuredClone(feed);
    },
    count: (r) => r.entries.length,
  },
  {
    name: 'fast-xml-parser (raw XML)',
    xmlOnly: true,
    prepare: (doc, parse, XMLParser) => {
      const xml = new XMLParser({ ignoreAttributes: false });
      return () => xml.parse(doc);
    },
    count: xmlEntryCount,
  },
];

// The contenders that apply to a document.
export const contendersOf = (isXml, XMLParser) =>
  CONTENDERS.filter((c) => (!c.xmlOnly || (isXml && XMLParser)) && (!c.wasm || loadWasmParse()));
