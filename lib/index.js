// The package entry (CommonJS): the native addon's exports,
// { FeedType, parse, parseAsync }.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

// `npm install` builds build/Release, and that build is the package: a
// Debug build elsewhere in build/ (the tests make one) is never picked up,
// however recent.
const addon = path.join(__dirname, '..', 'build', 'Release', 'feedloom.node');
if (!fs.existsSync(addon)) {
  throw new Error(
    'feedloom: the native addon is not built; run `npm rebuild feedloom` in the project that\n' +
    'depends on it (inside a clone of feedloom itself: `npm install`)');
}

module.exports = require(addon);
