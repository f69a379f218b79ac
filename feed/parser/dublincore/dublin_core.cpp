// Dublin Core elements into feed and entry fields.
#include "feed/parser/dublincore/dublin_core.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/common/fields.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::dublincore {

namespace {

// The name is copied into a string the person owns, so it does not depend on how long the text
// behind the view lasts.
model::Person personNamed(std::string_view name) {
  model::Person person;
  person.name = std::string(platform::unicode::trimWhiteSpace(name));
  return person;
}

// dc:creator by its first text chunk; nothing without text.
void appendCreatorText(xml::Element& element,
                       std::vector<model::Person>& people) {
  // Only missing text is skipped: text of nothing but white space trims to nothing and still adds
  // a person, with an empty name.
  if (std::optional<std::string_view> text = element.text()) {
    people.push_back(personNamed(*text));
  }
}

}  // namespace

void readRss2ItemElement(xml::Element& element, model::Entry& entry) {
  std::string_view name = element.name;
  if (name == "creator") {
    // The whole content: a creator written with markup keeps it as text.
    auto markup = element.innerMarkup(xml::MarkupMode::Text);
    if (markup) {
      model::Person person;
      // The string is moved out of the result and then trimmed in place, which avoids a second
      // copy; the result must not be read after this.
      person.name = std::move(markup).value();
      common::trimInPlace(person.name);
      entry.authors.push_back(std::move(person));
    }
  } else if (name == "date") {
    // Assigned without a check, so the last of several dates wins: a valid one followed by an
    // unreadable one leaves the field empty.
    entry.published = common::readRssDate(element);
  }
}

void readRss1ChannelElement(xml::Element& element, model::Feed& feed) {
  std::string_view name = element.name;
  if (name == "date") {
    feed.published = common::readRssDate(element);
  } else if (name == "rights") {
    feed.rights = common::readPlainFirstText(element);
  } else if (name == "creator") {
    appendCreatorText(element, feed.authors);
  } else if (name == "language") {
    std::optional<std::string_view> text = element.text();
    // Not trimmed, so " en " keeps its spaces; an element without text clears a language set
    // earlier.
    feed.language = text ? std::optional<std::string>(*text) : std::nullopt;
  }
}

// Repeated elements differ by field: a later date or rights replaces the earlier one, creators add
// up, and the first description that yields a summary stays.
void readRss1ItemElement(xml::Element& element, model::Entry& entry) {
  std::string_view name = element.name;
  if (name == "date") {
    entry.published = common::readRssDate(element);
  } else if (name == "rights") {
    entry.rights = common::readPlainFirstText(element);
  } else if (name == "creator") {
    appendCreatorText(element, entry.authors);
  } else if (name == "description") {
    // The RSS description, when there is one, takes precedence.
    if (!entry.summary) entry.summary = common::readPlainFirstText(element);
  }
}

}  // namespace feed::parser::dublincore
