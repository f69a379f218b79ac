// The addon the JavaScript tests run against: the build named by
// FEEDLOOM_TEST_ADDON (the path of a feedloom.node, as npm test sets it),
// else the package's own entry. Exports what the package entry does.
import { createRequire } from 'node:module';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const chosen = process.env.FEEDLOOM_TEST_ADDON;

// What a CommonJS `require` of the tested addon takes, for child processes
// that load it themselves (worker threads import this module instead).
export const addonEntry = chosen ? resolve(chosen) : fileURLToPath(new URL('../../lib/index.js', import.meta.url));

const addon = require(addonEntry);

export const parse = addon.parse;
export const parseAsync = addon.parseAsync;
export const FeedType = addon.FeedType;
export default { parse, parseAsync, FeedType };
