// The FeedType export: the names of the five feed formats.
#pragma once

#include <node_api.h>

#include "src/binding_error.h"

namespace binding::models {

// A plain object whose keys Atom, JSON, RSS0, RSS1 and RSS2 (in this order)
// each hold their own name.
Result<napi_value> createFeedType(napi_env env);

}  // namespace binding::models
