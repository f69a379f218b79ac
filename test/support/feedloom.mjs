// The addon the JavaScript tests run against: the build named by
// FEEDLOOM_TEST_ADDON (the path of a feedloom.node, or lib/wasm/index.js for
// the WebAssembly build, as npm test sets it), else the package's own
// entry. Exports what the package entry does.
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
// A bare addon (a feedloom.node) has the FeedStream class that the package
// entry wraps.
export const createFeedStream = addon.createFeedStream
  ?? require('../../lib/stream.js').createFeedStreamWith(addon.FeedStream);
export default { parse, parseAsync, FeedType, createFeedStream };
// The class itself, on a bare addon only.
export const NativeFeedStream = addon.FeedStream;

// 'native' or 'wasm'.
export const backend = addon.backend ?? 'native';

// For a test of what only the native addon can do: on the WebAssembly
// build, the reason it is skipped there (the build has no threads, and
// emnapi implements Node-API in JavaScript, so a Proxy's traps run when it
// classifies a value and a detached view fails to be read). `false` on the
// native build.
export const nativeOnly = (why) => (backend === 'wasm' ? `the WebAssembly build ${why}` : false);
