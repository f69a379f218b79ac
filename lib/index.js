// The package entry (CommonJS): the native addon's exports, { FeedType, parse }.
'use strict';

const path = require('node:path');

function loadAddon() {
  const build = path.join(__dirname, '..', 'build');
  // `npm install` builds Release; `cmake-js compile -D` builds Debug.
  for (const config of ['Release', 'Debug']) {
    try {
      return require(path.join(build, config, 'feedloom.node'));
    } catch (error) {
      if (error.code !== 'MODULE_NOT_FOUND') throw error;
    }
  }
  throw new Error(
    'feedloom: the native addon is not built (run `npm install` or `npx cmake-js compile`)');
}

module.exports = loadAddon();
