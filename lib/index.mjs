// The package entry (ES module): the same addon exports as the CommonJS entry.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const addon = require('./index.js');

export const parse = addon.parse;
export const FeedType = addon.FeedType;
