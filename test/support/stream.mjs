// Helpers for the tests of createFeedStream: a document cut into chunks,
// read through a stream, and what parse gives for it in the same shape.
import { createFeedStream, parse } from './feedloom.mjs';

// `content` (a string or a Buffer) in pieces of `size` (UTF-16 units or
// bytes); the whole of it when `size` is Infinity.
export function chunksOf(content, size) {
  const pieces = [];
  for (let at = 0; at < content.length; at += size) {
    pieces.push(content.slice(at, Math.min(content.length, at + size)));
  }
  return pieces;
}

// Reads `chunks` through a new stream, written at once (the writable side
// buffers them), and resolves when the stream has closed with every event
// it gave: the entries, the 'feed' events and the errors, and their order.
export function streamed(chunks, options) {
  return new Promise((resolve) => {
    const stream = createFeedStream(options);
    const got = { entries: [], feeds: [], errors: [], events: [] };
    stream.on('data', (entry) => {
      got.entries.push(entry);
      got.events.push('data');
    });
    stream.on('feed', (feed) => {
      got.feeds.push(feed);
      got.events.push('feed');
    });
    stream.on('error', (error) => {
      got.errors.push(error);
      got.events.push('error');
    });
    stream.on('close', () => resolve(got));
    for (const chunk of chunks) stream.write(chunk);
    stream.end();
  });
}

// What parse gives for `content`: its entries and the feed with `entries:
// []`, or its error.
export function parsed(content, source, options) {
  try {
    const feed = parse(content, source, options);
    const { entries } = feed;
    feed.entries = [];
    return { entries, feed };
  } catch (error) {
    return { error };
  }
}

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// A value as JSON, keys in their order, random identifiers masked.
export function masked(value) {
  return JSON.stringify(value, (key, v) => (key === 'id' && typeof v === 'string' && uuid.test(v) ? '<uuid>' : v));
}

// The parts of an error that must match parse's.
export function errorParts(error) {
  return {
    class: error.constructor.name,
    code: error.code,
    message: error.message,
    line: error.line,
    column: error.column,
  };
}
