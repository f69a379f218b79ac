// Generates URL parser cases with Node's own URL results, for the
// differential test: node url_cases.mjs SEED COUNT
//
// Each output line holds four fields separated by one space: the input, the
// base, Node's href for the input alone and Node's href for the input
// against the base ("!" for a failure). Bytes <= 0x20, >= 0x7F, '\' and '!'
// are written as "\xx" (two hex digits) over the UTF-8 form.
const [seedArg, countArg] = process.argv.slice(2);
let state = (Number(seedArg ?? 1) >>> 0) || 1;
const count = Number(countArg ?? 1000);

// mulberry32: small, fast and the same on every platform.
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const int = (n) => Math.floor(random() * n);
const pick = (list) => list[int(list.length)];
const chance = (p) => random() < p;
const repeat = (n, f) => Array.from({ length: n }, f).join('');

const schemes = ['http', 'https', 'HTTP', 'hTTps', 'ws', 'wss', 'ftp', 'file',
  'FILE', 'foo', 'sc', 'mailto', 'data', 'javascript', 'web+demo', 'a1+.-',
  'blob', 'urn', 'git+ssh'];
const slashes = ['', '/', '//', '///', '////', '\\\\', '/\\', '\\', '//\\/'];
// Non-ASCII letters stable across Unicode versions: Latin, Greek, Cyrillic,
// Hebrew, Arabic, Devanagari, CJK, plus characters that UTS #46 maps,
// ignores, disallows or treats as deviations.
const unicodeChars = [
  '\u00E9', '\u00FC', '\u00DF', '\u00C9', '\u00D1', '\u0101', '\u03B1',
  '\u03A3', '\u03C2', '\u0436', '\u0416', '\u05D0', '\u05D1', '\u05E9',
  '\u0627', '\u0628', '\u0645', '\u0661', '\u06F1', '\u0915', '\u094D',
  '\u0930', '\u4E2D', '\u6587', '\u65E5', '\u00AD', '\u200B', '\u200C',
  '\u200D', '\uFE0F', '\u0301', '\u0308', '\uFF21', '\uFF41', '\uFF11',
  '\u3002', '\uFF0E', '\uFF61', '\u2615', '\u{1F600}', '\uFFFD', '\u0080',
  '\u2488', '\uFB01', '\u2163', '\u1100', '\u1161', '\uAC00', '\u0130',
  '\u212A', '\uFF0F', '\u2100', '\u00A0', '\u3000', '\u0041\u030A',
];
const asciiLabel = () => repeat(1 + int(8), () =>
  pick('abcdefghijklmnopqrstuvwxyzABCXYZ0123456789-'));
const idnLabel = () => repeat(1 + int(5), () =>
  chance(0.5) ? pick(unicodeChars) : pick('abcxyz-09'));
const xnLabels = ['xn--bcher-kva', 'xn--53h', 'xn--mgbh0fb', 'xn--a', 'xn--',
  'xn--8i7caa', 'XN--BCHER-KVA', 'xn--zca', 'xn--ls8h', 'xn--abc-', 'xn---',
  'xn--4gbrim', 'xn--fa-hia', 'xn--nxasmq6b', 'xn--1ch'];
const ipv4Part = () => pick([
  () => String(int(256)), () => String(int(1 << 16)), () => '0x' + int(256).toString(16),
  () => '0X' + int(1 << 24).toString(16).toUpperCase(), () => '0' + int(256).toString(8),
  () => '4294967295', () => '4294967296', () => '09', () => '0x', () => '',
  () => '256', () => '00', () => '0xffffffff', () => '1e1',
])();
const ipv4 = () => Array.from({ length: 1 + int(5) }, ipv4Part).join('.') +
  (chance(0.1) ? '.' : '');
const hexPiece = () => pick(['0', '1', 'ffff', 'FFFF', 'abc', '00000', '12345',
  '0db8', '2001', 'g']);
function ipv6() {
  const pieces = Array.from({ length: int(9) }, hexPiece);
  if (chance(0.6)) pieces.splice(int(pieces.length + 1), 0, '');
  let body = pieces.join(':');
  if (chance(0.2)) body += ':' + [int(300), int(256), int(256), int(256)].slice(0, 2 + int(3)).join('.');
  if (chance(0.1)) body = '::' + body;
  return '[' + body + (chance(0.95) ? ']' : '');
}
function host() {
  switch (int(12)) {
    case 0: return ipv4();
    case 1: return ipv6();
    case 2: return idnLabel() + '.' + asciiLabel();
    case 3: return pick(xnLabels) + (chance(0.5) ? '.' + asciiLabel() : '');
    case 4: return asciiLabel() + '%' + pick(['41', '2e', 'C3%A9', '25', 'zz', '00', 'E2%98%95']);
    case 5: return asciiLabel() + pick(' #<>?@[\\]^|%*:&$\x01\x7f') + asciiLabel();
    case 6: return '';
    case 7: return asciiLabel() + '.' + ipv4Part();
    case 8: return idnLabel();
    default: return Array.from({ length: 1 + int(3) }, asciiLabel).join('.');
  }
}
const userinfo = () => pick(['user', 'user:pass', ':', '', 'u@v', 'a:b:c', '%40',
  '\u00FC:p', 'us er', 'a/b']) + '@';
const port = () => ':' + pick(['', '80', '443', '21', '0', '65535', '65536', '08',
  'a', '99999999999', '8080', '1x']);
const segmentPool = ['.', '..', '%2e', '%2E%2e', '.%2E', 'a', 'b c', 'C:', 'c|',
  '\u00E9', '%zz', '^', '{}', '', 'x\\y', 'd', '%', '`', '"', '<>', '\u2615',
  'C%7C', '\t', '\n', '%00', '..\\..'];
const path = () => repeat(int(5), () => pick(['/', '/', '\\']) + pick(segmentPool));
const queryChars = ['a', '=', '&', ' ', "'", '"', '<', '>', '\u00E9', '%', '%41',
  '?', '/', '\\', '`', '{', '}', '^'];
const query = () => '?' + repeat(int(6), () => pick(queryChars));
const fragment = () => '#' + repeat(int(6), () => pick([...queryChars, '#']));

function absolute() {
  let s = pick(schemes) + ':' + pick(slashes);
  if (chance(0.15)) s += userinfo();
  s += host();
  if (chance(0.2)) s += port();
  s += path();
  if (chance(0.3)) s += query();
  if (chance(0.2)) s += fragment();
  return s;
}
function relative() {
  let s = pick(['', '/', '//', '///', '\\', '\\\\', '../', './', 'a', '?', '#',
    'C|/', 'c:', '/C:/', '..', '.']);
  if (s.startsWith('//') || s.startsWith('\\\\')) {
    s += host();
    if (chance(0.2)) s += port();
  }
  s += path();
  if (chance(0.3)) s += query();
  if (chance(0.2)) s += fragment();
  return s;
}
function noise(s) {
  if (chance(0.1)) {
    const at = int(s.length + 1);
    s = s.slice(0, at) + pick(['\t', '\n', '\r']) + s.slice(at);
  }
  if (chance(0.05)) s = pick([' ', '\x00', '\x1f']) + s + pick([' ', '\x0c', '']);
  return s;
}

const fixedBases = ['http://example.com/a/b/c?q#f', 'https://user:pass@h.example:8080/dir/file',
  'file:///C:/dir/file', 'file://host/share/x', 'file:///', 'foo://h/p/q',
  'foo:/p/q', 'sc:opaque?x', 'mailto:x@y', 'http://[::1]/', 'data:text/plain,hi',
  'web+x:/.//p', 'ws://w/', 'ftp://f/x/y/'];
const generatedBases = [];

function run(input, base) {
  try {
    return base === undefined ? new URL(input).href : new URL(input, base).href;
  } catch {
    return null;
  }
}
function escape(text) {
  if (text === null) return '!';
  let out = '';
  for (const b of Buffer.from(text, 'utf8')) {
    out += b <= 0x20 || b >= 0x7f || b === 0x5c || b === 0x21
      ? '\\' + b.toString(16).padStart(2, '0')
      : String.fromCharCode(b);
  }
  return out;
}

const lines = [];
for (let i = 0; i < count; ++i) {
  const input = noise(chance(0.55) ? absolute() : relative());
  const base = generatedBases.length > 0 && chance(0.3)
    ? pick(generatedBases) : pick(fixedBases);
  const alone = run(input);
  if (alone !== null && generatedBases.length < 500 && chance(0.05)) {
    generatedBases.push(alone);
  }
  lines.push(`${escape(input)} ${escape(base)} ${escape(alone)} ${escape(run(input, base))}`);
  if (lines.length === 1000) {
    process.stdout.write(lines.join('\n') + '\n');
    lines.length = 0;
  }
}
if (lines.length) process.stdout.write(lines.join('\n') + '\n');
