// The native class FeedStream: a feed document written in pieces, its
// entries given back as each piece completes them, built as parse builds
// them. JavaScript's createFeedStream wraps it in a Node.js stream.
#pragma once

#include <node_api.h>

#include "src/binding_error.h"

namespace binding {

// The class, for the addon's exports. `new FeedStream(source, options)`
// reads `source` and the options `contentType`, `recover`, `sanitize` and
// `resolveUrls` as parse reads its second and third arguments (same checks,
// same errors). Its methods:
// - write(chunk): reads a chunk of the document (a string, or bytes as
//   parse takes them; one kind for the whole stream), returns the entries
//   it completes, an array of parse's entry objects.
// - end(): the end of the document: returns the entries still pending.
// - feed(): after end(), the feed object as parse returns it but with
//   `entries: []` (and `warnings` when recovering).
// - failure(): the error of a read that has failed (thrown by every write,
//   end or feed from then on), or undefined.
// - close(): frees what the stream holds at once; any later call throws.
// A failed read throws parse's error for the document (same message, code,
// line and column); entries that came before the fault are returned first,
// with the error left for the next call.
Result<napi_value> defineFeedStream(napi_env env);

}  // namespace binding
