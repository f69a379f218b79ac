// The task of the worker pool in pool.mjs: each worker thread loads feedloom
// itself and parses the feeds it is handed. CommonJS, because the pool
// require()s its task file first: Node 20 loading an ES module through
// require() from a worker thread can fail an internal assertion and abort.
'use strict';

const { parse } = require('feedloom');

// What the task hands back: { feed } or { error }. An Error thrown in a
// worker reaches the caller without its `code`, so the failure travels as
// plain data and pool.mjs makes it an Error again.
function settle(make) {
  try {
    return { feed: make() };
  } catch (error) {
    return { error: { code: error.code, message: error.message } };
  }
}

// The whole feed (Dates and all, by structured clone).
function parseTask({ text, source }) {
  return settle(() => parse(text, source));
}

// Only what a crawler keeps about a feed: less to copy back to the caller.
function digestTask({ text, source }) {
  return settle(() => {
    const feed = parse(text, source);
    return {
      id: feed.id,
      title: feed.title?.content,
      entries: feed.entries.map((entry) => ({
        id: entry.id,
        link: entry.links[0]?.href,
        date: entry.published ?? entry.updated,
      })),
    };
  });
}

// The pool's default task, and digestTask by name ({ name: 'digestTask' }).
module.exports = parseTask;
module.exports.digestTask = digestTask;
