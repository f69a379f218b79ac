// FeedError: the one error type of the parser core, and its display texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "feed/xml/xml_error.h"

namespace feed::parser::common {

// Why a well-formed document is not a feed.
enum class ParseFailureKind : uint8_t {
  NoFeedRoot,              // "no root element"
  UnsupportedContentType,  // "unsupported content type " + the type
  MissingContent,          // "missing content element " + the element
};

class FeedError {
 public:
  // TooLarge: the document would make the parse build more text than its
  // budget allows; the detail explains the bound. Cancelled: the caller
  // asked the parse to stop before it was done.
  enum Kind : uint8_t {
    Parse,
    Io,
    Json,
    UnsupportedVersion,
    Xml,
    TooLarge,
    Cancelled
  };

  static FeedError parse(ParseFailureKind why, std::string detail = {}) {
    return FeedError(Parse, why, std::move(detail), std::nullopt);
  }
  static FeedError noFeedRoot() { return parse(ParseFailureKind::NoFeedRoot); }
  static FeedError unsupportedContentType(std::string type) {
    return parse(ParseFailureKind::UnsupportedContentType, std::move(type));
  }
  static FeedError missingContent(std::string element) {
    return parse(ParseFailureKind::MissingContent, std::move(element));
  }
  static FeedError io(std::string message) {
    return FeedError(Io, {}, std::move(message), std::nullopt);
  }
  // `message` is the JSON reader's whole message, position included.
  static FeedError json(std::string message) {
    return FeedError(Json, {}, std::move(message), std::nullopt);
  }
  static FeedError unsupportedVersion(std::string version) {
    return FeedError(UnsupportedVersion, {}, std::move(version), std::nullopt);
  }
  // An element-reader error; one that reports the budget becomes TooLarge.
  static FeedError xml(xml::XmlError error) {
    if (error.kind() == xml::XmlError::TooLarge) {
      return tooLarge(error.parserMessage());
    }
    return FeedError(Xml, {}, {}, std::move(error));
  }
  static FeedError tooLarge(std::string detail) {
    return FeedError(TooLarge, {}, std::move(detail), std::nullopt);
  }

  static FeedError cancelled() {
    return FeedError(Cancelled, {}, {}, std::nullopt);
  }

  Kind kind() const { return kind_; }
  ParseFailureKind parseFailure() const { return parseKind_; }
  // The carried text: content type, element name, version, I/O or JSON
  // message, or what was too large.
  const std::string& detail() const { return detail_; }
  const std::optional<xml::XmlError>& xmlError() const { return xml_; }

  // The display text, the message of the JavaScript error.
  std::string message() const;

 private:
  FeedError(Kind kind, ParseFailureKind why, std::string detail,
            std::optional<xml::XmlError> xml)
      : kind_(kind),
        parseKind_(why),
        detail_(std::move(detail)),
        xml_(std::move(xml)) {}

  Kind kind_;
  ParseFailureKind parseKind_;
  std::string detail_;
  std::optional<xml::XmlError> xml_;
};

// Converts an element-reader error into the FeedError a reader returns.
inline FeedError fromXml(xml::XmlError error) {
  return FeedError::xml(std::move(error));
}

}  // namespace feed::parser::common

// The parser's error is part of the driver's interface too.
namespace feed::parser {
using common::FeedError;
using common::fromXml;
using common::ParseFailureKind;
}  // namespace feed::parser
