// Single RSS 2.0 elements: contacts, categories, generator, image,
// enclosure.
#include "feed/parser/rss2/elements.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/common/children.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "platform/mediatype/mediatype.h"
#include "platform/numbers/numbers.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::rss2 {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// The RSS 2.0 limits of a channel image (88 by 31 by default).
constexpr uint32_t kMaxImageWidth = 144;
constexpr uint32_t kMaxImageHeight = 400;

// A size within 1..max; anything else leaves `field` as it was.
void readSize(xml::Element& element, uint32_t max,
              std::optional<uint32_t>& field) {
  std::optional<std::string_view> text = element.text();
  if (!text) return;
  std::optional<uint32_t> value = platform::numbers::parseUnsigned32(*text);
  // An out-of-range size is ignored, not clamped: for a width, "144" is stored, while "0" and
  // "145" leave `field` alone. A bad repeat of the element therefore cannot erase an earlier good
  // value.
  if (value && *value >= 1 && *value <= max) field = *value;
}

// An address as RSS writes it: no white space inside and an '@'; a leading
// "mailto:" (any case) is dropped. Nothing for anything else.
std::optional<std::string_view> mailAddress(std::string_view text) {
  text = platform::unicode::trimWhiteSpace(text);
  constexpr std::string_view kMailto = "mailto:";
  // The size test keeps `text[i]` in range. A bare "mailto:" is not stripped, and fails below for
  // want of an '@'.
  if (text.size() > kMailto.size()) {
    bool isMailto = true;
    for (size_t i = 0; i < kMailto.size() && isMailto; ++i) {
      const char c = text[i];
      isMailto = (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == kMailto[i];
    }
    if (isMailto) text.remove_prefix(kMailto.size());
  }
  if (text.find('@') == std::string_view::npos) return std::nullopt;
  if (text.find_first_of(" \t\r\n") != std::string_view::npos) {
    return std::nullopt;
  }
  return text;
}

// "address (Name)", as the RSS 2.0 examples write an author, or
// "Name <address>", as mail headers do (RFC 5322 section 3.4, with the
// quotes of a quoted display name dropped). Nothing for any other text, or
// when the name is empty.
std::optional<model::Person> parseNamedAddress(std::string_view text) {
  text = platform::unicode::trimWhiteSpace(text);
  std::string_view address;
  std::string_view name;
  if (text.ends_with(')')) {
    // The first '(' opens the name, so a name may hold parentheses.
    const size_t open = text.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    address = text.substr(0, open);
    name = text.substr(open + 1, text.size() - open - 2);
  } else if (text.ends_with('>')) {
    // The last '<' opens the address, so a display name may itself contain one.
    const size_t open = text.rfind('<');
    if (open == std::string_view::npos) return std::nullopt;
    name = platform::unicode::trimWhiteSpace(text.substr(0, open));
    // The size test stops a lone quote from counting as both the opening and the closing one. Only
    // the outer pair goes; backslash escapes inside stay as written.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
      name = name.substr(1, name.size() - 2);
    }
    address = text.substr(open + 1, text.size() - open - 2);
  } else {
    return std::nullopt;
  }
  std::optional<std::string_view> email = mailAddress(address);
  // The name from parentheses is still untrimmed, and removing quotes can expose new white space.
  // A name of only spaces becomes empty here and is refused.
  name = platform::unicode::trimWhiteSpace(name);
  if (!email || name.empty()) return std::nullopt;
  model::Person person;
  person.name = std::string(name);
  person.email = std::string(*email);
  return person;
}

}  // namespace

std::optional<model::Person> readRoleContact(std::string_view role,
                                             xml::Element& element) {
  std::optional<std::string> email = common::readTextCopy(element);
  if (!email) return std::nullopt;
  // The person returned holds its own copies, so nothing in it points into the local `email`.
  if (std::optional<model::Person> named = parseNamedAddress(*email)) {
    return named;
  }
  model::Person person;
  person.name = std::string(platform::unicode::trimWhiteSpace(role));
  person.email = std::move(email);
  return person;
}

std::optional<model::Category> readRssCategory(xml::Element& element) {
  std::optional<std::string_view> domain = element.attribute("domain");
  model::Category category;
  if (domain) category.scheme = std::string(*domain);
  auto markup = element.innerMarkup(xml::MarkupMode::Text);
  // A read failure is not passed on as an error: the caller just gets no category, and the item
  // reader carries on.
  if (!markup) return std::nullopt;
  category.term = std::move(markup).value();
  common::trimInPlace(category.term);
  return category;
}

std::optional<model::Generator> readRssGenerator(xml::Element& element) {
  std::optional<std::string_view> uri;
  // There is no early exit, which is what makes the last `uri` win.
  for (const xml::Attribute& attribute : element.attributes) {
    if (attribute.name == "uri") uri = attribute.value;
  }
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  model::Generator generator;
  generator.content = std::string(platform::unicode::trimWhiteSpace(*text));
  if (uri) generator.uri = std::string(*uri);
  return generator;
}

Result<std::optional<model::Image>, FeedError> readRssImage(
    xml::Element& element) {
  model::Image image;
  auto walked = common::forEachChild(
      element, [&](xml::Element& child) -> Result<Unit, FeedError> {
        if (child.ns != xml::XmlNs::Rss10 && child.ns != xml::XmlNs::Rss20) {
          return Unit{};
        }
        // The shared rule sees each child first; the names below are tried only when it returns
        // false.
        if (common::readRssImageChild(child, image)) return Unit{};
        std::string_view name = child.name;
        if (name == "width") {
          readSize(child, kMaxImageWidth, image.width);
        } else if (name == "height") {
          readSize(child, kMaxImageHeight, image.height);
        } else if (name == "description") {
          // Unlike the sizes, a repeated description replaces the earlier one, even when it has no
          // text.
          image.description = common::readTextCopy(child);
        }
        return Unit{};
      });
  if (!walked) return Err(std::move(walked).error());
  // Checked only after the walk, since the url may follow the other children.
  if (image.uri.empty()) return std::optional<model::Image>();
  return std::optional<model::Image>(std::move(image));
}

void readRssEnclosure(const xml::Element& element, model::MediaObject& media) {
  model::MediaContent content;
  for (const xml::Attribute& attribute : element.attributes) {
    std::string_view name = attribute.name;
    if (name == "url") {
      content.url = common::absoluteUrl(attribute.value, element.baseUri.get());
    } else if (name == "type") {
      // A type that does not parse is left unset, and the enclosure is still kept.
      if (auto type = platform::mediatype::parse(attribute.value)) {
        content.contentType = std::move(*type);
      }
    } else if (name == "length") {
      content.size = platform::numbers::parseUnsigned64(attribute.value);
    }
  }
  // Attributes come in any order, so the url is tested after the loop. Appending lets several
  // enclosures of one item gather in the same media object.
  if (content.url) media.content.push_back(std::move(content));
}

}  // namespace feed::parser::rss2
