// Feed to JavaScript: the native side flattens the feed into an array of
// strings (the feed's own texts, then those of each entry, each as a narrow
// and a wide string) and one Float64Array; a
// small JavaScript function builds the objects from them.
//
// Creating each property through Node-API costs a native call per value;
// handing V8 a few strings (texts become slices of them) and one typed
// array, and building the objects with object literals in JavaScript, is
// several times faster for feeds with thousands of entries. One string per
// entry rather than one for the whole feed keeps what a caller holds on to
// small: a kept entry id keeps its entry's texts alive, not the feed's.
#include "src/models/convert.h"

#if defined(__wasm__)
#include <emnapi.h>
#endif

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/models/encoder.h"
#include "src/models/materialize_js.h"

namespace binding::models {
namespace {

constexpr const char* kStringFailure = "Failed to create napi string";

// A JavaScript string of the Latin-1 text `text`. emnapi's Latin-1 strings
// end at the first NUL whatever the length given, and are built a
// character at a time; its UTF-16 strings are whole and decoded in one
// step, so the WebAssembly build widens the text first.
napi_status createLatin1(napi_env env, std::string_view text,
                         napi_value* result) {
#if defined(__wasm__)
  std::u16string wide(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    wide[i] = static_cast<unsigned char>(text[i]);
  }
  return napi_create_string_utf16(env, wide.data(), wide.size(), result);
#else
  return napi_create_string_latin1(env, text.data(), text.size(), result);
#endif
}

// Calls `function` with `argc` arguments and `undefined` for `this`.
Result<napi_value> callFunction(napi_env env, napi_value function, size_t argc,
                                const napi_value* argv, const char* failure) {
  napi_value receiver;
  napi_status status = napi_get_undefined(env, &receiver);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to get `undefined`"));
  }
  napi_value result;
  status = napi_call_function(env, receiver, function, argc, argv, &result);
  if (status != napi_ok) return platform::Err(BindingError(status, failure));
  return result;
}

// Calls the function named `name` of the builder object (its own
// property).
Result<napi_value> callBuilder(napi_env env, napi_value builder,
                               const char* name, size_t argc,
                               const napi_value* argv, const char* failure) {
  napi_value function;
  napi_status status = napi_get_named_property(env, builder, name, &function);
  if (status != napi_ok) return platform::Err(BindingError(status, failure));
  return callFunction(env, function, argc, argv, failure);
}

// Two JavaScript strings per segment, narrow then wide, in one array, the
// shared texts' segment last; each part's bytes are released as soon as the
// engine has its string. Most
// segments have no wide texts; they share one empty string. The array comes
// from the builder without a prototype: napi_set_element assigns, and an
// assignment to an index the array lacks looks the index up on the
// prototypes, where a setter or a read-only property named "0" would
// swallow the element.
Result<napi_value> createStrings(napi_env env, napi_value builder,
                                 EncodedFeed& encoded) {
  auto array = callBuilder(env, builder, "strings", 0, nullptr,
                           "Failed to create the array of texts");
  if (!array) return array;
  napi_value empty;
  napi_status status = napi_create_string_latin1(env, "", 0, &empty);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, kStringFailure));
  }
  const size_t count = encoded.segments.size();
  for (size_t i = 0; i < 2 * count + 2; ++i) {
    TextSegment& segment =
        i / 2 < count ? encoded.segments[i / 2] : encoded.shared;
    napi_value value = empty;
    if (i % 2 == 0 && !segment.narrow.empty()) {
      status = createLatin1(env, segment.narrow, &value);
      std::string().swap(segment.narrow);
    } else if (i % 2 == 1 && !segment.wide.empty()) {
      status = napi_create_string_utf16(env, segment.wide.data(),
                                        segment.wide.size(), &value);
      std::u16string().swap(segment.wide);
    }
    if (status != napi_ok) {
      return platform::Err(BindingError(status, kStringFailure));
    }
    status = napi_set_element(env, *array, static_cast<uint32_t>(i), value);
    if (status != napi_ok) {
      return platform::Err(BindingError(
          status,
          "Failed to set element with index `" + std::to_string(i) + "`"));
    }
  }
  return array;
}

// The number stream, then where each shared text ends and their count.
Result<napi_value> createNumbers(napi_env env, const EncodedFeed& encoded) {
  const size_t shared = encoded.sharedEnds.size();
  const size_t count = encoded.numbers.size() + shared + 1;
  void* data = nullptr;
  napi_value buffer;
  napi_status status =
      napi_create_arraybuffer(env, count * sizeof(double), &data, &buffer);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to create napi ArrayBuffer"));
  }
  auto* out = static_cast<double*>(data);
  encoded.numbers.copyTo(out);
  out += encoded.numbers.size();
  if (shared > 0) {
    std::memcpy(out, encoded.sharedEnds.data(), shared * sizeof(double));
  }
  out[shared] = static_cast<double>(shared);
#if defined(__wasm__)
  // Under emnapi, `data` is WebAssembly memory beside the JavaScript
  // buffer, which takes its bytes only when told.
  status = emnapi_sync_memory(env, false, &buffer, 0, NAPI_AUTO_LENGTH);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to create napi ArrayBuffer"));
  }
#endif
  napi_value array;
  status =
      napi_create_typedarray(env, napi_float64_array, count, buffer, 0, &array);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to create napi Float64Array"));
  }
  return array;
}

// The common texts, one string each, made once per environment.
Result<std::vector<napi_value>> createCommonTexts(napi_env env) {
  const auto texts = commonTexts();
  std::vector<napi_value> values(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    napi_status status = createLatin1(env, texts[i], &values[i]);
    if (status != napi_ok) {
      return platform::Err(BindingError(status, kStringFailure));
    }
  }
  return values;
}

}  // namespace

Result<napi_value> compileBuilder(napi_env env) {
  napi_value source;
  napi_status status = napi_create_string_utf8(
      env, kMaterializeSource, sizeof(kMaterializeSource) - 1, &source);
  if (status != napi_ok)
    return platform::Err(BindingError(status, kStringFailure));
  napi_value factory;
  status = napi_run_script(env, source, &factory);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to compile the feed object builder"));
  }
  // The common texts go to the factory as arguments, which its rest
  // parameter makes an array: no element is assigned (see createStrings).
  auto common = createCommonTexts(env);
  if (!common) return platform::Err(std::move(common).error());
  return callFunction(env, factory, common->size(), common->data(),
                      "Failed to compile the feed object builder");
}

namespace {

// Calls the builder's function `name` with the strings and numbers of
// `encoded`, which is released first, and `extra` after them when given.
Result<napi_value> buildEncoded(napi_env env, napi_value builder,
                                const char* name, EncodedFeed&& encoded,
                                napi_value extra, const char* failure) {
  napi_value args[3] = {nullptr, nullptr, extra};
  {
    EncodedFeed dropped = std::move(encoded);
    auto strings = createStrings(env, builder, dropped);
    if (!strings) return strings;
    args[0] = *strings;
    auto numbers = createNumbers(env, dropped);
    if (!numbers) return numbers;
    args[1] = *numbers;
  }
  return callBuilder(env, builder, name, extra != nullptr ? 3 : 2, args,
                     failure);
}

constexpr const char* kBuildFailure = "Failed to build the feed object";

}  // namespace

Result<napi_value> convertEncodedFeed(napi_env env, napi_value builder,
                                      EncodedFeed&& encoded) {
  return buildEncoded(env, builder, "build", std::move(encoded), nullptr,
                      kBuildFailure);
}

Result<napi_value> createEntryArray(napi_env env, napi_value builder) {
  return callBuilder(env, builder, "entries", 0, nullptr,
                     "Failed to create the array of entries");
}

Status appendEncodedEntries(napi_env env, napi_value builder,
                            EncodedFeed&& batch, napi_value entries) {
  auto built = buildEncoded(env, builder, "buildEntries", std::move(batch),
                            entries, "Failed to build the entries");
  if (!built) return platform::Err(std::move(built).error());
  return platform::Unit{};
}

Result<napi_value> convertEncodedFeed(napi_env env, napi_value builder,
                                      EncodedFeed&& encoded,
                                      napi_value entries) {
  return buildEncoded(env, builder, "build", std::move(encoded), entries,
                      kBuildFailure);
}

namespace {

Result<napi_value> warningObject(napi_env env,
                                 const feed::parser::Warning& warning) {
  napi_value object;
  napi_value code;
  napi_value message;
  napi_value line;
  napi_value column;
  napi_value count;
  napi_status status = napi_create_object(env, &object);
  if (status == napi_ok) {
    status = napi_create_string_utf8(env, warning.code.data(),
                                     warning.code.size(), &code);
  }
  if (status == napi_ok) {
    status = napi_create_string_utf8(env, warning.message.data(),
                                     warning.message.size(), &message);
  }
  // Exact as doubles: a place is below 2^53 in any document.
  if (status == napi_ok) {
    status = napi_create_double(env, static_cast<double>(warning.line), &line);
  }
  if (status == napi_ok) {
    status =
        napi_create_double(env, static_cast<double>(warning.column), &column);
  }
  if (status == napi_ok) {
    status =
        napi_create_double(env, static_cast<double>(warning.count), &count);
  }
  if (status == napi_ok) {
    const napi_property_descriptor properties[] = {
        {"code", nullptr, nullptr, nullptr, nullptr, code,
         napi_default_jsproperty, nullptr},
        {"message", nullptr, nullptr, nullptr, nullptr, message,
         napi_default_jsproperty, nullptr},
        {"line", nullptr, nullptr, nullptr, nullptr, line,
         napi_default_jsproperty, nullptr},
        {"column", nullptr, nullptr, nullptr, nullptr, column,
         napi_default_jsproperty, nullptr},
        {"count", nullptr, nullptr, nullptr, nullptr, count,
         napi_default_jsproperty, nullptr},
    };
    status =
        napi_define_properties(env, object, std::size(properties), properties);
  }
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to create a warning"));
  }
  return object;
}

}  // namespace

Status defineWarnings(napi_env env, napi_value feed,
                      std::span<const feed::parser::Warning> warnings) {
  napi_value array;
  napi_status status = napi_create_array(env, &array);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to create napi Array"));
  }
  for (size_t i = 0; i < warnings.size(); ++i) {
    auto object = warningObject(env, warnings[i]);
    if (!object) return platform::Err(std::move(object).error());
    // Defined, not set: a setter for an index on Array.prototype would
    // catch an assignment to the element.
    const std::string index = std::to_string(i);
    napi_value key;
    status = napi_create_string_latin1(env, index.data(), index.size(), &key);
    if (status == napi_ok) {
      const napi_property_descriptor element = {nullptr,
                                                key,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                *object,
                                                napi_default_jsproperty,
                                                nullptr};
      status = napi_define_properties(env, array, 1, &element);
    }
    if (status != napi_ok) {
      return platform::Err(BindingError(status, "Failed to create a warning"));
    }
  }
  const napi_property_descriptor property = {"warnings",
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             array,
                                             napi_default_jsproperty,
                                             nullptr};
  status = napi_define_properties(env, feed, 1, &property);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to define `warnings` of the feed"));
  }
  return platform::Unit{};
}

}  // namespace binding::models
