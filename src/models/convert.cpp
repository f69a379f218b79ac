// Feed to JavaScript: the native side flattens the feed into one string and
// one Float64Array; a small JavaScript function builds the objects from them.
//
// Creating each property through Node-API costs a native call per value;
// handing V8 one string (texts become slices of it) and one typed array, and
// building the objects with object literals in JavaScript, is several times
// faster for feeds with thousands of entries.
#include "src/models/convert.h"

#include <cstring>
#include <string>
#include <utility>

#include "src/models/encoder.h"
#include "src/models/materialize_js.h"

namespace binding::models {
namespace {

constexpr const char* kStringFailure = "Failed to create napi string";

Result<napi_value> createStrings(napi_env env, const EncodedFeed& encoded) {
  napi_value value;
  napi_status status;
  if (encoded.width == TextWidth::Ascii) {
    status = napi_create_string_latin1(env, encoded.bytes.data(),
                                       encoded.bytes.size(), &value);
  } else if (encoded.width == TextWidth::Latin1) {
    const std::string latin1 = transcodeLatin1(encoded);
    status =
        napi_create_string_latin1(env, latin1.data(), latin1.size(), &value);
  } else {
    const std::u16string utf16 = transcodeUtf16(encoded);
    status = napi_create_string_utf16(env, utf16.data(), utf16.size(), &value);
  }
  if (status != napi_ok) {
    return platform::Err(BindingError(status, kStringFailure));
  }
  return value;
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
  if (count > 0) {
    std::memcpy(data, encoded.numbers.data(), count * sizeof(double));
  }
  napi_value array;
  status =
      napi_create_typedarray(env, napi_float64_array, count, buffer, 0, &array);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to create napi Float64Array"));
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
  napi_value builder;
  status = napi_run_script(env, source, &builder);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to compile the feed object builder"));
  }
  return builder;
}

// Three forms of the feed exist one after the other: the model, its encoding
// and the JavaScript objects. Each is dropped as soon as the next is built,
// so the peak holds two of them, not all three (for a million empty entries
// the model alone is over half a gigabyte).
EncodedFeed encodeReleasing(feed::model::Feed&& feed) {
  EncodedFeed encoded = encodeFeed(feed);
  { feed::model::Feed dropped = std::move(feed); }
  return encoded;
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
