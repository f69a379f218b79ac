// Conversion of a parsed feed into the JavaScript feed object.
#pragma once

#include <node_api.h>

#include "feed/model/feed.h"
#include "src/binding_error.h"

namespace binding::models {

// Compiles the JavaScript function that builds the object graph; called
// once per JavaScript environment when the addon loads.
Result<napi_value> compileBuilder(napi_env env);

// The feed object of `feed`: every record a fresh plain object with its
// properties in the documented order, absent optional values left out, lists
// as arrays, timestamps as Dates. `builder` is the function of
// compileBuilder. Fails only when the JavaScript engine refuses a value; a
// JavaScript exception raised meanwhile stays pending (status
// PendingException). `feed` is released as soon as it is encoded.
Result<napi_value> convertFeed(napi_env env, napi_value builder,
                               feed::model::Feed&& feed);

}  // namespace binding::models
