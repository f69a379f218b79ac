// Writes what `parse` gives for every document of the shared feed corpus, as
// a string and as bytes, into one JSON-lines file, or compares such a file
// with the current build and lists the documents whose result changed.
//
//   node tools/corpus_snapshot.mjs write  OUT.jsonl [--recover]
//   node tools/corpus_snapshot.mjs compare OLD.jsonl [--recover] [--show N]
//
// Random identifiers (UUIDs generated for feeds and entries without a link
// or title) are masked, so two runs of the same code compare equal.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from '../lib/index.mjs';

const corpus = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'shared', 'corpus');
const [mode, file, ...rest] = process.argv.slice(2);
if (!['write', 'compare'].includes(mode) || !file) {
  console.error('usage: node tools/corpus_snapshot.mjs write|compare FILE [--recover] [--show N]');
  process.exit(2);
}
const recover = rest.includes('--recover');
const showAt = rest.indexOf('--show');
const show = showAt >= 0 ? Number(rest[showAt + 1]) : 5;

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
function replacer(key, value) {
  if (key === 'id' && typeof value === 'string' && uuid.test(value)) return '<uuid>';
  return value;
}

function outcome(content) {
  try {
    const options = recover ? { recover: true } : undefined;
    return { ok: JSON.stringify(parse(content, 'http://example.com/feeds/feed.xml', options), replacer) };
  } catch (error) {
    return { error: `${error.code}: ${error.message}` };
  }
}

function* results() {
  const rows = readFileSync(join(corpus, 'index.tsv'), 'utf8').split('\n').filter(Boolean);
  for (const row of rows) {
    const [path] = row.split('\t');
    const bytes = readFileSync(join(corpus, path));
    yield { path, how: 'string', ...outcome(bytes.toString('utf8')) };
    yield { path, how: 'bytes', ...outcome(bytes) };
  }
}

if (mode === 'write') {
  const lines = [];
  for (const r of results()) lines.push(JSON.stringify(r));
  writeFileSync(file, `${lines.join('\n')}\n`);
  console.log(`${lines.length} results written to ${file}`);
} else {
  const old = new Map();
  for (const line of readFileSync(file, 'utf8').split('\n').filter(Boolean)) {
    const r = JSON.parse(line);
    old.set(`${r.how} ${r.path}`, r);
  }
  let same = 0;
  const changed = [];
  for (const r of results()) {
    const before = old.get(`${r.how} ${r.path}`);
    if (before && before.ok === r.ok && before.error === r.error) same += 1;
    else changed.push({ before, after: r });
  }
  const documents = new Set(changed.map((c) => c.after.path));
  console.log(`${same} results unchanged, ${changed.length} changed (${documents.size} documents)`);
  for (const { before, after } of changed.slice(0, show)) {
    console.log(`--- ${after.how} ${after.path}`);
    console.log(`  before: ${(before?.error ?? before?.ok ?? '(absent)').slice(0, 400)}`);
    console.log(`  after:  ${(after.error ?? after.ok).slice(0, 400)}`);
  }
  process.exitCode = changed.length === 0 ? 0 : 1;
}
