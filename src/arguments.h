// Reading the arguments of `parse`: the document (a string or bytes), the
// source, the options, and the description of a value of the wrong kind.
#pragma once

#include <node_api.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/binding_error.h"

namespace binding {

// The UTF-8 bytes of the JavaScript string `value`. A value that is not a
// string fails with the status of the failed read ("StringExpected") and a
// message that carries the value's description between backticks.
Result<std::string> readString(napi_env env, napi_value value);

// UTF-8 text in memory of its own, sized to it and not filled before it is
// written.
struct Utf8Text {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
  void release() {
    data.reset();
    size = 0;
  }
};

// As readString, into such a buffer.
Result<Utf8Text> readUtf8Text(napi_env env, napi_value value);

// The document argument: the UTF-8 text of a string, owned, or the bytes of
// a Buffer, any TypedArray, a DataView or an ArrayBuffer, borrowed from the
// JavaScript value without a copy (the view's own offset and length, not
// its whole buffer).
struct Document {
  bool isBytes = false;
  Utf8Text text;           // when !isBytes
  std::string_view bytes;  // when isBytes
};

// Reads `value` as a document. A value that is neither a string nor bytes
// fails as `readString` does. The borrowed bytes are valid while `value` is
// reachable and its buffer is not detached or resized: during the call that
// read them, or, for work done later, while a reference to `value` is held.
Result<Document> readDocument(napi_env env, napi_value value);

// The options argument of `parse`.
struct ParseOptions {
  // The HTTP Content-Type the document came with; its charset is used for
  // byte documents only.
  std::optional<std::string> contentType;
  // Read ill-formed feeds as a forgiving reader does, with warnings.
  bool recover = false;
};

// Reads `value` as options: undefined and null give none. Any other value
// that is not an object (functions included) fails with "ObjectExpected";
// a `contentType` property that is neither a string nor undefined or null
// fails with "StringExpected", a `recover` that is neither a boolean nor
// undefined or null with "BooleanExpected". The messages name the value as
// `describeValue` does. A getter that throws ends the read with its
// exception.
Result<ParseOptions> readParseOptions(napi_env env, napi_value value);

// Nothing for undefined and null, otherwise as `readString`.
Result<std::optional<std::string>> readOptionalString(napi_env env,
                                                      napi_value value);

// How an error message names `value`: numbers and booleans as their string
// form, objects as "Object " and their JSON text, functions as "function ",
// their name and "(..) ", other kinds by a fixed word ("Undefined", "Null",
// "String", "Symbol", "External", "Unknown"). A description longer than 200
// code points is cut after the 200th and ends with an ellipsis (U+2026), so
// that a large value never makes a large message. When JSON.stringify
// throws, the error carries its exception.
Result<std::string> describeValue(napi_env env, napi_value value);

}  // namespace binding
