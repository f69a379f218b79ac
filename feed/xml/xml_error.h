// XmlError: the element reader's one error, from the pull reader or a URL.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/url/url.h"

namespace feed::xml {

class XmlError {
 public:
  enum Kind : uint8_t { Parser, Url };

  // A pull-reader error; `message` is the reader's own message, for example
  // "Expecting </a> found </b>".
  static XmlError parser(std::string message) {
    return XmlError(Parser, std::move(message), platform::url::UrlError{});
  }
  static XmlError url(platform::url::UrlError error) {
    return XmlError(Url, {}, error);
  }

  Kind kind() const { return kind_; }
  const std::string& parserMessage() const { return parserMessage_; }
  platform::url::UrlError urlError() const { return urlError_; }

  // "Parser error: " or "Url error: " followed by the inner message.
  std::string message() const {
    if (kind_ == Parser) return "Parser error: " + parserMessage_;
    return "Url error: " + std::string(platform::url::message(urlError_));
  }

 private:
  XmlError(Kind kind, std::string parserMessage, platform::url::UrlError e)
      : kind_(kind), parserMessage_(std::move(parserMessage)), urlError_(e) {}

  Kind kind_;
  std::string parserMessage_;
  platform::url::UrlError urlError_;
};

}  // namespace feed::xml
