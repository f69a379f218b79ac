// Checks that every #include of a project header runs down the layers:
// platform -> feed/model -> feed/xml -> parser helpers (util, common) ->
// format readers -> the parse driver -> the Node binding (src/). A reader
// may include another reader only along the edges listed in READER_USES:
// the shared pieces meant for it (Atom text and link readers, Media RSS,
// iTunes, Dublin Core, the content module).
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

const READERS = ['atom', 'content', 'dublincore', 'itunes', 'json', 'mediarss', 'rss1', 'rss2'];
const READER_USES = {
  atom: ['mediarss'],
  itunes: ['atom'],
  rss1: ['content', 'dublincore'],
  rss2: ['atom', 'content', 'dublincore', 'itunes', 'mediarss'],
};

// The layer of a file and, for readers, which reader it belongs to.
function place(path) {
  if (path.startsWith('platform/')) return { layer: 0, unit: path.split('/')[1] };
  if (path.startsWith('feed/model/')) return { layer: 1 };
  if (path.startsWith('feed/xml/')) return { layer: 2 };
  const parser = /^feed\/parser\/([^/]+)\//.exec(path);
  if (parser) {
    if (parser[1] === 'util' || parser[1] === 'common') return { layer: 3 };
    if (READERS.includes(parser[1])) return { layer: 4, unit: parser[1] };
    return { layer: -1 };
  }
  if (path.startsWith('feed/parser/')) return { layer: 5 };
  if (path.startsWith('src/')) return { layer: 6 };
  if (/^(fuzz|bench)\//.test(path)) return { layer: 7 };
  return { layer: -1 };
}

function allowed(from, to) {
  if (to.layer < 0) return false;
  if (from.layer !== to.layer) return to.layer < from.layer;
  if (from.unit === 'html' && to.unit === 'xml') return false; // HTML pieces sit below the XML tokenizer
  if (from.layer === 4 && from.unit !== to.unit) {
    return (READER_USES[from.unit] ?? []).includes(to.unit);
  }
  return true;
}

const files = execFileSync('git', ['ls-files', '-co', '--exclude-standard', '*.h', '*.cpp'], { cwd: root, encoding: 'utf8' })
  .split('\n').filter(Boolean);
const faults = [];
for (const file of files) {
  const from = place(file);
  if (from.layer < 0) continue;
  const lines = readFileSync(join(root, file), 'utf8').split('\n');
  lines.forEach((line, i) => {
    const m = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
    if (!m || !/^(platform|feed|src)\//.test(m[1])) return;
    const to = place(m[1]);
    if (!allowed(from, to)) faults.push(`${file}:${i + 1}: includes ${m[1]} against the layers`);
  });
}
if (faults.length > 0) {
  console.error(faults.join('\n'));
  process.exit(1);
}
console.log(`layers: ${files.length} files, every include runs down the layers`);
