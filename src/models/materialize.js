// Builds the feed object graph from the flattened feed: an array of strings
// (the feed's own texts, then one string per entry) and a Float64Array
// walking the records in property order. Every record with optional fields
// starts with a mask of those present (bit i: the i-th optional field); a
// text is where it ends in the current string. Compiled once per JavaScript
// environment when the addon loads; the expression evaluates to the builder
// function.
(function () {
  'use strict';

  const NativeDate = Date;

  // The walk state of the current call. The builder runs no code of the
  // caller, so one call always finishes before the next starts.
  let segments = null;
  let segment = 0;  // index of `strings` in `segments`
  let strings = '';
  let numbers = null;
  let at = 0;  // next slot of `numbers`
  let textAt = 0;  // where the next text starts in `strings`

  function str() {
    const end = numbers[at++];
    const value = strings.slice(textAt, end);
    textAt = end;
    return value;
  }

  function num() {
    return numbers[at++];
  }

  function date() {
    return new NativeDate(numbers[at++]);
  }

  function list(read) {
    const n = numbers[at++];
    const items = [];
    for (let i = 0; i < n; i++) items[i] = read();
    return items;
  }

  // Every entry's texts come from a string of their own, so that a value
  // kept from an entry keeps no other entry's texts alive.
  function nextSegment() {
    if (textAt !== strings.length) unread();
    strings = segments[++segment];
    textAt = 0;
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
    if (mask === 0) return { contentType: str(), content: str() };
    const o = { contentType: str() };
    if (mask & 1) o.src = str();
    o.content = str();
    return o;
  }

  function readLink() {
    const mask = num();
    if (mask === 0) return { href: str() };
    const o = { href: str() };
    if (mask & 1) o.rel = str();
    if (mask & 2) o.mediaType = str();
    if (mask & 4) o.hrefLang = str();
    if (mask & 8) o.title = str();
    if (mask & 16) o.length = num();
    return o;
  }

  function readPerson() {
    const mask = num();
    if (mask === 0) return { name: str() };
    const o = { name: str() };
    if (mask & 1) o.uri = str();
    if (mask & 2) o.email = str();
    return o;
  }

  function readCategory() {
    const mask = num();
    if (mask === 0) return { term: str() };
    const o = { term: str() };
    if (mask & 1) o.scheme = str();
    if (mask & 2) o.label = str();
    return o;
  }

  function readContent() {
    const mask = num();
    if (mask === 0) return { contentType: str() };
    const o = {};
    if (mask & 1) o.body = str();
    o.contentType = str();
    if (mask & 2) o.length = num();
    if (mask & 4) o.src = readLink();
    return o;
  }

  function readImage() {
    const mask = num();
    if (mask === 0) return { uri: str() };
    const o = { uri: str() };
    if (mask & 1) o.title = str();
    if (mask & 2) o.link = readLink();
    if (mask & 4) o.width = num();
    if (mask & 8) o.height = num();
    if (mask & 16) o.description = str();
    return o;
  }

  function readGenerator() {
    const mask = num();
    if (mask === 0) return { content: str() };
    const o = { content: str() };
    if (mask & 1) o.uri = str();
    if (mask & 2) o.version = str();
    return o;
  }

  function readMediaContent() {
    const mask = num();
    if (mask === 0) return {};
    const o = {};
    if (mask & 1) o.url = str();
    if (mask & 2) o.contentType = str();
    if (mask & 4) o.height = num();
    if (mask & 8) o.width = num();
    if (mask & 16) o.duration = num();
    if (mask & 32) o.size = num();
    if (mask & 64) o.rating = readMediaRating();
    return o;
  }

  function readMediaThumbnail() {
    const mask = num();
    if (mask === 0) return { image: readImage() };
    const o = { image: readImage() };
    if (mask & 1) o.time = num();
    return o;
  }

  function readMediaText() {
    const mask = num();
    if (mask === 0) return { text: readText() };
    const o = { text: readText() };
    if (mask & 1) o.startTime = num();
    if (mask & 2) o.endTime = num();
    return o;
  }

  function readMediaCredit() {
    return { entity: str() };
  }

  function readMediaCommunity() {
    const mask = num();
    if (mask === 0) return {};
    const o = {};
    if (mask & 1) o.starsAvg = num();
    if (mask & 2) o.starsCount = num();
    if (mask & 4) o.starsMin = num();
    if (mask & 8) o.starsMax = num();
    if (mask & 16) o.statsViews = num();
    if (mask & 32) o.statsFavorites = num();
    return o;
  }

  function readMediaObject() {
    const mask = num();
    if (mask === 0) return { content: list(readMediaContent), thumbnails: list(readMediaThumbnail), texts: list(readMediaText), credits: list(readMediaCredit) };
    const o = {};
    if (mask & 1) o.title = readText();
    o.content = list(readMediaContent);
    if (mask & 2) o.duration = num();
    o.thumbnails = list(readMediaThumbnail);
    o.texts = list(readMediaText);
    if (mask & 4) o.description = readText();
    if (mask & 8) o.community = readMediaCommunity();
    o.credits = list(readMediaCredit);
    return o;
  }

  function readEntry() {
    nextSegment();
    const mask = num();
    if (mask === 0) return { id: str(), authors: list(readPerson), links: list(readLink), categories: list(readCategory), contributors: list(readPerson), media: list(readMediaObject) };
    const o = { id: str() };
    if (mask & 1) o.title = readText();
    if (mask & 2) o.updated = date();
    o.authors = list(readPerson);
    if (mask & 4) o.content = readContent();
    o.links = list(readLink);
    if (mask & 8) o.summary = readText();
    o.categories = list(readCategory);
    o.contributors = list(readPerson);
    if (mask & 16) o.published = date();
    if (mask & 32) o.source = str();
    if (mask & 64) o.rights = readText();
    o.media = list(readMediaObject);
    return o;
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
    strings = segments[0];
    numbers = allNumbers;
    at = 0;
    textAt = 0;
    try {
      const result = readFeed();
      if (at !== numbers.length || textAt !== strings.length
          || segment !== segments.length - 1) {
        unread();
      }
      return result;
    } finally {
      segments = null;
      strings = '';
      numbers = null;
    }
  };
})()
