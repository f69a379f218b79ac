// Types of feedloom (ES module entry): the named exports of index.d.ts and
// a default export that holds the same.
import { backend, createFeedStream, discoverFeeds, FeedType, fetchFeed, parse, parseAsync } from './index.js';

export * from './index.js';

declare const feedloom: {
  readonly parse: typeof parse;
  readonly parseAsync: typeof parseAsync;
  readonly FeedType: typeof FeedType;
  readonly backend: typeof backend;
  readonly fetchFeed: typeof fetchFeed;
  readonly discoverFeeds: typeof discoverFeeds;
  readonly createFeedStream: typeof createFeedStream;
};
export default feedloom;
