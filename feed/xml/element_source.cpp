// The streaming element reader over the XML pull tokenizer: one event of
// lookahead, depth counting, xml:base tracking and namespace classes.
#include "feed/xml/element_source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>  // std::less_equal
#include <span>
#include <utility>
#include <vector>

#include "platform/xml/xml_text.h"
#include "platform/xml/xml_tokenizer.h"

namespace feed::xml {

namespace {

namespace px = platform::xml;

// Checked builds (Debug, or FEED_ASSERTIONS as the fuzz targets set it) stop
// at an element or iterator used out of document order; release builds do
// not check.
#if !defined(NDEBUG) || defined(FEED_ASSERTIONS)
[[noreturn]] void assertionFailed(const char* condition, const char* file,
                                  int line) {
  std::fprintf(stderr, "%s:%d: element reader used out of order: %s\n", file,
               line, condition);
  std::abort();
}
#define FEED_ASSERT(condition) \
  ((condition) ? void(0) : assertionFailed(#condition, __FILE__, __LINE__))
#else
// Unevaluated, so that names used only by checks still count as used.
#define FEED_ASSERT(condition) void(sizeof(condition))
#endif

// How a namespace URI of the table below may be spelled besides exactly.
enum class Spelling : uint8_t {
  Exact,
  // With or without the final '/': generators drop it from the content
  // module, Dublin Core and Media RSS URIs.
  OptionalSlash,
  // In any ASCII letter case: many podcast generators write
  // "http://www.itunes.com/DTDs/Podcast-1.0.dtd".
  AnyCase,
};

struct NamespaceSpelling {
  std::string_view uri;
  XmlNs ns;
  Spelling spelling;
};

// The namespace URIs the readers recognise, with the variant spellings that
// real feeds write. Any other URI, other schemes (https) included, is
// XmlNs::Other.
constexpr NamespaceSpelling kNamespaceSpellings[] = {
    {"http://www.w3.org/2005/Atom", XmlNs::Atom, Spelling::Exact},
    {"http://purl.org/rss/1.0/", XmlNs::Rss10, Spelling::Exact},
    {"http://purl.org/rss/1.0/modules/content/", XmlNs::ContentModule,
     Spelling::OptionalSlash},
    {"http://purl.org/dc/elements/1.1/", XmlNs::DublinCore,
     Spelling::OptionalSlash},
    {"http://search.yahoo.com/mrss/", XmlNs::MediaRss, Spelling::OptionalSlash},
    {"http://www.itunes.com/dtds/podcast-1.0.dtd", XmlNs::ITunes,
     Spelling::AnyCase},
    {"http://backend.userland.com/rss2", XmlNs::Rss20, Spelling::Exact},
    {"http://blogs.law.harvard.edu/tech/rss", XmlNs::Rss20, Spelling::Exact},
    {"http://purl.org/atom/ns#", XmlNs::Atom03, Spelling::Exact},
    {"http://my.netscape.com/rdf/simple/0.9/", XmlNs::Rss090, Spelling::Exact},
};

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool matchesSpelling(std::string_view uri, const NamespaceSpelling& row) {
  switch (row.spelling) {
    case Spelling::Exact:
      return uri == row.uri;
    case Spelling::OptionalSlash:
      return uri == row.uri || uri == row.uri.substr(0, row.uri.size() - 1);
    case Spelling::AnyCase:
      return equalsIgnoringAsciiCase(uri, row.uri);
  }
  return false;
}

XmlNs classifyUri(std::string_view uri) {
  // Each row first compares a length, so a URI that is none of them costs a
  // few integer comparisons.
  for (const NamespaceSpelling& row : kNamespaceSpellings) {
    if (matchesSpelling(uri, row)) return row.ns;
  }
  return XmlNs::Other;
}

std::string_view localName(std::string_view qname) {
  size_t colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

enum class EventKind : uint8_t { Start, End, Text, DocumentEnd, Error };

// One event of the element reader. Names and attributes stay raw views of
// the input until a reader asks for them: content that is skipped is never
// decoded into strings. Buffers keep their capacity from event to event, so
// skipping allocates nothing once warmed up.
struct Event {
  EventKind kind = EventKind::DocumentEnd;
  std::string_view rawName;  // Start, End: the qualified name as written
  // Start: where the local part of `rawName` starts, as the tokenizer found
  // it; End: npos, the name's colon not looked for until it is needed.
  size_t localStart = std::string_view::npos;
  // Start: the class of a bound namespace URI; when `usesDefault` the class
  // is the source's default namespace at the moment the event is taken, so
  // that a default set while the event waits in the lookahead still applies.
  XmlNs boundNs = XmlNs::Other;
  bool usesDefault = true;
  std::vector<px::RawAttribute> attributes;  // Start: the well-formed ones
  std::string_view text;  // Text: into the input, `textBuffer` or
                          // `repairBuffer`
  std::string textBuffer;
  bool cdata = false;        // Text: from a CDATA section
  std::string repairBuffer;  // recovering only
  std::optional<XmlError> error;
  // Error: the XML itself is broken and nothing after it can be read (the
  // tokenizer gives the same error again); else a text that could not be
  // decoded, after which the document reads on.
  bool fatal = false;
};

}  // namespace

struct ElementSource::State {
  State(std::string_view input, BaseUrl base, bool isUtf8,
        const platform::CancelFlag* cancel, bool recovering, bool noForbidden)
      : document(input),
        recover(recovering),
        fillEvent(recovering ? &State::fillIn<true, true>
                             : &State::fillIn<false>),
        inputBytes(input.size()),
        budgetLeft(ElementSource::kTextBudgetPerInputByte * document.size() +
                   ElementSource::kTextBudgetBytes),
        inputIsUtf8(isUtf8) {
    if (recovering) {
      recoveringTokenizer.emplace(input, cancel, &repairs);
    } else {
      strictTokenizer.emplace(input, cancel);
    }
    // Recovering, the UTF-8 check and the search for characters XML forbids
    // are one scan, left out when the caller knows there is nothing to
    // find (the forbidden offsets then stay empty and complete).
    if (recovering) {
      if (!isUtf8 || !noForbidden) {
        forbidden = px::findForbiddenCharacters(input, isUtf8, kForbiddenKept);
        inputIsUtf8 = forbidden.utf8;
      }
      nothingToReplace = inputIsUtf8 && forbidden.offsets.empty();
    } else if (!isUtf8) {
      inputIsUtf8 = px::isValidUtf8(input);
    }
    if (base) baseStack.push_back({0, std::move(base)});
    openMarks.push_back(0);  // the document itself, parent of the root
  }

  // The lookahead, always filled.
  Event& lookahead() { return slots[current]; }

  const HtmlFilter* htmlFilter = nullptr;

  // Takes the lookahead and reads the next event into the other slot, so the
  // taken event (and a text view into it) stays valid until the next take.
  Event& take() {
    ++takenCount;
    Event& taken = slots[current];
    current ^= 1;
    fill(slots[current]);
    return taken;
  }

  // The byte offset in the document of `view`, a view into it.
  uint64_t offsetOf(std::string_view view) const {
    return static_cast<uint64_t>(view.data() - document.data());
  }
  // The offset of the '<' of a start or end tag: its name follows it.
  uint64_t tagOffset(const Event& event) const {
    return offsetOf(event.rawName) - 1;
  }

  XmlNs nsOf(const Event& event) const {
    return event.usesDefault ? defaultNs : event.boundNs;
  }

  // The mode's instantiation, through a plain function pointer chosen once:
  // one load more than the direct call of a single mode, where a branch
  // costs two instructions an event and a member pointer more.
  // A recovering read starts with the instantiation that skips the text
  // ahead of the root and hands over to the other one at the root's start
  // tag, so that no text after it checks whether the root has started.
  void fill(Event& event) { fillEvent(*this, event); }
  template <bool Recover, bool BeforeRoot>
  void fillWith(Event& event);
  template <bool Recover, bool BeforeRoot = false>
  static void fillIn(State& state, Event& event) {
    state.fillWith<Recover, BeforeRoot>(event);
  }
  // Inlined into each fillWith, as it was into the one fill before there
  // were two.
  [[gnu::always_inline]] inline void fillStart(
      Event& event, const px::Token& token,
      std::span<const px::RawAttribute> attributes);
  // Recovering: notes text ahead of the root that is not white space.
  void skipTextBeforeRoot(const px::Token& token);
  // Recovering: `raw` (a view of the input) with the characters XML forbids
  // replaced and, with `references`, its references decoded the forgiving
  // way; a view of `raw` or of one of the two buffers. Text that needs no
  // repair costs what the strict reading's does; any other is repaired out
  // of line.
  [[gnu::always_inline]] inline std::string_view decodeRecovering(
      std::string_view raw, bool references, bool inAttribute,
      std::string& decodeBuffer, std::string& repairBuffer) {
    if (nothingToReplace) {
      if (!references) return raw;
      auto unescaped = px::unescapeLegal(raw, decodeBuffer);
      if (unescaped) return *unescaped;
    }
    return repairText(raw, references, inAttribute, decodeBuffer, repairBuffer);
  }
  // decodeAttribute's recovering reading, out of line so that the strict
  // one does not pay for the inlined decodeRecovering.
  [[gnu::noinline]] bool decodeRecoveredAttribute(const px::RawAttribute& raw);
  // decodeRecovering for text that may need a repair, kept out of line, so
  // that the common text does not pay for its calls: the characters XML
  // forbids replaced, then the references decoded strictly, or the
  // forgiving way when the strict decoder refuses them.
  [[gnu::noinline]] std::string_view repairText(std::string_view raw,
                                                bool references,
                                                bool inAttribute,
                                                std::string& decodeBuffer,
                                                std::string& repairBuffer);
  // repairText of a text event's `raw` into its buffers, setting its
  // text: a call with few arguments, all in registers, so that fillWith
  // needs no frame of its own for it.
  [[gnu::noinline]] void repairEventText(Event& event, std::string_view raw) {
    event.text = repairText(raw, !event.cdata, false, event.textBuffer,
                            event.repairBuffer);
  }
  platform::Result<std::optional<Element>, XmlError> childStep(
      ElementSource* source, uint32_t targetDepth);
  std::optional<XmlError> applyXmlBase(const Event& event);
  Element makeElement(ElementSource* source, const Event& event);
  std::optional<XmlError> charge(uint64_t bytes);
  std::string_view localNameOf(const Event& event);
  bool decodeAttribute(const px::RawAttribute& raw);
  // The attribute value last decoded, in storage that lasts for the parse.
  std::string_view keptValue();
  // `raw` when it is UTF-8, checked only when the input as a whole is not:
  // inline, since every name, attribute and text comes through here.
  std::optional<std::string_view> checkedUtf8(std::string_view raw) const {
    if (inputIsUtf8 || px::isValidUtf8(raw)) return raw;
    return std::nullopt;
  }
  std::string_view joinText(const Event& first);
  // classifyUri, remembering the last URI that the document itself holds:
  // the elements of a feed mostly share one or two bindings, whose URI is
  // the same view of the input each time.
  XmlNs classify(std::string_view uri) {
    if (uri.data() == lastUri.data() && uri.size() == lastUri.size()) {
      return lastNs;
    }
    const XmlNs ns = classifyUri(uri);
    // A URI outside the input (a declaration's expanded copy) may be
    // freed and its storage reused for another, so it is not remembered.
    // (std::less_equal orders pointers into different objects too.)
    const std::less_equal<const char*> notAfter;
    if (notAfter(document.data(), uri.data()) &&
        notAfter(uri.data() + uri.size(), document.data() + document.size())) {
      lastUri = uri;
      lastNs = ns;
    }
    return ns;
  }

  std::string_view document;
  bool recover;
  // Declared before the tokenizers, which keep a pointer to it.
  px::RepairLog repairs;
  // The replacements of forbidden characters in the text being repaired,
  // so that its other repairs are placed in the document.
  std::vector<px::Replaced> replaced;
  ReaderRepairLog readerRepairs;
  // The one of the parse's mode; reached without a check in fillWith.
  std::optional<px::Tokenizer> strictTokenizer;
  std::optional<px::RecoveringTokenizer> recoveringTokenizer;
  void (*fillEvent)(State&, Event&);
  // Recovering, for an input that is UTF-8: the characters XML forbids in
  // it, found in one scan, so that a text without any is not scanned for
  // them again. Past this many, the texts after the last one kept are.
  static constexpr size_t kForbiddenKept = size_t{1} << 16;
  px::ForbiddenCharacters forbidden;
  // Recovering: the input is UTF-8 and holds no character XML forbids, so
  // that only a reference can make a text need a repair.
  bool nothingToReplace = false;
  // Whether `raw`, a view of the input, may need its characters replaced.
  bool needsReplacing(std::string_view raw) const {
    if (!inputIsUtf8) return true;
    const std::vector<size_t>& offsets = forbidden.offsets;
    if (offsets.empty()) return false;
    const size_t start = static_cast<size_t>(offsetOf(raw));
    const size_t end = start + raw.size();
    auto next = std::lower_bound(offsets.begin(), offsets.end(), start);
    if (next != offsets.end()) return *next < end;
    return !forbidden.complete;
  }
  Event slots[2];
  int current = 0;
  uint32_t depth = 0;
  std::vector<BaseEntry> baseStack;
  // Events taken so far: an element remembers the count it was yielded at,
  // so any later use of the cursor by someone else shows.
  uint64_t takenCount = 0;
  // The mark of the element yielded last at each depth (index 0: the
  // document), so an iterator can tell that its element is still open.
  std::vector<uint64_t> openMarks;
  uint64_t inputBytes;
  uint64_t budgetLeft;
  // Whether the tokenizer or the text decoding met an error.
  bool sawError = false;
  XmlNs defaultNs = XmlNs::Other;
  // A string document that is well-formed UTF-8 as a whole (always so for a
  // JavaScript string) is checked once here, not again token by token.
  bool inputIsUtf8 = false;
  // Attribute values of elements handed out whose entities were decoded:
  // kept for the parse, at most the size of the input in all, since
  // decoding never lengthens a value. Every other name and value is a view
  // of the input.
  std::deque<std::string> kept;
  // The attribute last decoded by `decodeAttribute`: views of the input or
  // of `attributeValue`, valid until the next call.
  std::string_view attributeNameView;
  std::string_view attributeValueView;
  std::string attributeValue;
  // The attributes of the element yielded last at each depth: elements at
  // one depth are read one after the other, so each list is refilled in
  // place and, once its capacity has grown to the most attributes an
  // element at its depth has had, allocates nothing. In all no more than
  // the attributes of the document.
  std::vector<std::vector<Attribute>> attributesAtDepth;
  // The text of an element made of several chunks, joined.
  std::string joinedText;
  std::string attributeRepair;  // recovering only
  std::string_view lastUri;     // the URI `classify` saw last, in the input
  XmlNs lastNs = XmlNs::Other;
};

std::string_view ElementSource::State::keptValue() {
  if (attributeValueView.data() != attributeValue.data() &&
      (!recover || attributeValueView.data() != attributeRepair.data())) {
    return attributeValueView;
  }
  return kept.emplace_back(attributeValueView);
}

std::string_view ElementSource::State::localNameOf(const Event& event) {
  // A name that is not UTF-8 becomes empty.
  auto name = checkedUtf8(event.rawName);
  if (!name) return std::string_view();
  return event.localStart == std::string_view::npos
             ? localName(*name)
             : name->substr(event.localStart);
}

bool ElementSource::State::decodeAttribute(const px::RawAttribute& raw) {
  // An attribute whose name or value is not UTF-8 is dropped.
  auto name = checkedUtf8(raw.name);
  if (!name) return false;
  attributeNameView = *name;
  if (recover) return decodeRecoveredAttribute(raw);
  auto value = checkedUtf8(raw.value);
  if (!value) return false;
  // A value with a bad entity reference keeps its references as written.
  auto unescaped = px::unescape(*value, attributeValue);
  attributeValueView = unescaped ? *unescaped : *value;
  return true;
}

bool ElementSource::State::decodeRecoveredAttribute(
    const px::RawAttribute& raw) {
  attributeValueView =
      decodeRecovering(raw.value, true, true, attributeValue, attributeRepair);
  return true;
}

std::string_view ElementSource::State::repairText(std::string_view raw,
                                                  bool references,
                                                  bool inAttribute,
                                                  std::string& decodeBuffer,
                                                  std::string& repairBuffer) {
  const size_t at = static_cast<size_t>(offsetOf(raw));
  std::string_view text =
      needsReplacing(raw)
          ? px::replaceInvalidCharacters(raw, repairBuffer, inputIsUtf8,
                                         repairs, at, &replaced)
          : raw;
  if (!references) return text;
  bool forbiddenReference = false;
  auto unescaped = px::unescape(text, decodeBuffer, forbiddenReference);
  if (!unescaped) {
    // The forgiving decoder makes a reference to a forbidden character
    // U+FFFD itself. Its repairs are noted at their places in the
    // document, before the replacements moved them.
    return px::unescapeForgiving(
        text, decodeBuffer, inAttribute, repairs, at,
        text.data() == raw.data() ? nullptr : &replaced);
  }
  // The strict decoder writes what a character reference stands for, which
  // may be a character XML forbids (&#1;); named references never are.
  // Such a character is replaced where the decoded text holds it.
  if (!forbiddenReference) return *unescaped;
  return px::replaceInvalidCharacters(*unescaped, repairBuffer, true, repairs,
                                      at);
}

void ElementSource::State::skipTextBeforeRoot(const px::Token& token) {
  // Whatever comes before the root (a misplaced byte-order mark, a
  // server's warning) is not part of the feed.
  for (char c : token.content) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      repairs.note(px::Repair::TextBeforeRoot,
                   static_cast<size_t>(offsetOf(token.content)));
      return;
    }
  }
}

template <bool Recover, bool BeforeRoot>
void ElementSource::State::fillWith(Event& event) {
  auto& reader = [this]() -> px::BasicTokenizer<Recover>& {
    if constexpr (Recover) {
      return *recoveringTokenizer;
    } else {
      return *strictTokenizer;
    }
  }();
  event.fatal = false;
  for (;;) {
    auto next = reader.next();
    if (!next) {
      event.kind = EventKind::Error;
      sawError = true;
      event.error =
          XmlError::parser(next.error().message(), next.error().offset());
      event.fatal = true;
      return;
    }
    const px::Token& token = *next;
    switch (token.kind) {
      case px::TokenKind::StartTag:
        fillStart(event, token, reader.attributes());
        if constexpr (BeforeRoot) fillEvent = &State::fillIn<true>;
        return;
      case px::TokenKind::EndTag:
        event.kind = EventKind::End;
        event.rawName = token.name;
        event.localStart = std::string_view::npos;
        return;
      case px::TokenKind::Text:
      case px::TokenKind::CData: {
        if (token.content.empty()) continue;
        if constexpr (BeforeRoot) {
          skipTextBeforeRoot(token);
          continue;
        }
        if constexpr (Recover) {
          // The strict reading's steps where nothing can need a repair,
          // so that a text costs what it costs there.
          event.cdata = token.kind == px::TokenKind::CData;
          if (!nothingToReplace) {
            repairEventText(event, token.content);
          } else if (event.cdata) {
            event.text = token.content;
          } else {
            auto unescaped = px::unescapeLegal(token.content, event.textBuffer);
            if (unescaped) {
              event.text = *unescaped;
            } else {
              repairEventText(event, token.content);
            }
          }
          event.kind = EventKind::Text;
          return;
        }
        auto decoded = checkedUtf8(token.content);
        if (!decoded) {
          event.kind = EventKind::Error;
          sawError = true;
          event.error =
              XmlError::parser(px::PullError::malformedInput().message(),
                               offsetOf(token.content));
          return;
        }
        event.cdata = token.kind == px::TokenKind::CData;
        if (event.cdata) {
          event.text = *decoded;
        } else {
          auto unescaped = px::unescape(*decoded, event.textBuffer);
          if (!unescaped) {
            event.kind = EventKind::Error;
            sawError = true;
            event.error = XmlError::parser(
                unescaped.error().message(),
                offsetOf(token.content) + unescaped.error().offset());
            return;
          }
          event.text = *unescaped;
        }
        event.kind = EventKind::Text;
        return;
      }
      case px::TokenKind::Comment:
      case px::TokenKind::Declaration:
      case px::TokenKind::ProcessingInstruction:
      case px::TokenKind::DocType:
      case px::TokenKind::Skipped:
        continue;
      case px::TokenKind::End:
        event.kind = EventKind::DocumentEnd;
        return;
    }
  }
}

void ElementSource::State::fillStart(
    Event& event, const px::Token& token,
    std::span<const px::RawAttribute> attributes) {
  event.kind = EventKind::Start;
  event.usesDefault = true;
  if (token.ns == px::NsResolution::Bound) {
    // A URI that is not UTF-8 falls back to the default namespace.
    auto uri = checkedUtf8(token.nsUri);
    if (uri) {
      event.boundNs = classify(*uri);
      event.usesDefault = false;
    }
  }
  event.rawName = token.name;
  event.localStart = token.localStart;
  // Malformed attributes (a duplicate, for example) are dropped.
  event.attributes.clear();
  for (const px::RawAttribute& raw : attributes) {
    if (!raw.malformed) event.attributes.push_back(raw);
  }
}

std::optional<XmlError> ElementSource::State::applyXmlBase(const Event& event) {
  // A repeated xml:base is malformed and already dropped, so the first one
  // is the only one.
  const px::RawAttribute* raw = nullptr;
  for (const px::RawAttribute& attr : event.attributes) {
    if (attr.name == "xml:base") {
      raw = &attr;
      break;
    }
  }
  if (raw == nullptr || !decodeAttribute(*raw)) return std::nullopt;
  const std::string_view value = attributeValueView;
  auto absolute = platform::url::parse(value);
  if (absolute) {
    // No larger than the attribute it comes from: not charged.
    baseStack.push_back({depth, BaseUrl(std::move(absolute).value())});
    return std::nullopt;
  }
  if (absolute.error() != platform::url::UrlError::RelativeUrlWithoutBase) {
    return XmlError::url(absolute.error(), tagOffset(event));
  }
  // A relative value resolves against the enclosing base; with none, or
  // when resolution fails, it is ignored.
  if (baseStack.empty()) return std::nullopt;
  // A resolved base can be as long as the enclosing one, so nested relative
  // values (a/ in a/ in a/ ...) would build text quadratic in their depth:
  // each one is charged. Unchanged levels share the entry below them.
  auto resolved = platform::url::parse(value, baseStack.back().url.get());
  if (resolved) {
    if (auto error = charge(resolved.value().href().size())) return error;
    baseStack.push_back({depth, BaseUrl(std::move(resolved).value())});
  }
  return std::nullopt;
}

std::optional<XmlError> ElementSource::State::charge(uint64_t bytes) {
  if (bytes <= budgetLeft) {
    budgetLeft -= bytes;
    return std::nullopt;
  }
  budgetLeft = 0;
  const uint64_t budget = ElementSource::kTextBudgetPerInputByte * inputBytes +
                          ElementSource::kTextBudgetBytes;
  return XmlError::tooLarge("it would build more than " +
                            std::to_string(budget) + " bytes of text from " +
                            std::to_string(inputBytes) + " bytes of input");
}

Element ElementSource::State::makeElement(ElementSource* source,
                                          const Event& event) {
  Element element;
  element.name = localNameOf(event);
  element.ns = nsOf(event);
  element.depth = depth;
  element.offset = tagOffset(event);
  if (!event.attributes.empty()) {
    if (attributesAtDepth.size() <= depth) attributesAtDepth.resize(depth + 1);
    std::vector<Attribute>& list = attributesAtDepth[depth];
#if !defined(NDEBUG) || defined(FEED_ASSERTIONS)
    // Checked builds free the list of the element this one replaces, so
    // that a reader still holding it reads freed memory, which ASan reports.
    std::vector<Attribute>().swap(list);
#else
    list.clear();
#endif
    for (const px::RawAttribute& raw : event.attributes) {
      if (decodeAttribute(raw))
        list.push_back({attributeNameView, keptValue()});
    }
    element.attributes = list;
  }
  if (!baseStack.empty()) element.baseUri = baseStack.back().url;
  element.source_ = source;
  element.mark_ = takenCount;
  openMarks.resize(depth + 1);
  openMarks[depth] = takenCount;
  return element;
}

platform::Result<std::optional<Element>, XmlError>
ElementSource::State::childStep(ElementSource* source, uint32_t targetDepth) {
  for (;;) {
    Event& event = take();
    switch (event.kind) {
      case EventKind::Error:
        return platform::Err(*event.error);
      case EventKind::DocumentEnd:
        if (depth == 0) return std::optional<Element>();
        return platform::Err(XmlError::parser(
            px::PullError::unexpectedEof("documented terminated at depth " +
                                         std::to_string(depth))
                .message(),
            inputBytes));
      case EventKind::End:
        if (depth > 0) --depth;
        while (!baseStack.empty() && baseStack.back().depth > depth) {
          baseStack.pop_back();
        }
        if (depth + 1 < targetDepth) return std::optional<Element>();
        continue;
      case EventKind::Text:
        continue;
      case EventKind::Start: {
        ++depth;
        if (auto error = applyXmlBase(event)) return platform::Err(*error);
        if (depth == targetDepth) {
          // A reader may resolve one link of this element against its base
          // (an href, a url, a link text): that copy of the base is charged.
          const bool mayResolve =
              !event.attributes.empty() || lookahead().kind == EventKind::Text;
          if (!baseStack.empty() && mayResolve) {
            if (auto error = charge(baseStack.back().url->href().size())) {
              return platform::Err(std::move(*error));
            }
          }
          return std::optional<Element>(makeElement(source, event));
        }
        continue;
      }
    }
  }
}

std::optional<std::string_view> Element::attribute(
    std::string_view qualifiedName) const {
  // No element at this depth or above has been yielded since this one.
  FEED_ASSERT(depth < source_->state_->openMarks.size() &&
              source_->state_->openMarks[depth] == mark_);
  for (const Attribute& attr : attributes) {
    if (attr.name == qualifiedName) return std::string_view(attr.value);
  }
  return std::nullopt;
}

ChildIterator Element::children() {
  FEED_ASSERT(source_->state_->takenCount == mark_);
  return ChildIterator(source_, depth + 1, mark_);
}

platform::Result<std::optional<Element>, XmlError> ChildIterator::next() {
  if (ended_) return std::optional<Element>();
  if (failed_) return platform::Err(*failed_);
  ElementSource::State& state = *source_->state_;
  // The element whose children these are is still open: the cursor is
  // inside it and no later element took its place at its depth.
  const uint32_t parentDepth = targetDepth_ - 1;
  FEED_ASSERT(state.depth >= parentDepth &&
              parentDepth < state.openMarks.size() &&
              state.openMarks[parentDepth] == parentMark_);
  auto step = state.childStep(source_, targetDepth_);
  if (!step) {
    failed_ = step.error();
  } else if (!step.value()) {
    ended_ = true;
  }
  return step;
}

std::optional<XmlError> Element::chargeText(size_t bytes) const {
  return source_->state_->charge(bytes);
}

bool Element::recovering() const { return source_->state_->recover; }

void Element::noteRepair(uint8_t kind) const {
  // The name is a view of the input, so it gives the place without a field
  // that every element would carry.
  ElementSource::State& state = *source_->state_;
  state.readerRepairs.note(
      kind,
      name.data() == nullptr ? 0 : static_cast<size_t>(state.offsetOf(name)));
}

const HtmlFilter* Element::htmlFilter() const {
  return source_->state_->htmlFilter;
}

void ElementSource::setHtmlFilter(const HtmlFilter* filter) {
  state_->htmlFilter = filter;
}

std::optional<std::string_view> Element::text() {
  ElementSource::State& state = *source_->state_;
  // The cursor is right after this start tag.
  FEED_ASSERT(state.takenCount == mark_ && state.depth == depth);
  if (state.lookahead().kind != EventKind::Text) return std::nullopt;
  const Event& first = state.take();
  // One chunk, the common case: a view, nothing copied.
  if (state.lookahead().kind != EventKind::Text) return first.text;
  return state.joinText(first);
}

namespace {

bool isXmlWhiteSpace(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// Text split by CDATA sections and comments is still one text to a feed
// reader: "He<![CDATA[llo]]>" is "Hello". White space that only lays out a
// CDATA section ("<title>\n  <![CDATA[Wheat]]>\n</title>") is not part of
// it: text chunks of white space only before the first and after the last
// other chunk are left out when there is a CDATA section.
std::string_view ElementSource::State::joinText(const Event& first) {
  joinedText.clear();
  bool sawCData = false;
  size_t begin = 0;  // the end of the leading blank chunks
  size_t end = 0;    // the end of the last chunk that is not blank
  const Event* chunk = &first;
  for (;;) {
    joinedText.append(chunk->text);
    sawCData = sawCData || chunk->cdata;
    if (chunk->cdata || !isXmlWhiteSpace(chunk->text)) {
      end = joinedText.size();
    } else if (end == 0) {
      begin = joinedText.size();
    }
    if (lookahead().kind != EventKind::Text) break;
    chunk = &take();
  }
  std::string_view joined = joinedText;
  return sawCData ? joined.substr(begin, end - begin) : joined;
}

namespace {

// Whether `name` equals `lower`, which holds only lower-case ASCII letters,
// ignoring ASCII case as HTML does for element names: setting bit 0x20
// maps exactly the upper-case form of a letter onto it.
bool equalsIgnoringCase(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if ((name[i] | 0x20) != lower[i]) return false;
  }
  return true;
}

// HTML's void elements (WHATWG HTML, "Void elements") have no end tag: they
// are written as <br/>, since an HTML parser reads a separate </br> as a
// second line break. Any other element keeps its end tag even when empty,
// because <p/> is an unclosed <p> to an HTML parser.
bool isVoidElement(std::string_view name) {
  constexpr std::string_view kVoid[] = {
      "area",  "base", "br",   "col",    "embed", "hr", "img",
      "input", "link", "meta", "source", "track", "wbr"};
  for (std::string_view candidate : kVoid) {
    if (equalsIgnoringCase(name, candidate)) return true;
  }
  return false;
}

// Appends `text` with the characters that would end it escaped: '&', '<'
// and '>' in text, '&', '<' and '"' in a double-quoted attribute value.
void appendEscaped(std::string& out, std::string_view text,
                   std::string_view special) {
  size_t start = 0;
  for (size_t at = text.find_first_of(special); at != std::string_view::npos;
       at = text.find_first_of(special, start)) {
    out.append(text, start, at - start);
    switch (text[at]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += "&quot;";
        break;
    }
    start = at + 1;
  }
  out.append(text, start);
}

}  // namespace

// Text directly inside the element is written decoded, so that escaped
// HTML (an RSS description, an Atom type="html" text) becomes markup. For
// an HTML or XML field, text and attribute values inside a child element
// are escaped again, so the child markup means what the document's markup
// meant; a plain-text field takes them as read, since nothing will parse
// them as markup again.
platform::Result<std::string, XmlError> Element::innerMarkup(MarkupMode mode) {
  ElementSource::State& state = *source_->state_;
  FEED_ASSERT(state.takenCount == mark_ && state.depth == depth);
  const bool escaping = mode != MarkupMode::Text;
  std::string markup;
  // Levels below this element; the element's own end tag brings it to 0.
  uint64_t level = 0;
  // In XML, a void element's start tag waits for its '>' until the next
  // event shows whether the element is empty: its end tag right after it.
  bool voidTagOpen = false;
  for (;;) {
    Event& event = state.lookahead();
    if (voidTagOpen) {
      voidTagOpen = false;
      if (event.kind == EventKind::End) {
        markup += "/>";
        --level;
        state.take();
        continue;
      }
      markup += '>';
    }
    switch (event.kind) {
      case EventKind::Error: {
        // The reader drops this field alone and reads on from its end tag,
        // so the events up to it are taken here, other texts that cannot
        // be decoded included: leaving a child's end tag to be taken as
        // the field's would close the field's parent early and lose
        // everything after it. Broken XML, and the document's end, are
        // left for the caller.
        XmlError error = *state.take().error;
        for (;;) {
          Event& next = state.lookahead();
          if ((next.kind == EventKind::Error && next.fatal) ||
              next.kind == EventKind::DocumentEnd ||
              (next.kind == EventKind::End && level == 0)) {
            break;
          }
          if (next.kind == EventKind::Start) ++level;
          if (next.kind == EventKind::End) --level;
          state.take();
        }
        return platform::Err(std::move(error));
      }
      case EventKind::DocumentEnd:
        return markup;
      case EventKind::End: {
        if (level == 0) return markup;
        --level;
        std::string_view local = state.localNameOf(event);
        // End tags match their start tags, so this closes a void element,
        // already written as one tag.
        if (mode == MarkupMode::Html && isVoidElement(local)) break;
        markup += "</";
        markup += local;
        markup += '>';
        break;
      }
      case EventKind::Text:
        if (level == 0 || !escaping) {
          markup += event.text;
        } else {
          appendEscaped(markup, event.text, "&<>");
        }
        break;
      case EventKind::Start: {
        markup += '<';
        std::string_view local = state.localNameOf(event);
        markup += local;
        const bool isVoid = escaping && isVoidElement(local);
        for (const px::RawAttribute& raw : event.attributes) {
          if (!state.decodeAttribute(raw)) continue;
          markup += ' ';
          markup += state.attributeNameView;
          markup += "=\"";
          if (escaping) {
            appendEscaped(markup, state.attributeValueView, "&<\"");
          } else {
            markup += state.attributeValueView;
          }
          markup += '"';
        }
        // HTML reads a </br> as a second <br>, and the content of a void
        // element as what follows it.
        if (!isVoid) {
          markup += '>';
        } else if (mode == MarkupMode::Html) {
          markup += "/>";
        } else {
          voidTagOpen = true;
        }
        ++level;
        break;
      }
    }
    state.take();
  }
}

ElementSource::ElementSource(std::unique_ptr<State> state)
    : state_(std::move(state)) {}

ElementSource::~ElementSource() = default;

platform::Result<std::unique_ptr<ElementSource>, XmlError> ElementSource::open(
    std::string_view input, std::optional<std::string_view> source, bool isUtf8,
    const platform::CancelFlag* cancel, bool recover, bool noForbidden) {
  BaseUrl base;
  if (source) {
    auto url = platform::url::parse(*source);
    if (!url) return platform::Err(XmlError::url(url.error()));
    base = BaseUrl(std::move(url).value());
  }
  auto state = std::make_unique<State>(input, std::move(base), isUtf8, cancel,
                                       recover, noForbidden);
  state->fill(state->lookahead());
  return std::unique_ptr<ElementSource>(new ElementSource(std::move(state)));
}

platform::Result<std::optional<Element>, XmlError> ElementSource::root() {
  return state_->childStep(this, 1);
}

void ElementSource::setDefaultNamespace(XmlNs ns) { state_->defaultNs = ns; }

XmlNs ElementSource::defaultNamespace() const { return state_->defaultNs; }

const platform::xml::RepairLog& ElementSource::repairs() const {
  return state_->repairs;
}

const ReaderRepairLog& ElementSource::readerRepairs() const {
  return state_->readerRepairs;
}

bool ElementSource::sawError() const { return state_->sawError; }

uint64_t ElementSource::textCharged() const {
  const uint64_t budget =
      kTextBudgetPerInputByte * state_->inputBytes + kTextBudgetBytes;
  return budget - state_->budgetLeft;
}

}  // namespace feed::xml
