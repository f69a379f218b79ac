// Checks the package as a user gets it: `npm pack`, then `npm install` of
// the tarball into an empty project on a PATH with node and npm but no
// compiler and no CMake, then require() and import of it and a parse.
// First with this machine's prebuilt binary inside (backend 'native'),
// then with no prebuilt binary (the install says what is missing in one
// line and the WebAssembly build is used). Run by CI after npm test, which
// leaves the Release build and lib/wasm in place.
//
//   node scripts/package_check.mjs
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync, existsSync, renameSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const work = mkdtempSync(join(tmpdir(), 'feedloom-package-'));

function run(cmd, args, options = {}) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', ...options });
  if (r.error) throw r.error;
  if (r.status !== 0) {
    process.stderr.write(r.stdout ?? '');
    process.stderr.write(r.stderr ?? '');
    throw new Error(`${cmd} ${args.join(' ')} exited with ${r.status}`);
  }
  return r;
}

// A PATH with only node, npm and the shell that npm runs scripts with, so
// that no compiler, CMake or make can be found by the install step.
function barePath() {
  const bin = join(work, 'bin');
  mkdirSync(bin);
  symlinkSync(process.execPath, join(bin, 'node'));
  symlinkSync('/bin/sh', join(bin, 'sh'));
  const npm = spawnSync('sh', ['-c', 'command -v npm'], { encoding: 'utf8' }).stdout.trim();
  symlinkSync(npm, join(bin, 'npm'));
  return bin;
}

const SAMPLE = '<rss version="2.0"><channel><title>Packed</title>'
  + '<item><guid>a</guid><title>One</title></item></channel></rss>';

// `allowScripts`: npm (11 and later) runs a dependency's install step only
// when the project allows it; feedloom must load either way.
function check(label, tarball, expectBackend, bin, allowScripts = false) {
  const project = join(work, label);
  mkdirSync(project);
  const manifest = { name: 'user', version: '1.0.0', private: true };
  if (allowScripts) manifest.allowScripts = { feedloom: true };
  writeFileSync(join(project, 'package.json'), `${JSON.stringify(manifest)}\n`);
  const env = { ...process.env, PATH: bin, npm_config_audit: 'false', npm_config_fund: 'false' };
  delete env.CC;
  delete env.CXX;
  const flags = allowScripts ? ['--foreground-scripts'] : [];
  const install = run('npm', ['install', '--no-audit', '--no-fund', ...flags, tarball],
    { cwd: project, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const said = `${install.stdout}\n${install.stderr}`;
  if (allowScripts && expectBackend === 'wasm' && !/the WebAssembly build is used instead/.test(said)) {
    throw new Error(`${label}: the install did not say that the WebAssembly build is used:\n${said}`);
  }
  const cjs = `const f = require('feedloom'); const feed = f.parse(${JSON.stringify(SAMPLE)});
    if (f.backend !== ${JSON.stringify(expectBackend)}) throw new Error('backend ' + f.backend);
    if (feed.title.content !== 'Packed' || feed.entries[0].id !== 'a') throw new Error('wrong feed');
    f.parseAsync(${JSON.stringify(SAMPLE)}).then((g) => { if (g.entries.length !== 1) process.exit(3); });`;
  run('node', ['-e', cjs], { cwd: project, env });
  const esm = `import f, { parse, backend } from 'feedloom';
    if (backend !== ${JSON.stringify(expectBackend)} || f.backend !== backend) throw new Error('backend ' + backend);
    if (parse(${JSON.stringify(SAMPLE)}).entries.length !== 1) throw new Error('wrong feed');
    const w = await import('feedloom/wasm');
    if (w.backend !== 'wasm' || w.parse(${JSON.stringify(SAMPLE)}).title.content !== 'Packed') throw new Error('feedloom/wasm');`;
  run('node', ['--input-type=module', '-e', esm], { cwd: project, env });
  console.log(`ok: ${label}: installed without a compiler, backend ${expectBackend}`);
}

try {
  const bin = barePath();
  run('npm', ['run', 'prebuild'], { cwd: root, stdio: 'inherit' });
  const packed = run('npm', ['pack', '--pack-destination', work, '--silent'], { cwd: root }).stdout.trim().split('\n').pop();
  check('with-prebuild', join(work, packed), 'native', bin);
  // The same package with no prebuilt binary in it.
  const prebuilds = join(root, 'prebuilds');
  const aside = join(work, 'prebuilds-aside');
  renameSync(prebuilds, aside);
  try {
    const bare = run('npm', ['pack', '--pack-destination', join(work), '--silent'], { cwd: root }).stdout.trim().split('\n').pop();
    const renamed = join(work, `no-prebuild-${bare}`);
    renameSync(join(work, bare), renamed);
    check('without-prebuild', renamed, 'wasm', bin);
    check('without-prebuild-install-step', renamed, 'wasm', bin, true);
  } finally {
    renameSync(aside, prebuilds);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
