// The package entry (ES module): the addon's exports by name, and the same
// three as the default export.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const addon = require('./index.js');

export const parse = addon.parse;
export const parseAsync = addon.parseAsync;
export const FeedType = addon.FeedType;
export default { parse, parseAsync, FeedType };
