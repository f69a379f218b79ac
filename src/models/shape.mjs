// The shape of the feed model and of the JavaScript objects made from it:
// every record with its fields in property order. tools/shape.mjs writes the
// result builder (materialize.js) from this table and checks that the model
// (feed/model/feed.h), the encoder, the test dump helper, index.d.ts and the
// README list the same fields in the same order.
//
// A field is [name, kind] or [name, kind, flag], flag '?' for an optional
// value and '[]' for a list. Kinds, with the JavaScript value each becomes:
//   text         string
//   mediaType    string, the media type's text form
//   timestamp    Date
//   feedType     string, the name of the format
//   u32          number (uint32)
//   count64      number (an unsigned 64-bit count as int64, clamped)
//   count32      number (an unsigned 64-bit count as int32, clamped)
//   f64          number (double)
//   durationMs   number (a duration in whole milliseconds, int64)
//   durationS    number (a duration in whole seconds, int64)
//   any record name: that record's object
// A record with `segment` starts a string of texts of its own, so that a
// value kept from it holds none of the other records' texts alive.

export const RECORDS = [
  { name: 'MediaRating', fields: [['urn', 'text'], ['value', 'text']] },
  { name: 'Text', fields: [['contentType', 'mediaType'], ['src', 'text', '?'], ['content', 'text']] },
  {
    name: 'Link',
    fields: [['href', 'text'], ['rel', 'text', '?'], ['mediaType', 'text', '?'],
      ['hrefLang', 'text', '?'], ['title', 'text', '?'], ['length', 'count64', '?']],
  },
  { name: 'Person', fields: [['name', 'text'], ['uri', 'text', '?'], ['email', 'text', '?']] },
  { name: 'Category', fields: [['term', 'text'], ['scheme', 'text', '?'], ['label', 'text', '?']] },
  {
    name: 'Content',
    fields: [['body', 'text', '?'], ['contentType', 'mediaType'], ['length', 'count64', '?'],
      ['src', 'Link', '?']],
  },
  {
    name: 'Image',
    fields: [['uri', 'text'], ['title', 'text', '?'], ['link', 'Link', '?'], ['width', 'u32', '?'],
      ['height', 'u32', '?'], ['description', 'text', '?']],
  },
  { name: 'Generator', fields: [['content', 'text'], ['uri', 'text', '?'], ['version', 'text', '?']] },
  {
    name: 'MediaContent',
    fields: [['url', 'text', '?'], ['contentType', 'mediaType', '?'], ['height', 'u32', '?'],
      ['width', 'u32', '?'], ['duration', 'durationS', '?'], ['size', 'count64', '?'],
      ['rating', 'MediaRating', '?']],
  },
  { name: 'MediaThumbnail', fields: [['image', 'Image'], ['time', 'durationMs', '?']] },
  {
    name: 'MediaText',
    fields: [['text', 'Text'], ['startTime', 'durationMs', '?'], ['endTime', 'durationMs', '?']],
  },
  { name: 'MediaCredit', fields: [['entity', 'text']] },
  {
    name: 'MediaCommunity',
    fields: [['starsAvg', 'f64', '?'], ['starsCount', 'count32', '?'], ['starsMin', 'count32', '?'],
      ['starsMax', 'count32', '?'], ['statsViews', 'count32', '?'],
      ['statsFavorites', 'count32', '?']],
  },
  {
    name: 'MediaObject',
    fields: [['title', 'Text', '?'], ['content', 'MediaContent', '[]'], ['duration', 'durationMs', '?'],
      ['thumbnails', 'MediaThumbnail', '[]'], ['texts', 'MediaText', '[]'],
      ['description', 'Text', '?'], ['community', 'MediaCommunity', '?'],
      ['credits', 'MediaCredit', '[]']],
  },
  {
    name: 'Entry',
    segment: true,
    fields: [['id', 'text'], ['title', 'Text', '?'], ['updated', 'timestamp', '?'],
      ['authors', 'Person', '[]'], ['content', 'Content', '?'], ['links', 'Link', '[]'],
      ['summary', 'Text', '?'], ['categories', 'Category', '[]'],
      ['contributors', 'Person', '[]'], ['published', 'timestamp', '?'],
      ['source', 'text', '?'], ['rights', 'Text', '?'], ['media', 'MediaObject', '[]']],
  },
  {
    name: 'Feed',
    fields: [['feedType', 'feedType'], ['id', 'text'], ['title', 'Text', '?'],
      ['updated', 'timestamp', '?'], ['authors', 'Person', '[]'], ['description', 'Text', '?'],
      ['links', 'Link', '[]'], ['categories', 'Category', '[]'], ['contributors', 'Person', '[]'],
      ['generator', 'Generator', '?'], ['icon', 'Image', '?'], ['language', 'text', '?'],
      ['logo', 'Image', '?'], ['published', 'timestamp', '?'], ['rating', 'MediaRating', '?'],
      ['rights', 'Text', '?'], ['ttl', 'u32', '?'], ['entries', 'Entry', '[]']],
  },
];

// The format names, in the order of the model's FeedType members.
export const FEED_TYPES = ['Atom', 'JSON', 'RSS0', 'RSS1', 'RSS2'];
