// The XML pull reader's error: a kind plus the message that reaches users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform::xml {

enum class PullErrorKind : uint8_t {
  MalformedInput,    // bytes not decodable in the document's encoding
  UnexpectedEof,     // input ended inside a construct
  EndTagMismatch,    // an end tag that does not close the open element
  UnexpectedEndTag,  // an end tag with no open element
  InvalidBang,       // "<!" not followed by a comment, CDATA or DOCTYPE
  Escape,            // a bad entity or character reference
  Cancelled,         // the caller asked the parse to stop
};

// One pull-reader failure. `message` is the full user-visible text;
// `offset` the byte offset of the fault, in the document for the
// tokenizer's errors, in the text given to unescape for its errors.
class PullError {
 public:
  PullError(PullErrorKind kind, std::string message)
      : kind_(kind), message_(std::move(message)) {}

  PullError&& at(size_t offset) && {
    offset_ = offset;
    return std::move(*this);
  }
  size_t offset() const { return offset_; }

  static PullError malformedInput() {
    return {PullErrorKind::MalformedInput,
            "Malformed input, decoding impossible"};
  }
  // "Unexpected EOF during reading " followed by `what`, the construct that
  // was cut off (or, for the element reader, where the document stopped).
  static PullError unexpectedEof(std::string_view what) {
    return {PullErrorKind::UnexpectedEof,
            "Unexpected EOF during reading " + std::string(what)};
  }

  static PullError cancelled() {
    return {PullErrorKind::Cancelled, "the parse was cancelled"};
  }

  PullErrorKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

 private:
  PullErrorKind kind_;
  std::string message_;
  size_t offset_ = 0;
};

}  // namespace platform::xml
