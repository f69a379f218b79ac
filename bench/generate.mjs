// Seeded generator of realistic feed documents for the benchmarks: RSS 2.0
// news, an RSS 2.0 podcast (iTunes, enclosures, Media RSS), Atom (HTML
// content, authors, categories, Media RSS), RSS 1.0 (Dublin Core,
// content:encoded) and JSON Feed 1.1. The same seed always gives the same
// bytes, so runs on different days compare.
//
//   node bench/generate.mjs [outDir] [seed]   writes every format and size

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const FORMATS = ['rss2-news', 'rss2-podcast', 'atom', 'rss1', 'json'];
export const SIZES = [10, 100, 2000];
export const DEFAULT_SEED = 1302;

// mulberry32: a small, fast 32-bit generator; quality is ample for picking
// words and numbers.
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const WORDS = (
  'loom warp weft shuttle heddle reed bobbin spindle yarn thread wool linen cotton silk '
  + 'pattern twill satin plain weave tapestry dye indigo madder weld colour fibre spin card '
  + 'comb skein hank beam treadle harness shed pick batten selvedge fringe tabby damask '
  + 'the a of and to in on with for from at by over under between across after before '
  + 'market city council report study season update release notes review guide story '
  + 'today morning evening week year people workshop museum archive history craft'
).split(' ');
// A few texts with characters beyond ASCII, as real feeds carry.
const ACCENTED = ['caf\u00e9', 'na\u00efve', 'M\u00fcller', '\u2014', '\u201cquoted\u201d',
  'fa\u00e7ade', '\u00e9t\u00e9', 'Z\u00fcrich'];
const NAMES = ['Ada Weaver', 'Bo Lindqvist', 'Chidi Okafor', 'Dana M\u00fcller', 'Eun-ji Park',
  'Farid Haddad', 'Greta Holm', 'Hiro Tanaka', 'Ines Duarte', 'Jonas Berg', 'Kavya Rao',
  'Lena Novak', 'Mateo Ruiz'];
const TAGS = ['weaving', 'textiles', 'history', 'design', 'craft', 'events', 'tools', 'dyeing',
  'patterns', 'museums', 'interviews', 'news', 'tutorials', 'reviews', 'podcast', 'video', 'local'];
const DAY_NAMES = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
const MONTH_NAMES = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct',
  'Nov', 'Dec'];

class Source {
  constructor(seed) {
    this.next = rng(seed);
  }

  int(lo, hi) {
    return lo + Math.floor(this.next() * (hi - lo + 1));
  }

  pick(list) {
    return list[Math.floor(this.next() * list.length)];
  }

  words(lo, hi) {
    const n = this.int(lo, hi);
    const out = [];
    for (let i = 0; i < n; i++) out.push(this.next() < 0.03 ? this.pick(ACCENTED) : this.pick(WORDS));
    return out.join(' ');
  }

  sentence() {
    const s = this.words(6, 18);
    return s[0].toUpperCase() + s.slice(1) + '.';
  }

  title() {
    const s = this.words(3, 9);
    return s[0].toUpperCase() + s.slice(1);
  }

  slug(text) {
    return text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-|-$/g, '');
  }

  // An HTML body of a few paragraphs with inline markup and a link.
  html(paragraphs) {
    const out = [];
    for (let p = 0; p < paragraphs; p++) {
      let para = '';
      const n = this.int(2, 5);
      for (let i = 0; i < n; i++) {
        const s = this.sentence();
        const r = this.next();
        if (r < 0.15) para += `<em>${s}</em> `;
        else if (r < 0.25) para += `<a href="https://example.org/ref/${this.int(1, 999)}">${s}</a> `;
        else if (r < 0.3) para += `${s.slice(0, -1)} &amp; more. `;
        else para += `${s} `;
      }
      out.push(`<p>${para.trim()}</p>`);
    }
    if (this.next() < 0.3) out.push(`<img src="https://cdn.example.org/img/${this.int(1, 9999)}.jpg" alt="${this.title()}">`);
    return out.join('\n');
  }
}

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/"/g, '&quot;');
const cdata = (s) => `<![CDATA[${s.replace(/]]>/g, ']]]]><![CDATA[>')}]]>`;
const two = (n) => String(n).padStart(2, '0');

function rfc822(ms) {
  const d = new Date(ms);
  return `${DAY_NAMES[d.getUTCDay()]}, ${two(d.getUTCDate())} ${MONTH_NAMES[d.getUTCMonth()]} `
    + `${d.getUTCFullYear()} ${two(d.getUTCHours())}:${two(d.getUTCMinutes())}:`
    + `${two(d.getUTCSeconds())} +0000`;
}
const rfc3339 = (ms) => new Date(ms).toISOString().replace('.000Z', 'Z');

// The entries every format writes, drawn once so that the formats carry the
// same content.
function draw(count, seed) {
  const src = new Source(seed);
  const base = Date.UTC(2026, 0, 1);
  const items = [];
  for (let i = 0; i < count; i++) {
    const title = src.title();
    const published = base - i * 3_600_000 * src.int(1, 30);
    const tagCount = src.int(1, 4);
    const tags = [];
    for (let t = 0; t < tagCount; t++) tags.push(src.pick(TAGS));
    items.push({
      n: i,
      title,
      slug: `${src.slug(title).slice(0, 40)}-${i}`,
      published,
      updated: published + src.int(0, 3) * 600_000,
      author: src.pick(NAMES),
      secondAuthor: src.next() < 0.2 ? src.pick(NAMES) : null,
      tags,
      summary: src.words(15, 40),
      html: src.html(src.int(2, 6)),
      durationS: src.int(600, 5400),
      bytes: src.int(5_000_000, 90_000_000),
      thumb: src.int(1, 99999),
    });
  }
  return items;
}

const SITE = 'https://weaving.example.org';
const authorUri = (name) => `${SITE}/people/${name.toLowerCase().replace(/[^a-z]+/g, '-')}`;
const email = (name) => `${name.toLowerCase().replace(/[^a-z]+/g, '.')}@weaving.example.org`;

function rss2News(items) {
  const out = [];
  out.push('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0" '
    + 'xmlns:content="http://purl.org/rss/1.0/modules/content/" '
    + 'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:atom="http://www.w3.org/2005/Atom">\n<channel>\n'
    + '<title>The Weaving Gazette</title>\n'
    + `<link>${SITE}/</link>\n`
    + `<atom:link href="${SITE}/feed.xml" rel="self" type="application/rss+xml"/>\n`
    + '<description>News from the world of looms, yarn and textiles.</description>\n'
    + '<language>en-gb</language>\n'
    + `<lastBuildDate>${rfc822(Date.UTC(2026, 0, 1, 6))}</lastBuildDate>\n`
    + '<generator>Loomcast 4.2</generator>\n<ttl>60</ttl>\n'
    + `<image><url>${SITE}/logo.png</url><title>The Weaving Gazette</title><link>${SITE}/</link>`
    + '<width>144</width><height>48</height></image>\n');
  for (const it of items) {
    out.push('<item>\n'
      + `<title>${escapeXml(it.title)}</title>\n`
      + `<link>${SITE}/news/${it.slug}</link>\n`
      + `<guid isPermaLink="true">${SITE}/news/${it.slug}</guid>\n`
      + `<pubDate>${rfc822(it.published)}</pubDate>\n`
      + `<dc:creator>${escapeXml(it.author)}</dc:creator>\n`
      + it.tags.map((t) => `<category>${t}</category>\n`).join('')
      + `<description>${escapeXml(it.summary)}</description>\n`
      + `<content:encoded>${cdata(it.html)}</content:encoded>\n`
      + '</item>\n');
  }
  out.push('</channel>\n</rss>\n');
  return out.join('');
}

function rss2Podcast(items) {
  const out = [];
  out.push('<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0" '
    + 'xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd" '
    + 'xmlns:media="http://search.yahoo.com/mrss/" '
    + 'xmlns:content="http://purl.org/rss/1.0/modules/content/">\n<channel>\n'
    + '<title>Warp and Weft Radio</title>\n'
    + `<link>${SITE}/radio/</link>\n`
    + '<description>Conversations with weavers, dyers and spinners.</description>\n'
    + '<language>en</language>\n<copyright>CC BY 4.0</copyright>\n'
    + '<itunes:author>Warp and Weft</itunes:author>\n'
    + '<itunes:owner><itunes:name>Ada Weaver</itunes:name>'
    + '<itunes:email>radio@weaving.example.org</itunes:email></itunes:owner>\n'
    + `<itunes:image href="${SITE}/radio/cover.jpg"/>\n`
    + '<itunes:category text="Arts"><itunes:category text="Design"/></itunes:category>\n'
    + '<itunes:explicit>false</itunes:explicit>\n');
  for (const it of items) {
    const mp3 = `https://media.example.org/radio/${it.slug}.mp3`;
    out.push('<item>\n'
      + `<title>${escapeXml(it.title)}</title>\n`
      + `<link>${SITE}/radio/${it.slug}</link>\n`
      + `<guid isPermaLink="false">radio-${it.n}</guid>\n`
      + `<pubDate>${rfc822(it.published)}</pubDate>\n`
      + `<description>${escapeXml(it.summary)}</description>\n`
      + `<content:encoded>${cdata(it.html)}</content:encoded>\n`
      + `<enclosure url="${mp3}" length="${it.bytes}" type="audio/mpeg"/>\n`
      + `<itunes:duration>${Math.floor(it.durationS / 3600)}:${two(Math.floor(it.durationS / 60) % 60)}:${two(it.durationS % 60)}</itunes:duration>\n`
      + `<itunes:episode>${it.n + 1}</itunes:episode>\n`
      + `<itunes:author>${escapeXml(it.author)}</itunes:author>\n`
      + `<itunes:image href="https://media.example.org/radio/art/${it.thumb}.jpg"/>\n`
      + `<media:content url="${mp3}" fileSize="${it.bytes}" type="audio/mpeg" medium="audio" duration="${it.durationS}"/>\n`
      + `<media:thumbnail url="https://media.example.org/radio/thumb/${it.thumb}.jpg" width="300" height="300"/>\n`
      + '</item>\n');
  }
  out.push('</channel>\n</rss>\n');
  return out.join('');
}

function atom(items) {
  const out = [];
  out.push('<?xml version="1.0" encoding="utf-8"?>\n<feed xmlns="http://www.w3.org/2005/Atom" '
    + 'xmlns:media="http://search.yahoo.com/mrss/" xml:lang="en">\n'
    + '<title type="text">The Weaving Journal</title>\n'
    + '<subtitle type="html">Essays on &lt;em&gt;looms&lt;/em&gt; and yarn</subtitle>\n'
    + `<id>tag:weaving.example.org,2026:journal</id>\n`
    + `<link rel="alternate" type="text/html" href="${SITE}/journal/"/>\n`
    + `<link rel="self" type="application/atom+xml" href="${SITE}/journal/atom.xml"/>\n`
    + `<updated>${rfc3339(Date.UTC(2026, 0, 1, 6))}</updated>\n`
    + `<author><name>Ada Weaver</name><uri>${authorUri('Ada Weaver')}</uri></author>\n`
    + `<generator uri="${SITE}/loomcast" version="4.2">Loomcast</generator>\n`
    + `<icon>${SITE}/favicon.ico</icon>\n<logo>${SITE}/logo.png</logo>\n`
    + '<rights>\u00a9 2026 The Weaving Journal</rights>\n');
  for (const it of items) {
    const people = [it.author, it.secondAuthor].filter(Boolean)
      .map((a) => `<author><name>${escapeXml(a)}</name><uri>${authorUri(a)}</uri><email>${email(a)}</email></author>\n`)
      .join('');
    out.push('<entry>\n'
      + `<id>tag:weaving.example.org,2026:journal/${it.n}</id>\n`
      + `<title type="text">${escapeXml(it.title)}</title>\n`
      + `<link rel="alternate" type="text/html" href="${SITE}/journal/${it.slug}"/>\n`
      + `<published>${rfc3339(it.published)}</published>\n`
      + `<updated>${rfc3339(it.updated)}</updated>\n`
      + people
      + it.tags.map((t) => `<category term="${t}" scheme="${SITE}/tags/" label="${t[0].toUpperCase()}${t.slice(1)}"/>\n`).join('')
      + `<summary type="html">${escapeXml(it.summary)}</summary>\n`
      + `<content type="html">${escapeXml(it.html)}</content>\n`
      + '<media:group>'
      + `<media:content url="https://media.example.org/video/${it.slug}.mp4" type="video/mp4" medium="video" duration="${it.durationS}" width="1280" height="720" fileSize="${it.bytes}"/>`
      + `<media:thumbnail url="https://media.example.org/video/thumb/${it.thumb}.jpg" width="320" height="180"/>`
      + `<media:description type="plain">${escapeXml(it.summary.slice(0, 80))}</media:description>`
      + '</media:group>\n'
      + '</entry>\n');
  }
  out.push('</feed>\n');
  return out.join('');
}

function rss1(items) {
  const out = [];
  out.push('<?xml version="1.0" encoding="UTF-8"?>\n'
    + '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" '
    + 'xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/" '
    + 'xmlns:content="http://purl.org/rss/1.0/modules/content/">\n'
    + `<channel rdf:about="${SITE}/rdf">\n<title>Weaving Notes</title>\n<link>${SITE}/notes/</link>\n`
    + '<description>Short notes from the workshop.</description>\n'
    + '<dc:language>en</dc:language>\n<dc:publisher>Weaving Example</dc:publisher>\n'
    + `<dc:date>${rfc3339(Date.UTC(2026, 0, 1, 6))}</dc:date>\n<items><rdf:Seq>\n`
    + items.map((it) => `<rdf:li rdf:resource="${SITE}/notes/${it.slug}"/>\n`).join('')
    + '</rdf:Seq></items>\n</channel>\n');
  for (const it of items) {
    out.push(`<item rdf:about="${SITE}/notes/${it.slug}">\n`
      + `<title>${escapeXml(it.title)}</title>\n`
      + `<link>${SITE}/notes/${it.slug}</link>\n`
      + `<description>${escapeXml(it.summary)}</description>\n`
      + `<dc:date>${rfc3339(it.published)}</dc:date>\n`
      + `<dc:creator>${escapeXml(it.author)}</dc:creator>\n`
      + it.tags.map((t) => `<dc:subject>${t}</dc:subject>\n`).join('')
      + `<content:encoded>${cdata(it.html)}</content:encoded>\n`
      + '</item>\n');
  }
  out.push('</rdf:RDF>\n');
  return out.join('');
}

function jsonFeed(items) {
  return JSON.stringify({
    version: 'https://jsonfeed.org/version/1.1',
    title: 'Weaving Notes',
    home_page_url: `${SITE}/`,
    feed_url: `${SITE}/feed.json`,
    description: 'News from the world of looms, yarn and textiles.',
    icon: `${SITE}/icon-512.png`,
    favicon: `${SITE}/favicon.ico`,
    language: 'en',
    authors: [{ name: 'Ada Weaver', url: authorUri('Ada Weaver') }],
    items: items.map((it) => {
      const item = {
        id: `${SITE}/notes/${it.n}`,
        url: `${SITE}/notes/${it.slug}`,
        title: it.title,
        content_html: it.html,
        summary: it.summary,
        image: `https://cdn.example.org/img/${it.thumb}.jpg`,
        date_published: rfc3339(it.published),
        date_modified: rfc3339(it.updated),
        authors: [it.author, it.secondAuthor].filter(Boolean)
          .map((a) => ({ name: a, url: authorUri(a) })),
        tags: it.tags,
      };
      if (it.n % 3 === 0) {
        item.attachments = [{ url: `https://media.example.org/notes/${it.slug}.mp3`,
          mime_type: 'audio/mpeg', size_in_bytes: it.bytes, duration_in_seconds: it.durationS }];
      }
      return item;
    }),
  }, null, 1);
}

const WRITERS = {
  'rss2-news': rss2News,
  'rss2-podcast': rss2Podcast,
  atom,
  rss1,
  json: jsonFeed,
};

// The document of `format` with `count` items; the entries depend on the
// seed and the count only.
export function generate(format, count, seed = DEFAULT_SEED) {
  const write = WRITERS[format];
  if (!write) throw new Error(`unknown format ${format}`);
  return write(draw(count, seed + count));
}

export const extensionOf = (format) => (format === 'json' ? 'json' : 'xml');

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const outDir = process.argv[2] ?? 'bench/results/inputs';
  const seed = Number(process.argv[3] ?? DEFAULT_SEED);
  mkdirSync(outDir, { recursive: true });
  for (const format of FORMATS) {
    for (const count of SIZES) {
      const file = join(outDir, `${format}-${count}.${extensionOf(format)}`);
      writeFileSync(file, generate(format, count, seed));
      console.log(file);
    }
  }
}
