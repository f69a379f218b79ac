// AbortSignal support for parseAsync: reading `options.signal`, and the
// AbortError that the call fails with once the signal has fired.
#pragma once

#include <node_api.h>

#include <optional>

#include "src/binding_error.h"

namespace binding {

// The `signal` of parseAsync's options, which readParseOptions has already
// accepted (undefined, null or an object). Nothing when `options` is
// undefined or null or its `signal` is undefined or null. Any other value
// that is not an AbortSignal (a look-alike with an `aborted` property
// included) fails with "InvalidArg" and one message that names the value
// as describeValue does. A `signal` getter that throws ends the read with
// its exception pending.
Result<std::optional<napi_value>> readAbortSignal(napi_env env,
                                                  napi_value options);

// Nothing while `signal`, an AbortSignal that readAbortSignal accepted, has
// not fired; its state is read through AbortSignal.prototype's own getters,
// taken at load, not through the signal's properties. Once it has, fails
// with an
// error that carries an Error shaped like Node's own AbortError: message
// "The operation was aborted", `code` "ABORT_ERR", `name` "AbortError" and
// as `cause` the signal's `reason`.
Status checkNotAborted(napi_env env, napi_value signal);

}  // namespace binding
