// The one description of the objects' shape (src/models/shape.mjs): the
// files that list the fields by hand agree with it, the check catches each
// kind of drift, and every generated benchmark feed converts into objects of
// exactly that shape.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { FORMATS, generate } from '../bench/generate.mjs';
import { parse } from './support/feedloom.mjs';
import {
  checkAll, checkDump, checkEncoder, checkModel, checkReadme, checkTypes, ROOT, SHAPE,
} from '../tools/shape.mjs';

const read = (path) => readFileSync(join(ROOT, path), 'utf8');

test('the model, encoder, dump helper, types, README and builder follow the shape', () => {
  assert.deepEqual(checkAll(), []);
});

test('each kind of drift from the shape is reported', () => {
  const linkNames = 'href, rel, mediaType, hrefLang, title, length';
  const entryNames = 'id, title, updated, authors, content, links, summary, categories, '
    + 'contributors, published, source, rights, media';
  const feedNames = 'feedType, id, title, updated, authors, description, links, categories, '
    + 'contributors, generator, icon, language, logo, published, rating, rights, ttl, entries';
  const cases = [
    ['feed/model/feed.h', checkModel,
      'std::optional<std::string> rel;\n  std::optional<std::string> mediaType;',
      'std::optional<std::string> mediaType;\n  std::optional<std::string> rel;',
      `feed/model/feed.h: Link has fields href, mediaType, rel, hrefLang, title, length, expected ${linkNames}`],
    ['feed/model/feed.h', checkModel, 'std::optional<uint32_t> ttl;', 'std::optional<uint64_t> ttl;',
      'feed/model/feed.h: Feed.ttl is std::optional<uint64_t>, expected std::optional<uint32_t>'],
    ['src/models/encoder.cpp', checkEncoder,
      '  if (mask.optional(link.title.has_value())) w.text(*link.title);\n', '',
      `src/models/encoder.cpp: Link has fields href, rel, mediaType, hrefLang, length, expected ${linkNames}`],
    ['src/models/encoder.cpp', checkEncoder,
      'if (mask.optional(person.email.has_value())) {\n    w.repeatableText(*person.email);\n  }',
      'w.repeatableText(*person.email);',
      'src/models/encoder.cpp: Person marks uri optional, expected uri, email'],
    ['src/models/encoder.cpp', checkEncoder,
      'void writeCredit(Writer& w, const MediaCredit& credit) {\n',
      'void writeCredit(Writer& w, const MediaCredit& credit) {\n  Mask mask(w);\n',
      'src/models/encoder.cpp: MediaCredit writes a mask'],
    ['feed/parser/common/model_dump_testing.h', checkDump, '" rights=" + dump(e.rights) +', '',
      `feed/parser/common/model_dump_testing.h: Entry has fields ${entryNames.replace(' rights,', '')}, `
      + `expected ${entryNames}`],
    ['index.d.ts', checkTypes, '  summary?: Text;', '  summary: Text;',
      'index.d.ts: Entry.summary is optional in the shape'],
    ['index.d.ts', checkTypes, '  published?: Date;\n  source', '  published?: string;\n  source',
      'index.d.ts: Entry.published is string, expected Date'],
    ['README.md', checkReadme, '`href`, `rel`?', '`href`, `rel`',
      'README.md: Link.rel is optional in the shape'],
    ['README.md', checkReadme, '| `ttl` | number | optional, minutes |\n', '',
      `README.md: Feed has fields ${feedNames.replace(' ttl,', '')}, expected ${feedNames}`],
    ['README.md', checkReadme, '`content` (MediaContent[])', '`content` (MediaContent)',
      'README.md: MediaObject.content is shown as MediaContent, expected MediaContent[]'],
  ];
  for (const [file, check, from, to, message] of cases) {
    const text = read(file);
    assert.ok(text.includes(from), `${file} still holds ${JSON.stringify(from)}`);
    assert.deepEqual(check(text.replace(from, to)), [message], message);
  }
});

const RECORD = new Map(SHAPE.map((r) => [r.name, r]));
const SCALARS = {
  text: 'string', mediaType: 'string', feedType: 'string', u32: 'number', count64: 'number',
  count32: 'number', f64: 'number', durationMs: 'number', durationS: 'number',
};

// `value` is a plain object of `record` in the shape: its keys are the
// record's fields in order, optional ones left out when absent, required ones
// and lists always there, and every value of its kind.
function conform(value, record, path) {
  assert.equal(Object.getPrototypeOf(value), Object.prototype, `${path} is a plain object`);
  const keys = Object.keys(value);
  const order = record.fields.map((f) => f.name).filter((name) => keys.includes(name));
  assert.deepEqual(keys, order, `${path}: keys in the shape's order, none unknown`);
  for (const f of record.fields) {
    const v = value[f.name];
    const at = `${path}.${f.name}`;
    if (v === undefined) {
      assert.ok(f.optional, `${at} is present`);
      continue;
    }
    if (f.list) {
      assert.ok(Array.isArray(v), `${at} is an array`);
      v.forEach((item, i) => conform(item, RECORD.get(f.kind), `${at}[${i}]`));
    } else if (RECORD.has(f.kind)) {
      conform(v, RECORD.get(f.kind), at);
    } else if (f.kind === 'timestamp') {
      assert.ok(v instanceof Date && !Number.isNaN(v.getTime()), `${at} is a valid Date`);
    } else {
      assert.equal(typeof v, SCALARS[f.kind], at);
    }
  }
}

test('every generated feed converts into objects of the shape, equal to their copy', () => {
  for (const format of FORMATS) {
    for (const count of [10, 100]) {
      const feed = parse(generate(format, count), 'https://weaving.example.org/feed');
      assert.equal(feed.entries.length, count, `${format}-${count}`);
      conform(feed, RECORD.get('Feed'), `${format}-${count}`);
      assert.deepStrictEqual(feed, structuredClone(feed));
    }
  }
});
