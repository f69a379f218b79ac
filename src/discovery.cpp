// discoverFeeds: checks its arguments, runs the core's discovery and builds
// the array of found feeds.
#include "src/discovery.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/discovery.h"
#include "src/arguments.h"
#include "src/binding_error.h"

namespace binding {
namespace {

// A TypeError as Node's own functions throw for an argument of the wrong
// kind, carried as the error's exception.
BindingError argumentTypeError(napi_env env, const char* argument,
                               const char* wanted, napi_value value) {
  auto described = describeValue(env, value);
  std::string reason = std::string("The \"") + argument +
                       "\" argument must be " + wanted + ", not " +
                       (described ? *described : std::string("Unknown"));
  napi_value code;
  napi_value message;
  napi_value error;
  if (napi_create_string_utf8(env, "ERR_INVALID_ARG_TYPE", NAPI_AUTO_LENGTH,
                              &code) != napi_ok ||
      napi_create_string_utf8(env, reason.data(), reason.size(), &message) !=
          napi_ok ||
      napi_create_type_error(env, code, message, &error) != napi_ok) {
    return BindingError(napi_generic_failure, std::move(reason));
  }
  return BindingError::withException(error);
}

Result<napi_valuetype> typeOf(napi_env env, napi_value value) {
  napi_valuetype type;
  if (auto checked = check(napi_typeof(env, value, &type),
                           "Failed to read the type of an argument");
      !checked) {
    return platform::Err(std::move(checked).error());
  }
  return type;
}

Result<napi_value> makeString(napi_env env, std::string_view text) {
  napi_value value;
  if (auto made =
          check(napi_create_string_utf8(env, text.data(), text.size(), &value),
                "Failed to create a string");
      !made) {
    return platform::Err(std::move(made).error());
  }
  return value;
}

Result<napi_value> makeFeedObject(napi_env env,
                                  const feed::parser::DiscoveredFeed& found) {
  napi_value object;
  if (auto made =
          check(napi_create_object(env, &object), "Failed to create an object");
      !made) {
    return platform::Err(std::move(made).error());
  }
  auto href = makeString(env, found.href);
  if (!href) return href;
  auto type = makeString(env, found.type);
  if (!type) return type;
  std::optional<napi_value> title;
  if (found.title) {
    auto made = makeString(env, *found.title);
    if (!made) return made;
    title = *made;
  }
  const napi_property_descriptor properties[] = {
      {"href", nullptr, nullptr, nullptr, nullptr, *href,
       napi_default_jsproperty, nullptr},
      {"type", nullptr, nullptr, nullptr, nullptr, *type,
       napi_default_jsproperty, nullptr},
      {"title", nullptr, nullptr, nullptr, nullptr, title.value_or(nullptr),
       napi_default_jsproperty, nullptr},
  };
  if (auto defined = check(
          napi_define_properties(
              env, object, std::size(properties) - (title ? 0 : 1), properties),
          "Failed to create a discovered feed");
      !defined) {
    return platform::Err(std::move(defined).error());
  }
  return object;
}

}  // namespace

Result<napi_value> discoverFeeds(napi_env env, napi_callback_info info) {
  size_t argc = 2;
  napi_value argv[2];
  if (auto read =
          check(napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr),
                "Failed to initialize napi function call.");
      !read) {
    return platform::Err(std::move(read).error());
  }
  auto htmlType = typeOf(env, argv[0]);
  if (!htmlType) return platform::Err(std::move(htmlType).error());
  if (*htmlType != napi_string) {
    return platform::Err(argumentTypeError(env, "html", "a string", argv[0]));
  }
  auto baseType = typeOf(env, argv[1]);
  if (!baseType) return platform::Err(std::move(baseType).error());
  std::optional<std::string> baseUrl;
  if (*baseType == napi_string) {
    auto text = readString(env, argv[1]);
    if (!text) return platform::Err(std::move(text).error());
    baseUrl = std::move(*text);
  } else if (*baseType != napi_undefined && *baseType != napi_null) {
    return platform::Err(argumentTypeError(
        env, "baseUrl", "a string, undefined or null", argv[1]));
  }
  auto html = readUtf8Text(env, argv[0]);
  if (!html) return platform::Err(std::move(html).error());

  const auto feeds = feed::parser::discoverFeeds(
      html->view(),
      baseUrl ? std::optional<std::string_view>(*baseUrl) : std::nullopt);
  html->release();
  napi_value array;
  if (auto made =
          check(napi_create_array(env, &array), "Failed to create an array");
      !made) {
    return platform::Err(std::move(made).error());
  }
  for (size_t i = 0; i < feeds.size(); ++i) {
    auto object = makeFeedObject(env, feeds[i]);
    if (!object) return object;
    // Defined, not set: a setter for an index on Array.prototype would
    // catch an assignment to the element.
    auto key = makeString(env, std::to_string(i));
    if (!key) return key;
    const napi_property_descriptor element = {nullptr,
                                              *key,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              *object,
                                              napi_default_jsproperty,
                                              nullptr};
    if (auto defined = check(napi_define_properties(env, array, 1, &element),
                             "Failed to fill the array of discovered feeds");
        !defined) {
      return platform::Err(std::move(defined).error());
    }
  }
  return array;
}

}  // namespace binding
