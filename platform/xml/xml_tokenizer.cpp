// The XML pull tokenizer: scanning, tag and attribute parsing, end-tag
// matching and the namespace scope stack.
#include "platform/xml/xml_tokenizer.h"

#include <array>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "platform/unicode/message_text.h"
#include "platform/xml/find_byte.h"

namespace platform::xml {

namespace {

constexpr std::string_view kXmlNamespace =
    "http://www.w3.org/XML/1998/namespace";

// XML 1.0 production S: space, tab, carriage return, line feed.
constexpr std::array<bool, 256> makeSpaceTable() {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\r'] = table['\n'] = true;
  return table;
}
constexpr std::array<bool, 256> kSpace = makeSpaceTable();

bool isSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }

// The bytes that end a name in a tag of the usual form: white space, '=',
// '>', '/' and the quotes.
constexpr std::array<bool, 256> makeTagDelimiterTable() {
  std::array<bool, 256> table = makeSpaceTable();
  table['='] = table['>'] = table['/'] = table['"'] = table['\''] = true;
  return table;
}
constexpr std::array<bool, 256> kTagDelimiter = makeTagDelimiterTable();

bool isTagDelimiter(char c) {
  return kTagDelimiter[static_cast<unsigned char>(c)];
}

bool startsWithNoCase(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// True when `text` is a proper prefix of `full`, so that an input ending
// here is a cut-off construct rather than an unknown one.
bool isPrefixOf(std::string_view text, std::string_view full, bool noCase) {
  if (text.size() >= full.size()) return false;
  std::string_view head = full.substr(0, text.size());
  return noCase ? startsWithNoCase(text, head) : text == head;
}

// The UTF-8 character at the start of `text`, cut to what is there.
std::string_view firstCharacter(std::string_view text) {
  auto b = static_cast<unsigned char>(text[0]);
  size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return text.substr(0, len);
}

// Names and symbols of the document as messages quote them: cut to a bound,
// control characters escaped.
std::string forMessage(std::string_view text) {
  return platform::unicode::textForMessage(text);
}

// The bytes that may start an element name: an ASCII letter, '_', ':' or
// the first byte of a non-ASCII character (XML 1.0 production
// NameStartChar, loosened to what a forgiving reader needs to tell a tag
// from text). Looked up for every '<' of a recovering read.
constexpr std::array<bool, 256> makeNameStartTable() {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[static_cast<size_t>(b)] = (b >= 'a' && b <= 'z') ||
                                    (b >= 'A' && b <= 'Z') || b == '_' ||
                                    b == ':' || b >= 0x80;
  }
  return table;
}
constexpr std::array<bool, 256> kNameStart = makeNameStartTable();

bool isNameStart(char c) { return kNameStart[static_cast<unsigned char>(c)]; }

// The namespace that feeds mean by a well-known prefix, or nothing.
std::string_view wellKnownNamespace(std::string_view prefix) {
  switch (prefix.size()) {
    case 2:
      if (prefix == "dc") return "http://purl.org/dc/elements/1.1/";
      if (prefix == "sy") return "http://purl.org/rss/1.0/modules/syndication/";
      break;
    case 3:
      if (prefix == "rdf") return "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
      if (prefix == "wfw") return "http://wellformedweb.org/CommentAPI/";
      break;
    case 4:
      if (prefix == "atom") return "http://www.w3.org/2005/Atom";
      break;
    case 5:
      if (prefix == "media") return "http://search.yahoo.com/mrss/";
      if (prefix == "slash") return "http://purl.org/rss/1.0/modules/slash/";
      break;
    case 6:
      if (prefix == "itunes") {
        return "http://www.itunes.com/dtds/podcast-1.0.dtd";
      }
      if (prefix == "georss") return "http://www.georss.org/georss";
      break;
    case 7:
      if (prefix == "content") {
        return "http://purl.org/rss/1.0/modules/content/";
      }
      if (prefix == "dcterms") return "http://purl.org/dc/terms/";
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

template <bool Recover>
BasicTokenizer<Recover>::BasicTokenizer(std::string_view input,
                                        const CancelFlag* cancel,
                                        RepairLog* log)
    : input_(input), cancel_(cancel), log_(log) {
  // A byte-order mark (U+FEFF as UTF-8) is not part of the document.
  if (input_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  contentStart_ = static_cast<uint8_t>(pos_);
  if constexpr (Recover) {
    if (input_.size() >= 2) tagBound_ = input_.size() - 2;
  }
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::fail(PullError error) {
  // The position has not moved past the construct that failed.
  failed_ = std::move(error).at(pos_);
  return Err(*failed_);
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::next() {
  if (failed_) return Err(*failed_);
  if (cancel_.stopAt(pos_)) return fail(PullError::cancelled());
  attributes_.clear();
  if (pendingEnd_) {
    pendingEnd_ = false;
    if constexpr (Recover) {
      // More end tags of a misnested one to give: checked only here, so
      // that no other token pays for them.
      if (closing_ > 0) {
        --closing_;
        pendingEnd_ = true;
      }
    }
    Token token;
    token.kind = TokenKind::EndTag;
    token.name = open_.back().name;
    popElement();
    return token;
  }
  if constexpr (Recover) return nextRecovering();
  if (pos_ >= input_.size()) return Token{};
  if (input_[pos_] != '<') {
    size_t lt = findByte(input_, '<', pos_);
    if (lt == std::string_view::npos) lt = input_.size();
    Token token;
    token.kind = TokenKind::Text;
    token.content = input_.substr(pos_, lt - pos_);
    pos_ = lt;
    return token;
  }
  if (pos_ + 1 >= input_.size()) return fail(PullError::unexpectedEof("tag"));
  return readMarkup();
}

// The construct that the '<' at `pos_` starts, by the byte after it.
template <bool Recover>
inline Result<Token, PullError> BasicTokenizer<Recover>::readMarkup() {
  switch (input_[pos_ + 1]) {
    case '/':
      return readEndTag();
    case '!':
      return readBang();
    case '?':
      return readProcessingInstruction();
    default:
      return readStartTag();
  }
}

template <bool Recover>
inline Result<Token, PullError> BasicTokenizer<Recover>::nextRecovering() {
  if (pos_ >= input_.size()) {
    if (open_.empty()) return Token{};
    log_->note(Repair::UnclosedElement, input_.size());
    return closeInnermost();
  }
  if (input_[pos_] != '<') return readText(pos_, pos_);
  // The '<' that ended a text was found to start markup already.
  if (pos_ == markupAt_) return readMarkup();
  // A tag right after a tag: the start and end tags that make most of a
  // feed are told by the byte that tells them apart anyway.
  if (pos_ < tagBound_) {
    const char c = input_[pos_ + 1];
    if (isNameStart(c)) return readStartTag();
    if (c == '/' && isNameStart(input_[pos_ + 2])) return readEndTag();
  }
  if (!startsMarkup(pos_)) {
    log_->note(Repair::StrayLessThan, pos_);
    return readText(pos_, pos_ + 1);
  }
  return readMarkup();
}

template <bool Recover>
inline bool BasicTokenizer<Recover>::startsTag(size_t lt) const {
  const char c = input_[lt + 1];
  return isNameStart(c == '/' ? input_[lt + 2] : c);
}

template <bool Recover>
inline bool BasicTokenizer<Recover>::startsMarkup(size_t lt) const {
  if (lt + 1 >= input_.size()) return false;
  const char c = input_[lt + 1];
  if (isNameStart(c)) return true;
  if (c == '/') return lt + 2 < input_.size() && isNameStart(input_[lt + 2]);
  if (c == '?') return true;
  if (c != '!') return false;
  // A construct cut off by the end of the input is markup too (and is
  // dropped as such).
  return startsDeclaration(input_.substr(lt + 2));
}

template <bool Recover>
bool BasicTokenizer<Recover>::startsDeclaration(std::string_view rest) {
  // The first byte tells the three apart before any comparison.
  if (rest.empty()) return true;
  switch (rest[0]) {
    case '-':
      return rest.size() == 1 || rest[1] == '-';
    case '[':
      return rest.substr(0, 7) == "[CDATA[" ||
             isPrefixOf(rest, "[CDATA[", false);
    case 'D':
    case 'd':
      return startsWithNoCase(rest, "DOCTYPE") ||
             isPrefixOf(rest, "DOCTYPE", true);
    default:
      return false;
  }
}

template <bool Recover>
inline Result<Token, PullError> BasicTokenizer<Recover>::readText(
    size_t from, size_t searchFrom) {
  size_t lt = findByte(input_, '<', searchFrom);
  // The tags that end most texts, told apart with one bound check (which
  // npos fails too); anything else, and a '<' near the end, out of line.
  if (!(lt < tagBound_ && startsTag(lt))) lt = textEnd(lt);
  Token token;
  token.kind = TokenKind::Text;
  token.content = std::string_view(input_.data() + from, lt - from);
  pos_ = lt;
  markupAt_ = lt;
  return token;
}

template <bool Recover>
size_t BasicTokenizer<Recover>::textEnd(size_t lt) {
  for (;;) {
    if (lt == std::string_view::npos) return input_.size();
    if (startsMarkup(lt)) return lt;
    log_->note(Repair::StrayLessThan, lt);
    lt = findByte(input_, '<', lt + 1);
    if (lt < tagBound_ && startsTag(lt)) return lt;
  }
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::closeInnermost() {
  Token token;
  token.kind = TokenKind::EndTag;
  token.name = open_.back().name;
  popElement();
  return token;
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::dropTruncated() {
  log_->note(Repair::TruncatedMarkup, pos_);
  pos_ = input_.size();
  Token token;
  token.kind = TokenKind::Skipped;
  return token;
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::readStartTag() {
  Token token;
  token.kind = TokenKind::StartTag;
  if (!readUsualStartTag(token)) {
    // Any other tag: its closing '>' found first, stepping over quoted
    // attribute values, which may hold a '>' of their own, then its name
    // and attributes read from what comes before it.
    attributes_.clear();
    size_t i = pos_ + 1;
    for (;;) {
      i = findAnyOf3(input_, i, '>', '"', '\'');
      if (i == std::string_view::npos) {
        if constexpr (Recover) return dropTruncated();
        return fail(PullError::unexpectedEof("tag"));
      }
      char c = input_[i];
      if (c == '>') break;
      if constexpr (Recover) {
        // A quote that no later one closes opens no value, here or in any
        // later tag: each is looked for once, so the scan stays linear.
        if (quoteUnclosed_[c == '"' ? 0 : 1]) {
          ++i;
          continue;
        }
      }
      size_t close = findByte(input_, c, i + 1);
      if (close == std::string_view::npos) {
        if constexpr (Recover) {
          quoteUnclosed_[c == '"' ? 0 : 1] = true;
          ++i;
          continue;
        }
        return fail(PullError::unexpectedEof("tag"));
      }
      i = close + 1;
    }
    std::string_view body = input_.substr(pos_ + 1, i - pos_ - 1);
    pos_ = i + 1;
    if (!body.empty() && body.back() == '/') {
      body.remove_suffix(1);
      token.emptyElement = true;
    }
    size_t nameEnd = 0;
    while (nameEnd < body.size() && !isSpace(body[nameEnd])) ++nameEnd;
    token.name = body.substr(0, nameEnd);
    parseAttributes(body.substr(nameEnd));
  }
  open_.push_back({token.name, static_cast<uint32_t>(bindings_.size())});
  bindNamespaces();
  resolve(token.name, token);
  pendingEnd_ = token.emptyElement;
  return token;
}

template <bool Recover>
bool BasicTokenizer<Recover>::readUsualStartTag(Token& token) {
  // The form of nearly every tag: a name, then attributes each written
  // name="value" or name='value' (white space around the '=' allowed),
  // then '>' or "/>". Read in one pass, each quoted value looked through
  // once; anything else (a quote or '=' where a name goes, a name without
  // a value, an unquoted or unclosed value, a '/' that does not end the
  // tag, a repeated name) is left to the general reading, from the start
  // of the tag, having changed nothing but attributes_. On success the
  // token and attributes are the general reading's, byte for byte.
  const char* const data = input_.data();
  const size_t n = input_.size();
  size_t i = pos_ + 1;
  while (i < n && !isTagDelimiter(data[i])) ++i;
  if (i == pos_ + 1 || i >= n) return false;
  token.name = std::string_view(data + pos_ + 1, i - pos_ - 1);
  std::optional<std::unordered_set<std::string_view>> names;
  for (;;) {
    while (i < n && isSpace(data[i])) ++i;
    if (i >= n) return false;
    const char c = data[i];
    if (c == '>') {
      pos_ = i + 1;
      return true;
    }
    if (c == '/') {
      if (i + 1 >= n || data[i + 1] != '>') return false;
      token.emptyElement = true;
      pos_ = i + 2;
      return true;
    }
    if (isTagDelimiter(c)) return false;
    const size_t nameStart = i;
    while (i < n && !isTagDelimiter(data[i])) ++i;
    const std::string_view name(data + nameStart, i - nameStart);
    while (i < n && isSpace(data[i])) ++i;
    if (i >= n || data[i] != '=') return false;
    ++i;
    while (i < n && isSpace(data[i])) ++i;
    if (i >= n || (data[i] != '"' && data[i] != '\'')) return false;
    const char quote = data[i];
    if constexpr (Recover) {
      if (quoteUnclosed_[quote == '"' ? 0 : 1]) return false;
    }
    const size_t close = findByte(input_, quote, i + 1);
    if (close == std::string_view::npos) return false;
    if (repeatsName(name, names)) return false;
    attributes_.push_back(
        {name, std::string_view(data + i + 1, close - i - 1), false});
    i = close + 1;
  }
}

template <bool Recover>
bool BasicTokenizer<Recover>::repeatsName(
    std::string_view name,
    std::optional<std::unordered_set<std::string_view>>& names) const {
  // A handful of attributes is compared directly; past that the names seen
  // so far go into a hash set, so that a tag with many attributes costs time
  // linear in their number instead of quadratic. The set is built afresh for
  // each such tag: a set kept from one huge tag would cost its whole bucket
  // array to clear on every later one.
  // The set is made only for such a tag: most tags have a few attributes
  // or none, and even an empty set costs its making and clearing.
  if (!names && attributes_.size() < kLinearAttributeScan) {
    for (const RawAttribute& earlier : attributes_) {
      if (!earlier.malformed && earlier.name == name) return true;
    }
    return false;
  }
  if (!names) {
    names.emplace();
    names->reserve(2 * kLinearAttributeScan);
    for (const RawAttribute& earlier : attributes_) {
      if (!earlier.malformed) names->insert(earlier.name);
    }
  }
  return !names->insert(name).second;
}

template <bool Recover>
void BasicTokenizer<Recover>::parseAttributes(std::string_view text) {
  std::optional<std::unordered_set<std::string_view>> names;
  auto isRepeated = [&](std::string_view name) {
    return repeatsName(name, names);
  };
  size_t i = 0;
  const size_t n = text.size();
  for (;;) {
    while (i < n && isSpace(text[i])) ++i;
    if (i >= n) return;
    size_t nameStart = i;
    while (i < n && !isSpace(text[i]) && text[i] != '=') ++i;
    RawAttribute attr;
    attr.name = text.substr(nameStart, i - nameStart);
    size_t j = i;
    while (j < n && isSpace(text[j])) ++j;
    if (j >= n || text[j] != '=') {
      // A name without a value, as HTML allows and XML does not.
      if constexpr (Recover) {
        // The empty value views the input right after the name, as every
        // value does, never nothing.
        attr.value = text.substr(i, 0);
        log_->note(Repair::UnquotedAttribute, offsetOf(attr.name));
        if (isRepeated(attr.name)) {
          log_->note(Repair::RepeatedAttribute, offsetOf(attr.name));
          attr.malformed = true;
        }
      } else {
        attr.malformed = true;
      }
      attributes_.push_back(attr);
      continue;
    }
    i = j + 1;
    while (i < n && isSpace(text[i])) ++i;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      size_t close = findByte(text, text[i], i + 1);
      if (close == std::string_view::npos) {
        attr.value = text.substr(i + 1);
        if constexpr (Recover) {
          log_->note(Repair::UnquotedAttribute, offsetOf(attr.name));
        } else {
          attr.malformed = true;
        }
        i = n;
      } else {
        attr.value = text.substr(i + 1, close - i - 1);
        i = close + 1;
      }
    } else {
      size_t valueStart = i;
      while (i < n && !isSpace(text[i])) ++i;
      attr.value = text.substr(valueStart, i - valueStart);
      if constexpr (Recover) {
        log_->note(Repair::UnquotedAttribute, offsetOf(attr.name));
      } else {
        attr.malformed = true;
      }
    }
    // XML 1.0 section 3.1 (unique attribute names): a repeated name makes the
    // later attribute malformed; the first one stays.
    if (!attr.malformed && isRepeated(attr.name)) {
      attr.malformed = true;
      if constexpr (Recover) {
        log_->note(Repair::RepeatedAttribute, offsetOf(attr.name));
      }
    }
    attributes_.push_back(attr);
  }
}

template <bool Recover>
void BasicTokenizer<Recover>::bindNamespaces() {
  for (const RawAttribute& attr : attributes_) {
    if (attr.malformed || attr.name.substr(0, 5) != "xmlns") continue;
    std::string_view prefix;
    if (attr.name.size() == 5) {
      prefix = {};
    } else if (attr.name[5] == ':' && attr.name.size() > 6) {
      prefix = attr.name.substr(6);
    } else {
      continue;
    }
    Binding binding{prefix, attr.value, kNone, false, nullptr};
    if (attr.value.find('&') != std::string_view::npos) {
      // The rare declaration with entity references keeps its expanded URI
      // for as long as the element is open; an invalid reference leaves the
      // value as written.
      auto expanded = unescape(attr.value, scratch_);
      if (expanded) {
        ownedUris_.emplace_back(*expanded);
        binding.uri = ownedUris_.back();
        binding.owned = true;
      }
    }
    uint32_t& innermost = innermostOf(prefix);
    binding.shadowed = innermost;
    binding.slot = &innermost;
    innermost = static_cast<uint32_t>(bindings_.size());
    bindings_.push_back(binding);
  }
}

template <bool Recover>
uint32_t& BasicTokenizer<Recover>::innermostOf(std::string_view prefix) {
  if (prefix.empty()) return innermostDefault_;
  return innermost_.try_emplace(prefix, kNone).first->second;
}

template <bool Recover>
void BasicTokenizer<Recover>::resolve(std::string_view qname, Token& token) {
  size_t colon = qname.rfind(':');
  std::string_view prefix;
  token.localStart = 0;
  if (colon != std::string_view::npos) {
    prefix = qname.substr(0, colon);
    token.localStart = colon + 1;
  }
  // Namespaces in XML 1.0 section 3: the prefix xml is bound by definition.
  if (prefix == "xml") {
    token.ns = NsResolution::Bound;
    token.nsUri = kXmlNamespace;
    return;
  }
  uint32_t innermost = innermostDefault_;
  if (!prefix.empty()) {
    auto found = innermost_.find(prefix);
    innermost = found == innermost_.end() ? kNone : found->second;
  }
  if (innermost != kNone) {
    const Binding& binding = bindings_[innermost];
    if (binding.uri.empty()) {
      token.ns =
          prefix.empty() ? NsResolution::Unbound : NsResolution::Undeclared;
    } else {
      token.ns = NsResolution::Bound;
      token.nsUri = binding.uri;
    }
    return;
  }
  token.ns = prefix.empty() ? NsResolution::Unbound : NsResolution::Undeclared;
  if constexpr (Recover) {
    if (!prefix.empty()) resolveWellKnown(prefix, token);
  }
}

template <bool Recover>
void BasicTokenizer<Recover>::resolveWellKnown(std::string_view prefix,
                                               Token& token) {
  std::string_view uri = wellKnownNamespace(prefix);
  if (!uri.empty()) {
    token.ns = NsResolution::Bound;
    token.nsUri = uri;
    // The prefix starts the name.
    log_->note(Repair::UndeclaredPrefix, offsetOf(prefix));
  }
}

template <bool Recover>
void BasicTokenizer<Recover>::popElement() {
  uint32_t mark = open_.back().bindingMark;
  while (bindings_.size() > mark) {
    const Binding& binding = bindings_.back();
    *binding.slot = binding.shadowed;
    if (binding.owned) ownedUris_.pop_back();
    bindings_.pop_back();
  }
  open_.pop_back();
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::readEndTag() {
  size_t gt = findByte(input_, '>', pos_ + 2);
  if (gt == std::string_view::npos) {
    if constexpr (Recover) return dropTruncated();
    return fail(PullError::unexpectedEof("tag"));
  }
  std::string_view name = input_.substr(pos_ + 2, gt - pos_ - 2);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
  if constexpr (Recover) {
    // Moved past first, so that nothing but the name stays live across
    // the comparison.
    pos_ = gt + 1;
    if (open_.empty() || open_.back().name != name) {
      return readMisnestedEndTag(name);
    }
  }
  if constexpr (!Recover) {
    if (open_.empty()) {
      return fail(PullError(PullErrorKind::UnexpectedEndTag,
                            "Unexpected closing tag </" + forMessage(name) +
                                "> with no open element"));
    }
    if (open_.back().name != name) {
      return fail(PullError(PullErrorKind::EndTagMismatch,
                            "Expecting </" + forMessage(open_.back().name) +
                                "> found </" + forMessage(name) + ">"));
    }
  }
  if constexpr (!Recover) pos_ = gt + 1;
  Token token;
  token.kind = TokenKind::EndTag;
  token.name = name;
  popElement();
  return token;
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::readMisnestedEndTag(
    std::string_view name) {
  const size_t at = offsetOf(name) - 2;  // the "</" before the name
  if (isOpen(name)) {
    // Closes the elements above the match, then the match: each element
    // is closed once, so this costs what was opened.
    uint32_t above = 0;
    for (size_t k = open_.size(); open_[k - 1].name != name; --k) ++above;
    log_->note(Repair::MisnestedEndTag, at);
    if (above > 0) {
      pendingEnd_ = true;
      closing_ = above - 1;
    }
    return closeInnermost();
  }
  log_->note(Repair::StrayEndTag, at);
  Token token;
  token.kind = TokenKind::Skipped;
  return token;
}

template <bool Recover>
bool BasicTokenizer<Recover>::isOpen(std::string_view name) {
  // An element opened after the last look starts later in the input than
  // the innermost element then open, and every one of them lies above
  // those still open from before: a walk down from the innermost element
  // meets exactly them, and meets each only once in the whole read.
  const auto isCurrent = [this](const LowestOpen& entry) {
    return entry.index < open_.size() &&
           offsetOf(open_[entry.index].name) == entry.offset;
  };
  for (size_t k = open_.size();
       k > 0 && offsetOf(open_[k - 1].name) > lookedUpTo_; --k) {
    const LowestOpen here{static_cast<uint32_t>(k - 1),
                          offsetOf(open_[k - 1].name)};
    auto [entry, added] = lowestOpen_.try_emplace(open_[k - 1].name, here);
    // An element of the same name that was open from before stays the
    // lowest; one that was closed since no longer counts.
    if (!added && (!isCurrent(entry->second) || entry->second.index > k - 1)) {
      entry->second = here;
    }
  }
  if (!open_.empty()) lookedUpTo_ = offsetOf(open_.back().name);
  auto found = lowestOpen_.find(name);
  return found != lowestOpen_.end() && isCurrent(found->second);
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::readBang() {
  std::string_view rest = input_.substr(pos_ + 2);
  Token token;
  if (rest.substr(0, 2) == "--") {
    // A comment may hold "--"; only "-->" ends it.
    size_t end = input_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) {
      if constexpr (Recover) return dropTruncated();
      return fail(PullError::unexpectedEof("comment"));
    }
    token.kind = TokenKind::Comment;
    token.content = input_.substr(pos_ + 4, end - pos_ - 4);
    pos_ = end + 3;
    return token;
  }
  if (rest.substr(0, 7) == "[CDATA[") {
    size_t end = input_.find("]]>", pos_ + 9);
    if (end == std::string_view::npos) {
      if constexpr (Recover) {
        log_->note(Repair::TruncatedMarkup, pos_);
        token.kind = TokenKind::CData;
        token.content = input_.substr(pos_ + 9);
        pos_ = input_.size();
        return token;
      }
      return fail(PullError::unexpectedEof("CDATA section"));
    }
    token.kind = TokenKind::CData;
    token.content = input_.substr(pos_ + 9, end - pos_ - 9);
    pos_ = end + 3;
    return token;
  }
  if (startsWithNoCase(rest, "DOCTYPE")) {
    // Skip the whole declaration, internal subset included. No entity it
    // declares is ever defined or expanded. Quoted literals, comments and
    // processing instructions may hold '>' or brackets of their own.
    size_t i = pos_ + 9;
    const size_t n = input_.size();
    uint32_t brackets = 0;
    while (i < n) {
      char c = input_[i];
      if (c == '"' || c == '\'') {
        size_t close = findByte(input_, c, i + 1);
        if (close == std::string_view::npos) break;
        i = close + 1;
        continue;
      }
      if (c == '<' && input_.substr(i, 4) == "<!--") {
        size_t end = input_.find("-->", i + 4);
        if (end == std::string_view::npos) break;
        i = end + 3;
        continue;
      }
      if (c == '<' && input_.substr(i, 2) == "<?") {
        size_t end = input_.find("?>", i + 2);
        if (end == std::string_view::npos) break;
        i = end + 2;
        continue;
      }
      if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        if (brackets > 0) --brackets;
      } else if (c == '>' && brackets == 0) {
        token.kind = TokenKind::DocType;
        token.content = input_.substr(pos_ + 9, i - pos_ - 9);
        pos_ = i + 1;
        return token;
      }
      ++i;
    }
    if constexpr (Recover) return dropTruncated();
    return fail(PullError::unexpectedEof("DOCTYPE"));
  }
  if constexpr (Recover) {
    // startsMarkup lets only the constructs above, or one cut off by the
    // end of the input, get here.
    return dropTruncated();
  }
  if (rest.empty()) return fail(PullError::unexpectedEof("declaration"));
  if (isPrefixOf(rest, "--", false)) {
    return fail(PullError::unexpectedEof("comment"));
  }
  if (isPrefixOf(rest, "[CDATA[", false)) {
    return fail(PullError::unexpectedEof("CDATA section"));
  }
  if (isPrefixOf(rest, "DOCTYPE", true)) {
    return fail(PullError::unexpectedEof("DOCTYPE"));
  }
  return fail(PullError(
      PullErrorKind::InvalidBang,
      "Only Comment (`--`), CDATA (`[CDATA[`) and DOCTYPE (`DOCTYPE`) nodes "
      "can start with a '!', but symbol `" +
          forMessage(firstCharacter(rest)) + "` found"));
}

template <bool Recover>
Result<Token, PullError> BasicTokenizer<Recover>::readProcessingInstruction() {
  std::string_view body = input_.substr(pos_ + 2);
  // XML 1.0 section 2.8: the declaration comes first, before anything else.
  bool declaration = pos_ == contentStart_ && body.substr(0, 3) == "xml" &&
                     (body.size() == 3 || isSpace(body[3]) || body[3] == '?');
  size_t end = input_.find("?>", pos_ + 2);
  if (end == std::string_view::npos) {
    if constexpr (Recover) return dropTruncated();
    return fail(PullError::unexpectedEof(
        declaration ? "XML declaration" : "processing instruction"));
  }
  Token token;
  token.kind =
      declaration ? TokenKind::Declaration : TokenKind::ProcessingInstruction;
  token.content = input_.substr(pos_ + 2, end - pos_ - 2);
  pos_ = end + 2;
  return token;
}

template class BasicTokenizer<false>;
template class BasicTokenizer<true>;

}  // namespace platform::xml
