// npm install's step. In the published package: nothing when a prebuilt
// binary for this platform loads; else a build from source (cmake-js);
// when that fails too, one line saying what is missing, and the package
// uses its WebAssembly build. In a clone of the repository (a .git entry
// beside package.json) it always builds from source, so that the addon
// matches the code.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const inClone = existsSync(join(root, '.git'));

// Whether `file` loads here, tried in a child so a bad binary cannot take
// this process down.
function loads(file) {
  const r = spawnSync(process.execPath, ['-e', `require(${JSON.stringify(file)})`], { stdio: 'ignore' });
  return r.status === 0;
}

const { prebuiltPath } = require('../lib/prebuilt.js');
const file = prebuiltPath(root);
if (!inClone && existsSync(file) && loads(file)) {
  console.log(`feedloom: using the prebuilt ${relative(root, file)}`);
  process.exit(0);
}

const cmakeJs = join(dirname(require.resolve('cmake-js/package.json')), 'bin', 'cmake-js');
const build = spawnSync(process.execPath, [cmakeJs, 'compile'], {
  cwd: root,
  stdio: inClone ? 'inherit' : ['ignore', 'pipe', 'pipe'],
  encoding: 'utf8',
});
if (build.status === 0) process.exit(0);
if (inClone) process.exit(build.status ?? 1);

// What a source build lacked, named in one line.
const missing = [];
if (spawnSync('cmake', ['--version']).status !== 0) missing.push('CMake 3.20 or newer');
const compilers = process.platform === 'win32' ? ['cl'] : ['c++', 'g++', 'clang++'];
if (!compilers.some((c) => spawnSync(c, process.platform === 'win32' ? [] : ['--version']).status === 0)) {
  missing.push('a C++20 compiler');
}
const why = missing.length > 0 ? `it needs ${missing.join(' and ')}` : 'the native build failed';
console.warn(`feedloom: no prebuilt binary for ${process.platform}-${process.arch} and ${why}; `
  + 'the WebAssembly build is used instead (slower, same results).');
