// The parse driver: sniffs JSON or XML, dispatches on the root element,
// fills missing identifiers.
#include "feed/parser/driver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "feed/parser/atom/atom_reader.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/repairs.h"
#include "feed/parser/ids.h"
#include "feed/parser/json/json_feed_reader.h"
#include "feed/parser/rss1/rss1_reader.h"
#include "feed/parser/rss2/rss2_reader.h"
#include "feed/xml/element_source.h"
#include "platform/encoding/document.h"
#include "platform/json/json_reader.h"
#include "platform/unicode/unicode.h"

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
using common::FormatRepair;

// The code and message of each kind of repair: the XML repairs in the order
// of platform::xml::Repair, then the format repairs in the order of
// FormatRepair.
struct WarningText {
  std::string_view code;
  std::string_view message;
};
constexpr WarningText kXmlWarnings[] = {
    {"undefined-entity",
     "A reference that XML does not define (an HTML name, or one without its "
     "';') was decoded as HTML decodes it"},
    {"bare-ampersand", "An '&' that starts no reference was kept as text"},
    {"invalid-character",
     "A character that XML forbids, or bytes that are not UTF-8, became "
     "U+FFFD"},
    {"stray-less-than", "A '<' that starts no markup was kept as text"},
    {"misnested-end-tag",
     "An end tag closed the elements opened after its start tag"},
    {"stray-end-tag", "An end tag that matches no open element was ignored"},
    {"unclosed-element",
     "An element still open at the end of the document was closed there"},
    {"truncated-markup",
     "Markup cut off by the end of the document was dropped"},
    {"repeated-attribute",
     "A repeated attribute was dropped; the first one is kept"},
    {"unquoted-attribute",
     "An attribute value without quotes, or an attribute without a value, "
     "was read as HTML reads it"},
    {"undeclared-prefix",
     "An undeclared well-known prefix was bound to its usual namespace"},
    {"text-before-root", "Content before the feed's root element was skipped"},
};
static_assert(std::size(kXmlWarnings) == platform::xml::kRepairKinds);
constexpr WarningText kFormatWarnings[] = {
    {"unsupported-version",
     "A feed version that is not read by default was read with the rules of "
     "the nearest one"},
    {"wrong-type", "A JSON Feed member of the wrong type was dropped"},
    {"unknown-text-type",
     "A text of a type the format does not define was read as plain text, "
     "or as HTML when its type names HTML"},
    {"missing-link", "An RSS 1.0 item without a link was kept"},
    // A root element that is no feed counts as content before the feed.
    {"text-before-root", "Content before the feed's root element was skipped"},
    {"invalid-character",
     "A control character written raw in a JSON string was kept"},
    {"truncated-markup",
     "A JSON document cut off by the end of the input was closed there"},
};
static_assert(std::size(kFormatWarnings) == common::kFormatRepairKinds);

// A repair noted during the read, before its place is counted in lines.
struct Noted {
  const WarningText* text;
  platform::xml::RepairNote note;
};

void collect(const platform::xml::RepairLog& log, std::vector<Noted>& noted) {
  for (size_t i = 0; i < platform::xml::kRepairKinds; ++i) {
    const auto& note = log[static_cast<platform::xml::Repair>(i)];
    if (note.count > 0) noted.push_back({&kXmlWarnings[i], note});
  }
}

void collect(const xml::ReaderRepairLog& log, std::vector<Noted>& noted) {
  for (size_t i = 0; i < common::kFormatRepairKinds; ++i) {
    const auto& note = log[static_cast<uint8_t>(i)];
    if (note.count > 0) noted.push_back({&kFormatWarnings[i], note});
  }
}

// The warnings of the repairs noted in `text`, in the order of their first
// places, one per code. Each place is counted as an error's is, from the
// start of the text: there are at most a few dozen of them, so this stays
// linear in the text.
std::vector<Warning> warningsOf(std::vector<Noted> noted,
                                std::string_view text) {
  std::sort(noted.begin(), noted.end(), [](const Noted& a, const Noted& b) {
    return a.note.offset < b.note.offset;
  });
  std::vector<Warning> warnings;
  for (const Noted& n : noted) {
    auto same =
        std::find_if(warnings.begin(), warnings.end(),
                     [&](const Warning& w) { return w.code == n.text->code; });
    if (same != warnings.end()) {
      same->count += n.note.count;
      continue;
    }
    const platform::unicode::TextPosition at =
        platform::unicode::textPosition(text, n.note.offset);
    warnings.push_back(
        {n.text->code, n.text->message, at.line, at.column, n.note.count});
  }
  return warnings;
}

// Where the caller wants the repairs as noted, offsets and all.
using NotedOut = std::vector<detail::NotedRepair>*;

bool rewritesHtml(sanitize::HtmlRewrite html) {
  return html.sanitize || html.resolveUrls;
}

// Rewrites the HTML fields the XML readers read, element by element.
class HtmlRewriteFilter final : public xml::HtmlFilter {
 public:
  explicit HtmlRewriteFilter(sanitize::HtmlRewrite how) : how_(how) {}
  std::optional<std::string> rewrite(std::string_view html,
                                     const xml::BaseUrl& base,
                                     size_t maxBytes) const override {
    return sanitize::rewriteHtml(html, base.get(), how_, maxBytes);
  }

 private:
  sanitize::HtmlRewrite how_;
};

// JSON Feed's one HTML field, content_html, against the source: the JSON
// reader reads members without knowing of any rewriting.
struct JsonHtml {
  sanitize::HtmlRewrite how;
  std::optional<platform::url::Url> base;

  void rewrite(model::Entry& entry) const {
    if (!rewritesHtml(how) || !entry.content || !entry.content->body ||
        entry.content->contentType.essence() != "text/html") {
      return;
    }
    // Only the caller's source can lengthen links here, so the output is
    // not bounded.
    std::string& body = *entry.content->body;
    body = *sanitize::rewriteHtml(body, base ? &*base : nullptr, how);
  }
};

// An entry without an id of its own gets one from its link and title.
void fillEntryId(model::Entry& entry, std::optional<std::string_view> source) {
  if (entry.id.empty()) {
    entry.id = generateId(entry.links, entry.title, source);
  }
}

// Gives each entry its id, if it has none, on its way to the caller's sink.
// A JSON entry's HTML is rewritten on the way too.
class IdFillingSink final : public model::EntrySink {
 public:
  IdFillingSink(model::EntrySink& next, std::optional<std::string_view> source,
                const JsonHtml* json)
      : next_(next), source_(source), json_(json) {}
  void take(model::Entry&& entry) override {
    if (json_ != nullptr) json_->rewrite(entry);
    fillEntryId(entry, source_);
    next_.take(std::move(entry));
  }

 private:
  model::EntrySink& next_;
  std::optional<std::string_view> source_;
  const JsonHtml* json_;
};

bool isFeedRoot(std::string_view name) {
  return name == "feed" || name == "entry" || name == "rss" || name == "RDF";
}

// RSS versions read with the RSS 2.0 rules: 0.91 and 0.92 by default, and
// when recovering any other (0.93 and 0.94 are drafts of the 0.9x line
// between 0.92 and 2.0, with 0.92's elements, so they count as RSS 0.9x
// too; anything else, or no version, is taken for 2.0).
enum class RssVersion { Rss0, Rss2, Unknown };
RssVersion rssVersion(std::optional<std::string_view> version, bool recover) {
  if (version && (*version == "0.91" || *version == "0.92")) {
    return RssVersion::Rss0;
  }
  if (version && *version == "2.0") return RssVersion::Rss2;
  if (!recover) return RssVersion::Unknown;
  if (version && (*version == "0.93" || *version == "0.94")) {
    return RssVersion::Rss0;
  }
  return RssVersion::Rss2;
}

FeedResult readXmlRoot(xml::ElementSource& elements, bool recover,
                       common::EntryOutput& out) {
  // Whatever goes wrong before the root element is complete, the document
  // simply has no feed root: the XML error itself is not reported.
  auto found = elements.root();
  if (!found || !found.value()) return platform::Err(FeedError::noFeedRoot());
  // A recovering read looks past roots that are no feed (the markup of a
  // server's warning printed ahead of the document) for one that is.
  while (recover && !isFeedRoot(found.value()->name)) {
    common::noteRepair(*found.value(), FormatRepair::SkippedRoot);
    found = elements.root();
    if (!found || !found.value()) {
      return platform::Err(FeedError::noFeedRoot());
    }
  }
  xml::Element root = std::move(*found.value());
  auto* source = &elements;

  auto setDefault = [&](xml::XmlNs ns) {
    if (source->defaultNamespace() == xml::XmlNs::Other) {
      source->setDefaultNamespace(ns);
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
    const RssVersion rss = rssVersion(version, recover);
    if (rss == RssVersion::Unknown) {
      return platform::Err(FeedError::noFeedRoot());
    }
    if (recover && rssVersion(version, false) == RssVersion::Unknown) {
      common::noteRepair(root, FormatRepair::UnsupportedVersion);
    }
    setDefault(xml::XmlNs::Rss10);
    // 0.9x is read exactly like 2.0; only the type differs.
    FeedResult feed = rss2::readRss2Feed(root, out);
    if (feed && rss == RssVersion::Rss0) {
      feed.value().feedType = model::FeedType::RSS0;
    }
    return feed;
  }
  if (name == "RDF") {
    setDefault(xml::XmlNs::Rss10);
    return rss1::readRss1Feed(root, out);
  }
  return platform::Err(FeedError::noFeedRoot());
}

FeedResult readXml(std::string_view input,
                   std::optional<std::string_view> source, bool isUtf8,
                   bool recover, bool noForbidden, common::EntryOutput& out,
                   std::vector<Noted>& noted,
                   const platform::CancelFlag* cancel,
                   sanitize::HtmlRewrite html, detail::ReadReport* report) {
  auto opened = xml::ElementSource::open(input, source, isUtf8, cancel, recover,
                                         noForbidden);
  if (!opened) return platform::Err(FeedError::xml(std::move(opened).error()));
  std::unique_ptr<xml::ElementSource> elements = std::move(opened).value();
  HtmlRewriteFilter filter(html);
  if (rewritesHtml(html)) elements->setHtmlFilter(&filter);
  FeedResult result = readXmlRoot(*elements, recover, out);
  if (report != nullptr) {
    report->textCharged = elements->textCharged();
    report->sawXmlError = elements->sawError();
  }
  if (recover) {
    collect(elements->repairs(), noted);
    collect(elements->readerRepairs(), noted);
  }
  return result;
}

void fillIds(model::Feed& feed, std::optional<std::string_view> source) {
  if (feed.id.empty()) feed.id = generateId(feed.links, feed.title, source);
  for (model::Entry& entry : feed.entries) fillEntryId(entry, source);
}

// `noForbidden`: the caller's word that `input` holds no character XML
// forbids (ParseOptions::textHasNoForbiddenCharacters, when it applies).
FeedResult parseDocument(std::string_view input,
                         std::optional<std::string_view> source, bool isUtf8,
                         bool noForbidden, model::EntrySink* sink,
                         const platform::CancelFlag* cancel,
                         const ParseOptions& options,
                         NotedOut notedOut = nullptr,
                         detail::ReadReport* report = nullptr) {
  const Sniffed sniffed = sniff(input);
  const sanitize::HtmlRewrite html = options.html;
  JsonHtml json{html, std::nullopt};
  const bool jsonHtml = sniffed == Sniffed::Json && rewritesHtml(html);
  if (jsonHtml && source) {
    auto base = platform::url::parse(*source);
    if (base) json.base = std::move(base).value();
  }
  std::optional<IdFillingSink> filling;
  if (sink != nullptr)
    filling.emplace(*sink, source, jsonHtml ? &json : nullptr);
  common::EntryOutput out(filling ? &*filling : nullptr);
  FeedResult result = platform::Err(FeedError::noFeedRoot());
  std::vector<Noted> noted;
  switch (sniffed) {
    case Sniffed::Neither:
      return result;
    case Sniffed::Json: {
      // The JSON reader starts at the first byte, so leading white space is
      // its business (and a byte-order mark its error). Text known to be
      // UTF-8 is not checked again.
      const auto utf8 = isUtf8 ? platform::json::Utf8::WellFormed
                               : platform::json::Utf8::Unchecked;
      if (options.recover) {
        xml::ReaderRepairLog repairs;
        result = json::readJsonFeed(input, out, cancel, &repairs, utf8);
        collect(repairs, noted);
      } else {
        result = json::readJsonFeed(input, out, cancel, nullptr, utf8);
      }
      if (result && jsonHtml) {
        for (model::Entry& entry : result.value().entries) json.rewrite(entry);
      }
      break;
    }
    case Sniffed::Xml:
      result = readXml(input, source, isUtf8, options.recover, noForbidden, out,
                       noted, cancel, html, report);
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
    if (notedOut != nullptr) {
      for (const Noted& n : noted) {
        notedOut->push_back(
            {n.text->code, n.text->message, n.note.offset, n.note.count});
      }
    } else if (options.recover && options.warnings != nullptr) {
      *options.warnings = warningsOf(std::move(noted), input);
    }
  } else {
    result.error().locateIn(input);
  }
  return result;
}

}  // namespace

namespace detail {

FeedResult parseFeedTextNoted(std::string_view text,
                              std::optional<std::string_view> source,
                              model::EntrySink* sink,
                              const platform::CancelFlag* cancel,
                              const ParseOptions& options,
                              std::vector<NotedRepair>& noted) {
  return parseDocument(text, source, true, false, sink, cancel, options,
                       &noted);
}

FeedResult parseFeedTextReported(std::string_view text,
                                 std::optional<std::string_view> source,
                                 model::EntrySink* sink,
                                 const platform::CancelFlag* cancel,
                                 const ParseOptions& options,
                                 std::vector<NotedRepair>* noted,
                                 ReadReport& report) {
  report = ReadReport();
  ParseOptions quiet = options;
  if (noted != nullptr) quiet.warnings = nullptr;
  return parseDocument(text, source, true, options.textHasNoForbiddenCharacters,
                       sink, cancel, quiet, options.recover ? noted : nullptr,
                       &report);
}

}  // namespace detail

FeedResult parseFeed(std::string_view input,
                     std::optional<std::string_view> source,
                     model::EntrySink* sink, const platform::CancelFlag* cancel,
                     const ParseOptions& options) {
  return parseDocument(input, source, false, false, sink, cancel, options);
}

FeedResult parseFeedText(std::string_view text,
                         std::optional<std::string_view> source,
                         model::EntrySink* sink,
                         const platform::CancelFlag* cancel,
                         const ParseOptions& options) {
  return parseDocument(text, source, true, options.textHasNoForbiddenCharacters,
                       sink, cancel, options);
}

FeedResult parseFeedBytes(std::string_view bytes,
                          std::optional<std::string_view> source,
                          std::optional<std::string_view> contentType,
                          model::EntrySink* sink,
                          const platform::CancelFlag* cancel,
                          const ParseOptions& options) {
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
      true, false, sink, cancel, options);
}

}  // namespace feed::parser
