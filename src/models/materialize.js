// Builds the feed object graph from the flattened feed: an array of strings
// (the feed's own texts, then those of each entry, each as a narrow and a
// wide string) and a Float64Array walking the records in property order.
// Every record with optional fields starts with a mask of those present
// (bit i: the i-th optional field); a text is where it ends in the current
// strings, or names one of the common texts. Compiled once per JavaScript
// environment when the addon loads; the expression evaluates to a function
// that takes the common texts (one string each, shared by every result) and
// returns the builder function.
(function (commonTexts) {
  'use strict';

  // Numbers from here on name a common text by its index.
  const COMMON_TEXT_BASE = 2 ** 40;

  const NativeDate = Date;

  // The walk state of the current call. The builder runs no code of the
  // caller, so one call always finishes before the next starts.
  let segments = null;
  let segment = 0;  // index of the current segment: its strings are at
                    // 2 * segment (narrow) and 2 * segment + 1 (wide)
  let narrow = '';
  let wide = '';
  let numbers = null;
  let at = 0;  // next slot of `numbers`
  let narrowAt = 0;  // where the next text starts in `narrow`
  let wideAt = 0;  // where the next text starts in `wide`

  // A text ends at its offset in the narrow string, or at the negated
  // offset in the wide one; or it is a common text.
  function str() {
    const end = numbers[at++];
    if (end >= 0) {
      if (end >= COMMON_TEXT_BASE) return commonTexts[end - COMMON_TEXT_BASE];
      const value = narrow.slice(narrowAt, end);
      narrowAt = end;
      return value;
    }
    const value = wide.slice(wideAt, -end);
    wideAt = -end;
    return value;
  }

  function num() {
    return numbers[at++];
  }

  function date() {
    return new NativeDate(numbers[at++]);
  }

  // Short lists, the common case, as array literals: V8 sizes their store
  // exactly, where an array grown from [] by one element reserves room for
  // seventeen. Longer lists grow, wasting at most a part of their length.
  function list(read) {
    const n = numbers[at++];
    switch (n) {
      case 0: return [];
      case 1: return [read()];
      case 2: { const a = read(); return [a, read()]; }
      case 3: { const a = read(); const b = read(); return [a, b, read()]; }
      case 4: {
        const a = read();
        const b = read();
        const c = read();
        return [a, b, c, read()];
      }
      default: {
        const items = [];
        for (let i = 0; i < n; i++) items.push(read());
        return items;
      }
    }
  }

  // Every entry's texts come from strings of their own, so that a value
  // kept from an entry keeps no other entry's texts alive.
  function nextSegment() {
    if (!consumed()) unread();
    segment++;
    narrow = segments[2 * segment];
    wide = segments[2 * segment + 1];
    narrowAt = 0;
    wideAt = 0;
  }

  function consumed() {
    return narrowAt === narrow.length && wideAt === wide.length;
  }

  // The native side and this walk read the same layout; a mismatch is a
  // defect of the addon, never of the document.
  function unread() {
    throw new Error('feedloom: the flattened feed was not read to its end');
  }

  // The reader of each record, in the field order of src/models/shape.mjs:
  // written by tools/shape.mjs (node tools/shape.mjs --write); do not edit
  // between the marker lines.
  // BEGIN generated readers
  const FEED_TYPES = ['Atom', 'JSON', 'RSS0', 'RSS1', 'RSS2'];

  function readMediaRating() {
    return { urn: str(), value: str() };
  }

  function readText() {
    const mask = num();
    switch (mask) {
      case 0: return { contentType: str(), content: str() };
      case 1: return { contentType: str(), src: str(), content: str() };
      default: return unread();
    }
  }

  function readLink() {
    const mask = num();
    switch (mask) {
      case 0: return { href: str() };
      case 1: return { href: str(), rel: str() };
      case 2: return { href: str(), mediaType: str() };
      case 3: return { href: str(), rel: str(), mediaType: str() };
      case 4: return { href: str(), hrefLang: str() };
      case 5: return { href: str(), rel: str(), hrefLang: str() };
      case 6: return { href: str(), mediaType: str(), hrefLang: str() };
      case 7: return { href: str(), rel: str(), mediaType: str(), hrefLang: str() };
      case 8: return { href: str(), title: str() };
      case 9: return { href: str(), rel: str(), title: str() };
      case 10: return { href: str(), mediaType: str(), title: str() };
      case 11: return { href: str(), rel: str(), mediaType: str(), title: str() };
      case 12: return { href: str(), hrefLang: str(), title: str() };
      case 13: return { href: str(), rel: str(), hrefLang: str(), title: str() };
      case 14: return { href: str(), mediaType: str(), hrefLang: str(), title: str() };
      case 15: return { href: str(), rel: str(), mediaType: str(), hrefLang: str(), title: str() };
      case 16: return { href: str(), length: num() };
      case 17: return { href: str(), rel: str(), length: num() };
      case 18: return { href: str(), mediaType: str(), length: num() };
      case 19: return { href: str(), rel: str(), mediaType: str(), length: num() };
      case 20: return { href: str(), hrefLang: str(), length: num() };
      case 21: return { href: str(), rel: str(), hrefLang: str(), length: num() };
      case 22: return { href: str(), mediaType: str(), hrefLang: str(), length: num() };
      case 23: return { href: str(), rel: str(), mediaType: str(), hrefLang: str(), length: num() };
      case 24: return { href: str(), title: str(), length: num() };
      case 25: return { href: str(), rel: str(), title: str(), length: num() };
      case 26: return { href: str(), mediaType: str(), title: str(), length: num() };
      case 27: return { href: str(), rel: str(), mediaType: str(), title: str(), length: num() };
      case 28: return { href: str(), hrefLang: str(), title: str(), length: num() };
      case 29: return { href: str(), rel: str(), hrefLang: str(), title: str(), length: num() };
      case 30: return { href: str(), mediaType: str(), hrefLang: str(), title: str(), length: num() };
      case 31: return { href: str(), rel: str(), mediaType: str(), hrefLang: str(), title: str(), length: num() };
      default: return unread();
    }
  }

  function readPerson() {
    const mask = num();
    switch (mask) {
      case 0: return { name: str() };
      case 1: return { name: str(), uri: str() };
      case 2: return { name: str(), email: str() };
      case 3: return { name: str(), uri: str(), email: str() };
      default: return unread();
    }
  }

  function readCategory() {
    const mask = num();
    switch (mask) {
      case 0: return { term: str() };
      case 1: return { term: str(), scheme: str() };
      case 2: return { term: str(), label: str() };
      case 3: return { term: str(), scheme: str(), label: str() };
      default: return unread();
    }
  }

  function readContent() {
    const mask = num();
    switch (mask) {
      case 0: return { contentType: str() };
      case 1: return { body: str(), contentType: str() };
      case 2: return { contentType: str(), length: num() };
      case 3: return { body: str(), contentType: str(), length: num() };
      case 4: return { contentType: str(), src: readLink() };
      case 5: return { body: str(), contentType: str(), src: readLink() };
      case 6: return { contentType: str(), length: num(), src: readLink() };
      case 7: return { body: str(), contentType: str(), length: num(), src: readLink() };
      default: return unread();
    }
  }

  function readImage() {
    const mask = num();
    switch (mask) {
      case 0: return { uri: str() };
      case 1: return { uri: str(), title: str() };
      case 2: return { uri: str(), link: readLink() };
      case 3: return { uri: str(), title: str(), link: readLink() };
      case 4: return { uri: str(), width: num() };
      case 5: return { uri: str(), title: str(), width: num() };
      case 6: return { uri: str(), link: readLink(), width: num() };
      case 7: return { uri: str(), title: str(), link: readLink(), width: num() };
      case 8: return { uri: str(), height: num() };
      case 9: return { uri: str(), title: str(), height: num() };
      case 10: return { uri: str(), link: readLink(), height: num() };
      case 11: return { uri: str(), title: str(), link: readLink(), height: num() };
      case 12: return { uri: str(), width: num(), height: num() };
      case 13: return { uri: str(), title: str(), width: num(), height: num() };
      case 14: return { uri: str(), link: readLink(), width: num(), height: num() };
      case 15: return { uri: str(), title: str(), link: readLink(), width: num(), height: num() };
      case 16: return { uri: str(), description: str() };
      case 17: return { uri: str(), title: str(), description: str() };
      case 18: return { uri: str(), link: readLink(), description: str() };
      case 19: return { uri: str(), title: str(), link: readLink(), description: str() };
      case 20: return { uri: str(), width: num(), description: str() };
      case 21: return { uri: str(), title: str(), width: num(), description: str() };
      case 22: return { uri: str(), link: readLink(), width: num(), description: str() };
      case 23: return { uri: str(), title: str(), link: readLink(), width: num(), description: str() };
      case 24: return { uri: str(), height: num(), description: str() };
      case 25: return { uri: str(), title: str(), height: num(), description: str() };
      case 26: return { uri: str(), link: readLink(), height: num(), description: str() };
      case 27: return { uri: str(), title: str(), link: readLink(), height: num(), description: str() };
      case 28: return { uri: str(), width: num(), height: num(), description: str() };
      case 29: return { uri: str(), title: str(), width: num(), height: num(), description: str() };
      case 30: return { uri: str(), link: readLink(), width: num(), height: num(), description: str() };
      case 31: return { uri: str(), title: str(), link: readLink(), width: num(), height: num(), description: str() };
      default: return unread();
    }
  }

  function readGenerator() {
    const mask = num();
    switch (mask) {
      case 0: return { content: str() };
      case 1: return { content: str(), uri: str() };
      case 2: return { content: str(), version: str() };
      case 3: return { content: str(), uri: str(), version: str() };
      default: return unread();
    }
  }

  function readMediaContent() {
    const mask = num();
    switch (mask) {
      case 0: return {};
      case 1: return { url: str() };
      case 2: return { contentType: str() };
      case 3: return { url: str(), contentType: str() };
      case 4: return { height: num() };
      case 5: return { url: str(), height: num() };
      case 6: return { contentType: str(), height: num() };
      case 7: return { url: str(), contentType: str(), height: num() };
      case 8: return { width: num() };
      case 9: return { url: str(), width: num() };
      case 10: return { contentType: str(), width: num() };
      case 11: return { url: str(), contentType: str(), width: num() };
      case 12: return { height: num(), width: num() };
      case 13: return { url: str(), height: num(), width: num() };
      case 14: return { contentType: str(), height: num(), width: num() };
      case 15: return { url: str(), contentType: str(), height: num(), width: num() };
      case 16: return { duration: num() };
      case 17: return { url: str(), duration: num() };
      case 18: return { contentType: str(), duration: num() };
      case 19: return { url: str(), contentType: str(), duration: num() };
      case 20: return { height: num(), duration: num() };
      case 21: return { url: str(), height: num(), duration: num() };
      case 22: return { contentType: str(), height: num(), duration: num() };
      case 23: return { url: str(), contentType: str(), height: num(), duration: num() };
      case 24: return { width: num(), duration: num() };
      case 25: return { url: str(), width: num(), duration: num() };
      case 26: return { contentType: str(), width: num(), duration: num() };
      case 27: return { url: str(), contentType: str(), width: num(), duration: num() };
      case 28: return { height: num(), width: num(), duration: num() };
      case 29: return { url: str(), height: num(), width: num(), duration: num() };
      case 30: return { contentType: str(), height: num(), width: num(), duration: num() };
      case 31: return { url: str(), contentType: str(), height: num(), width: num(), duration: num() };
      case 32: return { size: num() };
      case 33: return { url: str(), size: num() };
      case 34: return { contentType: str(), size: num() };
      case 35: return { url: str(), contentType: str(), size: num() };
      case 36: return { height: num(), size: num() };
      case 37: return { url: str(), height: num(), size: num() };
      case 38: return { contentType: str(), height: num(), size: num() };
      case 39: return { url: str(), contentType: str(), height: num(), size: num() };
      case 40: return { width: num(), size: num() };
      case 41: return { url: str(), width: num(), size: num() };
      case 42: return { contentType: str(), width: num(), size: num() };
      case 43: return { url: str(), contentType: str(), width: num(), size: num() };
      case 44: return { height: num(), width: num(), size: num() };
      case 45: return { url: str(), height: num(), width: num(), size: num() };
      case 46: return { contentType: str(), height: num(), width: num(), size: num() };
      case 47: return { url: str(), contentType: str(), height: num(), width: num(), size: num() };
      case 48: return { duration: num(), size: num() };
      case 49: return { url: str(), duration: num(), size: num() };
      case 50: return { contentType: str(), duration: num(), size: num() };
      case 51: return { url: str(), contentType: str(), duration: num(), size: num() };
      case 52: return { height: num(), duration: num(), size: num() };
      case 53: return { url: str(), height: num(), duration: num(), size: num() };
      case 54: return { contentType: str(), height: num(), duration: num(), size: num() };
      case 55: return { url: str(), contentType: str(), height: num(), duration: num(), size: num() };
      case 56: return { width: num(), duration: num(), size: num() };
      case 57: return { url: str(), width: num(), duration: num(), size: num() };
      case 58: return { contentType: str(), width: num(), duration: num(), size: num() };
      case 59: return { url: str(), contentType: str(), width: num(), duration: num(), size: num() };
      case 60: return { height: num(), width: num(), duration: num(), size: num() };
      case 61: return { url: str(), height: num(), width: num(), duration: num(), size: num() };
      case 62: return { contentType: str(), height: num(), width: num(), duration: num(), size: num() };
      case 63: return { url: str(), contentType: str(), height: num(), width: num(), duration: num(), size: num() };
      case 64: return { rating: readMediaRating() };
      case 65: return { url: str(), rating: readMediaRating() };
      case 66: return { contentType: str(), rating: readMediaRating() };
      case 67: return { url: str(), contentType: str(), rating: readMediaRating() };
      case 68: return { height: num(), rating: readMediaRating() };
      case 69: return { url: str(), height: num(), rating: readMediaRating() };
      case 70: return { contentType: str(), height: num(), rating: readMediaRating() };
      case 71: return { url: str(), contentType: str(), height: num(), rating: readMediaRating() };
      case 72: return { width: num(), rating: readMediaRating() };
      case 73: return { url: str(), width: num(), rating: readMediaRating() };
      case 74: return { contentType: str(), width: num(), rating: readMediaRating() };
      case 75: return { url: str(), contentType: str(), width: num(), rating: readMediaRating() };
      case 76: return { height: num(), width: num(), rating: readMediaRating() };
      case 77: return { url: str(), height: num(), width: num(), rating: readMediaRating() };
      case 78: return { contentType: str(), height: num(), width: num(), rating: readMediaRating() };
      case 79: return { url: str(), contentType: str(), height: num(), width: num(), rating: readMediaRating() };
      case 80: return { duration: num(), rating: readMediaRating() };
      case 81: return { url: str(), duration: num(), rating: readMediaRating() };
      case 82: return { contentType: str(), duration: num(), rating: readMediaRating() };
      case 83: return { url: str(), contentType: str(), duration: num(), rating: readMediaRating() };
      case 84: return { height: num(), duration: num(), rating: readMediaRating() };
      case 85: return { url: str(), height: num(), duration: num(), rating: readMediaRating() };
      case 86: return { contentType: str(), height: num(), duration: num(), rating: readMediaRating() };
      case 87: return { url: str(), contentType: str(), height: num(), duration: num(), rating: readMediaRating() };
      case 88: return { width: num(), duration: num(), rating: readMediaRating() };
      case 89: return { url: str(), width: num(), duration: num(), rating: readMediaRating() };
      case 90: return { contentType: str(), width: num(), duration: num(), rating: readMediaRating() };
      case 91: return { url: str(), contentType: str(), width: num(), duration: num(), rating: readMediaRating() };
      case 92: return { height: num(), width: num(), duration: num(), rating: readMediaRating() };
      case 93: return { url: str(), height: num(), width: num(), duration: num(), rating: readMediaRating() };
      case 94: return { contentType: str(), height: num(), width: num(), duration: num(), rating: readMediaRating() };
      case 95: return { url: str(), contentType: str(), height: num(), width: num(), duration: num(), rating: readMediaRating() };
      case 96: return { size: num(), rating: readMediaRating() };
      case 97: return { url: str(), size: num(), rating: readMediaRating() };
      case 98: return { contentType: str(), size: num(), rating: readMediaRating() };
      case 99: return { url: str(), contentType: str(), size: num(), rating: readMediaRating() };
      case 100: return { height: num(), size: num(), rating: readMediaRating() };
      case 101: return { url: str(), height: num(), size: num(), rating: readMediaRating() };
      case 102: return { contentType: str(), height: num(), size: num(), rating: readMediaRating() };
      case 103: return { url: str(), contentType: str(), height: num(), size: num(), rating: readMediaRating() };
      case 104: return { width: num(), size: num(), rating: readMediaRating() };
      case 105: return { url: str(), width: num(), size: num(), rating: readMediaRating() };
      case 106: return { contentType: str(), width: num(), size: num(), rating: readMediaRating() };
      case 107: return { url: str(), contentType: str(), width: num(), size: num(), rating: readMediaRating() };
      case 108: return { height: num(), width: num(), size: num(), rating: readMediaRating() };
      case 109: return { url: str(), height: num(), width: num(), size: num(), rating: readMediaRating() };
      case 110: return { contentType: str(), height: num(), width: num(), size: num(), rating: readMediaRating() };
      case 111: return { url: str(), contentType: str(), height: num(), width: num(), size: num(), rating: readMediaRating() };
      case 112: return { duration: num(), size: num(), rating: readMediaRating() };
      case 113: return { url: str(), duration: num(), size: num(), rating: readMediaRating() };
      case 114: return { contentType: str(), duration: num(), size: num(), rating: readMediaRating() };
      case 115: return { url: str(), contentType: str(), duration: num(), size: num(), rating: readMediaRating() };
      case 116: return { height: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 117: return { url: str(), height: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 118: return { contentType: str(), height: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 119: return { url: str(), contentType: str(), height: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 120: return { width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 121: return { url: str(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 122: return { contentType: str(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 123: return { url: str(), contentType: str(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 124: return { height: num(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 125: return { url: str(), height: num(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 126: return { contentType: str(), height: num(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      case 127: return { url: str(), contentType: str(), height: num(), width: num(), duration: num(), size: num(), rating: readMediaRating() };
      default: return unread();
    }
  }

  function readMediaThumbnail() {
    const mask = num();
    switch (mask) {
      case 0: return { image: readImage() };
      case 1: return { image: readImage(), time: num() };
      default: return unread();
    }
  }

  function readMediaText() {
    const mask = num();
    switch (mask) {
      case 0: return { text: readText() };
      case 1: return { text: readText(), startTime: num() };
      case 2: return { text: readText(), endTime: num() };
      case 3: return { text: readText(), startTime: num(), endTime: num() };
      default: return unread();
    }
  }

  function readMediaCredit() {
    return { entity: str() };
  }

  function readMediaCommunity() {
    const mask = num();
    switch (mask) {
      case 0: return {};
      case 1: return { starsAvg: num() };
      case 2: return { starsCount: num() };
      case 3: return { starsAvg: num(), starsCount: num() };
      case 4: return { starsMin: num() };
      case 5: return { starsAvg: num(), starsMin: num() };
      case 6: return { starsCount: num(), starsMin: num() };
      case 7: return { starsAvg: num(), starsCount: num(), starsMin: num() };
      case 8: return { starsMax: num() };
      case 9: return { starsAvg: num(), starsMax: num() };
      case 10: return { starsCount: num(), starsMax: num() };
      case 11: return { starsAvg: num(), starsCount: num(), starsMax: num() };
      case 12: return { starsMin: num(), starsMax: num() };
      case 13: return { starsAvg: num(), starsMin: num(), starsMax: num() };
      case 14: return { starsCount: num(), starsMin: num(), starsMax: num() };
      case 15: return { starsAvg: num(), starsCount: num(), starsMin: num(), starsMax: num() };
      case 16: return { statsViews: num() };
      case 17: return { starsAvg: num(), statsViews: num() };
      case 18: return { starsCount: num(), statsViews: num() };
      case 19: return { starsAvg: num(), starsCount: num(), statsViews: num() };
      case 20: return { starsMin: num(), statsViews: num() };
      case 21: return { starsAvg: num(), starsMin: num(), statsViews: num() };
      case 22: return { starsCount: num(), starsMin: num(), statsViews: num() };
      case 23: return { starsAvg: num(), starsCount: num(), starsMin: num(), statsViews: num() };
      case 24: return { starsMax: num(), statsViews: num() };
      case 25: return { starsAvg: num(), starsMax: num(), statsViews: num() };
      case 26: return { starsCount: num(), starsMax: num(), statsViews: num() };
      case 27: return { starsAvg: num(), starsCount: num(), starsMax: num(), statsViews: num() };
      case 28: return { starsMin: num(), starsMax: num(), statsViews: num() };
      case 29: return { starsAvg: num(), starsMin: num(), starsMax: num(), statsViews: num() };
      case 30: return { starsCount: num(), starsMin: num(), starsMax: num(), statsViews: num() };
      case 31: return { starsAvg: num(), starsCount: num(), starsMin: num(), starsMax: num(), statsViews: num() };
      case 32: return { statsFavorites: num() };
      case 33: return { starsAvg: num(), statsFavorites: num() };
      case 34: return { starsCount: num(), statsFavorites: num() };
      case 35: return { starsAvg: num(), starsCount: num(), statsFavorites: num() };
      case 36: return { starsMin: num(), statsFavorites: num() };
      case 37: return { starsAvg: num(), starsMin: num(), statsFavorites: num() };
      case 38: return { starsCount: num(), starsMin: num(), statsFavorites: num() };
      case 39: return { starsAvg: num(), starsCount: num(), starsMin: num(), statsFavorites: num() };
      case 40: return { starsMax: num(), statsFavorites: num() };
      case 41: return { starsAvg: num(), starsMax: num(), statsFavorites: num() };
      case 42: return { starsCount: num(), starsMax: num(), statsFavorites: num() };
      case 43: return { starsAvg: num(), starsCount: num(), starsMax: num(), statsFavorites: num() };
      case 44: return { starsMin: num(), starsMax: num(), statsFavorites: num() };
      case 45: return { starsAvg: num(), starsMin: num(), starsMax: num(), statsFavorites: num() };
      case 46: return { starsCount: num(), starsMin: num(), starsMax: num(), statsFavorites: num() };
      case 47: return { starsAvg: num(), starsCount: num(), starsMin: num(), starsMax: num(), statsFavorites: num() };
      case 48: return { statsViews: num(), statsFavorites: num() };
      case 49: return { starsAvg: num(), statsViews: num(), statsFavorites: num() };
      case 50: return { starsCount: num(), statsViews: num(), statsFavorites: num() };
      case 51: return { starsAvg: num(), starsCount: num(), statsViews: num(), statsFavorites: num() };
      case 52: return { starsMin: num(), statsViews: num(), statsFavorites: num() };
      case 53: return { starsAvg: num(), starsMin: num(), statsViews: num(), statsFavorites: num() };
      case 54: return { starsCount: num(), starsMin: num(), statsViews: num(), statsFavorites: num() };
      case 55: return { starsAvg: num(), starsCount: num(), starsMin: num(), statsViews: num(), statsFavorites: num() };
      case 56: return { starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 57: return { starsAvg: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 58: return { starsCount: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 59: return { starsAvg: num(), starsCount: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 60: return { starsMin: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 61: return { starsAvg: num(), starsMin: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 62: return { starsCount: num(), starsMin: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      case 63: return { starsAvg: num(), starsCount: num(), starsMin: num(), starsMax: num(), statsViews: num(), statsFavorites: num() };
      default: return unread();
    }
  }

  function readMediaObject() {
    const mask = num();
    switch (mask) {
      case 0: return { content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), credits: list(readMediaCredit) };
      case 1: return { title: readText(), content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), credits: list(readMediaCredit) };
      case 2: return { content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), credits: list(readMediaCredit) };
      case 3: return { title: readText(), content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), credits: list(readMediaCredit) };
      case 4: return { content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), credits: list(readMediaCredit) };
      case 5: return { title: readText(), content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), credits: list(readMediaCredit) };
      case 6: return { content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), credits: list(readMediaCredit) };
      case 7: return { title: readText(), content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), credits: list(readMediaCredit) };
      case 8: return { content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 9: return { title: readText(), content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 10: return { content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 11: return { title: readText(), content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 12: return { content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 13: return { title: readText(), content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 14: return { content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), community: readMediaCommunity(), credits: list(readMediaCredit) };
      case 15: return { title: readText(), content: list(readMediaContent), duration: num(), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), description: readText(), community: readMediaCommunity(), credits: list(readMediaCredit) };
      default: return unread();
    }
  }

  function readEntry() {
    nextSegment();
    const mask = num();
    switch (mask) {
      case 0: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 1: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 2: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 3: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 4: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 5: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 6: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 7: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 8: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 9: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 10: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 11: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 12: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 13: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 14: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 15: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
      case 16: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 17: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 18: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 19: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 20: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 21: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 22: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 23: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 24: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 25: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 26: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 27: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 28: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 29: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 30: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 31: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), media: list(readMediaObject) };
      case 32: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 33: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 34: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 35: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 36: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 37: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 38: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 39: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 40: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 41: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 42: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 43: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 44: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 45: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 46: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 47: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), media: list(readMediaObject) };
      case 48: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 49: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 50: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 51: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 52: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 53: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 54: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 55: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 56: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 57: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 58: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 59: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 60: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 61: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 62: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 63: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), media: list(readMediaObject) };
      case 64: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 65: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 66: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 67: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 68: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 69: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 70: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 71: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 72: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 73: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 74: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 75: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 76: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 77: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 78: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 79: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), rights: readText(), media: list(readMediaObject) };
      case 80: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 81: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 82: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 83: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 84: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 85: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 86: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 87: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 88: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 89: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 90: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 91: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 92: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 93: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 94: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 95: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), rights: readText(), media: list(readMediaObject) };
      case 96: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 97: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 98: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 99: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 100: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 101: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 102: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 103: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 104: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 105: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 106: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 107: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 108: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 109: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 110: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 111: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), source: str(), rights: readText(), media: list(readMediaObject) };
      case 112: return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 113: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 114: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 115: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 116: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 117: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 118: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 119: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 120: return { id: str(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 121: return { id: str(), title: readText(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 122: return { id: str(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 123: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 124: return { id: str(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 125: return { id: str(), title: readText(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 126: return { id: str(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      case 127: return { id: str(), title: readText(), updated: date(), authors: list(readPerson), content: readContent(), links: list(readLink), summary: readText(), categories: list(readCategory), contributors: list(readPerson), published: date(), source: str(), rights: readText(), media: list(readMediaObject) };
      default: return unread();
    }
  }

  function readFeed() {
    const mask = num();
    if (mask === 0) return { feedType: FEED_TYPES[num()], id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), entries: list(readEntry) };
    const o = { feedType: FEED_TYPES[num()], id: str() };
    if (mask & 1) o.title = readText();
    if (mask & 2) o.updated = date();
    o.authors = list(readPerson);
    if (mask & 4) o.description = readText();
    o.links = list(readLink);
    o.categories = list(readCategory);
    o.contributors = list(readPerson);
    if (mask & 8) o.generator = readGenerator();
    if (mask & 16) o.icon = readImage();
    if (mask & 32) o.language = str();
    if (mask & 64) o.logo = readImage();
    if (mask & 128) o.published = date();
    if (mask & 256) o.rating = readMediaRating();
    if (mask & 512) o.rights = readText();
    if (mask & 1024) o.ttl = num();
    o.entries = list(readEntry);
    return o;
  }
  // END generated readers

  return function materialize(allSegments, allNumbers) {
    segments = allSegments;
    segment = 0;
    narrow = segments[0];
    wide = segments[1];
    numbers = allNumbers;
    at = 0;
    narrowAt = 0;
    wideAt = 0;
    try {
      const result = readFeed();
      if (at !== numbers.length || !consumed() || 2 * segment + 2 !== segments.length) {
        unread();
      }
      return result;
    } finally {
      segments = null;
      narrow = '';
      wide = '';
      numbers = null;
    }
  };
})
