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

// Calls `signal[method]("abort", function)`; nothing to call (an object
// that only looks like a signal, with an `aborted` property) is
// napi_function_expected.
napi_status callWithAbortEvent(napi_env env, napi_value signal,
                               const char* method, napi_value function) {
  napi_value callee;
  napi_value type;
  napi_value result;
  napi_status status = napi_get_named_property(env, signal, method, &callee);
  napi_valuetype calleeType = napi_undefined;
  if (status == napi_ok) status = napi_typeof(env, callee, &calleeType);
  if (status == napi_ok && calleeType != napi_function) {
    return napi_function_expected;
  }
  if (status == napi_ok) {
    status = napi_create_string_utf8(env, "abort", NAPI_AUTO_LENGTH, &type);
  }
  if (status == napi_ok) {
    napi_value argv[2] = {type, function};
    status = napi_call_function(env, signal, callee, 2, argv, &result);
  }
  return status;
}

}  // namespace

// Held by two owners, the caller and the JavaScript function that the
// signal calls, and freed when both have let go: the function may outlive
// the call (a signal whose removeEventListener failed keeps it), and the
// call may outlive the function (its finalizer runs when an environment is
// torn down). Both owners live on the JavaScript thread.
struct AbortListener {
  void (*onAbort)(napi_env, void*);
  void* data;
  napi_ref function = nullptr;
  int owners = 1;
};

namespace {

void releaseListener(AbortListener* listener) {
  if (--listener->owners == 0) delete listener;
}

void finalizeListener(napi_env /*env*/, void* data, void* /*hint*/) {
  releaseListener(static_cast<AbortListener*>(data));
}

napi_value onAbortEvent(napi_env env, napi_callback_info info) {
  void* data = nullptr;
  if (napi_get_cb_info(env, info, nullptr, nullptr, nullptr, &data) ==
          napi_ok &&
      data != nullptr) {
    auto* listener = static_cast<AbortListener*>(data);
    if (listener->onAbort != nullptr) listener->onAbort(env, listener->data);
  }
  return nullptr;
}

}  // namespace

Result<AbortListener*> addAbortListener(napi_env env, napi_value signal,
                                        void (*onAbort)(napi_env, void*),
                                        void* data) {
  constexpr const char* kReason = "Failed to listen to the signal";
  auto* listener = new AbortListener{onAbort, data};
  napi_value function;
  napi_status status = napi_create_function(env, "onAbort", NAPI_AUTO_LENGTH,
                                            onAbortEvent, listener, &function);
  if (status == napi_ok) {
    status = napi_add_finalizer(env, function, listener, finalizeListener,
                                nullptr, nullptr);
  }
  if (status != napi_ok) {
    delete listener;
    return platform::Err(BindingError(status, kReason));
  }
  ++listener->owners;  // the function's share
  status = napi_create_reference(env, function, 1, &listener->function);
  if (status == napi_ok) {
    status = callWithAbortEvent(env, signal, "addEventListener", function);
  }
  if (status != napi_ok) {
    removeAbortListener(env, nullptr, listener);
    if (status == napi_function_expected) return nullptr;
    return platform::Err(BindingError(status, kReason));
  }
  return listener;
}

void removeAbortListener(napi_env env, napi_value signal,
                         AbortListener* listener) {
  listener->onAbort = nullptr;
  if (listener->function != nullptr) {
    napi_value function = nullptr;
    if (signal != nullptr &&
        napi_get_reference_value(env, listener->function, &function) ==
            napi_ok &&
        function != nullptr &&
        callWithAbortEvent(env, signal, "removeEventListener", function) ==
            napi_pending_exception) {
      // The call has settled or is settling: nobody is left to tell.
      napi_value dropped;
      napi_get_and_clear_last_exception(env, &dropped);
    }
    napi_delete_reference(env, listener->function);
    listener->function = nullptr;
  }
  releaseListener(listener);
}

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
