// Counts the instructions the recovering mode costs over the default one,
// per document and input kind, by running mode_cost under callgrind: for
// each document, parseFeed on bytes and parseFeedText on text, each in both
// modes, REPEAT parses each (instructions inside parseFeed* only).
//
//   node bench/mode_cost.mjs MODE_COST_BINARY REPEAT FILE...
//
// The binary is built with -DFEED_BUILD_BENCH=ON (target mode_cost). Prints
// one row per document: instructions per parse, default -> recover, and
// the recovering mode's extra share, for bytes and for text.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

const [binary, repeatText, ...files] = process.argv.slice(2);
const repeat = Number(repeatText);
if (!binary || !Number.isInteger(repeat) || repeat < 1 || files.length === 0) {
  console.error('usage: node bench/mode_cost.mjs MODE_COST_BINARY REPEAT FILE...');
  process.exit(2);
}

const dir = mkdtempSync(join(tmpdir(), 'mode-cost-'));
// Instructions per parse of `file` in `mode`, from callgrind's totals.
function count(file, mode) {
  const out = join(dir, 'callgrind.out');
  const r = spawnSync('valgrind', ['--tool=callgrind', `--callgrind-out-file=${out}`,
    '--toggle-collect=feed::parser::parseFeed*', binary, mode, String(repeat), file],
  { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${mode} ${file}: ${r.stderr.split('\n').slice(-3).join(' ')}`);
  const totals = /^(?:totals|summary): (\d+)/m.exec(readFileSync(out, 'utf8'));
  if (!totals) throw new Error(`${mode} ${file}: no totals in the callgrind output`);
  return Number(totals[1]) / repeat;
}

const millions = (n) => `${(n / 1e6).toFixed(3)}M`;
const share = (base, other) => `${other >= base ? '+' : ''}${((other / base - 1) * 100).toFixed(2)}%`;
try {
  console.log('| document | bytes: default -> recover | extra | text: default -> recover | extra |');
  console.log('| --- | --- | --- | --- | --- |');
  for (const file of files) {
    const cells = [basename(file)];
    for (const suffix of ['', '-text']) {
      const base = count(file, `default${suffix}`);
      const recover = count(file, `recover${suffix}`);
      cells.push(`${millions(base)} -> ${millions(recover)}`, share(base, recover));
    }
    console.log(`| ${cells.join(' | ')} |`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
