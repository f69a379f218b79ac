// The XML pull tokenizer: tokens of one document with end-tag matching and
// namespace resolution (XML 1.0, Namespaces in XML 1.0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/result/cancel.h"
#include "platform/result/result.h"
#include "platform/xml/xml_pull_error.h"
#include "platform/xml/xml_repair.h"
#include "platform/xml/xml_text.h"

namespace platform::xml {

enum class TokenKind : uint8_t {
  StartTag,  // also the first half of an empty-element tag
  EndTag,    // also the second half of an empty-element tag
  Text,
  CData,
  Comment,
  Declaration,  // the XML declaration at the start of the document
  ProcessingInstruction,
  DocType,
  End,  // end of input; every later call returns it again
  // Recovering only: markup the forgiving reading dropped (an end tag that
  // matches no open element, a construct cut off by the end of the input).
  // Nothing to read; the next call goes on after it.
  Skipped,
};

// How the namespace of a start tag resolved.
enum class NsResolution : uint8_t {
  Bound,       // to a non-empty URI (`Token::nsUri`)
  Unbound,     // no prefix, and no default namespace or xmlns=""
  Undeclared,  // a prefix that is not declared or is bound to ""
};

// One attribute of the current start tag, raw bytes of the input. A
// malformed attribute (no '=', an unquoted value, or a name repeated from an
// earlier attribute of the same tag) has `malformed` set.
struct RawAttribute {
  std::string_view name;
  std::string_view value;  // between the quotes, entities not expanded
  bool malformed = false;
};

// One token. Views point into the input (or, for `nsUri`, into storage of
// the tokenizer that lives while the element is open).
struct Token {
  TokenKind kind = TokenKind::End;
  // StartTag, EndTag: the qualified name as written.
  std::string_view name;
  // Text, CData, Comment, Declaration, ProcessingInstruction, DocType: the
  // raw body (for Text the whole run up to the next '<').
  std::string_view content;
  NsResolution ns = NsResolution::Unbound;  // StartTag
  std::string_view nsUri;                   // StartTag when Bound
  // StartTag: where the local part of `name` starts (after its prefix and
  // colon; 0 without a prefix), found once with the namespace.
  size_t localStart = 0;
  bool emptyElement = false;  // StartTag written as <a/>
};

// Pulls tokens from `input`, which must outlive the tokenizer. Never
// recurses; memory grows only with the open elements (one name view each),
// their namespace declarations and the attributes of the current tag. After
// an error every call returns that error again.
//
// `Recover` chooses, once for the parse, the forgiving reading of
// ill-formed documents, as a feed reader reads what the web serves; the
// strict reading pays nothing for it. A recovering tokenizer never fails:
// - a '<' that cannot start markup (not followed by a name, "/" and a
//   name, "!--", "![CDATA[", "!DOCTYPE" or "?") is text;
// - an end tag that matches an open element closes every element opened
//   after it (one EndTag token each, innermost first); one that matches
//   none is skipped; at the end of the input every open element is closed;
// - a tag, comment, declaration or processing instruction cut off by the
//   end of the input is dropped, a cut-off CDATA section is text to the
//   end; a quote that is never closed does not open a value;
// - an attribute value without quotes runs to white space or the tag's
//   end, an attribute without a value has the empty one (neither is
//   `malformed`); a repeated attribute keeps the first, as strictly;
// - an undeclared prefix that is one of the well-known feed prefixes
//   (atom, content, dc, dcterms, itunes, media, rdf, georss, slash, wfw,
//   sy) resolves to its usual namespace.
// Each repair is noted in the log given to the constructor.
template <bool Recover>
class BasicTokenizer {
 public:
  // `input` is UTF-8 text: a document in another encoding is decoded before
  // it gets here, so an XML declaration's `encoding` is not applied again.
  // Once `cancel` is set, `next` fails with PullErrorKind::Cancelled within
  // CancelCheck::kIntervalBytes of input. `log` (required when recovering,
  // ignored otherwise) must outlive the tokenizer.
  explicit BasicTokenizer(std::string_view input,
                          const CancelFlag* cancel = nullptr,
                          RepairLog* log = nullptr);

  Result<Token, PullError> next();

  // Attributes of the last StartTag token, in document order, valid until
  // the next call of `next`.
  std::span<const RawAttribute> attributes() const { return attributes_; }

  // Number of elements open after the last token.
  size_t openElementCount() const { return open_.size(); }

 private:
  struct OpenElement {
    std::string_view name;
    uint32_t bindingMark;  // namespace bindings below this one's
  };
  struct Binding {
    std::string_view prefix;  // empty for the default namespace
    std::string_view uri;
    uint32_t shadowed;  // the binding of the same prefix it hides, or kNone
    bool owned;         // uri points into ownedUris_.back()
    // The prefix's slot in innermost_ (whose nodes never move) or
    // innermostDefault_, restored without a lookup when the binding ends.
    uint32_t* slot;
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // Up to this many attributes, a new name is compared with each earlier one.
  static constexpr size_t kLinearAttributeScan = 8;

  Result<Token, PullError> fail(PullError error);
  // Inlined into each caller: a call per tag costs the strict reading 0.4%
  // of its instructions.
  [[gnu::always_inline]] Result<Token, PullError> readMarkup();
  Result<Token, PullError> readStartTag();
  // A start tag of the usual form read in one pass into `token` and
  // attributes_, moving past it; false, with the position unchanged, for
  // any other.
  bool readUsualStartTag(Token& token);
  // Whether `name` is that of an earlier attribute of the tag that is not
  // malformed; `names` is the set the tag's attributes are kept in past a
  // handful.
  bool repeatsName(
      std::string_view name,
      std::optional<std::unordered_set<std::string_view>>& names) const;
  Result<Token, PullError> readEndTag();
  Result<Token, PullError> readBang();
  Result<Token, PullError> readProcessingInstruction();
  void parseAttributes(std::string_view text);
  void bindNamespaces();
  void resolve(std::string_view qname, Token& token);
  // Recovering: the undeclared `prefix` of the name of `token` bound to its
  // well-known namespace, if it has one. Out of line, so that resolving
  // any name keeps the strict reading's registers.
  [[gnu::noinline]] void resolveWellKnown(std::string_view prefix,
                                          Token& token);
  // The slot of `prefix` in innermost_ (or innermostDefault_), made empty
  // (kNone) on its first use.
  uint32_t& innermostOf(std::string_view prefix);
  void popElement();

  // Recovering only.
  // Both inlined: the recovering reading's text and dispatch cost what the
  // strict one's do inside next, where a call each would add a fifth to
  // the tokenizer's instructions.
  [[gnu::always_inline]] Result<Token, PullError> nextRecovering();
  bool startsMarkup(size_t lt) const;
  // Whether `rest`, the input after "<!", starts a comment, a CDATA section
  // or a DOCTYPE, or a prefix of one cut off by the end of the input.
  static bool startsDeclaration(std::string_view rest);
  [[gnu::always_inline]] Result<Token, PullError> readText(size_t from,
                                                           size_t searchFrom);
  // Whether the '<' at `lt`, below tagBound_, starts a start or an end tag:
  // the byte after it, or after its '/', starts a name. One lookup either
  // way, both bytes being there.
  bool startsTag(size_t lt) const;
  // The end of a text whose '<' at `lt` (or npos) does not start a tag
  // that startsTag tells: a '<' that starts other markup, or the end of
  // the input, each '<' before it that starts none noted as text. Out of
  // line, so that the texts that end at a tag keep their registers.
  [[gnu::noinline]] size_t textEnd(size_t lt);
  Result<Token, PullError> closeInnermost();
  // An end tag `name`, already moved past, that is not the innermost open
  // element's: it closes the elements down to its match, or is dropped.
  // Out of line, so that a well-formed end tag's reading stays small.
  [[gnu::noinline]] Result<Token, PullError> readMisnestedEndTag(
      std::string_view name);
  // Whether an element named `name` is open.
  bool isOpen(std::string_view name);
  // Drops the rest of the input, a construct cut off by its end.
  Result<Token, PullError> dropTruncated();
  size_t offsetOf(std::string_view view) const {
    return static_cast<size_t>(view.data() - input_.data());
  }

  std::string_view input_;
  size_t pos_ = 0;
  // The small fields side by side, in what would be padding.
  uint8_t contentStart_ = 0;  // after a byte-order mark
  bool pendingEnd_ = false;   // the end half of an empty-element tag
  // Recovering: no '"' / '\'' closes a value.
  bool quoteUnclosed_[2] = {false, false};
  std::optional<PullError> failed_;
  CancelCheck cancel_;
  std::vector<RawAttribute> attributes_;
  std::vector<OpenElement> open_;
  std::vector<Binding> bindings_;
  // The innermost binding of each prefix seen so far (kNone when out of
  // scope), so that resolving a name costs one lookup however deep the
  // document. Entries are kept when they go out of scope, so only the first
  // use of a prefix allocates.
  std::unordered_map<std::string_view, uint32_t> innermost_;
  // The same for the default namespace, kept apart: most elements of a
  // feed have no prefix, and this spares each of them a hash lookup.
  uint32_t innermostDefault_ = kNone;
  // Recovering: end tags still to give for a misnested one, after the
  // pending one.
  uint32_t closing_ = 0;
  std::deque<std::string> ownedUris_;  // declarations that held entities
  std::string scratch_;

  // Recovering only.
  RepairLog* log_ = nullptr;
  // A '<' before this offset has the two bytes after it that tell a start
  // or end tag, so that one comparison checks both (the input's size less
  // two, or 0).
  size_t tagBound_ = 0;
  size_t markupAt_ = SIZE_MAX;  // a '<' known to start markup
  // For each name, the lowest open element of that name as of the last
  // look (at an end tag that did not match the innermost element): its
  // place in open_, and its name's offset, which tells it from a later
  // element in the same place. `lookedUpTo_` is the offset of the name of
  // the innermost element at that look. Such an end tag is matched in
  // constant time (amortized) however deep the document, and well-formed
  // input never pays for it, not even on opening and closing elements.
  struct LowestOpen {
    uint32_t index;
    size_t offset;
  };
  std::unordered_map<std::string_view, LowestOpen> lowestOpen_;
  size_t lookedUpTo_ = 0;
};

using Tokenizer = BasicTokenizer<false>;
using RecoveringTokenizer = BasicTokenizer<true>;

extern template class BasicTokenizer<false>;
extern template class BasicTokenizer<true>;

}  // namespace platform::xml
