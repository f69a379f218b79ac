// Status names and throwing of BindingError.
#include "src/binding_error.h"

#include <array>
#include <utility>

namespace binding {
namespace {

// Node-API status names by number, as js_native_api_types.h numbers them.
constexpr std::array<const char*, 23> kStatusNames = {
    "Ok",
    "InvalidArg",
    "ObjectExpected",
    "StringExpected",
    "NameExpected",
    "FunctionExpected",
    "NumberExpected",
    "BooleanExpected",
    "ArrayExpected",
    "GenericFailure",
    "PendingException",
    "Cancelled",
    "EscapeCalledTwice",
    "HandleScopeMismatch",
    "CallbackScopeMismatch",
    "QueueFull",
    "Closing",
    "BigintExpected",
    "DateExpected",
    "ArrayBufferExpected",
    "DetachableArraybufferExpected",
    "WouldDeadlock",
    "NoExternalBuffersAllowed",
};

constexpr int kUnknownStatus = static_cast<int>(kStatusNames.size());

}  // namespace

BindingError::BindingError(napi_status s, std::string why)
    : status(static_cast<int>(s) >= 0 && static_cast<int>(s) < kUnknownStatus
                 ? static_cast<int>(s)
                 : kUnknownStatus),
      reason(std::move(why)) {}

BindingError BindingError::withException(napi_value exception) {
  BindingError error(napi_pending_exception, {});
  error.status = napi_generic_failure;
  error.exception = exception;
  return error;
}

const char* statusName(int status) {
  if (status < 0 || status >= kUnknownStatus) return "Unknown";
  return kStatusNames[static_cast<size_t>(status)];
}

napi_value errorValue(napi_env env, const BindingError& error) {
  if (error.status == napi_pending_exception) return nullptr;
  if (error.exception != nullptr) return error.exception;
  napi_value code;
  napi_value message;
  napi_value value;
  if (napi_create_string_utf8(env, statusName(error.status), NAPI_AUTO_LENGTH,
                              &code) != napi_ok ||
      napi_create_string_utf8(env, error.reason.data(), error.reason.size(),
                              &message) != napi_ok ||
      napi_create_error(env, code, message, &value) != napi_ok) {
    return nullptr;
  }
  if (error.position) {
    napi_value line;
    napi_value column;
    if (napi_create_double(env, static_cast<double>(error.position->line),
                           &line) != napi_ok ||
        napi_create_double(env, static_cast<double>(error.position->column),
                           &column) != napi_ok ||
        napi_set_named_property(env, value, "line", line) != napi_ok ||
        napi_set_named_property(env, value, "column", column) != napi_ok) {
      return nullptr;
    }
  }
  return value;
}

void throwError(napi_env env, const BindingError& error) {
  napi_value value = errorValue(env, error);
  if (value != nullptr) napi_throw(env, value);
}

}  // namespace binding
