// Builds the feed object graph from the flattened feed: an array of strings
// (the feed's own texts, then those of each entry, then the texts shared by
// entries, each as a narrow and a wide string) and a Float64Array walking
// the records in property order, followed by where each shared text ends
// and their count. Every record with optional fields starts with a mask of
// those present (bit i: the i-th optional field); a text is where it ends in
// the current strings, or names one of the common or shared texts. Compiled once per JavaScript
// environment when the addon loads; the expression evaluates to a function
// that takes the common texts (one string each, shared by every result) as
// its arguments and returns the builder: `strings()` gives the array the
// native side fills with the strings of one call, `build(strings, numbers)`
// the feed object. A feed read in parts has its entries built a batch at a
// time into one array (`entries()`, `buildEntries`), then its own fields
// around that array (`build(strings, numbers, entries)`).
//
// The builder runs no code a caller can change: the built-ins it calls are
// taken here, once, and never looked up through a prototype again; every
// property is defined by an object or array literal, or set on an object
// with no prototype, never assigned through one, so setters and read-only
// properties on Object.prototype or Array.prototype play no part. Its walk
// state lives in one object per call, so calls may nest.
'use strict';

(function (...commonTexts) {
  // Numbers from here on name a common text by its index.
  const COMMON_TEXT_BASE = 2 ** 40;
  // And from here on one of the shared texts of the call.
  const SHARED_TEXT_BASE = 2 ** 41;

  const NativeDate = Date;
  const NativeError = Error;
  const setPrototypeOf = Reflect.setPrototypeOf;
  const ArrayPrototype = Array.prototype;
  // slice(string, start, end): String.prototype.slice called directly, as
  // it was when the builder was compiled.
  const slice = Function.prototype.call.bind(String.prototype.slice);
  // lengthOf(typedArray): the length getter of %TypedArray%.prototype, which
  // `numbers.length` would look up through the prototypes.
  const lengthOf = Function.prototype.call.bind(
    Reflect.getOwnPropertyDescriptor(Reflect.getPrototypeOf(Float64Array.prototype), 'length').get);

  // The shared texts of one call, one string each, made once however many
  // entries hold them: `count` ends from `numbers[at]` on, in the last two
  // strings of `segments`. The array stays without a prototype; it never
  // leaves the builder.
  function sharedTexts(segments, numbers, at, count) {
    const narrow = segments[segments.length - 2];
    const wide = segments[segments.length - 1];
    const texts = [];
    setPrototypeOf(texts, null);
    let narrowAt = 0;
    let wideAt = 0;
    for (let i = 0; i < count; i++) {
      const end = numbers[at + i];
      if (end >= 0) {
        texts[i] = slice(narrow, narrowAt, end);
        narrowAt = end;
      } else {
        texts[i] = slice(wide, wideAt, -end);
        wideAt = -end;
      }
    }
    if (narrowAt !== narrow.length || wideAt !== wide.length) unread();
    return texts;
  }

  // The walk state of one call.
  function walk(segments, numbers) {
    const length = lengthOf(numbers);
    const sharedCount = numbers[length - 1];
    if (!(sharedCount >= 0 && sharedCount < length)) unread();
    const end = length - 1 - sharedCount;
    return {
      segments,
      shared: sharedTexts(segments, numbers, end, sharedCount),
      end,  // where the records end in `numbers`
      segment: 0,  // index of the current segment: its strings are at
                   // 2 * segment (narrow) and 2 * segment + 1 (wide)
      narrow: segments[0],
      wide: segments[1],
      numbers,
      at: 0,  // next slot of `numbers`
      narrowAt: 0,  // where the next text starts in `narrow`
      wideAt: 0,  // where the next text starts in `wide`
    };
  }

  // A text ends at its offset in the narrow string, or at the negated
  // offset in the wide one; or it is a common text.
  function str(s) {
    const end = s.numbers[s.at++];
    if (end >= 0) {
      if (end >= COMMON_TEXT_BASE) {
        if (end >= SHARED_TEXT_BASE) return s.shared[end - SHARED_TEXT_BASE];
        return commonTexts[end - COMMON_TEXT_BASE];
      }
      const value = slice(s.narrow, s.narrowAt, end);
      s.narrowAt = end;
      return value;
    }
    const value = slice(s.wide, s.wideAt, -end);
    s.wideAt = -end;
    return value;
  }

  function num(s) {
    return s.numbers[s.at++];
  }

  function date(s) {
    return new NativeDate(s.numbers[s.at++]);
  }

  // Short lists, the common case, as array literals (whose elements are
  // read in order): V8 sizes their store exactly, where an array grown from
  // [] by one element reserves room for seventeen. A longer list is filled
  // while it has no prototype, so that storing an element past its end
  // looks up nothing a caller can change, and then gets its prototype back
  // (Array.from and Object.defineProperty define elements too, but cost
  // about five and fifty times as much per element).
  function list(s, read) {
    const n = s.numbers[s.at++];
    switch (n) {
      case 0: return [];
      case 1: return [read(s)];
      case 2: return [read(s), read(s)];
      case 3: return [read(s), read(s), read(s)];
      case 4: return [read(s), read(s), read(s), read(s)];
      case 5: return [read(s), read(s), read(s), read(s), read(s)];
      case 6: return [read(s), read(s), read(s), read(s), read(s), read(s)];
      case 7: return [read(s), read(s), read(s), read(s), read(s), read(s), read(s)];
      case 8: return [read(s), read(s), read(s), read(s), read(s), read(s), read(s), read(s)];
      default: {
        const items = [];
        setPrototypeOf(items, null);
        for (let i = 0; i < n; i++) items[i] = read(s);
        setPrototypeOf(items, ArrayPrototype);
        return items;
      }
    }
  }

  // Every entry's texts come from strings of their own, so that a value
  // kept from an entry keeps no other entry's texts alive.
  function nextSegment(s) {
    if (!consumed(s)) unread();
    s.segment++;
    s.narrow = s.segments[2 * s.segment];
    s.wide = s.segments[2 * s.segment + 1];
    s.narrowAt = 0;
    s.wideAt = 0;
  }

  function consumed(s) {
    return s.narrowAt === s.narrow.length && s.wideAt === s.wide.length;
  }

  // Every number and text of the call was read.
  function finished(s, segments) {
    if (s.at !== s.end || !consumed(s) || 2 * s.segment + 4 !== segments.length) {
      unread();
    }
  }

  // The native side and this walk read the same layout; a mismatch is a
  // defect of the addon, never of the document.
  function unread() {
    throw new NativeError('feedloom: the flattened feed was not read to its end');
  }

  // The reader of each record, in the field order of src/models/shape.mjs:
  // written by tools/shape.mjs (node tools/shape.mjs --write); do not edit
  // between the marker lines.
  // BEGIN generated readers
  const FEED_TYPES = ['Atom', 'JSON', 'RSS0', 'RSS1', 'RSS2'];

  function readMediaRating(s) {
    return { urn: str(s), value: str(s) };
  }

  function readText(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { contentType: str(s), content: str(s) };
      case 1: return { contentType: str(s), src: str(s), content: str(s) };
      default: return unread();
    }
  }

  function readLink(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { href: str(s) };
      case 1: return { href: str(s), rel: str(s) };
      case 2: return { href: str(s), mediaType: str(s) };
      case 3: return { href: str(s), rel: str(s), mediaType: str(s) };
      case 4: return { href: str(s), hrefLang: str(s) };
      case 5: return { href: str(s), rel: str(s), hrefLang: str(s) };
      case 6: return { href: str(s), mediaType: str(s), hrefLang: str(s) };
      case 7: return { href: str(s), rel: str(s), mediaType: str(s), hrefLang: str(s) };
      case 8: return { href: str(s), title: str(s) };
      case 9: return { href: str(s), rel: str(s), title: str(s) };
      case 10: return { href: str(s), mediaType: str(s), title: str(s) };
      case 11: return { href: str(s), rel: str(s), mediaType: str(s), title: str(s) };
      case 12: return { href: str(s), hrefLang: str(s), title: str(s) };
      case 13: return { href: str(s), rel: str(s), hrefLang: str(s), title: str(s) };
      case 14: return { href: str(s), mediaType: str(s), hrefLang: str(s), title: str(s) };
      case 15: return { href: str(s), rel: str(s), mediaType: str(s), hrefLang: str(s), title: str(s) };
      case 16: return { href: str(s), length: num(s) };
      case 17: return { href: str(s), rel: str(s), length: num(s) };
      case 18: return { href: str(s), mediaType: str(s), length: num(s) };
      case 19: return { href: str(s), rel: str(s), mediaType: str(s), length: num(s) };
      case 20: return { href: str(s), hrefLang: str(s), length: num(s) };
      case 21: return { href: str(s), rel: str(s), hrefLang: str(s), length: num(s) };
      case 22: return { href: str(s), mediaType: str(s), hrefLang: str(s), length: num(s) };
      case 23: return { href: str(s), rel: str(s), mediaType: str(s), hrefLang: str(s), length: num(s) };
      case 24: return { href: str(s), title: str(s), length: num(s) };
      case 25: return { href: str(s), rel: str(s), title: str(s), length: num(s) };
      case 26: return { href: str(s), mediaType: str(s), title: str(s), length: num(s) };
      case 27: return { href: str(s), rel: str(s), mediaType: str(s), title: str(s), length: num(s) };
      case 28: return { href: str(s), hrefLang: str(s), title: str(s), length: num(s) };
      case 29: return { href: str(s), rel: str(s), hrefLang: str(s), title: str(s), length: num(s) };
      case 30: return { href: str(s), mediaType: str(s), hrefLang: str(s), title: str(s), length: num(s) };
      case 31: return { href: str(s), rel: str(s), mediaType: str(s), hrefLang: str(s), title: str(s), length: num(s) };
      default: return unread();
    }
  }

  function readPerson(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { name: str(s) };
      case 1: return { name: str(s), uri: str(s) };
      case 2: return { name: str(s), email: str(s) };
      case 3: return { name: str(s), uri: str(s), email: str(s) };
      default: return unread();
    }
  }

  function readCategory(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { term: str(s) };
      case 1: return { term: str(s), scheme: str(s) };
      case 2: return { term: str(s), label: str(s) };
      case 3: return { term: str(s), scheme: str(s), label: str(s) };
      default: return unread();
    }
  }

  function readContent(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { contentType: str(s) };
      case 1: return { body: str(s), contentType: str(s) };
      case 2: return { contentType: str(s), length: num(s) };
      case 3: return { body: str(s), contentType: str(s), length: num(s) };
      case 4: return { contentType: str(s), src: readLink(s) };
      case 5: return { body: str(s), contentType: str(s), src: readLink(s) };
      case 6: return { contentType: str(s), length: num(s), src: readLink(s) };
      case 7: return { body: str(s), contentType: str(s), length: num(s), src: readLink(s) };
      default: return unread();
    }
  }

  function readImage(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { uri: str(s) };
      case 1: return { uri: str(s), title: str(s) };
      case 2: return { uri: str(s), link: readLink(s) };
      case 3: return { uri: str(s), title: str(s), link: readLink(s) };
      case 4: return { uri: str(s), width: num(s) };
      case 5: return { uri: str(s), title: str(s), width: num(s) };
      case 6: return { uri: str(s), link: readLink(s), width: num(s) };
      case 7: return { uri: str(s), title: str(s), link: readLink(s), width: num(s) };
      case 8: return { uri: str(s), height: num(s) };
      case 9: return { uri: str(s), title: str(s), height: num(s) };
      case 10: return { uri: str(s), link: readLink(s), height: num(s) };
      case 11: return { uri: str(s), title: str(s), link: readLink(s), height: num(s) };
      case 12: return { uri: str(s), width: num(s), height: num(s) };
      case 13: return { uri: str(s), title: str(s), width: num(s), height: num(s) };
      case 14: return { uri: str(s), link: readLink(s), width: num(s), height: num(s) };
      case 15: return { uri: str(s), title: str(s), link: readLink(s), width: num(s), height: num(s) };
      case 16: return { uri: str(s), description: str(s) };
      case 17: return { uri: str(s), title: str(s), description: str(s) };
      case 18: return { uri: str(s), link: readLink(s), description: str(s) };
      case 19: return { uri: str(s), title: str(s), link: readLink(s), description: str(s) };
      case 20: return { uri: str(s), width: num(s), description: str(s) };
      case 21: return { uri: str(s), title: str(s), width: num(s), description: str(s) };
      case 22: return { uri: str(s), link: readLink(s), width: num(s), description: str(s) };
      case 23: return { uri: str(s), title: str(s), link: readLink(s), width: num(s), description: str(s) };
      case 24: return { uri: str(s), height: num(s), description: str(s) };
      case 25: return { uri: str(s), title: str(s), height: num(s), description: str(s) };
      case 26: return { uri: str(s), link: readLink(s), height: num(s), description: str(s) };
      case 27: return { uri: str(s), title: str(s), link: readLink(s), height: num(s), description: str(s) };
      case 28: return { uri: str(s), width: num(s), height: num(s), description: str(s) };
      case 29: return { uri: str(s), title: str(s), width: num(s), height: num(s), description: str(s) };
      case 30: return { uri: str(s), link: readLink(s), width: num(s), height: num(s), description: str(s) };
      case 31: return { uri: str(s), title: str(s), link: readLink(s), width: num(s), height: num(s), description: str(s) };
      default: return unread();
    }
  }

  function readGenerator(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { content: str(s) };
      case 1: return { content: str(s), uri: str(s) };
      case 2: return { content: str(s), version: str(s) };
      case 3: return { content: str(s), uri: str(s), version: str(s) };
      default: return unread();
    }
  }

  function readMediaContent(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return {};
      case 1: return { url: str(s) };
      case 2: return { contentType: str(s) };
      case 3: return { url: str(s), contentType: str(s) };
      case 4: return { height: num(s) };
      case 5: return { url: str(s), height: num(s) };
      case 6: return { contentType: str(s), height: num(s) };
      case 7: return { url: str(s), contentType: str(s), height: num(s) };
      case 8: return { width: num(s) };
      case 9: return { url: str(s), width: num(s) };
      case 10: return { contentType: str(s), width: num(s) };
      case 11: return { url: str(s), contentType: str(s), width: num(s) };
      case 12: return { height: num(s), width: num(s) };
      case 13: return { url: str(s), height: num(s), width: num(s) };
      case 14: return { contentType: str(s), height: num(s), width: num(s) };
      case 15: return { url: str(s), contentType: str(s), height: num(s), width: num(s) };
      case 16: return { duration: num(s) };
      case 17: return { url: str(s), duration: num(s) };
      case 18: return { contentType: str(s), duration: num(s) };
      case 19: return { url: str(s), contentType: str(s), duration: num(s) };
      case 20: return { height: num(s), duration: num(s) };
      case 21: return { url: str(s), height: num(s), duration: num(s) };
      case 22: return { contentType: str(s), height: num(s), duration: num(s) };
      case 23: return { url: str(s), contentType: str(s), height: num(s), duration: num(s) };
      case 24: return { width: num(s), duration: num(s) };
      case 25: return { url: str(s), width: num(s), duration: num(s) };
      case 26: return { contentType: str(s), width: num(s), duration: num(s) };
      case 27: return { url: str(s), contentType: str(s), width: num(s), duration: num(s) };
      case 28: return { height: num(s), width: num(s), duration: num(s) };
      case 29: return { url: str(s), height: num(s), width: num(s), duration: num(s) };
      case 30: return { contentType: str(s), height: num(s), width: num(s), duration: num(s) };
      case 31: return { url: str(s), contentType: str(s), height: num(s), width: num(s), duration: num(s) };
      case 32: return { size: num(s) };
      case 33: return { url: str(s), size: num(s) };
      case 34: return { contentType: str(s), size: num(s) };
      case 35: return { url: str(s), contentType: str(s), size: num(s) };
      case 36: return { height: num(s), size: num(s) };
      case 37: return { url: str(s), height: num(s), size: num(s) };
      case 38: return { contentType: str(s), height: num(s), size: num(s) };
      case 39: return { url: str(s), contentType: str(s), height: num(s), size: num(s) };
      case 40: return { width: num(s), size: num(s) };
      case 41: return { url: str(s), width: num(s), size: num(s) };
      case 42: return { contentType: str(s), width: num(s), size: num(s) };
      case 43: return { url: str(s), contentType: str(s), width: num(s), size: num(s) };
      case 44: return { height: num(s), width: num(s), size: num(s) };
      case 45: return { url: str(s), height: num(s), width: num(s), size: num(s) };
      case 46: return { contentType: str(s), height: num(s), width: num(s), size: num(s) };
      case 47: return { url: str(s), contentType: str(s), height: num(s), width: num(s), size: num(s) };
      case 48: return { duration: num(s), size: num(s) };
      case 49: return { url: str(s), duration: num(s), size: num(s) };
      case 50: return { contentType: str(s), duration: num(s), size: num(s) };
      case 51: return { url: str(s), contentType: str(s), duration: num(s), size: num(s) };
      case 52: return { height: num(s), duration: num(s), size: num(s) };
      case 53: return { url: str(s), height: num(s), duration: num(s), size: num(s) };
      case 54: return { contentType: str(s), height: num(s), duration: num(s), size: num(s) };
      case 55: return { url: str(s), contentType: str(s), height: num(s), duration: num(s), size: num(s) };
      case 56: return { width: num(s), duration: num(s), size: num(s) };
      case 57: return { url: str(s), width: num(s), duration: num(s), size: num(s) };
      case 58: return { contentType: str(s), width: num(s), duration: num(s), size: num(s) };
      case 59: return { url: str(s), contentType: str(s), width: num(s), duration: num(s), size: num(s) };
      case 60: return { height: num(s), width: num(s), duration: num(s), size: num(s) };
      case 61: return { url: str(s), height: num(s), width: num(s), duration: num(s), size: num(s) };
      case 62: return { contentType: str(s), height: num(s), width: num(s), duration: num(s), size: num(s) };
      case 63: return { url: str(s), contentType: str(s), height: num(s), width: num(s), duration: num(s), size: num(s) };
      case 64: return { rating: readMediaRating(s) };
      case 65: return { url: str(s), rating: readMediaRating(s) };
      case 66: return { contentType: str(s), rating: readMediaRating(s) };
      case 67: return { url: str(s), contentType: str(s), rating: readMediaRating(s) };
      case 68: return { height: num(s), rating: readMediaRating(s) };
      case 69: return { url: str(s), height: num(s), rating: readMediaRating(s) };
      case 70: return { contentType: str(s), height: num(s), rating: readMediaRating(s) };
      case 71: return { url: str(s), contentType: str(s), height: num(s), rating: readMediaRating(s) };
      case 72: return { width: num(s), rating: readMediaRating(s) };
      case 73: return { url: str(s), width: num(s), rating: readMediaRating(s) };
      case 74: return { contentType: str(s), width: num(s), rating: readMediaRating(s) };
      case 75: return { url: str(s), contentType: str(s), width: num(s), rating: readMediaRating(s) };
      case 76: return { height: num(s), width: num(s), rating: readMediaRating(s) };
      case 77: return { url: str(s), height: num(s), width: num(s), rating: readMediaRating(s) };
      case 78: return { contentType: str(s), height: num(s), width: num(s), rating: readMediaRating(s) };
      case 79: return { url: str(s), contentType: str(s), height: num(s), width: num(s), rating: readMediaRating(s) };
      case 80: return { duration: num(s), rating: readMediaRating(s) };
      case 81: return { url: str(s), duration: num(s), rating: readMediaRating(s) };
      case 82: return { contentType: str(s), duration: num(s), rating: readMediaRating(s) };
      case 83: return { url: str(s), contentType: str(s), duration: num(s), rating: readMediaRating(s) };
      case 84: return { height: num(s), duration: num(s), rating: readMediaRating(s) };
      case 85: return { url: str(s), height: num(s), duration: num(s), rating: readMediaRating(s) };
      case 86: return { contentType: str(s), height: num(s), duration: num(s), rating: readMediaRating(s) };
      case 87: return { url: str(s), contentType: str(s), height: num(s), duration: num(s), rating: readMediaRating(s) };
      case 88: return { width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 89: return { url: str(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 90: return { contentType: str(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 91: return { url: str(s), contentType: str(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 92: return { height: num(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 93: return { url: str(s), height: num(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 94: return { contentType: str(s), height: num(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 95: return { url: str(s), contentType: str(s), height: num(s), width: num(s), duration: num(s), rating: readMediaRating(s) };
      case 96: return { size: num(s), rating: readMediaRating(s) };
      case 97: return { url: str(s), size: num(s), rating: readMediaRating(s) };
      case 98: return { contentType: str(s), size: num(s), rating: readMediaRating(s) };
      case 99: return { url: str(s), contentType: str(s), size: num(s), rating: readMediaRating(s) };
      case 100: return { height: num(s), size: num(s), rating: readMediaRating(s) };
      case 101: return { url: str(s), height: num(s), size: num(s), rating: readMediaRating(s) };
      case 102: return { contentType: str(s), height: num(s), size: num(s), rating: readMediaRating(s) };
      case 103: return { url: str(s), contentType: str(s), height: num(s), size: num(s), rating: readMediaRating(s) };
      case 104: return { width: num(s), size: num(s), rating: readMediaRating(s) };
      case 105: return { url: str(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 106: return { contentType: str(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 107: return { url: str(s), contentType: str(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 108: return { height: num(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 109: return { url: str(s), height: num(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 110: return { contentType: str(s), height: num(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 111: return { url: str(s), contentType: str(s), height: num(s), width: num(s), size: num(s), rating: readMediaRating(s) };
      case 112: return { duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 113: return { url: str(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 114: return { contentType: str(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 115: return { url: str(s), contentType: str(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 116: return { height: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 117: return { url: str(s), height: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 118: return { contentType: str(s), height: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 119: return { url: str(s), contentType: str(s), height: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 120: return { width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 121: return { url: str(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 122: return { contentType: str(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 123: return { url: str(s), contentType: str(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 124: return { height: num(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 125: return { url: str(s), height: num(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 126: return { contentType: str(s), height: num(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      case 127: return { url: str(s), contentType: str(s), height: num(s), width: num(s), duration: num(s), size: num(s), rating: readMediaRating(s) };
      default: return unread();
    }
  }

  function readMediaThumbnail(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { image: readImage(s) };
      case 1: return { image: readImage(s), time: num(s) };
      default: return unread();
    }
  }

  function readMediaText(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { text: readText(s) };
      case 1: return { text: readText(s), startTime: num(s) };
      case 2: return { text: readText(s), endTime: num(s) };
      case 3: return { text: readText(s), startTime: num(s), endTime: num(s) };
      default: return unread();
    }
  }

  function readMediaCredit(s) {
    return { entity: str(s) };
  }

  function readMediaCommunity(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return {};
      case 1: return { starsAvg: num(s) };
      case 2: return { starsCount: num(s) };
      case 3: return { starsAvg: num(s), starsCount: num(s) };
      case 4: return { starsMin: num(s) };
      case 5: return { starsAvg: num(s), starsMin: num(s) };
      case 6: return { starsCount: num(s), starsMin: num(s) };
      case 7: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s) };
      case 8: return { starsMax: num(s) };
      case 9: return { starsAvg: num(s), starsMax: num(s) };
      case 10: return { starsCount: num(s), starsMax: num(s) };
      case 11: return { starsAvg: num(s), starsCount: num(s), starsMax: num(s) };
      case 12: return { starsMin: num(s), starsMax: num(s) };
      case 13: return { starsAvg: num(s), starsMin: num(s), starsMax: num(s) };
      case 14: return { starsCount: num(s), starsMin: num(s), starsMax: num(s) };
      case 15: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), starsMax: num(s) };
      case 16: return { statsViews: num(s) };
      case 17: return { starsAvg: num(s), statsViews: num(s) };
      case 18: return { starsCount: num(s), statsViews: num(s) };
      case 19: return { starsAvg: num(s), starsCount: num(s), statsViews: num(s) };
      case 20: return { starsMin: num(s), statsViews: num(s) };
      case 21: return { starsAvg: num(s), starsMin: num(s), statsViews: num(s) };
      case 22: return { starsCount: num(s), starsMin: num(s), statsViews: num(s) };
      case 23: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), statsViews: num(s) };
      case 24: return { starsMax: num(s), statsViews: num(s) };
      case 25: return { starsAvg: num(s), starsMax: num(s), statsViews: num(s) };
      case 26: return { starsCount: num(s), starsMax: num(s), statsViews: num(s) };
      case 27: return { starsAvg: num(s), starsCount: num(s), starsMax: num(s), statsViews: num(s) };
      case 28: return { starsMin: num(s), starsMax: num(s), statsViews: num(s) };
      case 29: return { starsAvg: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s) };
      case 30: return { starsCount: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s) };
      case 31: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s) };
      case 32: return { statsFavorites: num(s) };
      case 33: return { starsAvg: num(s), statsFavorites: num(s) };
      case 34: return { starsCount: num(s), statsFavorites: num(s) };
      case 35: return { starsAvg: num(s), starsCount: num(s), statsFavorites: num(s) };
      case 36: return { starsMin: num(s), statsFavorites: num(s) };
      case 37: return { starsAvg: num(s), starsMin: num(s), statsFavorites: num(s) };
      case 38: return { starsCount: num(s), starsMin: num(s), statsFavorites: num(s) };
      case 39: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), statsFavorites: num(s) };
      case 40: return { starsMax: num(s), statsFavorites: num(s) };
      case 41: return { starsAvg: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 42: return { starsCount: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 43: return { starsAvg: num(s), starsCount: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 44: return { starsMin: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 45: return { starsAvg: num(s), starsMin: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 46: return { starsCount: num(s), starsMin: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 47: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), starsMax: num(s), statsFavorites: num(s) };
      case 48: return { statsViews: num(s), statsFavorites: num(s) };
      case 49: return { starsAvg: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 50: return { starsCount: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 51: return { starsAvg: num(s), starsCount: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 52: return { starsMin: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 53: return { starsAvg: num(s), starsMin: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 54: return { starsCount: num(s), starsMin: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 55: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 56: return { starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 57: return { starsAvg: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 58: return { starsCount: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 59: return { starsAvg: num(s), starsCount: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 60: return { starsMin: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 61: return { starsAvg: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 62: return { starsCount: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      case 63: return { starsAvg: num(s), starsCount: num(s), starsMin: num(s), starsMax: num(s), statsViews: num(s), statsFavorites: num(s) };
      default: return unread();
    }
  }

  function readMediaObject(s) {
    const mask = num(s);
    switch (mask) {
      case 0: return { content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), credits: list(s, readMediaCredit) };
      case 1: return { title: readText(s), content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), credits: list(s, readMediaCredit) };
      case 2: return { content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), credits: list(s, readMediaCredit) };
      case 3: return { title: readText(s), content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), credits: list(s, readMediaCredit) };
      case 4: return { content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), credits: list(s, readMediaCredit) };
      case 5: return { title: readText(s), content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), credits: list(s, readMediaCredit) };
      case 6: return { content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), credits: list(s, readMediaCredit) };
      case 7: return { title: readText(s), content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), credits: list(s, readMediaCredit) };
      case 8: return { content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 9: return { title: readText(s), content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 10: return { content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 11: return { title: readText(s), content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 12: return { content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 13: return { title: readText(s), content: list(s, readMediaContent), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 14: return { content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      case 15: return { title: readText(s), content: list(s, readMediaContent), duration: num(s), thumbnails: list(s, readMediaThumbnail), texts: list(s, readMediaText), description: readText(s), community: readMediaCommunity(s), credits: list(s, readMediaCredit) };
      default: return unread();
    }
  }

  function readEntry(s) {
    nextSegment(s);
    const mask = num(s);
    switch (mask) {
      case 0: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 1: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 2: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 3: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 4: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 5: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 6: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 7: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 8: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 9: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 10: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 11: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 12: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 13: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 14: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 15: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), media: list(s, readMediaObject) };
      case 16: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 17: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 18: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 19: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 20: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 21: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 22: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 23: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 24: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 25: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 26: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 27: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 28: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 29: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 30: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 31: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), media: list(s, readMediaObject) };
      case 32: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 33: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 34: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 35: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 36: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 37: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 38: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 39: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 40: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 41: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 42: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 43: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 44: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 45: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 46: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 47: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), media: list(s, readMediaObject) };
      case 48: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 49: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 50: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 51: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 52: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 53: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 54: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 55: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 56: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 57: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 58: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 59: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 60: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 61: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 62: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 63: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), media: list(s, readMediaObject) };
      case 64: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 65: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 66: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 67: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 68: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 69: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 70: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 71: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 72: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 73: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 74: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 75: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 76: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 77: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 78: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 79: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), rights: readText(s), media: list(s, readMediaObject) };
      case 80: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 81: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 82: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 83: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 84: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 85: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 86: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 87: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 88: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 89: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 90: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 91: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 92: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 93: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 94: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 95: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), rights: readText(s), media: list(s, readMediaObject) };
      case 96: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 97: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 98: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 99: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 100: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 101: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 102: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 103: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 104: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 105: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 106: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 107: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 108: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 109: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 110: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 111: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 112: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 113: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 114: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 115: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 116: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 117: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 118: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 119: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 120: return { id: str(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 121: return { id: str(s), title: readText(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 122: return { id: str(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 123: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 124: return { id: str(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 125: return { id: str(s), title: readText(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 126: return { id: str(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      case 127: return { id: str(s), title: readText(s), updated: date(s), authors: list(s, readPerson), content: readContent(s), links: list(s, readLink), summary: readText(s), categories: list(s, readCategory), contributors: list(s, readPerson), published: date(s), source: str(s), rights: readText(s), media: list(s, readMediaObject) };
      default: return unread();
    }
  }

  function readFeed(s) {
    const mask = num(s);
    if (mask === 0) return { feedType: FEED_TYPES[num(s)], id: str(s), authors: list(s, readPerson), links: list(s, readLink), categories: list(s, readCategory), contributors: list(s, readPerson), entries: list(s, readEntry) };
    return {
      feedType: FEED_TYPES[num(s)],
      id: str(s),
      ...(mask & 1 ? { title: readText(s) } : null),
      ...(mask & 2 ? { updated: date(s) } : null),
      authors: list(s, readPerson),
      ...(mask & 4 ? { description: readText(s) } : null),
      links: list(s, readLink),
      categories: list(s, readCategory),
      contributors: list(s, readPerson),
      ...(mask & 8 ? { generator: readGenerator(s) } : null),
      ...(mask & 16 ? { icon: readImage(s) } : null),
      ...(mask & 32 ? { language: str(s) } : null),
      ...(mask & 64 ? { logo: readImage(s) } : null),
      ...(mask & 128 ? { published: date(s) } : null),
      ...(mask & 256 ? { rating: readMediaRating(s) } : null),
      ...(mask & 512 ? { rights: readText(s) } : null),
      ...(mask & 1024 ? { ttl: num(s) } : null),
      entries: list(s, readEntry),
    };
  }
  // END generated readers

  return {
    // A fresh array with no prototype: the native side assigns its
    // elements, and an assignment to an index the array lacks would look
    // the index up on the prototypes.
    strings() {
      const strings = [];
      setPrototypeOf(strings, null);
      return strings;
    },

    // A fresh array with no prototype, for the entries of a feed built a
    // batch at a time: buildEntries stores past its end, which looks
    // nothing up while it has none.
    entries() {
      const entries = [];
      setPrototypeOf(entries, null);
      return entries;
    },

    // Appends the entries of one batch (a feed's encoding whose records
    // are only its list of entries) to `entries`, an array from entries().
    buildEntries(segments, numbers, entries) {
      const s = walk(segments, numbers);
      const n = num(s);
      let at = entries.length;
      for (let i = 0; i < n; i++) entries[at++] = readEntry(s);
      finished(s, segments);
    },

    // The feed; with `entries` (from entries(), filled by buildEntries),
    // those are its entries, in the place of the empty list encoded: an own
    // data property of the object literal, so replacing it looks nothing up
    // on the prototypes.
    build(segments, numbers, entries) {
      const s = walk(segments, numbers);
      const result = readFeed(s);
      finished(s, segments);
      if (entries !== undefined) {
        setPrototypeOf(entries, ArrayPrototype);
        result.entries = entries;
      }
      return result;
    },
  };
})
