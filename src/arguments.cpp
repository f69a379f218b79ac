// Argument reading for `parse`.
#include "src/arguments.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unicode/message_text.h"
#include "platform/unicode/unicode.h"
#include "src/instance_data.h"
#include "src/models/unfilled.h"
#include "src/typed_array.h"

namespace binding {
namespace {

// The bytes of a value that is known to be a string (a number coerced to
// one, a name); any failure is reported with `reason`.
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

// Whether the own properties of `object` can be looked at without running
// JavaScript. Not for a Proxy, whose every look runs a trap: V8 reports a
// Proxy as having no prototype (without asking its getPrototypeOf trap), so
// an object without one is looked at only when it is Object.prototype.
bool ordinaryObject(napi_env env, napi_value object) {
  napi_value prototype;
  napi_valuetype type;
  if (napi_get_prototype(env, object, &prototype) != napi_ok ||
      napi_typeof(env, prototype, &type) != napi_ok) {
    return false;
  }
  if (type != napi_null) return true;
  auto objectPrototype = intrinsicOf(env, Intrinsic::ObjectPrototype);
  bool same = false;
  return objectPrototype &&
         napi_strict_equals(env, object, *objectPrototype, &same) == napi_ok &&
         same;
}

// The value of the own data property `key` of `object`, read through the
// Reflect.getOwnPropertyDescriptor taken at load: nothing for an accessor
// (its getter is not called), a missing property, or an object that is not
// ordinary. A failure of the engine is dropped, leaving nothing.
std::optional<napi_value> ownDataProperty(napi_env env, napi_value object,
                                          const char* key) {
  if (!ordinaryObject(env, object)) return std::nullopt;
  auto getOwn = intrinsicOf(env, Intrinsic::GetOwnPropertyDescriptor);
  if (!getOwn) return std::nullopt;
  napi_value args[2] = {object, nullptr};
  napi_value receiver;
  napi_value descriptor;
  if (napi_create_string_utf8(env, key, NAPI_AUTO_LENGTH, &args[1]) !=
          napi_ok ||
      napi_get_undefined(env, &receiver) != napi_ok) {
    return std::nullopt;
  }
  if (napi_call_function(env, receiver, *getOwn, 2, args, &descriptor) !=
      napi_ok) {
    napi_value ignored;
    napi_get_and_clear_last_exception(env, &ignored);
    return std::nullopt;
  }
  // The descriptor is a fresh ordinary object: its own `value`, when there
  // is one, is a data property.
  napi_valuetype type;
  napi_value valueKey;
  bool has = false;
  napi_value value;
  if (napi_typeof(env, descriptor, &type) != napi_ok || type != napi_object ||
      napi_create_string_utf8(env, "value", NAPI_AUTO_LENGTH, &valueKey) !=
          napi_ok ||
      napi_has_own_property(env, descriptor, valueKey, &has) != napi_ok ||
      !has || napi_get_property(env, descriptor, valueKey, &value) != napi_ok) {
    return std::nullopt;
  }
  return value;
}

// The own data property `name` of `function` when it is a string, else "".
std::string functionName(napi_env env, napi_value function) {
  auto name = ownDataProperty(env, function, "name");
  napi_valuetype type;
  if (!name || napi_typeof(env, *name, &type) != napi_ok ||
      type != napi_string) {
    return {};
  }
  auto text = readKnownString(env, *name, "");
  return text ? std::move(*text) : std::string();
}

// The name of the constructor of `object`, its prototype's own data
// property `constructor`; "" when that is Object or is not a function.
std::string constructorName(napi_env env, napi_value object) {
  napi_value prototype;
  napi_valuetype type;
  if (napi_get_prototype(env, object, &prototype) != napi_ok ||
      napi_typeof(env, prototype, &type) != napi_ok || type != napi_object) {
    return {};
  }
  auto constructor = ownDataProperty(env, prototype, "constructor");
  if (!constructor || napi_typeof(env, *constructor, &type) != napi_ok ||
      type != napi_function) {
    return {};
  }
  auto objectConstructor = intrinsicOf(env, Intrinsic::Object);
  bool isObject = false;
  if (objectConstructor &&
      napi_strict_equals(env, *constructor, *objectConstructor, &isObject) ==
          napi_ok &&
      isObject) {
    return {};
  }
  return functionName(env, *constructor);
}

// The description before it is written for a message.
Result<std::string> describeKind(napi_env env, napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) return platform::Err(BindingError(status, {}));
  switch (type) {
    case napi_boolean:
    case napi_number: {
      // A primitive's string form runs no JavaScript.
      napi_value coerced;
      if (napi_coerce_to_string(env, value, &coerced) != napi_ok) {
        napi_value ignored;
        napi_get_and_clear_last_exception(env, &ignored);
        return std::string(type == napi_number ? "Number" : "Boolean");
      }
      auto text = readKnownString(env, coerced, "");
      if (text) return text;
      return std::string(type == napi_number ? "Number" : "Boolean");
    }
    case napi_object: {
      const std::string name = constructorName(env, value);
      return name.empty() ? std::string("Object") : "Object " + name;
    }
    case napi_function:
      return "function " + functionName(env, value) + "(..) ";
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
  return platform::unicode::textForMessage(*description);
}

namespace {

// Fails like a conversion of `value` to a string, after the read that
// failed with `status`.
template <typename T>
Result<T> conversionError(napi_env env, napi_value value, napi_status status,
                          const char* before, const char* after) {
  auto description = describeValue(env, value);
  if (!description) return platform::Err(std::move(description).error());
  return platform::Err(BindingError(status, before + *description + after));
}

constexpr const char* kBytesReason = "Failed to read the bytes of the document";

// The byte document kinds, by the Node-API checks that tell them apart.
enum class ByteSource { None, TypedArray, DataView, ArrayBuffer };

Result<ByteSource> byteSourceOf(napi_env env, napi_value value) {
  bool is = false;
  napi_status status = napi_is_typedarray(env, value, &is);
  if (status == napi_ok && is) return ByteSource::TypedArray;
  if (status == napi_ok) status = napi_is_dataview(env, value, &is);
  if (status == napi_ok && is) return ByteSource::DataView;
  if (status == napi_ok) status = napi_is_arraybuffer(env, value, &is);
  if (status == napi_ok && is) return ByteSource::ArrayBuffer;
  if (status != napi_ok) {
    return platform::Err(BindingError(status, kBytesReason));
  }
  return ByteSource::None;
}

// Where the bytes of a byte document are now, and whether they live in a
// SharedArrayBuffer.
struct ByteView {
  std::string_view bytes;
  bool shared = false;
};

// The view's own bytes: the data pointers Node-API gives already include
// the view's byte offset, and a detached buffer gives no data and length 0.
// A view's buffer is an ArrayBuffer or, when not, a SharedArrayBuffer.
Result<ByteView> viewBytes(napi_env env, napi_value value, ByteSource source) {
  void* data = nullptr;
  size_t length = 0;
  napi_value buffer = nullptr;
  napi_status status = napi_ok;
  switch (source) {
    case ByteSource::TypedArray: {
      napi_typedarray_type type = napi_uint8_array;
      size_t elements = 0;
      status = napi_get_typedarray_info(env, value, &type, &elements, &data,
                                        &buffer, nullptr);
      if (status != napi_ok) break;
      const auto size = typedArrayElementSize(type);
      if (!size) {
        return platform::Err(BindingError(
            napi_invalid_arg,
            "Failed to read the bytes of the document: a TypedArray of a "
            "kind this addon does not know"));
      }
      length = elements * *size;
      break;
    }
    case ByteSource::DataView:
      status =
          napi_get_dataview_info(env, value, &length, &data, &buffer, nullptr);
      break;
    case ByteSource::ArrayBuffer:
      status = napi_get_arraybuffer_info(env, value, &data, &length);
      break;
    case ByteSource::None:
      break;
  }
  bool plain = true;
  if (status == napi_ok && buffer != nullptr) {
    status = napi_is_arraybuffer(env, buffer, &plain);
  }
  if (status != napi_ok)
    return platform::Err(BindingError(status, kBytesReason));
  if (data == nullptr) return ByteView{};
  return ByteView{std::string_view(static_cast<const char*>(data), length),
                  !plain};
}

}  // namespace

Result<DocumentKind> checkDocument(napi_env env, napi_value value) {
  napi_valuetype type;
  const napi_status status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the type of the document"));
  }
  if (type == napi_string) return DocumentKind::Text;
  if (type == napi_object) {
    auto source = byteSourceOf(env, value);
    if (!source) return platform::Err(std::move(source).error());
    if (*source != ByteSource::None) {
      // The kind of a TypedArray is checked here, so that its error comes
      // before those of the other arguments.
      if (auto bytes = viewBytes(env, value, *source); !bytes) {
        return platform::Err(std::move(bytes).error());
      }
      return DocumentKind::Bytes;
    }
  }
  return conversionError<DocumentKind>(env, value, napi_string_expected,
                                       "Failed to convert JavaScript value `",
                                       "` into a string");
}

Result<Document> readDocument(napi_env env, napi_value value, DocumentKind kind,
                              ByteCopy copy, bool checkXml) {
  Document document;
  if (kind == DocumentKind::Text) {
    auto text = readUtf8Text(env, value, checkXml);
    if (!text) return platform::Err(std::move(text).error());
    document.text = std::move(*text);
    return document;
  }
  auto source = byteSourceOf(env, value);
  if (!source) return platform::Err(std::move(source).error());
  auto view = viewBytes(env, value, *source);
  if (!view) return platform::Err(std::move(view).error());
  document.isBytes = true;
  document.bytes = view->bytes;
  if (copy == ByteCopy::Always || view->shared) {
    document.copy = models::makeUnfilled<char>(view->bytes.size());
    if (!view->bytes.empty()) {
      std::memcpy(document.copy.get(), view->bytes.data(), view->bytes.size());
    }
    document.bytes = std::string_view(document.copy.get(), view->bytes.size());
  }
  return document;
}

namespace {

// The property `name` of the options object, with its type; nothing when
// it is undefined or null. `what` names it in messages.
struct OptionValue {
  napi_value value;
  napi_valuetype type;
};

Result<std::optional<OptionValue>> readOption(napi_env env, napi_value options,
                                              const char* name,
                                              const std::string& what) {
  napi_value value;
  napi_status status = napi_get_named_property(env, options, name, &value);
  if (status != napi_ok) {
    return platform::Err(
        takeException(env, status, ("Failed to read " + what).c_str()));
  }
  napi_valuetype type;
  status = napi_typeof(env, value, &type);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, "Failed to read the type of " + what));
  }
  if (type == napi_undefined || type == napi_null) {
    return std::optional<OptionValue>();
  }
  return std::optional<OptionValue>(OptionValue{value, type});
}

// The boolean property `name` of the options object: nothing when it is
// undefined or null.
Result<std::optional<bool>> readBooleanOption(napi_env env, napi_value options,
                                              const char* name) {
  const std::string what = std::string("`") + name + "` of the options";
  auto option = readOption(env, options, name, what);
  if (!option) return platform::Err(std::move(option).error());
  if (!*option) return std::optional<bool>();
  const napi_value value = (*option)->value;
  if ((*option)->type != napi_boolean) {
    return conversionError<std::optional<bool>>(
        env, value, napi_boolean_expected,
        "Failed to convert JavaScript value `",
        ("` into a boolean for " + what).c_str());
  }
  bool flag = false;
  const napi_status status = napi_get_value_bool(env, value, &flag);
  if (status != napi_ok) {
    return platform::Err(BindingError(status, "Failed to read " + what));
  }
  return std::optional<bool>(flag);
}

// The `threads` option: nothing when it is undefined or null, else a
// positive integer, clamped to 2^32 - 1.
Result<std::optional<uint32_t>> readThreadsOption(napi_env env,
                                                  napi_value options) {
  const std::string what = "`threads` of the options";
  auto option = readOption(env, options, "threads", what);
  if (!option) return platform::Err(std::move(option).error());
  if (!*option) return std::optional<uint32_t>();
  const napi_value value = (*option)->value;
  if ((*option)->type != napi_number) {
    return conversionError<std::optional<uint32_t>>(
        env, value, napi_number_expected,
        "Failed to convert JavaScript value `",
        "` into a number for `threads` of the options");
  }
  double number = 0;
  const napi_status status = napi_get_value_double(env, value, &number);
  if (status != napi_ok) {
    return platform::Err(
        BindingError(status, std::string("Failed to read ") + what));
  }
  // NaN fails the first test.
  if (!(number >= 1) || !std::isfinite(number) ||
      std::trunc(number) != number) {
    return conversionError<std::optional<uint32_t>>(
        env, value, napi_invalid_arg, "Failed to convert JavaScript value `",
        "` into a positive integer for `threads` of the options");
  }
  return std::optional<uint32_t>(
      number >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(number));
}

}  // namespace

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
  auto recover = readBooleanOption(env, value, "recover");
  if (!recover) return platform::Err(std::move(recover).error());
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
  options.recover = recover->value_or(false);
  if (type != napi_undefined && type != napi_null) {
    if (type != napi_string) {
      return conversionError<ParseOptions>(
          env, contentType, napi_string_expected,
          "Failed to convert JavaScript value `",
          "` into a string for `contentType` of the options");
    }
    auto text = readString(env, contentType);
    if (!text) return platform::Err(std::move(text).error());
    options.contentType = std::move(*text);
  }
  auto sanitize = readBooleanOption(env, value, "sanitize");
  if (!sanitize) return platform::Err(std::move(sanitize).error());
  options.sanitize = sanitize->value_or(false);
  auto resolveUrls = readBooleanOption(env, value, "resolveUrls");
  if (!resolveUrls) return platform::Err(std::move(resolveUrls).error());
  options.resolveUrls = *resolveUrls;
  auto threads = readThreadsOption(env, value);
  if (!threads) return platform::Err(std::move(threads).error());
  options.threads = *threads;
  return options;
}

Result<Utf8Text> readUtf8Text(napi_env env, napi_value value, bool checkXml) {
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
    // The check is a second instantiation of the conversion, chosen here
    // once, so that a call that does not ask pays nothing in the loop.
    bool forbidden = false;
    auto convert = [&](std::u16string_view piece, char* out, size_t room) {
      return checkXml ? platform::unicode::utf16ToUtf8CheckingXml(
                            piece, out, room, forbidden)
                      : platform::unicode::utf16ToUtf8(piece, out, room);
    };
    auto written = convert(all, text.data.get(), capacity);
    if (written.units < all.size()) {
      const std::u16string_view rest = all.substr(written.units);
      capacity = written.bytes + platform::unicode::utf16ToUtf8Length(rest);
      auto larger = models::makeUnfilled<char>(capacity);
      std::memcpy(larger.get(), text.data.get(), written.bytes);
      text.data = std::move(larger);
      written.bytes += convert(rest, text.data.get() + written.bytes,
                               capacity - written.bytes)
                           .bytes;
    }
    text.size = written.bytes;
    text.noForbiddenCharacters = checkXml && !forbidden;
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
