// Time and peak memory of parse on hostile document shapes and on ordinary
// generated feeds, at 1x, 4x and 16x, each run in a child process of its own.
//
//   node bench/hostile.mjs [shape...]          the table (all shapes by default)
//   FEEDLOOM_ADDON=/path/feedloom.node node bench/hostile.mjs   another build
//
// For each run the child reports the input size, the time of one parse call,
// the peak resident set size of the process and the part of it above the
// resident size just before the call (the document is already built by then).
// The growth columns divide each figure by the one of the previous scale:
// about 4 is linear, 16 is quadratic. A run that takes longer than the time
// limit is stopped and shown as such.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const SCALES = [1, 4, 16];
const TIME_LIMIT_MS = 120_000;
const ATOM = 'http://www.w3.org/2005/Atom';
const MRSS = 'http://search.yahoo.com/mrss/';

// Each shape builds [content, source] for a scale factor.
const SHAPES = {
  // <a xml:base="a/"> nested n deep: each level's base is one step longer.
  'nested relative xml:base': (s) => {
    const n = 2000 * s;
    return [`<feed xmlns="${ATOM}" xml:base="http://example.org/">`
      + '<a xml:base="a/">'.repeat(n) + '</a>'.repeat(n) + '</feed>'];
  },
  // One long xml:base and many relative links resolved against it.
  'long xml:base, many links': (s) => {
    const base = 'http://example.org/' + 'b'.repeat(16_384 * s) + '/';
    return [`<feed xmlns="${ATOM}" xml:base="${base}"><entry>`
      + '<link href="x"/>'.repeat(125 * s) + '</entry></feed>'];
  },
  // The same with the long URL given as the document's source.
  'long source, many links': (s) => {
    const source = 'http://example.org/' + 'b'.repeat(16_384 * s) + '/';
    return [`<feed xmlns="${ATOM}"><entry>`
      + '<link href="x"/>'.repeat(125 * s) + '</entry></feed>', source];
  },
  'attributes on one element': (s) => {
    const n = 5000 * s;
    let attrs = '';
    for (let i = 0; i < n; i++) attrs += ` a${i}="v"`;
    return [`<feed xmlns="${ATOM}"${attrs}></feed>`];
  },
  'namespace declarations on one element': (s) => {
    const n = 5000 * s;
    let decls = '';
    for (let i = 0; i < n; i++) decls += ` xmlns:p${i}="urn:x:${i}"`;
    return [`<feed xmlns="${ATOM}"${decls}><p1:x/></feed>`];
  },
  'media contents, then ratings': (s) => {
    const n = 5000 * s;
    return [`<feed xmlns="${ATOM}" xmlns:media="${MRSS}"><entry>`
      + '<media:content url="http://example.org/v"/>'.repeat(n)
      + '<media:rating>adult</media:rating>'.repeat(n) + '</entry></feed>'];
  },
  'empty Atom entries': (s) => [
    `<feed xmlns="${ATOM}">` + '<entry/>'.repeat(62_500 * s) + '</feed>'],
  'empty JSON Feed items': (s) => [
    '{"version":"https://jsonfeed.org/version/1.1","title":"t","items":['
    + Array(62_500 * s).fill('{"id":""}').join(',') + ']}'],
  'long name in an error': (s) => [
    `<feed xmlns="${ATOM}"></` + 'x'.repeat(1_000_000 * s) + '>'],
  'RSS 2.0 feed': (s) => [generated('rss2', 1000 * s)],
  'RSS 1.0 feed': (s) => [generated('rss1', 1000 * s)],
  'Atom feed': (s) => [generated('atom', 1000 * s)],
  'JSON Feed': (s) => [generated('json', 1000 * s)],
};

function generated(format, n) {
  const items = [];
  for (let i = 0; i < n; i++) {
    const link = `https://example.org/posts/${i}`;
    const title = `Post number ${i}: notes on warp &amp; weft`;
    const body = `&lt;p&gt;Body of post ${i}, with a few sentences of text to give it `
      + 'the length of a real entry in a feed.&lt;/p&gt;';
    const date = new Date(Date.UTC(2024, 0, 1) + i * 3600_000);
    if (format === 'rss2') {
      items.push(`<item><title>${title}</title><link>${link}</link><guid>${link}</guid>`
        + `<pubDate>${date.toUTCString()}</pubDate><description>${body}</description>`
        + `<category>weaving</category><enclosure url="${link}.mp3" length="1000" type="audio/mpeg"/></item>`);
    } else if (format === 'rss1') {
      items.push(`<item rdf:about="${link}"><title>${title}</title><link>${link}</link>`
        + `<description>${body}</description><dc:date>${date.toISOString()}</dc:date></item>`);
    } else if (format === 'atom') {
      items.push(`<entry><id>${link}</id><title>${title}</title><link href="${link}"/>`
        + `<updated>${date.toISOString()}</updated><content type="html">${body}</content>`
        + `<author><name>Author ${i % 13}</name></author><category term="weaving"/></entry>`);
    } else {
      items.push(JSON.stringify({ id: link, url: link, title: `Post number ${i}`,
        content_html: `<p>Body of post ${i}, with a few sentences of text.</p>`,
        date_published: date.toISOString(), tags: ['weaving'] }));
    }
  }
  if (format === 'rss2') {
    return '<rss version="2.0"><channel><title>Loom</title><link>https://example.org/</link>'
      + items.join('') + '</channel></rss>';
  }
  if (format === 'rss1') {
    return '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
      + 'xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">'
      + '<channel rdf:about="https://example.org/"><title>Loom</title><link>https://example.org/</link>'
      + '</channel>' + items.join('') + '</rdf:RDF>';
  }
  if (format === 'atom') {
    return `<feed xmlns="${ATOM}"><id>urn:loom</id><title>Loom</title>`
      + '<updated>2024-01-01T00:00:00Z</updated>' + items.join('') + '</feed>';
  }
  return '{"version":"https://jsonfeed.org/version/1.1","title":"Loom","items":['
    + items.join(',') + ']}';
}

// JSON.parse building the output of the empty-entries shapes, for the
// comparison of memory per entry.
const REFERENCES = {
  'JSON.parse of the empty-entries output': (s) => {
    const { parse } = loadAddon();
    const sample = parse(SHAPES['empty Atom entries'](1 / 62_500)[0]);
    const entry = JSON.stringify(sample.entries[0]);
    const head = JSON.stringify({ ...sample, entries: [] }).slice(0, -2);
    return head + Array(62_500 * s).fill(entry).join(',') + ']}';
  },
};

function loadAddon() {
  const require = createRequire(import.meta.url);
  if (process.env.FEEDLOOM_ADDON) return require(process.env.FEEDLOOM_ADDON);
  return require('../lib/index.js');
}

function child(shape, scale) {
  const isReference = shape in REFERENCES;
  let content;
  let source;
  if (isReference) content = REFERENCES[shape](scale);
  else [content, source] = SHAPES[shape](scale);
  const { parse } = loadAddon();
  const rssBefore = process.memoryUsage().rss;
  const start = process.hrtime.bigint();
  let outcome;
  try {
    const result = isReference ? JSON.parse(content) : parse(content, source);
    outcome = `ok, ${result.entries.length} entries`;
  } catch (error) {
    const message = String(error.message);
    outcome = `error (${message.length} chars): ${message.slice(0, 48).replace(/[\u0000-\u001f]/g, '?')}`;
  }
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const peak = process.resourceUsage().maxRSS * 1024;
  process.stdout.write(JSON.stringify({
    bytes: Buffer.byteLength(content), ms, peak, above: Math.max(0, peak - rssBefore), outcome,
  }));
}

function run(shape, scale) {
  const r = spawnSync(process.execPath, [fileURLToPath(import.meta.url), '--child', shape, String(scale)],
    { encoding: 'utf8', timeout: TIME_LIMIT_MS, maxBuffer: 1 << 20 });
  if (r.error?.code === 'ETIMEDOUT' || r.signal) {
    return { outcome: r.signal === 'SIGTERM' ? `stopped after ${TIME_LIMIT_MS / 1000} s` : `killed (${r.signal})` };
  }
  if (r.status !== 0) return { outcome: `exit ${r.status}: ${r.stderr.trim().split('\n').pop()}` };
  return JSON.parse(r.stdout);
}

const mb = (bytes) => (bytes / 1048576).toFixed(1);
const ratio = (now, before) => (now === undefined || !before ? '' : (now / before).toFixed(1));

function table(shapes) {
  console.log('| shape | scale | input MB | time ms | x | peak RSS MB | above start MB | x | outcome |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const shape of shapes) {
    let previous = null;
    for (const scale of SCALES) {
      const r = run(shape, scale);
      const cells = r.ms === undefined
        ? ['', '', '', '', '', '']
        : [mb(r.bytes), r.ms.toFixed(0), ratio(r.ms, previous?.ms), mb(r.peak), mb(r.above),
          ratio(r.above, previous?.above)];
      console.log(`| ${shape} | ${scale}x | ${cells.join(' | ')} | ${r.outcome} |`);
      previous = r;
    }
  }
}

const args = process.argv.slice(2);
if (args[0] === '--child') {
  child(args[1], Number(args[2]));
} else {
  const all = [...Object.keys(SHAPES), ...Object.keys(REFERENCES)];
  const unknown = args.filter((name) => !all.includes(name));
  if (unknown.length) {
    console.error(`unknown shape: ${unknown.join(', ')}; known: ${all.join(', ')}`);
    process.exit(2);
  }
  table(args.length ? args : all);
}
