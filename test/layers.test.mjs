// The include-order check: which includes it lets through and which it
// reports, so that a check that lets everything pass is caught.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkIncludes, PLATFORM_ORDER } from '../scripts/check_layers.mjs';

const include = (header) => `// x\n#include <string>\n#include "${header}"\n`;

test('includes that run down the layers pass, the others are reported with their line', () => {
  const cases = [
    // [file, header it includes, fault: null, 'against' the layers or 'unplaced']
    ['platform/json/json_reader.cpp', 'platform/unicode/unicode.h', null],
    ['platform/json/json_reader.h', 'platform/result/result.h', null],
    ['platform/encoding/document.cpp', 'platform/mediatype/mediatype.h', null],
    ['platform/url/url_test.cpp', 'platform/url/url.h', null],
    ['platform/unicode/unicode.cpp', 'platform/json/json_reader.h', 'against'],
    ['platform/result/result.h', 'platform/unicode/unicode.h', 'against'],
    // Units of one rank know nothing of each other.
    ['platform/xml/xml_text.cpp', 'platform/url/url.h', 'against'],
    ['platform/unicode/unicode.cpp', 'platform/numbers/numbers.h', 'against'],
    ['platform/json/json_reader.cpp', 'feed/model/feed.h', 'against'],
    ['feed/model/feed.h', 'platform/datetime/datetime.h', null],
    ['feed/xml/element_source.h', 'feed/parser/common/fields.h', 'against'],
    ['feed/parser/rss2/item_reader.cpp', 'feed/parser/atom/constructs.h', null],
    ['feed/parser/atom/atom_reader.cpp', 'feed/parser/rss2/rss2_reader.h', 'against'],
    ['feed/parser/driver.cpp', 'feed/parser/json/json_feed_reader.h', null],
    ['feed/parser/json/json_feed_reader.cpp', 'feed/parser/driver.h', 'against'],
    ['src/models/convert.cpp', 'feed/parser/driver.h', null],
    ['fuzz/json_fuzzer.cpp', 'platform/json/json_reader.h', null],
    ['feed/parser/driver.cpp', 'src/module.h', 'against'],
    // Folders the layers do not know.
    ['platform/json/json_reader.cpp', 'platform/bignum/bignum.h', 'unplaced'],
    ['feed/parser/common/fields.cpp', 'feed/parser/opml/opml.h', 'unplaced'],
  ];
  for (const [path, header, fault] of cases) {
    const faults = checkIncludes([{ path, text: include(header) }]);
    const why = { against: ' against the layers', unplaced: ', which has no place in the layers' }[fault];
    assert.deepStrictEqual(faults, fault === null ? [] : [`${path}:3: includes ${header}${why}`], `${path} -> ${header}`);
  }
});

test('a C++ file in a folder the layers do not know is a fault, whatever it includes', () => {
  for (const path of ['platform/bignum/bignum.cpp', 'feed/parser/opml/opml.cpp', 'feed/other/x.cpp', 'tools/x.cpp',
    'x.cpp', 'fuzz/corpus/x.cpp']) {
    assert.deepStrictEqual(checkIncludes([{ path, text: '' }]),
      [`${path}: in a folder that has no place in the layers`], path);
  }
});

test('every platform unit in the tree has a rank', async () => {
  const { readdirSync, statSync } = await import('node:fs');
  const root = new URL('../platform/', import.meta.url);
  const units = readdirSync(root).filter((name) => statSync(new URL(name, root)).isDirectory()).sort();
  assert.deepStrictEqual(units, PLATFORM_ORDER.flat().sort());
});
