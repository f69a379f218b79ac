// What one JavaScript environment keeps for the addon: its compiled result
// builder and the built-ins that argument reading calls. Environments (the
// main thread, each worker) never share them.
#pragma once

#include <node_api.h>

#include <cstdint>

#include "src/binding_error.h"

namespace binding {

// Built-ins taken once, when the addon is loaded into an environment, so
// that code which later replaces or patches them (`Reflect`, a getter on
// `AbortSignal.prototype`) is never what describing a value or checking a
// signal calls.
enum class Intrinsic {
  GetOwnPropertyDescriptor,  // Reflect.getOwnPropertyDescriptor
  Object,                    // the Object constructor
  ObjectPrototype,           // Object.prototype
  SignalAborted,             // the `aborted` getter of AbortSignal.prototype
  SignalReason,              // the `reason` getter of AbortSignal.prototype
};

// Takes the built-ins and keeps them with `builder` as the instance data of
// `env`, released with the environment.
Status createInstanceData(napi_env env, napi_value builder);

// The result builder kept by createInstanceData.
Result<napi_value> builderOf(napi_env env);

// The built-in `which` kept by createInstanceData.
Result<napi_value> intrinsicOf(napi_env env, Intrinsic which);

// Counts a document of `env` read in parts on several threads; the tests
// read the count to know that such a read took place.
void countPartedRead(napi_env env);
uint64_t partedReads(napi_env env);

}  // namespace binding
