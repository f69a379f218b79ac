// The package entry (ES module): the exports of lib/index.js by name, and
// the same as the default export.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const feedloom = require('./index.js');

export const parse = feedloom.parse;
export const parseAsync = feedloom.parseAsync;
export const FeedType = feedloom.FeedType;
export const backend = feedloom.backend;
export const createFeedStream = feedloom.createFeedStream;
export const fetchFeed = feedloom.fetchFeed;
export const discoverFeeds = feedloom.discoverFeeds;
export default { parse, parseAsync, FeedType, backend, createFeedStream, fetchFeed, discoverFeeds };
