// Types of feedloom (ES module entry): the named exports of index.d.ts and
// a default export that holds the same five.
import { backend, createFeedStream, FeedType, parse, parseAsync } from './index.js';

export * from './index.js';

declare const feedloom: {
  readonly parse: typeof parse;
  readonly parseAsync: typeof parseAsync;
  readonly FeedType: typeof FeedType;
  readonly backend: typeof backend;
  readonly createFeedStream: typeof createFeedStream;
};
export default feedloom;
