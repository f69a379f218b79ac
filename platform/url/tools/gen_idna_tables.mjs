// Generates platform/url/idna_tables.{h,cpp}: the UTS #46 mapping table, NFC
// normalisation data, Bidi classes, joining types and General_Category Mark,
// as sorted range tables for binary search.
//
// Usage:
//   node gen_idna_tables.mjs IdnaMappingTable.txt DerivedBidiClass.txt \
//        DerivedJoiningType.txt UnicodeData.txt OUT_DIR
//
// Sources: the mapping table is read as given (UTS #46 data). NFC data
// (decompositions, combining classes, composition pairs) and
// General_Category Mark come from this Node's own String.prototype.normalize
// and \p{...} regular expressions, so they follow its Unicode version.
// Bidi_Class and Joining_Type are not exposed by JavaScript, so they come
// from the given UCD files; code points assigned after that UCD version get
// NSM (Bidi) and T (joining) when they are marks or format characters, and
// the UCD's @missing defaults otherwise. UnicodeData.txt supplies the
// combining class values, which Node only exposes as an order.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [mappingPath, bidiPath, joiningPath, unicodeDataPath, outDir] =
  process.argv.slice(2);
if (!outDir) {
  console.error('usage: node gen_idna_tables.mjs IdnaMappingTable.txt ' +
    'DerivedBidiClass.txt DerivedJoiningType.txt UnicodeData.txt OUT_DIR');
  process.exit(2);
}

const MAX = 0x10ffff;
const isSurrogate = (cp) => cp >= 0xd800 && cp <= 0xdfff;
const str = (cp) => String.fromCodePoint(cp);
const cps = (s) => [...s].map((c) => c.codePointAt(0));
const hex = (n) => '0x' + n.toString(16).toUpperCase();

function headerVersion(text, fallback) {
  const m = text.match(/^#\s*(?:Version:\s*)?(\S+?-)?(\d+\.\d+\.\d+)/m) ??
    text.match(/(\d+\.\d+\.\d+)/);
  return m ? m[m.length - 1] : fallback;
}

// ---- UTS #46 mapping table ------------------------------------------------
// Status codes shared with idna.cpp.
const VALID = 0, IGNORED = 1, MAPPED = 2, DISALLOWED = 3;
const mappingText = readFileSync(mappingPath, 'utf8');
const mappingVersion = (mappingText.match(/Version:\s*(\S+)/) ?? [])[1] ?? '?';
const mapping = []; // [start, end, status, targets]
for (const raw of mappingText.split('\n')) {
  const line = raw.replace(/#.*/, '').trim();
  if (!line) continue;
  const fields = line.split(';').map((f) => f.trim());
  const [a, b] = fields[0].split('..').map((h) => parseInt(h, 16));
  const end = b ?? a;
  let status;
  switch (fields[1]) {
    case 'valid':
    case 'deviation': // nontransitional processing keeps deviations
      status = VALID;
      break;
    case 'ignored':
      status = IGNORED;
      break;
    case 'mapped':
      status = MAPPED;
      break;
    case 'disallowed':
      status = DISALLOWED;
      break;
    default:
      throw new Error(`unknown status ${fields[1]} in: ${raw}`);
  }
  const targets = status === MAPPED
    ? fields[2].split(/\s+/).map((h) => parseInt(h, 16))
    : [];
  mapping.push([a, end, status, targets]);
}
// Merge neighbours with the same unmapped status.
const merged = [];
let expect = 0;
for (const m of mapping) {
  if (m[0] !== expect) throw new Error(`gap before ${hex(m[0])}`);
  expect = m[1] + 1;
  const last = merged[merged.length - 1];
  if (last && last[2] === m[2] && m[2] !== MAPPED) {
    last[1] = m[1];
  } else {
    merged.push([...m]);
  }
}
if (expect !== MAX + 1) throw new Error('mapping table does not end at 10FFFF');
const pool = [];
const poolIndex = new Map();
const mapStarts = [];
const mapValues = [];
for (const [start, , status, targets] of merged) {
  let value;
  if (status !== MAPPED) {
    value = status;
  } else if (targets.length === 1) {
    value = (targets[0] << 8) | (1 << 3) | status;
  } else {
    const key = targets.join(',');
    let at = poolIndex.get(key);
    if (at === undefined) {
      at = pool.length;
      pool.push(...targets);
      poolIndex.set(key, at);
    }
    if (targets.length > 31 || at >= 1 << 21) throw new Error('mapping too long');
    value = (at << 8) | (targets.length << 3) | status;
  }
  mapStarts.push(start);
  mapValues.push(value >>> 0);
}

// ---- UnicodeData.txt: combining class values --------------------------------
const udText = readFileSync(unicodeDataPath, 'utf8');
const udCcc = new Map();
{
  let rangeStart = null;
  for (const line of udText.split('\n')) {
    if (!line) continue;
    const f = line.split(';');
    const cp = parseInt(f[0], 16);
    const ccc = parseInt(f[3], 10);
    if (f[1].endsWith(', First>')) {
      rangeStart = cp;
      continue;
    }
    if (f[1].endsWith(', Last>')) {
      for (let c = rangeStart; c <= cp; ++c) if (ccc) udCcc.set(c, ccc);
      continue;
    }
    if (ccc) udCcc.set(cp, ccc);
  }
}

// ---- NFC data from Node ------------------------------------------------------
const ccc1 = '\u0334'; // combining class 1, the lowest non-zero class
const ccc232 = '\u0315'; // combining class 232
const representative = new Map(); // ccc value -> code point
for (const [cp, v] of udCcc) {
  if (!representative.has(v)) representative.set(v, cp);
}
const cccOf = new Map();
const decompositions = []; // [cp, [cps]]
const compositions = []; // [first, second, composite]
for (let cp = 0; cp <= MAX; ++cp) {
  if (isSurrogate(cp)) continue;
  const s = str(cp);
  const nfd = s.normalize('NFD');
  if (nfd !== s) {
    if (cp >= 0xac00 && cp <= 0xd7a3) continue; // Hangul: algorithmic
    decompositions.push([cp, cps(nfd)]);
    if (s.normalize('NFC') === s) {
      const parts = cps(nfd);
      const last = parts.pop();
      const first = cps(String.fromCodePoint(...parts).normalize('NFC'));
      if (first.length !== 1 ||
          (str(first[0]) + str(last)).normalize('NFC') !== s) {
        throw new Error(`cannot derive the composition pair of ${hex(cp)}`);
      }
      compositions.push([first[0], last, cp]);
    }
    if (udCcc.has(cp)) cccOf.set(cp, udCcc.get(cp));
    continue;
  }
  const aboveOne = (s + ccc1).normalize('NFD') === ccc1 + s;
  const below232 = (ccc232 + s).normalize('NFD') === s + ccc232;
  if (!aboveOne && !below232) {
    if (udCcc.has(cp)) throw new Error(`${hex(cp)}: UCD class but a starter here`);
    continue;
  }
  if (udCcc.has(cp)) {
    cccOf.set(cp, udCcc.get(cp));
    continue;
  }
  let found = null;
  for (const [v, r] of representative) {
    const rs = str(r);
    if ((s + rs).normalize('NFD') === s + rs &&
        (rs + s).normalize('NFD') === rs + s) {
      found = v;
      break;
    }
  }
  if (found === null) throw new Error(`no combining class for ${hex(cp)}`);
  cccOf.set(cp, found);
}

// ---- Bidi classes and joining types -------------------------------------------
const bidiNames = {
  Left_To_Right: 'L', Right_To_Left: 'R', Arabic_Letter: 'AL',
  European_Number: 'EN', European_Separator: 'ES', European_Terminator: 'ET',
  Arabic_Number: 'AN', Common_Separator: 'CS', Nonspacing_Mark: 'NSM',
  Boundary_Neutral: 'BN', Paragraph_Separator: 'B', Segment_Separator: 'S',
  White_Space: 'WS', Other_Neutral: 'ON', Left_To_Right_Embedding: 'LRE',
  Left_To_Right_Override: 'LRO', Right_To_Left_Embedding: 'RLE',
  Right_To_Left_Override: 'RLO', Pop_Directional_Format: 'PDF',
  Left_To_Right_Isolate: 'LRI', Right_To_Left_Isolate: 'RLI',
  First_Strong_Isolate: 'FSI', Pop_Directional_Isolate: 'PDI',
};
// Codes shared with idna.cpp; every class RFC 5893 does not name is Other.
const bidiCodes = { L: 1, R: 2, AL: 3, AN: 4, EN: 5, ES: 6, CS: 7, ET: 8,
  ON: 9, BN: 10, NSM: 11 };
const joiningCodes = { U: 0, C: 0, L: 1, D: 2, R: 3, T: 4 };

function readProperty(path, longNames) {
  const text = readFileSync(path, 'utf8');
  const values = new Array(MAX + 1);
  const listed = new Uint8Array(MAX + 1);
  for (const line of text.split('\n')) {
    const missing = line.match(/^#\s*@missing:\s*([0-9A-F]+)\.\.([0-9A-F]+)\s*;\s*(\S+)/);
    if (missing) {
      const v = longNames?.[missing[3]] ?? missing[3];
      for (let c = parseInt(missing[1], 16); c <= parseInt(missing[2], 16); ++c) {
        values[c] = v;
      }
      continue;
    }
    const body = line.replace(/#.*/, '').trim();
    if (!body) continue;
    const [range, value] = body.split(';').map((f) => f.trim());
    const [a, b] = range.split('..').map((h) => parseInt(h, 16));
    for (let c = a; c <= (b ?? a); ++c) {
      values[c] = value;
      listed[c] = 1;
    }
  }
  return { text, values, listed };
}
const bidi = readProperty(bidiPath, bidiNames);
const joining = readProperty(joiningPath, {
  Non_Joining: 'U', Join_Causing: 'C', Dual_Joining: 'D', Left_Joining: 'L',
  Right_Joining: 'R', Transparent: 'T',
});
const assigned = /^\p{Assigned}$/u;
const markOrFormat = /^[\p{Mn}\p{Me}\p{Cf}]$/u;
const nonspacing = /^[\p{Mn}\p{Me}]$/u;
const isMark = /^\p{M}$/u;
const bidiClass = new Uint8Array(MAX + 1);
const joiningType = new Uint8Array(MAX + 1);
const mark = new Uint8Array(MAX + 1);
const udAssigned = new Set();
{
  let rangeStart = null;
  for (const line of udText.split('\n')) {
    if (!line) continue;
    const f = line.split(';');
    const cp = parseInt(f[0], 16);
    if (f[1].endsWith(', First>')) { rangeStart = cp; continue; }
    if (f[1].endsWith(', Last>')) {
      for (let c = rangeStart; c <= cp; ++c) udAssigned.add(c);
      continue;
    }
    udAssigned.add(cp);
  }
}
let newerCount = 0;
for (let cp = 0; cp <= MAX; ++cp) {
  const s = isSurrogate(cp) ? null : str(cp);
  const newer = s !== null && !udAssigned.has(cp) && assigned.test(s);
  if (newer) ++newerCount;
  let b = bidi.values[cp];
  let j = joining.values[cp];
  if (newer && !bidi.listed[cp] && nonspacing.test(s)) b = 'NSM';
  if (newer && !joining.listed[cp] && markOrFormat.test(s)) j = 'T';
  bidiClass[cp] = bidiCodes[b] ?? 0;
  if (!(j in joiningCodes)) throw new Error(`joining type ${j}`);
  joiningType[cp] = joiningCodes[j];
  mark[cp] = s !== null && isMark.test(s) ? 1 : 0;
}

// ---- Output ---------------------------------------------------------------------
function runs(values) {
  const out = [];
  let prev = -1;
  for (let cp = 0; cp <= MAX; ++cp) {
    if (values[cp] !== prev) {
      out.push(((cp << 8) | values[cp]) >>> 0);
      prev = values[cp];
    }
  }
  return out;
}
const cccArray = new Uint8Array(MAX + 1);
for (const [cp, v] of cccOf) cccArray[cp] = v;

decompositions.sort((a, b) => a[0] - b[0]);
const decompPool = [];
const decompIndex = [];
for (const [cp, parts] of decompositions) {
  if (parts.length > 255) throw new Error('decomposition too long');
  decompIndex.push([cp, decompPool.length, parts.length]);
  decompPool.push(...parts);
}
compositions.sort((a, b) => (a[0] - b[0]) || (a[1] - b[1]));

function array(type, name, values, perLine = 8) {
  const lines = [];
  for (let i = 0; i < values.length; i += perLine) {
    lines.push('    ' + values.slice(i, i + perLine).map(hex).join(', ') + ',');
  }
  return `const ${type} ${name}[] = {\n${lines.join('\n')}\n};\n` +
    `const size_t ${name}Size = ${values.length};\n`;
}

const bidiVersion = headerVersion(bidi.text, '?');
const joiningVersion = headerVersion(joining.text, '?');
const sources = `IdnaMappingTable.txt ${mappingVersion}, Node ${process.versions.node} ` +
  `(Unicode ${process.versions.unicode}) normalize() and \\p{M}, ` +
  `DerivedBidiClass.txt ${bidiVersion}, DerivedJoiningType.txt ${joiningVersion}, ` +
  `UnicodeData.txt combining classes`;
const regenerate = '// Regenerate: node platform/url/tools/gen_idna_tables.mjs ' +
  'IdnaMappingTable.txt DerivedBidiClass.txt DerivedJoiningType.txt UnicodeData.txt platform/url';

const header = `// generated by platform/url/tools/gen_idna_tables.mjs from ${sources}; do not edit
${regenerate}
// ${newerCount} code points assigned after the Bidi/joining UCD got NSM/T when marks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::url::idna::tables {

// UTS #46 statuses (deviation counts as valid: nontransitional processing).
enum : uint8_t { kValid = 0, kIgnored = 1, kMapped = 2, kDisallowed = 3 };

// Mapping: kMappingStarts[i] starts a range whose kMappingValues[i] holds
// status (bits 0-2), mapping length (bits 3-7) and, above bit 8, the one
// target code point (length 1) or an offset into kMappingData.
extern const uint32_t kMappingStarts[];
extern const uint32_t kMappingValues[];
extern const size_t kMappingStartsSize;
extern const char32_t kMappingData[];

// Run tables: each entry is (first code point << 8) | value, sorted; a code
// point takes the value of the last entry at or below it.
extern const uint32_t kCombiningClassRuns[];
extern const size_t kCombiningClassRunsSize;
// Bidi classes: 1 L, 2 R, 3 AL, 4 AN, 5 EN, 6 ES, 7 CS, 8 ET, 9 ON, 10 BN,
// 11 NSM, 0 any other.
extern const uint32_t kBidiClassRuns[];
extern const size_t kBidiClassRunsSize;
// Joining types: 1 L, 2 D, 3 R, 4 T, 0 any other.
extern const uint32_t kJoiningTypeRuns[];
extern const size_t kJoiningTypeRunsSize;
// General_Category Mark: 1 inside, 0 outside.
extern const uint32_t kMarkRuns[];
extern const size_t kMarkRunsSize;

// Full canonical decompositions (Hangul syllables excluded): code point,
// offset into kDecompositionData, length.
struct Decomposition {
  uint32_t codePoint;
  uint16_t offset;
  uint8_t length;
};
extern const Decomposition kDecompositions[];
extern const size_t kDecompositionsSize;
extern const char32_t kDecompositionData[];

// Primary composites: (first, second) -> composite, sorted by first, second.
struct Composition {
  uint32_t first;
  uint32_t second;
  uint32_t composite;
};
extern const Composition kCompositions[];
extern const size_t kCompositionsSize;

}  // namespace platform::url::idna::tables
`;

let cpp = `// generated by platform/url/tools/gen_idna_tables.mjs from ${sources}; do not edit
${regenerate}
#include "platform/url/idna_tables.h"

namespace platform::url::idna::tables {

`;
cpp += array('uint32_t', 'kMappingStarts', mapStarts);
cpp += 'const uint32_t kMappingValues[] = {\n';
for (let i = 0; i < mapValues.length; i += 8) {
  cpp += '    ' + mapValues.slice(i, i + 8).map(hex).join(', ') + ',\n';
}
cpp += '};\n';
cpp += `const char32_t kMappingData[] = {\n`;
for (let i = 0; i < pool.length; i += 8) {
  cpp += '    ' + pool.slice(i, i + 8).map(hex).join(', ') + ',\n';
}
cpp += '};\n';
cpp += array('uint32_t', 'kCombiningClassRuns', runs(cccArray));
cpp += array('uint32_t', 'kBidiClassRuns', runs(bidiClass));
cpp += array('uint32_t', 'kJoiningTypeRuns', runs(joiningType));
cpp += array('uint32_t', 'kMarkRuns', runs(mark));
cpp += 'const Decomposition kDecompositions[] = {\n';
for (const [cp, off, len] of decompIndex) cpp += `    {${hex(cp)}, ${off}, ${len}},\n`;
cpp += `};\nconst size_t kDecompositionsSize = ${decompIndex.length};\n`;
cpp += 'const char32_t kDecompositionData[] = {\n';
for (let i = 0; i < decompPool.length; i += 8) {
  cpp += '    ' + decompPool.slice(i, i + 8).map(hex).join(', ') + ',\n';
}
cpp += '};\n';
cpp += 'const Composition kCompositions[] = {\n';
for (const [a, b, c] of compositions) cpp += `    {${hex(a)}, ${hex(b)}, ${hex(c)}},\n`;
cpp += `};\nconst size_t kCompositionsSize = ${compositions.length};\n`;
cpp += '\n}  // namespace platform::url::idna::tables\n';

writeFileSync(join(outDir, 'idna_tables.h'), header);
writeFileSync(join(outDir, 'idna_tables.cpp'), cpp);
console.log(`mapping ranges ${mapStarts.length}, pool ${pool.length}, ` +
  `decompositions ${decompIndex.length}, compositions ${compositions.length}, ` +
  `newer code points ${newerCount}`);
