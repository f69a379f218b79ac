// Readers for Media RSS elements into media objects.
#include "feed/parser/mediarss/media_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/common/children.h"
#include "feed/parser/common/entry_lists.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "feed/parser/util/dates.h"
#include "platform/mediatype/mediatype.h"
#include "platform/numbers/numbers.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::mediarss {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

void readCredit(xml::Element& element, model::MediaObject& object) {
  if (std::optional<std::string_view> text = element.text()) {
    object.credits.push_back(model::MediaCredit{std::string(*text)});
  }
}

// The attributes of a media:content; nothing when it has no usable url,
// in which case neither it nor its children are read.
std::optional<model::MediaContent> contentFromAttributes(
    const xml::Element& element) {
  model::MediaContent content;
  for (const xml::Attribute& attribute : element.attributes) {
    std::string_view name = attribute.name;
    std::string_view value = attribute.value;
    if (name == "url") {
      content.url = common::absoluteUrl(value, element.baseUri.get());
    } else if (name == "type") {
      if (auto type = platform::mediatype::parse(value)) {
        content.contentType = std::move(*type);
      }
    } else if (name == "width") {
      if (auto width = platform::numbers::parseUnsigned32(value)) {
        content.width = *width;
      }
    } else if (name == "height") {
      if (auto height = platform::numbers::parseUnsigned32(value)) {
        content.height = *height;
      }
    } else if (name == "fileSize") {
      if (auto size = platform::numbers::parseUnsigned64(value)) {
        content.size = *size;
      }
    } else if (name == "duration") {
      // Whole seconds only: clock forms such as 1:30 are not read here.
      if (auto seconds = platform::numbers::parseUnsigned64(value)) {
        content.duration = model::Duration{*seconds, 0};
      }
    }
  }
  if (!content.url) return std::nullopt;
  return content;
}

}  // namespace

Result<model::MediaObject, FeedError> readMediaGroup(xml::Element& group) {
  model::MediaObject object;
  size_t ratedUpTo = 0;
  auto walked = common::forEachChild(group, [&](xml::Element& child) {
    return readMediaElement(child, object, ratedUpTo);
  });
  if (!walked) return Err(std::move(walked).error());
  return object;
}

Result<Unit, FeedError> readMediaElement(xml::Element& element,
                                         model::MediaObject& object) {
  // Every content before index 0 has a rating: the mark is always safe.
  size_t ratedUpTo = 0;
  return readMediaElement(element, object, ratedUpTo);
}

Result<Unit, FeedError> readMediaElement(xml::Element& element,
                                         model::MediaObject& object,
                                         size_t& ratedUpTo) {
  if (element.ns != xml::XmlNs::MediaRss) return Unit{};
  std::string_view name = element.name;
  if (name == "title" || name == "description") {
    auto text = readMediaTextConstruct(element);
    if (!text) return Err(std::move(text).error());
    (name == "title" ? object.title : object.description) =
        std::move(text).value();
  } else if (name == "content") {
    return readMediaContent(element, object, ratedUpTo);
  } else if (name == "thumbnail") {
    if (auto thumbnail = readMediaThumbnail(element)) {
      object.thumbnails.push_back(std::move(*thumbnail));
    }
  } else if (name == "text") {
    if (auto text = readMediaTimedText(element)) {
      object.texts.push_back(std::move(*text));
    }
  } else if (name == "credit") {
    readCredit(element, object);
  } else if (name == "rating") {
    // A rating applies to the contents read so far that carry none of
    // their own; the object itself has no rating.
    // Contents before `ratedUpTo` were offered a rating already and so all
    // have one; only the later ones are looked at, which keeps many ratings
    // after many contents linear.
    // Each copy is charged: one long rating after many contents would
    // otherwise build text quadratic in the document's size.
    if (auto rating = readMediaRating(element)) {
      size_t unrated = 0;
      for (size_t i = ratedUpTo; i < object.content.size(); ++i) {
        if (!object.content[i].rating) ++unrated;
      }
      const size_t copyBytes = rating->urn.size() + rating->value.size();
      if (auto error = element.chargeText(unrated * copyBytes)) {
        return Err(fromXml(std::move(*error)));
      }
      for (size_t i = ratedUpTo; i < object.content.size(); ++i) {
        model::MediaContent& content = object.content[i];
        if (!content.rating) content.rating = *rating;
      }
      ratedUpTo = object.content.size();
    }
  } else if (name == "community") {
    auto community = readMediaCommunity(element);
    if (!community) return Err(std::move(community).error());
    object.community = std::move(community).value();
  }
  return Unit{};
}

Result<model::Text, FeedError> readMediaTextConstruct(xml::Element& element) {
  std::string_view type = element.attribute("type").value_or("plain");
  model::Text text;
  xml::MarkupMode mode;
  if (type == "plain") {
    text.contentType = platform::mediatype::fromKnown("text/plain");
    mode = xml::MarkupMode::Text;
  } else if (type == "html") {
    text.contentType = platform::mediatype::fromKnown("text/html");
    mode = xml::MarkupMode::Html;
  } else if (element.recovering()) {
    text.contentType = common::recoveredTextType(element, type);
    mode = text.contentType.essence() == "text/html" ? xml::MarkupMode::Html
                                                     : xml::MarkupMode::Text;
  } else {
    return Err(
        FeedError::unsupportedContentType(std::string(type), element.offset));
  }
  auto markup = common::readMarkup(element, mode);
  if (!markup) return Err(fromXml(std::move(markup).error()));
  text.content = std::move(markup).value();
  common::trimInPlace(text.content);
  return text;
}

Result<Unit, FeedError> readMediaContent(xml::Element& element,
                                         model::MediaObject& object) {
  size_t ratedUpTo = 0;
  return readMediaContent(element, object, ratedUpTo);
}

Result<Unit, FeedError> readMediaContent(xml::Element& element,
                                         model::MediaObject& object,
                                         size_t& ratedUpTo) {
  std::optional<model::MediaContent> outer = contentFromAttributes(element);
  if (!outer) return Unit{};

  // Contents may nest without bound, so they are walked with a stack of
  // open contents instead of by recursion: a content is appended when its
  // end tag is reached, which puts a nested one before its container. The
  // outermost one stays out of the stack, so that the usual content, with
  // no content inside, allocates no stack.
  struct Open {
    xml::ChildIterator children;
    model::MediaContent content;
  };
  Open outermost{element.children(), std::move(*outer)};
  std::vector<Open> nested;
  for (;;) {
    Open& current = nested.empty() ? outermost : nested.back();
    auto next = current.children.next();
    if (!next) return Err(fromXml(std::move(next).error()));
    if (!next.value()) {
      object.content.push_back(std::move(current.content));
      if (nested.empty()) return Unit{};
      nested.pop_back();
      continue;
    }
    xml::Element& child = *next.value();
    if (child.ns != xml::XmlNs::MediaRss) continue;
    std::string_view name = child.name;
    if (name == "content") {
      if (auto inner = contentFromAttributes(child)) {
        nested.push_back(Open{child.children(), std::move(*inner)});
      }
    } else if (name == "title" || name == "description") {
      // The first title or description of the object wins over those
      // inside its contents.
      model::Boxed<model::Text>& slot =
          name == "title" ? object.title : object.description;
      if (slot) continue;
      auto text = readMediaTextConstruct(child);
      if (!text) return Err(std::move(text).error());
      slot = std::move(text).value();
    } else if (name == "text") {
      if (auto text = readMediaTimedText(child)) {
        object.texts.push_back(std::move(*text));
      }
    } else if (name == "credit") {
      readCredit(child, object);
    } else if (name == "rating") {
      current.content.rating = readMediaRating(child);
    } else {
      auto applied = readMediaElement(child, object, ratedUpTo);
      if (!applied) return applied;
    }
  }
}

std::optional<model::MediaThumbnail> readMediaThumbnail(
    const xml::Element& element) {
  std::optional<std::string> url;
  model::MediaThumbnail thumbnail;
  for (const xml::Attribute& attribute : element.attributes) {
    std::string_view name = attribute.name;
    if (name == "url") {
      url = attribute.value;
    } else if (name == "width") {
      if (auto width = platform::numbers::parseUnsigned32(attribute.value)) {
        thumbnail.image.width = *width;
      }
    } else if (name == "height") {
      if (auto height = platform::numbers::parseUnsigned32(attribute.value)) {
        thumbnail.image.height = *height;
      }
    } else if (name == "time") {
      if (auto time = util::parseDuration(attribute.value)) {
        thumbnail.time = *time;
      }
    }
  }
  if (!url) return std::nullopt;
  thumbnail.image.uri = std::move(*url);
  return thumbnail;
}

std::optional<model::MediaText> readMediaTimedText(xml::Element& element) {
  std::string_view type;  // empty: no choice, which reads as plain text
  model::MediaText line;
  for (const xml::Attribute& attribute : element.attributes) {
    std::string_view name = attribute.name;
    if (name == "type") {
      type = attribute.value;
    } else if (name == "start") {
      if (auto start = util::parseDuration(attribute.value)) {
        line.startTime = *start;
      }
    } else if (name == "end") {
      if (auto end = util::parseDuration(attribute.value)) {
        line.endTime = *end;
      }
    }
  }
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  line.text.contentType = platform::mediatype::fromKnown(
      type == "html" ? "text/html" : "text/plain");
  line.text.content = std::string(platform::unicode::trimWhiteSpace(*text));
  return line;
}

std::optional<model::MediaRating> readMediaRating(xml::Element& element) {
  std::string urn(element.attribute("scheme").value_or("urn:simple"));
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  return model::MediaRating{std::move(urn), std::string(*text)};
}

Result<model::MediaCommunity, FeedError> readMediaCommunity(
    xml::Element& element) {
  model::MediaCommunity community;
  auto setCount = [](std::optional<uint64_t>& field,
                     std::optional<std::string_view> value) {
    if (!value) return;
    if (auto count = platform::numbers::parseUnsigned64(*value)) {
      field = *count;
    }
  };
  auto walked = common::forEachChild(
      element, [&](xml::Element& child) -> Result<Unit, FeedError> {
        if (child.ns != xml::XmlNs::MediaRss) return Unit{};
        if (child.name == "starRating") {
          if (auto average = child.attribute("average")) {
            if (auto value = platform::numbers::parseDouble(*average)) {
              community.starsAvg = *value;
            }
          }
          setCount(community.starsCount, child.attribute("count"));
          setCount(community.starsMin, child.attribute("min"));
          setCount(community.starsMax, child.attribute("max"));
        } else if (child.name == "statistics") {
          setCount(community.statsViews, child.attribute("views"));
          setCount(community.statsFavorites, child.attribute("favorites"));
        }
        return Unit{};
      });
  if (!walked) return Err(std::move(walked).error());
  return community;
}

Result<Unit, FeedError> MediaCollector::read(xml::Element& child) {
  if (child.ns != xml::XmlNs::MediaRss) return Unit{};
  if (child.name == "group") {
    auto group = readMediaGroup(child);
    if (!group) return Err(std::move(group).error());
    groups_.push_back(std::move(group).value());
    return Unit{};
  }
  return readMediaElement(child, entryObject_, ratedUpTo_);
}

namespace {

// Gives `spare`, an empty list, the buffer of `list`, and leaves in `list`
// its items moved into a list of their exact size, or none unless
// `keepItems`.
template <typename T>
void reuseBuffer(std::vector<T>& list, std::vector<T>& spare, bool keepItems) {
  spare.swap(list);
  if (keepItems) common::moveItemsInto(spare, list);
  spare.clear();
}

}  // namespace

void MediaCollector::finishInto(std::vector<model::MediaObject>& media,
                                KeepEntryMedia keep) {
  const model::MediaObject& o = entryObject_;
  const bool kept = keep == KeepEntryMedia::WithContent
                        ? !o.content.empty()
                        : o.title || o.description || !o.content.empty() ||
                              !o.thumbnails.empty() || !o.texts.empty();
  if (media.empty() && !kept) {
    // The groups alone: their list becomes the entry's as it is.
    media.swap(groups_);
  } else {
    media.reserve(media.size() + groups_.size() + (kept ? 1 : 0));
    for (model::MediaObject& group : groups_) media.push_back(std::move(group));
  }
  groups_.clear();
  model::MediaObject object = std::move(entryObject_);
  entryObject_ = model::MediaObject();
  // The lists' buffers stay with the collector for the next entry to fill;
  // a kept object takes its items in lists of their exact size.
  reuseBuffer(object.content, entryObject_.content, kept);
  reuseBuffer(object.thumbnails, entryObject_.thumbnails, kept);
  reuseBuffer(object.texts, entryObject_.texts, kept);
  reuseBuffer(object.credits, entryObject_.credits, kept);
  if (kept) media.push_back(std::move(object));
  ratedUpTo_ = 0;
}

}  // namespace feed::parser::mediarss
