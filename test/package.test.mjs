// The package as a user meets it: its entries, its metadata, what the
// tarball holds and what a missing addon says.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import feedloom, {
  parse, parseAsync, FeedType, backend, createFeedStream, fetchFeed, discoverFeeds,
} from '../lib/index.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const require = createRequire(import.meta.url);
const pkg = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8'));

test('the default export holds the named exports, which are the CommonJS ones', () => {
  assert.deepEqual(feedloom, { parse, parseAsync, FeedType, backend, createFeedStream, fetchFeed, discoverFeeds });
  const cjs = require('..');
  for (const name of ['createFeedStream', 'fetchFeed', 'discoverFeeds']) assert.equal(cjs[name], feedloom[name], name);
  assert.equal(cjs.parse, parse);
  assert.equal(cjs.parseAsync, parseAsync);
  assert.equal(cjs.FeedType, FeedType);
  assert.equal(cjs.backend, backend);
  assert.equal(cjs.createFeedStream, createFeedStream);
  // A clone that has run npm install loads its own build.
  assert.equal(backend, 'native');
  assert.equal(parseAsync.name, 'parseAsync');
});

test('package.json names the command, the Node versions tested and the licence', () => {
  assert.deepEqual(pkg.bin, { feedloom: 'bin/feedloom.mjs' });
  assert.match(readFileSync(join(root, pkg.bin.feedloom), 'utf8'), /^#!\/usr\/bin\/env node\n/);
  assert.deepEqual(pkg.engines, { node: '>=20' });
  assert.ok(Number(process.versions.node.split('.')[0]) >= 20);
  assert.equal(pkg.license, 'MIT');
  const licence = readFileSync(join(root, 'LICENSE'), 'utf8');
  assert.match(licence, /^MIT License\n\nCopyright \(c\) \d{4} the feedloom authors\n/);
  for (const name of ['typescript', 'piscina']) {
    assert.equal(pkg.dependencies[name], undefined, `${name} is only for development`);
  }
});

test('the tarball holds what builds and runs, and no tests, benchmarks or build output', () => {
  const [{ files }] = JSON.parse(execFileSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'],
    { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  const packed = new Set(files.map((f) => f.path));
  for (const path of ['LICENSE', 'README.md', 'package.json', 'index.d.ts', 'index.d.mts', 'CMakeLists.txt',
    'bin/feedloom.mjs', 'lib/index.js', 'lib/index.mjs', 'lib/prebuilt.js', 'lib/stream.js', 'lib/wasm/index.js',
    'lib/wasm/index.mjs', 'lib/wasm/core.mjs', 'scripts/install.mjs']) {
    assert.ok(packed.has(path), `${path} is packed`);
  }
  const unwanted = /(^|\/)(test|tests|bench|fuzz|build|examples|scripts|tools|node_modules)\/|_test\.cpp$|_testing\.h$/;
  // The install step is the one script a user's npm runs.
  assert.deepEqual([...packed].filter((path) => unwanted.test(path) && path !== 'scripts/install.mjs'), []);
  // Every tracked source of the build is packed, so the tarball compiles.
  const sources = execFileSync('git', ['ls-files', 'src', 'feed', 'platform', 'cmake'], { cwd: root, encoding: 'utf8' })
    .split('\n').filter((path) => path && !unwanted.test(path));
  assert.deepEqual(sources.filter((path) => !packed.has(path)), []);
});

test('with neither a native addon nor the WebAssembly build, loading says to run npm rebuild feedloom', () => {
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-'));
  try {
    mkdirSync(join(dir, 'lib', 'wasm'), { recursive: true });
    for (const file of ['index.js', 'prebuilt.js', 'stream.js', 'fetch.js', join('wasm', 'index.js')]) {
      copyFileSync(join(root, 'lib', file), join(dir, 'lib', file));
    }
    copyFileSync(join(root, 'package.json'), join(dir, 'package.json'));
    assert.throws(() => require(join(dir, 'lib', 'index.js')), {
      name: 'Error',
      message: 'feedloom: neither a native addon nor the WebAssembly build could be loaded (feedloom: '
        + 'lib/wasm/feedloom.wasm is missing; in a clone of feedloom, run `npm run build:wasm`)\n'
        + 'In a project that depends on feedloom, run `npm rebuild feedloom`; in a clone of feedloom itself, '
        + '`npm install`.',
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the entry loads build/Release only, however recent a Debug build beside it is', () => {
  const dir = mkdtempSync(join(tmpdir(), 'feedloom-'));
  try {
    mkdirSync(join(dir, 'lib', 'wasm'), { recursive: true });
    for (const file of ['index.js', 'prebuilt.js', 'stream.js', 'fetch.js', join('wasm', 'index.js')]) {
      copyFileSync(join(root, 'lib', file), join(dir, 'lib', file));
    }
    copyFileSync(join(root, 'package.json'), join(dir, 'package.json'));
    // A Debug build that cannot load: picking it would throw another error.
    mkdirSync(join(dir, 'build', 'Debug'), { recursive: true });
    writeFileSync(join(dir, 'build', 'Debug', 'feedloom.node'), 'not an addon');
    assert.throws(() => require(join(dir, 'lib', 'index.js')),
      { message: /^feedloom: neither a native addon nor the WebAssembly build could be loaded \(feedloom: lib\/wasm\/feedloom.wasm is missing/ });
    mkdirSync(join(dir, 'build', 'Release'));
    // A link to the package's own build, so the loaded module is the one this file imported.
    symlinkSync(join(root, 'build', 'Release', 'feedloom.node'), join(dir, 'build', 'Release', 'feedloom.node'));
    const later = new Date(Date.now() + 60000);
    utimesSync(join(dir, 'build', 'Debug', 'feedloom.node'), later, later);
    assert.equal(require(join(dir, 'lib', 'index.js')).parse, parse);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
