// FeedError: the one error type of the parser core, and its display texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/xml/xml_error.h"
#include "platform/unicode/unicode.h"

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
  // `offset`: the start tag of the element whose type it is.
  static FeedError unsupportedContentType(
      std::string type, std::optional<uint64_t> offset = std::nullopt) {
    return parse(ParseFailureKind::UnsupportedContentType, std::move(type))
        .at(offset);
  }
  static FeedError missingContent(std::string element) {
    return parse(ParseFailureKind::MissingContent, std::move(element));
  }
  static FeedError io(std::string message) {
    return FeedError(Io, {}, std::move(message), std::nullopt);
  }
  // `message` is the JSON reader's whole message, position included;
  // `offset` the byte offset of that position.
  static FeedError json(std::string message,
                        std::optional<uint64_t> offset = std::nullopt) {
    return FeedError(Json, {}, std::move(message), std::nullopt).at(offset);
  }
  static FeedError unsupportedVersion(std::string version) {
    return FeedError(UnsupportedVersion, {}, std::move(version), std::nullopt);
  }
  // An element-reader error; one that reports the budget becomes TooLarge.
  static FeedError xml(xml::XmlError error) {
    if (error.kind() == xml::XmlError::TooLarge) {
      return tooLarge(error.parserMessage());
    }
    std::optional<uint64_t> offset = error.offset();
    return FeedError(Xml, {}, {}, std::move(error)).at(offset);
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

  // Where the failure is, when it has a place: the byte offset in the text
  // that was parsed (for a byte document, its UTF-8 decoding), and the line
  // and column there as an editor shows them (see locateIn).
  std::optional<uint64_t> offset() const { return offset_; }
  const std::optional<platform::unicode::TextPosition>& position() const {
    return position_;
  }
  // Sets the offset (nothing leaves the error without a place).
  FeedError at(std::optional<uint64_t> offset) && {
    offset_ = offset;
    return std::move(*this);
  }
  // Finds the line and column of the offset in `text`, the text parsed. Only
  // a failed parse pays for it, once.
  void locateIn(std::string_view text) {
    if (offset_) {
      position_ =
          platform::unicode::textPosition(text, static_cast<size_t>(*offset_));
    }
  }

  // Sets the offset and its line and column found elsewhere, for an error
  // found in a text made of pieces of the document (a document read in
  // pieces).
  void placeAt(uint64_t offset, platform::unicode::TextPosition position) {
    offset_ = offset;
    position_ = position;
  }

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
  std::optional<uint64_t> offset_;
  std::optional<platform::unicode::TextPosition> position_;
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
