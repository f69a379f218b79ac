// feedloom/wasm for require(): the WebAssembly build, loaded synchronously
// from lib/wasm/feedloom.wasm. Same exports as the package entry, with
// `backend` 'wasm'.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const file = path.join(__dirname, 'feedloom.wasm');
if (!fs.existsSync(file)) {
  throw new Error('feedloom: lib/wasm/feedloom.wasm is missing; in a clone of feedloom, '
    + 'run `npm run build:wasm`');
}
const { instantiateFeedloom } = require('./core.cjs');
const feedloom = instantiateFeedloom(new WebAssembly.Module(fs.readFileSync(file)),
  require('./vendor/emnapi-core.cjs'), require('./vendor/emnapi-runtime.cjs'));

const { createFeedStreamWith } = require('../stream.js');

const { FeedStream, ...exported } = feedloom;
const createFeedStream = createFeedStreamWith(FeedStream);
const fetchFeed = require('../fetch.js').fetchFeedWith({ ...exported, createFeedStream });

module.exports = { ...exported, createFeedStream, fetchFeed, backend: 'wasm' };
