// npm run bench: parses a generated 2,000-item JSON Feed and compares the
// time with JSON.parse of the same result written out as JSON text.
//
// parse reads the document, builds the feed and converts it into objects;
// JSON.parse of JSON.stringify(result) builds the same graph (with date
// strings for Dates) from text, so the ratio shows what the whole call
// costs next to the engine's own object builder.
import { parse } from '../lib/index.mjs';
import { median } from './median.mjs';

const ITEMS = Number(process.argv[2] ?? 2000);
const ROUNDS = 200;

function generate(count) {
  const items = [];
  for (let i = 0; i < count; i++) {
    items.push({
      id: `https://example.org/posts/${i}`,
      url: `https://example.org/posts/${i}`,
      title: `Post number ${i}: notes on warp and weft`,
      content_html: `<p>Body of post ${i}, with <em>markup</em> and a few sentences of text `
        + 'to give it the length of a real entry in a feed.</p>',
      summary: `A short summary of post ${i}.`,
      date_published: new Date(Date.UTC(2024, 0, 1) + i * 3600_000).toISOString(),
      date_modified: new Date(Date.UTC(2024, 0, 2) + i * 3600_000).toISOString(),
      author: { name: `Author ${i % 13}`, url: `https://example.org/authors/${i % 13}` },
      tags: ['weaving', `topic-${i % 17}`, i % 2 ? 'looms' : 'thread'],
      attachments: i % 4 === 0
        ? [{ url: `https://cdn.example.org/${i}.mp3`, mime_type: 'audio/mpeg', size_in_bytes: 1_000_000 + i }]
        : undefined,
    });
  }
  return JSON.stringify({
    version: 'https://jsonfeed.org/version/1.1',
    title: 'Loom Notes',
    home_page_url: 'https://example.org/',
    feed_url: 'https://example.org/feed.json',
    description: 'Benchmark feed',
    author: { name: 'Ada Weaver' },
    items,
  });
}

const document = generate(ITEMS);
const source = 'https://example.org/feed.json';
const json = JSON.stringify(parse(document, source));

const parseMs = median(() => parse(document, source), ROUNDS);
const jsonMs = median(() => JSON.parse(json), ROUNDS);
console.log(`feed: ${ITEMS} items, ${(document.length / 1024).toFixed(0)} KiB of JSON Feed, `
  + `${(json.length / 1024).toFixed(0)} KiB as result JSON`);
console.log(`parse:       ${parseMs.toFixed(3)} ms (median of ${ROUNDS})`);
console.log(`JSON.parse:  ${jsonMs.toFixed(3)} ms`);
console.log(`ratio parse / JSON.parse: ${(parseMs / jsonMs).toFixed(2)}`);
