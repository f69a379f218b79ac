// Builds the feed object graph from the flattened feed: an array of strings
// (the feed's own texts, then one string per entry) and a Float64Array
// walking the records in property order.
// Compiled once per JavaScript environment when the addon loads; the
// expression evaluates to the builder function.
(function () {
  'use strict';

  const FEED_TYPES = ['Atom', 'JSON', 'RSS0', 'RSS1', 'RSS2'];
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

  function text() {
    const mask = numbers[at++];
    const contentType = str();
    if (mask === 0) return { contentType, content: str() };
    const src = str();
    return { contentType, src, content: str() };
  }

  function person() {
    const mask = numbers[at++];
    const o = { name: str() };
    if (mask & 1) o.uri = str();
    if (mask & 2) o.email = str();
    return o;
  }

  function link() {
    const mask = numbers[at++];
    const o = { href: str() };
    if (mask === 0) return o;
    if (mask & 1) o.rel = str();
    if (mask & 2) o.mediaType = str();
    if (mask & 4) o.hrefLang = str();
    if (mask & 8) o.title = str();
    if (mask & 16) o.length = num();
    return o;
  }

  function category() {
    const mask = numbers[at++];
    const o = { term: str() };
    if (mask & 1) o.scheme = str();
    if (mask & 2) o.label = str();
    return o;
  }

  function content() {
    const mask = numbers[at++];
    const o = {};
    if (mask & 1) o.body = str();
    o.contentType = str();
    if (mask & 2) o.length = num();
    if (mask & 4) o.src = link();
    return o;
  }

  function image() {
    const mask = numbers[at++];
    const o = { uri: str() };
    if (mask & 1) o.title = str();
    if (mask & 2) o.link = link();
    if (mask & 4) o.width = num();
    if (mask & 8) o.height = num();
    if (mask & 16) o.description = str();
    return o;
  }

  function generator() {
    const mask = numbers[at++];
    const o = { content: str() };
    if (mask & 1) o.uri = str();
    if (mask & 2) o.version = str();
    return o;
  }

  function rating() {
    const urn = str();
    return { urn, value: str() };
  }

  function mediaContent() {
    const mask = numbers[at++];
    const o = {};
    if (mask & 1) o.url = str();
    if (mask & 2) o.contentType = str();
    if (mask & 4) o.height = num();
    if (mask & 8) o.width = num();
    if (mask & 16) o.duration = num();
    if (mask & 32) o.size = num();
    if (mask & 64) o.rating = rating();
    return o;
  }

  function thumbnail() {
    const mask = numbers[at++];
    const o = { image: image() };
    if (mask & 1) o.time = num();
    return o;
  }

  function mediaText() {
    const mask = numbers[at++];
    const o = { text: text() };
    if (mask & 1) o.startTime = num();
    if (mask & 2) o.endTime = num();
    return o;
  }

  function community() {
    const mask = numbers[at++];
    const o = {};
    if (mask & 1) o.starsAvg = num();
    if (mask & 2) o.starsCount = num();
    if (mask & 4) o.starsMin = num();
    if (mask & 8) o.starsMax = num();
    if (mask & 16) o.statsViews = num();
    if (mask & 32) o.statsFavorites = num();
    return o;
  }

  function credit() {
    return { entity: str() };
  }

  function media() {
    const mask = numbers[at++];
    const o = {};
    if (mask & 1) o.title = text();
    o.content = list(mediaContent);
    if (mask & 2) o.duration = num();
    o.thumbnails = list(thumbnail);
    o.texts = list(mediaText);
    if (mask & 4) o.description = text();
    if (mask & 8) o.community = community();
    o.credits = list(credit);
    return o;
  }

  function entry() {
    nextSegment();
    const mask = numbers[at++];
    const o = { id: str() };
    if (mask & 1) o.title = text();
    if (mask & 2) o.updated = date();
    o.authors = list(person);
    if (mask & 4) o.content = content();
    o.links = list(link);
    if (mask & 8) o.summary = text();
    o.categories = list(category);
    o.contributors = list(person);
    if (mask & 16) o.published = date();
    if (mask & 32) o.source = str();
    if (mask & 64) o.rights = text();
    o.media = list(media);
    return o;
  }

  function feed() {
    const o = { feedType: FEED_TYPES[numbers[at++]] };
    const mask = numbers[at++];
    o.id = str();
    if (mask & 1) o.title = text();
    if (mask & 2) o.updated = date();
    o.authors = list(person);
    if (mask & 4) o.description = text();
    o.links = list(link);
    o.categories = list(category);
    o.contributors = list(person);
    if (mask & 8) o.generator = generator();
    if (mask & 16) o.icon = image();
    if (mask & 32) o.language = str();
    if (mask & 64) o.logo = image();
    if (mask & 128) o.published = date();
    if (mask & 256) o.rating = rating();
    if (mask & 512) o.rights = text();
    if (mask & 1024) o.ttl = num();
    o.entries = list(entry);
    return o;
  }

  return function materialize(allSegments, allNumbers) {
    segments = allSegments;
    segment = 0;
    strings = segments[0];
    numbers = allNumbers;
    at = 0;
    textAt = 0;
    try {
      const result = feed();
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
