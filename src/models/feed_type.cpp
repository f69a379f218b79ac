// The FeedType export object.
#include "src/models/feed_type.h"

namespace binding::models {

// Stops at the first Node-API call that fails and returns its status in the error, so a caller
// never receives a partly filled object.
Result<napi_value> createFeedType(napi_env env) {
  napi_value object;
  napi_status status = napi_create_object(env, &object);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to create napi object"));
  }
  // The members of feed::model::FeedType in declaration order.
  for (const char* name : {"Atom", "JSON", "RSS0", "RSS1", "RSS2"}) {
    napi_value value;
    // The fixed length 4 fits because each name in the list has exactly four bytes; a longer name
    // would be cut short.
    status = napi_create_string_utf8(env, name, 4, &value);
    if (status != napi_ok) {
      return platform::Err(
          BindingError(status, "Failed to create napi string"));
    }
    status = napi_set_named_property(env, object, name, value);
    if (status != napi_ok) {
      return platform::Err(
          BindingError(status, "Failed to defined enum `FeedType`"));
    }
  }
  return object;
}

}  // namespace binding::models
