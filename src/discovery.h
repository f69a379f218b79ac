// The `discoverFeeds(html, baseUrl)` export: the feeds an HTML page links
// to, as plain objects.
#pragma once

#include <node_api.h>

#include "src/binding_error.h"

namespace binding {

// The function's work: an array of { href, type, title? } in the page's
// order. Fails with a TypeError (code ERR_INVALID_ARG_TYPE, as the error's
// exception) when `html` is not a string or `baseUrl` is neither a string
// nor undefined or null.
Result<napi_value> discoverFeeds(napi_env env, napi_callback_info info);

}  // namespace binding
