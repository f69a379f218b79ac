// Media types (RFC 9110 section 8.3.1): parsing `type/subtype[+suffix]` with
// parameters, and the normalised text form handed to JavaScript.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::mediatype {

// A parsed media type. `text` is its text form: the parsed text with type,
// subtype, suffix, every parameter name and the value of a `charset`
// parameter in ASCII lower case, other parameter values as written.
struct MediaType {
  std::string text;

  // The pieces, as views into `text` (lower case).
  std::string_view type() const;
  std::string_view subtype() const;  // without the suffix
  std::string_view suffix() const;   // after '+', empty when none

  // The type, a slash and the subtype with its suffix, without parameters.
  std::string_view essence() const;

  friend bool operator==(const MediaType& a, const MediaType& b) {
    return a.text == b.text;
  }
};

// Parses `input`. Returns nothing when it is not a media type: missing or
// empty type or subtype, characters outside RFC 9110 token characters,
// a malformed parameter or quoted value. Never fails otherwise; allocates
// only the result.
std::optional<MediaType> parse(std::string_view input);

// A media type known to be valid, such as "text/plain"; asserts in debug
// builds when it is not.
MediaType fromKnown(std::string_view lowerCaseText);

}  // namespace platform::mediatype
