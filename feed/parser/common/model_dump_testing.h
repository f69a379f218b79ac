// Test support: a one-line text dump of feed model records and a document
// fixture for reader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/feed.h"
#include "feed/xml/element_source.h"

namespace feed::testing {

// Every field of a record, absent ones included, so comparing the dumps of
// two records compares them field by field and a failure shows the whole
// difference.
inline std::string dump(const std::string& s) { return '"' + s + '"'; }
// The overload follows the field's exact type. A plain int converts equally well to each of the
// three number overloads and does not compile, so cast it first.
inline std::string dump(uint64_t n) { return std::to_string(n); }
inline std::string dump(uint32_t n) { return std::to_string(n); }
// Written with six digits after the point, so 4.5 reads 4.500000.
inline std::string dump(double d) { return std::to_string(d); }
// Left without quotes, which tells a media type from a string field holding the same characters.
inline std::string dump(const model::MediaType& t) { return t.text; }
// Seconds and nanoseconds are two whole numbers with a point between them, not a decimal fraction:
// 5 seconds and 7 nanoseconds give "@5.7".
inline std::string dump(const model::Timestamp& t) {
  return "@" + std::to_string(t.seconds) + "." + std::to_string(t.nanos);
}
inline std::string dump(const model::Duration& d) {
  return std::to_string(d.seconds) + "s" + std::to_string(d.nanos) + "ns";
}
// Declared first so that the list and optional dumps find them.
inline std::string dump(const model::Text& t);
// Calls inside the templates below see the overloads declared before them, and argument-dependent
// lookup searches feed::model, not this namespace. A new record type therefore needs its
// declaration here before it can stand in an optional, a Boxed or a vector.
inline std::string dump(const model::Link& l);
inline std::string dump(const model::Person& p);
inline std::string dump(const model::Category& c);
inline std::string dump(const model::Content& c);
inline std::string dump(const model::Image& i);
inline std::string dump(const model::Generator& g);
inline std::string dump(const model::MediaRating& r);
inline std::string dump(const model::MediaContent& c);
inline std::string dump(const model::MediaThumbnail& t);
inline std::string dump(const model::MediaText& t);
inline std::string dump(const model::MediaCredit& c);
inline std::string dump(const model::MediaCommunity& c);
inline std::string dump(const model::MediaObject& m);
inline std::string dump(const model::Entry& e);

template <typename T>
std::string dump(const std::optional<T>& value) {
  // The bare dash marks absence. A present string is quoted, so an empty one gives "" and one
  // holding a dash gives "-" with its quotes, and neither is taken for a missing value.
  return value ? dump(*value) : std::string("-");
}
template <typename T>
std::string dump(const model::Boxed<T>& value) {
  // An empty box gives the same dash as an empty optional, so expected and actual records read
  // alike in either kind of field.
  return value ? dump(*value) : std::string("-");
}
template <typename T>
std::string dump(const std::vector<T>& list) {
  // Items keep their order, so two lists with the same items in another order dump differently. An
  // empty list gives [].
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += dump(list[i]);
  }
  return out + "]";
}

inline std::string dump(const model::Text& t) {
  // Without a src, plain("a") dumps as Text(text/plain - "a").
  return "Text(" + dump(t.contentType) + " " + dump(t.src) + " " +
         dump(t.content) + ")";
}
inline std::string dump(const model::Link& l) {
  // The labels tell neighbouring fields apart when several are absent and would otherwise show as
  // a row of equal dashes.
  return "Link(" + dump(l.href) + " rel=" + dump(l.rel) +
         " type=" + dump(l.mediaType) + " lang=" + dump(l.hrefLang) +
         " title=" + dump(l.title) + " length=" + dump(l.length) + ")";
}
inline std::string dump(const model::Person& p) {
  return "Person(" + dump(p.name) + " " + dump(p.uri) + " " + dump(p.email) +
         ")";
}
inline std::string dump(const model::Category& c) {
  return "Category(" + dump(c.term) + " " + dump(c.scheme) + " " +
         dump(c.label) + ")";
}
inline std::string dump(const model::Content& c) {
  return "Content(" + dump(c.body) + " " + dump(c.contentType) + " " +
         dump(c.length) + " src=" + dump(c.src) + ")";
}
inline std::string dump(const model::Image& i) {
  // Width and height are joined by an x, as in 88x31; an absent one leaves its dash in that place.
  return "Image(" + dump(i.uri) + " " + dump(i.title) + " " + dump(i.link) +
         " " + dump(i.width) + "x" + dump(i.height) + " " +
         dump(i.description) + ")";
}
inline std::string dump(const model::Generator& g) {
  return "Generator(" + dump(g.content) + " " + dump(g.uri) + " " +
         dump(g.version) + ")";
}
inline std::string dump(const model::MediaRating& r) {
  return "Rating(" + dump(r.urn) + " " + dump(r.value) + ")";
}
inline std::string dump(const model::MediaContent& c) {
  return "MediaContent(" + dump(c.url) + " " + dump(c.contentType) +
         " h=" + dump(c.height) + " w=" + dump(c.width) +
         " d=" + dump(c.duration) + " size=" + dump(c.size) + " " +
         dump(c.rating) + ")";
}
inline std::string dump(const model::MediaThumbnail& t) {
  return "Thumbnail(" + dump(t.image) + " t=" + dump(t.time) + ")";
}
inline std::string dump(const model::MediaText& t) {
  return "MediaText(" + dump(t.text) + " " + dump(t.startTime) + " " +
         dump(t.endTime) + ")";
}
inline std::string dump(const model::MediaCredit& c) {
  return "Credit(" + dump(c.entity) + ")";
}
inline std::string dump(const model::MediaCommunity& c) {
  return "Community(avg=" + dump(c.starsAvg) + " count=" + dump(c.starsCount) +
         " min=" + dump(c.starsMin) + " max=" + dump(c.starsMax) +
         " views=" + dump(c.statsViews) + " favs=" + dump(c.statsFavorites) +
         ")";
}
inline std::string dump(const model::MediaObject& m) {
  // The nested lists and records go through the templates above, so one media object unfolds into
  // its contents, thumbnails, texts and credits on the same line.
  return "Media(title=" + dump(m.title) + " content=" + dump(m.content) +
         " duration=" + dump(m.duration) + " thumbnails=" + dump(m.thumbnails) +
         " texts=" + dump(m.texts) + " description=" + dump(m.description) +
         " community=" + dump(m.community) + " credits=" + dump(m.credits) +
         ")";
}
inline std::string dump(const model::Entry& e) {
  // A field added to the model must be added to its dump as well, or two records that differ in
  // that field alone compare as equal.
  return "Entry(id=" + dump(e.id) + " title=" + dump(e.title) +
         " updated=" + dump(e.updated) + " authors=" + dump(e.authors) +
         " content=" + dump(e.content) + " links=" + dump(e.links) +
         " summary=" + dump(e.summary) + " categories=" + dump(e.categories) +
         " contributors=" + dump(e.contributors) +
         " published=" + dump(e.published) + " source=" + dump(e.source) +
         " rights=" + dump(e.rights) + " media=" + dump(e.media) + ")";
}
inline std::string dump(const model::Feed& f) {
  // The feed type has no overload of its own and appears as the number of its enumerator, so
  // reordering that enum changes the dump.
  return "Feed(type=" + std::to_string(static_cast<int>(f.feedType)) +
         " id=" + dump(f.id) + " title=" + dump(f.title) +
         " updated=" + dump(f.updated) + " authors=" + dump(f.authors) +
         " description=" + dump(f.description) + " links=" + dump(f.links) +
         " categories=" + dump(f.categories) +
         " contributors=" + dump(f.contributors) +
         " generator=" + dump(f.generator) + " icon=" + dump(f.icon) +
         " language=" + dump(f.language) + " logo=" + dump(f.logo) +
         " published=" + dump(f.published) + " rating=" + dump(f.rating) +
         " rights=" + dump(f.rights) + " ttl=" + dump(f.ttl) +
         " entries=" + dump(f.entries) + ")";
}

// Shorthands for expected records.
inline model::Text makeText(std::string_view type, std::string content) {
  model::Text t;
  t.contentType = platform::mediatype::fromKnown(type);
  t.content = std::move(content);
  return t;
}
inline model::Text plain(std::string content) {
  return makeText("text/plain", std::move(content));
}
inline model::Text html(std::string content) {
  return makeText("text/html", std::move(content));
}

// An XML document opened over an exact-size heap copy of its text (so that
// ASan sees any read past the end), with its root element read and the
// default namespace set as the parse driver sets it for Atom roots. A
// document without a readable root is a test failure unless `mayLackRoot`.
class Doc {
 public:
  explicit Doc(std::string_view xml,
               std::optional<std::string_view> source = std::nullopt,
               xml::XmlNs defaultNs = xml::XmlNs::Atom,
               bool mayLackRoot = false)
      : bytes_(new char[xml.size()]), size_(xml.size()) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (size_ > 0) std::memcpy(bytes_.get(), xml.data(), size_);
    auto opened =
        xml::ElementSource::open(std::string_view(bytes_.get(), size_), source);
    // Each early return leaves root_ empty. The failure is recorded without ending the test, so
    // the test itself has to ask ok() before going on.
    if (!opened) {
      ADD_FAILURE() << "open failed: " << opened.error().message();
      return;
    }
    source_ = std::move(opened).value();
    auto root = source_->root();
    // Two things can be missing here: the read may fail with an error, or succeed and find no
    // element. The message below tells them apart.
    if (!root || !root.value()) {
      // Covers both cases silently and leaves the default namespace unset, since there is no
      // element to read under it.
      if (mayLackRoot) return;
      ADD_FAILURE() << "no root element: "
                    << (root ? std::string("none") : root.error().message());
      return;
    }
    root_ = std::move(*root.value());
    // Set once the root has been read, and before the test can reach the root's children.
    source_->setDefaultNamespace(defaultNs);
  }

  bool ok() const { return root_.has_value(); }
  // Requires ok(), because the optional is dereferenced without a check.
  xml::Element& root() { return *root_; }

 private:
  // Members are destroyed in reverse order, so the root element goes first, then the source, and
  // last the bytes that the source was opened over. Keep this order when adding members.
  std::unique_ptr<char[]> bytes_;
  size_t size_;
  std::unique_ptr<xml::ElementSource> source_;
  std::optional<xml::Element> root_;
};

}  // namespace feed::testing
