// npm run prebuild: builds the native addon (Release) and files it as the
// prebuilt binary for this machine, prebuilds/<platform>-<arch>/
// feedloom[.glibc|.musl].node, where lib/index.js and the install step look
// for it. Node-API is stable across Node versions, so one binary serves
// every Node >= 20 on that platform. The release workflow
// (.github/workflows/prebuild.yml) runs this on each platform and collects
// the results into the package.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const cmakeJs = join(dirname(require.resolve('cmake-js/package.json')), 'bin', 'cmake-js');

const r = spawnSync(process.execPath, [cmakeJs, 'compile'], { cwd: root, stdio: 'inherit' });
if (r.status !== 0) process.exit(r.status ?? 1);

const { prebuiltPath } = require('../lib/prebuilt.js');
const target = prebuiltPath(root);
mkdirSync(dirname(target), { recursive: true });
copyFileSync(join(root, 'build', 'Release', 'feedloom.node'), target);
console.log(`prebuilt: ${relative(root, target)}`);
