// Generated feeds for the parseAsync and worker-pool benchmarks: Atom, RSS 2.0
// and JSON Feed documents of realistic entries, each entry about 1 KB.

function paragraph(i) {
  return `<p>Entry ${i} on warp and weft: a few sentences about threading heddles, sleying the reed `
    + 'and winding the back beam, with <a href="/notes">a link</a> and <em>some markup</em>, '
    + 'long enough to look like the body of a real post in a feed that a reader would fetch.</p>';
}

const escape = (html) => html.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const isoDate = (i) => new Date(Date.UTC(2024, 0, 1) + i * 3_600_000).toISOString();
const rfc2822Date = (i) => new Date(Date.UTC(2024, 0, 1) + i * 3_600_000).toUTCString();

// An Atom feed of `count` entries (about `count` KB).
export function atomFeed(count, name = 'loom') {
  const parts = [`<?xml version="1.0" encoding="utf-8"?><feed xmlns="http://www.w3.org/2005/Atom" `
    + `xml:base="https://${name}.example.org/"><title>${name} journal</title><id>urn:${name}</id>`
    + `<updated>${isoDate(count)}</updated><link href="/"/><link rel="self" href="/feed.atom"/>`];
  for (let i = 0; i < count; i++) {
    parts.push(`<entry><title>Post ${i}: notes on warp and weft</title><id>urn:${name}:${i}</id>`
      + `<link href="/posts/${i}"/><updated>${isoDate(i)}</updated><published>${isoDate(i)}</published>`
      + `<author><name>Author ${i % 13}</name></author><category term="weaving"/>`
      + `<summary>A short summary of post ${i}.</summary>`
      + `<content type="html">${escape(paragraph(i))}</content></entry>`);
  }
  parts.push('</feed>');
  return parts.join('\n');
}

// An RSS 2.0 channel of `count` items.
export function rss2Feed(count, name = 'loom') {
  const parts = [`<?xml version="1.0"?><rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/">`
    + `<channel><title>${name} news</title><link>https://${name}.example.org/</link>`
    + `<description>News from ${name}</description><lastBuildDate>${rfc2822Date(count)}</lastBuildDate>`];
  for (let i = 0; i < count; i++) {
    parts.push(`<item><title>Post ${i}: notes on warp and weft</title><link>/posts/${i}</link>`
      + `<guid>https://${name}.example.org/posts/${i}</guid><pubDate>${rfc2822Date(i)}</pubDate>`
      + `<category>weaving</category><description>A short summary of post ${i}.</description>`
      + `<content:encoded><![CDATA[${paragraph(i)}]]></content:encoded></item>`);
  }
  parts.push('</channel></rss>');
  return parts.join('\n');
}

// A JSON Feed of `count` items.
export function jsonFeed(count, name = 'loom') {
  const items = [];
  for (let i = 0; i < count; i++) {
    items.push({
      id: `urn:${name}:${i}`,
      url: `https://${name}.example.org/posts/${i}`,
      title: `Post ${i}: notes on warp and weft`,
      content_html: paragraph(i),
      summary: `A short summary of post ${i}.`,
      date_published: isoDate(i),
      authors: [{ name: `Author ${i % 13}` }],
      tags: ['weaving'],
    });
  }
  return JSON.stringify({ version: 'https://jsonfeed.org/version/1.1', title: `${name} notes`,
    home_page_url: `https://${name}.example.org/`, items });
}

// `count` feeds of 20 to 200 entries, the three formats in turn, each with
// the URL it would have been fetched from: what a crawler meets in a batch.
export function feedSet(count) {
  const makers = [atomFeed, rss2Feed, jsonFeed];
  return Array.from({ length: count }, (_, i) => {
    const name = `site${i}`;
    const text = makers[i % 3](20 + ((i * 37) % 181), name);
    return { text, source: `https://${name}.example.org/feed` };
  });
}

export const megabytes = (text) => Buffer.byteLength(text) / 1e6;
