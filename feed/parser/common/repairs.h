// The repairs that the format readers make when a document is read in
// recovering mode, beside the XML repairs of the element reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "feed/xml/element_source.h"

namespace feed::parser::common {

enum class FormatRepair : uint8_t {
  // A version the strict reading refuses (an rss root with no or an unknown
  // version, RSS 0.90, a JSON Feed version URI with http:), read with the
  // rules of the nearest one.
  UnsupportedVersion,
  WrongType,        // a JSON Feed member of the wrong type, dropped
  UnknownTextType,  // a text type the rules do not know, read as text
  MissingLink,      // an RSS 1.0 item without a link, kept
  SkippedRoot,      // a root element that is no feed, skipped for the next
  RawControl,       // a control character written raw in a JSON string, kept
  CutOff,           // a JSON document cut off by the end of the input, closed
};
inline constexpr size_t kFormatRepairKinds = 7;
static_assert(kFormatRepairKinds <= xml::kReaderRepairKinds);

// Notes `kind` at `element`'s start tag.
inline void noteRepair(const xml::Element& element, FormatRepair kind) {
  element.noteRepair(static_cast<uint8_t>(kind));
}

}  // namespace feed::parser::common
