// AbortSignal support for parseAsync: reading `options.signal`, asking it
// whether it has fired, and the AbortError that a fired signal rejects with.
#pragma once

#include <node_api.h>

#include <optional>

#include "src/binding_error.h"

namespace binding {

// The `signal` of parseAsync's options. Nothing when `options` is undefined
// or null or its `signal` is undefined. `options` of another kind fails with
// "ObjectExpected", and a `signal` that is not an object with an `aborted`
// property (as Node checks for an AbortSignal) with "InvalidArg"; both
// messages name the value. A getter that throws leaves its exception pending
// (status PendingException).
Result<std::optional<napi_value>> readAbortSignal(napi_env env,
                                                  napi_value options);

// Whether `signal.aborted` is true.
Result<bool> isAborted(napi_env env, napi_value signal);

// An Error shaped like Node's own AbortError: message "The operation was
// aborted", `code` "ABORT_ERR", `name` "AbortError" and as `cause` the
// signal's `reason`.
Result<napi_value> createAbortError(napi_env env, napi_value signal);

}  // namespace binding
