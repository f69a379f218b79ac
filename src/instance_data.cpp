// The per-environment data of the addon: references to the result builder
// and to the built-ins taken at load.
#include "src/instance_data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace binding {
namespace {

// Keeps one heap-allocated record per environment, with strong references to the builder and to
// built-ins fetched by a small script. createInstanceData has to succeed first: it fills the
// record and hands it to Node-API, which runs the finalizer that frees it. The accessors then look
// the record up again and turn a reference back into a value. Without a record, builderOf and
// intrinsicOf return an error, while countPartedRead does nothing and partedReads gives 0. This
// count must match both the script's list and Intrinsic.
constexpr size_t kIntrinsics = 5;

// Evaluated once per environment; the array lists the built-ins in the
// order of Intrinsic.
constexpr char kIntrinsicsSource[] = R"js((() => {
  'use strict';
  const getOwn = Reflect.getOwnPropertyDescriptor;
  const signal = AbortSignal.prototype;
  return [getOwn, Object, Object.prototype, getOwn(signal, 'aborted').get,
          getOwn(signal, 'reason').get];
})())js";

struct InstanceData {
  napi_ref builder = nullptr;
  std::array<napi_ref, kIntrinsics> intrinsics{};
  // Documents read in parts (this environment's only thread touches it).
  uint64_t partedReads = 0;
};

// The null checks let this run on a half-filled record: if taking element 2 fails, slots 2 to 4
// are still null.
void deleteReferences(napi_env env, InstanceData& data) {
  if (data.builder != nullptr) napi_delete_reference(env, data.builder);
  for (napi_ref ref : data.intrinsics) {
    if (ref != nullptr) napi_delete_reference(env, ref);
  }
}

void deleteInstanceData(napi_env env, void* data, void* /*hint*/) {
  auto* instance = static_cast<InstanceData*>(data);
  deleteReferences(env, *instance);
  delete instance;
}

Status keepIntrinsics(napi_env env, InstanceData& data) {
  constexpr const char* kReason = "Failed to take the built-ins of the addon";
  napi_value source;
  napi_value list;
  // The size leaves out the literal's closing NUL, which would otherwise become part of the
  // script.
  napi_status status = napi_create_string_utf8(
      env, kIntrinsicsSource, sizeof(kIntrinsicsSource) - 1, &source);
  if (status == napi_ok) status = napi_run_script(env, source, &list);
  // Stops at the first failure; references made so far stay in `data` for the caller to release.
  for (size_t i = 0; status == napi_ok && i < kIntrinsics; ++i) {
    napi_value value;
    status = napi_get_element(env, list, static_cast<uint32_t>(i), &value);
    if (status == napi_ok) {
      status = napi_create_reference(env, value, 1, &data.intrinsics[i]);
    }
  }
  return check(status, kReason);
}

Result<InstanceData*> instanceData(napi_env env) {
  void* data = nullptr;
  const napi_status status = napi_get_instance_data(env, &data);
  // A null pointer with napi_ok means no data was set; it is reported as a generic failure so that
  // the error never carries napi_ok.
  if (status != napi_ok || data == nullptr) {
    return platform::Err(
        BindingError(status == napi_ok ? napi_generic_failure : status,
                     "Failed to find the data of the addon"));
  }
  return static_cast<InstanceData*>(data);
}

Result<napi_value> referenced(napi_env env, napi_ref ref, const char* reason) {
  napi_value value = nullptr;
  const napi_status status = napi_get_reference_value(env, ref, &value);
  if (status != napi_ok || value == nullptr) {
    return platform::Err(BindingError(
        status == napi_ok ? napi_generic_failure : status, reason));
  }
  return value;
}

}  // namespace

Status createInstanceData(napi_env env, napi_value builder) {
  auto* instance = new InstanceData();
  napi_status status =
      napi_create_reference(env, builder, 1, &instance->builder);
  if (status == napi_ok) {
    if (auto kept = keepIntrinsics(env, *instance); !kept) {
      deleteReferences(env, *instance);
      delete instance;
      return kept;
    }
    // On success the environment owns `instance`; on failure it is still ours, and the block below
    // frees it.
    status = napi_set_instance_data(env, instance, deleteInstanceData, nullptr);
  }
  if (status != napi_ok) {
    deleteReferences(env, *instance);
    delete instance;
    return platform::Err(
        BindingError(status, "Failed to keep the feed object builder"));
  }
  return platform::Unit{};
}

Result<napi_value> builderOf(napi_env env) {
  auto data = instanceData(env);
  if (!data) return platform::Err(std::move(data).error());
  return referenced(env, (*data)->builder,
                    "Failed to find the feed object builder");
}

Result<napi_value> intrinsicOf(napi_env env, Intrinsic which) {
  auto data = instanceData(env);
  if (!data) return platform::Err(std::move(data).error());
  // The enumerator's value is the index: SignalAborted is 3, the script's fourth element.
  return referenced(env, (*data)->intrinsics[static_cast<size_t>(which)],
                    "Failed to find a built-in of the addon");
}

void countPartedRead(napi_env env) {
  if (auto data = instanceData(env)) ++(*data)->partedReads;
}

uint64_t partedReads(napi_env env) {
  auto data = instanceData(env);
  return data ? (*data)->partedReads : 0;
}

}  // namespace binding
