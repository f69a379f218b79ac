// npm test: builds and runs the C++ unit tests and fuzz replays through CTest,
// then rebuilds the addon and runs the JavaScript tests with node:test.
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { cpus } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const jobs = String(Math.max(1, Math.min(cpus().length, 16)));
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
  run('cmake', ['-S', root, '-B', testBuild, ...generator,
    '-DCMAKE_BUILD_TYPE=Debug', '-DFEED_BUILD_TESTS=ON', '-DFEED_WERROR=ON',
    `-DFEED_SANITIZE=${sanitize}`]);
}
run('cmake', ['--build', testBuild, '-j', jobs]);
run('ctest', ['--test-dir', testBuild, '--output-on-failure', '-j', jobs]);

run(process.execPath, [join(root, 'node_modules', 'cmake-js', 'bin', 'cmake-js'), 'compile']);
const tests = readdirSync(join(root, 'test'))
  .filter((f) => f.endsWith('.test.js') || f.endsWith('.test.mjs'))
  .sort()
  .map((f) => join('test', f));
run(process.execPath, ['--test', ...tests]);
