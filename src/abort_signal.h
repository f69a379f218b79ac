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

// A native listener of a signal's "abort" event, made for one call.
struct AbortListener;

// Adds a listener to the "abort" event of `signal`
// (`signal.addEventListener("abort", f)`) that calls `onAbort(env, data)` on
// the JavaScript thread when the signal fires, until removeAbortListener.
// Nothing (a null listener) when `signal` has no addEventListener function
// to call. Fails with the status of the failed Node-API call, leaving a
// JavaScript exception that addEventListener raised pending.
Result<AbortListener*> addAbortListener(napi_env env, napi_value signal,
                                        void (*onAbort)(napi_env, void*),
                                        void* data);

// Takes `listener` off `signal` and gives up the caller's hold on it: from
// here `onAbort` is never called, even when the removal itself fails (the
// environment is being torn down, `signal` is null, removeEventListener
// threw) and the signal keeps the function. Never fails; an exception that
// removeEventListener raised is dropped.
void removeAbortListener(napi_env env, napi_value signal,
                         AbortListener* listener);

}  // namespace binding
