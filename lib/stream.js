// createFeedStream: a Duplex stream that takes a feed document's bytes or
// text as they arrive and gives out its entries (object mode), with a
// 'feed' event for the feed's own fields.
//
// For now the document is gathered and parsed when the writable side ends.
'use strict';

const { Duplex } = require('node:stream');

function createFeedStreamWith(parse) {
  return function createFeedStream(options = {}) {
    const { source, contentType, recover } = options ?? {};
    const pieces = [];
    let text = null;
    const stream = new Duplex({
      readableObjectMode: true,
      decodeStrings: false,
      write(chunk, encoding, callback) {
        if (typeof chunk === 'string') {
          text = (text ?? '') + chunk;
        } else {
          pieces.push(Buffer.from(chunk.buffer, chunk.byteOffset, chunk.byteLength));
        }
        callback();
      },
      final(callback) {
        let feed;
        try {
          const parseOptions = { recover };
          if (contentType !== undefined) parseOptions.contentType = contentType;
          feed = text !== null
            ? parse(text, source, parseOptions)
            : parse(Buffer.concat(pieces), source, parseOptions);
        } catch (error) {
          callback(error);
          return;
        }
        const entries = feed.entries;
        feed.entries = [];
        stream.emit('feed', feed);
        for (const entry of entries) stream.push(entry);
        stream.push(null);
        callback();
      },
      read() {},
    });
    return stream;
  };
}

module.exports = { createFeedStreamWith };
