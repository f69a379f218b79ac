// The addon the JavaScript tests run against: the build named by
// FEEDLOOM_TEST_ADDON (the path of a feedloom.node, as npm test sets it),
// else the package's own entry. Exports what the package entry does.
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

const require = createRequire(import.meta.url);
const chosen = process.env.FEEDLOOM_TEST_ADDON;
const addon = chosen ? require(resolve(chosen)) : require('../../lib/index.js');

export const parse = addon.parse;
export const parseAsync = addon.parseAsync;
export const FeedType = addon.FeedType;
export default { parse, parseAsync, FeedType };
