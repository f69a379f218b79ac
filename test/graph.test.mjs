// The whole-object comparison the format tests use: what it must tell apart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertSame } from './support/graph.mjs';

test('assertSame tells apart what a JSON round trip would merge', () => {
  const when = new Date(Date.UTC(2024, 0, 2, 3, 4, 5));
  const cases = [
    // [actual, expected, same]
    [{ a: 1, b: [{ c: when }] }, { a: 1, b: [{ c: new Date(when) }] }, true],
    [{ updated: when }, { updated: when.toISOString() }, false],
    [{ a: 1, x: undefined }, { a: 1 }, false],
    [[undefined], [null], false],
    [{ a: 1, b: 2 }, { b: 2, a: 1 }, false],
    [{ e: [{ a: 1, b: 2 }] }, { e: [{ b: 2, a: 1 }] }, false],
    [{ n: NaN }, { n: null }, false],
    [{ n: -0 }, { n: 0 }, false],
  ];
  for (const [actual, expected, same] of cases) {
    const compare = () => assertSame(actual, expected);
    if (same) compare();
    else assert.throws(compare, { code: 'ERR_ASSERTION' }, JSON.stringify(expected));
  }
});
