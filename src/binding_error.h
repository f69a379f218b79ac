// BindingError: a failed Node-API call or argument check, and how it is
// thrown into JavaScript.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/result/result.h"

namespace binding {

// The one error value of the binding. `status` is a Node-API status number
// (anything from 23 on is kept as 23 and named "Unknown"); `reason` becomes
// the thrown error's message. When `exception` is set, a JavaScript call made
// by the binding raised it and it is thrown again unchanged.
struct BindingError {
  // Where in the document a parse failed, both from 1 (the column in UTF-16
  // code units): the thrown error's `line` and `column`.
  struct Position {
    uint64_t line;
    uint64_t column;
  };

  int status = napi_generic_failure;
  std::string reason;
  napi_value exception = nullptr;
  std::optional<Position> position;

  BindingError(napi_status s, std::string why);
  static BindingError withException(napi_value exception);
};

template <typename T>
using Result = platform::Result<T, BindingError>;
using Status = Result<platform::Unit>;

// Fails with `status` and `reason` unless `status` is napi_ok.
inline Status check(napi_status status, const char* reason) {
  if (status == napi_ok) return platform::Unit{};
  return platform::Err(BindingError(status, reason));
}

// "Ok", "InvalidArg", ... for the Node-API status numbers 0 to 22, "Unknown"
// for any other number.
const char* statusName(int status);

// The value that stands for `error` in JavaScript: the carried exception
// when there is one, otherwise a new Error whose message is the reason and
// whose `code` is the status name, with `line` and `column` numbers when
// the error has a position. Nothing (nullptr) for a PendingException
// error, whose exception is already pending, or when the engine refuses to
// create the Error.
napi_value errorValue(napi_env env, const BindingError& error);

// Throws the errorValue of `error` in `env`; nothing when a JavaScript
// exception is already pending.
void throwError(napi_env env, const BindingError& error);

}  // namespace binding
