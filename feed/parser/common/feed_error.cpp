// Display texts of FeedError.
#include "feed/parser/common/feed_error.h"

#include "platform/unicode/message_text.h"

namespace feed::parser::common {

// Turns the stored kind into display text, and for Parse failures lets the failure kind choose the
// sentence. Document text passes through textForMessage, while I/O, JSON and size details are
// appended as they stand.
std::string FeedError::message() const {
  // Content types, element names and versions are the document's text.
  using platform::unicode::textForMessage;
  switch (kind_) {
    case Parse:
      switch (parseKind_) {
        case ParseFailureKind::NoFeedRoot:
          return "unable to parse feed: no root element";
        case ParseFailureKind::UnsupportedContentType:
          return "unable to parse feed: unsupported content type " +
                 textForMessage(detail_);
        case ParseFailureKind::MissingContent:
          return "unable to parse feed: missing content element " +
                 textForMessage(detail_);
      }
      // Each named failure kind returns above, so a value outside the enum leaves the switch here
      // and gets the general text at the end.
      break;
    case Io:
      return "unable to read feed: " + detail_;
    case Json:
      return "unable to parse JSON: " + detail_;
    case UnsupportedVersion:
      return "unsupported version: " + textForMessage(detail_);
    case Xml:
      // The wrapped error is optional, so its presence is tested before its message is read.
      return "unable to parse XML: " + (xml_ ? xml_->message() : std::string());
    case TooLarge:
      return "document too large to read: " + detail_;
    case Cancelled:
      return "the parse was cancelled";
  }
  return "unable to parse feed";
}

}  // namespace feed::parser::common
