// One source for the shape of the feed objects: src/models/shape.mjs.
//
//   node tools/shape.mjs           checks every file below against it
//   node tools/shape.mjs --write   writes src/models/materialize.js first
//
// The record readers of src/models/materialize.js (the JavaScript result
// builder, with its mask bits) are generated, between two marker lines. The other files stay hand-written and are checked
// field by field: names, order, optional or list, and the kind where the
// file states one:
//   feed/model/feed.h                            the model's structs
//   src/models/encoder.cpp                       the write functions
//   feed/parser/common/model_dump_testing.h    the test dump helper
//   index.d.ts                                   the TypeScript interfaces
//   README.md                                    the object tables
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { FEED_TYPES, RECORDS } from '../src/models/shape.mjs';

export const ROOT = join(dirname(fileURLToPath(import.meta.url)), '..');
const MATERIALIZE = 'src/models/materialize.js';

const field = ([name, kind, flag]) => ({ name, kind, optional: flag === '?', list: flag === '[]' });
export const SHAPE = RECORDS.map((r) => ({ ...r, fields: r.fields.map(field) }));
const isRecord = (kind) => SHAPE.some((r) => r.name === kind);

// ---------------------------------------------------------------------------
// The result builder.

// Every reader takes the walk state of its call, `s`.
function readExpression(f) {
  if (f.list) return `list(s, read${f.kind})`;
  if (isRecord(f.kind)) return `read${f.kind}(s)`;
  if (f.kind === 'text' || f.kind === 'mediaType') return 'str(s)';
  if (f.kind === 'timestamp') return 'date(s)';
  if (f.kind === 'feedType') return 'FEED_TYPES[num(s)]';
  return 'num(s)';
}

const property = (f) => `${f.name}: ${readExpression(f)}`;

// The object literal of `record` with the optional fields of `mask`.
function literal(record, optional, mask) {
  const present = record.fields.filter((f) => !f.optional || (mask & (1 << optional.indexOf(f))));
  return `{ ${present.map(property).join(', ')} }`.replace('{  }', '{}');
}

// Records with up to this many optional fields get one object literal per
// combination of present fields (a switch on the mask): V8 gives each
// literal its final shape with every property in the object itself, where
// adding properties one by one moves them out into a separate, growing
// store that costs time and memory. The feed, with more optional fields
// and one object per parse, is one literal that spreads in a one-property
// literal for each optional field present (nothing for one absent). Either
// way every property is defined, never assigned, so that setters and
// read-only properties on Object.prototype play no part.
const MAX_LITERAL_OPTIONALS = 7;

function readFunction(record) {
  const lines = [`  function read${record.name}(s) {`];
  if (record.segment) lines.push('    nextSegment(s);');
  const optional = record.fields.filter((f) => f.optional);
  if (optional.length === 0) {
    lines.push(`    return ${literal(record, optional, 0)};`, '  }');
    return lines.join('\n');
  }
  lines.push('    const mask = num(s);');
  if (optional.length <= MAX_LITERAL_OPTIONALS) {
    lines.push('    switch (mask) {');
    for (let mask = 0; mask < 1 << optional.length; mask++) {
      lines.push(`      case ${mask}: return ${literal(record, optional, mask)};`);
    }
    lines.push('      default: return unread();', '    }', '  }');
    return lines.join('\n');
  }
  lines.push(`    if (mask === 0) return ${literal(record, optional, 0)};`, '    return {');
  for (const f of record.fields) {
    const bit = 1 << optional.indexOf(f);
    lines.push(f.optional ? `      ...(mask & ${bit} ? { ${property(f)} } : null),` : `      ${property(f)},`);
  }
  lines.push('    };', '  }');
  return lines.join('\n');
}

const BEGIN = '  // BEGIN generated readers\n';
const END = '  // END generated readers\n';

// `current` (the text of materialize.js) with its generated readers, between
// the two marker lines, written anew from the shape.
export function materializer(current) {
  const begin = current.indexOf(BEGIN);
  const end = current.indexOf(END);
  if (begin < 0 || end < begin) throw new Error(`${MATERIALIZE}: the marker lines are missing`);
  const types = `  const FEED_TYPES = [${FEED_TYPES.map((t) => `'${t}'`).join(', ')}];`;
  const readers = [types, ...SHAPE.map(readFunction)].join('\n\n');
  return `${current.slice(0, begin + BEGIN.length)}${readers}\n${current.slice(end)}`;
}

// ---------------------------------------------------------------------------
// Readers of the hand-written files: each returns a Map from record name to
// its fields as the file lists them ({ name, optional, list, type }).

const stripComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\/\/.*$/gm, '');

// The C++ type of a kind, as feed.h writes it.
const CPP_TYPES = {
  text: 'std::string', mediaType: 'MediaType', timestamp: 'Timestamp', feedType: 'FeedType',
  u32: 'uint32_t', count64: 'uint64_t', count32: 'uint64_t', f64: 'double',
  durationMs: 'Duration', durationS: 'Duration',
};
const cppType = (f) => {
  const base = CPP_TYPES[f.kind] ?? f.kind;
  return f.list ? `std::vector<${base}>` : f.optional ? `std::optional<${base}>` : base;
};

export function modelFields(text) {
  const records = new Map();
  for (const m of stripComments(text).matchAll(/struct (\w+) \{([\s\S]*?)\n\};/g)) {
    const fields = [];
    for (const statement of m[2].split(';')) {
      const s = statement.replace(/\s+/g, ' ').trim();
      const d = /^(?:[\w ]+\([^)]*\)[^{]*\{\s*\}\s*)?([\w:<>]+(?: [\w:<>]+)*?) (\w+)(?: = [^;]+)?$/.exec(s);
      if (!d || s.startsWith('friend ')) continue;
      fields.push({ name: d[2], type: d[1] });
    }
    records.set(m[1], fields);
  }
  return records;
}

// Fields in the order a function body names them as `<variable>.<field>`.
function accessOrder(body, variable) {
  const names = [];
  for (const m of body.matchAll(new RegExp(`\\b${variable}\\.(\\w+)`, 'g'))) {
    if (!names.includes(m[1])) names.push(m[1]);
  }
  return names;
}

export function encoderFields(text) {
  const records = new Map();
  const source = stripComments(text);
  for (const m of source.matchAll(/\nvoid write\w+\(Writer& w, const (\w+)& (\w+)\) \{([\s\S]*?)\n\}/g)) {
    const [, type, variable, body] = m;
    const optional = [...body.matchAll(new RegExp(`mask\\.optional\\(${variable}\\.(\\w+)`, 'g'))]
      .map((o) => o[1]);
    records.set(type, {
      fields: accessOrder(body, variable).map((name) => ({ name })),
      optional,
      optionalCalls: (body.match(/mask\.optional\(/g) ?? []).length,
      hasMask: /\bMask mask\(w\);/.test(body),
    });
  }
  return records;
}

export function dumpFields(text) {
  const records = new Map();
  for (const m of text.matchAll(/inline std::string dump\(const model::(\w+)& (\w)\) \{([\s\S]*?)\n\}/g)) {
    records.set(m[1], accessOrder(m[3], m[2]).map((name) => ({ name })));
  }
  return records;
}

const TS_TYPES = {
  text: 'string', mediaType: 'string', timestamp: 'Date', feedType: 'FeedType',
  u32: 'number', count64: 'number', count32: 'number', f64: 'number',
  durationMs: 'number', durationS: 'number',
};
const tsType = (f) => `${TS_TYPES[f.kind] ?? f.kind}${f.list ? '[]' : ''}`;

export function typeFields(text) {
  const records = new Map();
  for (const m of stripComments(text).matchAll(/export interface (\w+) \{([\s\S]*?)\n\}/g)) {
    const fields = [];
    for (const line of m[2].split('\n')) {
      const d = /^\s*(\w+)(\??): ([^;]+);/.exec(line);
      if (d) fields.push({ name: d[1], optional: d[2] === '?', type: d[3].trim() });
    }
    records.set(m[1], fields);
  }
  return records;
}

// The README's object tables: `### Feed` and `### Entry` tables of
// properties, and the rows of the parts and media tables.
export function readmeFields(text) {
  const records = new Map();
  for (const m of text.matchAll(/### (Feed|Entry)\n\n\| property[^\n]*\n\|[-|]+\|\n((?:\|[^\n]*\n)+)/g)) {
    const fields = [];
    for (const row of m[2].trim().split('\n')) {
      const cells = row.split(/(?<!\\)\|/).slice(1, -1).map((c) => c.trim());
      const name = /^`(\w+)`$/.exec(cells[0])?.[1];
      fields.push({ name, type: cells[1], optional: /\boptional\b/.test(cells[2]) });
    }
    records.set(m[1], fields);
  }
  for (const m of text.matchAll(/^\| (\w+) \| (`.*) \|$/gm)) {
    const fields = [];
    for (const p of m[2].matchAll(/`(\w+)`(\??)(?: \(([^)]*)\))?/g)) {
      fields.push({ name: p[1], optional: p[2] === '?', type: p[3] });
    }
    records.set(m[1], fields);
  }
  return records;
}

// ---------------------------------------------------------------------------
// The checks. Each returns a list of problems, each one line naming the
// file and the record.

const names = (fields) => fields.map((f) => f.name).join(', ');

function compareNames(problems, file, record, actual) {
  const expected = record.fields.map((f) => f.name).join(', ');
  if (actual === undefined) {
    problems.push(`${file}: ${record.name} is missing`);
    return false;
  }
  if (actual !== expected) {
    problems.push(`${file}: ${record.name} has fields ${actual}, expected ${expected}`);
    return false;
  }
  return true;
}

// Walks the records of the shape against those a file lists (`records`, a
// Map from record name to fields with `name`), reporting a record that is
// missing or lists other fields; `eachField(f, found, problem)` checks the
// fields of a record whose names agree.
function checkFields(records, file, eachField = () => {}) {
  const problems = [];
  for (const record of SHAPE) {
    const fields = records.get(record.name);
    if (!compareNames(problems, file, record, fields && names(fields))) continue;
    const problem = (f, text) => problems.push(`${file}: ${record.name}.${f.name} ${text}`);
    record.fields.forEach((f, i) => eachField(f, fields[i], problem));
  }
  return problems;
}

function optionality(f, found, problem) {
  if (found.optional !== f.optional) problem(f, `is ${f.optional ? '' : 'not '}optional in the shape`);
}

export function checkModel(text, file = 'feed/model/feed.h') {
  return checkFields(modelFields(text), file, (f, found, problem) => {
    // An optional record may also be boxed (kept on the heap).
    const boxed = f.optional && !f.list && found.type === `Boxed<${CPP_TYPES[f.kind] ?? f.kind}>`;
    if (found.type !== cppType(f) && !boxed) problem(f, `is ${found.type}, expected ${cppType(f)}`);
  });
}

export function checkEncoder(text, file = 'src/models/encoder.cpp') {
  const records = encoderFields(text);
  const problems = checkFields(new Map([...records].map(([name, r]) => [name, r.fields])), file);
  for (const record of SHAPE) {
    const found = records.get(record.name);
    if (!found || names(found.fields) !== names(record.fields)) continue;
    const optional = record.fields.filter((f) => f.optional).map((f) => f.name);
    if (found.optional.join(', ') !== optional.join(', ') || found.optionalCalls !== optional.length) {
      problems.push(`${file}: ${record.name} marks ${found.optional.join(', ') || 'nothing'} `
        + `optional, expected ${optional.join(', ') || 'nothing'}`);
    }
    if (found.hasMask !== optional.length > 0) {
      problems.push(`${file}: ${record.name} ${found.hasMask ? 'writes' : 'lacks'} a mask`);
    }
  }
  return problems;
}

export function checkDump(text, file = 'feed/parser/common/model_dump_testing.h') {
  return checkFields(dumpFields(text), file);
}

export function checkTypes(text, file = 'index.d.ts') {
  return checkFields(typeFields(text), file, (f, found, problem) => {
    optionality(f, found, problem);
    if (found.type !== tsType(f)) problem(f, `is ${found.type}, expected ${tsType(f)}`);
  });
}

export function checkReadme(text, file = 'README.md') {
  return checkFields(readmeFields(text), file, (f, found, problem) => {
    optionality(f, found, problem);
    // The tables name a list's element type, and a nested record's type.
    const type = found.type ?? '';
    if ((f.list || isRecord(f.kind)) && !type.startsWith(tsType(f))) {
      problem(f, `is shown as ${type || 'nothing'}, expected ${tsType(f)}`);
    }
  });
}

const read = (path) => readFileSync(join(ROOT, path), 'utf8');

export function checkAll() {
  const problems = [
    ...checkModel(read('feed/model/feed.h')),
    ...checkEncoder(read('src/models/encoder.cpp')),
    ...checkDump(read('feed/parser/common/model_dump_testing.h')),
    ...checkTypes(read('index.d.ts')),
    ...checkReadme(read('README.md')),
  ];
  const builder = read(MATERIALIZE);
  if (builder !== materializer(builder)) {
    problems.push(`${MATERIALIZE}: not the one the shape gives (run node tools/shape.mjs --write)`);
  }
  return problems;
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (process.argv.includes('--write')) {
    writeFileSync(join(ROOT, MATERIALIZE), materializer(read(MATERIALIZE)));
  }
  const problems = checkAll();
  for (const p of problems) console.error(p);
  process.exit(problems.length === 0 ? 0 : 1);
}
