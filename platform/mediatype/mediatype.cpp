// Placeholder media-type parser; replaced by the real parser.
#include "platform/mediatype/mediatype.h"

namespace platform::mediatype {

std::string_view MediaType::type() const {
  std::string_view t(text);
  return t.substr(0, t.find('/'));
}
std::string_view MediaType::subtype() const { return {}; }
std::string_view MediaType::suffix() const { return {}; }
std::string_view MediaType::essence() const {
  std::string_view t(text);
  return t.substr(0, t.find(';'));
}
std::optional<MediaType> parse(std::string_view input) {
  return MediaType{std::string(input)};
}
MediaType fromKnown(std::string_view lowerCaseText) {
  return MediaType{std::string(lowerCaseText)};
}

}  // namespace platform::mediatype
