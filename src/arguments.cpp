// Argument reading for `parse`.
#include "src/arguments.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unicode/unicode.h"
#include "src/models/unfilled.h"

namespace binding {
namespace {

// The bytes of a value that is known to be a string (a coerced or JSON
// text); any failure is reported with `reason`.
Result<std::string> readKnownString(napi_env env, napi_value value,
                                    const char* reason) {
  size_t length = 0;
  napi_status status =
      napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return platform::Err(BindingError(status, reason));
  std::string bytes(length, '\0');
  size_t written = 0;
  status = napi_get_value_string_utf8(env, value, bytes.data(), length + 1,
                                      &written);
  if (status != napi_ok) return platform::Err(BindingError(status, reason));
  bytes.resize(written);
  return bytes;
}

// Takes the pending JavaScript exception so it can be thrown again later.
BindingError takeException(napi_env env, napi_status status,
                           const char* reason) {
  napi_value exception;
  if (status == napi_pending_exception &&
      napi_get_and_clear_last_exception(env, &exception) == napi_ok) {
    return BindingError::withException(exception);
  }
  return BindingError(status, reason);
}

Result<std::string> describeObject(napi_env env, napi_value value) {
  constexpr const char* kLookup = "Failed to look up `JSON.stringify`";
  napi_value global;
  napi_value json;
  napi_value stringify;
  napi_status status = napi_get_global(env, &global);
  if (status == napi_ok) {
    status = napi_get_named_property(env, global, "JSON", &json);
  }
  if (status == napi_ok) {
    status = napi_get_named_property(env, json, "stringify", &stringify);
  }
  if (status != napi_ok) return platform::Err(BindingError(status, kLookup));
  napi_value text;
  status = napi_call_function(env, json, stringify, 1, &value, &text);
  if (status != napi_ok) {
    return platform::Err(
        takeException(env, status, "Failed to call `JSON.stringify`"));
  }
  // JSON.stringify gives undefined for values it cannot write out.
  napi_value coerced;
  status = napi_coerce_to_string(env, text, &coerced);
  if (status != napi_ok)
    return platform::Err(takeException(env, status, kLookup));
  auto jsonText = readKnownString(env, coerced, kLookup);
  if (!jsonText) return platform::Err(std::move(jsonText).error());
  return "Object " + *jsonText;
}

Result<std::string> describeFunction(napi_env env, napi_value value) {
  constexpr const char* kReason = "Failed to read the name of a function";
  napi_value name;
  napi_status status = napi_get_named_property(env, value, "name", &name);
  if (status != napi_ok)
    return platform::Err(takeException(env, status, kReason));
  napi_value coerced;
  status = napi_coerce_to_string(env, name, &coerced);
  if (status != napi_ok)
    return platform::Err(takeException(env, status, kReason));
  auto text = readKnownString(env, coerced, kReason);
  if (!text) return text;
  return "function " + *text + "(..) ";
}

// Fails like a conversion of `value` to a string, after the read that
// failed with `status`.
template <typename T>
Result<T> conversionError(napi_env env, napi_value value, napi_status status,
                          const char* before, const char* after) {
  auto description = describeValue(env, value);
  if (!description) return platform::Err(std::move(description).error());
  return platform::Err(BindingError(status, before + *description + after));
}

size_t elementSize(napi_typedarray_type type) {
  switch (type) {
    case napi_int8_array:
    case napi_uint8_array:
    case napi_uint8_clamped_array:
      return 1;
    case napi_int16_array:
    case napi_uint16_array:
      return 2;
    case napi_int32_array:
    case napi_uint32_array:
    case napi_float32_array:
      return 4;
    default:  // float64, bigint64, biguint64
      return 8;
  }
}

// A description is cut after this many code points.
constexpr size_t kDescriptionLimit = 200;

// `description` cut after kDescriptionLimit code points, with an ellipsis.
std::string limitDescription(std::string description) {
  size_t codePoints = 0;
  for (size_t i = 0; i < description.size(); ++i) {
    // Count lead bytes only: the text is UTF-8 from a JavaScript string.
    if ((static_cast<unsigned char>(description[i]) & 0xC0) == 0x80) continue;
    if (codePoints == kDescriptionLimit) {
      description.resize(i);
      description += "\u2026";
      break;
    }
    ++codePoints;
  }
  return description;
}

Result<std::string> describeKind(napi_env env, napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) return platform::Err(BindingError(status, {}));
  switch (type) {
    case napi_boolean:
    case napi_number: {
      napi_value coerced;
      const napi_status s = napi_coerce_to_string(env, value, &coerced);
      constexpr const char* kReason = "Failed to convert a value to a string";
      if (s != napi_ok) return platform::Err(takeException(env, s, kReason));
      return readKnownString(env, coerced, kReason);
    }
    case napi_object:
      return describeObject(env, value);
    case napi_function:
      return describeFunction(env, value);
    case napi_undefined:
      return std::string("Undefined");
    case napi_null:
      return std::string("Null");
    case napi_string:
      return std::string("String");
    case napi_symbol:
      return std::string("Symbol");
    case napi_external:
      return std::string("External");
    default:
      return std::string("Unknown");
  }
}

}  // namespace

Result<std::string> describeValue(napi_env env, napi_value value) {
  auto description = describeKind(env, value);
  if (!description) return description;
  return limitDescription(std::move(*description));
}

namespace {

// The bytes of `value` when it is a TypedArray (Buffer included), a
// DataView or an ArrayBuffer, or nothing for any other value.
Result<std::optional<std::string_view>> readBytes(napi_env env,
                                                  napi_value value) {
  constexpr const char* kReason = "Failed to read the bytes of the document";
  auto view = [](void* data, size_t length) {
    // A detached buffer has no data and length 0.
    return std::optional<std::string_view>(
        data == nullptr
            ? std::string_view()
            : std::string_view(static_cast<const char*>(data), length));
  };
  bool is = false;
  napi_status status = napi_is_typedarray(env, value, &is);
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  if (is) {
    napi_typedarray_type type;
    size_t elements = 0;
    void* data = nullptr;
    // The data pointer already includes the view's byte offset.
    status = napi_get_typedarray_info(env, value, &type, &elements, &data,
                                      nullptr, nullptr);
    if (status != napi_ok) return platform::Err(BindingError(status, kReason));
    return view(data, elements * elementSize(type));
  }
  status = napi_is_dataview(env, value, &is);
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  if (is) {
    size_t length = 0;
    void* data = nullptr;
    status =
        napi_get_dataview_info(env, value, &length, &data, nullptr, nullptr);
    if (status != napi_ok) return platform::Err(BindingError(status, kReason));
    return view(data, length);
  }
  status = napi_is_arraybuffer(env, value, &is);
  if (status != napi_ok) return platform::Err(BindingError(status, kReason));
  if (is) {
    size_t length = 0;
    void* data = nullptr;
    status = napi_get_arraybuffer_info(env, value, &data, &length);
    if (status != napi_ok) return platform::Err(BindingError(status, kReason));
    return view(data, length);
  }
  return std::optional<std::string_view>();
}

}  // namespace

Result<Document> readDocument(napi_env env, napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the type of the document"));
  }
  if (type == napi_object) {
    auto bytes = readBytes(env, value);
    if (!bytes) return platform::Err(std::move(bytes).error());
    if (*bytes) {
      Document document;
      document.isBytes = true;
      document.bytes = **bytes;
      return document;
    }
  }
  auto text = readUtf8Text(env, value);
  if (!text) return platform::Err(std::move(text).error());
  Document document;
  document.text = std::move(*text);
  return document;
}

Result<ParseOptions> readParseOptions(napi_env env, napi_value value) {
  napi_valuetype type;
  napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the type of the options"));
  }
  if (type == napi_undefined || type == napi_null) return ParseOptions{};
  if (type != napi_object) {
    return conversionError<ParseOptions>(env, value, napi_object_expected,
                                         "Failed to convert JavaScript value `",
                                         "` into an options object");
  }
  napi_value contentType;
  status = napi_get_named_property(env, value, "contentType", &contentType);
  if (status != napi_ok) {
    return platform::Err(takeException(
        env, status, "Failed to read `contentType` of the options"));
  }
  status = napi_typeof(env, contentType, &type);
  if (status != napi_ok) {
    return platform::Err(BindingError(
        status, "Failed to read the type of `contentType` of the options"));
  }
  ParseOptions options;
  if (type == napi_undefined || type == napi_null) return options;
  if (type != napi_string) {
    return conversionError<ParseOptions>(
        env, contentType, napi_string_expected,
        "Failed to convert JavaScript value `",
        "` into a string for `contentType` of the options");
  }
  auto text = readString(env, contentType);
  if (!text) return platform::Err(std::move(text).error());
  options.contentType = std::move(*text);
  return options;
}

Result<Utf8Text> readUtf8Text(napi_env env, napi_value value) {
  // The engine hands out a string's UTF-16 units far faster than its UTF-8
  // (a copy, or a widening of a one-byte string, against a loop over every
  // character), so the units are read and transcoded here. The result
  // replaces unpaired surrogates, so it is well-formed UTF-8 without another
  // check. The UTF-16 copy lives only until the UTF-8 is written.
  size_t units = 0;
  napi_status status =
      napi_get_value_string_utf16(env, value, nullptr, 0, &units);
  if (status != napi_ok) {
    return conversionError<Utf8Text>(env, value, status,
                                     "Failed to convert JavaScript value `",
                                     "` into a string");
  }
  Utf8Text text;
  {
    auto utf16 = models::makeUnfilled<char16_t>(units + 1);
    size_t copied = 0;
    status = napi_get_value_string_utf16(env, value, utf16.get(), units + 1,
                                         &copied);
    if (status != napi_ok) {
      return conversionError<Utf8Text>(env, value, status,
                                       "Failed to read JavaScript value `",
                                       "` as a string");
    }
    // Feeds are mostly ASCII: a quarter more bytes than units takes most
    // texts in one pass. One that does not fit is measured from where it
    // stopped and moved into a buffer of the exact size.
    const std::u16string_view all(utf16.get(), copied);
    size_t capacity = copied + copied / 4 + 16;
    text.data = models::makeUnfilled<char>(capacity);
    auto written =
        platform::unicode::utf16ToUtf8(all, text.data.get(), capacity);
    if (written.units < all.size()) {
      const std::u16string_view rest = all.substr(written.units);
      capacity = written.bytes + platform::unicode::utf16ToUtf8Length(rest);
      auto larger = models::makeUnfilled<char>(capacity);
      std::memcpy(larger.get(), text.data.get(), written.bytes);
      text.data = std::move(larger);
      written.bytes +=
          platform::unicode::utf16ToUtf8(rest, text.data.get() + written.bytes,
                                         capacity - written.bytes)
              .bytes;
    }
    text.size = written.bytes;
  }
  return text;
}

Result<std::string> readString(napi_env env, napi_value value) {
  auto text = readUtf8Text(env, value);
  if (!text) return platform::Err(std::move(text).error());
  return std::string(text->view());
}

Result<std::optional<std::string>> readOptionalString(napi_env env,
                                                      napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(BindingError(
        status, "Failed to convert JavaScript value into an optional value"));
  }
  if (type == napi_undefined || type == napi_null) {
    return std::optional<std::string>();
  }
  auto text = readString(env, value);
  if (!text) return platform::Err(std::move(text).error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace binding
