// Reading the arguments of `parse`: the document (a string or bytes), the
// source, the options, and the description of a value of the wrong kind.
#pragma once

#include <node_api.h>

#include <cstdint>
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
  // Whether the string was searched for the characters XML forbids
  // (platform::unicode::utf16ToUtf8CheckingXml) and holds none.
  bool noForbiddenCharacters = false;
  std::string_view view() const { return {data.get(), size}; }
  void release() {
    data.reset();
    size = 0;
  }
};

// As readString, into such a buffer. With `checkXml` the conversion also
// tells whether the string holds a character XML forbids (in the same loop;
// without it the conversion pays nothing for the question).
Result<Utf8Text> readUtf8Text(napi_env env, napi_value value,
                              bool checkXml = false);

// What the document argument is, found without reading it: text (a
// string) or bytes (a Buffer, any TypedArray, a DataView or an
// ArrayBuffer). Runs no JavaScript. Any other value fails as `readString`
// does ("StringExpected"); a TypedArray of a kind this addon does not know
// fails with "InvalidArg", since the length of its bytes is not known.
enum class DocumentKind { Text, Bytes };
Result<DocumentKind> checkDocument(napi_env env, napi_value value);

// Whether the bytes of a byte document are borrowed or copied.
enum class ByteCopy {
  // Borrowed, except from a SharedArrayBuffer: another thread may write it
  // while the parser reads, and the parser checks bytes once (their
  // encoding, the extent of a token) and then trusts them.
  SharedOnly,
  // Always copied, for work that reads them after the call has returned.
  Always,
};

// The document: the UTF-8 text of a string, owned, or the bytes of a byte
// document (the view's own offset and length, not its whole buffer).
struct Document {
  bool isBytes = false;
  Utf8Text text;                 // when !isBytes
  std::string_view bytes;        // when isBytes: borrowed, or `copy`
  std::unique_ptr<char[]> copy;  // the copied bytes, when copied
  void release() {
    text.release();
    copy.reset();
    bytes = {};
  }
};

// Reads `value`, of the kind `checkDocument` found. Runs no JavaScript. With
// `checkXml`, a string's text is searched for the characters XML forbids as
// it is converted (Utf8Text::noForbiddenCharacters). A
// borrowed view is valid only until JavaScript runs again: a getter, a
// finalizer or any caller code could resize, detach or transfer the buffer.
// So the caller reads every other argument first and runs no JavaScript
// between this call and the end of the reading of the bytes.
Result<Document> readDocument(napi_env env, napi_value value, DocumentKind kind,
                              ByteCopy copy, bool checkXml = false);

// The options argument of `parse`.
struct ParseOptions {
  // The HTTP Content-Type the document came with; its charset is used for
  // byte documents only.
  std::optional<std::string> contentType;
  // Read ill-formed feeds as a forgiving reader does, with warnings.
  bool recover = false;
  // Sanitize the HTML fields; resolve the URLs inside them (by default,
  // when sanitizing).
  bool sanitize = false;
  std::optional<bool> resolveUrls;
  // The most threads a parse reads the document on, the caller's included;
  // nothing lets the module choose.
  std::optional<uint32_t> threads;
};

// Reads `value` as options: undefined and null give none. Any other value
// that is not an object (functions included) fails with "ObjectExpected";
// a `contentType` property that is neither a string nor undefined or null
// fails with "StringExpected", and a `recover`, `sanitize` or
// `resolveUrls` that is neither a boolean nor undefined or null with
// "BooleanExpected"; a `threads` that is not a number, undefined or null
// fails with "NumberExpected", and one that is not a positive integer
// with "InvalidArg". The messages name the value as `describeValue` does. A
// getter that throws ends the read with its exception.
Result<ParseOptions> readParseOptions(napi_env env, napi_value value);

// Nothing for undefined and null, otherwise as `readString`.
Result<std::optional<std::string>> readOptionalString(napi_env env,
                                                      napi_value value);

// How an error message names `value`: numbers and booleans as their string
// form; objects as "Object", followed by a blank and the name of their
// constructor unless that is Object or not known; functions as "function ",
// their name and "(..) "; other kinds by a fixed word ("Undefined", "Null",
// "String", "Symbol", "External", "Unknown"). Names are read from own data
// properties through the built-ins taken at load, and not at all from a
// Proxy, so describing a value runs none of the caller's code (no getter,
// no trap, no toJSON) and never throws. The text is written for a message
// as platform::unicode::textForMessage does: control characters escaped,
// cut after 200 characters of the escaped text. Fails only when the engine
// cannot tell the value's type.
Result<std::string> describeValue(napi_env env, napi_value value);

}  // namespace binding
