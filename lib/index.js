// The package entry (CommonJS): the native addon's exports,
// { FeedType, parse, parseAsync }.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// `npm install` builds build/Release; `cmake-js compile -D` builds
// build/Debug. When both exist, the one built last is loaded, so a fresh
// Debug build is what the tests run against.
function addonPath() {
  let newest = null;
  let newestTime = -Infinity;
  for (const config of ['Release', 'Debug']) {
    const file = path.join(__dirname, '..', 'build', config, 'feedloom.node');
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      continue;
    }
    if (stat.mtimeMs > newestTime) {
      newest = file;
      newestTime = stat.mtimeMs;
    }
  }
  if (newest === null) {
    throw new Error(
      'feedloom: the native addon is not built; run `npm rebuild feedloom` in the project that\n' +
      'depends on it (inside a clone of feedloom itself: `npm install`)');
  }
  return newest;
}

module.exports = require(addonPath());
