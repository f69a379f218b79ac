// Reading an AbortSignal and building Node's AbortError through Node-API.
#include "src/abort_signal.h"

#include <string>
#include <utility>

#include "src/arguments.h"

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

// Whether `signal.aborted` is true.
Result<bool> isAborted(napi_env env, napi_value signal) {
  constexpr const char* kReason = "Failed to read `aborted` of the signal";
  napi_value aborted;
  napi_status status =
      napi_get_named_property(env, signal, "aborted", &aborted);
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  bool result = false;
  status = napi_get_value_bool(env, aborted, &result);
  // Anything but a boolean `aborted` is a signal that has not fired.
  if (status == napi_boolean_expected) return false;
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  return result;
}

Result<napi_value> createAbortError(napi_env env, napi_value signal) {
  constexpr const char* kReason = "Failed to create the AbortError";
  napi_value code;
  napi_value message;
  napi_value name;
  napi_value error;
  napi_value reason;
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
  if (status == napi_ok) {
    status = napi_get_named_property(env, signal, "reason", &reason);
  }
  if (status == napi_ok) {
    status = napi_set_named_property(env, error, "cause", reason);
  }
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
  if (*signalType == napi_undefined) return Signal();
  bool hasAborted = false;
  if (*signalType == napi_object) {
    status = napi_has_named_property(env, signal, "aborted", &hasAborted);
    if (status != napi_ok) {
      return platform::Err(
          BindingError(status, "Failed to read `signal` of the options"));
    }
  }
  if (!hasAborted) {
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
