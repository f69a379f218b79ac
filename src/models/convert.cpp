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

// Two JavaScript strings per segment, narrow then wide, in one array; each
// part's bytes are released as soon as the engine has its string. Most
// segments have no wide texts; they share one empty string.
Result<napi_value> createStrings(napi_env env, EncodedFeed& encoded) {
  const size_t count = encoded.segments.size();
  napi_value array;
  napi_status status = napi_create_array_with_length(env, 2 * count, &array);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to create napi Array"));
  }
  napi_value empty;
  status = napi_create_string_latin1(env, "", 0, &empty);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, kStringFailure));
  }
  for (size_t i = 0; i < 2 * count; ++i) {
    TextSegment& segment = encoded.segments[i / 2];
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
    status = napi_set_element(env, array, static_cast<uint32_t>(i), value);
    if (status != napi_ok) {
      return platform::Err(BindingError(
          status,
          "Failed to set element with index `" + std::to_string(i) + "`"));
    }
  }
  return array;
}

Result<napi_value> createNumbers(napi_env env, const EncodedFeed& encoded) {
  const size_t count = encoded.numbers.size();
  void* data = nullptr;
  napi_value buffer;
  napi_status status =
      napi_create_arraybuffer(env, count * sizeof(double), &data, &buffer);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to create napi ArrayBuffer"));
  }
  encoded.numbers.copyTo(static_cast<double*>(data));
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

// The common texts as one array of strings, made once per environment.
Result<napi_value> createCommonTexts(napi_env env) {
  const auto texts = commonTexts();
  napi_value array;
  napi_status status = napi_create_array_with_length(env, texts.size(), &array);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to create napi Array"));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    napi_value text;
    status = createLatin1(env, texts[i], &text);
    if (status != napi_ok) {
      return platform::Err(BindingError(status, kStringFailure));
    }
    status = napi_set_element(env, array, static_cast<uint32_t>(i), text);
    if (status != napi_ok) {
      return platform::Err(BindingError(status, "Failed to set element"));
    }
  }
  return array;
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
  auto common = createCommonTexts(env);
  if (!common) return common;
  napi_value receiver;
  status = napi_get_undefined(env, &receiver);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to get `undefined`"));
  }
  napi_value builder;
  napi_value args[1] = {*common};
  status = napi_call_function(env, receiver, factory, 1, args, &builder);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to compile the feed object builder"));
  }
  return builder;
}

Result<napi_value> convertEncodedFeed(napi_env env, napi_value builder,
                                      EncodedFeed&& encoded) {
  napi_value args[2];
  {
    EncodedFeed dropped = std::move(encoded);
    auto strings = createStrings(env, dropped);
    if (!strings) return strings;
    args[0] = *strings;
    auto numbers = createNumbers(env, dropped);
    if (!numbers) return numbers;
    args[1] = *numbers;
  }
  napi_value receiver;
  napi_status status = napi_get_undefined(env, &receiver);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to get `undefined`"));
  }
  napi_value result;
  status = napi_call_function(env, receiver, builder, 2, args, &result);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to build the feed object"));
  }
  return result;
}

}  // namespace binding::models
