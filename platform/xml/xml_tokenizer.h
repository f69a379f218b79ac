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
#include <vector>

#include "platform/result/cancel.h"
#include "platform/result/result.h"
#include "platform/xml/xml_pull_error.h"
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
  bool emptyElement = false;                // StartTag written as <a/>
};

// Pulls tokens from `input`, which must outlive the tokenizer. Never
// recurses; memory grows only with the open elements (one name view each),
// their namespace declarations and the attributes of the current tag. After
// an error every call returns that error again.
class Tokenizer {
 public:
  // `input` is UTF-8 text: a document in another encoding is decoded before
  // it gets here, so an XML declaration's `encoding` is not applied again.
  // Once `cancel` is set, `next` fails with PullErrorKind::Cancelled within
  // CancelCheck::kIntervalBytes of input.
  explicit Tokenizer(std::string_view input,
                     const CancelFlag* cancel = nullptr);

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
  };
  static constexpr uint32_t kNone = UINT32_MAX;
  // Up to this many attributes, a new name is compared with each earlier one.
  static constexpr size_t kLinearAttributeScan = 8;

  Result<Token, PullError> fail(PullError error);
  Result<Token, PullError> readStartTag();
  Result<Token, PullError> readEndTag();
  Result<Token, PullError> readBang();
  Result<Token, PullError> readProcessingInstruction();
  void parseAttributes(std::string_view text);
  void bindNamespaces();
  void resolve(std::string_view qname, Token& token) const;
  void popElement();

  std::string_view input_;
  size_t pos_ = 0;
  size_t contentStart_ = 0;  // after a byte-order mark
  bool pendingEnd_ = false;  // the end half of an empty-element tag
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
  std::deque<std::string> ownedUris_;  // declarations that held entities
  std::string scratch_;
};

}  // namespace platform::xml
