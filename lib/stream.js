// createFeedStream: a Duplex stream that takes a feed document's bytes or
// text as they arrive and gives out its entries (object mode) as soon as
// they are read, with a 'feed' event for the feed's own fields.
//
// Over the addon's FeedStream class: each chunk written goes to its
// write(), and the entries it returns are pushed at once. Back-pressure runs
// both ways: when the readable side is full (its highWaterMark of entries,
// 16 by default), the entries left over wait here and the write's callback
// is held until the reader asks for more, which stops the writer.
'use strict';

const { Duplex } = require('node:stream');
const { isArrayBuffer } = require('node:util').types;

const DEFAULT_HIGH_WATER_MARK = 16;

function mixedInput() {
  const error = new TypeError('createFeedStream: a feed stream takes either strings or bytes, '
    + 'not both in one stream');
  error.code = 'ERR_FEEDLOOM_MIXED_INPUT';
  return error;
}

// A chunk as the writable side takes it: the bytes of any view or of an
// ArrayBuffer, as parse takes them, as a Buffer over the same memory
// (Writable itself takes only strings and Uint8Arrays).
function asChunk(chunk) {
  if (typeof chunk === 'string' || chunk instanceof Uint8Array) return chunk;
  if (ArrayBuffer.isView(chunk)) return Buffer.from(chunk.buffer, chunk.byteOffset, chunk.byteLength);
  if (isArrayBuffer(chunk)) return Buffer.from(chunk);
  return chunk;
}

class FeedStream extends Duplex {
  #native;
  // Whether the chunks are strings; undefined before the first.
  #text = undefined;
  // Entries read but not yet pushed, from #next on.
  #pending = [];
  #next = 0;
  // The callback of the write whose entries wait in #pending.
  #held = null;
  // The read's error, emitted once every entry read before it has been
  // taken by the reader.
  #error = null;
  // The document has ended: null is pushed once #pending is empty.
  #ended = false;
  // A high surrogate that ended the last string chunk: its low half comes
  // with the next one (a lone half would read as U+FFFD).
  #carry = '';

  constructor(NativeFeedStream, options) {
    // The options are read and checked as parse reads them, before the
    // stream exists: bad ones throw here.
    const native = new NativeFeedStream(options?.source, options);
    super({
      readableObjectMode: true,
      readableHighWaterMark: options?.highWaterMark ?? DEFAULT_HIGH_WATER_MARK,
      decodeStrings: false,
    });
    this.#native = native;
  }

  write(chunk, encoding, callback) {
    return super.write(asChunk(chunk), encoding, callback);
  }

  end(chunk, encoding, callback) {
    return super.end(typeof chunk === 'function' ? chunk : asChunk(chunk), encoding, callback);
  }

  _write(chunk, _encoding, callback) {
    const text = typeof chunk === 'string';
    if (this.#text === undefined) {
      this.#text = text;
    } else if (this.#text !== text) {
      callback(mixedInput());
      return;
    }
    let entries;
    try {
      entries = this.#native.write(text ? this.#joinSurrogates(chunk) : chunk);
    } catch (error) {
      this.#fail(error);
      return;
    }
    this.#queue(entries);
    const failure = this.#native.failure();
    if (failure !== undefined) {
      this.#fail(failure);
    } else if (this.#flush()) {
      callback();
    } else {
      this.#held = callback;
    }
  }

  _final(callback) {
    let feed;
    try {
      if (this.#carry !== '') this.#queue(this.#native.write(this.#carry));
      this.#queue(this.#native.end());
      const failure = this.#native.failure();
      if (failure !== undefined) throw failure;
      feed = this.#native.feed();
    } catch (error) {
      this.#fail(error);
      return;
    }
    this.#native.close();
    this.#ended = true;
    this.emit('feed', feed);
    if (this.#flush()) this.push(null);
    callback();
  }

  _read() {
    if (!this.#flush()) return;
    if (this.#held !== null) {
      const callback = this.#held;
      this.#held = null;
      callback();
    } else if (this.#ended) {
      this.push(null);
    }
    this.#failWhenDrained();
  }

  // The error waits until the reader has taken what came before it. A
  // destroyed stream gives nothing more, not even the entries it held.
  read(size) {
    if (this.destroyed) return null;
    const chunk = super.read(size);
    if (this.#error !== null) this.#failWhenDrained();
    return chunk;
  }

  _destroy(error, callback) {
    this.#native.close();
    this.#pending = [];
    this.#next = 0;
    this.#held = null;
    this.#error = null;
    callback(error);
  }

  #joinSurrogates(chunk) {
    const joined = this.#carry === '' ? chunk : this.#carry + chunk;
    const last = joined.charCodeAt(joined.length - 1);
    if (last >= 0xd800 && last <= 0xdbff) {
      this.#carry = joined.slice(-1);
      return joined.slice(0, -1);
    }
    this.#carry = '';
    return joined;
  }

  #queue(entries) {
    if (entries.length === 0) return;
    if (this.#next === this.#pending.length) {
      this.#pending = entries;
      this.#next = 0;
    } else {
      for (const entry of entries) this.#pending.push(entry);
    }
  }

  // Pushes the waiting entries while the reader takes them; true when none
  // is left waiting.
  #flush() {
    const pending = this.#pending;
    while (this.#next < pending.length) {
      const entry = pending[this.#next];
      pending[this.#next++] = undefined;
      if (!this.push(entry)) break;
    }
    if (this.#next < pending.length) return false;
    this.#pending = [];
    this.#next = 0;
    return true;
  }

  #fail(error) {
    this.#native.close();
    this.#error = error;
    this.#flush();
    this.#failWhenDrained();
  }

  #failWhenDrained() {
    if (this.#error === null || this.#next < this.#pending.length || this.readableLength > 0) return;
    const error = this.#error;
    this.#error = null;
    this.destroy(error);
  }
}

// createFeedStream over the addon's FeedStream class.
function createFeedStreamWith(NativeFeedStream) {
  return function createFeedStream(options) {
    return new FeedStream(NativeFeedStream, options);
  };
}

module.exports = { createFeedStreamWith };
