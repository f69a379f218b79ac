// Running out of memory while a document is read: a JavaScript error, never
// an abort, and nothing left behind, so that the process can fail again and
// again and then parse as before. Runs in a child process whose address
// space is limited with `ulimit -v`; FEEDLOOM_TEST_ADDON picks the build
// (CI runs this file once more against an addon built with clang).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

import { nativeOnly } from './support/feedloom.mjs';

const OUT_OF_MEMORY = 'GenericFailure: document too large to read: out of memory';
const FAILURES = 20;

// The child: builds a JSON Feed whose one item has 8 million tags (a 32 MB
// document whose tags alone take 256 MB as strings), reports its address
// space, then, in the limited run, parses it FAILURES times, by turns with
// parse, parseAsync and a feed stream, and a small feed after that.
const child = `
  import { readFileSync } from 'node:fs';
  const { createFeedStream, parse, parseAsync } = await import(${JSON.stringify(new URL('./support/feedloom.mjs', import.meta.url).href)});
  const streamed = (text) => new Promise((resolve, reject) => {
    const entries = [];
    const stream = createFeedStream();
    stream.on('data', (entry) => entries.push(entry));
    stream.on('error', reject);
    stream.on('end', () => resolve({ entries }));
    stream.end(text);
  });
  const addressSpaceMiB = () => Number(/VmSize:\\s+(\\d+)/.exec(readFileSync('/proc/self/status', 'utf8'))[1]) / 1024;
  const doc = '{"version":"https://jsonfeed.org/version/1.1","title":"t","items":[{"id":"1","tags":['
    + Array(8000000).fill('"a"').join(',') + ']}]}';
  const small = '{"version":"https://jsonfeed.org/version/1","title":"t","items":[{"id":"1"}]}';
  // Once the pool threads run and each has its own allocator arena.
  await Promise.all([parseAsync(small), parseAsync(small), parseAsync(small), parseAsync(small)]);
  const report = { before: addressSpaceMiB(), errors: [], after: [] };
  if (process.argv[1] === 'parse') {
    for (let i = 0; i < ${FAILURES}; i++) {
      try {
        const feed = [() => parse(doc), () => parseAsync(doc), () => streamed(doc)][i % 3]();
        report.errors.push('parsed ' + (await feed).entries.length);
      } catch (error) {
        report.errors.push(error.code + ': ' + error.message);
      }
      report.after.push(addressSpaceMiB());
    }
    report.small = parse(small).entries.map((entry) => entry.id);
  }
  console.log(JSON.stringify(report));`;

function run(mode, limitKiB) {
  const limit = limitKiB === undefined ? '' : `ulimit -v ${limitKiB} && `;
  return spawnSync('bash', ['-c', `${limit}exec "$0" --input-type=module -e "$1" "$2"`,
    process.execPath, child, mode], {
    encoding: 'utf8',
    // One allocator arena for all threads: glibc otherwise reserves 64 MB
    // of address space for each thread's own, whenever it first needs one.
    env: { ...process.env, MALLOC_ARENA_MAX: '1' },
  });
}

test('running out of memory is a JavaScript error that leaves nothing behind',
  { skip: nativeOnly('grows WebAssembly memory of its own, which an address-space limit does not measure') }, (t) => {
  if (process.platform !== 'linux') {
    t.skip('needs Linux: ulimit -v and /proc/self/status');
    return;
  }
  // The limit leaves the child 256 MB beyond what it holds with the
  // document built: enough to copy the document, not to read its tags.
  const probe = run('probe');
  assert.equal(probe.status, 0, probe.stderr);
  const limitKiB = Math.round((JSON.parse(probe.stdout).before + 256) * 1024);
  const result = run('parse', limitKiB);
  assert.equal(result.signal, null, result.stderr);
  assert.equal(result.status, 0, result.stderr);
  const report = JSON.parse(result.stdout);
  assert.deepEqual(report.errors, Array(FAILURES).fill(OUT_OF_MEMORY));
  // What a failure allocated is freed when it fails: after two failures of
  // each of parse, parseAsync and a stream (each may grow the engine's heap
  // once, and under load the collector may put that off by a round) the
  // address space stays where it was, where a failure that leaked held on
  // to 64 MB or more each time.
  const settled = Math.max(...report.after.slice(0, 6));
  assert.ok(report.after.slice(6).every((size) => size <= settled + 16),
    `address space in MiB after each failure: ${report.after.map(Math.round).join(', ')}`);
  assert.deepEqual(report.small, ['1']);
});
