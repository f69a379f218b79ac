// npm test: builds and runs the C++ unit tests and fuzz replays through CTest,
// then builds the addon twice (Debug, with the core's assertions on, and
// Release, the build the package loads), checks the TypeScript declarations
// against a typed usage file and runs the JavaScript tests with node:test
// against each build in turn, naming it in FEEDLOOM_TEST_ADDON; then
// builds the WebAssembly form (npm run build:wasm) and runs them against it
// too. FEED_TEST_ADDONS=debug (or release, wasm, or a comma-separated list)
// runs the JavaScript tests against those alone. Without the WebAssembly
// toolchain the wasm run is left out with a message, except under CI.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, rmSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
// FEED_JOBS caps the build and test jobs (several checkouts building at once).
const jobs = process.env.FEED_JOBS ?? String(Math.max(1, Math.min(cpus().length, 16)));
const testBuild = join(root, 'build', 'tests');

function run(cmd, args, opts = {}) {
  console.log(`> ${cmd} ${args.join(' ')}`);
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: root, ...opts });
  if (r.error) throw r.error;
  if (r.status !== 0) process.exit(r.status ?? 1);
}

const generator = spawnSync('ninja', ['--version']).status === 0 ? ['-G', 'Ninja'] : [];
const sanitize = process.env.FEED_SANITIZE === '1' ? 'ON' : 'OFF';
if (!existsSync(join(testBuild, 'CMakeCache.txt'))) {
  const args = ['-S', root, '-B', testBuild, ...generator,
    '-DCMAKE_BUILD_TYPE=Debug', '-DFEED_BUILD_TESTS=ON', '-DFEED_WERROR=ON',
    `-DFEED_SANITIZE=${sanitize}`];
  console.log(`> cmake ${args.join(' ')}`);
  const r = spawnSync('cmake', args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  if (r.error) throw r.error;
  process.stdout.write(r.stdout);
  process.stderr.write(r.stderr);
  if (r.status !== 0) {
    // A failed configure leaves a cache behind; without it the next run
    // configures again instead of building a half-configured tree.
    rmSync(join(testBuild, 'CMakeCache.txt'), { force: true });
    if (/Could NOT find GTest/.test(r.stdout + r.stderr)) {
      console.error('\nnpm test builds the C++ unit tests, which need GoogleTest '
        + '(Debian and Ubuntu: apt-get install libgtest-dev; Homebrew: brew install googletest).');
    }
    process.exit(r.status ?? 1);
  }
}
run('cmake', ['--build', testBuild, '-j', jobs]);
run('ctest', ['--test-dir', testBuild, '--output-on-failure', '-j', jobs]);

// The Debug addon builds in a tree of its own, so neither build undoes the
// other; build/Release is where the package entry looks.
const addons = {
  debug: { args: ['-D', '-O', join('build', 'debug')], file: join(root, 'build', 'debug', 'Debug', 'feedloom.node') },
  release: { args: [], file: join(root, 'build', 'Release', 'feedloom.node') },
  wasm: { file: join(root, 'lib', 'wasm', 'index.js') },
};
let chosen = (process.env.FEED_TEST_ADDONS ?? 'debug,release,wasm').split(',').filter(Boolean);
for (const name of chosen) {
  if (!(name in addons)) {
    console.error(`FEED_TEST_ADDONS: unknown build ${JSON.stringify(name)} (debug, release, wasm)`);
    process.exit(2);
  }
}
const cmakeJs = join(root, 'node_modules', 'cmake-js', 'bin', 'cmake-js');
// The release build is always made: the package entry, the command and the
// backend comparison load it.
for (const name of ['release', ...chosen.filter((n) => n === 'debug')]) {
  run(process.execPath, [cmakeJs, 'compile', ...addons[name].args]);
}
if (chosen.includes('wasm')) {
  const built = spawnSync(process.execPath, [join(root, 'scripts', 'build_wasm.mjs')], { stdio: 'inherit', cwd: root });
  if (built.status !== 0) {
    if (process.env.CI === 'true') process.exit(built.status ?? 1);
    console.log('# the WebAssembly build could not be made here: its tests are left out');
    chosen = chosen.filter((n) => n !== 'wasm');
  }
}
run(process.execPath, [join(root, 'node_modules', 'typescript', 'bin', 'tsc'),
  '-p', join('test', 'types'), '--noEmit', '--strict']);
const tests = readdirSync(join(root, 'test'))
  .filter((f) => f.endsWith('.test.js') || f.endsWith('.test.mjs'))
  .sort()
  .map((f) => join('test', f));
for (const name of chosen) {
  console.log(`# JavaScript tests against the ${name} build`);
  run(process.execPath, ['--test', `--test-concurrency=${jobs}`, ...tests], { env: { ...process.env, FEEDLOOM_TEST_ADDON: addons[name].file } });
}
