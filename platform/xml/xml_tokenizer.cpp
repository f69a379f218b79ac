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

}  // namespace

Tokenizer::Tokenizer(std::string_view input, const CancelFlag* cancel)
    : input_(input), cancel_(cancel) {
  // A byte-order mark (U+FEFF as UTF-8) is not part of the document.
  if (input_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  contentStart_ = pos_;
}

Result<Token, PullError> Tokenizer::fail(PullError error) {
  // The position has not moved past the construct that failed.
  failed_ = std::move(error).at(pos_);
  return Err(*failed_);
}

Result<Token, PullError> Tokenizer::next() {
  if (failed_) return Err(*failed_);
  if (cancel_.stopAt(pos_)) return fail(PullError::cancelled());
  attributes_.clear();
  if (pendingEnd_) {
    pendingEnd_ = false;
    Token token;
    token.kind = TokenKind::EndTag;
    token.name = open_.back().name;
    popElement();
    return token;
  }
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

Result<Token, PullError> Tokenizer::readStartTag() {
  // Find the closing '>', stepping over quoted attribute values, which may
  // hold a '>' of their own.
  size_t i = pos_ + 1;
  for (;;) {
    i = findAnyOf3(input_, i, '>', '"', '\'');
    if (i == std::string_view::npos)
      return fail(PullError::unexpectedEof("tag"));
    char c = input_[i];
    if (c == '>') break;
    size_t close = findByte(input_, c, i + 1);
    if (close == std::string_view::npos) {
      return fail(PullError::unexpectedEof("tag"));
    }
    i = close + 1;
  }
  std::string_view body = input_.substr(pos_ + 1, i - pos_ - 1);
  pos_ = i + 1;
  Token token;
  token.kind = TokenKind::StartTag;
  if (!body.empty() && body.back() == '/') {
    body.remove_suffix(1);
    token.emptyElement = true;
  }
  size_t nameEnd = 0;
  while (nameEnd < body.size() && !isSpace(body[nameEnd])) ++nameEnd;
  token.name = body.substr(0, nameEnd);
  parseAttributes(body.substr(nameEnd));
  open_.push_back({token.name, static_cast<uint32_t>(bindings_.size())});
  bindNamespaces();
  resolve(token.name, token);
  pendingEnd_ = token.emptyElement;
  return token;
}

void Tokenizer::parseAttributes(std::string_view text) {
  // A handful of attributes is compared directly; past that the names seen
  // so far go into a hash set, so that a tag with many attributes costs time
  // linear in their number instead of quadratic. The set is built afresh for
  // each such tag: a set kept from one huge tag would cost its whole bucket
  // array to clear on every later one.
  // The set is made only for such a tag: most tags have a few attributes
  // or none, and even an empty set costs its making and clearing.
  std::optional<std::unordered_set<std::string_view>> names;
  auto isRepeated = [&](std::string_view name) {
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
      attr.malformed = true;
      attributes_.push_back(attr);
      continue;
    }
    i = j + 1;
    while (i < n && isSpace(text[i])) ++i;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      size_t close = findByte(text, text[i], i + 1);
      if (close == std::string_view::npos) {
        attr.value = text.substr(i + 1);
        attr.malformed = true;
        i = n;
      } else {
        attr.value = text.substr(i + 1, close - i - 1);
        i = close + 1;
      }
    } else {
      size_t valueStart = i;
      while (i < n && !isSpace(text[i])) ++i;
      attr.value = text.substr(valueStart, i - valueStart);
      attr.malformed = true;
    }
    // XML 1.0 section 3.1 (unique attribute names): a repeated name makes the
    // later attribute malformed; the first one stays.
    if (!attr.malformed && isRepeated(attr.name)) attr.malformed = true;
    attributes_.push_back(attr);
  }
}

void Tokenizer::bindNamespaces() {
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
    Binding binding{prefix, attr.value, kNone, false};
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
    auto [slot, inserted] = innermost_.try_emplace(prefix, kNone);
    (void)inserted;
    binding.shadowed = slot->second;
    slot->second = static_cast<uint32_t>(bindings_.size());
    bindings_.push_back(binding);
  }
}

void Tokenizer::resolve(std::string_view qname, Token& token) const {
  size_t colon = qname.rfind(':');
  std::string_view prefix;
  if (colon != std::string_view::npos) prefix = qname.substr(0, colon);
  // Namespaces in XML 1.0 section 3: the prefix xml is bound by definition.
  if (prefix == "xml") {
    token.ns = NsResolution::Bound;
    token.nsUri = kXmlNamespace;
    return;
  }
  auto found = innermost_.find(prefix);
  if (found != innermost_.end() && found->second != kNone) {
    const Binding& binding = bindings_[found->second];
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
}

void Tokenizer::popElement() {
  uint32_t mark = open_.back().bindingMark;
  while (bindings_.size() > mark) {
    const Binding& binding = bindings_.back();
    innermost_.find(binding.prefix)->second = binding.shadowed;
    if (binding.owned) ownedUris_.pop_back();
    bindings_.pop_back();
  }
  open_.pop_back();
}

Result<Token, PullError> Tokenizer::readEndTag() {
  size_t gt = findByte(input_, '>', pos_ + 2);
  if (gt == std::string_view::npos) {
    return fail(PullError::unexpectedEof("tag"));
  }
  std::string_view name = input_.substr(pos_ + 2, gt - pos_ - 2);
  while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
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
  pos_ = gt + 1;
  Token token;
  token.kind = TokenKind::EndTag;
  token.name = name;
  popElement();
  return token;
}

Result<Token, PullError> Tokenizer::readBang() {
  std::string_view rest = input_.substr(pos_ + 2);
  Token token;
  if (rest.substr(0, 2) == "--") {
    // A comment may hold "--"; only "-->" ends it.
    size_t end = input_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) {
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
    return fail(PullError::unexpectedEof("DOCTYPE"));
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

Result<Token, PullError> Tokenizer::readProcessingInstruction() {
  std::string_view body = input_.substr(pos_ + 2);
  // XML 1.0 section 2.8: the declaration comes first, before anything else.
  bool declaration = pos_ == contentStart_ && body.substr(0, 3) == "xml" &&
                     (body.size() == 3 || isSpace(body[3]) || body[3] == '?');
  size_t end = input_.find("?>", pos_ + 2);
  if (end == std::string_view::npos) {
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

}  // namespace platform::xml
