// The parse driver: sniffs JSON or XML, dispatches on the root element,
// fills missing identifiers.
#include "feed/parser/driver.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "feed/parser/atom/atom_reader.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/ids.h"
#include "feed/parser/json/json_feed_reader.h"
#include "feed/parser/rss1/rss1_reader.h"
#include "feed/parser/rss2/rss2_reader.h"
#include "feed/xml/element_source.h"
#include "platform/encoding/document.h"

namespace feed::parser {
namespace {

// Format detection looks at this many leading bytes and nothing more.
constexpr size_t kSniffWindowBytes = 8192;

enum class Sniffed { Neither, Json, Xml };

// The first '{' or '<' in the window decides; nothing before it (white
// space, a byte-order mark, stray text) is interpreted.
Sniffed sniff(std::string_view input) {
  std::string_view window = input.substr(0, kSniffWindowBytes);
  for (char c : window) {
    if (c == '{') return Sniffed::Json;
    if (c == '<') return Sniffed::Xml;
  }
  return Sniffed::Neither;
}

using FeedResult = platform::Result<model::Feed, FeedError>;

// An entry without an id of its own gets one from its link and title.
void fillEntryId(model::Entry& entry, std::optional<std::string_view> source) {
  if (entry.id.empty()) {
    entry.id = generateId(entry.links, entry.title, source);
  }
}

// Gives each entry its id, if it has none, on its way to the caller's sink.
class IdFillingSink final : public model::EntrySink {
 public:
  IdFillingSink(model::EntrySink& next, std::optional<std::string_view> source)
      : next_(next), source_(source) {}
  void take(model::Entry&& entry) override {
    fillEntryId(entry, source_);
    next_.take(std::move(entry));
  }

 private:
  model::EntrySink& next_;
  std::optional<std::string_view> source_;
};

FeedResult readXml(std::string_view input,
                   std::optional<std::string_view> source, bool isUtf8,
                   common::EntryOutput& out,
                   const platform::CancelFlag* cancel) {
  auto opened = xml::ElementSource::open(input, source, isUtf8, cancel);
  if (!opened) return platform::Err(FeedError::xml(std::move(opened).error()));
  std::unique_ptr<xml::ElementSource> elements = std::move(opened).value();

  // Whatever goes wrong before the root element is complete, the document
  // simply has no feed root: the XML error itself is not reported.
  auto found = elements->root();
  if (!found || !found.value()) return platform::Err(FeedError::noFeedRoot());
  xml::Element root = std::move(*found.value());

  auto setDefault = [&](xml::XmlNs ns) {
    if (elements->defaultNamespace() == xml::XmlNs::Other) {
      elements->setDefaultNamespace(ns);
    }
  };

  std::string_view name = root.name;
  if (root.ns == xml::XmlNs::Atom03 && (name == "feed" || name == "entry")) {
    setDefault(xml::XmlNs::Atom03);
    return name == "feed" ? atom::readAtom03Feed(root, out)
                          : atom::readAtom03EntryDocument(root, out);
  }
  if (name == "feed") {
    setDefault(xml::XmlNs::Atom);
    return atom::readAtomFeed(root, out);
  }
  if (name == "entry") {
    setDefault(xml::XmlNs::Atom);
    return atom::readAtomEntryDocument(root, out);
  }
  if (name == "rss") {
    std::optional<std::string_view> version = root.attribute("version");
    if (!version) return platform::Err(FeedError::noFeedRoot());
    bool rss0 = *version == "0.91" || *version == "0.92";
    if (!rss0 && *version != "2.0")
      return platform::Err(FeedError::noFeedRoot());
    setDefault(xml::XmlNs::Rss10);
    // 0.91 and 0.92 are read exactly like 2.0; only the type differs.
    FeedResult feed = rss2::readRss2Feed(root, out);
    if (feed && rss0) feed.value().feedType = model::FeedType::RSS0;
    return feed;
  }
  if (name == "RDF") {
    setDefault(xml::XmlNs::Rss10);
    return rss1::readRss1Feed(root, out);
  }
  return platform::Err(FeedError::noFeedRoot());
}

void fillIds(model::Feed& feed, std::optional<std::string_view> source) {
  if (feed.id.empty()) feed.id = generateId(feed.links, feed.title, source);
  for (model::Entry& entry : feed.entries) fillEntryId(entry, source);
}

FeedResult parseDocument(std::string_view input,
                         std::optional<std::string_view> source, bool isUtf8,
                         model::EntrySink* sink,
                         const platform::CancelFlag* cancel) {
  std::optional<IdFillingSink> filling;
  if (sink != nullptr) filling.emplace(*sink, source);
  common::EntryOutput out(filling ? &*filling : nullptr);
  FeedResult result = platform::Err(FeedError::noFeedRoot());
  switch (sniff(input)) {
    case Sniffed::Neither:
      return result;
    case Sniffed::Json:
      // The JSON reader starts at the first byte, so leading white space is
      // its business (and a byte-order mark its error).
      result = json::readJsonFeed(input, out, cancel);
      break;
    case Sniffed::Xml:
      result = readXml(input, source, isUtf8, out, cancel);
      break;
  }
  // The readers stop by failing, each in its own words (or, before the
  // root element, as a document without one): the flag decides here, once.
  if (platform::cancelRequested(cancel)) {
    return platform::Err(FeedError::cancelled());
  }
  if (result) {
    model::giveEntriesFeedUpdated(result.value());
    fillIds(result.value(), source);
  } else {
    result.error().locateIn(input);
  }
  return result;
}

}  // namespace

FeedResult parseFeed(std::string_view input,
                     std::optional<std::string_view> source,
                     model::EntrySink* sink,
                     const platform::CancelFlag* cancel) {
  return parseDocument(input, source, false, sink, cancel);
}

FeedResult parseFeedText(std::string_view text,
                         std::optional<std::string_view> source,
                         model::EntrySink* sink,
                         const platform::CancelFlag* cancel) {
  return parseDocument(text, source, true, sink, cancel);
}

FeedResult parseFeedBytes(std::string_view bytes,
                          std::optional<std::string_view> source,
                          std::optional<std::string_view> contentType,
                          model::EntrySink* sink,
                          const platform::CancelFlag* cancel) {
  std::optional<platform::encoding::Encoding> transport;
  if (contentType) {
    transport = platform::encoding::encodingForContentType(*contentType);
  }
  // The model owns copies of its texts, so the decoded text may go when
  // this returns.
  // The decoders write well-formed UTF-8 whatever the bytes were.
  std::string storage;
  return parseDocument(
      platform::encoding::decodeDocument(bytes, transport, storage), source,
      true, sink, cancel);
}

}  // namespace feed::parser
