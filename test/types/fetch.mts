// Typed use of fetchFeed and discoverFeeds, checked by tsc; each line after
// an expect-error directive must fail.
import feedloom, { discoverFeeds, fetchFeed } from 'feedloom';
import type { DiscoveredFeed, FetchError, FetchOptions, FetchResult, FetchTimeouts } from 'feedloom';

const options: FetchOptions = {
  timeout: 5000, maxBytes: 1 << 20, signal: AbortSignal.timeout(1000), headers: { 'x-a': 'b' },
  userAgent: 'Reader/1', etag: '"v1"', lastModified: new Date(), discover: false, recover: true, sanitize: true,
};
const result: FetchResult = await fetchFeed(new URL('https://example.org/feed'), options);
if (result.notModified) {
  const status: 304 = result.status;
  // @ts-expect-error a 304 has no feed
  console.log(status, result.feed);
} else {
  const stored: string = result.permanentUrl ?? result.url;
  console.log(stored, result.etag, result.lastModified, result.discoveredFrom, result.feed.entries.length);
}
await feedloom.fetchFeed('https://example.org/feed');
// @ts-expect-error the timeout is a number of milliseconds
await fetchFeed('https://example.org/', { timeout: '5s' });
const limits: FetchTimeouts = { connect: 2000, firstByte: 5000, total: 60_000 };
await fetchFeed('https://example.org/', { timeout: limits });
// @ts-expect-error the body has no limit of its own
await fetchFeed('https://example.org/', { timeout: { body: 1 } });
await fetchFeed('https://example.org/', { onEntry: (entry) => console.log(entry.id, entry.title?.content) });
// @ts-expect-error an entry has no feedType
await fetchFeed('https://example.org/', { onEntry: (entry) => entry.feedType });

const found: DiscoveredFeed[] = discoverFeeds('<link>', 'https://example.org/');
const first: string | undefined = found[0]?.title;
feedloom.discoverFeeds('<link>');
// @ts-expect-error the page is text
discoverFeeds(new Uint8Array(1));

function describe(error: FetchError): string {
  return `${error.code} ${error.status ?? ''} ${error.phase ?? ''}`;
}
console.log(first, describe);
