// Readers for the Atom constructs: text, content, person, link, category,
// image, generator.
#include "feed/parser/atom/constructs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "platform/mediatype/mediatype.h"
#include "platform/numbers/numbers.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::atom {

namespace {

using platform::Err;
using platform::Result;

// The pointer is borrowed from the element, so it must not be kept beyond the element's own hold
// on its base. The link and image readers pass it on as it is, without a null test.
const platform::url::Url* baseOf(const xml::Element& element) {
  return element.baseUri.get();
}

// A text construct's content type and how its child markup is written.
struct TextConstructType {
  // The two members are chosen together: the mode must produce markup that the content type
  // describes, so a new case has to set both.
  model::MediaType contentType;
  xml::MarkupMode mode;
};

// The text-construct types of RFC 4287 section 3.1.1, byte for byte: no
// case folding and no trimming, so "TEXT" and "" are unsupported.
std::optional<TextConstructType> textConstructType(
    std::optional<std::string_view> type) {
  // A missing `type` counts as "text". Nothing is therefore returned only when the attribute is
  // present, and typedMarkup and readAtomContent rely on that when they dereference the type after
  // a failed lookup.
  if (!type || *type == "text") {
    return TextConstructType{platform::mediatype::fromKnown("text/plain"),
                             xml::MarkupMode::Text};
  }
  // Both names give text/html, so the model does not record which of them the feed used.
  if (*type == "html" || *type == "xhtml") {
    return TextConstructType{platform::mediatype::fromKnown("text/html"),
                             xml::MarkupMode::Html};
  }
  return std::nullopt;
}

// The whole content as markup, trimmed.
Result<std::string, FeedError> trimmedMarkup(xml::Element& element,
                                             xml::MarkupMode mode) {
  auto markup = element.innerMarkup(mode);
  if (!markup) return Err(fromXml(std::move(markup).error()));
  return common::trimmed(std::move(markup).value());
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. For "text/xml" and "/xml", 8 - 4 = 4 and the tail from index 4 matches.
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// The value of one base64 digit (RFC 4648 section 4), or -1.
int base64Digit(char c) {
  // Each range is shifted to follow the one before it: capitals give 0 to 25, small letters 26 to
  // 51, decimal digits 52 to 61. So 'b' is 1 + 26 = 27.
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes base64 text, skipping the ASCII white space that line breaks put
// into it (RFC 2045 section 6.8); '=' ends the data. Nothing when another
// character appears or the digits leave bits over.
std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);  // at most three bytes per four digits
  // `bits` collects six bits per digit with the earliest digit highest, and `count` says how many
  // digits it holds. Both are reset after every fourth digit, so at most 24 of the 32 bits are in
  // use.
  uint32_t bits = 0;
  int count = 0;
  size_t at = 0;
  // The loop stops at the first '=' and leaves `at` there, so that the last loop can check what
  // follows the data.
  for (; at < text.size() && text[at] != '='; ++at) {
    char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    int digit = base64Digit(c);
    if (digit < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(digit);
    // Four digits make 24 bits, written as three bytes from the top. "TWFu" has the digits 19, 22,
    // 5 and 46, which join to 0x4D616E, the bytes "Man".
    if (++count == 4) {
      out += static_cast<char>((bits >> 16) & 0xFF);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // Two digits give one byte, three give two; one alone is not base64.
  if (count == 1) return std::nullopt;
  // Two digits hold 12 bits: the upper eight are the byte and the lower four are dropped. "TQ=="
  // gives 19 * 64 + 16 = 1232, and 1232 >> 4 = 77, which is 'M'.
  if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
  if (count == 3) {
    // Three digits hold 18 bits: two bytes and two dropped bits. "TWE=" gives 79236; shifted by 10
    // that is 77, 'M', and shifted by 2 its low byte is 97, 'a'.
    out += static_cast<char>((bits >> 10) & 0xFF);
    out += static_cast<char>((bits >> 2) & 0xFF);
  }
  // After the first '=' only more '=' and white space may follow, so "TQ==TQ==" gives nothing. The
  // number of '=' is not checked: "TQ", "TQ=" and "TQ==" decode alike.
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (c != '=' && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      return std::nullopt;
    }
  }
  return out;
}

// The media type of an Atom 0.3 content construct's `type` and how its
// child markup is written, or nothing when the type is none.
std::optional<TextConstructType> atom03Type(
    std::optional<std::string_view> type) {
  if (!type) return textConstructType(type);
  std::optional<model::MediaType> parsed = platform::mediatype::parse(*type);
  // A value that does not parse as a media type still gets its chance as one of the short names
  // "text", "html" and "xhtml".
  if (!parsed) return textConstructType(type);
  // This test must stay ahead of the XML one, whose suffix check would otherwise claim
  // application/xhtml+xml and label it text/xml.
  if (parsed->essence() == "application/xhtml+xml") {
    return textConstructType("xhtml");
  }
  // Every XML type that gets here is reported as text/xml, so the specific type, such as
  // image/svg+xml, is not kept.
  if (parsed->suffix() == "xml" || parsed->subtype() == "xml") {
    return TextConstructType{platform::mediatype::fromKnown("text/xml"),
                             xml::MarkupMode::Xml};
  }
  // Computed before the return statement because that moves `*parsed` away; asking for the essence
  // afterwards would read a moved-from value.
  const bool html = parsed->essence() == "text/html";
  return TextConstructType{
      std::move(*parsed), html ? xml::MarkupMode::Html : xml::MarkupMode::Text};
}

}  // namespace

namespace {

// The media type that `typeOf` gives the element's `type` attribute, and
// its trimmed content as markup; "unsupported content type" when `typeOf`
// gives nothing.
template <typename TypeOf>
Result<model::Text, FeedError> typedMarkup(xml::Element& element,
                                           TypeOf typeOf) {
  std::optional<std::string_view> type = element.attribute("type");
  std::optional<TextConstructType> textType = typeOf(type);
  if (!textType) {
    // Dereferencing `type` relies on `typeOf` accepting a missing attribute, as textConstructType
    // and atom03Type both do. Another function passed here must do the same.
    return Err(
        FeedError::unsupportedContentType(std::string(*type), element.offset));
  }
  auto content = trimmedMarkup(element, textType->mode);
  if (!content) return Err(std::move(content).error());
  model::Text text;
  text.contentType = std::move(textType->contentType);
  text.content = std::move(content).value();
  return text;
}

}  // namespace

// The strict table applies here: a full media type such as "text/plain" is an error, while
// readAtom03Text accepts it.
Result<model::Text, FeedError> readAtomText(xml::Element& element) {
  return typedMarkup(element, textConstructType);
}

// The cases run from the narrowest to the widest: text-construct names, then XML types, then
// whatever else parses as a media type. The first match returns, so their order decides how the
// body is read.
Result<model::Content, FeedError> readAtomContent(xml::Element& element) {
  model::Content content;
  // Out-of-line content (RFC 4287 section 4.1.3.2): the element is empty and
  // `src` says where the content lives.
  if (std::optional<std::string_view> src = element.attribute("src")) {
    // Recording `src` does not end the read; the type is still worked out below and the content
    // type set from it.
    content.src = common::linkFromHref(*src, baseOf(element));
  }
  std::optional<std::string_view> type = element.attribute("type");

  // A missing type is handled in this branch, which is why the code below can dereference `type`
  // without a test.
  if (std::optional<TextConstructType> textType = textConstructType(type)) {
    auto body = trimmedMarkup(element, textType->mode);
    if (!body) return Err(std::move(body).error());
    content.body = std::move(body).value();
    content.contentType = std::move(textType->contentType);
    return content;
  }

  // XML media types (RFC 7303): the content is inline markup.
  if (endsWith(*type, "+xml") || endsWith(*type, "/xml")) {
    auto body = trimmedMarkup(element, xml::MarkupMode::Xml);
    if (!body) return Err(std::move(body).error());
    content.body = std::move(body).value();
    content.contentType = platform::mediatype::fromKnown("text/xml");
    return content;
  }

  std::optional<model::MediaType> mediaType = platform::mediatype::parse(*type);
  if (!mediaType) {
    return Err(
        FeedError::unsupportedContentType(std::string(*type), element.offset));
  }
  content.contentType = std::move(*mediaType);
  // Inline content of another media type is text (base64 for binary types,
  // section 4.1.3.3); an element without text is out-of-line content and
  // keeps no body.
  if (std::optional<std::string_view> text = element.text()) {
    // The text is stored as text() gives it, with no call to trimmed and no base64 decoding,
    // unlike the branches above and the Atom 0.3 reader.
    content.body = std::string(*text);
  }
  return content;
}

// Reads the content through typedMarkup with the Atom 0.3 type rules, then decodes base64 in
// place. `text` refers into `read`, so the change reaches the returned result.
Result<model::Text, FeedError> readAtom03Text(xml::Element& element) {
  auto read = typedMarkup(element, atom03Type);
  if (!read) return read;
  model::Text& text = read.value();
  // Base64 of a binary type stays as written, as Atom 1.0 keeps it.
  const bool textual = text.contentType.type() == "text";
  // A missing `type` has become text/plain by now, so it counts as textual. The "base64"
  // comparison is exact, and a missing `mode` leaves the content alone.
  if (textual && element.attribute("mode") == "base64") {
    std::optional<std::string> decoded = decodeBase64(text.content);
    // The decoded bytes replace the content only if decoding succeeds and all of them are valid
    // UTF-8. Otherwise the written text stays and no error is raised. Trimming took place before
    // decoding, so white space inside the decoded text survives.
    if (decoded &&
        platform::unicode::validUtf8Length(*decoded) == decoded->size()) {
      text.content = std::move(*decoded);
    }
  }
  return read;
}

// Shares the type and base64 rules of readAtom03Text and moves its two results into a Content. No
// `src` is looked up here, unlike in readAtomContent.
Result<model::Content, FeedError> readAtom03Content(xml::Element& element) {
  auto text = readAtom03Text(element);
  if (!text) return Err(std::move(text).error());
  model::Content content;
  content.body = std::move(text.value().content);
  content.contentType = std::move(text.value().contentType);
  return content;
}

// Walks the children once, and a later child of the same name overrides an earlier one. A person
// without a usable name is still returned, as "unknown"; only an XML error makes the read fail.
Result<model::Person, FeedError> readAtomPerson(xml::Element& element,
                                                AtomVersion version) {
  model::Person person;
  person.name = "unknown";
  xml::ChildIterator children = element.children();
  for (;;) {
    auto next = children.next();
    if (!next) return Err(fromXml(std::move(next).error()));
    std::optional<xml::Element>& child = next.value();
    // An empty optional inside a successful result marks the end of the children, as distinct from
    // the error handled above.
    if (!child) break;
    std::string_view name = child->name;
    // Renaming "url" lets both versions share the code below. Atom 0.3 input may therefore use
    // either "url" or "uri", while for other versions "url" is skipped.
    if (version == AtomVersion::Atom03 && name == "url") name = "uri";
    if (name != "name" && name != "uri" && name != "email") continue;
    std::optional<std::string_view> text = child->text();
    if (name == "name") {
      // A name without text leaves the earlier value, so `<name>A</name><name/>` stays "A" and the
      // name never loses its default.
      if (text) person.name = std::string(*text);
    } else {
      std::optional<std::string>& field =
          name == "uri" ? person.uri : person.email;
      if (text) {
        field = std::string(*text);
      } else {
        // Here a later child without text clears the field: an email followed by an empty email
        // element ends with no email.
        field.reset();
      }
    }
  }
  return person;
}

// Only `href` is required; without it there is no link and no error. The other attributes are
// copied over what linkFromHref set up.
std::optional<model::Link> readAtomLink(const xml::Element& element) {
  std::optional<std::string_view> href = element.attribute("href");
  if (!href) return std::nullopt;
  model::Link link = common::linkFromHref(*href, baseOf(element));
  for (const xml::Attribute& attribute : element.attributes) {
    std::string_view name = attribute.name;
    if (name == "rel") {
      link.rel = attribute.value;
    } else if (name == "type") {
      link.mediaType = attribute.value;
    } else if (name == "title") {
      link.title = attribute.value;
    } else if (name == "hreflang") {
      link.hrefLang = attribute.value;
    } else if (name == "length") {
      link.length = platform::numbers::parseUnsigned64(attribute.value);
    }
  }
  // Runs after the loop so that a written `rel` wins. RFC 4287 makes "alternate" the meaning of a
  // link without one.
  if (!link.rel) link.rel = "alternate";
  return link;
}

std::optional<model::Category> readAtomCategory(const xml::Element& element) {
  std::optional<std::string_view> term = element.attribute("term");
  if (!term) return std::nullopt;
  model::Category category;
  // Only the term is trimmed; scheme and label are kept as written. An empty term still makes a
  // category, since just a missing attribute is turned away.
  category.term = std::string(platform::unicode::trimWhiteSpace(*term));
  if (std::optional<std::string_view> scheme = element.attribute("scheme")) {
    category.scheme = std::string(*scheme);
  }
  if (std::optional<std::string_view> label = element.attribute("label")) {
    category.label = std::string(*label);
  }
  return category;
}

std::optional<model::Image> readAtomImage(xml::Element& element) {
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  model::Image image;
  // The element's text is the address, resolved against the element's base.
  image.uri = common::resolveHref(*text, baseOf(element));
  return image;
}

std::optional<model::Generator> readAtomGenerator(xml::Element& element,
                                                  AtomVersion version) {
  std::optional<std::string_view> text = element.text();
  // The text is what makes a generator: without it the element is dropped, even if it carries a
  // URI or a version.
  if (!text) return std::nullopt;
  model::Generator generator;
  generator.content = std::string(platform::unicode::trimWhiteSpace(*text));
  // Exactly one attribute name is accepted per version, while readAtomPerson takes both spellings
  // for Atom 0.3.
  const std::string_view uriName =
      version == AtomVersion::Atom03 ? "url" : "uri";
  for (const xml::Attribute& attribute : element.attributes) {
    if (attribute.name == uriName) {
      generator.uri = attribute.value;
    } else if (attribute.name == "version") {
      generator.version = attribute.value;
    }
  }
  return generator;
}

namespace {

// The field is assigned only after a successful read, so an error leaves its earlier value in
// place, and a repeated element replaces the one before. `read` decides which version's rules
// apply.
template <typename ReadText>
Result<platform::Unit, FeedError> readTextInto(
    ReadText read, xml::Element& element, model::Boxed<model::Text>& field) {
  auto text = read(element);
  if (!text) return Err(std::move(text).error());
  field = std::move(text).value();
  return platform::Unit{};
}

}  // namespace

Result<platform::Unit, FeedError> readAtomTextInto(
    xml::Element& element, model::Boxed<model::Text>& field) {
  return readTextInto(readAtomText, element, field);
}

Result<platform::Unit, FeedError> readAtom03TextInto(
    xml::Element& element, model::Boxed<model::Text>& field) {
  return readTextInto(readAtom03Text, element, field);
}

// Appends only a person that was read to the end, so a failure leaves the list unchanged.
Result<platform::Unit, FeedError> readAtomPersonInto(
    xml::Element& element, std::vector<model::Person>& people,
    AtomVersion version) {
  auto person = readAtomPerson(element, version);
  if (!person) return Err(std::move(person).error());
  people.push_back(std::move(person).value());
  return platform::Unit{};
}

// Elements with other names are ignored, and a link without `href` or a category without `term`
// adds nothing, so the caller gets no sign of either.
void readAtomLinkOrCategory(const xml::Element& element,
                            std::vector<model::Link>& links,
                            std::vector<model::Category>& categories) {
  if (element.name == "link") {
    if (auto link = readAtomLink(element)) links.push_back(std::move(*link));
  } else if (element.name == "category") {
    if (auto category = readAtomCategory(element)) {
      categories.push_back(std::move(*category));
    }
  }
}

}  // namespace feed::parser::atom
