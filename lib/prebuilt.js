// Where the prebuilt native binary for this platform lives in the package:
// prebuilds/<platform>-<arch>/feedloom.node, with the C library in the
// name on Linux (feedloom.glibc.node, feedloom.musl.node), since a binary
// linked against one does not load under the other.
'use strict';

const path = require('node:path');

// glibc or musl: Node's report names the glibc it runs on, and has no such
// field under musl. The report takes a few milliseconds, so this runs only
// when a prebuilt binary is looked for.
function libc() {
  return process.report.getReport().header.glibcVersionRuntime ? 'glibc' : 'musl';
}

function prebuiltPath(root) {
  const name = process.platform === 'linux' ? `feedloom.${libc()}.node` : 'feedloom.node';
  return path.join(root, 'prebuilds', `${process.platform}-${process.arch}`, name);
}

module.exports = { prebuiltPath };
