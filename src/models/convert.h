// Conversion of a parsed feed into the JavaScript feed object.
#pragma once

#include <node_api.h>

#include "feed/model/feed.h"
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

}  // namespace binding::models
