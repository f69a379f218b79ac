// Readers for Media RSS elements (media:group, media:content and their
// children) into media objects.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::mediarss {

// The readers work on elements in the Media RSS namespace inside any item or
// entry; they know nothing of the format around them. The caller keeps one
// entry-level MediaObject for the elements outside groups and decides at the
// end of the item whether to attach it.
//
// Failures are FeedError::Xml from the element reader and "unsupported
// content type" from a title or description with an unknown `type`; every
// malformed number, duration, URL or media type only leaves a field absent.

// A media:group: a fresh object filled by readMediaElement from each Media
// RSS child (other children are skipped). Always an object, possibly empty,
// unless it fails.
platform::Result<model::MediaObject, FeedError> readMediaGroup(
    xml::Element& group);

// Applies one Media RSS element to `object`: title and description replace,
// content, thumbnail, text and credit append, rating is copied into every
// content already present that has none, community replaces. Elements in
// other namespaces and unknown names (a nested group included) are skipped.
platform::Result<platform::Unit, FeedError> readMediaElement(
    xml::Element& element, model::MediaObject& object);

// The same for a caller that applies many elements to one object:
// `ratedUpTo` (0 for a fresh object) is the number of leading contents that
// were offered a rating already, kept by the caller between calls, so that a
// rating looks only at the contents added since the last one.
platform::Result<platform::Unit, FeedError> readMediaElement(
    xml::Element& element, model::MediaObject& object, size_t& ratedUpTo);

// media:title or media:description: `type` "plain" (the default) or "html";
// the trimmed inner markup. Any other type fails with "unsupported content
// type".
platform::Result<model::Text, FeedError> readMediaTextConstruct(
    xml::Element& element);

// media:content: appended to `object` only when its `url` is an absolute URL
// or resolves against the element's base URL; then its children are read
// (titles and descriptions only while the object has none, a rating for this
// content, other Media RSS children into `object`, so a nested content comes
// before the content holding it). Without a usable url nothing is read.
platform::Result<platform::Unit, FeedError> readMediaContent(
    xml::Element& element, model::MediaObject& object);
platform::Result<platform::Unit, FeedError> readMediaContent(
    xml::Element& element, model::MediaObject& object, size_t& ratedUpTo);

// media:thumbnail: nothing without `url` (kept as written); width, height and
// time when they parse. Reads only attributes.
std::optional<model::MediaThumbnail> readMediaThumbnail(
    const xml::Element& element);

// media:text: nothing without text; the trimmed text as text/html when the
// last `type` is "html", else text/plain, with start and end times when they
// parse. Never fails.
std::optional<model::MediaText> readMediaTimedText(xml::Element& element);

// media:rating: nothing without text; the text as written under `scheme`
// ("urn:simple" when absent). Never fails.
std::optional<model::MediaRating> readMediaRating(xml::Element& element);

// media:community: star ratings and statistics from its starRating and
// statistics children; every figure that does not parse stays absent.
// Fails only with FeedError::Xml.
platform::Result<model::MediaCommunity, FeedError> readMediaCommunity(
    xml::Element& element);

// Which entry-level media objects an item or entry keeps.
enum class KeepEntryMedia : uint8_t {
  WithContent,   // Atom: only with at least one media content
  WithAnyMedia,  // RSS: with a title, a description, or a content,
                 // thumbnail or text
};

// The Media RSS children of one item or entry: each group becomes a media
// object of its own, every other element goes into one entry-level object
// that the item's own readers (enclosures, iTunes) may add to as well. One
// collector serves the entries of a feed one after the other, each ended
// by finishInto; the entry-level object's lists keep their buffers from
// entry to entry.
class MediaCollector {
 public:
  // Reads one child of the item or entry; children outside the Media RSS
  // namespace are skipped. Fails as readMediaGroup and readMediaElement do.
  platform::Result<platform::Unit, FeedError> read(xml::Element& child);

  // The entry-level object under construction.
  model::MediaObject& entryObject() { return entryObject_; }

  // Appends the groups in document order, then the entry-level object when
  // `keep` says it is worth keeping.
  void finishInto(std::vector<model::MediaObject>& media, KeepEntryMedia keep);

 private:
  std::vector<model::MediaObject> groups_;
  model::MediaObject entryObject_;
  size_t ratedUpTo_ = 0;  // see readMediaElement
};

}  // namespace feed::parser::mediarss
