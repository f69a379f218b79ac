// Argument reading for `parse`.
#include "src/arguments.h"

#include <cstring>
#include <string_view>
#include <utility>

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

}  // namespace

Result<std::string> describeValue(napi_env env, napi_value value) {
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

Result<std::string> readString(napi_env env, napi_value value) {
  size_t length = 0;
  napi_status status =
      napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) {
    return conversionError<std::string>(env, value, status,
                                        "Failed to convert JavaScript value `",
                                        "` into a string");
  }
  // Room for the terminating NUL that Node-API writes after the text.
  std::string bytes(length, '\0');
  size_t written = 0;
  status = napi_get_value_string_utf8(env, value, bytes.data(), length + 1,
                                      &written);
  if (status != napi_ok) {
    return conversionError<std::string>(env, value, status,
                                        "Failed to read JavaScript value `",
                                        "` as a string");
  }
  bytes.resize(written);
  if (const auto bad = findInvalidUtf8(bytes)) {
    return platform::Err(
        BindingError(napi_invalid_arg,
                     "Failed to read utf8 string, invalid utf-8 sequence "
                     "from index " +
                         std::to_string(*bad)));
  }
  return bytes;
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

std::optional<size_t> findInvalidUtf8(std::string_view bytes) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = begin + bytes.size();
  while (p < end) {
    // Eight ASCII bytes at a time: feed documents are mostly ASCII.
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    size_t needed;
    unsigned lower = 0x80;
    unsigned upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      return static_cast<size_t>(p - begin);
    }
    if (static_cast<size_t>(end - p) <= needed) {
      return static_cast<size_t>(p - begin);
    }
    for (size_t i = 1; i <= needed; ++i) {
      if (p[i] < lower || p[i] > upper) return static_cast<size_t>(p - begin);
      lower = 0x80;
      upper = 0xBF;
    }
    p += needed + 1;
  }
  return std::nullopt;
}

}  // namespace binding
