// Generates platform/unicode/unicode_tables.cpp: the Unicode property and
// lower-case mapping tables behind platform::unicode.
//
// Regenerate (from the repository root) with:
//   node platform/unicode/tools/generate_tables.mjs \
//       [path/to/WordBreakProperty.txt] > platform/unicode/unicode_tables.cpp
//
// Data sources:
// - The Unicode data compiled into the running Node.js (its ICU):
//   White_Space, General_Category Nd, Lowercase, Uppercase, Lt, Mn, Me, Cf,
//   Lm, Sk, and String.prototype.toLowerCase for the full default lower-case
//   mapping of each code point (SpecialCasing's unconditional mappings
//   included). Use a Node.js whose Unicode version is at least the one named
//   in the generated file.
// - Word_Break MidLetter, MidNumLet and Single_Quote from the UCD file
//   auxiliary/WordBreakProperty.txt (JavaScript has no Word_Break property);
//   Debian's unicode-data package installs it under
//   /usr/share/unicode/auxiliary/, the default path.
//
// Derived properties follow Unicode 3.13 (Default Case Algorithms):
//   Cased          = Lowercase | Uppercase | Lt
//   Case_Ignorable = Mn | Me | Cf | Lm | Sk
//                    | Word_Break in {MidLetter, MidNumLet, Single_Quote}
import { readFileSync } from 'node:fs';

const wordBreakPath =
  process.argv[2] ?? '/usr/share/unicode/auxiliary/WordBreakProperty.txt';
const unicodeVersion = process.versions.unicode;

const kMax = 0x10ffff;
const isSurrogate = (cp) => cp >= 0xd800 && cp <= 0xdfff;

function codePointsMatching(re) {
  const out = [];
  for (let cp = 0; cp <= kMax; cp++) {
    if (isSurrogate(cp)) continue;
    if (re.test(String.fromCodePoint(cp))) out.push(cp);
  }
  return out;
}

// Sorted code points -> [first, last] ranges.
function toRanges(cps) {
  const ranges = [];
  for (const cp of cps) {
    const r = ranges[ranges.length - 1];
    if (r && r[1] + 1 === cp) r[1] = cp;
    else ranges.push([cp, cp]);
  }
  return ranges;
}

function readWordBreak(path) {
  const wanted = new Set(['MidLetter', 'MidNumLet', 'Single_Quote']);
  const out = [];
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    const m = /^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)/.exec(line);
    if (!m || !wanted.has(m[3])) continue;
    const first = parseInt(m[1], 16);
    const last = m[2] ? parseInt(m[2], 16) : first;
    for (let cp = first; cp <= last; cp++) out.push(cp);
  }
  if (out.length === 0) throw new Error(`no Word_Break data in ${path}`);
  return out;
}

const hex = (cp) => '0x' + cp.toString(16).toUpperCase().padStart(4, '0');

// White_Space
const whiteSpace = codePointsMatching(/^\p{White_Space}$/u);

// Nd digits: Unicode encodes every decimal digit set as a contiguous run of
// ten code points in ascending order (0 to 9), so a digit's value is its
// offset in its run modulo 10.
const digitRanges = toRanges(codePointsMatching(/^\p{Nd}$/u));
for (const [first, last] of digitRanges) {
  if ((last - first + 1) % 10 !== 0) {
    throw new Error(`Nd run ${hex(first)}..${hex(last)} is not whole sets of ten`);
  }
}

// Cased and Case_Ignorable
const cased = toRanges(
  codePointsMatching(/^[\p{Lowercase}\p{Uppercase}\p{Lt}]$/u));
const ignorableSet = new Set(
  codePointsMatching(/^[\p{Mn}\p{Me}\p{Cf}\p{Lm}\p{Sk}]$/u));
for (const cp of readWordBreak(wordBreakPath)) ignorableSet.add(cp);
const caseIgnorable = toRanges([...ignorableSet].sort((a, b) => a - b));

// unicode.cpp answers ASCII without the tables; make sure it agrees.
function asciiMembers(test) {
  let out = '';
  for (let cp = 0; cp < 0x80; cp++) if (test(cp)) out += String.fromCodePoint(cp);
  return out;
}
function expectAscii(what, got, want) {
  if (got !== want) throw new Error(`ASCII ${what} changed: ${JSON.stringify(got)}`);
}
const inRangeList = (ranges) => (cp) => ranges.some(([a, b]) => cp >= a && cp <= b);
expectAscii('White_Space', asciiMembers((cp) => whiteSpace.includes(cp)),
  '\t\n\v\f\r ');
expectAscii('Nd', asciiMembers(inRangeList(digitRanges)), '0123456789');
expectAscii('Cased', asciiMembers(inRangeList(cased)),
  'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
expectAscii('Case_Ignorable', asciiMembers((cp) => ignorableSet.has(cp)),
  "'.:^`");

// Lower-case mappings. Single code point results are packed into runs
// {first, last, stride, delta}: every stride-th code point from first to last
// maps to itself plus delta (stride 2 covers the alternating upper/lower
// pairs of Latin Extended-A and similar blocks). Longer results go to a
// separate list.
const singles = [];
const multis = [];
for (let cp = 0; cp <= kMax; cp++) {
  if (isSurrogate(cp)) continue;
  const lower = String.fromCodePoint(cp).toLowerCase();
  const cps = [...lower].map((c) => c.codePointAt(0));
  if (cps.length === 1 && cps[0] === cp) continue;
  if (cps.length === 1) singles.push([cp, cps[0] - cp]);
  else multis.push([cp, lower]);
}
expectAscii('lower-case mappings',
  asciiMembers((cp) => singles.some(([c]) => c === cp)),
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ');
const lowerRuns = [];
for (const [cp, delta] of singles) {
  const r = lowerRuns[lowerRuns.length - 1];
  if (r && r.delta === delta) {
    if (r.first === r.last && (cp - r.last === 1 || cp - r.last === 2)) {
      r.stride = cp - r.last;
      r.last = cp;
      continue;
    }
    if (cp - r.last === r.stride) {
      r.last = cp;
      continue;
    }
  }
  lowerRuns.push({ first: cp, last: cp, stride: 1, delta });
}

function utf8Literal(s) {
  return '"' + [...Buffer.from(s, 'utf8')].map(
    (b) => '\\x' + b.toString(16).padStart(2, '0')).join('') + '"';
}

function rangeTable(name, ranges) {
  const rows = ranges.map(([a, b]) => `    {${hex(a)}, ${hex(b)}},`);
  return `constexpr CodePointRange k${name}[] = {\n${rows.join('\n')}\n};\n`;
}

const out = [];
out.push(`// generated by platform/unicode/tools/generate_tables.mjs from Unicode ` +
  `${unicodeVersion} (Node.js ${process.version}) and WordBreakProperty.txt; do not edit`);
out.push('// clang-format off');
out.push('#include "platform/unicode/unicode_tables.h"');
out.push('');
out.push('namespace platform::unicode::detail {');
out.push('namespace {');
out.push('');
out.push(`constexpr char32_t kWhiteSpaceData[] = {\n` +
  whiteSpace.map((cp) => `    ${hex(cp)},`).join('\n') + '\n};\n');
out.push(rangeTable('DigitData', digitRanges));
out.push(rangeTable('CasedData', cased));
out.push(rangeTable('CaseIgnorableData', caseIgnorable));
out.push('constexpr LowerRun kLowerRunData[] = {\n' + lowerRuns.map(
  (r) => `    {${hex(r.first)}, ${hex(r.last)}, ${r.stride}, ${r.delta}},`).join('\n') +
  '\n};\n');
out.push('constexpr LowerSpecial kLowerSpecialData[] = {\n' + multis.map(
  ([cp, s]) => `    {${hex(cp)}, ${utf8Literal(s)}},`).join('\n') + '\n};\n');
out.push('}  // namespace');
out.push('');
out.push(`const char kUnicodeVersion[] = "${unicodeVersion}";`);
out.push('std::span<const char32_t> whiteSpace() { return kWhiteSpaceData; }');
out.push('std::span<const CodePointRange> decimalDigits() { return kDigitData; }');
out.push('std::span<const CodePointRange> cased() { return kCasedData; }');
out.push('std::span<const CodePointRange> caseIgnorable() { return kCaseIgnorableData; }');
out.push('std::span<const LowerRun> lowerRuns() { return kLowerRunData; }');
out.push('std::span<const LowerSpecial> lowerSpecials() { return kLowerSpecialData; }');
out.push('');
out.push('}  // namespace platform::unicode::detail');
process.stdout.write(out.join('\n') + '\n');
process.stderr.write(
  `white space ${whiteSpace.length}, digit runs ${digitRanges.length}, ` +
  `cased ${cased.length}, case-ignorable ${caseIgnorable.length}, ` +
  `lower runs ${lowerRuns.length} (${singles.length} code points), ` +
  `lower specials ${multis.length}\n`);
