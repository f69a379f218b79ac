// Checks that every #include of a project header runs down the layers:
// platform -> feed/model -> feed/xml -> parser helpers (util, common) ->
// format readers -> the parse driver -> the Node binding (src/). Inside
// platform/ the units have their own order (PLATFORM_ORDER). A reader may
// include another reader only along the edges listed in READER_USES: the
// shared pieces meant for it (Atom text and link readers, Media RSS,
// iTunes, Dublin Core, the content module). A C++ file in a folder that
// has no place here is a fault, so a new folder is placed before it is used.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// The platform units from the bottom up: a unit includes only units of an
// earlier rank (the units of one rank know nothing of each other).
export const PLATFORM_ORDER = [
  ['result'],
  ['unicode', 'numbers', 'datetime', 'mediatype'],
  ['url', 'json', 'xml', 'encoding'],
];
const PLATFORM_RANK = new Map(PLATFORM_ORDER.flatMap((units, rank) => units.map((unit) => [unit, rank])));

const READERS = ['atom', 'content', 'dublincore', 'itunes', 'json', 'mediarss', 'rss1', 'rss2'];
const READER_USES = {
  atom: ['mediarss'],
  itunes: ['atom'],
  rss1: ['content', 'dublincore'],
  rss2: ['atom', 'content', 'dublincore', 'itunes', 'mediarss'],
};

// The layer of a file and, for platform units and readers, its unit;
// null for a path that has no place in the layers.
export function place(path) {
  const platform = /^platform\/([^/]+)\//.exec(path);
  if (platform) {
    const rank = PLATFORM_RANK.get(platform[1]);
    return rank === undefined ? null : { layer: 0, unit: platform[1], rank };
  }
  if (path.startsWith('feed/model/')) return { layer: 1 };
  if (path.startsWith('feed/xml/')) return { layer: 2 };
  const parser = /^feed\/parser\/([^/]+)\//.exec(path);
  if (parser) {
    if (parser[1] === 'util' || parser[1] === 'common') return { layer: 3 };
    if (READERS.includes(parser[1])) return { layer: 4, unit: parser[1] };
    return null;
  }
  if (/^feed\/parser\/[^/]+$/.test(path)) return { layer: 5 };
  if (/^src\/([^/]+\/)?[^/]+$/.test(path)) return { layer: 6 };
  if (/^(fuzz|bench)\/[^/]+$/.test(path)) return { layer: 7 };
  return null;
}

function allowed(from, to) {
  if (from.layer !== to.layer) return to.layer < from.layer;
  if (from.unit === to.unit) return true;
  if (from.layer === 0) return to.rank < from.rank;
  if (from.layer === 4) return (READER_USES[from.unit] ?? []).includes(to.unit);
  return true;
}

// The faults of `files` ({ path, text } of each C++ file), as
// "path:line: why" lines; none when every include runs down the layers.
export function checkIncludes(files) {
  const faults = [];
  for (const { path, text } of files) {
    const from = place(path);
    if (from === null) {
      faults.push(`${path}: in a folder that has no place in the layers`);
      continue;
    }
    text.split('\n').forEach((line, i) => {
      const m = /^\s*#\s*include\s+"([^"]+)"/.exec(line);
      if (!m || !/^(platform|feed|src)\//.test(m[1])) return;
      const to = place(m[1]);
      if (to === null) {
        faults.push(`${path}:${i + 1}: includes ${m[1]}, which has no place in the layers`);
      } else if (!allowed(from, to)) {
        faults.push(`${path}:${i + 1}: includes ${m[1]} against the layers`);
      }
    });
  }
  return faults;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const root = join(dirname(fileURLToPath(import.meta.url)), '..');
  const paths = execFileSync('git', ['ls-files', '-co', '--exclude-standard', '*.h', '*.cpp'], { cwd: root, encoding: 'utf8' })
    .split('\n').filter(Boolean);
  const faults = checkIncludes(paths.map((path) => ({ path, text: readFileSync(join(root, path), 'utf8') })));
  if (faults.length > 0) {
    console.error(faults.join('\n'));
    process.exit(1);
  }
  console.log(`layers: ${paths.length} files, every include runs down the layers`);
}
