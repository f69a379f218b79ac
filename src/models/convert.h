// Conversion of a parsed feed into the JavaScript feed object.
#pragma once

#include <node_api.h>

#include <span>

#include "feed/model/feed.h"
#include "feed/parser/driver.h"
#include "src/binding_error.h"
#include "src/models/encoder.h"

namespace binding::models {

// Compiles the JavaScript builder of the object graph (an object whose
// functions `strings` and `build` convertEncodedFeed calls); called once per
// JavaScript environment when the addon loads.
Result<napi_value> compileBuilder(napi_env env);

// The feed object of an encoded feed: every record a fresh plain object
// with its properties in the documented order, absent optional values left
// out, lists as arrays, timestamps as Dates. `builder` is the value of
// compileBuilder. `encoded` is released once its string and numbers are
// handed to the engine, before the objects are built. Fails only when the
// JavaScript engine refuses a value; a JavaScript exception raised meanwhile
// stays pending (status PendingException).
Result<napi_value> convertEncodedFeed(napi_env env, napi_value builder,
                                      EncodedFeed&& encoded);

// The array that a feed read in parts gathers its entries in, a batch at
// a time (appendEncodedEntries), before the feed is built around it.
Result<napi_value> createEntryArray(napi_env env, napi_value builder);

// Appends the entries of `batch` (an EntryBatchEncoder's encoding), as
// convertEncodedFeed makes them, to `entries`, the array of
// createEntryArray. `batch` is released as convertEncodedFeed releases its
// encoding.
Status appendEncodedEntries(napi_env env, napi_value builder,
                            EncodedFeed&& batch, napi_value entries);

// As convertEncodedFeed for a feed encoded without its entries, whose
// `entries` is the array of createEntryArray, in its place among the
// properties.
Result<napi_value> convertEncodedFeed(napi_env env, napi_value builder,
                                      EncodedFeed&& encoded,
                                      napi_value entries);

// Defines `warnings` on the finished feed object, after its other
// properties: an array with one object { code, message, line, column,
// count } per warning, each property a data property (enumerable,
// writable, configurable) defined rather than assigned, so that no setter
// on Object.prototype runs.
Status defineWarnings(napi_env env, napi_value feed,
                      std::span<const feed::parser::Warning> warnings);

}  // namespace binding::models
