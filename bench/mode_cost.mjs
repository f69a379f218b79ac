// Counts the instructions the recovering mode costs over the default one,
// per document and input kind, by running mode_cost under callgrind: for
// each document, parseFeed on bytes and parseFeedText on text, each in both
// modes, REPEAT parses each (instructions inside parseFeed* only), and the
// conversion of a string's UTF-16 to UTF-8 that comes before a text parse
// in each mode (instructions inside platform::unicode::utf16ToUtf8* only).
//
//   node bench/mode_cost.mjs MODE_COST_BINARY REPEAT FILE...
//
// The binary is built with -DFEED_BUILD_BENCH=ON (target mode_cost). Prints
// one row per document: instructions per parse, default -> recover, and
// the recovering mode's extra share, for bytes, for text, for the
// conversion of a string, and for text with its conversion (what a parse
// of a string costs the core and the binding's conversion together).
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
// Instructions per parse of `file` in `mode`, from callgrind's totals, in
// the functions that `collect` names.
function count(file, mode, collect = 'feed::parser::parseFeed*') {
  const out = join(dir, 'callgrind.out');
  const r = spawnSync('valgrind', ['--tool=callgrind', `--callgrind-out-file=${out}`,
    `--toggle-collect=${collect}`, binary, mode, String(repeat), file],
  { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${mode} ${file}: ${r.stderr.split('\n').slice(-3).join(' ')}`);
  const totals = /^(?:totals|summary): (\d+)/m.exec(readFileSync(out, 'utf8'));
  if (!totals) throw new Error(`${mode} ${file}: no totals in the callgrind output`);
  return Number(totals[1]) / repeat;
}

const millions = (n) => `${(n / 1e6).toFixed(3)}M`;
const share = (base, other) => `${other >= base ? '+' : ''}${((other / base - 1) * 100).toFixed(2)}%`;
try {
  console.log('| document | bytes: default -> recover | extra | text: default -> recover | extra '
    + '| transcoding: default -> recover | extra '
    + '| text with conversion: default -> recover | extra |');
  console.log('| --- | --- | --- | --- | --- | --- | --- | --- | --- |');
  for (const file of files) {
    const cells = [basename(file)];
    let text;
    for (const suffix of ['', '-text']) {
      const base = count(file, `default${suffix}`);
      const recover = count(file, `recover${suffix}`);
      text = [base, recover];
      cells.push(`${millions(base)} -> ${millions(recover)}`, share(base, recover));
    }
    const collect = 'platform::unicode::utf16ToUtf8*';
    const plain = count(file, 'transcode-default', collect);
    const checking = count(file, 'transcode-recover', collect);
    cells.push(`${millions(plain)} -> ${millions(checking)}`, share(plain, checking));
    const [base, recover] = [text[0] + plain, text[1] + checking];
    cells.push(`${millions(base)} -> ${millions(recover)}`, share(base, recover));
    console.log(`| ${cells.join(' | ')} |`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
