// XmlError: the element reader's one error, from the pull reader or a URL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/url/url.h"

namespace feed::xml {

class XmlError {
 public:
  // TooLarge: reading on would build more text than the parse's budget
  // allows (see ElementSource::open); the message says by how much.
  enum Kind : uint8_t { Parser, Url, TooLarge };

  // A pull-reader error; `message` is the reader's own message, for example
  // "Expecting </a> found </b>". `offset` is the byte offset in the document
  // of what failed, when the failure has a place.
  static XmlError parser(std::string message,
                         std::optional<uint64_t> offset = std::nullopt) {
    XmlError error(Parser, std::move(message), platform::url::UrlError{});
    error.offset_ = offset;
    return error;
  }
  // `offset`: the start tag whose xml:base failed, or nothing for the
  // document's source URI.
  static XmlError url(platform::url::UrlError error,
                      std::optional<uint64_t> offset = std::nullopt) {
    XmlError xml(Url, {}, error);
    xml.offset_ = offset;
    return xml;
  }
  // `detail` explains the bound, for example "more than 64 bytes of text for
  // 4 bytes of input".
  static XmlError tooLarge(std::string detail) {
    return XmlError(TooLarge, std::move(detail), platform::url::UrlError{});
  }

  Kind kind() const { return kind_; }
  // The pull reader's message (Parser) or the detail (TooLarge).
  const std::string& parserMessage() const { return parserMessage_; }
  platform::url::UrlError urlError() const { return urlError_; }
  // The byte offset in the document of the place that failed, if any.
  std::optional<uint64_t> offset() const { return offset_; }

  // "Parser error: " or "Url error: " followed by the inner message; for
  // TooLarge the detail alone (FeedError gives it a prefix of its own).
  std::string message() const {
    if (kind_ == Parser) return "Parser error: " + parserMessage_;
    if (kind_ == TooLarge) return parserMessage_;
    return "Url error: " + std::string(platform::url::message(urlError_));
  }

 private:
  XmlError(Kind kind, std::string parserMessage, platform::url::UrlError e)
      : kind_(kind), parserMessage_(std::move(parserMessage)), urlError_(e) {}

  Kind kind_;
  std::string parserMessage_;
  platform::url::UrlError urlError_;
  std::optional<uint64_t> offset_;
};

}  // namespace feed::xml
