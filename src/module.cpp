// The addon entry: registers FeedType and parse, and the parse callback that
// reads its arguments, runs the parser core and builds the result.
#include <node_api.h>

#include <new>  // std::bad_alloc
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/driver.h"
#include "src/arguments.h"
#include "src/binding_error.h"
#include "src/models/convert.h"
#include "src/models/feed_type.h"

namespace binding {
namespace {

// What one JavaScript environment keeps for the addon: a reference to its
// compiled result builder. Environments (the main thread, each worker) never
// share it.
struct InstanceData {
  napi_ref builder = nullptr;
};

void deleteInstanceData(napi_env env, void* data, void* /*hint*/) {
  auto* instance = static_cast<InstanceData*>(data);
  if (instance->builder != nullptr) {
    napi_delete_reference(env, instance->builder);
  }
  delete instance;
}

Result<napi_value> builderOf(napi_env env) {
  void* data = nullptr;
  napi_status status = napi_get_instance_data(env, &data);
  if (status != napi_ok || data == nullptr) {
    return platform::Err(
        BindingError(status == napi_ok ? napi_generic_failure : status,
                     "Failed to find the feed object builder"));
  }
  napi_value builder;
  status = napi_get_reference_value(
      env, static_cast<InstanceData*>(data)->builder, &builder);
  if (status != napi_ok || builder == nullptr) {
    return platform::Err(
        BindingError(status == napi_ok ? napi_generic_failure : status,
                     "Failed to find the feed object builder"));
  }
  return builder;
}

Result<napi_value> parse(napi_env env, napi_callback_info info) {
  // Room for three arguments; a missing one reads as undefined.
  size_t argc = 3;
  napi_value argv[3];
  napi_status status =
      napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to initialize napi function call."));
  }
  auto content = readDocument(env, argv[0]);
  if (!content) return platform::Err(std::move(content).error());
  auto source = readOptionalString(env, argv[1]);
  if (!source) return platform::Err(std::move(source).error());
  auto options = readParseOptions(env, argv[2]);
  if (!options) return platform::Err(std::move(options).error());

  std::optional<std::string_view> sourceView;
  if (*source) sourceView = **source;
  std::optional<std::string_view> contentType;
  if (options->contentType) contentType = *options->contentType;
  auto parsed = content->isBytes
                    ? feed::parser::parseFeedBytes(content->bytes, sourceView,
                                                   contentType)
                    : feed::parser::parseFeed(content->text, sourceView);
  if (!parsed) {
    return platform::Err(
        BindingError(napi_generic_failure, parsed.error().message()));
  }
  // The feed owns copies of its texts: the document can go before the
  // conversion allocates its own buffers.
  std::string().swap(content->text);
  auto builder = builderOf(env);
  if (!builder) return builder;
  return models::convertFeed(env, *builder, std::move(*parsed));
}

napi_value parseCallback(napi_env env, napi_callback_info info) {
  // This file alone is compiled with exceptions, for one purpose: a huge but
  // honest document on a small machine may exhaust memory, and that must be
  // a JavaScript error instead of std::terminate ending the process. The
  // unwinding passes through the core's frames without running their
  // destructors, so what they held is lost; the process lives on.
  std::optional<Result<napi_value>> outcome;
  try {
    outcome.emplace(parse(env, info));
  } catch (const std::bad_alloc&) {
    throwError(env, BindingError(napi_generic_failure,
                                 "document too large to read: out of memory"));
    return nullptr;
  }
  Result<napi_value>& result = *outcome;
  if (!result) {
    throwError(env, result.error());
    return nullptr;
  }
  return *result;
}

Status setExport(napi_env env, napi_value exports, const char* name,
                 napi_value value) {
  const napi_status status = napi_set_named_property(env, exports, name, value);
  if (status == napi_ok) return platform::Unit{};
  return platform::Err(BindingError(
      status, std::string("Failed to register export `") + name + "`"));
}

Result<napi_value> init(napi_env env, napi_value exports) {
  auto feedType = models::createFeedType(env);
  if (!feedType) return feedType;

  auto builder = models::compileBuilder(env);
  if (!builder) return builder;
  auto* instance = new InstanceData();
  napi_status status =
      napi_create_reference(env, *builder, 1, &instance->builder);
  if (status == napi_ok) {
    status = napi_set_instance_data(env, instance, deleteInstanceData, nullptr);
  }
  if (status != napi_ok) {
    if (instance->builder != nullptr) {
      napi_delete_reference(env, instance->builder);
    }
    delete instance;
    return platform::Err(
        BindingError(status, "Failed to keep the feed object builder"));
  }

  napi_value parseFunction;
  status = napi_create_function(env, "parse", 5, parseCallback, nullptr,
                                &parseFunction);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to register function `parse`"));
  }
  if (auto set = setExport(env, exports, "FeedType", *feedType); !set) {
    return platform::Err(std::move(set).error());
  }
  if (auto set = setExport(env, exports, "parse", parseFunction); !set) {
    return platform::Err(std::move(set).error());
  }
  return exports;
}

}  // namespace
}  // namespace binding

// The Node-API module entry, the addon's only exported symbol. Registering
// through this symbol (not napi_module_register) makes the addon loadable in
// every environment of a process, each getting its own exports.
extern "C" __attribute__((visibility("default"))) napi_value
napi_register_module_v1(napi_env env, napi_value exports) {
  auto result = binding::init(env, exports);
  if (!result) {
    binding::throwError(env, result.error());
    return nullptr;
  }
  return *result;
}
