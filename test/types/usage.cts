// Typed use of the CommonJS entry, checked by tsc: named exports only.
import feedloom = require('feedloom');

const feed: feedloom.Feed = feedloom.parse('{}', 'https://example.org/feed.json');
const pending: Promise<feedloom.Feed> = feedloom.parseAsync('{}', null, { signal: new AbortController().signal });
const threaded: feedloom.Feed = feedloom.parse('{}', null, { threads: 2 });
// @ts-expect-error threads is a number
feedloom.parse('{}', null, { threads: 'all' });
const kind: feedloom.FeedType = feedloom.FeedType.RSS2;
// @ts-expect-error the CommonJS entry has no default export
console.log(feedloom.default);
const stream: feedloom.FeedStream = feedloom.createFeedStream({ source: 'https://example.org/feed.xml' });
stream.on('feed', (f: feedloom.Feed) => console.log(f.id));
console.log(feed.entries.length, threaded.entries.length, pending, kind);
