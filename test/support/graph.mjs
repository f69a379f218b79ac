// Whole-object comparison for parse results: the same values, the same
// types (a Date is not its ISO string), the same own properties (a property
// set to undefined is not a missing one) and the same key order in every
// object (key order is part of the result's contract).
import assert from 'node:assert/strict';

// Walks two values that deepStrictEqual found equal and checks the key
// order of every object in them.
function assertKeyOrder(actual, expected, path, message) {
  if (actual === null || typeof actual !== 'object' || actual instanceof Date) return;
  const keys = Object.keys(actual);
  assert.deepStrictEqual(keys, Object.keys(expected), `${message ? `${message}: ` : ''}key order at ${path}`);
  for (const key of keys) {
    assertKeyOrder(actual[key], expected[key], Array.isArray(actual) ? `${path}[${key}]` : `${path}.${key}`, message);
  }
}

export function assertSame(actual, expected, message) {
  assert.deepStrictEqual(actual, expected, message);
  assertKeyOrder(actual, expected, '$', message);
}
