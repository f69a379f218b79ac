// Media types (RFC 9110 section 8.3.1): parsing `type/subtype[+suffix]` with
// parameters, and the normalised text form handed to JavaScript.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::mediatype {

// A parsed media type. `text` is its text form: the parsed text with type,
// subtype, suffix, every parameter name and the value of a `charset`
// parameter in ASCII lower case, other parameter values as written. Nothing
// else changes: white space around ';' and quotes stay as written, so
// "Text/HTML ; Charset=\"UTF-8\"" has the text form
// "text/html ; charset=\"utf-8\"".
struct MediaType {
  std::string text;

  // The pieces, as views into `text` (lower case). They are found again on
  // each call (a scan of the first few bytes), which keeps the type a plain
  // string to copy.
  std::string_view type() const;
  std::string_view subtype() const;  // without the suffix
  std::string_view suffix() const;   // after the last '+', empty when none

  // The type, a slash and the subtype with its suffix, without parameters.
  std::string_view essence() const;

  // The value of the first `charset` parameter (lower case, a quoted string
  // unquoted), or nothing when there is none.
  std::optional<std::string> charset() const;

  friend bool operator==(const MediaType& a, const MediaType& b) {
    return a.text == b.text;
  }
};

// Parses `input` by the grammar of RFC 9110 section 8.3.1:
//   media-type = type "/" subtype *( OWS ";" OWS [ parameter ] )
//   parameter  = token "=" ( token / quoted-string )
// with tokens of RFC 9110 section 5.6.2 characters and quoted strings with
// quoted pairs (section 5.6.4). So empty parameters ("text/html;" and
// "a/b;;c=d") parse, as RFC 9110 allows them; white space is allowed only
// around ';', never around '=', before the type or after the last parameter.
// Returns nothing for anything else. Allocates only the result.
std::optional<MediaType> parse(std::string_view input);

namespace detail {

// The two ways of parse, so that tests and fuzzers can check that they read
// every text alike. parseUsualForm reads only the usual form, checked in one
// pass: a type, "/", a subtype and at most a charset parameter with a token
// value after ";" and an optional space ("audio/mpeg",
// "text/html; charset=UTF-8"); nothing for any other text. parseByGrammar
// walks the whole grammar.
std::optional<MediaType> parseUsualForm(std::string_view input);
std::optional<MediaType> parseByGrammar(std::string_view input);

}  // namespace detail

// A media type known to be valid and in its text form, such as
// "text/plain"; asserts in debug builds when it is not.
MediaType fromKnown(std::string_view lowerCaseText);

}  // namespace platform::mediatype
