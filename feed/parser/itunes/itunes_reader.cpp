// iTunes podcast elements into feed fields and item media.
#include "feed/parser/itunes/itunes_reader.h"

#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/atom/constructs.h"
#include "feed/parser/common/children.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/util/dates.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::itunes {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// Trims before copying, and returns an owning string so that what the model keeps does not depend
// on a view into the reader's text.
std::string trimmedCopy(std::string_view text) {
  return std::string(platform::unicode::trimWhiteSpace(text));
}

}  // namespace

// Dispatches on the name alone and does not look at the namespace, so the caller must pass only
// iTunes elements.
Result<Unit, FeedError> readItunesChannelElement(xml::Element& element,
                                                 model::Feed& feed) {
  std::string_view name = element.name;
  if (name == "image") {
    // An RSS image, which replaces the logo, wins over this one.
    std::optional<std::string_view> href = element.attribute("href");
    // The first image with an href wins among several; one without an href leaves the logo open
    // for a later one.
    if (href && !feed.logo) {
      model::Image image;
      image.uri = std::string(*href);
      feed.logo = std::move(image);
    }
  } else if (name == "owner") {
    // Two layers to unwrap: a failed result ends the channel, while an empty optional is an
    // incomplete owner and is passed over.
    auto owner = readItunesOwner(element);
    if (!owner) return Err(std::move(owner).error());
    if (owner.value()) feed.contributors.push_back(std::move(*owner.value()));
  } else if (name == "author") {
    if (std::optional<std::string_view> text = element.text()) {
      model::Person author;
      author.name = trimmedCopy(*text);
      feed.authors.push_back(std::move(author));
    }
  } else if (name == "category") {
    if (std::optional<std::string_view> term = element.attribute("text")) {
      model::Category category;
      category.term = trimmedCopy(*term);
      feed.categories.push_back(std::move(category));
    }
  } else if (name == "explicit") {
    // Only the comparison is lower-cased: "True" matches and is stored as "True". A "false" stores
    // nothing, so a later "true" can still set the rating.
    std::optional<std::string_view> text = element.text();
    if (text && !feed.rating &&
        platform::unicode::toLowerDefault(*text) == "true") {
      feed.rating = model::MediaRating{"itunes", std::string(*text)};
    }
  }
  return Unit{};
}

Result<Unit, FeedError> readItunesItemElement(
    xml::Element& element, model::MediaObject& media,
    std::vector<model::Person>& authors) {
  std::string_view name = element.name;
  if (name == "title") {
    return atom::readAtomTextInto(element, media.title);
  }
  if (name == "summary") {
    return atom::readAtomTextInto(element, media.description);
  }
  if (name == "image") {
    // Unlike the channel's logo, every image with an href is kept, in document order.
    if (std::optional<std::string_view> href = element.attribute("href")) {
      model::MediaThumbnail thumbnail;
      thumbnail.image.uri = std::string(*href);
      media.thumbnails.push_back(std::move(thumbnail));
    }
  } else if (name == "author") {
    // The text serves twice, so the trimmed copy must be made before the move into the credit. "
    // Ann " gives the person "Ann" and the credit " Ann "; text of white space alone gives a
    // credit but no person.
    if (std::optional<std::string> text = common::readTextCopy(element)) {
      if (std::string trimmed = trimmedCopy(*text); !trimmed.empty()) {
        model::Person author;
        author.name = std::move(trimmed);
        authors.push_back(std::move(author));
      }
      media.credits.push_back(model::MediaCredit{std::move(*text)});
    }
  } else if (name == "duration") {
    if (std::optional<std::string_view> text = element.text()) {
      // A duration that does not parse leaves an earlier one in place; one that does replaces it.
      if (auto duration = util::parseDuration(*text)) {
        media.duration = *duration;
      }
    }
  }
  return Unit{};
}

Result<std::optional<model::Person>, FeedError> readItunesOwner(
    xml::Element& owner) {
  // Gathered apart and joined after the walk, so the two children may come in either order. When
  // one is repeated, the last counts.
  std::optional<std::string> name;
  std::optional<std::string> email;
  auto walked = common::forEachChild(
      owner, [&](xml::Element& child) -> Result<Unit, FeedError> {
        // A "name" or "email" from another namespace is passed over, and the walk goes on.
        if (child.ns != xml::XmlNs::ITunes) return Unit{};
        if (child.name == "name") {
          name = common::readTextCopy(child);
        } else if (child.name == "email") {
          email = common::readTextCopy(child);
        }
        return Unit{};
      });
  // The callback itself never fails, so an error here comes from the walk.
  if (!walked) return Err(std::move(walked).error());
  if (!name || !email) return std::optional<model::Person>();
  model::Person person;
  person.name = trimmedCopy(*name);
  person.email = std::move(email);
  return std::optional<model::Person>(std::move(person));
}

}  // namespace feed::parser::itunes
