// Types of feedloom (ES module entry): the named exports of index.d.ts and
// a default export that holds the same three.
import { FeedType, parse, parseAsync } from './index.js';

export * from './index.js';

declare const feedloom: {
  readonly parse: typeof parse;
  readonly parseAsync: typeof parseAsync;
  readonly FeedType: typeof FeedType;
};
export default feedloom;
