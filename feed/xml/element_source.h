// The streaming element reader: a cursor over the elements of one XML
// document, with namespace classes, xml:base tracking and depth counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "feed/xml/xml_error.h"
#include "platform/result/cancel.h"
#include "platform/result/result.h"
#include "platform/url/url.h"
#include "platform/xml/xml_repair.h"

namespace feed::xml {

// The namespaces the feed readers recognise. A namespace URI is compared
// whole with each listed one, exactly for Atom, RSS 1.0, the old RSS 2.0
// namespaces, Atom 0.3 and RSS 0.90; the content module, Dublin Core and Media
// RSS URIs also without their final '/', and the iTunes URI in any ASCII letter
// case. Numeric order is fixed.
enum class XmlNs : uint8_t {
  Atom,           // http://www.w3.org/2005/Atom
  Rss10,          // http://purl.org/rss/1.0/
  Other,          // any other URI
  ContentModule,  // http://purl.org/rss/1.0/modules/content/
  DublinCore,     // http://purl.org/dc/elements/1.1/
  MediaRss,       // http://search.yahoo.com/mrss/
  ITunes,         // http://www.itunes.com/dtds/podcast-1.0.dtd
  // http://backend.userland.com/rss2 and
  // http://blogs.law.harvard.edu/tech/rss: the namespaces that RSS 2.0's
  // elements once had; the RSS 2.0 readers read them as no namespace.
  Rss20,
  Atom03,  // http://purl.org/atom/ns#, Atom 0.3
  Rss090,  // http://my.netscape.com/rdf/simple/0.9/
};

// The number of classes above: the last one is the highest.
inline constexpr int kXmlNsCount = static_cast<int>(XmlNs::Rss090) + 1;

// One attribute of a start tag: the qualified name as written (prefix
// included) and the entity-decoded value. Both are views that stay valid for
// the whole parse: into the document, or, for a value whose entities were
// decoded, into storage the element source keeps.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// A base URL shared by the elements it applies to, counted. One parse runs
// on one thread and a base never leaves it, so the count is a plain integer:
// a std::shared_ptr would cost two atomic operations for every element.
class BaseUrl {
 public:
  BaseUrl() = default;
  explicit BaseUrl(platform::url::Url url) : node_(new Node{std::move(url)}) {}
  BaseUrl(const BaseUrl& other) : node_(other.node_) {
    if (node_ != nullptr) ++node_->refs;
  }
  BaseUrl(BaseUrl&& other) noexcept : node_(other.node_) {
    other.node_ = nullptr;
  }
  BaseUrl& operator=(BaseUrl other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~BaseUrl() {
    if (node_ != nullptr && --node_->refs == 0) delete node_;
  }

  const platform::url::Url* get() const {
    return node_ != nullptr ? &node_->url : nullptr;
  }
  const platform::url::Url* operator->() const { return get(); }
  explicit operator bool() const { return node_ != nullptr; }

 private:
  struct Node {
    platform::url::Url url;
    size_t refs = 1;
  };
  Node* node_ = nullptr;
};

// One entry of the base-URI stack.
struct BaseEntry {
  uint32_t depth;
  BaseUrl url;
};

class ElementSource;
class Element;

// A rewriting of the HTML that readers take from elements' content (a
// sanitizer, a link resolver), chosen for a whole parse by whoever opened
// the source. `html` is one field's markup, `base` its element's base URL;
// nothing when the result would pass `maxBytes`.
class HtmlFilter {
 public:
  virtual ~HtmlFilter() = default;
  virtual std::optional<std::string> rewrite(std::string_view html,
                                             const BaseUrl& base,
                                             size_t maxBytes) const = 0;
};

// What the field that reads an element's inner markup holds, which decides
// how the markup of its child elements is written back.
enum class MarkupMode : uint8_t {
  // Plain text: child elements are written as read, their text and
  // attribute values decoded and not escaped again, every element as a
  // start and end tag pair (`<b>&amp;</b>` gives `<b>&</b>`).
  Text,
  // HTML: text and attribute values inside child elements are escaped
  // again, so that the markup means what the document's markup meant. An
  // HTML void element is one tag, `<br/>`, followed by whatever content it
  // has, and never gets an end tag.
  Html,
  // XML (inline content of an XML media type): escaped as for HTML, so that
  // it stays well-formed, and every element keeps its structure; an empty
  // HTML void element is written `<br/>`.
  Xml,
};

// The repairs that the readers above the element reader note, by kinds of
// their own.
inline constexpr size_t kReaderRepairKinds = 8;
using ReaderRepairLog =
    platform::xml::BasicRepairLog<uint8_t, kReaderRepairKinds>;

// Iterates the direct children of one element. Each `next` yields the next
// child, nothing at the end, or an error; after the end it keeps yielding
// nothing, after an error the same error. Stepping it once the cursor has
// left its element (an ancestor's iteration moved on) is a programming error
// caught by an assertion in checked builds.
class ChildIterator {
 public:
  platform::Result<std::optional<Element>, XmlError> next();

 private:
  friend class Element;
  friend class ElementSource;
  ChildIterator(ElementSource* source, uint32_t targetDepth,
                uint64_t parentMark)
      : source_(source), targetDepth_(targetDepth), parentMark_(parentMark) {}
  ElementSource* source_;
  uint32_t targetDepth_;
  uint64_t parentMark_;  // the mark of the element whose children these are
  bool ended_ = false;
  std::optional<XmlError> failed_;
};

// An element handed to a reader. Its name and the name and value of each
// attribute are views valid for the whole parse, and it shares its base
// URL. The list of its attributes lives in storage that the source reuses
// for the next element it yields at the same depth or above: it stays valid
// while the element's own descendants are read, not once a sibling (or a
// sibling of an ancestor) has been yielded. `children`, `text` and
// `innerMarkup` act on the shared cursor: call at
// most one of them, right after the element was yielded. A call after the
// cursor has moved on (a sibling was yielded, or another of the three read
// something) is a programming error caught by an assertion in checked
// builds (Debug, and the fuzz targets); so is `attribute` once the list is
// no longer valid.
class Element {
 public:
  std::string_view name;  // local name: after the last ':' of the tag name
  XmlNs ns = XmlNs::Other;
  uint32_t depth = 0;  // the root has depth 1
  // The byte offset of the start tag's '<' in the document, for the place of
  // an error about the element.
  uint64_t offset = 0;
  // In document order; valid as said above.
  std::span<const Attribute> attributes;
  // The effective base URL (source URI and xml:base), absent when none.
  BaseUrl baseUri;

  // Value of the first attribute whose qualified name is `qualifiedName`
  // byte for byte, or nothing.
  std::optional<std::string_view> attribute(
      std::string_view qualifiedName) const;

  ChildIterator children();

  // The text right after the start tag, untrimmed, up to the first child
  // element or the end tag: its text and CDATA sections joined, comments
  // between them skipped; when one of them is a CDATA section, chunks of XML
  // white space only at either end are left out ("\n <![CDATA[a]]>\n" is
  // "a"). Nothing (and
  // nothing consumed) when the next event is not text. The view stays valid
  // until the next operation on any element of the same source.
  std::optional<std::string_view> text();

  // The whole content re-serialised with local names, child elements
  // written as `mode` says. Text directly inside the element stays
  // entity-decoded in every mode, so that escaped HTML becomes markup;
  // comments and processing instructions vanish, CDATA is text.
  platform::Result<std::string, XmlError> innerMarkup(MarkupMode mode);

  // Counts `bytes` of text that a reader builds beyond what the document
  // holds once (one value copied into many records) against the parse's
  // budget. Nothing while the budget lasts; else the XmlError::TooLarge to
  // fail with, and every later charge fails too.
  std::optional<XmlError> chargeText(size_t bytes) const;

  // Whether the document is read in recovering mode (ElementSource::open).
  bool recovering() const;
  // Notes a repair of a reader above, of a kind of its own below
  // kReaderRepairKinds, at this element's start tag (its local name, or
  // the document's start for a name that was not UTF-8).
  void noteRepair(uint8_t kind) const;

  // The parse's HTML filter, or null when HTML fields stay as read.
  const HtmlFilter* htmlFilter() const;

 private:
  friend class ElementSource;
  ElementSource* source_ = nullptr;
  // Events the cursor had taken when this element was yielded.
  uint64_t mark_ = 0;
};

class ElementSource {
 public:
  // Opens a reader over `input` (which must outlive the source). A given
  // `source` must be an absolute URL, else XmlError::Url and nothing is read;
  // it becomes the depth-0 base URI. Reads the first event into the
  // lookahead; a failure there surfaces from `root`. Names, attributes and
  // text that are not well-formed UTF-8 are errors or dropped; `isUtf8`
  // says the caller has checked the whole input already, so it is not
  // checked again.
  //
  // The parse may build at most kTextBudgetPerInputByte bytes per input byte
  // plus kTextBudgetBytes of the text that can outgrow the document: each
  // base URL resolved from a relative xml:base, and the base URL once more
  // for each element that could resolve a link against it (one with
  // attributes or text). Past the budget child iteration fails with
  // XmlError::TooLarge. Everything else a reader keeps is a copy of the
  // document's own text and so grows only with the input.
  //
  // Once `cancel` is set, reading fails with an XmlError::Parser error
  // within platform::CancelCheck::kIntervalBytes of input.
  //
  // With `recover` the document is read as a forgiving feed reader reads
  // it (platform::xml::RecoveringTokenizer), and no XML syntax error is
  // ever reported: besides the tokenizer's repairs, text and attribute
  // values decode HTML's named references and keep an '&' that starts no
  // reference, characters XML forbids (and bytes that are not UTF-8)
  // become U+FFFD, and text ahead of the root element is skipped. Each
  // repair is noted in `repairs`. Recovering, `noForbidden` (with `isUtf8`)
  // says the caller knows that the input holds no character XML forbids,
  // so it is not searched for them; without `recover` it is ignored.
  static platform::Result<std::unique_ptr<ElementSource>, XmlError> open(
      std::string_view input, std::optional<std::string_view> source,
      bool isUtf8 = false, const platform::CancelFlag* cancel = nullptr,
      bool recover = false, bool noForbidden = false);

  // Real feeds build well under 3 bytes of model text per input byte.
  static constexpr uint64_t kTextBudgetPerInputByte = 16;
  static constexpr uint64_t kTextBudgetBytes = uint64_t{64} << 20;

  ~ElementSource();
  ElementSource(const ElementSource&) = delete;
  ElementSource& operator=(const ElementSource&) = delete;

  // The first element at depth 1, nothing when the input has no element, or
  // an error.
  platform::Result<std::optional<Element>, XmlError> root();

  // Sets the namespace given to elements without a bound namespace. Applies
  // to every element after the root, including one already in the
  // lookahead.
  void setDefaultNamespace(XmlNs ns);
  XmlNs defaultNamespace() const;

  // What a recovering read has repaired so far (nothing when strict): the
  // XML repairs, and those the readers noted through Element::noteRepair.
  const platform::xml::RepairLog& repairs() const;
  const ReaderRepairLog& readerRepairs() const;

  // The bytes of text charged against the budget so far (see open), the
  // whole budget once a charge has failed.
  uint64_t textCharged() const;
  // Whether reading met an XML error so far, even one a reader stepped
  // over by dropping a field: the elements read after it may not be those
  // the document holds where it is well-formed.
  bool sawError() const;

  // Sets the filter every element hands to the readers of HTML fields;
  // `filter` must outlive the source. None by default.
  void setHtmlFilter(const HtmlFilter* filter);

 private:
  friend class ChildIterator;
  friend class Element;
  struct State;
  explicit ElementSource(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace feed::xml
