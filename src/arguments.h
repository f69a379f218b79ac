// Reading the arguments of `parse`: JavaScript strings as UTF-8 bytes, and
// the description of a value that is not a string.
#pragma once

#include <node_api.h>

#include <optional>
#include <string>

#include "src/binding_error.h"

namespace binding {

// The UTF-8 bytes of the JavaScript string `value`. A value that is not a
// string fails with the status of the failed read ("StringExpected") and a
// message that carries the value's description between backticks.
Result<std::string> readString(napi_env env, napi_value value);

// Nothing for undefined and null, otherwise as `readString`.
Result<std::optional<std::string>> readOptionalString(napi_env env,
                                                      napi_value value);

// How an error message names `value`: numbers and booleans as their string
// form, objects as "Object " and their JSON text, functions as "function ",
// their name and "(..) ", other kinds by a fixed word ("Undefined", "Null",
// "String", "Symbol", "External", "Unknown"). When JSON.stringify throws, the
// error carries its exception.
Result<std::string> describeValue(napi_env env, napi_value value);

// Where `bytes` stops being well-formed UTF-8 (RFC 3629 section 4), or
// nothing when all of it is.
std::optional<size_t> findInvalidUtf8(std::string_view bytes);

}  // namespace binding
