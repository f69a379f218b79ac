// The JavaScript feed parsers that feedloom is compared with, each called the
// way its documentation shows for a document already in memory, with the
// entry count of its result so that nothing is fast by reading less. They
// are bench/'s own dependencies, never the module's. Some answer through a
// promise or a stream; `call` then returns a promise.
import { Readable } from 'node:stream';

// One peer: `formats` the kinds of document it reads ('xml', 'json');
// `load` returns (doc) => result or a promise of it; `count` the entries of
// a result.
const PEERS = [
  {
    name: 'rss-parser',
    formats: ['xml'],
    async load() {
      const { default: Parser } = await import('rss-parser');
      const parser = new Parser();
      return (doc) => parser.parseString(doc);
    },
    count: (r) => r.items.length,
  },
  {
    name: 'feedparser',
    formats: ['xml'],
    async load() {
      const { default: FeedParser } = await import('feedparser');
      return (doc) => new Promise((resolve, reject) => {
        const items = [];
        const parser = new FeedParser();
        parser.on('error', reject);
        parser.on('readable', () => {
          let item;
          while ((item = parser.read()) !== null) items.push(item);
        });
        parser.on('end', () => resolve({ meta: parser.meta, items }));
        Readable.from([doc]).pipe(parser);
      });
    },
    count: (r) => r.items.length,
  },
  {
    name: '@rowanmanning/feed-parser',
    formats: ['xml'],
    async load() {
      const { parseFeed } = await import('@rowanmanning/feed-parser');
      // Its getters are lazy; toJSON reads every field, as a caller would.
      return (doc) => parseFeed(doc).toJSON();
    },
    count: (r) => r.items.length,
  },
  {
    name: '@extractus/feed-extractor',
    formats: ['xml', 'json'],
    async load() {
      const { extractFromXml, extractFromJson } = await import('@extractus/feed-extractor');
      return (doc, isXml) => (isXml ? extractFromXml(doc) : extractFromJson(doc));
    },
    count: (r) => r.entries.length,
  },
  {
    name: 'feedsmith',
    formats: ['xml', 'json'],
    async load() {
      const { parseFeed } = await import('feedsmith');
      return (doc) => parseFeed(doc);
    },
    count: (r) => (r.feed.items ?? r.feed.entries ?? []).length,
  },
  {
    name: 'htmlparser2 parseFeed',
    formats: ['xml'],
    async load() {
      const { parseFeed } = await import('htmlparser2');
      return (doc) => parseFeed(doc);
    },
    count: (r) => r.items.length,
  },
];

// The peers that load, each with `call(doc, isXml)`; a peer whose package is
// missing is reported and left out.
export async function loadPeers() {
  const loaded = [];
  for (const peer of PEERS) {
    try {
      loaded.push({ ...peer, call: await peer.load() });
    } catch (error) {
      console.error(`bench: ${peer.name} is left out (${error.code ?? error.message})`);
    }
  }
  return loaded;
}

export const PEER_PACKAGES = ['rss-parser', 'feedparser', '@rowanmanning/feed-parser',
  '@extractus/feed-extractor', 'feedsmith', 'htmlparser2'];
