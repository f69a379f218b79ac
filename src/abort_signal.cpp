// Reading an AbortSignal and building Node's AbortError through Node-API.
#include "src/abort_signal.h"

#include <string>
#include <utility>

#include "src/arguments.h"
#include "src/instance_data.h"

namespace binding {
namespace {

// An error with `status` whose message carries the description of `value`.
BindingError wrongValue(napi_env env, napi_value value, napi_status status,
                        const char* before, const char* after) {
  auto description = describeValue(env, value);
  if (!description) return std::move(description).error();
  return BindingError(status, before + *description + after);
}

Result<napi_valuetype> typeOf(napi_env env, napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to find the type of a JavaScript value"));
  }
  return type;
}

// Calls the AbortSignal.prototype getter `which`, taken at load, on
// `signal`. It throws for anything that is not an AbortSignal (a signal's
// state is in a private slot), which is how a signal is told from a look-
// alike such as `{ aborted: false }`; own or patched getters are not called.
Result<napi_value> callSignalGetter(napi_env env, napi_value signal,
                                    Intrinsic which) {
  auto getter = intrinsicOf(env, which);
  if (!getter) return getter;
  napi_value value;
  const napi_status status =
      napi_call_function(env, signal, *getter, 0, nullptr, &value);
  // What the getter threw (for a Proxy of a signal, its trap) is taken,
  // so that the call fails with it and no exception stays pending.
  napi_value exception;
  if (status == napi_pending_exception &&
      napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
    return platform::Err(BindingError::withException(exception));
  }
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the state of the signal"));
  }
  return value;
}

// Whether `signal`, an AbortSignal, has fired.
Result<bool> isAborted(napi_env env, napi_value signal) {
  auto aborted = callSignalGetter(env, signal, Intrinsic::SignalAborted);
  if (!aborted) return platform::Err(std::move(aborted).error());
  bool result = false;
  const napi_status status = napi_get_value_bool(env, *aborted, &result);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the state of the signal"));
  }
  return result;
}

Result<napi_value> createAbortError(napi_env env, napi_value signal) {
  constexpr const char* kReason = "Failed to create the AbortError";
  napi_value code;
  napi_value message;
  napi_value name;
  napi_value error;
  napi_status status =
      napi_create_string_utf8(env, "ABORT_ERR", NAPI_AUTO_LENGTH, &code);
  if (status == napi_ok) {
    status = napi_create_string_utf8(env, "The operation was aborted",
                                     NAPI_AUTO_LENGTH, &message);
  }
  if (status == napi_ok) {
    status =
        napi_create_string_utf8(env, "AbortError", NAPI_AUTO_LENGTH, &name);
  }
  if (status == napi_ok) status = napi_create_error(env, code, message, &error);
  if (status == napi_ok) {
    status = napi_set_named_property(env, error, "name", name);
  }
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  auto reason = callSignalGetter(env, signal, Intrinsic::SignalReason);
  if (!reason) return reason;
  status = napi_set_named_property(env, error, "cause", *reason);
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  return error;
}

}  // namespace

Result<std::optional<napi_value>> readAbortSignal(napi_env env,
                                                  napi_value options) {
  using Signal = std::optional<napi_value>;
  auto optionsType = typeOf(env, options);
  if (!optionsType) return platform::Err(std::move(optionsType).error());
  if (*optionsType == napi_undefined || *optionsType == napi_null) {
    return Signal();
  }
  napi_value signal;
  napi_status status = napi_get_named_property(env, options, "signal", &signal);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read `signal` of the options"));
  }
  auto signalType = typeOf(env, signal);
  if (!signalType) return platform::Err(std::move(signalType).error());
  if (*signalType == napi_undefined || *signalType == napi_null) {
    return Signal();
  }
  if (*signalType != napi_object ||
      !callSignalGetter(env, signal, Intrinsic::SignalAborted)) {
    return platform::Err(wrongValue(env, signal, napi_invalid_arg,
                                    "Failed to read `signal` of the options: `",
                                    "` is not an AbortSignal"));
  }
  return Signal(signal);
}

Status checkNotAborted(napi_env env, napi_value signal) {
  auto aborted = isAborted(env, signal);
  if (!aborted) return platform::Err(std::move(aborted).error());
  if (!*aborted) return platform::Unit{};
  auto error = createAbortError(env, signal);
  if (!error) return platform::Err(std::move(error).error());
  return platform::Err(BindingError::withException(*error));
}

}  // namespace binding
