// Whole-object comparison for parse results: the same values and the same
// key order in every object (key order is part of the result's contract).
import assert from 'node:assert/strict';

function plain(value) {
  return JSON.parse(JSON.stringify(value));
}

export function assertSame(actual, expected, message) {
  assert.deepStrictEqual(plain(actual), plain(expected), message);
  assert.equal(JSON.stringify(actual), JSON.stringify(expected), message && `${message}: key order`);
}
