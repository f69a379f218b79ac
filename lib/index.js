// The package entry (CommonJS): { FeedType, parse, parseAsync,
// createFeedStream, fetchFeed, discoverFeeds, backend }.
// The native addon when one loads here: the build of `npm install`
// (build/Release), else the prebuilt binary for this platform, architecture
// and C library (prebuilds/<platform>-<arch>/). When none loads, the
// WebAssembly build (lib/wasm), which reads every document the same way,
// more slowly; `backend` says which is in use.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const { prebuiltPath } = require('./prebuilt.js');
const { createFeedStreamWith } = require('./stream.js');

const root = path.join(__dirname, '..');

// The native binaries to try, in order; the prebuilt one's name is worked
// out only when needed.
const nativeCandidates = [
  () => path.join(root, 'build', 'Release', 'feedloom.node'),
  () => prebuiltPath(root),
];

function load() {
  const failures = [];
  for (const candidate of nativeCandidates) {
    const file = candidate();
    if (!fs.existsSync(file)) continue;
    try {
      const { FeedStream, ...addon } = require(file);
      return { ...addon, createFeedStream: createFeedStreamWith(FeedStream), backend: 'native' };
    } catch (error) {
      // A binary for another C library or an older system: note it and
      // try the next.
      failures.push(`${path.relative(root, file)}: ${error.message.split('\n')[0]}`);
    }
  }
  try {
    return require('./wasm/index.js');
  } catch (error) {
    const tried = failures.length > 0 ? `\n  ${failures.join('\n  ')}` : '';
    throw new Error('feedloom: neither a native addon nor the WebAssembly build could be loaded'
      + ` (${error.message})${tried}\nIn a project that depends on feedloom, run \`npm rebuild feedloom\`;`
      + ' in a clone of feedloom itself, `npm install`.');
  }
}

const loaded = load();
loaded.fetchFeed = require('./fetch.js').fetchFeedWith(loaded);
module.exports = loaded;
